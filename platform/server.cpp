// The local HTTP server: libmicrohttpd's polling threads answer the sockets, the engine queue
// does the work, and a request waits for it suspended, holding no thread.
#include "platform/server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <thread>

#include "platform/policy.h"
#include "platform/runtime_file.h"

namespace quillo {

namespace {

// Bytes past twice the body cap that are still read (and dropped) to give an oversized
// chunked body its 413.
constexpr uint64_t kDiscardSlack = 64 * 1024;

// Request paths go into the log; control characters must not forge lines.
std::string printable(std::string_view s) {
  // Cuts the text to 200 bytes as well, so a long path cannot flood the log. Bytes from 0x80 up
  // pass unchanged, which leaves UTF-8 readable unless the cut falls inside a character.
  std::string out;
  for (char c : s.substr(0, 200)) {
    // Where char is signed, a byte such as 0xC3 would be negative, count as less than 0x20 and
    // turn into '?'. The cast prevents that.
    auto u = static_cast<unsigned char>(c);
    out += (u < 0x20 || u == 0x7f) ? '?' : c;
  }
  return out;
}

// Lowers A to Z only, whatever the locale. Header names are compared in this form by collect() and
// answer().
std::string lowerName(const char* s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The view points into the library's memory for this request. A missing header and an empty one
// both come back empty.
std::string_view headerValue(MHD_Connection* c, const char* name) {
  const char* v = MHD_lookup_connection_value(c, MHD_HEADER_KIND, name);
  return v ? std::string_view(v) : std::string_view();
}

// Every header of one name, joined: a second header of the name must not go unseen.
struct Joined {
  const char* name;
  const char* separator;
  std::string value;
  bool any = false;
};

// Called by the library once per header. It returns MHD_YES for foreign names too, since MHD_NO
// would end the walk before a later header of the wanted name.
MHD_Result joinHeader(void* cls, MHD_ValueKind, const char* key, const char* value) {
  auto* joined = static_cast<Joined*>(cls);
  if (key == nullptr || strcasecmp(key, joined->name) != 0) return MHD_YES;
  // Tests any, not whether value is empty: an empty first header followed by "7" gives ",7", so
  // the doubled header still shows.
  if (joined->any) joined->value += joined->separator;
  joined->value += value ? value : "";
  joined->any = true;
  return MHD_YES;
}

// Two Content-Length headers "5" and "7" come out as "5,7", so the check sees both and not just
// the first. No such header gives an empty string.
std::string allHeaders(MHD_Connection* c, const char* name, const char* separator) {
  Joined joined{name, separator, {}};
  MHD_get_connection_values(c, MHD_HEADER_KIND, &joinHeader, &joined);
  return joined.value;
}

std::string jsonString(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

int bindLoopback(uint16_t first, int attempts, uint16_t& chosen) {
  int tries = first == 0 ? 1 : std::max(attempts, 1);
  for (int i = 0; i < tries; ++i) {
    unsigned port = first == 0 ? 0u : first + static_cast<unsigned>(i);
    // Keeps the cast to uint16_t below from wrapping: from 65534 with 5 attempts only 65534 and
    // 65535 are tried.
    if (port > 65535) break;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int one = 1;
    // Lets a restarted server take its port again while old connections to it are still in
    // TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && listen(fd, 511) == 0) {
      socklen_t len = sizeof addr;
      // For port 0 the kernel's choice is known only now, after bind, so the port is read back
      // from the socket in both cases.
      if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        close(fd);
        return -1;
      }
      chosen = ntohs(addr.sin_port);
      return fd;
    }
    // Saved before close(), which may overwrite errno.
    int err = errno;
    close(fd);
    // Only a taken port is worth another try; a different error ends the search.
    if (err != EADDRINUSE) return -1;
  }
  return -1;
}

}  // namespace

// The state of one request across the library's repeated callbacks. accessUnguarded() creates it
// and completed() deletes it. Between dispatch and ready the engine thread writes response, and
// the polling threads must leave it alone.
struct Server::Pending {
  Verdict verdict;
  uint64_t cap = 0;
  // Counts the dropped bytes too, so it can be larger than body.
  uint64_t received = 0;
  // Set once a response is chosen; later callbacks for the request then do nothing more.
  bool answered = false;
  // Goes with one count in inFlight_, which completed() gives back.
  bool dispatched = false;
  std::atomic<bool> ready{false};  // the engine has put its answer into response
  Response response;
  std::string body;
};

// The C entry points libmicrohttpd calls. None lets an exception through the library.
struct ServerCallbacks {
  static MHD_Result access(void* cls, MHD_Connection* c, const char* url, const char* method,
                           const char*, const char* upload, size_t* uploadSize, void** state) {
    auto* server = static_cast<Server*>(cls);
    std::string_view path = url ? url : "";
    try {
      // What is thrown in here becomes a 500 below, as long as the request is neither answered nor
      // with the engine. Otherwise MHD_NO makes the library close the connection.
      return accessUnguarded(server, c, path, method, upload, uploadSize, state);
    } catch (const std::exception& e) {
      server->logLimited("quillo: 500 " + printable(method) + " " + printable(path) + ": " +
                         printable(e.what()));
    } catch (...) {
      server->logLimited("quillo: 500 " + printable(method) + " " + printable(path));
    }
    auto* pending = static_cast<Server::Pending*>(*state);
    // A request handed to the engine gets the engine's answer, or none.
    if (pending == nullptr || pending->answered || pending->dispatched) return MHD_NO;
    pending->answered = true;
    return static_cast<MHD_Result>(
        server->answer(c, errorResponse(500), false, method, path, true));
  }

  // The library calls this several times per request: first with the head and an empty state, then
  // for each piece of the body, then with size 0 at its end, and once more after a resume. The
  // tests below tell these calls apart in that order.
  static MHD_Result accessUnguarded(Server* server, MHD_Connection* c, std::string_view path,
                                    const char* method, const char* upload, size_t* uploadSize,
                                    void** state) {
    auto* pending = static_cast<Server::Pending*>(*state);
    if (pending == nullptr) {
      // Stored in the state before head() runs, so that completed() frees it even when head()
      // throws.
      pending = new Server::Pending;
      *state = pending;
      return head(server, c, *pending, path, method);
    }
    if (pending->dispatched) {
      // Resumed: the engine's answer is there.
      if (pending->answered || !pending->ready.load(std::memory_order_acquire)) return MHD_YES;
      // Reached only when ready was seen with acquire order, so the response written by the engine
      // thread is fully visible here.
      pending->answered = true;
      return static_cast<MHD_Result>(
          server->answer(c, pending->response, pending->verdict.setCookie, method, path));
    }
    if (*uploadSize > 0) {
      // The size is kept before it is set to 0, which tells the library that the whole piece was
      // taken. Left as it was, the same bytes would be offered again.
      size_t size = *uploadSize;
      *uploadSize = 0;
      if (pending->answered) return MHD_YES;
      uint64_t cap = pending->cap;
      // Counted before the test, so the piece that crosses the cap is not stored.
      pending->received += size;
      if (pending->received > cap) {
        // This library cannot answer in the middle of a body: drop what comes and answer
        // 413 at its end, but cut off a client that goes on far past the cap.
        pending->body.clear();
        // clear() alone would keep the capacity; this asks for the memory to be given back while
        // the rest of the body is dropped.
        pending->body.shrink_to_fit();
        // With a cap of 1000 the limit is 2 * 1000 + 65536 = 67536 bytes: up to there the client
        // still gets its 413, one byte more and the connection is cut.
        return pending->received > 2 * cap + kDiscardSlack ? MHD_NO : MHD_YES;
      }
      pending->body.append(upload, size);
      return MHD_YES;
    }
    if (pending->answered) return MHD_YES;
    // Set before the answer is built: if that throws, access() closes the connection and does not
    // try a second answer.
    pending->answered = true;
    server->watch_.arrived(c);
    if (pending->received > pending->cap) {
      return static_cast<MHD_Result>(
          server->answer(c, errorResponse(413), false, method, path, true));
    }
    std::string_view m = method;
    bool read = m == "GET" || m == "HEAD";
    std::string key(path);
    // Only a path with no handler at all is looked up as a file. A GET on a path registered just
    // for POST falls through to the route lookup, finds nothing and gets 405.
    if (read && server->gets_.count(key) == 0 && server->posts_.count(key) == 0) {
      return static_cast<MHD_Result>(
          server->answerFile(c, path, pending->verdict.setCookie, method));
    }
    const Server::Route* route = server->route(method, path);
    if (route == nullptr) {
      return static_cast<MHD_Result>(server->answer(c, errorResponse(405), false, method, path));
    }
    pending->answered = false;  // the engine's answer comes after the resume
    // Until dispatch() sets dispatched, a throw still ends in the 500 of access(). After that the
    // answer is left to the engine.
    return static_cast<MHD_Result>(server->dispatch(c, *pending, *route, method, path));
  }

  // The request head is in: decide from it alone, before any body is read.
  static MHD_Result head(Server* server, MHD_Connection* c, Server::Pending& pending,
                         std::string_view path, const char* method) {
    // Cookies are joined with "; ", the separator of the Cookie header itself, so several headers
    // read like one. The three below use the comma of HTTP lists.
    std::string cookies = allHeaders(c, MHD_HTTP_HEADER_COOKIE, "; ");
    std::string lengths = allHeaders(c, MHD_HTTP_HEADER_CONTENT_LENGTH, ",");
    std::string transfer = allHeaders(c, MHD_HTTP_HEADER_TRANSFER_ENCODING, ",");
    std::string coding = allHeaders(c, MHD_HTTP_HEADER_CONTENT_ENCODING, ",");
    const char* query = MHD_lookup_connection_value(c, MHD_GET_ARGUMENT_KIND, "token");
    const char* launch = MHD_lookup_connection_value(c, MHD_GET_ARGUMENT_KIND, "launch");
    // Comes before the check because its result is part of the head. An empty code is not tried,
    // since a successful redeem also writes a new launch page.
    bool launched = launch != nullptr && *launch != '\0' && server->redeemLaunchCode(launch);
    const Server::Route* route = server->route(method, path);
    // A route cap of 0 stands for the configured one. A path without a route gets the configured
    // cap too.
    pending.cap = route && route->bodyCap ? route->bodyCap : server->config_.bodyCap;
    RequestHead head{method,
                     headerValue(c, MHD_HTTP_HEADER_HOST),
                     headerValue(c, MHD_HTTP_HEADER_ORIGIN),
                     headerValue(c, "Sec-Fetch-Site"),
                     query ? std::string_view(query) : std::string_view(),
                     cookies,
                     launched,
                     lengths,
                     transfer,
                     coding};
    pending.verdict = checkRequest(head, server->token_, server->port_, pending.cap);
    // Status 0 means accepted: nothing is queued yet, and the library goes on to the body.
    if (pending.verdict.status == 0) return MHD_YES;
    pending.answered = true;
    server->watch_.arrived(c);
    Response refused = errorResponse(pending.verdict.status);
    if (pending.verdict.noToken && server->config_.refusalPage) {
      const std::string_view dest = headerValue(c, "Sec-Fetch-Dest");
      const std::string_view accept = headerValue(c, MHD_HTTP_HEADER_ACCEPT);
      // Sec-Fetch-Dest decides when the browser sends it; Accept counts only without it. A
      // script's fetch with the value "empty" is thus no document, even if it accepts text/html.
      const bool document = dest == "document" || dest == "iframe" ||
                            (dest.empty() && accept.find("text/html") != std::string_view::npos);
      Response page = server->config_.refusalPage(
          Refusal{path, headerValue(c, MHD_HTTP_HEADER_ACCEPT_LANGUAGE), document});
      // Only the type and body are replaced. The refusal keeps its status, so a friendly page is
      // still an error to the client.
      refused.contentType = std::move(page.contentType);
      refused.body = std::move(page.body);
    }
    // The body, if any, is not read: the connection cannot be used again.
    return static_cast<MHD_Result>(server->answer(c, refused, false, method, path, true));
  }

  // The library calls this at the end of a request, however it ended, so it is the one place that
  // frees Pending.
  static void completed(void* cls, MHD_Connection* c, void** state, MHD_RequestTerminationCode) {
    auto* server = static_cast<Server*>(cls);
    auto* pending = static_cast<Server::Pending*>(*state);
    // Undoes the increment in dispatch(). As it happens only when the request is over, stop() also
    // waits for the answer to be sent, not just computed.
    if (pending != nullptr && pending->dispatched) --server->inFlight_;
    delete pending;
    *state = nullptr;
    server->watch_.answered(c);
  }

  static void connection(void* cls, MHD_Connection* c, void**,
                         MHD_ConnectionNotificationCode code) {
    auto* server = static_cast<Server*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      const MHD_ConnectionInfo* info =
          MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
      if (info != nullptr) server->watch_.opened(c, info->connect_fd);
    } else {
      server->watch_.closed(c);
    }
  }

  // While stopping, new connections are closed at once. This stands in for the library's
  // quiesce, which with epoll and a thread pool races the polling threads for the listening
  // socket and aborts the process when it loses.
  static MHD_Result accept(void* cls, const sockaddr*, socklen_t) {
    return static_cast<Server*>(cls)->accepting_.load() ? MHD_YES : MHD_NO;
  }

  // Copies headers and query arguments into the Request, as the engine works on another thread.
  // The cookie header and the token and launch arguments are left out, so a handler does not get
  // these credentials through headers or query.
  static MHD_Result collect(void* cls, MHD_ValueKind kind, const char* key, const char* value) {
    if (key == nullptr) return MHD_YES;
    auto* request = static_cast<Request*>(cls);
    if (kind == MHD_HEADER_KIND) {
      std::string name = lowerName(key);
      if (name != "cookie") request->headers.emplace(std::move(name), value ? value : "");
    } else if (kind == MHD_GET_ARGUMENT_KIND && std::string_view(key) != "token" &&
               std::string_view(key) != "launch") {
      request->query.emplace(key, value ? value : "");
    }
    return MHD_YES;
  }

  // Percent-decoding as usual, except that %00 stays as written: a NUL would silently cut
  // the C string the path travels in, and "/%00../x" must not turn into "/".
  static size_t unescape(void*, MHD_Connection*, char* s) {
    // Gives the value of a hex digit, or -1 for another character, the closing NUL included.
    auto hex = [](char c) {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    char* out = s;
    for (const char* in = s; *in != '\0';) {
      // in[2] is read only when in[1] is a hex digit, so a path ending in "%" or "%4" is not read
      // past its end and stays as written.
      int hi = in[0] == '%' ? hex(in[1]) : -1;
      int lo = hi >= 0 ? hex(in[2]) : -1;
      // hi | lo is 0 only for "%00". For "%2F" hi is 2 and lo 15, giving 47, a slash. Output is
      // never longer than input, so decoding in place works.
      if (lo >= 0 && (hi | lo) != 0) {
        *out++ = static_cast<char>(hi * 16 + lo);
        in += 3;
      } else {
        *out++ = *in++;
      }
    }
    *out = '\0';
    // The library needs the new length, as the string may have shrunk.
    return static_cast<size_t>(out - s);
  }

  static void logger(void* cls, const char* format, va_list args) {
    char buf[512];
    vsnprintf(buf, sizeof buf, format, args);
    // Trailing newlines are dropped first, because printable() would turn them into question
    // marks.
    std::string line = buf;
    while (!line.empty() && line.back() == '\n') line.pop_back();
    static_cast<Server*>(cls)->logLimited("quillo: http: " + printable(line));
  }
};

// files_ and watch_ read config_, not the parameter, which has been moved from by then. Members
// are built in the order of their declaration, so config_ must stay declared ahead of both.
Server::Server(Config config)
    : config_(std::move(config)),
      files_(config_.webDir, config_.fontsDir, config_.indexFile),
      // Not logged: browsers open sockets ahead of need and leave them silent.
      watch_(config_.requestTimeLimit, nullptr) {
  engine_.onError([this](std::string_view what) {
    logLimited("quillo: an engine task failed: " + printable(what));
  });
}

// After an explicit stop() this finds no daemon and no files left, and logs nothing twice.
Server::~Server() {
  stop();
}

// Routes must be registered before start(): the polling threads read the maps without a lock, and
// dispatch() keeps a pointer to the handler. Cap 0 selects the configured body cap.
void Server::get(std::string path, Handler handler) {
  gets_[std::move(path)] = Route{std::move(handler), 0};
}

void Server::post(std::string path, Handler handler, uint64_t bodyCap) {
  posts_[std::move(path)] = Route{std::move(handler), bodyCap};
}

// Hands a task to the engine and returns its response; when the engine gives none back, the caller
// gets a 503.
Response Server::post(std::function<Response()> task) {
  std::optional<Response> r = engine_.post(std::move(task));
  return r ? std::move(*r) : errorResponse(503);
}

void Server::onTick(std::function<void()> tick) {
  engine_.onTick(std::move(tick), config_.tickInterval);
}

void Server::onShutdown(std::function<void()> hook) {
  engine_.onShutdown(std::move(hook));
}

// Meaningful only after start() has set port_ and token_. The result contains the token, so it
// grants access to whoever reads it.
std::string Server::url() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + token_;
}

void Server::log(std::string_view line) const {
  if (config_.log) {
    config_.log(line);
  } else {
    std::cerr << line << '\n';
  }
}

// Called from polling threads and the engine alike. The lock covers the limiter and the output, so
// lines come out in the order they were admitted.
void Server::logLimited(std::string line) {
  std::lock_guard lock(logMutex_);
  for (const std::string& l : logLimit_.admit(std::move(line), LogLimit::Clock::now())) log(l);
}

// HEAD shares the handlers of GET. The pointer leads into the map and holds as long as the route
// is not removed.
const Server::Route* Server::route(std::string_view method, std::string_view path) const {
  bool read = method == "GET" || method == "HEAD";
  const auto& routes = read ? gets_ : posts_;
  auto it = routes.find(std::string(path));
  return it == routes.end() ? nullptr : &it->second;
}

bool Server::redeemLaunchCode(std::string_view code) {
  // Failing to write the next page is only logged; the code was good, so this request still counts
  // as launched.
  if (!launchCodes_.redeem(code)) return false;
  // The page keeps working for the next start of a browser, with a code of its own.
  if (!writeLaunchFile()) log("quillo: cannot write the launch page in " + printable(runtimeDir_));
  return true;
}

bool Server::writeLaunchFile() {
  // Polling threads can redeem codes at the same time. Issuing and writing under one lock keeps
  // the page on disk at the code issued last.
  std::lock_guard lock(launchMutex_);
  std::optional<std::string> code = launchCodes_.issue();
  if (!code) return false;
  std::string page = launchPage("http://127.0.0.1:" + std::to_string(port_) + "/?launch=" + *code);
  std::optional<std::string> file = writeRuntimeFile(runtimeDir_, launchFileName(port_), page);
  // Set only by the first write. Folder, port and pid stay the same while the server runs, so
  // later writes replace the file at this same path.
  if (file && launchFile_.empty()) launchFile_ = *file;
  return file.has_value();
}

// Each step needs the one before: the socket gives the port, the port goes into the launch page,
// and the page's path goes into the runtime file. A failure undoes the earlier steps.
bool Server::start() {
  if (daemon_ != nullptr) return false;
  std::optional<std::string> token = randomToken();
  if (!token) {
    log("quillo: no random source for the access token");
    return false;
  }
  token_ = std::move(*token);
  int fd = bindLoopback(config_.port, config_.portAttempts, port_);
  if (fd < 0) {
    log("quillo: cannot listen on 127.0.0.1 from port " + std::to_string(config_.port));
    return false;
  }
  // Must come before the daemon starts, as accept() turns connections away while this is false.
  accepting_ = true;
  // Polling threads with epoll; requests that wait for the engine are suspended.
  unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME |
                   MHD_USE_ERROR_LOG;
  // The logger comes first so that the options after it already report through it. The
  // library owns the listening socket from here on and closes it when stopped.
  daemon_ = MHD_start_daemon(
      flags, 0, &ServerCallbacks::accept, this, &ServerCallbacks::access, this,
      MHD_OPTION_EXTERNAL_LOGGER, &ServerCallbacks::logger, this, MHD_OPTION_LISTEN_SOCKET,
      static_cast<MHD_socket>(fd), MHD_OPTION_CONNECTION_MEMORY_LIMIT,
      static_cast<size_t>(config_.connectionMemory), MHD_OPTION_CONNECTION_LIMIT,
      static_cast<unsigned int>(config_.maxConnections), MHD_OPTION_CONNECTION_TIMEOUT,
      static_cast<unsigned int>(config_.idleTimeoutSeconds), MHD_OPTION_NOTIFY_COMPLETED,
      &ServerCallbacks::completed, this, MHD_OPTION_NOTIFY_CONNECTION, &ServerCallbacks::connection,
      this, MHD_OPTION_UNESCAPE_CALLBACK, &ServerCallbacks::unescape, this,
      MHD_OPTION_THREAD_POOL_SIZE, static_cast<unsigned int>(std::max(config_.pollingThreads, 1u)),
      MHD_OPTION_END);
  if (daemon_ == nullptr) {
    close(fd);
    log("quillo: the HTTP server did not start");
    return false;
  }
  // Until the engine runs, requests get 503; nobody has the address before start() returns.
  runtimeDir_ = config_.runtimeDir.empty() ? defaultRuntimeDir() : config_.runtimeDir;
  std::optional<std::string> file;
  // The launch page comes first because the runtime file names its path.
  if (writeLaunchFile()) {
    // readEntry() requires port, token and url of these fields. The pid lets other processes see
    // that this server is gone and remove its file.
    std::string content = "{\"url\": \"" + url() + "\", \"port\": " + std::to_string(port_) +
                          ", \"token\": \"" + token_ +
                          "\", \"launch\": " + jsonString(launchFile_) +
                          ", \"pid\": " + std::to_string(getpid()) + "}\n";
    file = writeRuntimeFile(runtimeDir_, "server-" + std::to_string(port_) + ".json", content);
  }
  // The engine is started only once the file is written, so a failed write leaves no engine
  // running.
  if (!file || !engine_.start()) {
    if (file) unlink(file->c_str());
    if (!launchFile_.empty()) unlink(launchFile_.c_str());
    launchFile_.clear();
    log("quillo: cannot write the runtime file in " + printable(runtimeDir_));
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
    return false;
  }
  // Also marks a completed start: stop() logs its last line only when this is set.
  runtimeFile_ = *file;
  watch_.start();
  log("quillo: serving at " + url());
  return true;
}

// The order matters: refuse new connections, let the engine finish, let the answers go out, and
// only then stop the library and remove the files.
void Server::stop() {
  accepting_ = false;
  // Every request waiting for the engine gets its answer as the queue drains; later ones 503.
  engine_.stop();
  if (daemon_ != nullptr) {
    // The library must not be stopped with a connection suspended; give the answers a moment
    // to go out.
    for (int i = 0; i < 200 && inFlight_.load() > 0; ++i) {
      // At most 200 waits of 10 ms, so about 2 seconds, after which stopping goes on regardless.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
  }
  // After the daemon, whose callbacks report to watch_ until it has stopped.
  watch_.stop();
  if (!launchFile_.empty()) {
    unlink(launchFile_.c_str());
    launchFile_.clear();
  }
  if (!runtimeFile_.empty()) {
    unlink(runtimeFile_.c_str());
    runtimeFile_.clear();
    {
      // Writes out the lines the limiter still holds. It calls log() directly because logLimited()
      // would take the same mutex again.
      std::lock_guard lock(logMutex_);
      for (const std::string& l : logLimit_.flush()) log(l);
    }
    log("quillo: stopped");
  }
}

// Serves until SIGINT or SIGTERM; returns 0 after a stop and 1 when the start failed.
int Server::run() {
  sigset_t stopSignals, previous;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Blocked before start(), because new threads inherit the mask. Otherwise a signal could reach
  // one of them and end the process before stop() removes the files.
  pthread_sigmask(SIG_BLOCK, &stopSignals, &previous);
  if (!start()) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return 1;
  }
  int signal = 0;
  // sigwait() returns an error number on failure, not -1, so the wait is repeated until it returns
  // 0.
  while (sigwait(&stopSignals, &signal) != 0) {
  }
  stop();
  // A second signal sent during stop() stays pending until here, so it cannot interrupt the
  // cleanup.
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return 0;
}

// Runs on a polling thread: copies what the handler needs, suspends the connection and queues the
// work. It returns at once, and the answer is sent when the library calls access() again.
int Server::dispatch(MHD_Connection* connection, Pending& pending, const Route& route,
                     std::string_view method, std::string_view path) {
  Request request;
  request.method = method;
  request.path = path;
  request.body = std::move(pending.body);
  MHD_get_connection_values(connection,
                            static_cast<MHD_ValueKind>(MHD_HEADER_KIND | MHD_GET_ARGUMENT_KIND),
                            &ServerCallbacks::collect, &request);
  // Set together with the count below, before the request can finish, so that completed() takes
  // back exactly what was added.
  pending.dispatched = true;
  ++inFlight_;
  // Suspended before the work is queued, so that the resume can never come first.
  MHD_suspend_connection(connection);
  // A pointer, not a copy: the task runs later and relies on the route staying in its map.
  const Handler* handler = &route.handler;
  const auto queuedAt = std::chrono::steady_clock::now();
  bool queued =
      engine_.submit([this, connection, &pending, handler, queuedAt, request = std::move(request)] {
        const auto startedAt = std::chrono::steady_clock::now();
        Response r;
        try {
          // An exception must not skip the resume below, or the connection would stay suspended.
          // Either way r holds a response.
          r = (*handler)(request);
        } catch (const std::exception& e) {
          logLimited("quillo: 500 " + printable(request.method) + " " + printable(request.path) +
                     ": " + printable(e.what()));
          r = errorResponse(500);
        } catch (...) {
          logLimited("quillo: 500 " + printable(request.method) + " " + printable(request.path));
          r = errorResponse(500);
        }
        // The wait for the engine and its work, for the browser's own timings of each call.
        const auto ms = [](auto from, auto to) {
          // Fractions of a millisecond are kept: 12.5 ms becomes "12.500000".
          return std::to_string(std::chrono::duration<double, std::milli>(to - from).count());
        };
        // Added after the handler, so a 500 carries the timings too.
        r.headers.emplace_back("Server-Timing",
                               "queue;dur=" + ms(queuedAt, startedAt) +
                                   ", work;dur=" + ms(startedAt, std::chrono::steady_clock::now()));
        pending.response = std::move(r);
        // Release order, paired with the acquire in accessUnguarded(): whoever sees ready set also
        // sees the whole response.
        pending.ready.store(true, std::memory_order_release);
        // Must be the last use of pending. Once resumed, a polling thread may send the answer and
        // completed() may delete it.
        MHD_resume_connection(connection);
      });
  // The task was not taken, so it will not answer. The same three steps are done here, since a
  // suspended connection needs a resume even to get its 503.
  if (!queued) {
    pending.response = errorResponse(503);
    pending.ready.store(true, std::memory_order_release);
    MHD_resume_connection(connection);
  }
  return MHD_YES;
}

void Server::addCommonHeaders(void* raw, bool setCookie, bool dynamic) const {
  auto* response = static_cast<MHD_Response*>(raw);
  MHD_add_response_header(response, "Content-Security-Policy",
                          std::string(kContentSecurityPolicy).c_str());
  MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
  // The main screen shows the page in a frame of its own; no other site may.
  MHD_add_response_header(response, "X-Frame-Options", "SAMEORIGIN");
  MHD_add_response_header(response, "Referrer-Policy", "no-referrer");
  // Dynamic answers are not stored at all. Files may be kept but must be checked with the server
  // before each use, which is where the ETag of answerFile() comes in.
  MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL,
                          dynamic ? "no-store" : "no-cache");
  if (setCookie) {
    // Browsers do not keep cookies apart by port, so the name depends on port_. HttpOnly hides the
    // token from scripts, and SameSite=Strict keeps it off requests started by other sites.
    std::string cookie =
        tokenCookieName(port_) + "=" + token_ + "; Path=/; HttpOnly; SameSite=Strict";
    MHD_add_response_header(response, MHD_HTTP_HEADER_SET_COOKIE, cookie.c_str());
  }
}

int Server::answer(MHD_Connection* connection, const Response& r, bool setCookie,
                   std::string_view method, std::string_view path, bool close) {
  // Failures are logged where they happen, with their reason.
  if (r.status >= 400 && r.status < 500) {
    logLimited("quillo: " + std::to_string(r.status) + " " + printable(method) + " " +
               printable(path));
  }
  // The library takes its own copy of the body, because r may be a temporary that is gone before
  // the data is sent.
  MHD_Response* response = MHD_create_response_from_buffer(
      r.body.size(), const_cast<char*>(r.body.data()), MHD_RESPMEM_MUST_COPY);
  if (response == nullptr) return MHD_NO;
  MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, r.contentType.c_str());
  for (const auto& [name, value] : r.headers) {
    // Header names ignore case, so the test uses the lowered name while the header goes out as the
    // handler spelled it.
    std::string lower = lowerName(name.c_str());
    // The server decides these; a handler cannot open it to other origins.
    if (lower.rfind("access-control-", 0) == 0 || lower == "set-cookie" ||
        lower == "content-security-policy") {
      continue;
    }
    MHD_add_response_header(response, name.c_str(), value.c_str());
  }
  // A 405 has to say what is allowed: a GET on a POST-only path gets "POST", and a POST to an
  // unknown path gets "GET, HEAD".
  if (r.status == 405) {
    MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW,
                            posts_.count(std::string(path)) ? "POST" : "GET, HEAD");
  }
  if (close) MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
  addCommonHeaders(response, setCookie, true);
  MHD_Result ok = MHD_queue_response(connection, static_cast<unsigned>(r.status), response);
  // Drops only our reference; a queued response is kept by the library until it is sent.
  MHD_destroy_response(response);
  return ok;
}

// Serves a file from files_, or a bare 304 when the browser's copy is current. A file that cannot
// be served goes through answer() and is logged there if its status is 4xx.
int Server::answerFile(MHD_Connection* connection, std::string_view path, bool setCookie,
                       std::string_view method) {
  OpenedFile file = files_.open(path);
  if (file.status() != 200)
    return answer(connection, errorResponse(file.status()), setCookie, method, path);
  // A browser that holds this version already gets no body: every frame of the page names
  // the same fonts.
  const char* held =
      MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_IF_NONE_MATCH);
  // Compares the whole header with the tag. A list of several tags does not match and simply gets
  // the full file.
  const bool same = held != nullptr && !file.tag().empty() && held == file.tag();
  MHD_Response* response = nullptr;
  if (same) {
    response = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
  } else {
    uint64_t size = file.size();
    // From here the descriptor is no longer held by file. The response takes it over and closes it
    // when destroyed; if none was made, it is closed here.
    int fd = file.release();
    response = MHD_create_response_from_fd(size, fd);
    if (response == nullptr) close(fd);
  }
  if (response == nullptr) return MHD_NO;
  if (!same)
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, file.contentType().c_str());
  if (!file.tag().empty())
    MHD_add_response_header(response, MHD_HTTP_HEADER_ETAG, file.tag().c_str());
  addCommonHeaders(response, setCookie, false);
  if (file.font()) {
    // Removal needs the exact value, so "no-cache" must match what addCommonHeaders() sets for
    // files. Otherwise two Cache-Control headers would go out.
    MHD_del_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-cache");
    // 604800 seconds are 7 days, during which the browser can use the font without asking again.
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "max-age=604800");
  }
  MHD_Result ok =
      MHD_queue_response(connection, same ? MHD_HTTP_NOT_MODIFIED : MHD_HTTP_OK, response);
  MHD_destroy_response(response);
  return ok;
}

}  // namespace quillo

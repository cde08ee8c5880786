// The local HTTP server: libmicrohttpd threads answer the sockets, the engine queue does the work.
#include "platform/server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "platform/policy.h"
#include "platform/runtime_file.h"

namespace quillo {

namespace {

// Bytes past twice the body cap that are still read (and dropped) to give an oversized
// chunked body its 413.
constexpr uint64_t kDiscardSlack = 64 * 1024;

// Request paths go into the log; control characters must not forge lines.
std::string printable(std::string_view s) {
  std::string out;
  for (char c : s.substr(0, 200)) {
    auto u = static_cast<unsigned char>(c);
    out += (u < 0x20 || u == 0x7f) ? '?' : c;
  }
  return out;
}

std::string lowerName(const char* s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string_view headerValue(MHD_Connection* c, const char* name) {
  const char* v = MHD_lookup_connection_value(c, MHD_HEADER_KIND, name);
  return v ? std::string_view(v) : std::string_view();
}

std::optional<uint64_t> contentLength(MHD_Connection* c) {
  std::string_view v = headerValue(c, MHD_HTTP_HEADER_CONTENT_LENGTH);
  if (v.empty()) return std::nullopt;
  uint64_t n = 0;
  for (char ch : v) {
    if (ch < '0' || ch > '9') return std::nullopt;
    if (n > (UINT64_MAX - 9) / 10) return UINT64_MAX;
    n = n * 10 + static_cast<uint64_t>(ch - '0');
  }
  return n;
}

int bindLoopback(uint16_t first, int attempts, uint16_t& chosen) {
  int tries = first == 0 ? 1 : std::max(attempts, 1);
  for (int i = 0; i < tries; ++i) {
    unsigned port = first == 0 ? 0u : first + static_cast<unsigned>(i);
    if (port > 65535) break;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && listen(fd, 64) == 0) {
      socklen_t len = sizeof addr;
      if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        close(fd);
        return -1;
      }
      chosen = ntohs(addr.sin_port);
      return fd;
    }
    int err = errno;
    close(fd);
    if (err != EADDRINUSE) return -1;
  }
  return -1;
}

}  // namespace

struct Server::Pending {
  Verdict verdict;
  uint64_t received = 0;
  bool answered = false;
  std::string body;
};

// The C entry points libmicrohttpd calls.
struct ServerCallbacks {
  static MHD_Result access(void* cls, MHD_Connection* c, const char* url, const char* method,
                           const char*, const char* upload, size_t* uploadSize, void** state) {
    auto* server = static_cast<Server*>(cls);
    auto* pending = static_cast<Server::Pending*>(*state);
    std::string_view path = url ? url : "";
    if (pending == nullptr) {
      pending = new Server::Pending;
      *state = pending;
      std::string cookie;
      if (const char* v = MHD_lookup_connection_value(c, MHD_COOKIE_KIND,
                                                      tokenCookieName(server->port_).c_str())) {
        cookie = v;
      }
      const char* query = MHD_lookup_connection_value(c, MHD_GET_ARGUMENT_KIND, "token");
      RequestHead head{method,
                       headerValue(c, MHD_HTTP_HEADER_HOST),
                       headerValue(c, MHD_HTTP_HEADER_ORIGIN),
                       headerValue(c, "Sec-Fetch-Site"),
                       query ? std::string_view(query) : std::string_view(),
                       cookie,
                       contentLength(c)};
      pending->verdict = checkRequest(head, server->token_, server->port_, server->config_.bodyCap);
      if (pending->verdict.status != 0) {
        pending->answered = true;
        return static_cast<MHD_Result>(
            server->answer(c, errorResponse(pending->verdict.status), false, method, path));
      }
      return MHD_YES;
    }
    if (*uploadSize > 0) {
      size_t size = *uploadSize;
      *uploadSize = 0;
      if (pending->answered) return MHD_YES;
      uint64_t cap = server->config_.bodyCap;
      pending->received += size;
      if (pending->received > cap) {
        // This library cannot answer in the middle of a body: drop what comes and answer
        // 413 at its end, but cut off a client that goes on far past the cap.
        pending->body.clear();
        pending->body.shrink_to_fit();
        return pending->received > 2 * cap + kDiscardSlack ? MHD_NO : MHD_YES;
      }
      pending->body.append(upload, size);
      return MHD_YES;
    }
    if (pending->answered) return MHD_YES;
    pending->answered = true;
    if (pending->received > server->config_.bodyCap) {
      return static_cast<MHD_Result>(server->answer(c, errorResponse(413), false, method, path));
    }
    std::string_view m = method;
    bool read = m == "GET" || m == "HEAD";
    if (read && server->gets_.count(std::string(path)) == 0 &&
        server->posts_.count(std::string(path)) == 0) {
      return static_cast<MHD_Result>(
          server->answerFile(c, path, pending->verdict.setCookie, method));
    }
    Response r = server->dispatch(c, *pending, method, path);
    return static_cast<MHD_Result>(server->answer(c, r, pending->verdict.setCookie, method, path));
  }

  static void completed(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
    delete static_cast<Server::Pending*>(*state);
    *state = nullptr;
  }

  static MHD_Result collect(void* cls, MHD_ValueKind kind, const char* key, const char* value) {
    if (key == nullptr) return MHD_YES;
    auto* request = static_cast<Request*>(cls);
    if (kind == MHD_HEADER_KIND) {
      std::string name = lowerName(key);
      if (name != "cookie") request->headers.emplace(std::move(name), value ? value : "");
    } else if (kind == MHD_GET_ARGUMENT_KIND && std::string_view(key) != "token") {
      request->query.emplace(key, value ? value : "");
    }
    return MHD_YES;
  }

  // Percent-decoding as usual, except that %00 stays as written: a NUL would silently cut
  // the C string the path travels in, and "/%00../x" must not turn into "/".
  static size_t unescape(void*, MHD_Connection*, char* s) {
    auto hex = [](char c) {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    char* out = s;
    for (const char* in = s; *in != '\0';) {
      int hi = in[0] == '%' ? hex(in[1]) : -1;
      int lo = hi >= 0 ? hex(in[2]) : -1;
      if (lo >= 0 && (hi | lo) != 0) {
        *out++ = static_cast<char>(hi * 16 + lo);
        in += 3;
      } else {
        *out++ = *in++;
      }
    }
    *out = '\0';
    return static_cast<size_t>(out - s);
  }

  static void logger(void* cls, const char* format, va_list args) {
    char buf[512];
    vsnprintf(buf, sizeof buf, format, args);
    std::string line = buf;
    while (!line.empty() && line.back() == '\n') line.pop_back();
    static_cast<Server*>(cls)->log("quillo: http: " + printable(line));
  }
};

Server::Server(Config config)
    : config_(std::move(config)), files_(config_.webDir, config_.fontsDir, config_.indexFile) {}

Server::~Server() {
  stop();
}

void Server::get(std::string path, Handler handler) {
  gets_[std::move(path)] = std::move(handler);
}

void Server::post(std::string path, Handler handler) {
  posts_[std::move(path)] = std::move(handler);
}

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
  unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION |
                   MHD_USE_ERROR_LOG | MHD_USE_AUTO;
  // The logger comes first so that the options after it already report through it.
  daemon_ = MHD_start_daemon(
      flags, 0, nullptr, nullptr, &ServerCallbacks::access, this, MHD_OPTION_EXTERNAL_LOGGER,
      &ServerCallbacks::logger, this, MHD_OPTION_LISTEN_SOCKET, static_cast<MHD_socket>(fd),
      MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<size_t>(config_.connectionMemory),
      MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned int>(config_.maxConnections),
      MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned int>(config_.idleTimeoutSeconds),
      MHD_OPTION_NOTIFY_COMPLETED, &ServerCallbacks::completed, this, MHD_OPTION_UNESCAPE_CALLBACK,
      &ServerCallbacks::unescape, this, MHD_OPTION_END);
  if (daemon_ == nullptr) {
    close(fd);
    log("quillo: the HTTP server did not start");
    return false;
  }
  // Until the engine runs, requests get 503; nobody has the address before start() returns.
  std::string dir = config_.runtimeDir.empty() ? defaultRuntimeDir() : config_.runtimeDir;
  std::string content = "{\"url\": \"" + url() + "\", \"port\": " + std::to_string(port_) +
                        ", \"token\": \"" + token_ + "\", \"pid\": " + std::to_string(getpid()) +
                        "}\n";
  std::optional<std::string> file =
      writeRuntimeFile(dir, "server-" + std::to_string(port_) + ".json", content);
  if (!file || !engine_.start()) {
    if (file) unlink(file->c_str());
    log("quillo: cannot write the runtime file in " + printable(dir));
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
    return false;
  }
  runtimeFile_ = *file;
  log("quillo: serving at " + url());
  return true;
}

void Server::stop() {
  if (daemon_ != nullptr) {
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
  }
  engine_.stop();
  if (!runtimeFile_.empty()) {
    unlink(runtimeFile_.c_str());
    runtimeFile_.clear();
    log("quillo: stopped");
  }
}

int Server::run() {
  sigset_t stopSignals, previous;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, &previous);
  if (!start()) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return 1;
  }
  int signal = 0;
  while (sigwait(&stopSignals, &signal) != 0) {
  }
  stop();
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return 0;
}

Response Server::dispatch(MHD_Connection* connection, Pending& pending, std::string_view method,
                          std::string_view path) {
  bool read = method == "GET" || method == "HEAD";
  auto& routes = read ? gets_ : posts_;
  auto it = routes.find(std::string(path));
  if (it == routes.end()) return errorResponse(405);
  Request request;
  request.method = method;
  request.path = path;
  request.body = std::move(pending.body);
  MHD_get_connection_values(connection,
                            static_cast<MHD_ValueKind>(MHD_HEADER_KIND | MHD_GET_ARGUMENT_KIND),
                            &ServerCallbacks::collect, &request);
  return it->second(request);
}

void Server::addCommonHeaders(void* raw, bool setCookie, bool dynamic) const {
  auto* response = static_cast<MHD_Response*>(raw);
  MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
  // The main screen shows the page in a frame of its own; no other site may.
  MHD_add_response_header(response, "X-Frame-Options", "SAMEORIGIN");
  MHD_add_response_header(response, "Referrer-Policy", "no-referrer");
  MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL,
                          dynamic ? "no-store" : "no-cache");
  if (setCookie) {
    std::string cookie =
        tokenCookieName(port_) + "=" + token_ + "; Path=/; HttpOnly; SameSite=Strict";
    MHD_add_response_header(response, MHD_HTTP_HEADER_SET_COOKIE, cookie.c_str());
  }
}

int Server::answer(MHD_Connection* connection, const Response& r, bool setCookie,
                   std::string_view method, std::string_view path) {
  if (r.status >= 400)
    log("quillo: " + std::to_string(r.status) + " " + printable(method) + " " + printable(path));
  MHD_Response* response = MHD_create_response_from_buffer(
      r.body.size(), const_cast<char*>(r.body.data()), MHD_RESPMEM_MUST_COPY);
  if (response == nullptr) return MHD_NO;
  MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, r.contentType.c_str());
  for (const auto& [name, value] : r.headers) {
    std::string lower = lowerName(name.c_str());
    // The server decides these; a handler cannot open it to other origins.
    if (lower.rfind("access-control-", 0) == 0 || lower == "set-cookie") continue;
    MHD_add_response_header(response, name.c_str(), value.c_str());
  }
  if (r.status == 405) {
    MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW,
                            posts_.count(std::string(path)) ? "POST" : "GET, HEAD");
  }
  addCommonHeaders(response, setCookie, true);
  MHD_Result ok = MHD_queue_response(connection, static_cast<unsigned>(r.status), response);
  MHD_destroy_response(response);
  return ok;
}

int Server::answerFile(MHD_Connection* connection, std::string_view path, bool setCookie,
                       std::string_view method) {
  OpenedFile file = files_.open(path);
  if (file.status() != 200)
    return answer(connection, errorResponse(file.status()), setCookie, method, path);
  uint64_t size = file.size();
  std::string type = file.contentType();
  int fd = file.release();
  MHD_Response* response = MHD_create_response_from_fd(size, fd);
  if (response == nullptr) {
    close(fd);
    return MHD_NO;
  }
  MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, type.c_str());
  addCommonHeaders(response, setCookie, false);
  MHD_Result ok = MHD_queue_response(connection, MHD_HTTP_OK, response);
  MHD_destroy_response(response);
  return ok;
}

}  // namespace quillo

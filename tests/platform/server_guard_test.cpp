// The running server against what a local process might try: launch codes used twice, unclear
// body framing, a second cookie of our name, oversized bodies, failing handlers and tasks,
// floods of refused requests, and sockets that send nothing or a byte now and then.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <regex>
#include <stdexcept>
#include <thread>

#include "platform/policy.h"
#include "platform/server.h"
#include "tests/platform/http_client.h"
#include "tests/platform/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;
using test::connectTo;
using test::HttpReply;
using test::HttpRequest;
using test::TempDir;

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed find
// or size check in the test.
std::string slurp(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The launch code in the page the browser is given.
std::string launchCodeIn(const std::string& page) {
  // The pattern takes lowercase hex digits up to the closing quote, and m[1] is the digits alone:
  // ?launch=0af3" gives 0af3. A page without a code gives an empty string, which the size checks
  // of the callers catch.
  std::smatch m;
  std::regex code("\\?launch=([0-9a-f]+)\"");
  return std::regex_search(page, m, code) ? m[1].str() : std::string();
}

class GuardedServer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    fs::create_directories(dir_.path() / "web");
    std::ofstream(dir_.path() / "web" / "index.xhtml") << "<html/>";
    start(config());
  }

  Server::Config config() {
    Server::Config c;
    // Port 0 asks the system for a free port, so tests can run side by side. The real number is
    // known only after start().
    c.port = 0;
    c.webDir = (dir_.path() / "web").string();
    c.runtimeDir = (dir_.path() / "run").string();
    // A line may arrive on a thread of the server while the test counts in logLines, hence the
    // lock on both sides.
    c.log = [this](std::string_view line) {
      std::lock_guard lock(logMutex_);
      log_.emplace_back(line);
    };
    return c;
  }

  // The routes and the tick are in place before the server starts, and port_ is read after it,
  // since cookie(), origin() and host() are all built from the real port.
  void start(const Server::Config& c) {
    server_ = std::make_unique<Server>(c);
    // post with a path registers a handler; post with only a function runs it as a task and gives
    // back its Response. The size is copied into the task, and changes_ goes up only when the task
    // runs, so it counts the requests that got as far as the engine.
    server_->post("/api/echo", [this](const Request& r) {
      return server_->post([this, size = r.body.size()] {
        ++changes_;
        Response out;
        out.body = std::to_string(size);
        return out;
      });
    });
    // The last argument is a body cap for this route alone. The handler answers without a task, so
    // changes_ stays as it is.
    server_->post(
        "/api/link",
        [](const Request& r) {
          return Response{200, "text/plain", std::to_string(r.body.size()), {}};
        },
        kLinkCap);
    server_->post("/api/throw",
                  [](const Request&) -> Response { throw std::runtime_error("handler broke"); });
    // Here the task throws and not the handler, so the failure has to come back from the engine
    // before it can become an answer.
    server_->post("/api/task-throws", [this](const Request&) {
      return server_->post([]() -> Response { throw std::logic_error("task broke"); });
    });
    server_->onTick([this] {
      // Only the first call throws, and the count goes up before that, so any value above 1 shows
      // that the ticks went on after the failure.
      if (++ticks_ == 1) throw std::runtime_error("tick broke");
    });
    ASSERT_TRUE(server_->start());
    port_ = server_->port();
  }

  void TearDown() override {
    // server_ is still null when SetUp gave up early. Tests that stop the server themselves reach
    // this as a second stop, which therefore has to do no harm.
    if (server_) server_->stop();
  }

  std::string cookie() const {
    // Browsers do not keep the cookies of different ports on one host apart, so the port is part
    // of the name; without it two servers would overwrite each other's cookie.
    return "quillo_token_" + std::to_string(port_) + "=" + server_->token();
  }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

  HttpReply post(const std::string& target, std::string body) {
    return test::send(
        port_,
        {"POST", target, {{"Cookie", cookie()}, {"Origin", origin()}}, std::move(body), false});
  }
  // A POST whose head the test writes out itself, after the usual lines.
  HttpReply rawPost(const std::string& headers, const std::string& body) {
    // headers must be whole lines, each with its own line end, because the empty line that closes
    // the head follows directly. No Content-Length is added, so the framing is entirely what the
    // test wrote.
    return test::sendRaw(port_, "POST /api/echo HTTP/1.1\r\nHost: " + host() +
                                    "\r\nCookie: " + cookie() + "\r\nOrigin: " + origin() +
                                    "\r\nConnection: close\r\n" + headers + "\r\n" + body);
  }

  size_t logLines(const std::string& part) {
    std::lock_guard lock(logMutex_);
    size_t n = 0;
    // Each line counts once however often it holds the text, as the comparison adds 0 or 1.
    for (const std::string& line : log_) n += line.find(part) != std::string::npos;
    return n;
  }

  static constexpr uint64_t kLinkCap = 128 * 1024;
  TempDir dir_;
  // Members are destroyed in reverse order, so the log and its mutex go before the server that
  // writes to them. TearDown stops the server while they still exist.
  std::unique_ptr<Server> server_;
  uint16_t port_ = 0;
  std::atomic<int> changes_{0};
  std::atomic<int> ticks_{0};
  std::mutex logMutex_;
  std::vector<std::string> log_;
};

TEST_F(GuardedServer, LaunchCodeLetsOneVisitInAndThePageGetsAFreshOne) {
  const std::string file = server_->launchFile();
  ASSERT_FALSE(file.empty());
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string page = slurp(file);
  // The page carries a code that works once, never the token, which stays good as long as the
  // server runs.
  EXPECT_EQ(page.find(server_->token()), std::string::npos) << page;
  EXPECT_NE(page.find("http://127.0.0.1:" + std::to_string(port_) + "/?launch="), std::string::npos)
      << page;
  EXPECT_NE(slurp(server_->runtimeFile()).find("\"launch\": \"" + file + "\""), std::string::npos);

  const std::string code = launchCodeIn(page);
  ASSERT_EQ(code.size(), 32u) << page;
  HttpReply first = test::send(port_, {"GET", "/?launch=" + code, {}, "", false});
  EXPECT_EQ(first.status, 200);
  // rfind from position 0 can only match at the start, so this tests for a prefix. The semicolon
  // makes sure that the value ends where the token does.
  EXPECT_EQ(first.headers["set-cookie"].rfind(cookie() + ";", 0), 0u)
      << first.headers["set-cookie"];
  HttpReply again = test::send(port_, {"GET", "/?launch=" + code, {}, "", false});
  EXPECT_EQ(again.status, 403);
  EXPECT_EQ(again.headers.count("set-cookie"), 0u);
  // One digit more than a real code: a match on the beginning is not enough.
  EXPECT_EQ(test::send(port_, {"GET", "/?launch=" + code + "0", {}, "", false}).status, 403);
  // With the cookie a used code is no matter: the browser that used it reloads.
  EXPECT_EQ(
      test::send(port_, {"GET", "/?launch=" + code, {{"Cookie", cookie()}}, "", false}).status,
      200);

  // The page now holds another code, for the next start of a browser.
  const std::string next = launchCodeIn(slurp(file));
  ASSERT_EQ(next.size(), 32u);
  EXPECT_NE(next, code);
  // The second code follows the same rule as the first: one visit gets in, the next is refused.
  EXPECT_EQ(test::send(port_, {"GET", "/?launch=" + next, {}, "", false}).status, 200);
  EXPECT_EQ(test::send(port_, {"GET", "/?launch=" + next, {}, "", false}).status, 403);

  server_->stop();
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(GuardedServer, EveryAnswerCarriesTheContentSecurityPolicy) {
  struct Case {
    const char* what;
    HttpRequest request;
    int status;
  };
  const std::string c = cookie();
  const std::string o = origin();
  // One request for each way an answer can come about, since refusals and failures are easily
  // built without the common headers. The 70000 bytes are above the 65536 that /api/echo takes.
  const Case cases[] = {
      {"file", {"GET", "/", {{"Cookie", c}}, "", false}, 200},
      {"api", {"POST", "/api/echo", {{"Cookie", c}, {"Origin", o}}, "x", false}, 200},
      {"no token", {"GET", "/", {}, "", false}, 403},
      {"missing", {"GET", "/missing.css", {{"Cookie", c}}, "", false}, 404},
      {"method", {"GET", "/api/echo", {{"Cookie", c}}, "", false}, 405},
      {"too large",
       {"POST", "/api/echo", {{"Cookie", c}, {"Origin", o}}, std::string(70000, 'x'), false},
       413},
      {"coded",
       {"POST",
        "/api/echo",
        {{"Cookie", c}, {"Origin", o}, {"Content-Encoding", "gzip"}},
        "x",
        false},
       415},
      {"failure", {"POST", "/api/throw", {{"Cookie", c}, {"Origin", o}}, "", false}, 500},
  };
  for (const Case& k : cases) {
    HttpReply r = test::send(port_, k.request);
    EXPECT_EQ(r.status, k.status) << k.what;
    EXPECT_EQ(r.headers["content-security-policy"], kContentSecurityPolicy) << k.what;
  }
  // The semicolon after script-src 'self' is part of the text looked for: it shows that no further
  // script source follows.
  for (const char* part : {"default-src 'self'", "frame-ancestors 'self'", "script-src 'self';",
                           "frame-src 'self' blob:"}) {
    EXPECT_NE(kContentSecurityPolicy.find(part), std::string_view::npos) << part;
  }
  EXPECT_EQ(kContentSecurityPolicy.find("unsafe-eval"), std::string_view::npos);
}

TEST_F(GuardedServer, UnclearFramingIsRefusedBeforeTheEngine) {
  struct Case {
    const char* headers;
    const char* body;
    int status;
  };
  // Two equal lengths agree on where the body ends and pass; 3 and 30 do not, and 400 is the
  // answer. A length beside chunked is refused too, as the two are rival ways to find the end.
  // identity means no coding at all, so it passes where gzip gets 415.
  const Case cases[] = {
      {"Content-Length: 3\r\n", "abc", 200},
      {"Content-Length: 3\r\nContent-Length: 3\r\n", "abc", 200},
      {"Content-Length: 3\r\nContent-Length: 30\r\n", "abc", 400},
      {"Content-Length: 3, 4\r\n", "abc", 400},
      {"Content-Length: 3\r\nContent-Encoding: gzip\r\n", "abc", 415},
      {"Content-Length: 3\r\nContent-Encoding: identity\r\n", "abc", 200},
      {"Transfer-Encoding: gzip\r\n", "abc", 400},
      {"Transfer-Encoding: gzip, chunked\r\n", "3\r\nabc\r\n0\r\n\r\n", 400},
      {"Transfer-Encoding: chunked\r\nContent-Length: 3\r\n", "3\r\nabc\r\n0\r\n\r\n", 400},
      {"Transfer-Encoding: chunked\r\n", "3\r\nabc\r\n0\r\n\r\n", 200},
  };
  int accepted = 0;
  for (const Case& c : cases) {
    HttpReply r = rawPost(c.headers, c.body);
    EXPECT_EQ(r.status, c.status) << c.headers;
    if (c.status == 200) {
      ++accepted;
      // The echo answers with the size of the body, so the chunked case must give 3 as well: the
      // chunk lines around abc are not counted.
      EXPECT_EQ(r.body, "3") << c.headers;
    }
  }
  // Four of the ten cases are accepted, so exactly four tasks ran and none of the refused requests
  // reached the engine.
  EXPECT_EQ(changes_, accepted);
}

TEST_F(GuardedServer, OurCookieTwiceIsAcceptedWhenOneValueIsTheToken) {
  // name ends with the equals sign, so used alone below it is our cookie with an empty value,
  // which must not pass for a token.
  const std::string name = "quillo_token_" + std::to_string(port_) + "=";
  const std::string stale = name + "ffffffffffffffffffffffffffffffff";
  struct Case {
    std::string cookies;  // the Cookie header lines
    int status;
  };
  // The right value counts wherever it stands: first, second or in a header line of its own. A
  // wrong one beside it neither helps nor hurts, and two wrong ones are still refused.
  const Case cases[] = {
      {"Cookie: " + stale + "; " + cookie() + "\r\n", 200},
      {"Cookie: " + cookie() + "; " + stale + "\r\n", 200},
      {"Cookie: " + stale + "\r\nCookie: " + cookie() + "\r\n", 200},
      {"Cookie: " + stale + "; " + stale + "\r\n", 403},
      {"Cookie: " + name + "\r\n", 403},
  };
  for (const Case& c : cases) {
    HttpReply r = test::sendRaw(port_, "GET / HTTP/1.1\r\nHost: " + host() + "\r\n" + c.cookies +
                                           "Connection: close\r\n\r\n");
    EXPECT_EQ(r.status, c.status) << c.cookies;
  }
}

TEST_F(GuardedServer, ApiBodiesHaveTheirCapAndARouteItsOwn) {
  EXPECT_EQ(post("/api/echo", std::string(64 * 1024, 'a')).status, 200);
  EXPECT_EQ(post("/api/echo", std::string(64 * 1024 + 1, 'a')).status, 413);
  // The same size sent in chunks, where no length is declared and the server can only count what
  // arrives.
  EXPECT_EQ(test::send(port_, {"POST",
                               "/api/echo",
                               {{"Cookie", cookie()}, {"Origin", origin()}},
                               std::string(64 * 1024 + 1, 'b'),
                               true})
                .status,
            413);
  HttpReply link = post("/api/link", std::string(kLinkCap, 'c'));
  EXPECT_EQ(link.status, 200);
  EXPECT_EQ(link.body, std::to_string(kLinkCap));
  EXPECT_EQ(post("/api/link", std::string(kLinkCap + 1, 'c')).status, 413);
  // Only the first echo, exactly at 65536 bytes, ran a task; the refused ones did not, and
  // /api/link never counts.
  EXPECT_EQ(changes_, 1);
}

TEST_F(GuardedServer, AFailureGets500OnceLoggedAndTheServerGoesOn) {
  // Three places to fail: in the handler, in a task a handler waits for, and in a task posted from
  // the test's own thread. The last gets a 500 as its Response, and the exception does not reach
  // the caller.
  EXPECT_EQ(post("/api/throw", "").status, 500);
  EXPECT_EQ(post("/api/task-throws", "").status, 500);
  EXPECT_EQ(
      server_->post([]() -> Response { throw std::runtime_error("posted task broke"); }).status,
      500);
  EXPECT_EQ(post("/api/echo", "abc").status, 200);
  // The tick broke the first time and goes on.
  for (int i = 0; i < 500 && ticks_ < 3; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The loop waits at most 500 times 10 ms, about 5 seconds, and leaves as soon as three ticks are
  // counted.
  EXPECT_GE(ticks_, 3);
  EXPECT_EQ(logLines("handler broke"), 1u);
  // The search is for part of a line, and "posted task broke" holds "task broke" as well, so two
  // lines match here and one of them again below.
  EXPECT_EQ(logLines("task broke"), 2u);  // the one from a request, the one posted here
  EXPECT_EQ(logLines("posted task broke"), 1u);
  EXPECT_EQ(logLines("tick broke"), 1u);
  EXPECT_EQ(logLines(" 500 POST /api/throw"), 1u);
}

TEST_F(GuardedServer, RefusalsAreLoggedAtABoundedRate) {
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(test::send(port_, {"GET", "/", {}, "", false}).status, 403);
  }
  // The first bound shows that refusals are logged at all, the second that 100 of them do not
  // write 100 lines.
  EXPECT_GE(logLines(" 403 GET /"), 1u);
  EXPECT_LE(logLines(" 403 GET /"), 20u);
  server_->stop();
  // Looked for after the stop, when the server has written its last lines: a single one says that
  // refusals were left out.
  EXPECT_EQ(logLines("left out"), 1u);
}

TEST_F(GuardedServer, IdleAndTricklingSocketsDoNotBlockRequests) {
  std::vector<int> sockets;
  // 32 sockets of each kind stay open until the end of the test. A server that gave each
  // connection a thread of a small pool would have none left for the requests below.
  for (int i = 0; i < 64; ++i) {
    int fd = connectTo(port_);
    ASSERT_GE(fd, 0);
    // Half send nothing, half the start of a head.
    if (i % 2 == 1) {
      std::string start = "GET / HTTP/1.1\r\nHo";
      // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would
      // end the whole test process.
      ASSERT_EQ(send(fd, start.data(), start.size(), MSG_NOSIGNAL),
                static_cast<ssize_t>(start.size()));
    }
    sockets.push_back(fd);
  }
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(post("/api/echo", "x").status, 200);
    EXPECT_EQ(test::send(port_, {"GET", "/", {{"Cookie", cookie()}}, "", false}).status, 200);
  }
  for (int fd : sockets) close(fd);
}

TEST(GuardedServerTimes, ARequestThatDoesNotComeWholeInTimeIsCut) {
  TempDir dir;
  Server::Config config;
  config.port = 0;
  config.runtimeDir = (dir.path() / "run").string();
  // The limit is for the whole request and not for the pause between two bytes, which is what the
  // slow sender below depends on.
  config.requestTimeLimit = std::chrono::milliseconds(300);
  config.log = [](std::string_view) {};
  Server server(config);
  server.post("/api/echo", [](const Request& r) {
    return Response{200, "text/plain", r.body, {}};
  });
  ASSERT_TRUE(server.start());

  int trickler = connectTo(server.port());
  ASSERT_GE(trickler, 0);
  // Without this the recv in the loop would wait for data, and the steady sending would stop at
  // the first byte.
  fcntl(trickler, F_SETFL, O_NONBLOCK);
  // The head has no closing empty line, so it would never be complete. With more than 400 bytes at
  // 20 ms each it takes over 8 seconds to send, far beyond the limit of 300 ms.
  const std::string head =
      "POST /api/echo HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
      "\r\nX-Slow: " + std::string(400, 'a');
  // A byte every 20 ms keeps it from ever being idle; it is cut all the same.
  bool cut = false;
  for (size_t i = 0; i < head.size() && !cut; ++i) {
    char c;
    ssize_t n = recv(trickler, &c, 1, 0);
    // A result of 0 means the server closed the connection. EAGAIN only says that nothing has come
    // yet, while other errors, such as a reset, and a failed send count as cut. A byte of an
    // answer does not: the loop reads on until the close itself.
    cut = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) ||
          send(trickler, &head[i], 1, MSG_NOSIGNAL) < 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  close(trickler);
  EXPECT_TRUE(cut);
  // A whole request on a fresh connection still gets its answer.
  HttpReply r =
      test::send(server.port(), {"POST",
                                 "/api/echo?token=" + server.token(),
                                 {{"Origin", "http://127.0.0.1:" + std::to_string(server.port())}},
                                 "abc",
                                 false});
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "abc");
}

}  // namespace
}  // namespace quillo

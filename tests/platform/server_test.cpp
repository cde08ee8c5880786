// The running server on a free port: token, Host, Origin and Sec-Fetch-Site checks, methods,
// static files confined to their directories, body caps, the engine thread and the runtime file.
// The launch codes, framing, headers, failures and slow clients are in server_guard_test.cpp.
#include "platform/server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "tests/platform/http_client.h"
#include "tests/platform/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;
using test::HttpReply;
using test::HttpRequest;
using test::TempDir;

// The stream is a temporary that closes at the end of the statement, so the content is written
// before the next line runs. An existing file is replaced; the folder has to be there already.
void writeFile(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// Kept small so that a test can stand right at the edge: 1000 bytes are taken, 1001 refused.
constexpr uint64_t kCap = 1000;
// Stands in the files outside the web directory, so finding this text in a reply shows that a path
// got out.
const char* const kSecret = "secret outside the web directory";

class PlatformServer : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path& root = dir_.path();
    ASSERT_FALSE(root.empty());
    fs::create_directories(root / "web" / "sub");
    fs::create_directories(root / "fonts");
    fs::create_directories(root / "outside");
    writeFile(root / "web" / "index.xhtml", "<html xmlns=\"http://www.w3.org/1999/xhtml\"/>");
    writeFile(root / "web" / "style.css", "p{}");
    writeFile(root / "web" / "sub" / "a.txt", "inside");
    writeFile(root / "fonts" / "f.woff2", "font");
    writeFile(root / "outside" / "secret.txt", kSecret);
    writeFile(root / "secret.txt", kSecret);
    // The first two links lead out of the web directory, one to a file and one to a folder; the
    // last leads to nothing. Only inner.txt stays inside.
    fs::create_symlink(root / "outside" / "secret.txt", root / "web" / "link.txt");
    fs::create_symlink(root / "outside", root / "web" / "linkdir");
    // A relative target is resolved from the folder of the link, so web/inner.txt reads
    // web/sub/a.txt.
    fs::create_symlink("sub/a.txt", root / "web" / "inner.txt");
    fs::create_symlink(root / "missing", root / "web" / "dangling.txt");

    Server::Config config;
    config.port = 0;
    config.webDir = (root / "web").string();
    config.fontsDir = (root / "fonts").string();
    config.bodyCap = kCap;
    config.runtimeDir = (root / "run").string();
    config.log = [this](std::string_view line) {
      std::lock_guard lock(logMutex_);
      log_.emplace_back(line);
    };
    server_ = std::make_unique<Server>(config);
    // The answer tells what the handler was given: "hello x" for name=x, with " token!" or "
    // cookie!" after it if the server let one of them through.
    server_->get("/api/hello", [](const Request& r) {
      Response out;
      auto it = r.query.find("name");
      out.body = "hello " + (it == r.query.end() ? std::string("?") : it->second) +
                 (r.query.count("token") ? " token!" : "") +
                 (r.headers.count("cookie") ? " cookie!" : "");
      // The server has to drop this header. X-Extra beside it shows that other headers of a
      // handler do get out.
      out.headers.emplace_back("Access-Control-Allow-Origin", "*");
      out.headers.emplace_back("X-Extra", "1");
      return out;
    });
    server_->post("/api/echo", [this](const Request& r) {
      // The body is copied into the task, which then needs nothing from the request. For abc the
      // answer is "got 3:abc", so both the length and the content can be checked.
      return server_->post([this, body = r.body] {
        ++changes_;
        Response out;
        out.body = "got " + std::to_string(body.size()) + ":" + body;
        return out;
      });
    });
    ASSERT_TRUE(server_->start());
    port_ = server_->port();
    ASSERT_NE(port_, 0);
  }

  void TearDown() override {
    if (server_) server_->stop();
  }

  std::string cookie() const { return "quillo_token_" + std::to_string(port_) + "=" + token(); }
  const std::string& token() const { return server_->token(); }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

  HttpReply get(std::string target, std::map<std::string, std::string> headers = {}) {
    // emplace leaves an entry that is already there, so a Cookie given by the test wins over the
    // right one. post does the same with Origin, which is how the tests send wrong values through
    // these helpers.
    headers.emplace("Cookie", cookie());
    return test::send(port_, {"GET", std::move(target), std::move(headers), "", false});
  }
  HttpReply post(std::string target, std::string body,
                 std::map<std::string, std::string> headers = {}, bool chunked = false) {
    headers.emplace("Cookie", cookie());
    headers.emplace("Origin", origin());
    return test::send(port_,
                      {"POST", std::move(target), std::move(headers), std::move(body), chunked});
  }

  // Declared first and so destroyed last: the directory outlives the server that serves from it.
  TempDir dir_;
  std::unique_ptr<Server> server_;
  uint16_t port_ = 0;
  std::atomic<int> changes_{0};
  std::mutex logMutex_;
  std::vector<std::string> log_;
};

TEST_F(PlatformServer, TokenIsRequiredAndTheQueryTokenSetsTheCookie) {
  EXPECT_EQ(server_->url(), origin() + "/?token=" + token());
  EXPECT_GE(token().size(), 32u);

  EXPECT_EQ(test::send(port_, {"GET", "/", {}, "", false}).status, 403);
  EXPECT_EQ(test::send(port_, {"GET", "/?token=wrong", {}, "", false}).status, 403);
  // The name is right and the value wrong, so the name alone does not open the door.
  EXPECT_EQ(
      test::send(
          port_,
          {"GET", "/", {{"Cookie", "quillo_token_" + std::to_string(port_) + "=wrong"}}, "", false})
          .status,
      403);
  // The right token under another port's cookie name does not count.
  EXPECT_EQ(
      test::send(port_, {"GET", "/", {{"Cookie", "quillo_token_1=" + token()}}, "", false}).status,
      403);

  HttpReply first = test::send(port_, {"GET", "/?token=" + token(), {}, "", false});
  ASSERT_EQ(first.status, 200);
  std::string setCookie = first.headers["set-cookie"];
  // Found at position 0, so the header starts with exactly our name and token, and the semicolon
  // ends the value there.
  EXPECT_EQ(setCookie.rfind(cookie() + ";", 0), 0u) << setCookie;
  // HttpOnly hides the cookie from scripts in the page, and SameSite=Strict keeps the browser from
  // sending it with requests that other sites start.
  EXPECT_NE(setCookie.find("HttpOnly"), std::string::npos);
  EXPECT_NE(setCookie.find("SameSite=Strict"), std::string::npos);
  EXPECT_EQ(first.headers["content-type"], "application/xhtml+xml");

  HttpReply again = get("/api/hello?name=x");
  EXPECT_EQ(again.status, 200);
  // A visit that already shows the cookie is not given it again.
  EXPECT_EQ(again.headers.count("set-cookie"), 0u);
  // Handlers see neither the token parameter nor the cookie; no CORS header gets out.
  EXPECT_EQ(get("/api/hello?name=x&token=" + token()).body, "hello x");
  EXPECT_EQ(again.headers.count("access-control-allow-origin"), 0u);
  EXPECT_EQ(again.headers["x-extra"], "1");
}

TEST_F(PlatformServer, HostMustBeLoopbackWithOurPort) {
  std::string p = std::to_string(port_);
  // The three usual ways to write the loopback host, each with the port of this server.
  for (const std::string& host :
       std::vector<std::string>{"127.0.0.1:" + p, "localhost:" + p, "[::1]:" + p}) {
    EXPECT_EQ(get("/api/hello", {{"Host", host}}).status, 200) << host;
  }
  for (const std::string& host : std::vector<std::string>{
           "evil.example:" + p, "127.0.0.1", "127.0.0.1:" + std::to_string(port_ + 1),
           "localhost.evil.example:" + p, "0.0.0.0:" + p}) {
    EXPECT_EQ(get("/api/hello", {{"Host", host}}).status, 403) << host;
    EXPECT_EQ(post("/api/echo", "x", {{"Host", host}}).status, 403) << host;
  }
  // All the refused posts carried the right cookie and Origin; the Host alone kept them from the
  // engine.
  EXPECT_EQ(changes_, 0);
}

TEST_F(PlatformServer, StateChangesNeedOurOriginAndNoCrossSiteFetch) {
  HttpReply good = post("/api/echo", "abc");
  EXPECT_EQ(good.status, 200);
  EXPECT_EQ(good.body, "got 3:abc");
  EXPECT_EQ(changes_, 1);

  std::string p = std::to_string(port_);
  // Each value misses in its own way: another host, the null that browsers send for pages without
  // an origin of their own, another scheme, another port, and a foreign host with the right port.
  for (const std::string& o : std::vector<std::string>{
           "http://evil.example", "null", "https://127.0.0.1:" + p,
           "http://127.0.0.1:" + std::to_string(port_ + 1), "http://evil:" + p}) {
    EXPECT_EQ(post("/api/echo", "x", {{"Origin", o}}).status, 403) << o;
  }
  // Built by hand because the post helper would add our Origin. A state change without any Origin
  // is refused like one with a wrong one.
  HttpRequest noOrigin{"POST", "/api/echo", {{"Cookie", cookie()}}, "x", false};
  EXPECT_EQ(test::send(port_, noOrigin).status, 403);
  // same-site is refused too: a site does not include the port, so a page from another server on
  // this machine counts as the same site. The right cookie and Origin, which the helpers add, do
  // not outweigh the header.
  for (const char* site : {"cross-site", "same-site"}) {
    EXPECT_EQ(post("/api/echo", "x", {{"Sec-Fetch-Site", site}}).status, 403) << site;
    EXPECT_EQ(get("/api/hello", {{"Sec-Fetch-Site", site}}).status, 403) << site;
  }
  EXPECT_EQ(get("/api/hello", {{"Sec-Fetch-Site", "same-origin"}}).status, 200);
  // Still the one change from the first post: no refused request ran its task.
  EXPECT_EQ(changes_, 1);
}

TEST_F(PlatformServer, WrongMethodsGet405) {
  HttpReply getOnPost = get("/api/echo");
  EXPECT_EQ(getOnPost.status, 405);
  // The Allow header names the method the route does take, as HTTP asks of a 405.
  EXPECT_EQ(getOnPost.headers["allow"], "POST");
  EXPECT_EQ(post("/api/hello", "").status, 405);
  // Static files are for reading only, so a post to one is a wrong method and not a missing page.
  EXPECT_EQ(post("/index.xhtml", "").status, 405);
  HttpRequest put{"PUT", "/api/echo", {{"Cookie", cookie()}, {"Origin", origin()}}, "x", false};
  EXPECT_EQ(test::send(port_, put).status, 405);
  EXPECT_EQ(changes_, 0);
}

TEST_F(PlatformServer, StaticFilesStayInsideTheirDirectories) {
  // A null type or body means that it is not checked, as for the refusals.
  struct Case {
    const char* target;
    int status;
    const char* type;
    const char* body;
  };
  // /sub/../sub/a.txt would end inside the web directory and is refused all the same: a dot-dot
  // step is not resolved first and judged after. A folder such as /sub gives 404 and no list of
  // its files.
  const Case served[] = {
      {"/", 200, "application/xhtml+xml", "<html xmlns=\"http://www.w3.org/1999/xhtml\"/>"},
      {"/style.css", 200, "text/css; charset=utf-8", "p{}"},
      {"/sub/a.txt", 200, "text/plain; charset=utf-8", "inside"},
      {"/sub/../sub/a.txt", 403, nullptr, nullptr},
      {"/inner.txt", 200, "text/plain; charset=utf-8", "inside"},
      {"/fonts/f.woff2", 200, "font/woff2", "font"},
      {"/missing.txt", 404, nullptr, nullptr},
      {"/sub", 404, nullptr, nullptr},
  };
  for (const Case& c : served) {
    HttpReply r = get(c.target);
    EXPECT_EQ(r.status, c.status) << c.target;
    if (c.type) {
      EXPECT_EQ(r.headers["content-type"], c.type) << c.target;
    }
    if (c.body) {
      EXPECT_EQ(r.body, c.body) << c.target;
    }
  }
  // Here %2e is a dot, %2f a slash and %00 a zero byte, so the dot-dot steps come plain, encoded,
  // half encoded and with a backslash. The rest try absolute paths, the way out through /fonts,
  // and the links made in SetUp.
  const char* const escapes[] = {
      "/../secret.txt",
      "/%2e%2e/secret.txt",
      "/%2E%2E/secret.txt",
      "/sub/../../secret.txt",
      "/sub/%2e%2e/%2e%2e/secret.txt",
      "/..%2fsecret.txt",
      "/fonts/../secret.txt",
      "/fonts/%2e%2e/outside/secret.txt",
      "//etc/passwd",
      "/etc/passwd",
      "/link.txt",
      "/linkdir/secret.txt",
      "/dangling.txt",
      "/sub%2f..%2f..%2fsecret.txt",
      "/..\\secret.txt",
      "/%00../secret.txt",
  };
  for (const char* target : escapes) {
    HttpReply r = get(target);
    // Either refusal will do, since some of these paths are forbidden and others merely lead to
    // nothing.
    EXPECT_TRUE(r.status == 403 || r.status == 404) << target << " " << r.status;
    EXPECT_EQ(r.body.find(kSecret), std::string::npos) << target;
    // The error answer must not repeat the requested path, so not even the file name may turn up
    // in it.
    EXPECT_EQ(r.body.find("secret.txt"), std::string::npos) << "echoed input: " << target;
  }
  // For the links that lead out the status is fixed: the target exists, so a 404 here would mean
  // that it was not the check on the real location that stopped them.
  EXPECT_EQ(get("/link.txt").status, 403);
  EXPECT_EQ(get("/linkdir/secret.txt").status, 403);
}

// The page's frame is loaded again for every change; the fonts it names must not come again.
TEST_F(PlatformServer, StaticFilesAreRevalidatedByTheirTagAndFontsAreKept) {
  struct Case {
    const char* target;
    const char* cacheControl;
    const char* body;
  };
  // 604800 seconds are seven days, in which a browser may use the font without asking. no-cache
  // still lets it keep the style sheet, but it has to ask with the tag each time.
  const Case files[] = {
      {"/style.css", "no-cache", "p{}"},
      {"/fonts/f.woff2", "max-age=604800", "font"},
  };
  for (const Case& c : files) {
    HttpReply first = get(c.target);
    ASSERT_EQ(first.status, 200) << c.target;
    const std::string tag = first.headers["etag"];
    ASSERT_FALSE(tag.empty()) << c.target;
    EXPECT_EQ(first.headers["cache-control"], c.cacheControl) << c.target;
    // The tag just received comes back unchanged, so the answer is 304 with an empty body, and the
    // browser goes on with its copy.
    HttpReply held = get(c.target, {{"If-None-Match", tag}});
    EXPECT_EQ(held.status, 304) << c.target;
    EXPECT_EQ(held.body, "") << c.target;
    EXPECT_EQ(held.headers["etag"], tag) << c.target;
    // A well-formed tag that is not the file's current one must bring the whole file again.
    HttpReply stale = get(c.target, {{"If-None-Match", "\"0-0.0\""}});
    EXPECT_EQ(stale.status, 200) << c.target;
    EXPECT_EQ(stale.body, c.body) << c.target;
  }
  // A file changed on disk has another tag: the copy the browser holds is not taken.
  const std::string before = get("/style.css").headers["etag"];
  // The new content has 12 bytes against 3 before, so the two versions differ in size even if both
  // writes get the same time stamp.
  writeFile(dir_.path() / "web" / "style.css", "p{color:red}");
  HttpReply changed = get("/style.css", {{"If-None-Match", before}});
  EXPECT_EQ(changed.status, 200);
  EXPECT_EQ(changed.body, "p{color:red}");
  EXPECT_NE(changed.headers["etag"], before);
}

TEST_F(PlatformServer, OversizedBodiesGet413) {
  // Exactly at the cap a body still passes, with a declared length and in chunks alike.
  EXPECT_EQ(post("/api/echo", std::string(kCap, 'a')).status, 200);
  EXPECT_EQ(post("/api/echo", std::string(kCap, 'b'), {}, true).status, 200);
  EXPECT_EQ(changes_, 2);

  // Declared too large: refused from the head, before any body is sent.
  std::string head = "POST /api/echo HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                     "\r\nCookie: " + cookie() + "\r\nOrigin: " + origin() +
                     "\r\nConnection: close\r\nContent-Length: " + std::to_string(kCap + 1) +
                     "\r\n\r\n";
  // Only the head is sent. A server that waited for the 1001 bytes before judging would leave the
  // client without its 413.
  EXPECT_EQ(test::sendRaw(port_, head).status, 413);
  // This time the body does come, and the client must still be able to read the answer.
  EXPECT_EQ(test::sendRaw(port_, head + std::string(kCap + 1, 'c')).status, 413);
  // Chunked: only the received length can tell, in one chunk or in many.
  EXPECT_EQ(post("/api/echo", std::string(kCap + 1, 'd'), {}, true).status, 413);
  std::string chunked = "POST /api/echo HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                        "\r\nCookie: " + cookie() + "\r\nOrigin: " + origin() +
                        "\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n\r\n";
  // A chunk size is written in hex, so 64 means 100 bytes. Eleven chunks make 1100, above the cap
  // of 1000, though no single chunk is near it: the sum has to be counted.
  for (int i = 0; i < 11; ++i) chunked += "64\r\n" + std::string(100, 'e') + "\r\n";
  EXPECT_EQ(test::sendRaw(port_, chunked + "0\r\n\r\n").status, 413);
  // Still the two bodies at the cap; nothing too large got to a task, not even in part.
  EXPECT_EQ(changes_, 2);
}

TEST_F(PlatformServer, LongEngineWorkDoesNotBlockStaticFiles) {
  std::mutex mutex;
  std::condition_variable cv;
  bool running = false, release = false;
  std::thread slow([&] {
    // post returns only when the task is done, so it runs on a thread of its own while the test
    // goes on.
    server_->post([&] {
      std::unique_lock lock(mutex);
      running = true;
      cv.notify_all();
      // The wait gives up the mutex, so the test can take it to set release. Until then the task
      // keeps the engine busy.
      cv.wait(lock, [&] { return release; });
      return Response{};
    });
  });
  {
    std::unique_lock lock(mutex);
    // Without this wait the file could be fetched before the task has begun, and the test would
    // prove nothing.
    cv.wait(lock, [&] { return running; });
  }
  // The engine is held now. If files went through it, this answer would wait for the release that
  // comes only afterwards.
  HttpReply r = get("/style.css");
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  cv.notify_all();
  // The thread uses the mutex and flags of this function, so it has to end before they do. The
  // checks on the reply come after the join for that reason.
  slow.join();
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "p{}");
}

TEST_F(PlatformServer, RequestsFromManyConnectionsRunOnTheEngineInOneThread) {
  std::mutex mutex;
  std::set<std::thread::id> threads;
  std::vector<std::thread> clients;
  std::atomic<int> okCount{0};
  // 8 clients with 5 rounds each make the 40 echoes expected below.
  for (int i = 0; i < 8; ++i) {
    clients.emplace_back([&] {
      for (int j = 0; j < 5; ++j) {
        if (post("/api/echo", "x").status == 200) ++okCount;
        // Posted straight from the client's thread, not through HTTP. As post waits for its task,
        // all ids are in the set once the clients are joined.
        server_->post([&] {
          std::lock_guard lock(mutex);
          threads.insert(std::this_thread::get_id());
          return Response{};
        });
      }
    });
  }
  for (std::thread& t : clients) t.join();
  EXPECT_EQ(okCount, 40);
  EXPECT_EQ(changes_, 40);
  // One id for all 40 tasks, although 8 threads posted them: the tasks run on the engine's thread
  // and not on the caller's.
  EXPECT_EQ(threads.size(), 1u);
}

TEST_F(PlatformServer, RuntimeFileIsPrivateWhileRunningAndGoneAfterStop) {
  std::string path = server_->runtimeFile();
  ASSERT_FALSE(path.empty());
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The folder is closed to others as well, so they cannot see or replace what lies in it.
  ASSERT_EQ(stat(fs::path(path).parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  std::ifstream in(path);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(content.find(server_->url()), std::string::npos) << content;

  bool hookRan = false;
  // A hook may still be added while the server runs; stop() has called it by the time it returns.
  server_->onShutdown([&] { hookRan = true; });
  server_->stop();
  EXPECT_TRUE(hookRan);
  EXPECT_FALSE(fs::exists(path));
  // Nothing lets our token in on the old port: it is closed, or (tests run in parallel) another
  // server has taken it and refuses a token not its own.
  const int after = test::send(port_, {"GET", "/?token=" + token(), {}, "", false}).status;
  EXPECT_TRUE(after == 0 || after == 403) << after;
  // After the stop no engine is there to run a task, and the caller gets a 503 at once where it
  // might wait for ever.
  EXPECT_EQ(server_->post([] { return Response{}; }).status, 503);
}

TEST_F(PlatformServer, TokenAppearsOnlyInTheStartLine) {
  get("/?token=" + token());
  get("/missing");
  get("/api/hello", {{"Host", "evil.example"}});
  // From here on come more kinds of refusal, a foreign Origin and then a body above the cap, so
  // that their log lines are checked for the token too.
  post("/api/echo", "x", {{"Origin", "http://evil.example"}});
  post("/api/echo", std::string(kCap + 1, 'x'));
  // The wrong token holds the right one as its beginning. A log line that quoted the target would
  // therefore be caught by the search below.
  test::send(port_, {"GET", "/?token=" + token() + "x", {}, "", false});
  // A control byte and an encoded line break: written out as they are, they could split one log
  // line into two, the second with text of the client's choice.
  test::send(port_, {"GET", "/\x01%0aforged", {{"Cookie", cookie()}}, "", false});
  std::string t = token();
  server_->stop();
  std::lock_guard lock(logMutex_);
  int withToken = 0;
  for (const std::string& line : log_) {
    // Each call of the log must be one line, so a line break inside it is a failure wherever the
    // text came from.
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    if (line.find(t) != std::string::npos) {
      ++withToken;
      // The whole line is compared, so the token stands in the url and nowhere else.
      EXPECT_EQ(line,
                "quillo: serving at http://127.0.0.1:" + std::to_string(port_) + "/?token=" + t);
    }
  }
  EXPECT_EQ(withToken, 1);
  EXPECT_GT(log_.size(), 2u);  // the refusals were logged, without the token
}

TEST(PlatformServerPorts, TakenPortMovesToTheNextFreeOne) {
  TempDir dir;
  Server::Config config;
  config.port = 0;
  config.runtimeDir = (dir.path() / "run").string();
  config.log = [](std::string_view) {};
  Server first(config);
  ASSERT_TRUE(first.start());
  // The next server asks for the very port that is taken, and has to move up from it.
  config.port = first.port();
  Server second(config);
  ASSERT_TRUE(second.start());
  EXPECT_NE(second.port(), first.port());
  EXPECT_GT(second.port(), first.port());
  EXPECT_NE(second.token(), first.token());
  EXPECT_NE(second.runtimeFile(), first.runtimeFile());
  // With a single attempt only the taken port itself is tried. first still holds it, so the start
  // fails.
  config.portAttempts = 1;
  Server third(config);
  EXPECT_FALSE(third.start());
}

TEST(PlatformServerPorts, FailedStartLeavesNothingRunning) {
  TempDir dir;
  // An ordinary file where a folder is needed: nothing can be created below it, so the runtime
  // file cannot be written and start() has to give up.
  writeFile(dir.path() / "file", "");
  Server::Config config;
  config.port = 0;
  config.runtimeDir = (dir.path() / "file" / "run").string();  // cannot be created
  std::vector<std::string> log;
  config.log = [&](std::string_view line) { log.emplace_back(line); };
  Server server(config);
  bool hookRan = false;
  server.onShutdown([&] { hookRan = true; });
  EXPECT_FALSE(server.start());
  // Status 0 stands for no answer at all, so nothing listens after the failed start.
  EXPECT_EQ(test::sendRaw(server.port(), "GET / HTTP/1.1\r\n\r\n").status, 0);
  // The engine is not left running either: a posted task is turned away, not queued.
  EXPECT_EQ(server.post([] { return Response{}; }).status, 503);
  server.stop();
  // The hook belongs to a server that did run. After a failed start even an explicit stop() must
  // not call it.
  EXPECT_FALSE(hookRan);
  for (const std::string& line : log) EXPECT_EQ(line.find(server.token()), std::string::npos);
}

// Stopping while clients come and go: the process goes on, and a request that reached the
// server gets the engine's answer, a 503 or a closed connection. The library once aborted
// here, when its polling threads and the stop both took the listening socket out of their
// epoll sets.
TEST(PlatformServerStop, StopsWhileClientsComeAndGo) {
  // Whether the stop meets a connection at a bad moment is a matter of chance, so it is tried 60
  // times, each with a new server.
  for (int round = 0; round < 60; ++round) {
    TempDir dir;
    fs::create_directories(dir.path() / "web");
    writeFile(dir.path() / "web" / "index.xhtml", "<html/>");
    Server::Config config;
    config.port = 0;
    config.webDir = (dir.path() / "web").string();
    config.runtimeDir = (dir.path() / "run").string();
    config.log = [](std::string_view) {};
    Server server(config);
    server.post("/api/echo", [](const Request& r) {
      return Response{200, "text/plain", r.body, {}};
    });
    ASSERT_TRUE(server.start());
    const uint16_t port = server.port();
    const std::string cookie = "quillo_token_" + std::to_string(port) + "=" + server.token();
    const std::string origin = "http://127.0.0.1:" + std::to_string(port);
    // Two flags, because the clients must go on through the whole stop: stopping is set before it
    // and done only after it.
    std::atomic<bool> stopping{false}, done{false};
    std::atomic<int> answered{0}, unexpected{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 16; ++i) {
      // i is copied because the loop goes on changing it; the rest is used by reference, which
      // holds since the clients are joined before the round ends. Even numbers post to the engine,
      // odd ones fetch the page.
      clients.emplace_back([&, i] {
        while (!done) {
          // Once the port is free again, another process may have it.
          bool ours = !stopping;
          HttpReply r =
              i % 2 == 0
                  ? test::send(
                        port,
                        {"POST", "/api/echo", {{"Cookie", cookie}, {"Origin", origin}}, "x", false})
                  : test::send(port, {"GET", "/", {{"Cookie", cookie}}, "", false});
          if (r.status == 200) {
            ++answered;
          } else if (ours && r.status != 503 && r.status != 0) {
            // Counted only if the request began before the stop was announced. Even then 503 and
            // 0, a closed connection, are fair answers, as the stop may overtake it.
            ++unexpected;
          }
        }
      });
    }
    while (answered < 30) std::this_thread::yield();
    // The path is taken while the server runs, to be looked for after the stop.
    std::string runtimeFile = server.runtimeFile();
    // Set before stop(), so that no request begun once the port may be free is taken for one of
    // ours.
    stopping = true;
    server.stop();
    done = true;
    for (std::thread& t : clients) t.join();
    EXPECT_EQ(unexpected, 0);
    EXPECT_FALSE(fs::exists(runtimeFile));
  }
}

TEST(PlatformServerPorts, StopsCleanlyOnSigterm) {
  TempDir dir;
  std::string runDir = (dir.path() / "run").string();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The signal is meant for a whole process, so the server runs in a child; in the test itself
  // SIGTERM would hit all the tests.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    Server::Config config;
    config.port = 0;
    config.runtimeDir = runDir;
    // Each log line goes into the pipe, which is how the parent learns that the server is up.
    config.log = [fd = fds[1]](std::string_view line) {
      std::string out = std::string(line) + "\n";
      if (write(fd, out.data(), out.size()) < 0) _exit(3);
    };
    Server server(config);
    bool hookRan = false;
    server.onShutdown([&] { hookRan = true; });
    // run() starts the server and comes back only when it has ended, here after the signal.
    int rc = server.run();
    // The exit status carries the result to the parent: 0 only if run() returned 0 and the hook
    // ran. _exit skips the destructors, so the child's copy of dir cannot take the folder away,
    // and the server's files must be gone through run() alone.
    _exit(rc == 0 && hookRan ? 0 : 2);
  }
  // While the parent held this end open, read would never report the end of the pipe, and a child
  // that died early would leave the loop below waiting for ever.
  close(fds[1]);
  std::string text;
  char buf[256];
  // A read may bring part of a line or several, so the text is gathered until the words are in it.
  // An end or an error leaves the loop, and the check on the text further down fails.
  while (text.find("serving at") == std::string::npos) {
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  // The error code keeps a missing folder from throwing: it counts as no files, and the test goes
  // on to end and reap the child.
  auto runtimeFiles = [&] {
    size_t files = 0;
    std::error_code ec;
    for (fs::directory_iterator it(runDir, ec), end; !ec && it != end; it.increment(ec)) {
      files += it->is_regular_file();
    }
    return files;
  };
  // Counted before the signal, since the files are there only while the server runs.
  size_t whileRunning = runtimeFiles();
  kill(child, SIGTERM);
  int status = 0;
  // Waiting for the child first makes sure that its cleaning up is over when the files are counted
  // again.
  pid_t waited = waitpid(child, &status, 0);
  close(fds[0]);
  EXPECT_NE(text.find("serving at"), std::string::npos) << text;
  EXPECT_EQ(whileRunning, 2u);  // where the server is, and the browser's launch page
  ASSERT_EQ(waited, child);
  // A process that SIGTERM ends by its default action has not exited in this sense, so this shows
  // that the server caught the signal and left by itself.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(runtimeFiles(), 0u);
}

}  // namespace
}  // namespace quillo

// quillo:// links on a desktop: `open` against a running server and with none, the server's
// /open route, and the desktop entry written by `install-desktop`.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "cli/commands.h"
#include "cli/open_command.h"
#include "engine/term/term.h"
#include "engine/term/text_utils.h"
#include "tests/platform/http_client.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

std::string slurp(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The link a page of the term carries.
std::string linkOf(const char* term) {
  ReadResult read = Term::readText(term);
  EXPECT_TRUE(read) << term;
  if (!read) return "";
  return "quillo://?term=" +
         TextUtils::percentEncode(read.term->termToSignedText(true), "!$'()*,;=:@/?");
}

std::string signedOf(const char* term) {
  return Term::readText(term).term->termToSignedText(true);
}

struct Finished {
  int status = -1;  // the exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
};

// Runs the quillo binary in a folder of its own with these environment changes (an empty
// value removes the variable).
class QuilloProcess {
 public:
  QuilloProcess(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                const fs::path& dir, const std::string& name)
      : out_(dir / (name + ".out")), err_(dir / (name + ".err")) {
    const std::string binary = std::getenv("QUILLO_BINARY");
    pid_ = fork();
    if (pid_ == 0) {
      for (const auto& [key, value] : env) {
        if (value.empty()) {
          unsetenv(key.c_str());
        } else {
          setenv(key.c_str(), value.c_str(), 1);
        }
      }
      if (!freopen(out_.c_str(), "w", stdout) || !freopen(err_.c_str(), "w", stderr)) _exit(126);
      std::vector<char*> argv{const_cast<char*>(binary.c_str())};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(binary.c_str(), argv.data());
      _exit(127);
    }
  }
  QuilloProcess(const QuilloProcess&) = delete;
  QuilloProcess& operator=(const QuilloProcess&) = delete;
  ~QuilloProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Waits for the end, but kills a process that hangs (one that went on to serve, say).
  Finished wait(std::chrono::seconds patience = std::chrono::seconds(60)) {
    Finished done;
    const SteadyClock::time_point end = SteadyClock::now() + patience;
    int status = 0;
    pid_t ended = 0;
    while (pid_ > 0 && (ended = waitpid(pid_, &status, WNOHANG)) == 0 && SteadyClock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (ended == pid_ && WIFEXITED(status)) done.status = WEXITSTATUS(status);
    if (ended == 0 && pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    done.out = slurp(out_);
    done.err = slurp(err_);
    return done;
  }

  Finished stop() {
    if (pid_ > 0) kill(pid_, SIGTERM);
    return wait();
  }

  // The server's address from its first line, once it is printed.
  std::optional<std::string> address(std::chrono::seconds patience = std::chrono::seconds(30)) {
    const std::string prefix = "Quillo is running at ";
    const SteadyClock::time_point end = SteadyClock::now() + patience;
    while (SteadyClock::now() < end) {
      const std::string out = slurp(out_);
      const size_t at = out.find(prefix);
      const size_t eol = out.find('\n', at);
      if (at != std::string::npos && eol != std::string::npos) {
        return out.substr(at + prefix.size(), eol - at - prefix.size());
      }
      if (waitpid(pid_, nullptr, WNOHANG) != 0) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
  }

 private:
  pid_t pid_ = -1;
  fs::path out_;
  fs::path err_;
};

struct Address {
  uint16_t port = 0;
  std::string token;
};

Address parse(const std::string& url) {
  // http://127.0.0.1:PORT/?token=TOKEN
  Address a;
  const size_t colon = url.rfind(':');
  a.port = static_cast<uint16_t>(std::atoi(url.c_str() + colon + 1));
  a.token = url.substr(url.find("token=") + 6);
  return a;
}

test::HttpReply call(const Address& a, const std::string& method, const std::string& path,
                     const std::string& body) {
  test::HttpRequest r;
  r.method = method;
  r.target = path + "?token=" + a.token;
  r.headers["Origin"] = "http://127.0.0.1:" + std::to_string(a.port);
  r.body = body;
  return test::send(a.port, r);
}

// The input line of the current document as the page gets it on its next load.
std::string currentInput(const Address& a) {
  const test::HttpReply start = call(a, "POST", "/api/start", "{}");
  EXPECT_EQ(start.status, 200);
  const std::string key = "\"term\":\"";
  const size_t at = start.body.find(key);
  if (at == std::string::npos) return "";
  const size_t from = at + key.size();
  return start.body.substr(from, start.body.find('"', from) - from);
}

// Every process gets its own documents and runtime folder and no display.
class OpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("QUILLO_BINARY")) GTEST_SKIP() << "QUILLO_BINARY is not set";
    char pattern[] = "/tmp/quillo-open-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_EQ(mkdir((dir_ / "run").c_str(), 0700), 0);
    env_ = {{"QUILLO_DATA_DIR", (dir_ / "docs").string()},
            {"XDG_RUNTIME_DIR", (dir_ / "run").string()},
            {"DISPLAY", ""},
            {"WAYLAND_DISPLAY", ""}};
  }

  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  // A command that should end by itself; one still running after 20 s has failed.
  Finished run(const std::vector<std::string>& args) {
    return QuilloProcess(args, env_, dir_, "run" + std::to_string(++runs_))
        .wait(std::chrono::seconds(20));
  }

  std::string models() const { return slurp(dir_ / "docs" / "MODELS.xml"); }

  fs::path dir_;
  std::map<std::string, std::string> env_;
  int runs_ = 0;
};

TEST_F(OpenTest, HandsTheLinkToTheRunningServer) {
  QuilloProcess server({"serve", "--no-browser", "--port", "0"}, env_, dir_, "serve");
  const std::optional<std::string> url = server.address();
  ASSERT_TRUE(url) << slurp(dir_ / "serve.err");
  const Address a = parse(*url);

  // "^" travels percent-encoded, "=" as it is.
  const Finished opened = run({"open", linkOf("x^2=4"), "--no-browser"});
  EXPECT_EQ(opened.status, 0) << opened.err;
  EXPECT_EQ(opened.out, "Opened in Quillo at " + *url + "\n");
  EXPECT_NE(models().find("<term>" + signedOf("x^2=4") + "</term>"), std::string::npos);
  EXPECT_EQ(currentInput(a), "x^2=4");

  // A link whose check number fails changes nothing.
  const std::string before = models();
  const Finished refused = run({"open", "quillo://?term=x+1__1", "--no-browser"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "quillo: the link was refused\n");
  EXPECT_EQ(models(), before);
  EXPECT_EQ(currentInput(a), "x^2=4");

  // The route itself: checked as a clicked link is, and guarded like every other one.
  const struct {
    const char* name;
    test::HttpRequest request;
    int status;
    const char* body;
  } cases[] = {
      {"a link",
       {"POST", "/open?token=" + a.token, {}, linkOf("2*y=6")},
       200,
       "{\"documents\":2,\"opened\":true}"},
      {"another scheme",
       {"POST", "/open?token=" + a.token, {}, "http://?term=" + signedOf("x+1")},
       400,
       "{\"error\":\"the link was refused\",\"opened\":false}"},
      {"another key",
       {"POST", "/open?token=" + a.token, {}, "quillo://?text=" + signedOf("x")},
       400,
       nullptr},
      {"a line break after it",
       {"POST", "/open?token=" + a.token, {}, linkOf("x+1") + "\n"},
       400,
       nullptr},
      {"no token", {"POST", "/open", {}, linkOf("x+2")}, 403, nullptr},
      {"GET", {"GET", "/open?token=" + a.token, {}, ""}, 405, nullptr},
  };
  for (auto c : cases) {
    if (c.request.method == "POST") {
      c.request.headers["Origin"] = "http://127.0.0.1:" + std::to_string(a.port);
    }
    const test::HttpReply reply = test::send(a.port, c.request);
    EXPECT_EQ(reply.status, c.status) << c.name;
    if (c.body) {
      EXPECT_EQ(reply.body, c.body) << c.name;
    }
  }
  test::HttpRequest foreign{"POST", "/open?token=" + a.token, {}, linkOf("x+3")};
  foreign.headers["Origin"] = "http://evil.example";
  EXPECT_EQ(test::send(a.port, foreign).status, 403);
  EXPECT_EQ(currentInput(a), "2*y=6");

  const Finished stopped = server.stop();
  EXPECT_EQ(stopped.status, 0) << stopped.err;
}

TEST_F(OpenTest, ServeTakesTheDataDirectoryAfterTheCommand) {
  const fs::path other = dir_ / "other";
  QuilloProcess server({"serve", "--data-dir", other.string(), "--port", "0", "--no-browser"}, env_,
                       dir_, "serve");
  const std::optional<std::string> url = server.address();
  ASSERT_TRUE(url) << slurp(dir_ / "serve.err");
  const Finished opened = run({"open", linkOf("x+5"), "--no-browser"});
  EXPECT_EQ(opened.status, 0) << opened.err;
  EXPECT_NE(slurp(other / "MODELS.xml").find("<term>" + signedOf("x+5") + "</term>"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "docs" / "MODELS.xml"));
  EXPECT_EQ(server.stop().status, 0);
}

TEST_F(OpenTest, StartsAServerWhenNoneRuns) {
  // What a server killed hard leaves behind: a runtime file of a process that is gone.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const fs::path runtime = dir_ / "run" / "quillo";
  ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
  {
    std::ofstream stale(runtime / "server-9.json");
    stale << "{\"url\": \"http://127.0.0.1:9/?token=00\", \"port\": 9, \"token\": \"00\", "
             "\"pid\": "
          << gone << "}\n";
  }
  ASSERT_EQ(chmod((runtime / "server-9.json").c_str(), 0600), 0);

  QuilloProcess opener({"open", linkOf("3*z=9"), "--no-browser"}, env_, dir_, "opener");
  const std::optional<std::string> url = opener.address();
  ASSERT_TRUE(url) << slurp(dir_ / "opener.err");
  EXPECT_EQ(currentInput(parse(*url)), "3*z=9");

  // It is the server now: a second link goes to it.
  const Finished second = run({"open", linkOf("z+1"), "--no-browser"});
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, "Opened in Quillo at " + *url + "\n");
  EXPECT_EQ(currentInput(parse(*url)), "z+1");
  const Finished stopped = opener.stop();
  EXPECT_EQ(stopped.status, 0) << stopped.err;

  // With no server a refused link starts none.
  const Finished refused = run({"open", "quillo://?term=z__1", "--no-browser"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find("quillo: the link was refused\n"), std::string::npos);
}

TEST_F(OpenTest, InstallDesktopWritesTheEntry) {
  const std::string binary = fs::canonical(std::getenv("QUILLO_BINARY")).string();
  const std::string scheme = "x-scheme-handler/quillo";

  // Into $XDG_DATA_HOME/applications, made when missing.
  env_["XDG_DATA_HOME"] = (dir_ / "data" / "home").string();
  const fs::path entry = dir_ / "data" / "home" / "applications" / "quillo.desktop";
  const Finished written = run({"install-desktop"});
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(written.out, "Wrote " + entry.string() +
                             "\nTo let it open quillo links, run: xdg-mime default "
                             "quillo.desktop " +
                             scheme + "\n");
  const std::string text = slurp(entry);
  EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
  EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
  EXPECT_NE(text.find("\nExec=" + binary + " open %u\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nMimeType=" + scheme + ";\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(entry.string() + ".tmp"));

  // Without it (a relative value does not count), below $HOME.
  env_["XDG_DATA_HOME"] = "relative";
  env_["HOME"] = (dir_ / "user").string();
  const Finished home = run({"install-desktop"});
  EXPECT_EQ(home.status, 0) << home.err;
  EXPECT_EQ(slurp(dir_ / "user" / ".local" / "share" / "applications" / "quillo.desktop"), text);

  // --register runs xdg-mime, and says so when it fails.
  const fs::path bin = dir_ / "bin";
  fs::create_directories(bin);
  const auto fakeXdgMime = [&](int status) {
    std::ofstream(bin / "xdg-mime")
        << "#!/bin/sh\necho \"$@\" > '" << (dir_ / "args").string() << "'\nexit " << status << "\n";
    fs::permissions(bin / "xdg-mime", fs::perms::owner_all);
  };
  env_["PATH"] = bin.string() + ":/usr/bin:/bin";
  fakeXdgMime(0);
  const Finished registered = run({"install-desktop", "--register"});
  EXPECT_EQ(registered.status, 0) << registered.err;
  EXPECT_EQ(slurp(dir_ / "args"), "default quillo.desktop " + scheme + "\n");
  EXPECT_NE(registered.out.find("Registered quillo.desktop for " + scheme + "\n"),
            std::string::npos);
  fakeXdgMime(3);
  const Finished failed = run({"install-desktop", "--register"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("xdg-mime default quillo.desktop " + scheme + " failed"),
            std::string::npos);

  env_["XDG_DATA_HOME"] = "";
  env_["HOME"] = "";
  EXPECT_EQ(run({"install-desktop"}).status, 1);
}

TEST(DesktopExec, QuotesAndEscapesThePath) {
  const struct {
    const char* binary;
    std::optional<std::string> exec;
  } cases[] = {
      {"/usr/bin/quillo", "/usr/bin/quillo open %u"},
      {"/opt/my apps/quillo", "\"/opt/my apps/quillo\" open %u"},
      {"/opt/100%/quillo", "\"/opt/100%%/quillo\" open %u"},
      // Inside quotes "$" takes a backslash, which the string escapes double.
      {"/opt/$x/quillo", "\"/opt/\\\\$x/quillo\" open %u"},
      {"/opt/a\\b/quillo", "\"/opt/a\\\\\\\\b/quillo\" open %u"},
      {"/opt/\"q\"/quillo", "\"/opt/\\\\\"q\\\\\"/quillo\" open %u"},
      {"/opt/line\nbreak/quillo", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(cli::desktopExec(c.binary), c.exec) << c.binary;
}

TEST(OpenUsage, MisusesExitTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"open"},
      {"open", "quillo://?term=x", "quillo://?term=y"},
      {"open", "--bogus", "quillo://?term=x"},
      {"install-desktop", "now"},
      {"install-desktop", "--force"},
      {"serve", "--open"},
  };
  for (const auto& args : cases) {
    std::istringstream in;
    std::ostringstream out, err;
    EXPECT_EQ(runCli(args, in, out, err), 2) << args.back();
    EXPECT_EQ(out.str(), "") << args.back();
    EXPECT_NE(err.str().find("usage: quillo"), std::string::npos) << args.back();
  }
}

}  // namespace
}  // namespace quillo

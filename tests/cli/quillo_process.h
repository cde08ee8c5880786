// A `quillo` child process with its own environment and output files, and calls to the
// server it runs.
#pragma once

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
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/text_utils.h"
#include "engine/term/term.h"
#include "tests/platform/http_client.h"

namespace quillo::test {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

inline std::string slurp(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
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

inline Address parse(const std::string& url) {
  // http://127.0.0.1:PORT/?token=TOKEN
  Address a;
  const size_t colon = url.rfind(':');
  a.port = static_cast<uint16_t>(std::atoi(url.c_str() + colon + 1));
  a.token = url.substr(url.find("token=") + 6);
  return a;
}

inline HttpReply call(const Address& a, const std::string& method, const std::string& path,
                      const std::string& body) {
  HttpRequest r;
  r.method = method;
  r.target = path + "?token=" + a.token;
  r.headers["Origin"] = "http://127.0.0.1:" + std::to_string(a.port);
  r.body = body;
  return send(a.port, r);
}

// The input line of the current document as the page gets it on its next load.
inline std::string currentInput(const Address& a) {
  const HttpReply start = call(a, "POST", "/api/start", "{}");
  EXPECT_EQ(start.status, 200);
  const std::string key = "\"term\":\"";
  const size_t at = start.body.find(key);
  if (at == std::string::npos) return "";
  const size_t from = at + key.size();
  return start.body.substr(from, start.body.find('"', from) - from);
}

// Every process gets its own documents and runtime folder and no display.
class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("QUILLO_BINARY")) GTEST_SKIP() << "QUILLO_BINARY is not set";
    char pattern[] = "/tmp/quillo-process-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_EQ(::mkdir((dir_ / "run").c_str(), 0700), 0);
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

// The link a page of the term carries.
inline std::string linkOf(const char* term) {
  ReadResult read = Term::readText(term);
  EXPECT_TRUE(read) << term;
  if (!read) return "";
  return "quillo://?term=" +
         TextUtils::percentEncode(read.term->termToSignedText(true), "!$'()*,;=:@/?");
}

}  // namespace quillo::test

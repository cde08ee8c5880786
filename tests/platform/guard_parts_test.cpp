// The parts the server guards itself with, on their own: the log's rate, the cut of slow
// connections, one-time launch codes, and handing a page to the desktop's opener.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/browser.h"
#include "platform/connection_watch.h"
#include "platform/launch.h"
#include "platform/log_limit.h"
#include "tests/platform/temp_dir.h"

namespace quillo {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(PlatformLogLimit, AFullWindowDropsLinesAndTellsHowManyLater) {
  using Clock = LogLimit::Clock;
  const Clock::time_point t0{};
  LogLimit limit(2, 10s);
  struct Step {
    Clock::duration at;
    const char* line;
    std::vector<std::string> written;
  };
  const Step steps[] = {
      {0s, "a", {"a"}},
      {1s, "b", {"b"}},
      {2s, "c", {}},
      {9s, "d", {}},
      {10s, "e", {"quillo: 2 lines about refused requests or failures left out", "e"}},
      {11s, "f", {"f"}},
      {12s, "x", {}},
      {30s, "g", {"quillo: 1 line about refused requests or failures left out", "g"}},
      {31s, "h", {"h"}},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(limit.admit(s.line, t0 + s.at), s.written) << s.line;
  }
  EXPECT_TRUE(limit.flush().empty());
  EXPECT_TRUE(limit.admit("i", t0 + 32s).empty());
  EXPECT_EQ(limit.flush(),
            std::vector<std::string>{"quillo: 1 line about refused requests or failures left out"});
  EXPECT_TRUE(limit.flush().empty());
}

// A socket pair: the watch holds one end, the test reads the other.
struct Pair {
  int ours = -1, peer = -1;
  Pair() {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
      ours = fds[0];
      peer = fds[1];
      fcntl(peer, F_SETFL, O_NONBLOCK);
    }
  }
  ~Pair() {
    close(ours);
    close(peer);
  }
  // True once the watch has shut our end down.
  bool shutDown() const {
    char c;
    return recv(peer, &c, 1, 0) == 0;
  }
};

TEST(PlatformConnectionWatch, OnlyAConnectionWaitingPastItsDeadlineIsCut) {
  using Clock = ConnectionWatch::Clock;
  const Clock::time_point t0 = Clock::now();
  size_t told = 0;
  ConnectionWatch watch(5s, [&](size_t n) { told += n; });
  Pair silent, busy, answered, gone;
  int keys[4];
  watch.opened(&keys[0], silent.ours, t0);
  watch.opened(&keys[1], busy.ours, t0);
  watch.opened(&keys[2], answered.ours, t0);
  watch.opened(&keys[3], gone.ours, t0);
  watch.arrived(&keys[1]);  // its request is being answered
  watch.arrived(&keys[2]);
  watch.answered(&keys[2], t0 + 4s);  // waits for the next one from 4 s
  watch.closed(&keys[3]);

  EXPECT_EQ(watch.sweep(t0 + 4999ms), 0u);
  EXPECT_FALSE(silent.shutDown());
  EXPECT_EQ(watch.sweep(t0 + 5s), 1u);
  EXPECT_TRUE(silent.shutDown());
  EXPECT_FALSE(busy.shutDown());
  EXPECT_FALSE(answered.shutDown());
  EXPECT_FALSE(gone.shutDown());
  EXPECT_EQ(watch.sweep(t0 + 8999ms), 0u);  // the cut one is not cut again
  EXPECT_EQ(watch.sweep(t0 + 9s), 1u);
  EXPECT_TRUE(answered.shutDown());
  EXPECT_EQ(watch.sweep(t0 + 60s), 0u);
  EXPECT_FALSE(busy.shutDown());
  EXPECT_FALSE(gone.shutDown());
  EXPECT_EQ(told, 2u);
}

TEST(PlatformLaunchCodes, EachCodeLetsInOnce) {
  LaunchCodes codes;
  std::optional<std::string> a = codes.issue();
  std::optional<std::string> b = codes.issue();
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  EXPECT_FALSE(codes.redeem(""));
  EXPECT_FALSE(codes.redeem(a->substr(0, 31)));
  EXPECT_TRUE(codes.redeem(*b));
  EXPECT_FALSE(codes.redeem(*b));
  EXPECT_TRUE(codes.redeem(*a));
  EXPECT_FALSE(codes.redeem(*a));
  // Only the newest few stay open.
  std::optional<std::string> oldest = codes.issue();
  for (int i = 0; i < 8; ++i) codes.issue();
  EXPECT_FALSE(codes.redeem(*oldest));
}

TEST(PlatformLaunchCodes, ThePageSendsTheBrowserOnWithoutScript) {
  const std::string page = launchPage("http://127.0.0.1:8384/?launch=ab&x=\"1\"");
  EXPECT_NE(page.find("<meta http-equiv=\"refresh\" content=\"0;url=http://127.0.0.1:8384/"
                      "?launch=ab&amp;x=&quot;1&quot;\">"),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("<script"), std::string::npos);
}

// xdg-open replaced by a script that notes its argument and its process.
TEST(PlatformBrowser, TheOpenerGetsThePageAndLeavesNoChildBehind) {
  test::TempDir dir;
  const fs::path bin = dir.path() / "bin";
  const fs::path seen = dir.path() / "seen";
  fs::create_directories(bin);
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\necho \"$1\" > \"" << seen.string()
                                  << ".tmp\"\nmv \"" << seen.string() << ".tmp\" \""
                                  << seen.string() << "\"\n";
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const char* old = std::getenv("PATH");
  const std::string saved = old ? old : "";
  setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);

  EXPECT_TRUE(openWithDesktop("/run/page.html"));
  // No child of ours remains, running or a zombie: the opener was handed away.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  for (int i = 0; i < 500 && !fs::exists(seen); ++i) std::this_thread::sleep_for(10ms);
  std::ifstream in(seen);
  std::string arg;
  std::getline(in, arg);
  EXPECT_EQ(arg, "/run/page.html");

  setenv("PATH", (dir.path() / "nothing").c_str(), 1);
  EXPECT_FALSE(openWithDesktop("/run/page.html"));
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  setenv("PATH", saved.c_str(), 1);
}

}  // namespace
}  // namespace quillo

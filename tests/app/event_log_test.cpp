// The event log: bounded by moving a full file aside, one old file kept, and followed when
// another process moves or removes it.
#include "app/event_log.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/app_state.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

class EventLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quillo-events-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    resetForTests();
    appState().files = DataFiles({dir_, appState().files.resourceDirectory()});
  }
  void TearDown() override {
    EventLog::close();
    resetForTests();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  static std::vector<std::string> lines(const fs::path& file) {
    std::vector<std::string> found;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) found.push_back(line);
    return found;
  }

  std::set<std::string> names() const {
    std::set<std::string> found;
    for (const auto& e : fs::directory_iterator(dir_)) found.insert(e.path().filename().string());
    return found;
  }

  fs::path dir_;
};

// Lines of 1 KiB: 1024 of them fill a file.
std::string event(int i) {
  std::string name = std::to_string(i);
  name.resize(1023, '.');
  return name;
}

TEST_F(EventLogTest, AFullFileMovesAsideAndOnlyOneOldFileIsKept) {
  constexpr int kEvents = 2600;
  for (int i = 0; i < kEvents; ++i) ASSERT_TRUE(EventLog::logEvent(event(i))) << i;
  EXPECT_EQ(names(), (std::set<std::string>{"events.log", "events.log.1"}));
  EXPECT_EQ(fs::file_size(dir_ / "events.log.1"), EventLog::kMaxSize);
  EXPECT_LE(fs::file_size(dir_ / "events.log"), EventLog::kMaxSize);
  // Two moves: lines 0 to 1023 are gone, 1024 to 2047 are the old file.
  const std::vector<std::string> old = lines(dir_ / "events.log.1");
  const std::vector<std::string> current = lines(dir_ / "events.log");
  ASSERT_EQ(old.size(), 1024u);
  EXPECT_EQ(old.front(), event(1024));
  EXPECT_EQ(old.back(), event(2047));
  ASSERT_EQ(current.size(), static_cast<size_t>(kEvents - 2048));
  EXPECT_EQ(current.front(), event(2048));
  EXPECT_EQ(current.back(), event(kEvents - 1));
  EXPECT_EQ(EventLog::oldPath(), dir_ / "events.log.1");
}

TEST_F(EventLogTest, AFileMovedOrRemovedByOthersIsFollowed) {
  // Another process filled the file and moved it aside.
  ASSERT_TRUE(EventLog::logEvent("A"));
  std::ofstream(dir_ / "events.log", std::ios::app)
      << std::string(EventLog::kMaxSize - 3, '-') << '\n';
  fs::rename(dir_ / "events.log", dir_ / "events.log.1");
  ASSERT_TRUE(EventLog::logEvent("B"));
  EXPECT_EQ(fs::file_size(dir_ / "events.log.1"), EventLog::kMaxSize);
  EXPECT_EQ(lines(dir_ / "events.log"), std::vector<std::string>{"B"});
  fs::remove(dir_ / "events.log");
  ASSERT_TRUE(EventLog::logEvent("C"));
  EXPECT_EQ(lines(dir_ / "events.log"), std::vector<std::string>{"C"});

  // Another documents directory gets the next events; none at all loses them.
  fs::create_directory(dir_ / "other");
  appState().files = DataFiles({dir_ / "other", appState().files.resourceDirectory()});
  ASSERT_TRUE(EventLog::logEvent("D"));
  EXPECT_EQ(lines(dir_ / "other" / "events.log"), std::vector<std::string>{"D"});
  EXPECT_EQ(lines(dir_ / "events.log"), std::vector<std::string>{"C"});
  appState().files =
      DataFiles({dir_ / "events.log.1" / "docs", appState().files.resourceDirectory()});
  EXPECT_FALSE(EventLog::logEvent("E"));
  appState().files = DataFiles({dir_ / "other", appState().files.resourceDirectory()});
  fs::remove(dir_ / "other" / "events.log");
  fs::create_directory(dir_ / "other" / "events.log");
  EXPECT_FALSE(EventLog::logEvent("F"));
}

// Two processes on one directory (a server and a command, say) keep the bound between them,
// and no line is ever torn.
TEST_F(EventLogTest, TwoProcessesKeepTheBound) {
  constexpr int kEach = 1500;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int failed = 0;
    for (int i = 0; i < kEach; ++i) failed += EventLog::logEvent(event(100000 + i)) ? 0 : 1;
    _exit(failed == 0 ? 0 : 1);
  }
  for (int i = 0; i < kEach; ++i) EventLog::logEvent(event(i));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(names(), (std::set<std::string>{"events.log", "events.log.1"}));
  for (const char* name : {"events.log", "events.log.1"}) {
    EXPECT_LE(fs::file_size(dir_ / name), EventLog::kMaxSize) << name;
    for (const std::string& line : lines(dir_ / name)) {
      ASSERT_EQ(line.size(), 1023u) << name;
      ASSERT_EQ(line.find_first_not_of("0123456789"), line.find('.')) << name;
    }
  }
}

}  // namespace
}  // namespace quillo

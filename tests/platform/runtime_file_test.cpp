// The runtime files of the servers: read back only from what is ours, newest first, and what
// servers that ended without removing their own left behind goes.
#include "platform/runtime_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

namespace quillo {
namespace {

namespace fs = std::filesystem;

// The child exits at once and waitpid reaps it, so the number returned belongs to no process any
// more. Without the wait it would stay a zombie, whose pid still counts as existing. The system
// may give the number out again later, so it serves only for the short time of a test.
pid_t deadPid() {
  const pid_t child = fork();
  // _exit keeps the child from running exit handlers and flushing buffers it copied from the test
  // process.
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// pidField is put in as it stands after the token, so it must be empty or start with a comma. The
// url has the same token t for each port while the token field carries the port, as in t1001, so a
// test can tell which of the two was read.
std::string entry(int port, const std::string& pidField) {
  return "{\"url\": \"http://127.0.0.1:" + std::to_string(port) +
         "/?token=t\", \"port\": " + std::to_string(port) + ", \"token\": \"t" +
         std::to_string(port) + "\"" + pidField + "}\n";
}

class RuntimeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quillo-runtime-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    // Only the name is set here. The folder comes into being with the first writeRuntimeFile, so a
    // test has to call that before put, whose stream would otherwise fail without a word.
    dir_ = (root_ / "quillo").string();
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  void put(const std::string& name, const std::string& content, mode_t mode = 0600) const {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path) << content;
    // The mode is set after the write because the one a new file gets depends on the umask.
    chmod(path.c_str(), mode);
  }

  std::set<std::string> names() const {
    std::set<std::string> found;
    for (const auto& e : fs::directory_iterator(dir_)) found.insert(e.path().filename().string());
    return found;
  }

  fs::path root_;
  std::string dir_;
};

TEST_F(RuntimeFileTest, RunningServersNewestFirstAndTheDeadRemoved) {
  const std::string self = ", \"pid\": " + std::to_string(getpid());
  const std::string dead = std::to_string(deadPid());
  ASSERT_TRUE(writeRuntimeFile(dir_, "server-1001.json", entry(1001, self)));
  // Modification times a little apart, so that the order is the writing order.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // An entry without a pid cannot be checked for a live process; it is listed all the same, with
  // pid 0.
  ASSERT_TRUE(writeRuntimeFile(dir_, "server-1002.json", entry(1002, "")));
  put("server-1003.json", entry(1003, ", \"pid\": " + dead));
  put("server-1004.json", entry(1004, self), 0644);  // others may read it: not ours
  put("server-1005.json", "{\"port\": 1005}");
  // For an unfinished file the pid at the end of the name decides: the dead one's goes, while our
  // own and the one that names no process stay.
  put("server-1006.json.tmp-" + dead, "{");
  put("server-1007.json.tmp-" + std::to_string(getpid()), "{");
  put("server-1008.json.tmp", "{");
  // A dead pid alone is not enough for removal; this name lacks the server- start, so the file
  // stays.
  put("notes.json", entry(1009, ", \"pid\": " + dead));

  const std::vector<RuntimeEntry> servers = runningServers(dir_);
  ASSERT_EQ(servers.size(), 2u);
  EXPECT_EQ(servers[0].port, 1002);
  EXPECT_EQ(servers[0].pid, 0);
  EXPECT_EQ(servers[1].port, 1001);
  EXPECT_EQ(servers[1].pid, getpid());
  EXPECT_EQ(servers[1].token, "t1001");
  EXPECT_EQ(servers[1].url, "http://127.0.0.1:1001/?token=t");
  // Of the nine files only 1003 and 1006 are gone. 1004 and 1005 are not listed as servers, yet
  // not removed either.
  EXPECT_EQ(names(), (std::set<std::string>{"server-1001.json", "server-1002.json",
                                            "server-1004.json", "server-1005.json",
                                            "server-1007.json.tmp-" + std::to_string(getpid()),
                                            "server-1008.json.tmp", "notes.json"}));

  // A folder that others may write into is not read at all.
  chmod(dir_.c_str(), 0777);
  EXPECT_TRUE(runningServers(dir_).empty());
  EXPECT_TRUE(runningServers((root_ / "missing").string()).empty());
}

TEST_F(RuntimeFileTest, AStartingServerRemovesWhatEndedOnesLeft) {
  const std::string dead = std::to_string(deadPid());
  ASSERT_TRUE(writeRuntimeFile(dir_, "server-2001.json", entry(2001, ", \"pid\": " + dead)));
  put("server-2002.json.tmp-" + dead, "{");
  put("server-2001-" + dead + ".html", "<html/>");  // its launch page
  const std::optional<std::string> path =
      writeRuntimeFile(dir_, "server-2003.json", entry(2003, ""));
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, dir_ + "/server-2003.json");
  // The write of 2003 alone has removed the dead server's entry, its half-written file and its
  // launch page; no separate clean-up was called.
  EXPECT_EQ(names(), std::set<std::string>{"server-2003.json"});
  struct stat st {};
  ASSERT_EQ(stat(path->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(removeStaleRuntimeFiles(dir_), 0);

  // A live server's launch page stays, and its runtime file names it.
  put(launchFileName(2003), "<html/>");
  // Writing under the same name replaces the entry, so names() below still finds one runtime file.
  ASSERT_TRUE(
      writeRuntimeFile(dir_, "server-2003.json", entry(2003, ", \"launch\": \"/x/launch.html\"")));
  EXPECT_EQ(removeStaleRuntimeFiles(dir_), 0);
  EXPECT_EQ(names(), (std::set<std::string>{"server-2003.json", launchFileName(2003)}));
  const std::vector<RuntimeEntry> servers = runningServers(dir_);
  ASSERT_EQ(servers.size(), 1u);
  EXPECT_EQ(servers[0].launch, "/x/launch.html");
}

}  // namespace
}  // namespace quillo

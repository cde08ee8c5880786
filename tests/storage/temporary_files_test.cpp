// The temporary files of the writers: a name of their own per writer, recognised again by the
// start that removes those of dead processes; and two processes saving one file at once.
#include "storage/temporary_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "storage/data_files.h"
#include "storage/io.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// Every test works in a directory of its own, so names() lists exactly what that test has created
// there, and whole listings can be compared.
class TemporaryFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quillo-temp-XXXXXX").string();
    // mkdtemp writes the final name over the X characters in place, so it needs the writable
    // buffer of the string; dir_ takes the name only after that.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::set<std::string> names() const {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      found.insert(entry.path().filename().string());
    }
    return found;
  }

  // The unnamed stream closes at the end of the statement, so the file is complete before the next
  // line looks at the directory.
  void touch(const std::string& name) const { std::ofstream(dir_ / name) << "partial"; }

  fs::path dir_;
};

// A pid that no process has any more.
pid_t deadPid() {
  // The child leaves through _exit, so it runs none of the exit handlers inherited from the test
  // program. The waitpid is needed as well: an exited child that nobody has waited for still
  // occupies its pid and would look alive.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

TEST_F(TemporaryFilesTest, EveryWriterGetsANewFileOfItsOwn) {
  const fs::path target = dir_ / "MODELS.xml";
  constexpr int kThreads = 8;
  constexpr int kEach = 50;
  // One slot per thread, all made before the threads start: each thread appends to its own slot
  // only, so no lock is needed. The index t is captured by value because the loop goes on changing
  // it.
  std::vector<std::vector<TemporaryFile>> made(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) made[t].push_back(createTemporaryFile(target));
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::set<fs::path> paths;
  for (const auto& files : made) {
    for (const TemporaryFile& file : files) {
      ASSERT_GE(file.fd, 0) << file.path;
      EXPECT_EQ(file.path.parent_path(), dir_);
      EXPECT_EQ(file.path.filename().string().rfind("MODELS.xml.tmp-", 0), 0u) << file.path;
      // All threads share one pid, so the pid part of the name is the same for every file here;
      // the rest of the name has to tell them apart.
      EXPECT_EQ(temporaryFileOwner(file.path.filename().string()), getpid()) << file.path;
      struct stat info {};
      ASSERT_EQ(fstat(file.fd, &info), 0);
      EXPECT_EQ(info.st_size, 0);
      close(file.fd);
      paths.insert(file.path);
    }
  }
  // A path handed out twice would collapse in the set and leave fewer than 8 * 50 = 400.
  EXPECT_EQ(paths.size(), static_cast<size_t>(kThreads * kEach));

  // A name of 255 bytes still leaves room for the suffix.
  const TemporaryFile longName = createTemporaryFile(dir_ / std::string(255, 'm'));
  // The name already has the usual maximum length of a file name, so it has to be shortened to fit
  // the suffix, and the owner must still be readable from the result.
  ASSERT_GE(longName.fd, 0) << longName.path;
  close(longName.fd);
  EXPECT_TRUE(temporaryFileOwner(longName.path.filename().string()));

  // No folder, no file: the reason is in errno.
  const TemporaryFile none = createTemporaryFile(dir_ / "missing" / "MODELS.xml");
  EXPECT_EQ(none.fd, -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(TemporaryFilesTest, OwnersAreReadFromTheNamesOnly) {
  // An owner is read only from a suffix at the very end: ".tmp-", a positive decimal pid without
  // leading zero, "-" and eight lower-case hex digits, with something before it. With two suffixes
  // the last one counts, so the third name gives 99 and not 7. A pid too large for the type gives
  // none instead of a wrapped number.
  const struct {
    const char* name;
    std::optional<pid_t> owner;
  } cases[] = {
      {"MODELS.xml.tmp-4242-0123abcd", 4242},
      {"de.dict.tmp-1-ffffffff", 1},
      {"a.tmp-7-00000000.tmp-99-12345678", 99},
      {"MODELS.xml.tmp", std::nullopt},
      {"MODELS.xml", std::nullopt},
      {".tmp-4242-0123abcd", std::nullopt},
      {"MODELS.xml.tmp-4242-0123ABCD", std::nullopt},
      {"MODELS.xml.tmp-4242-0123abc", std::nullopt},
      {"MODELS.xml.tmp-4242-0123abcde", std::nullopt},
      {"MODELS.xml.tmp--0123abcd", std::nullopt},
      {"MODELS.xml.tmp-0-0123abcd", std::nullopt},
      {"MODELS.xml.tmp-042-0123abcd", std::nullopt},
      {"MODELS.xml.tmp-x42-0123abcd", std::nullopt},
      {"MODELS.xml.tmp-99999999999999999999-0123abcd", std::nullopt},
      {"MODELS.xml.tmp-4242_0123abcd", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(temporaryFileOwner(c.name), c.owner) << c.name;
}

TEST_F(TemporaryFilesTest, OnlyThoseOfDeadProcessesAreRemoved) {
  // Three kinds of owner: one that has ended, this process, and its parent, which is another
  // process that is still running.
  const std::string dead = std::to_string(deadPid());
  const std::string self = std::to_string(getpid());
  const std::string parent = std::to_string(getppid());
  touch("MODELS.xml.tmp-" + dead + "-0123abcd");
  touch("de.dict.tmp-" + dead + "-ffff0000");
  touch("MODELS.xml.tmp-" + self + "-0123abcd");
  touch("MODELS.xml.tmp-" + parent + "-0123abcd");
  touch("MODELS.xml.tmp");
  touch("MODELS.xml");
  // Both of the next names carry the dead pid and still stay: this one has four hex digits instead
  // of eight, the other is a directory.
  touch("notes.tmp-" + dead + "-0123");
  fs::create_directory(dir_ / ("folder.tmp-" + dead + "-0123abcd"));

  EXPECT_EQ(removeStaleTemporaryFiles(dir_), 2);
  EXPECT_EQ(names(), (std::set<std::string>{
                         "MODELS.xml.tmp-" + self + "-0123abcd",
                         "MODELS.xml.tmp-" + parent + "-0123abcd",
                         "MODELS.xml.tmp",
                         "MODELS.xml",
                         "notes.tmp-" + dead + "-0123",
                         "folder.tmp-" + dead + "-0123abcd",
                     }));
  EXPECT_EQ(removeStaleTemporaryFiles(dir_ / "missing"), 0);
}

// Two processes that save the same file over and over: every save succeeds and a reader
// only ever sees one whole version.
TEST_F(TemporaryFilesTest, TwoProcessesSavingOneFileNeverTearIt) {
  DataFiles files({dir_, std::nullopt});
  // The versions differ in both letter and length, so a mixture of the two, or a part of either,
  // equals neither of them.
  const std::string versions[] = {std::string(200 * 1024, 'a'), std::string(150 * 1024, 'b')};
  // Saved before the fork, so the reader finds a whole file from its first round on.
  ASSERT_TRUE(files.storePersistent("MODELS", versions[0]));
  constexpr int kSaves = 150;
  pid_t savers[2];
  for (int s = 0; s < 2; ++s) {
    savers[s] = fork();
    ASSERT_GE(savers[s], 0);
    if (savers[s] == 0) {
      int failed = 0;
      for (int i = 0; i < kSaves; ++i)
        failed += files.storePersistent("MODELS", versions[s]) ? 0 : 1;
      // The child must not return into the test runner, which would carry on with the tests a
      // second time. Its exit status is the way a failed save reaches the parent.
      _exit(failed == 0 ? 0 : 1);
    }
  }
  int torn = 0;
  int running = 2;
  while (running > 0) {
    // A file that cannot be read becomes an empty text, which matches no version and therefore
    // counts as torn.
    const std::string text = files.loadPersistent("MODELS").value_or("");
    if (text != versions[0] && text != versions[1]) ++torn;
    running = 0;
    for (pid_t& saver : savers) {
      if (saver <= 0) continue;
      int status = 0;
      // WNOHANG returns at once while the saver still runs, so the reading goes on during the
      // saves. A saver that has ended is set to -1 and not waited for again.
      if (waitpid(saver, &status, WNOHANG) == saver) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
        saver = -1;
      } else {
        ++running;
      }
    }
  }
  EXPECT_EQ(torn, 0);
  // After 300 competing saves no temporary file may be left over, only the file and its backup.
  EXPECT_EQ(names(), (std::set<std::string>{"MODELS.xml", "MODELS.xml.bak"}));
}

}  // namespace
}  // namespace quillo

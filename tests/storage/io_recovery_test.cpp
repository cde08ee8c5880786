// Tests of stored documents that could not be read whole, of the backup kept at every save,
// and of writes that fail at each system call (through the file layer's seam).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "storage/data_files.h"
#include "storage/file_calls.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// Gives nullopt when the file cannot be opened, so a missing file never compares equal to an empty
// one. Inserting an empty buffer sets the fail bit of the string stream, but str() still returns
// the empty text.
std::optional<std::string> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const fs::path& path, const std::string& text) {
  // The stream is a temporary, so the file is flushed and closed when this statement ends, before
  // the code under test opens it.
  std::ofstream(path, std::ios::binary) << text;
}

// Turns <m>1</m> into m:1, so that expected lists are short and a failed comparison prints
// readable strings.
std::vector<std::string> contents(const DataFiles::StoredRead& read) {
  std::vector<std::string> out;
  for (const Tag& tag : read.tags) out.push_back(tag.name + ":" + tag.content);
  return out;
}

// The damaged copies beside the stored files.
std::vector<fs::path> damagedCopies(const fs::path& dir) {
  // The iterator's order is unspecified, so the result is fit for comparing with a list of one
  // path or none.
  std::vector<fs::path> out;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().find(".damaged-") != std::string::npos) {
      out.push_back(entry.path());
    }
  }
  return out;
}

// Each test works on MODELS.xml in a directory of its own. Failures are set through free functions
// and not on files_, so they would outlast a test; they are cleared both before and after it.
class IORecoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quillo-recovery-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so the string must be writable, and it holds
    // the real path afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    files_ = DataFiles({dir_, std::nullopt});
    sys::clearFailures();
    // The logged lines of damage and failures are expected here.
    ::testing::internal::CaptureStderr();
  }
  void TearDown() override {
    ::testing::internal::GetCapturedStderr();
    sys::clearFailures();
    // With an error code remove_all does not throw, so a failed clean-up cannot raise an exception
    // out of TearDown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path file() const { return dir_ / "MODELS.xml"; }

  fs::path dir_;
  DataFiles files_;
};

// Five entries as the writer writes them, then each kind of damage.
const std::string kFive = "<m>1</m>\n<m>2</m>\n<m>3</m>\n<m>4</m>\n<m>5</m>\n";

TEST_F(IORecoveryTest, ReadsWhatCanBeReadOfADamagedFile) {
  using Entries = std::vector<std::string>;
  // Each entry takes nine bytes, so kFive has 45. Dropping the last five leaves an unclosed <m>5,
  // and the first 29 bytes are three entries followed by <m.
  const Entries all = {"m:1", "m:2", "m:3", "m:4", "m:5"};
  const struct {
    const char* what;
    std::string text;
    Entries read;
    // Tells whether anything in the text was passed over, which can be true although every entry
    // was read, as with the extra closing tag.
    bool lost;
  } cases[] = {
      {"whole", kFive, all, false},
      {"only a line break (an empty list)", "\n", {}, false},
      {"nested elements stay whole", "<m><t>1</t></m>\n", {"m:<t>1</t>"}, false},
      {"no bytes at all", "", {}, true},
      {"a byte that is not UTF-8",
       "<m>1</m>\n<m>2</m>\n<m>\xff</m>\n<m>4</m>\n<m>5</m>\n",
       {"m:1", "m:2", "m:4", "m:5"},
       true},
      {"a bad byte in a tag name", "<m>1</m>\n<\xffm>2</m>\n<m>3</m>\n", {"m:1", "m:3"}, true},
      {"truncated inside an entry",
       kFive.substr(0, kFive.size() - 5),
       {"m:1", "m:2", "m:3", "m:4"},
       true},
      {"truncated inside a tag", kFive.substr(0, 29), {"m:1", "m:2", "m:3"}, true},
      {"an extra closing tag", "<m>1</m>\n</m>\n<m>2</m>\n<m>3</m>\n<m>4</m>\n<m>5</m>\n", all,
       true},
      {"an entry without its closing tag",
       "<m>1</m>\n<m>2\n<m>3</m>\n<m>4</m>\n<m>5</m>\n",
       {"m:1", "m:3", "m:4", "m:5"},
       true},
      {"garbage between entries", "<m>1</m>\nxq#7<m>2</m>\n<m>3</m>\n<m>4</m>\n<m>5</m>\n", all,
       true},
      {"nothing but garbage", "\x01\x02 not a document \x7f", {}, true},
      {"garbage without a closing '>'", "<m>1</m>\n<m", {"m:1"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(file(), c.text);
    // Unlike IO::readTags, which stops at the first malformed element, this read picks up again
    // after the damage. With <m>2 left unclosed, only that entry is lost and 3, 4 and 5 still come
    // back.
    const DataFiles::StoredRead read = files_.readPersistent("MODELS");
    EXPECT_TRUE(read.found);
    // Damaged contents count as lost; unreadable is kept for a file whose bytes cannot be read at
    // all.
    EXPECT_FALSE(read.unreadable);
    EXPECT_EQ(contents(read), c.read);
    EXPECT_EQ(read.lost > 0, c.lost) << read.lost;
  }
}

TEST_F(IORecoveryTest, MissingAndUnreadableFiles) {
  const DataFiles::StoredRead missing = files_.readPersistent("MODELS");
  EXPECT_FALSE(missing.found);
  EXPECT_FALSE(missing.unreadable);
  // A file that was never stored is no damage, so settling its read leaves no report.
  files_.settleRead("MODELS", missing, 0);
  EXPECT_TRUE(files_.storeReports().empty());

  // A folder in the file's place cannot be read, and it is never written over.
  fs::create_directories(file() / "inside");
  const DataFiles::StoredRead folder = files_.readPersistent("MODELS");
  EXPECT_TRUE(folder.found);
  EXPECT_TRUE(folder.unreadable);
  // Settling an unreadable file makes files_ refuse to store under that name. The refusal outlasts
  // the folder: it still holds after the folder is replaced by an ordinary file.
  files_.settleRead("MODELS", folder, 0);
  ASSERT_EQ(files_.storeReports().size(), 1u);
  EXPECT_TRUE(files_.storeReports()[0].unreadable);
  EXPECT_EQ(files_.storeReports()[0].file, file().string());
  fs::remove_all(file());
  writeFile(file(), "someone else's");
  EXPECT_FALSE(files_.storePersistent("MODELS", "mine\n")) << "not written by these files";
  EXPECT_EQ(readFile(file()), "someone else's");
  // What was found belongs to the files that found it, not to the next app.
  DataFiles next({dir_, std::nullopt});
  EXPECT_TRUE(next.storeReports().empty());
  // This object has settled no failed read, so it may write over the very file the first one
  // refused to touch.
  EXPECT_TRUE(next.storePersistent("MODELS", "mine\n"));
}

TEST_F(IORecoveryTest, ADamagedFileIsKeptAsideBeforeItIsWrittenOver) {
  const std::string damaged = kFive.substr(0, kFive.size() - 5);
  writeFile(file(), damaged);
  ASSERT_TRUE(files_.storePersistent("PREFERENCES", "<a>1</a>\n"));  // an unrelated file

  DataFiles::StoredRead read = files_.readPersistent("MODELS");
  // The 4 is the caller's count of entries it could keep, and it comes back as report.kept.
  files_.settleRead("MODELS", read, 4);
  ASSERT_EQ(files_.storeReports().size(), 1u);
  // Held as a copy, so the checks do not depend on what later calls do to the list of reports.
  const DataFiles::StoreReport report = files_.storeReports()[0];
  EXPECT_EQ(report.name, "MODELS");
  EXPECT_EQ(report.kept, 4);
  EXPECT_FALSE(report.unreadable);
  ASSERT_TRUE(report.aside);
  const fs::path aside = *report.aside;
  EXPECT_EQ(aside.parent_path(), dir_);
  // MODELS.damaged-YYYYMMDD-HHMMSS.xml
  const std::string name = aside.filename().string();
  EXPECT_TRUE(name.starts_with("MODELS.damaged-")) << name;
  EXPECT_TRUE(name.ends_with(".xml")) << name;
  // Comparing the length with that of a sample name checks the shape of the time stamp without
  // depending on the clock.
  EXPECT_EQ(name.size(), std::string("MODELS.damaged-20261222-101500.xml").size()) << name;
  EXPECT_EQ(readFile(aside), damaged);
  EXPECT_EQ(readFile(file()), damaged) << "it stays until it is written over";

  // Read again before any save: the same copy, not a second one.
  read = files_.readPersistent("MODELS");
  files_.settleRead("MODELS", read, 4);
  EXPECT_EQ(damagedCopies(dir_), std::vector<fs::path>{aside});
  EXPECT_EQ(files_.storeReports().size(), 1u);

  // The first save replaces it; the damaged file does not become the backup.
  ASSERT_TRUE(files_.storePersistent("MODELS", "<m>1</m>\n"));
  EXPECT_EQ(readFile(file()), "<m>1</m>\n");
  EXPECT_EQ(readFile(aside), damaged);
  EXPECT_FALSE(fs::exists(dir_ / "MODELS.xml.bak"));
  // From then on every save keeps the file it replaces.
  ASSERT_TRUE(files_.storePersistent("MODELS", "<m>2</m>\n"));
  // The backup trails the file by one save: storing 2 leaves 1 in it, and storing 3 leaves 2.
  EXPECT_EQ(readFile(dir_ / "MODELS.xml.bak"), "<m>1</m>\n");
  ASSERT_TRUE(files_.storePersistent("MODELS", "<m>3</m>\n"));
  EXPECT_EQ(readFile(dir_ / "MODELS.xml.bak"), "<m>2</m>\n");
  EXPECT_FALSE(fs::exists(dir_ / "MODELS.xml.bak.tmp"));
}

TEST_F(IORecoveryTest, ADamagedFileThatCannotBeKeptAsideIsNotWrittenOver) {
  writeFile(file(), "<m>1</m>\n<m>2");
  // Keeping the damaged file aside needs link, so with this failure no copy is made.
  sys::failCalls(sys::Call::link, EROFS);
  files_.settleRead("MODELS", files_.readPersistent("MODELS"), 1);
  // The failure is lifted before the store, so the refusal below comes from what settleRead
  // remembered and not from a call that still fails.
  sys::clearFailures();
  ASSERT_EQ(files_.storeReports().size(), 1u);
  EXPECT_FALSE(files_.storeReports()[0].aside);
  EXPECT_FALSE(files_.storePersistent("MODELS", "<m>1</m>\n"));
  EXPECT_EQ(readFile(file()), "<m>1</m>\n<m>2");
  EXPECT_TRUE(damagedCopies(dir_).empty());
}

TEST_F(IORecoveryTest, AFailingWriteKeepsTheOldFileAndIsReported) {
  const struct {
    sys::Call call;
    int error;
  } cases[] = {
      {sys::Call::open, EROFS},   {sys::Call::open, EACCES}, {sys::Call::write, ENOSPC},
      {sys::Call::write, EDQUOT}, {sys::Call::write, EIO},   {sys::Call::fsync, EIO},
      {sys::Call::fsync, ENOSPC}, {sys::Call::close, EIO},   {sys::Call::rename, EIO},
  };
  // Something must be stored first, so that each failing write has an old file it could destroy.
  ASSERT_TRUE(files_.storePersistent("MODELS", "old\n"));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.call)) + " " + std::strerror(c.error));
    sys::failCalls(c.call, c.error);
    EXPECT_FALSE(files_.storePersistent("MODELS", "new\n"));
    // Without this the store at the end of the round would fail too, and the next round would
    // start with two failing calls.
    sys::clearFailures();
    EXPECT_EQ(readFile(file()), "old\n");
    // This holds even for rename, where the temporary file has already been written in full when
    // the call fails.
    EXPECT_FALSE(fs::exists(dir_ / "MODELS.xml.tmp"));
    const std::optional<DataFiles::WriteFailure> failure = files_.lastWriteFailure();
    ASSERT_TRUE(failure);
    // The reported error is that of the call that failed, not one left by the clean-up after it.
    EXPECT_EQ(failure->error, c.error);
    // Once the disk works again the next save goes through and clears the failure.
    ASSERT_TRUE(files_.storePersistent("MODELS", "old\n"));
    EXPECT_FALSE(files_.lastWriteFailure());
  }
}

TEST_F(IORecoveryTest, TheDocumentsDirectoryIsCheckedForWriting) {
  // An empty result means the directory can be written; otherwise the result describes the
  // failure.
  EXPECT_FALSE(files_.checkDocumentsWritable());
  for (sys::Call call : {sys::Call::open, sys::Call::write, sys::Call::fsync}) {
    sys::failCalls(call, call == sys::Call::open ? EROFS : ENOSPC);
    const std::optional<DataFiles::WriteFailure> failure = files_.checkDocumentsWritable();
    sys::clearFailures();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->path, dir_.string());
    // A failed check is remembered in the same place as a failed store, so lastWriteFailure()
    // reports either.
    EXPECT_EQ(files_.lastWriteFailure()->path, dir_.string());
  }
  EXPECT_FALSE(files_.checkDocumentsWritable());
  // The check leaves nothing behind.
  EXPECT_TRUE(fs::is_empty(dir_)) << fs::directory_iterator(dir_)->path();
}

}  // namespace
}  // namespace quillo

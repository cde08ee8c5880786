/*
 * Exercises the store of finished tests on real files in a temporary directory: loading, adding,
 * recovery from damage, grouping and summaries. A store reads TESTS.xml through a DataFiles
 * object, puts each added test in front and writes the file again. When something in the file does
 * not read, the damaged original is kept under another name, a report is left in DataFiles, and
 * the readable tests stay in use. The summaries are then computed from the newest-first lists per
 * topic.
 */
#include "tutor/tests_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tutor/topics.h"

namespace fs = std::filesystem;

namespace quillo {
namespace {

// Sets the score directly and leaves the exercises empty, as storing and summaries need only the
// totals. The fixed default date keeps the written files the same from run to run.
quillo::Test scored(std::string topic, int length, double score, int32_t date = 1766400000) {
  quillo::Test test = quillo::Test::initTest(length, std::move(topic), date);
  test.score = score;
  return test;
}

// Gives each case its own directory and a DataFiles object on it. Stores are created in the test
// bodies, because files_ points to the directory only after SetUp.
class TestsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quillo-tests-XXXXXX").string();
    // mkdtemp replaces the X characters in the buffer itself, so the pattern must be writable and
    // holds the real path afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    files_ = DataFiles({dir_, std::nullopt});
    // Damaged files are logged.
    ::testing::internal::CaptureStderr();
  }
  // Ends the capture begun in SetUp and discards its text; googletest allows only one capture of
  // stderr at a time, so the next SetUp needs this one closed. The error code keeps a failed
  // removal from throwing.
  void TearDown() override {
    ::testing::internal::GetCapturedStderr();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path file() const { return dir_ / "TESTS.xml"; }
  // The stream is a temporary, so the text is flushed and the file closed by the end of the
  // statement, before a store reads it.
  void write(const std::string& text) const { std::ofstream(file(), std::ios::binary) << text; }
  std::string read(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Finds the copies by their prefix alone, since the rest of the name varies.
  std::vector<fs::path> setAside() const {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename().string().starts_with("TESTS.damaged-")) out.push_back(entry);
    }
    return out;
  }

  fs::path dir_;
  DataFiles files_;
};

TEST_F(TestsStoreTest, MissingOrEmptyFileHasNoTests) {
  for (const char* text : {"", "\n\n"}) {
    TestsStore missing(files_);
    EXPECT_TRUE(missing.getTests().empty());
    write(text);
    TestsStore empty(files_);
    EXPECT_TRUE(empty.getTests().empty());
    EXPECT_TRUE(setAside().empty());
    EXPECT_TRUE(files_.storeReports().empty());
    // Without this the second round would start with a file, and its first store would not meet a
    // missing one.
    fs::remove(file());
  }
}

TEST_F(TestsStoreTest, FinishedTestsGoInFrontAndSurviveARestart) {
  {
    TestsStore store(files_);
    ASSERT_TRUE(store.addTest(scored("BINOM__EASY", 8, 4, 100)));
    ASSERT_TRUE(store.addTest(scored("LIN_EQ__HARD", 8, 8, 200)));
  }
  // A new DataFiles and a new store share no memory with the first pair, so the tests found can
  // only come from the disk.
  DataFiles again({dir_, std::nullopt});
  TestsStore store(again);
  const std::vector<quillo::Test>& tests = store.getTests();
  ASSERT_EQ(tests.size(), 2u);
  EXPECT_EQ(tests[0].topic, "LIN_EQ__HARD");
  EXPECT_EQ(tests[1].date, 100);
  // The write went through a temporary file that is gone.
  for (const auto& entry : fs::directory_iterator(dir_)) {
    // A backup beside the file is allowed; any other name would be a leftover of the writing.
    EXPECT_TRUE(entry.path().filename() == "TESTS.xml" ||
                entry.path().filename() == "TESTS.xml.bak")
        << entry.path();
  }
}

TEST_F(TestsStoreTest, RefusesATestThatCouldNotBeReadBack) {
  TestsStore store(files_);
  ASSERT_TRUE(store.addTest(scored("BINOM__EASY", 8, 4)));
  // The bytes are compared after the refusals, so a refused test must leave both the list and the
  // file as they were. An empty topic and a length of 0 are what xmlToTest would drop.
  const std::string before = read(file());
  for (const quillo::Test& bad : {scored("", 8, 4), scored("BINOM__EASY", 0, 0)}) {
    EXPECT_FALSE(store.addTest(bad)) << bad.topic << " " << bad.length;
  }
  EXPECT_EQ(store.getTests().size(), 1u);
  EXPECT_EQ(read(file()), before);
}

TEST_F(TestsStoreTest, ADamagedFileIsSetAsideWithANoticeAndWhatReadsIsKept) {
  const std::string good =
      "<test><topic>BINOM__EASY</topic><length>8</length><score>6</score></test>\n\n";
  // One readable test, one whose length is not a number, and one cut off in the middle: exactly
  // one is kept.
  const std::string damaged = good +
                              "<test><topic>BINOM__EASY</topic><length>x</length></test>\n\n"
                              "<test><topic>LIN_EQ__EASY</topic><length>8";
  write(damaged);
  {
    TestsStore store(files_);
    ASSERT_EQ(store.getTests().size(), 1u);
    EXPECT_DOUBLE_EQ(store.getTests()[0].score, 6);
    const std::vector<DataFiles::StoreReport> reports = files_.storeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].name, "TESTS");
    EXPECT_EQ(reports[0].kept, 1);
    ASSERT_TRUE(reports[0].aside);
    ASSERT_TRUE(store.addTest(scored("SIMPLIFY__EASY", 10, 10)));
  }
  // The damaged original stays as it was beside the new file.
  const std::vector<fs::path> aside = setAside();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(read(aside[0]), damaged);
  // A new store finds the rescued test and the one added after the damage, so the rescue has
  // reached the file.
  TestsStore store(files_);
  EXPECT_EQ(store.getTests().size(), 2u);
}

TEST_F(TestsStoreTest, EveryKindOfDamageKeepsACopy) {
  const std::string good = "<test><topic>BINOM__EASY</topic><length>8</length></test>\n\n";
  const char* damage[] = {
      "<test><topic>BINOM__EASY</topic><length>x</length></test>\n",  // a value that does not read
      "<test><length>8</length></test>\n",                            // no topic
      "<result><topic>BINOM__EASY</topic><length>8</length></result>\n",  // not a test
      "<test><topic>BINOM__EASY</topic>",                                 // cut off
  };
  for (const char* bad : damage) {
    // Each kind of damage starts in an empty directory with a new DataFiles, otherwise copies and
    // reports of earlier rounds would be counted too.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    DataFiles files({dir_, std::nullopt});
    write(good + bad);
    TestsStore store(files);
    EXPECT_EQ(store.getTests().size(), 1u) << bad;
    EXPECT_EQ(setAside().size(), 1u) << bad;
    ASSERT_EQ(files.storeReports().size(), 1u) << bad;
    EXPECT_EQ(files.storeReports()[0].kept, 1) << bad;
  }
}

TEST_F(TestsStoreTest, GroupsByTopicNewestFirstAndFindsThemes) {
  TestsStore store(files_);
  ASSERT_TRUE(store.addTest(scored("BINOM__EASY", 8, 1, 1)));
  ASSERT_TRUE(store.addTest(scored("QUAD_EQ__HARD", 5, 2, 2)));
  ASSERT_TRUE(store.addTest(scored("BINOM__EASY", 8, 3, 3)));
  const auto& added = store.getAddedTests();
  ASSERT_EQ(added.size(), 2u);
  ASSERT_EQ(added.at("BINOM__EASY").size(), 2u);
  EXPECT_EQ(added.at("BINOM__EASY")[0].date, 3);
  EXPECT_EQ(added.at("BINOM__EASY")[1].date, 1);
  // The grouping follows a new test.
  ASSERT_TRUE(store.addTest(scored("DERIVATION__MEDIUM", 5, 5, 4)));
  // Themes 1, 4 and 6 are those of BINOM, QUAD_EQ and DERIVATION; the last one was added after the
  // grouping had been asked for, so a stale grouping fails here.
  const bool expected[kThemeCount] = {false, true, false, false, true, false, true};
  for (int theme = 0; theme < kThemeCount; ++theme) {
    EXPECT_EQ(store.anyTest(theme), expected[theme]) << theme;
  }
}

// The score is the mean of the newest test of each topic, the trend its comparison with the mean
// of the older ones, or with 0 if there are none. A rise of 5 points, from 75 to 80, is still
// level, while 10 from 0 counts as up. For {10, 10} and {5} the newest give (100 + 50) / 2 = 75
// against an older 100, so the trend is down.
TEST(Summaries, MeanOfTheNewestTestsAndTheirTrend) {
  struct Case {
    const char* what;
    std::vector<std::vector<double>> percents;  // per topic, newest first, of length 10
    Summary summary;
  };
  const Case cases[] = {
      {"no tests", {}, {0, 0}},
      {"no tests in the topics", {{}, {}}, {0, 0}},
      {"one test below 10 percent", {{0}}, {0, 0}},
      {"one test at 10 percent", {{1}}, {10, 1}},
      {"newest 80 after 75 on average", {{8, 7, 8}}, {80, 0}},
      {"newest 90 after 75 on average", {{9, 7, 8}}, {90, 1}},
      {"newest 50 after 80", {{5, 8}}, {50, -1}},
      {"levels together", {{10, 10}, {5}}, {75, -1}},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<quillo::Test>> lists;
    for (const auto& topic : c.percents) {
      std::vector<quillo::Test> tests;
      for (double score : topic) tests.push_back(scored("BINOM__EASY", 10, score));
      lists.push_back(tests);
    }
    // The pointers are taken only once lists is complete, because a growing vector may move its
    // elements and leave them dangling.
    std::vector<const std::vector<quillo::Test>*> group;
    for (const auto& list : lists) group.push_back(&list);
    const Summary summary = summarize(group);
    EXPECT_DOUBLE_EQ(summary.score, c.summary.score) << c.what;
    EXPECT_EQ(summary.trend, c.summary.trend) << c.what;
  }
}

TEST_F(TestsStoreTest, ThemeSummariesTakeTheLevelsTogetherLevelSummariesEachByItself) {
  TestsStore store(files_);
  ASSERT_TRUE(store.addTest(scored("FRACTIONS__EASY", 8, 2)));
  ASSERT_TRUE(store.addTest(scored("FRACTIONS__EASY", 8, 8)));
  ASSERT_TRUE(store.addTest(scored("FRACTIONS__HARD", 8, 4)));
  const std::vector<Summary> themes = store.getThemeSummaries();
  ASSERT_EQ(themes.size(), static_cast<size_t>(kThemeCount));
  EXPECT_EQ(themes[2], Summary::initSummary(75, 1));  // (100 + 50) / 2 after 25
  EXPECT_EQ(themes[0], Summary::initSummary(0, 0));

  // The topic given is the medium one, yet the result covers all levels of its theme. Hard has a
  // single test, so its 50 is compared with 0 and counts as up.
  const std::vector<Summary> levels = store.getLevelSummaries(topicIndex(2, 1));
  ASSERT_EQ(levels.size(), static_cast<size_t>(kLevelCount));
  EXPECT_EQ(levels[0], Summary::initSummary(100, 1));
  EXPECT_EQ(levels[1], Summary::initSummary(0, 0));
  EXPECT_EQ(levels[2], Summary::initSummary(50, 1));
}

}  // namespace
}  // namespace quillo

/*
 * Holds the finished tests in memory over their file and condenses them into scores with a trend.
 * The list is loaded once and is the source of truth; the map by topic is derived from it and
 * rebuilt after grouped_ is cleared. Theme and level summaries look up topic file names in that
 * map and hand pointers to its lists to summarize().
 */
#include "tutor/tests_store.h"

#include <cmath>

#include "storage/tag.h"
#include "tutor/topics.h"

namespace quillo {

Summary summarize(const std::vector<const std::vector<Test>*>& topics) {
  double current = 0, previous = 0;
  double currentCount = 0, previousCount = 0;
  for (const std::vector<Test>* tests : topics) {
    for (size_t i = 0; i < tests->size(); ++i) {
      const Test& test = (*tests)[i];
      const double percent = 100.0 * test.score / test.length;
      if (i == 0) {
        current += percent;
        currentCount += 1;
      } else {
        previous += percent;
        previousCount += 1;
      }
    }
  }
  // The counts are whole numbers, so this only tests for zero and avoids 0/0.
  if (currentCount > 0.001) current /= currentCount;
  if (previousCount > 0.001) previous /= previousCount;
  const double score = currentCount > 0.001 ? current : 0.0;
  int trend = 0;
  // The trend needs a gap of at least 10 percentage points: a newest test at 80 against older ones
  // at 60 and 50 compares 80 with 55 and gives 1.
  if (std::abs(current - previous) >= 10) trend = current > previous ? 1 : -1;
  return Summary::initSummary(score, trend);
}

const std::vector<Test>& TestsStore::getTests() {
  if (loaded_) return tests_;
  loaded_ = true;
  grouped_ = false;
  tests_.clear();
  // Writing no tests leaves an empty file, which is no damage.
  if (files_.loadPersistent(kFileName) == std::optional<std::string>("")) return tests_;
  DataFiles::StoredRead stored = files_.readPersistent(kFileName);
  std::vector<Test> tests;
  for (const Tag& entry : stored.tags) {
    std::optional<Test> test = entry.name == "test" ? Test::xmlToTest(entry.content) : std::nullopt;
    if (test) {
      tests.push_back(std::move(*test));
    } else {
      // An element with another name counts as lost, just like a test that does not read.
      ++stored.lost;
    }
  }
  files_.settleRead(kFileName, stored, static_cast<int>(tests.size()));
  tests_ = std::move(tests);
  return tests_;
}

bool TestsStore::storeTests() {
  return files_.storePersistent(kFileName, testsToXml(getTests()));
}

bool TestsStore::addTest(Test test) {
  // A test the file could not give back would mark the whole file damaged.
  if (test.topic.empty() || test.length <= 0) return false;
  // Load before inserting: storeTests() would otherwise trigger the first load, which clears
  // tests_ and drops the new test.
  getTests();
  test.exercises.clear();
  tests_.insert(tests_.begin(), std::move(test));
  grouped_ = false;
  return storeTests();
}

const std::map<std::string, std::vector<Test>>& TestsStore::getAddedTests() {
  if (grouped_) return byTopic_;
  byTopic_.clear();
  for (const Test& test : getTests()) byTopic_[test.topic].push_back(test);
  // Set after the loop, because a first load inside getTests() clears the flag.
  grouped_ = true;
  return byTopic_;
}

bool TestsStore::anyTest(int theme) {
  const auto& added = getAddedTests();
  for (int level = 0; level < kLevelCount; ++level) {
    // A theme out of range yields empty names, which match nothing, since tests without a topic
    // are refused.
    if (added.contains(topicFileName(topicIndex(theme, level)))) return true;
  }
  return false;
}

std::vector<Summary> TestsStore::getThemeSummaries() {
  const auto& added = getAddedTests();
  std::vector<Summary> out;
  for (int theme = 0; theme < kThemeCount; ++theme) {
    std::vector<const std::vector<Test>*> group;
    for (int level = 0; level < kLevelCount; ++level) {
      auto it = added.find(topicFileName(topicIndex(theme, level)));
      // Each level's newest test counts as current, so up to three tests make up a theme's score.
      if (it != added.end()) group.push_back(&it->second);
    }
    out.push_back(summarize(group));
  }
  return out;
}

std::vector<Summary> TestsStore::getLevelSummaries(int topic) {
  const auto& added = getAddedTests();
  std::vector<Summary> out;
  const int theme = themeOfTopic(topic);
  for (int level = 0; level < kLevelCount; ++level) {
    auto it = added.find(topicFileName(topicIndex(theme, level)));
    std::vector<const std::vector<Test>*> group;
    if (it != added.end()) group.push_back(&it->second);
    // A level without tests still gets a zero summary, which keeps positions equal to level
    // indices.
    out.push_back(summarize(group));
  }
  return out;
}

}  // namespace quillo

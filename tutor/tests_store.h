// The finished tests kept in the persistent file "TESTS", newest first, with their grouping
// by topic and the summaries with trend.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "storage/data_files.h"
#include "tutor/test.h"

namespace quillo {

struct Summary {
  double score = 0.0;  // percentage 0 to 100, the mean of the newest tests
  int trend = 0;       // +1 improving, -1 worsening, 0 steady or unknown

  static Summary initSummary(double score, int trend) { return {score, trend}; }
  bool operator==(const Summary&) const = default;
};

// Each list is one topic's tests, newest first; the newest of each counts as current, the
// others as previous.
Summary summarize(const std::vector<const std::vector<Test>*>& topics);

class TestsStore {
 public:
  static constexpr std::string_view kFileName = "TESTS";

  // The files must outlive the store.
  explicit TestsStore(DataFiles& files) : files_(files) {}

  // Read on first use and kept. Tests that do not read are dropped and the damaged file is
  // set aside by the files with a report, so the next write does not lose it silently.
  const std::vector<Test>& getTests();
  // Writes every test; false when the file could not be written (the old one stays).
  bool storeTests();
  // Puts a finished test in front and writes the file at once; a test without topic or
  // length is refused (false) and the file stays as it is.
  bool addTest(Test test);

  // Topic file name to that topic's tests, newest first.
  const std::map<std::string, std::vector<Test>>& getAddedTests();
  // A stored test of any level of the theme (its index).
  bool anyTest(int theme);

  // One per theme, its levels taken together.
  std::vector<Summary> getThemeSummaries();
  // One per level of the topic's theme, each level by itself.
  std::vector<Summary> getLevelSummaries(int topic);

 private:
  DataFiles& files_;
  bool loaded_ = false;
  std::vector<Test> tests_;
  bool grouped_ = false;
  std::map<std::string, std::vector<Test>> byTopic_;
};

}  // namespace quillo

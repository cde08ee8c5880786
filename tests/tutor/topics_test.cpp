/*
 * Checks the numbering of topics and the names derived from it. A topic index combines a theme and
 * a level, and the cases convert it to a file name and back, split it into its parts and look up
 * display keys and test lengths. Input out of range gives an empty name, no topic or length 0.
 */
#include "tutor/topics.h"

#include <gtest/gtest.h>

#include <set>

namespace quillo {
namespace {

TEST(Topics, FileNamesFollowThemeAndLevel) {
  struct Case {
    int topic;
    const char* name;
  };
  // The index is theme * 3 + level, so 11 is theme 3 at level 2.
  for (const Case& c :
       {Case{0, "SIMPLIFY__EASY"}, Case{1, "SIMPLIFY__MEDIUM"}, Case{3, "BINOM__EASY"},
        Case{11, "LIN_EQ__HARD"}, Case{20, "DERIVATION__HARD"}}) {
    EXPECT_EQ(topicFileName(c.topic), c.name);
    EXPECT_EQ(topicOfFileName(c.name), c.topic) << c.name;
  }
  EXPECT_EQ(topicFileName(-1), "");
  EXPECT_EQ(topicFileName(21), "");
  for (const char* bad : {"", "BINOM", "binom__easy", "BINOM__", "BINOM_EASY", "X__EASY"})
    EXPECT_EQ(topicOfFileName(bad), std::nullopt) << bad;
}

TEST(Topics, IndexesSplitIntoThemeAndLevel) {
  // A set, so two indexes sharing a name would leave fewer than 7 * 3 = 21 entries.
  std::set<std::string> names;
  for (int theme = 0; theme < kThemeCount; ++theme)
    for (int level = 0; level < kLevelCount; ++level) {
      int topic = topicIndex(theme, level);
      EXPECT_EQ(themeOfTopic(topic), theme);
      EXPECT_EQ(levelOfTopic(topic), level);
      names.insert(topicFileName(topic));
    }
  EXPECT_EQ(names.size(), 21u);
  EXPECT_EQ(getTopicFileNames().size(), 21u);
}

TEST(Topics, DisplayKeysAndHardLengths) {
  EXPECT_EQ(displayKey("QUAD_EQ"), "TUTOR_QUAD_EQ");
  EXPECT_EQ(displayKey(getLevels()[1]), "TUTOR_MEDIUM");
  EXPECT_EQ(hardTestLength(0), 10);
  EXPECT_EQ(hardTestLength(1), 8);
  EXPECT_EQ(hardTestLength(6), 5);
  // The argument is a theme, and 7 is one past the last.
  EXPECT_EQ(hardTestLength(7), 0);
}

}  // namespace
}  // namespace quillo

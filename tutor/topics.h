// The tutor's subject matter: seven themes at three levels make 21 topics. A topic's file
// name keys its templates, its exercise store and its tests.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillo {

inline constexpr int kThemeCount = 7;
inline constexpr int kLevelCount = 3;
inline constexpr int kTopicCount = kThemeCount * kLevelCount;

// "SIMPLIFY" ... "DERIVATION", in theme index order.
const std::vector<std::string>& getThemes();
// "EASY", "MEDIUM", "HARD".
const std::vector<std::string>& getLevels();

// Topic index = theme index * 3 + level index.
inline constexpr int topicIndex(int theme, int level) {
  return theme * kLevelCount + level;
}
inline constexpr int themeOfTopic(int topic) {
  return topic / kLevelCount;
}
inline constexpr int levelOfTopic(int topic) {
  return topic % kLevelCount;
}

// "THEME__LEVEL" of a topic index (0 to 20); empty outside.
std::string topicFileName(int topic);
// All 21 file names in topic index order.
const std::vector<std::string>& getTopicFileNames();
// The index of a file name such as BINOM__EASY; none for an unknown one.
std::optional<int> topicOfFileName(std::string_view fileName);

// The text key of a theme's or a level's display name: "TUTOR_" and the name.
std::string displayKey(std::string_view themeOrLevel);

// Exercises a test of the theme at "HARD" needs.
int hardTestLength(int theme);

}  // namespace quillo

/*
 * Maps topic indices to file names and back, and gives the test lengths. The order of the theme
 * and level lists defines the indices, so it must agree with the count constants and the lengths
 * table.
 */
#include "tutor/topics.h"

namespace quillo {

const std::vector<std::string>& getThemes() {
  static const std::vector<std::string> kThemes = {"SIMPLIFY", "BINOM",    "FRACTIONS", "LIN_EQ",
                                                   "QUAD_EQ",  "POLY_DIV", "DERIVATION"};
  return kThemes;
}

const std::vector<std::string>& getLevels() {
  static const std::vector<std::string> kLevels = {"EASY", "MEDIUM", "HARD"};
  return kLevels;
}

std::string topicFileName(int topic) {
  if (topic < 0 || topic >= kTopicCount) return {};
  // Topic 4 is theme 4 / 3 = 1 and level 4 % 3 = 1, so BINOM__MEDIUM.
  return getThemes()[themeOfTopic(topic)] + "__" + getLevels()[levelOfTopic(topic)];
}

const std::vector<std::string>& getTopicFileNames() {
  static const std::vector<std::string> kNames = [] {
    std::vector<std::string> names;
    for (int topic = 0; topic < kTopicCount; ++topic) names.push_back(topicFileName(topic));
    return names;
  }();
  return kNames;
}

std::optional<int> topicOfFileName(std::string_view fileName) {
  const auto& names = getTopicFileNames();
  for (int topic = 0; topic < kTopicCount; ++topic)
    if (names[topic] == fileName) return topic;
  return std::nullopt;
}

std::string displayKey(std::string_view themeOrLevel) {
  return "TUTOR_" + std::string(themeOrLevel);
}

int hardTestLength(int theme) {
  // Entries follow the theme order of getThemes(); an index outside gives 0.
  static constexpr int kLengths[kThemeCount] = {10, 8, 8, 8, 5, 5, 5};
  return theme >= 0 && theme < kThemeCount ? kLengths[theme] : 0;
}

}  // namespace quillo

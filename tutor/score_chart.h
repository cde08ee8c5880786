// The pictures of tests: the progress chart of a running test, the score row of a finished
// one, and the chart of every topic's scores over its tests. Each is an image named in words
// for screen readers.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/html.h"
#include "tutor/test.h"

namespace quillo {

class ScoreChart {
 public:
  explicit ScoreChart(const HTML& html) : html_(html) {}

  // The drawing width: 304 on a phone, 456 on a tablet.
  int width() const;
  // The formula size the pictures write at.
  int fontSize() const;

  // "m:ss" with the minutes text, or the seconds with the seconds text.
  std::string timeText(int seconds) const;
  // A topic's theme and level, "Linear equations, Easy"; the file name if it is none.
  std::string topicName(std::string_view fileName) const;
  // The time text right-aligned at (x, y).
  std::string svgScoreTime(int seconds, double x, double y, double size,
                           std::string_view color) const;
  // One slot per exercise of the running test, the percentage and the time so far.
  std::string getTestStatSvg(const Test& test) const;
  // The bar of a finished test with its percentage and time, after an optional label.
  std::string getScoreSvg(const Test& test, const std::optional<std::string>& label) const;
  // One line per topic over its tests (oldest left) against percentage axes, with a legend
  // of the topics' display names; empty without tests.
  std::string getScoresChartSvg(const std::map<std::string, std::vector<Test>>& byTopic) const;

 private:
  const HTML& html_;
};

}  // namespace quillo

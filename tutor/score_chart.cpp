/*
 * Draws test results as SVG pictures, each collected in one content string and wrapped by cssSVG
 * together with a spoken description. Positions derive from width() and fontSize(), so the layouts
 * follow the device and its text size. The picture of a running test rates the score against the
 * exercises answered so far, while the bar and the chart rate it against the test's full length.
 * Nothing is kept between calls: palette, texts and display come from the context of the HTML
 * object, which has to outlive the chart.
 */
#include "tutor/score_chart.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "render/svg.h"
#include "tutor/topics.h"

namespace quillo {

namespace {

// The series colours are indexed by theme further down, so a theme without one would read past the
// end of the array.
static_assert(std::tuple_size_v<decltype(Palette::series)> == kThemeCount,
              "one chart series per theme");

std::string percentText(int percent) {
  return std::to_string(percent) + "%";
}

}  // namespace

int ScoreChart::width() const {
  return html_.context().display.isIPad() ? 480 - 24 : 320 - 16;
}

int ScoreChart::fontSize() const {
  // The cast drops the fraction: a text size of 15 gives 12.75 and so 12.
  return static_cast<int>(html_.context().display.getFTextSize() * 0.85f);
}

std::string ScoreChart::timeText(int s) const {
  const Texts& texts = html_.context().texts;
  char buffer[64];
  if (s >= 60 || s <= -60) {
    const int seconds = s % 60;
    // Seconds up to 9 get a leading zero, so 125 becomes "2:05 ". The trailing blank separates the
    // number from the unit text appended next.
    std::snprintf(buffer, sizeof buffer, seconds <= 9 ? "%i:0%i " : "%i:%i ", s / 60, seconds);
    return buffer + texts.getText("TUTOR_TEST_MIN");
  }
  std::snprintf(buffer, sizeof buffer, "%i ", s);
  return buffer + texts.getText("TUTOR_TEST_SEC");
}

std::string ScoreChart::svgScoreTime(int s, double x, double y, double size,
                                     std::string_view color) const {
  return SVG::svgText(timeText(s), x, y, size, 1, color);
}

std::string ScoreChart::topicName(std::string_view fileName) const {
  const std::optional<int> topic = topicOfFileName(std::string(fileName));
  if (!topic) return std::string(fileName);
  const Texts& texts = html_.context().texts;
  return texts.getText(displayKey(getThemes()[static_cast<size_t>(themeOfTopic(*topic))])) + ", " +
         texts.getText(displayKey(getLevels()[static_cast<size_t>(levelOfTopic(*topic))]));
}

std::string ScoreChart::getTestStatSvg(const Test& test) const {
  const int f = fontSize();
  const double w = width();
  // A slot takes a twentieth of the width, so 20 of them fill the row. On a phone that is (304 -
  // 1.8) / 20, about 15.1, of which 3 remain as the gap to the next slot.
  const double t = html_.context().display.isIPad() ? (w - 5) / 20 : (w - 1.8) / 20;
  const double squareWidth = t - 3;
  const double squareHeight = t * 1.33;
  const double radius = html_.getAbsButtonRadius() / 2.0;
  const int n = static_cast<int>(test.exercises.size());
  const Palette& palette = html_.context().display.palette();
  std::string content;
  for (int i = 0; i < n; ++i) {
    const Exercise& e = test.exercises[static_cast<size_t>(i)];
    const std::string_view fill = !e.answered() ? palette.openSlot
                                  : e.right()   ? palette.rightAnswer
                                                : palette.wrongAnswer;
    // The list is drawn mirrored: with 3 exercises the indexes 0, 1 and 2 land on slots 2, 1 and
    // 0.
    content += SVG::svgRect(t * (n - 1 - i), 0, squareWidth, squareHeight, fill, radius);
  }
  // The slots still to come follow to the right of the filled ones, up to the test's length.
  for (int i = n; i < test.length; ++i) {
    content += SVG::svgRect(t * i, 0, squareWidth, squareHeight, palette.comingSlot, radius);
  }
  const int c = test.answeredCount();
  int percent = 0;
  std::string_view color = palette.scoreHigh;
  // Before the first answer there is nothing to divide by, so the picture keeps 0% in the
  // high-score colour.
  if (c > 0) {
    // The percentage is cut, not rounded: a score of 2 after 3 answers shows as 66%.
    percent = static_cast<int>(test.score * 100 / c);
    color = HTML::getResultColor(test.score / c, palette);
  }
  const double y = f * 1.5 + squareHeight;
  content += SVG::svgText(percentText(percent), 0, y, f, -1, color);
  content += svgScoreTime(test.timeSum, 10 * t, y, f, color);
  const std::string label =
      HTML::fill(html_.context().texts.getText("TUTOR_SPOKEN_PROGRESS"),
                 {topicName(test.topic), std::to_string(c), std::to_string(test.length),
                  std::to_string(percent), timeText(test.timeSum)});
  return SVG::cssSVG(content, static_cast<int>(w), static_cast<int>(f * 2 + squareHeight),
                     std::nullopt, 4, label);
}

std::string ScoreChart::getScoreSvg(const Test& test,
                                    const std::optional<std::string>& label) const {
  const int f = fontSize();
  const int w = width();
  // Tenths of the width place the parts: the label starts at 0, the bar runs from tenth 2 to tenth
  // 6, and the time ends at tenth 9.
  const double o = w / 10.0;
  const Palette& palette = html_.context().display.palette();
  std::string content;
  if (label) content += SVG::svgText(*label, 0, f, f, -1, palette.text);
  const double barHeight = static_cast<int>(f * 1.33);
  const double radius = html_.getAbsButtonRadius();
  // A test of length 0 counts as 0 instead of dividing by zero.
  const double r = test.length > 0 ? test.score / test.length : 0.0;
  content += SVG::svgRect(2 * o, 0, 4 * o, barHeight, palette.openSlot, radius);
  // Painted over the full-length bar, so the order of the two rectangles matters. On a phone the
  // full bar is 121.6 wide and a ratio of 0.75 covers 91.2 of it.
  content += SVG::svgRect(2 * o, 0, 4 * o * r, barHeight, HTML::getResultColor(r, palette), radius);
  content +=
      SVG::svgText(percentText(static_cast<int>(r * 100 + 0.5)), 3 * o, f, f, 0, palette.onScore);
  content += svgScoreTime(test.timeSum, static_cast<int>(9 * o), f, f, palette.text);
  const std::string spoken =
      HTML::fill(html_.context().texts.getText("TUTOR_SPOKEN_SCORE"),
                 {topicName(test.topic), std::to_string(static_cast<int>(r * 100 + 0.5)),
                  timeText(test.timeSum)});
  return SVG::cssSVG(content, w, static_cast<int>(f * 1.5), std::nullopt, 0, spoken);
}

std::string ScoreChart::getScoresChartSvg(
    const std::map<std::string, std::vector<Test>>& byTopic) const {
  // Topics in index order, so the legend reads like the topic lists.
  std::vector<std::pair<int, const std::vector<Test>*>> series;
  size_t most = 0;
  for (const auto& [name, tests] : byTopic) {
    const std::optional<int> topic = topicOfFileName(name);
    // Names that belong to no topic are left out, and so are topics without tests, which
    // guarantees that front() below has an element.
    if (!topic || tests.empty()) continue;
    series.emplace_back(*topic, &tests);
    // The longest series sets the horizontal scale for all of them.
    most = std::max(most, tests.size());
  }
  if (series.empty()) return {};
  std::sort(series.begin(), series.end());

  const Texts& texts = html_.context().texts;
  const Palette& palette = html_.context().display.palette();
  const std::string_view grey = palette.text;
  const int f = fontSize();
  const int w = width();
  const double left = f * 2.5;  // room for "100%"
  const double top = f * 0.5;
  const double plotWidth = w - left - f * 0.5;
  const double plotHeight = f * 8;
  const double bottom = top + plotHeight;
  auto xOf = [&](size_t k) {
    // A single test sits in the middle, which also avoids dividing by most - 1 = 0. With most = 5
    // the test at k = 2 lies halfway, and a series of 3 tests ends there.
    return most == 1 ? left + plotWidth / 2
                     : left + plotWidth * static_cast<double>(k) / (most - 1);
  };
  auto yOf = [&](const Test& test) { return bottom - plotHeight * test.score / test.length; };

  std::string content;
  // Axes, the percentage marks and the numbers of the tests.
  content += SVG::svgLine(left, top, left, bottom, grey, 1);
  content += SVG::svgLine(left, bottom, left + plotWidth, bottom, grey, 1);
  for (int percent : {0, 50, 100}) {
    const double y = bottom - plotHeight * percent / 100;
    // The mark at 0 needs no grid line, because the horizontal axis already runs there.
    if (percent > 0) content += SVG::svgLine(left, y, left + plotWidth, y, palette.chartGrid, 1);
    content += SVG::svgText(percentText(percent), left - f * 0.3, y + f * 0.35, f, 1, grey);
  }
  content += SVG::svgText("1", xOf(0), bottom + f * 1.2, f, 0, grey);
  if (most > 1)
    content += SVG::svgText(std::to_string(most), xOf(most - 1), bottom + f * 1.2, f, 0, grey);

  double legendY = bottom + f * 2.6;
  std::vector<std::string> spoken;
  for (const auto& [topic, tests] : series) {
    const std::string_view color = palette.series[static_cast<size_t>(themeOfTopic(topic))];
    // Adding 1 gives level 0 a stroke width of 1 instead of 0. Inside this loop the name hides the
    // method width().
    const int width = levelOfTopic(topic) + 1;  // harder levels draw heavier
    // Stored newest first; the oldest sits at the left.
    const size_t n = tests->size();
    for (size_t k = 0; k < n; ++k) {
      // k counts from the oldest test, the list from the newest: with n = 3, k = 1 draws tests[1]
      // and joins it to tests[2], the one before it in time.
      const Test& test = (*tests)[n - 1 - k];
      const double x = xOf(k), y = yOf(test);
      if (k > 0) {
        const Test& before = (*tests)[n - k];
        content += SVG::svgLine(xOf(k - 1), yOf(before), x, y, color, width);
      }
      // A mark big enough to see where a topic has a single test.
      const double mark = f * 0.4;
      content += SVG::svgRect(x - mark / 2, y - mark / 2, mark, mark, color, 2);
    }
    const std::string label =
        texts.getText(displayKey(getThemes()[static_cast<size_t>(themeOfTopic(topic))])) + " " +
        texts.getText(displayKey(getLevels()[static_cast<size_t>(levelOfTopic(topic))]));
    content += SVG::svgLine(0, legendY - f * 0.35, f * 1.5, legendY - f * 0.35, color, width);
    content += SVG::svgText(label, f * 2, legendY, f, -1, grey);
    legendY += f * 1.3;
    const Test& newest = tests->front();
    // Adding 0.5 before the cast rounds to the nearest percent, so 7 of 9 is spoken as 78.
    const std::string last =
        std::to_string(static_cast<int>(100 * newest.score / newest.length + 0.5));
    const std::string name = topicName(topicFileName(topic));
    spoken.push_back(tests->size() == 1
                         ? HTML::fill(texts.getText("TUTOR_SPOKEN_SERIES_ONE"), {name, last})
                         : HTML::fill(texts.getText("TUTOR_SPOKEN_SERIES"),
                                      {name, std::to_string(tests->size()), last}));
  }
  std::string all;
  for (const std::string& part : spoken) all += (all.empty() ? "" : "; ") + part;
  // legendY already stands one line below the last entry and so serves as the height. With f = 10
  // and two topics the entries lie at 111 and 124 and the picture is 137 high.
  return SVG::cssSVG(content, w, static_cast<int>(legendY), std::nullopt, 0,
                     HTML::fill(texts.getText("TUTOR_SPOKEN_CHART"), {all}));
}

}  // namespace quillo

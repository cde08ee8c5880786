/*
 * Builds the scores page as HTML: the chart first, then the score rows under a heading for each
 * theme that has tests. Without any test it returns just one line of text.
 */
#include "tutor/scores_page.h"

#include <optional>

#include "tutor/score_chart.h"
#include "tutor/topics.h"

namespace quillo {

std::string getScoresHtml(const HTML& html, TestsStore& store) {
  if (store.getTests().empty())
    return html.textLine("TUTOR_SCORES_NO_TESTS", true, "", false, 3, 0);
  const ScoreChart chart(html);
  const Texts& texts = html.context().texts;
  const auto& added = store.getAddedTests();
  std::string out = html.line(chart.getScoresChartSvg(added), 3, 0);
  for (int theme = 0; theme < kThemeCount; ++theme) {
    if (!store.anyTest(theme)) continue;
    out += html.textLine(displayKey(getThemes()[static_cast<size_t>(theme)]),
                         html.context().display.palette().themeHeading, true, "", false, 3, 0);
    for (int level = 0; level < kLevelCount; ++level) {
      // Looking topics up by theme and level fixes the order of the rows, whatever the order of
      // the map's keys; a level without an entry is skipped.
      const auto it = added.find(topicFileName(topicIndex(theme, level)));
      if (it == added.end()) continue;
      std::optional<std::string> label =
          texts.getText(displayKey(getLevels()[static_cast<size_t>(level)]));
      for (const Test& test : it->second) {
        out += html.line(chart.getScoreSvg(test, label), 1, 2);
        // Rows without a label still line up, since getScoreSvg places bar and time independently
        // of it.
        label.reset();  // on the level's first test only
      }
    }
  }
  return out;
}

}  // namespace quillo

// The tutor's pages and pictures are drawn in the colours of the theme shown: a colour written
// into them by hand would break the high-contrast theme, and the product's own theme keeps
// the colours it always had.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <regex>
#include <set>

#include "tutor/score_chart.h"
#include "tutor/scores_page.h"
#include "tutor/topics.h"
#include "tutor/tutor_pages.h"

namespace fs = std::filesystem;

namespace quillo {
namespace {

Exercise exercise(int right, int given) {
  Exercise e;
  e.text = "2*x+3*x";
  e.answers = {"5*x", "6*x", "1/2", "5"};
  e.rightAnswer = right;
  e.givenAnswer = given;
  e.time = given >= 0 ? 4 : -1;
  return e;
}

std::set<std::string> coloursIn(const std::string& out) {
  static const std::regex colour("#[0-9A-Fa-f]{6}");
  std::set<std::string> seen;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), colour); it != std::sregex_iterator();
       ++it) {
    std::string c = it->str();
    std::transform(c.begin(), c.end(), c.begin(), ::toupper);
    seen.insert(c);
  }
  return seen;
}

class TutorColours : public ::testing::Test {
 protected:
  void SetUp() override {
    std::optional<Texts> loaded = Texts::load("en", QUILLO_BUILD_RESOURCES);
    ASSERT_TRUE(loaded);
    texts_ = std::move(*loaded);
    std::string pattern = (fs::temp_directory_path() / "quillo-tutor-colours-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    files_ = DataFiles({dir_, std::nullopt});
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Every page and picture of the tutor in one text: an exercise before and after a wrong
  // answer, a running test with slots of every kind, a finished one, low, middle and high
  // score rows, and the scores of every theme with its chart.
  std::string everything(const HTML& html) {
    std::string out;
    out += html.css(trainingHtml(html, nullptr));
    out += html.css(trainingHtml(html, ptr(exercise(0, -1))));
    out += html.css(trainingHtml(html, ptr(exercise(0, 2))));
    quillo::Test running = quillo::Test::initTest(5, "BINOM__EASY", 0);
    running.exercises = {exercise(1, -1), exercise(0, 3), exercise(2, 2)};
    running.score = 1;
    out += html.css(testHtml(html, running));
    running.exercises.front().givenAnswer = 1;
    running.length = 3;
    out += html.css(testFinishedHtml(html, running));
    const ScoreChart chart(html);
    for (double score : {0.0, 6.0, 9.0}) {
      quillo::Test done = quillo::Test::initTest(10, "LIN_EQ__HARD", 0);
      done.score = score;
      out += chart.getScoreSvg(done, std::string("Hard"));
    }
    for (int theme = 0; theme < kThemeCount; ++theme) {
      quillo::Test test = quillo::Test::initTest(10, topicFileName(topicIndex(theme, 1)), 0);
      test.score = theme + 2;
      EXPECT_TRUE(store_.addTest(test));
      test.score = theme;
      EXPECT_TRUE(store_.addTest(test));
    }
    out += html.css(getScoresHtml(html, store_));
    return out;
  }
  const Exercise* ptr(Exercise e) {
    exercises_.push_back(std::move(e));
    return &exercises_.back();
  }

  fs::path dir_;
  DataFiles files_;
  TestsStore store_{files_};
  Texts texts_;
  std::deque<Exercise> exercises_;
};

TEST_F(TutorColours, PagesAndChartsUseOnlyTheColoursOfTheirTheme) {
  for (const bool high : {false, true}) {
    SCOPED_TRACE(high ? "high contrast" : "standard");
    Display display{false, 20, high};
    const RenderContext ctx{display, texts_};
    const HTML html(ctx);
    const Palette& palette = display.palette();
    const std::set<std::string> seen = coloursIn(everything(html));
    const std::vector<std::string_view> allowed = palette.colours();
    for (const std::string& c : seen) {
      EXPECT_NE(std::find(allowed.begin(), allowed.end(), c), allowed.end()) << c;
    }
    std::vector<std::string_view> used = {
        palette.formula,     palette.tutorAction, palette.rightAnswer, palette.wrongAnswer,
        palette.otherAnswer, palette.openSlot,    palette.comingSlot,  palette.onScore,
        palette.scoreLow,    palette.scoreMiddle, palette.scoreHigh,   palette.themeHeading,
        palette.chartGrid,   palette.text};
    used.insert(used.end(), palette.series.begin(), palette.series.end());
    for (std::string_view colour : used) {
      EXPECT_TRUE(seen.contains(std::string(colour))) << colour;
    }
    // Nothing of the product's own tutor colours is left in the other theme.
    if (high) {
      for (const char* own : {"#38C038", "#FF4826", "#BBBBBB", "#EEEEEE", "#FF7F0E", "#E377C2"}) {
        EXPECT_FALSE(seen.contains(own)) << own;
      }
    }
  }
}

}  // namespace
}  // namespace quillo

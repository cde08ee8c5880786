/*
 * Checks the SVG pictures of test results: the time label, the score row, the progress of a
 * running test and the chart over several tests. The fixture loads the English texts and builds
 * tests from a length, a score and a time. Pictures are parsed back into elements, so the
 * assertions concern colours, positions, labels and spoken names rather than the raw markup. Lists
 * of tests and exercises are passed newest first, while the pictures run from oldest to newest.
 */
#include "tutor/score_chart.h"

#include <gtest/gtest.h>

#include "tests/render/svg_parse.h"
#include "tutor/topics.h"

namespace quillo {
namespace {

using test::Element;
using test::parseXml;

// Display, context, HTML and chart build on one another and must stay in this order. The texts are
// loaded only in SetUp, after the context was made from texts_, so they are moved into that same
// object.
class ScoreChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::optional<Texts> loaded = Texts::load("en", QUILLO_BUILD_RESOURCES);
    ASSERT_TRUE(loaded);
    texts_ = std::move(*loaded);
  }

  // The name is qualified because inside a fixture plain Test means the gtest base class. The
  // score is the number of right answers and the time is in seconds.
  quillo::Test test(int length, double score, int timeSum) const {
    quillo::Test t = quillo::Test::initTest(length, "BINOM__EASY", 0);
    t.score = score;
    t.timeSum = timeSum;
    return t;
  }
  // Fill colours of the rectangles in document order, which need not be their order from left to
  // right.
  std::vector<std::string> fills(const std::string& svg) const {
    std::vector<std::string> out;
    for (const Element& e : parseXml(svg).named("rect")) out.push_back(e.attr("fill"));
    return out;
  }

  Display display{false, 20};  // f = 17, W = 304
  Texts texts_;
  RenderContext rctx{display, texts_};
  HTML html{rctx};
  ScoreChart chart{html};
};

TEST_F(ScoreChartTest, TimeShowsMinutesWithTwoDigitSecondsOrSecondsAlone) {
  // The form changes at 60 seconds. Seconds are padded only behind minutes: 65 is 1 minute and 5
  // seconds, shown as 1:05.
  const std::pair<int, const char*> cases[] = {
      {0, "0 s"},       {59, "59 s"},       {60, "1:00 min"},   {65, "1:05 min"},
      {75, "1:15 min"}, {600, "10:00 min"}, {3599, "59:59 min"}};
  for (const auto& [seconds, text] : cases) {
    const test::Parsed p = parseXml(chart.svgScoreTime(seconds, 50, 10, 17, "#888888"));
    ASSERT_EQ(p.texts(), std::vector<std::string>{text}) << seconds;
    // Anchoring at the end keeps times of different lengths aligned on the right.
    EXPECT_EQ(p.named("text")[0].style("text-anchor"), "end") << seconds;
  }
}

TEST_F(ScoreChartTest, ScoreRowIsABarOfTheShareRight) {
  struct Case {
    int length;
    double score;
    int barWidth;  // of 4 * 30.4
    const char* color;
    const char* percent;
  };
  // A full bar is 4 * 30.4 = 121.6, of which the whole part 121 is expected. For 3 of 8 the share
  // 0.375 gives 45.6, so 45, although the label rounds to 38%; a width taken from the rounded
  // percentage would be 46.
  const Case cases[] = {
      {10, 7, 85, "#FFA000", "70%"},
      {10, 10, 121, "#38C038", "100%"},
      {8, 3, 45, "#FF4826", "38%"},  // 37.5 rounds up
      {5, 0, 0, "#FF4826", "0%"},
  };
  for (const Case& c : cases) {
    const std::string svg = chart.getScoreSvg(test(c.length, c.score, 65), std::nullopt);
    const test::Parsed p = parseXml(svg);
    ASSERT_TRUE(p.ok) << svg;
    const std::vector<Element> rects = p.named("rect");
    // The grey track comes first and the coloured bar is drawn over it. A score of 0 still has
    // both, with a bar of width 0.
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].attr("fill"), "#BBBBBB");
    EXPECT_EQ(rects[0].intAttr("width"), 121);
    EXPECT_EQ(rects[1].attr("fill"), c.color) << c.percent;
    EXPECT_EQ(rects[1].intAttr("width"), c.barWidth) << c.percent;
    EXPECT_EQ(p.texts(), (std::vector<std::string>{c.percent, "1:05 min"}));
    EXPECT_EQ(p.named("svg")[0].intAttr("width"), 304);
    EXPECT_EQ(p.named("svg")[0].intAttr("height"), 25);
  }
  // The label is optional and, when given, precedes the percentage.
  const test::Parsed labelled = parseXml(chart.getScoreSvg(test(10, 7, 5), std::string("Easy")));
  EXPECT_EQ(labelled.texts(), (std::vector<std::string>{"Easy", "70%", "5 s"}));
}

TEST_F(ScoreChartTest, ProgressOfANewTestIsGreySlotsAndZeroInGreen) {
  const test::Parsed p = parseXml(chart.getTestStatSvg(test(5, 0, 0)));
  ASSERT_TRUE(p.ok);
  // The number of slots is the length of the test, not the number of exercises drawn so far.
  EXPECT_EQ(fills(chart.getTestStatSvg(test(5, 0, 0))), std::vector<std::string>(5, "#EEEEEE"));
  const std::vector<Element> texts = p.named("text");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "0%");
  // With nothing answered there is no share to judge, so 0% is green here, whereas a finished 0 of
  // 5 is red in the score row.
  EXPECT_EQ(texts[0].style("fill"), "#38C038");
}

TEST_F(ScoreChartTest, ProgressShowsEachAnswerInItsSlotOldestLeft) {
  // Three of five exercises have been drawn. The open one has its own darker grey, to tell it from
  // the two slots still to come.
  quillo::Test t = test(5, 1, 12);
  Exercise open, wrong, right;
  wrong.answers = right.answers = {"1", "2", "3", "4"};
  wrong.givenAnswer = 1;
  wrong.time = 4;
  right.givenAnswer = right.rightAnswer = 3;
  right.time = 8;
  t.exercises = {open, wrong, right};  // newest first
  const std::string svg = chart.getTestStatSvg(t);
  const test::Parsed p = parseXml(svg);
  ASSERT_TRUE(p.ok) << svg;
  const std::vector<Element> rects = p.named("rect");
  ASSERT_EQ(rects.size(), 5u);
  // Slot width (304 - 1.8) / 20 = 15.11: the right answer first at 0, the open one third.
  const std::pair<int, const char*> slots[] = {
      {0, "#38C038"}, {15, "#FF4826"}, {30, "#BBBBBB"}, {45, "#EEEEEE"}, {60, "#EEEEEE"}};
  std::vector<std::pair<int, std::string>> seen;
  for (const Element& r : rects) seen.emplace_back(r.intAttr("x"), r.attr("fill"));
  // Sorting by x checks the places on the picture without fixing the order in which the slots are
  // drawn.
  std::sort(seen.begin(), seen.end());
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(seen[i].first, slots[i].first) << i;
    EXPECT_EQ(seen[i].second, slots[i].second) << i;
  }
  // Two answered, one right: 50 percent.
  const std::vector<Element> texts = p.named("text");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "50%");
  EXPECT_EQ(texts[0].style("fill"), "#FFA000");
  // 12 is the total given to the test and also the sum of the two answer times, 4 and 8.
  EXPECT_EQ(texts[1].text, "12 s");
}

// Each picture is one image for screen readers, named by what it shows.
TEST_F(ScoreChartTest, PicturesAreNamedInWords) {
  quillo::Test running = test(5, 1, 65);
  Exercise open, wrong, right;
  wrong.answers = right.answers = {"1", "2", "3", "4"};
  wrong.givenAnswer = 1;
  right.givenAnswer = right.rightAnswer = 3;
  running.exercises = {open, wrong, right};
  std::map<std::string, std::vector<quillo::Test>> byTopic;
  // The first entry is the latest, so the spoken text reports 8 of 10 as the last 80 %. A topic
  // with a single test is announced without the word last.
  byTopic["LIN_EQ__HARD"] = {test(10, 8, 1), test(10, 4, 1), test(10, 2, 1)};  // newest first
  byTopic["BINOM__EASY"] = {test(8, 6, 1)};
  const struct {
    std::string svg;
    const char* spoken;
  } cases[] = {
      {chart.getTestStatSvg(test(5, 0, 0)),
       "Test Binomial formulas, Easy: 0 of 5 exercises answered, 0 % right, 0 s"},
      {chart.getTestStatSvg(running),
       "Test Binomial formulas, Easy: 2 of 5 exercises answered, 50 % right, 1:05 min"},
      {chart.getScoreSvg(test(8, 3, 75), std::string("Easy")),
       "Binomial formulas, Easy: 38 %, 1:15 min"},
      {chart.getScoresChartSvg(byTopic),
       "Scores of the tests: Binomial formulas, Easy: 1 test, 75 %; Linear equations, Hard: 3 "
       "tests, last 80 %"},
  };
  for (const auto& c : cases) {
    const test::Parsed p = parseXml(c.svg);
    ASSERT_TRUE(p.ok) << c.svg;
    const std::vector<Element> svg = p.named("svg");
    // There must be a single svg element, so that the role and the name belong to the whole
    // picture.
    ASSERT_EQ(svg.size(), 1u);
    EXPECT_EQ(svg[0].attr("role"), "img");
    EXPECT_EQ(svg[0].attr("aria-label"), c.spoken);
  }
}

TEST_F(ScoreChartTest, ChartDrawsOneSeriesPerTopicWithAxesAndLegend) {
  // Without tests the result is an empty string rather than a chart with bare axes.
  EXPECT_EQ(chart.getScoresChartSvg({}), "");

  std::map<std::string, std::vector<quillo::Test>> byTopic;
  byTopic["LIN_EQ__HARD"] = {test(8, 8, 1), test(8, 4, 1), test(8, 2, 1)};  // newest first
  byTopic["BINOM__EASY"] = {test(8, 6, 1)};
  // A topic outside the known list must neither break the chart nor come between the two legend
  // entries checked below.
  byTopic["NOT_A__TOPIC"] = {test(8, 6, 1)};
  const std::string svg = chart.getScoresChartSvg(byTopic);
  const test::Parsed p = parseXml(svg);
  ASSERT_TRUE(p.ok) << svg;
  const std::vector<std::string> texts = p.texts();
  // 1 and 3 are the first and last test numbers of the longest series.
  for (const char* label : {"0%", "50%", "100%", "1", "3", "Binomial formulas Easy"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), label), texts.end()) << label;
  }
  // Legend in topic order: binomials before linear equations.
  const auto binom = std::find(texts.begin(), texts.end(), "Binomial formulas Easy");
  ASSERT_NE(binom, texts.end());
  ASSERT_NE(binom + 1, texts.end());
  EXPECT_NE((binom + 1)->find(texts_.getText("TUTOR_LIN_EQ")), std::string::npos);
  // One marker per test; the older linear equation tests lie lower, rising to the newest.
  std::vector<std::pair<int, int>> points;
  for (const Element& r : p.named("rect")) {
    // This colour picks out the linear equation series; the markers of other topics are left out.
    if (r.attr("fill") == "#D62728") points.emplace_back(r.intAttr("x"), r.intAttr("y"));
  }
  ASSERT_EQ(points.size(), 3u);
  std::sort(points.begin(), points.end());
  // In SVG y grows downwards, so the rising scores 2, 4 and 8 of 8 must have falling y values from
  // left to right.
  EXPECT_GT(points[0].second, points[1].second);
  EXPECT_GT(points[1].second, points[2].second);
}

}  // namespace
}  // namespace quillo

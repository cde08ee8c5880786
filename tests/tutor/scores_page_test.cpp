/*
 * Checks the scores page as a whole, from tests saved in a store to the finished HTML. The fixture
 * gives each test a fresh temporary directory, add saves finished tests there, and getScoresHtml
 * reads them back. The order of page parts is checked by comparing text positions.
 */
#include "tutor/scores_page.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "tests/render/svg_parse.h"

namespace fs = std::filesystem;

namespace quillo {
namespace {

class ScoresPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::optional<Texts> loaded = Texts::load("en", QUILLO_BUILD_RESOURCES);
    ASSERT_TRUE(loaded);
    texts_ = std::move(*loaded);
    // mkdtemp replaces the six X characters in place, so the string must be writable and holds the
    // real directory name afterwards.
    std::string pattern = (fs::temp_directory_path() / "quillo-scores-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    files_ = DataFiles({dir_, std::nullopt});
  }
  void TearDown() override {
    // With an error code the removal reports failure without throwing out of the teardown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // The length is fixed at 10, so a score of 7 appears on the page as 70%.
  void add(const char* topic, double score) {
    quillo::Test test = quillo::Test::initTest(10, topic, 0);
    test.score = score;
    ASSERT_TRUE(store_.addTest(test));
  }

  fs::path dir_;
  DataFiles files_;
  TestsStore store_{files_};
  Display display{false, 20};
  Texts texts_;
  RenderContext rctx{display, texts_};
  HTML html{rctx};
};

TEST_F(ScoresPageTest, WithoutTestsSaysSo) {
  const std::string page = getScoresHtml(html, store_);
  EXPECT_NE(page.find(texts_.getText("TUTOR_SCORES_NO_TESTS")), std::string::npos) << page;
  EXPECT_EQ(page.find("<svg"), std::string::npos);
}

TEST_F(ScoresPageTest, ThemesInOrderEachLevelLabelledOnItsFirstTest) {
  // Saved out of theme and level order, so the page has to do the sorting itself.
  add("LIN_EQ__EASY", 5);
  add("BINOM__HARD", 9);
  add("BINOM__EASY", 3);
  add("BINOM__EASY", 7);  // newest
  const std::string page = getScoresHtml(html, store_);
  const test::Parsed p = test::parseXml(page);
  ASSERT_TRUE(p.ok) << page;
  // The chart, then one row per test.
  EXPECT_EQ(p.named("svg").size(), 5u);

  const auto at = [&](const std::string& text) { return page.find(text); };
  const size_t binom = at(texts_.getText("TUTOR_BINOM")),
               linear = at(texts_.getText("TUTOR_LIN_EQ"));
  ASSERT_NE(binom, std::string::npos);
  ASSERT_NE(linear, std::string::npos);
  EXPECT_LT(binom, linear);
  // The surrounding brackets restrict the match to an element's whole text. The scores avoid 0, 50
  // and 100, which are also axis labels of the chart.
  EXPECT_LT(at(">70%<"), at(">30%<"));  // newest first
  EXPECT_LT(at(">30%<"), at(">90%<"));  // EASY before HARD

  const std::vector<std::string> texts = p.texts();
  // The two easy binomial tests share one label. Only whole texts are counted, so legend entries
  // that combine theme and level do not add to it.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), texts_.getText("TUTOR_EASY")),
            2);  // BINOM, LIN_EQ
  EXPECT_EQ(std::count(texts.begin(), texts.end(), texts_.getText("TUTOR_HARD")), 1);
}

}  // namespace
}  // namespace quillo

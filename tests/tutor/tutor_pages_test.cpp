/*
 * Checks the HTML built for the tutor's pages: a single exercise, the training page, a running
 * test and a finished one. Each test makes its exercises by hand, renders them through the
 * fixture's html object and examines the result. Structure is read by parsing the page as XML,
 * while line spacing, question marks and drawings are looked up in the raw string. Most wording is
 * compared through text keys, so rewording a text does not break those checks; the phrases for
 * screen readers are spelled out in English.
 */
#include "tutor/tutor_pages.h"

#include <gtest/gtest.h>

#include <regex>

#include "tests/render/svg_parse.h"
#include "tutor/test.h"

namespace quillo {
namespace {

// `right` and `given` are 0-based indexes into `answers`. A `given` of -1 means not answered yet,
// and the time is then -1 as well instead of 4. Nothing ties the fixed formula to `right`, so a
// test may declare index 2 right although 5*x stands at index 0.
Exercise exercise(std::vector<std::string> answers, int right, int given) {
  Exercise e;
  e.text = "2*x+3*x";
  e.answers = std::move(answers);
  e.rightAnswer = right;
  e.givenAnswer = given;
  e.time = given >= 0 ? 4 : -1;
  return e;
}

struct Choice {
  std::string element;  // "a" while it can be pressed
  std::string letter;
  std::string color;
  std::string href;
  std::string spoken;  // what a screen reader says for the letter and its formula
};

class TutorPagesTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test goes on with texts that were
  // not loaded.
  void SetUp() override {
    std::optional<Texts> loaded = Texts::load("en", QUILLO_BUILD_RESOURCES);
    ASSERT_TRUE(loaded);
    texts_ = std::move(*loaded);
  }

  // A malformed page is reported together with its content, but the test goes on: a function that
  // returns a value cannot use ASSERT.
  test::Parsed parse(const std::string& content) {
    test::Parsed p = test::parseXml(html.css(content));
    EXPECT_TRUE(p.ok) << content;
    return p;
  }
  // Keeps document order, so entry i of the result belongs to answer i.
  std::vector<Choice> choices(const std::string& content) {
    std::vector<Choice> out;
    for (const test::Element& e : parse(content).elements) {
      if (e.attr("class") != "_fixButton") continue;
      out.push_back({e.name, e.text, e.style("color"), e.attr("href"), e.attr("aria-label")});
    }
    return out;
  }
  // The top margins of the lines that hold a choice, in order.
  std::vector<int> choiceSpaces(const std::string& content) {
    std::vector<int> out;
    // Anchored to the start because each line is cut right after its `<div`; a margin further
    // inside the line does not match.
    const std::regex margin("^ style='margin-top:(\\d+)px;");
    size_t at = 0;
    while ((at = content.find("\n\n<div", at)) != std::string::npos) {
      // Steps over the 6 characters of the separator, two newlines and `<div`, so that the next
      // search finds the following line and not this one again.
      at += 6;
      const size_t end = content.find("\n\n<div", at);
      // The last line has no separator behind it; npos as the length then takes the rest of the
      // string.
      const std::string line = content.substr(at, end == std::string::npos ? end : end - at);
      if (line.find("_fixButton") == std::string::npos) continue;
      std::smatch m;
      // A choice line without a top margin counts as 0 instead of being left out, so the result
      // keeps one entry per line.
      out.push_back(std::regex_search(line, m, margin) ? std::stoi(m[1]) : 0);
    }
    return out;
  }
  std::vector<std::string> buttonLinks(const std::string& content) {
    std::vector<std::string> out;
    for (const test::Element& e : parse(content).elements) {
      if (e.attr("class") == "_button") out.push_back(e.attr("href"));
    }
    return out;
  }
  bool says(const std::string& content, const char* key) {
    return content.find(texts_.getText(key)) != std::string::npos;
  }

  // The order of these members matters: they are built from top to bottom, rctx needs display and
  // texts_, and html needs rctx.
  Display display{false, 20};
  Texts texts_;
  RenderContext rctx{display, texts_};
  HTML html{rctx};
};

// Indexes past 3 still give D, as 4 and 9 show.
TEST_F(TutorPagesTest, AnswerLetters) {
  const std::vector<std::pair<int, std::string>> cases{{0, "A"}, {1, "B"}, {2, "C"},
                                                       {3, "D"}, {4, "D"}, {9, "D"}};
  for (const auto& [index, letter] : cases) EXPECT_EQ(answerLetter(index), letter) << index;
}

TEST_F(TutorPagesTest, AnUnansweredExerciseOffersItsAnswersAsLinks) {
  const Exercise x = exercise({"5*x", "6*x", "5", "x"}, 2, -1);
  const std::string block = standardTrainingTestHtml(html, &x);
  const std::vector<Choice> c = choices(block);
  ASSERT_EQ(c.size(), 4u) << block;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(c[i].element, "a");
    EXPECT_EQ(c[i].letter, answerLetter(i));
    // The link carries the 0-based index: the second answer, lettered B, links to TTA__1.
    EXPECT_EQ(c[i].href, "TTA__" + std::to_string(i));
    EXPECT_EQ(c[i].color, "#000000");
  }
  // The letter is read with its answer, in words.
  EXPECT_EQ(c[0].spoken, "A, 5 x");
  EXPECT_EQ(c[3].spoken, "D, x");
  EXPECT_TRUE(says(block, "TUTOR_QUESTION"));
  EXPECT_FALSE(says(block, "TUTOR_RIGHT_ANSWER"));
  EXPECT_FALSE(says(block, "TUTOR_WRONG_ANSWER"));
  EXPECT_NE(block.find("?"), std::string::npos);
  // A null exercise is allowed and gives an empty string.
  EXPECT_EQ(standardTrainingTestHtml(html, nullptr), "");
}

// In the first case index 0 is right and 2 was given, so A turns into a green tick, C into a red
// cross, and B and D go grey. In the second case both indexes are 3, which leaves one tick and no
// cross.
TEST_F(TutorPagesTest, AnAnsweredExerciseShowsTheOutcomeWithoutLinks) {
  const struct {
    int right, given;
    const char* verdict;
    std::vector<std::string> letters;
    std::vector<std::string> colors;
    std::vector<std::string> spoken;
  } cases[] = {
      {0,
       2,
       "TUTOR_WRONG_ANSWER",
       {"✔", "B", "✘", "D"},
       {"#38C038", "#BBBBBB", "#FF4826", "#BBBBBB"},
       {"Right answer, 5 x", "B, 6 x", "Your answer, wrong, 5", "D, x"}},
      {3,
       3,
       "TUTOR_RIGHT_ANSWER",
       {"A", "B", "C", "✔"},
       {"#BBBBBB", "#BBBBBB", "#BBBBBB", "#38C038"},
       {"A, 5 x", "B, 6 x", "C, 5", "Right answer, x"}},
  };
  for (const auto& k : cases) {
    const Exercise x = exercise({"5*x", "6*x", "5", "x"}, k.right, k.given);
    const std::string block = standardTrainingTestHtml(html, &x);
    const std::vector<Choice> c = choices(block);
    ASSERT_EQ(c.size(), 4u) << block;
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(c[i].element, "div") << i;
      EXPECT_EQ(c[i].letter, k.letters[i]) << i;
      EXPECT_EQ(c[i].color, k.colors[i]) << i;
      EXPECT_EQ(c[i].spoken, k.spoken[i]) << i;
    }
    // Searches the whole block, so a link outside the choices would fail the test too.
    EXPECT_EQ(block.find("href"), std::string::npos) << block;
    EXPECT_TRUE(says(block, k.verdict));
    EXPECT_FALSE(says(block, "TUTOR_QUESTION"));
    EXPECT_EQ(block.find("?"), std::string::npos);
  }
}

// The spaces are multiples of getVSpace() and depend on the line above. After a line without a
// fraction the space is 3; after a fraction it is 1 if the next answer has one too, otherwise 2.
// So 1/2, x, 3/4, 5/6 gives 3, 2, 3, 1. Answering must not move the lines, hence both values of
// `given`.
TEST_F(TutorPagesTest, ChoiceLinesStandCloserBetweenFractions) {
  const int v = html.getVSpace();
  const struct {
    std::vector<std::string> answers;
    std::vector<int> spaces;
  } cases[] = {
      {{"5*x", "6*x", "5", "x"}, {3, 3, 3, 3}},
      {{"1/2", "x", "3/4", "5/6"}, {3, 2, 3, 1}},
      {{"x=1/2", "x=3/4", "x=2", "x=5"}, {3, 1, 2, 3}},
  };
  for (const auto& k : cases) {
    for (int given : {-1, 1}) {
      const Exercise x = exercise(k.answers, 0, given);
      std::vector<int> expected;
      for (int s : k.spaces) expected.push_back(s * v);
      EXPECT_EQ(choiceSpaces(standardTrainingTestHtml(html, &x)), expected)
          << k.answers[0] << " given " << given;
    }
  }
}

// The link for the solution, TTRS, joins TTRN only once the exercise is answered, here wrongly
// with 1 given and 0 right.
TEST_F(TutorPagesTest, TrainingButtons) {
  const Exercise open = exercise({"1", "2", "3", "4"}, 0, -1);
  const Exercise done = exercise({"1", "2", "3", "4"}, 0, 1);
  EXPECT_EQ(buttonLinks(trainingHtml(html, nullptr)), std::vector<std::string>{"TTRN"});
  EXPECT_EQ(buttonLinks(trainingHtml(html, &open)), std::vector<std::string>{"TTRN"});
  EXPECT_EQ(buttonLinks(trainingHtml(html, &done)), (std::vector<std::string>{"TTRN", "TTRS"}));
  EXPECT_TRUE(says(trainingHtml(html, &done), "TUTOR_SHOW_SOLUTION"));
}

TEST_F(TutorPagesTest, TestPageLeadsOnUntilTheLastAnswer) {
  // Qualified because the fixture inherits from ::testing::Test, whose name would hide
  // quillo::Test inside the test body. The test is over after 2 exercises.
  quillo::Test test = quillo::Test::initTest(2, "BINOM__HARD", 0);
  std::string page = testHtml(html, test);
  EXPECT_TRUE(says(page, "TUTOR_TEST_START"));
  EXPECT_EQ(buttonLinks(page), std::vector<std::string>{"TTTN"});

  // Exercises go in at the front, since the newest one comes first and is the one the page shows.
  test.exercises.insert(test.exercises.begin(), exercise({"1", "2", "3", "4"}, 0, -1));
  page = testHtml(html, test);
  EXPECT_FALSE(says(page, "TUTOR_TEST_START"));
  EXPECT_TRUE(buttonLinks(page).empty());
  EXPECT_NE(page.find("<svg"), std::string::npos);

  // Answering the first of two brings back the link to the next exercise.
  test.exercises.front().givenAnswer = 0;
  page = testHtml(html, test);
  EXPECT_EQ(buttonLinks(page), std::vector<std::string>{"TTTN"});
  EXPECT_FALSE(says(page, "TUTOR_TEST_END"));

  // The second answered exercise fills the test, so the link changes from TTTN to TTTW. That the
  // answer is wrong, 3 instead of 0, does not matter for the end.
  test.exercises.insert(test.exercises.begin(), exercise({"1", "2", "3", "4"}, 0, 3));
  page = testHtml(html, test);
  EXPECT_TRUE(says(page, "TUTOR_TEST_END"));
  EXPECT_EQ(buttonLinks(page), std::vector<std::string>{"TTTW"});
  EXPECT_TRUE(says(page, "TUTOR_TEST_END_NEW"));

  const std::string finished = testFinishedHtml(html, test);
  EXPECT_TRUE(says(finished, "TUTOR_TEST_END_LONG"));
  EXPECT_TRUE(parse(finished).ok);
  EXPECT_NE(finished.find("<svg"), std::string::npos);
}

}  // namespace
}  // namespace quillo

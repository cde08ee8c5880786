/*
 * Checks how answers become times, score and points, when a test counts as finished, and how tests
 * are written to XML and read back. Exercises are kept newest first, so the cases insert each one
 * at the front and then call countAnswer once, which works on that front entry. The stored form
 * holds the totals but not the exercises, so a test read back has an empty exercise list. Reading
 * is strict about values: an entry without a usable topic and length, or with a malformed number,
 * is dropped and counted while its neighbours are kept.
 */
#include "tutor/test.h"

#include <gtest/gtest.h>

#include <chrono>

namespace quillo {
namespace {

// An exercise answered after that many seconds, rightly or not.
Exercise answered(int seconds, bool right) {
  // A wrong answer is choice 0 rather than a negative number, so it still counts as answered and
  // its time is added.
  Exercise e;
  e.answers = {"1", "2", "3", "4"};
  e.rightAnswer = 2;
  e.givenAnswer = right ? 2 : 0;
  e.time = seconds;
  return e;
}

TEST(TestPoints, FasterRightAnswersEarnMore) {
  // The expected values are 10000 / (seconds + 1) without the fraction: 2 seconds give 3333, and
  // 10000 seconds give 0.
  const std::pair<int, int> cases[] = {{0, 10000}, {9, 1000}, {99, 100}, {2, 3333}, {10000, 0}};
  for (const auto& [seconds, points] : cases) EXPECT_EQ(pointsFor(seconds), points) << seconds;
}

TEST(TestAnswers, CountTimesScoreAndPointsOfTheNewestExercise) {
  // The namespace is spelled out because inside a TEST body plain Test names the googletest base
  // class.
  quillo::Test test = quillo::Test::initTest(3, "LIN_EQ__EASY", 1000);
  const Exercise answers[] = {answered(0, true), answered(5, false), answered(9, true)};
  for (const Exercise& e : answers) {
    test.exercises.insert(test.exercises.begin(), e);
    test.countAnswer();
  }
  // The times add up as 0 + 5 + 9, the wrong answer included. The solved time leaves out its 5
  // seconds, and the points are 10000 + 1000.
  EXPECT_EQ(test.timeSum, 14);
  EXPECT_EQ(test.timeSolved, 9);
  EXPECT_DOUBLE_EQ(test.score, 2);
  EXPECT_EQ(test.points, 11000);

  // An exercise not answered yet changes nothing.
  Exercise open;
  // The given answer keeps its default, so the 7 seconds must not reach the sum.
  open.time = 7;
  test.exercises.insert(test.exercises.begin(), open);
  test.countAnswer();
  EXPECT_EQ(test.timeSum, 14);
  EXPECT_DOUBLE_EQ(test.score, 2);
}

TEST(TestAnswers, PointsTruncateTheirSumEachTime) {
  quillo::Test test = quillo::Test::initTest(2, "BINOM__EASY", 0);
  for (int seconds : {2, 2}) {  // 3333.33 twice
    test.exercises.insert(test.exercises.begin(), answered(seconds, true));
    test.countAnswer();
  }
  // The exact sum is 6666.67, so rounding to the nearest number would give 6667.
  EXPECT_EQ(test.points, 6666);
}

TEST(TestStatus, FinishedOnlyWhenEveryExerciseIsAnswered) {
  struct Case {
    std::vector<Exercise> exercises;  // newest first
    int status;
    int answered;
  };
  const Exercise done = answered(3, true), open{};
  // Status is -1 without exercises, 0 while running and 1 when finished. With length 3, an open
  // exercise in front of two answered ones still means running although three exist, and a fourth
  // answered one does not undo the finish.
  const Case cases[] = {
      {{}, -1, 0},
      {{open}, 0, 0},
      {{done, done}, 0, 2},
      {{open, done, done}, 0, 2},
      {{done, done, done}, 1, 3},
      {{done, done, done, done}, 1, 4},
  };
  for (const Case& c : cases) {
    quillo::Test test = quillo::Test::initTest(3, "SIMPLIFY__EASY", 0);
    test.exercises = c.exercises;
    EXPECT_EQ(test.status(), c.status) << c.exercises.size();
    EXPECT_EQ(test.answeredCount(), c.answered) << c.exercises.size();
  }
}

TEST(TestInit, StartsNowWithNothingCounted) {
  // Taken in whole seconds before the test is created without a date, so the date cannot lie below
  // it; the upper bound leaves 5 seconds for a slow machine.
  const auto before = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  const quillo::Test test = quillo::Test::initTest(8, "BINOM__HARD");
  EXPECT_EQ(test.topic, "BINOM__HARD");
  EXPECT_EQ(test.length, 8);
  EXPECT_GE(test.date, before);
  EXPECT_LE(test.date, before + 5);
  EXPECT_TRUE(test.exercises.empty());
  EXPECT_EQ(test.timeSum + test.timeSolved + test.points, 0);
  EXPECT_EQ(test.score, 0);
  EXPECT_EQ(test.status(), -1);
}

// The numbers all differ, so two fields swapped in writing or reading would show.
quillo::Test finished() {
  quillo::Test test = quillo::Test::initTest(10, "QUAD_EQ__MEDIUM", 1766400000);
  test.timeSum = 65;
  test.timeSolved = 40;
  test.score = 7;
  test.points = 12345;
  return test;
}

TEST(TestStoredForm, WritesEveryFieldOnItsOwnLine) {
  // The text holds only the children; the surrounding test tag is added by testsToXml. The score
  // is written with six decimals even when it is whole.
  EXPECT_EQ(finished().testToXML(),
            "\n\t<topic>QUAD_EQ__MEDIUM</topic>\n\t<date>1766400000</date>\n\t<length>10</length>"
            "\n\t<timesum>65</timesum>\n\t<timesolved>40</timesolved>\n\t<score>7.000000</score>"
            "\n\t<points>12345</points>");
}

TEST(TestStoredForm, ReadsBackWhatItWroteInOrderWithoutTheExercises) {
  quillo::Test first = finished();
  first.exercises = {answered(4, true)};
  // A negative date and a fractional score have to survive the round trip as well.
  quillo::Test second = quillo::Test::initTest(5, "DERIVATION__HARD", -5);
  second.score = 2.5;
  const std::string text = testsToXml({first, second});
  EXPECT_NE(text.find("</test>\n\n<test>"), std::string::npos) << text;

  int dropped = 0;
  const std::vector<quillo::Test> back = xmlToTests(text, &dropped);
  // Exercises are not stored, so they are cleared before the comparison with what was read.
  first.exercises.clear();
  EXPECT_EQ(back, (std::vector<quillo::Test>{first, second}));
  EXPECT_EQ(dropped, 0);
}

TEST(TestStoredForm, ReadsChildrenByNameAndIgnoresUnknownOnes) {
  // The children come in another order than the written one, and the absent date reads as 0.
  const std::optional<quillo::Test> test = quillo::Test::xmlToTest(
      "<points>7</points><future>x</future><score>1.5</score><topic>FRACTIONS__EASY</topic>"
      "<length>8</length>");
  ASSERT_TRUE(test);
  EXPECT_EQ(test->topic, "FRACTIONS__EASY");
  EXPECT_EQ(test->points, 7);
  EXPECT_DOUBLE_EQ(test->score, 1.5);
  EXPECT_EQ(test->length, 8);
  EXPECT_EQ(test->date, 0);
}

TEST(TestStoredForm, DropsTestsThatCannotBeShown) {
  // Each entry breaks one rule. Among the numbers, a decimal comma, a leading space and a value
  // beyond 32 bits are refused instead of being read in part.
  const char* bad[] = {
      "<length>8</length>",                                          // no topic
      "<topic></topic><length>8</length>",                           // empty topic
      "<topic>BINOM__EASY</topic>",                                  // no length
      "<topic>BINOM__EASY</topic><length>0</length>",                // nothing to divide by
      "<topic>BINOM__EASY</topic><length>8</length><date>x</date>",  // not a number
      "<topic>BINOM__EASY</topic><length>8</length><score>7,5</score>",
      "<topic>BINOM__EASY</topic><length>8</length><points>99999999999</points>",
      "<topic>BINOM__EASY</topic><length>8</length><timesum> 3</timesum>",
  };
  std::string text;
  for (const char* content : bad) {
    EXPECT_FALSE(quillo::Test::xmlToTest(content)) << content;
    text += "<test>" + std::string(content) + "</test>\n\n";
  }
  // The good test comes last, which shows that reading goes on after the eight dropped ones.
  text += "<test><topic>BINOM__EASY</topic><length>8</length></test>";
  int dropped = 0;
  EXPECT_EQ(xmlToTests(text, &dropped).size(), 1u);
  EXPECT_EQ(dropped, static_cast<int>(std::size(bad)));
}

}  // namespace
}  // namespace quillo

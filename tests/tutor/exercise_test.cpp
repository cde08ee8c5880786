/*
 * Checks the stored XML form of an exercise and the rule that decides whether its answer is right.
 * One filled-in sample feeds both the writer and the round trip through a list. The reading tests
 * use hand-written elements instead, so that element order, missing children and the limits on
 * stored values are tested independently of the writer.
 */
#include "tutor/exercise.h"

#include <gtest/gtest.h>

namespace quillo {
namespace {

// Answered but wrong, since 3 was given and 1 is right. Tests copy it and change single fields, so
// altering a value here also alters the expected text below.
Exercise answeredExercise() {
  Exercise e;
  e.text = "2*x+3=7";
  e.answers = {"x=4", "x=2", "x=-2", "x=5"};
  e.rightAnswer = 1;
  e.givenAnswer = 3;
  e.counts = false;
  e.date = 1766400000;
  e.time = 12;
  return e;
}

TEST(ExerciseStoredForm, WritesEveryFieldOnItsOwnLineWithTheAnswersAsAList) {
  // Only the content is written here; the enclosing exercise element is added by exercisesToXml.
  // The flag is stored as 0, not as a word.
  EXPECT_EQ(
      answeredExercise().exerciseToXML(),
      "\n\t<text>2*x+3=7</text>"
      "\n\t<answers>\n\t\t<a>x=4</a>\n\t\t<a>x=2</a>\n\t\t<a>x=-2</a>\n\t\t<a>x=5</a>\n\t</answers>"
      "\n\t<right>1</right>\n\t<given>3</given>\n\t<counts>0</counts>"
      "\n\t<date>1766400000</date>\n\t<time>12</time>");
}

TEST(ExerciseStoredForm, ReadsBackTheSameAnswersInTheSameOrder) {
  Exercise open;
  open.text = "(a+b)^2";
  open.answers = {"a^2+2*a*b+b^2", "a^2+b^2", "a^2+a*b+b^2", "2*a+2*b"};
  open.rightAnswer = 0;
  // The date is signed, so a value below zero has to survive the round trip too.
  open.date = -7;
  Exercise lastRight = answeredExercise();
  lastRight.rightAnswer = 3;
  lastRight.counts = true;
  lastRight.answers[0] = "x1=2_x2=3";  // a system of solutions keeps its separator

  const std::string text = exercisesToXml({open, answeredExercise(), lastRight});
  // A blank line follows the last element as well as separating the others.
  EXPECT_NE(text.find("</exercise>\n\n<exercise>"), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
  int dropped = 0;
  // The first exercise never sets givenAnswer or time, so the defaults have to come back unchanged
  // as well.
  EXPECT_EQ(xmlToExercises(text, &dropped),
            (std::vector<Exercise>{open, answeredExercise(), lastRight}));
  EXPECT_EQ(dropped, 0);
  EXPECT_TRUE(xmlToExercises("").empty());
}

TEST(ExerciseStoredForm, ReadsChildrenByNameAndCountsOnlyAStoredOne) {
  // The b element has to be skipped: read as an answer it would make five, and four are required.
  const std::string answers = "<answers><a>1</a><b>9</b><a>2</a><a>3</a><a>4</a></answers>";
  // Just the exact text 1 means true. Other contents, even with a leading space, read as false and
  // do not reject the exercise.
  const std::pair<std::string, bool> cases[] = {
      {"<counts>1</counts>", true},  {"<counts>0</counts>", false},
      {"<counts>2</counts>", false}, {"<counts>true</counts>", false},
      {"<counts></counts>", false},  {"<counts> 1</counts>", false},
  };
  for (const auto& [counts, expected] : cases) {
    const std::optional<Exercise> e = Exercise::xmlToExercise(
        "<future>x</future><time>5</time>" + counts + answers + "<text>1+3</text><right>3</right>");
    ASSERT_TRUE(e) << counts;
    EXPECT_EQ(e->counts, expected) << counts;
    EXPECT_EQ(e->answers, (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(e->text, "1+3");
    EXPECT_EQ(e->rightAnswer, 3);
    EXPECT_EQ(e->givenAnswer, -1);
    EXPECT_EQ(e->time, 5);
  }
}

TEST(ExerciseStoredForm, DropsExercisesThatCannotBeShownOrMarked) {
  const std::string four = "<answers><a>1</a><a>2</a><a>3</a><a>4</a></answers>";
  // Indexes run from 0 to 3 for the right answer and from -1 to 3 for the given one. The last date
  // is all digits but too large.
  const std::string bad[] = {
      four + "<right>0</right>",                                    // no text
      "<text></text>" + four,                                       // empty text
      "<text>x</text><answers><a>1</a><a>2</a><a>3</a></answers>",  // three answers
      "<text>x</text>",                                             // none
      "<text>x</text>" + four + "<right>4</right>",                 // right outside the list
      "<text>x</text>" + four + "<right>-1</right>",
      "<text>x</text>" + four + "<given>4</given>",
      "<text>x</text>" + four + "<given>-2</given>",
      "<text>x</text>" + four + "<date>x</date>",  // not a number
      "<text>x</text>" + four + "<time>1.5</time>",
      "<text>x</text>" + four + "<date>99999999999</date>",
  };
  std::string text;
  for (const std::string& content : bad) {
    EXPECT_FALSE(Exercise::xmlToExercise(content)) << content;
    // The same contents go into one list, where a bad exercise must not stop the reader from
    // reaching the good one at the end.
    text += "<exercise>" + content + "</exercise>\n\n";
  }
  // -1 is the lowest given answer accepted and means unanswered, while the -2 above is refused.
  text += "<exercise><text>x</text>" + four + "<given>-1</given></exercise>";
  int dropped = 0;
  EXPECT_EQ(xmlToExercises(text, &dropped).size(), 1u);
  EXPECT_EQ(dropped, static_cast<int>(std::size(bad)));
}

TEST(ExerciseAnswer, RightOnlyWhenTheGivenAnswerIsTheRightOne) {
  Exercise e = answeredExercise();
  EXPECT_TRUE(e.answered());
  EXPECT_FALSE(e.right());
  e.givenAnswer = 1;
  EXPECT_TRUE(e.right());
  e.givenAnswer = -1;
  e.rightAnswer = -1;  // unanswered is never right, whatever the index
  EXPECT_FALSE(e.answered());
  EXPECT_FALSE(e.right());
}

}  // namespace
}  // namespace quillo

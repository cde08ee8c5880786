/*
 * Exercises the Tutor through its actions, in training and in test mode, against real files in a
 * temporary directory. The fixture supplies a clock that moves only when a test changes now_, and
 * a generator that makes numbered exercises or fails on demand, so texts, times and scores can be
 * predicted. Tutors made from context() within one test share these and the files. Building a
 * second Tutor therefore acts as a restart: what it shows has to come from what the first one
 * stored. Exercise lists are expected newest first.
 */
#include "tutor/tutor.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "tutor/topics.h"

namespace fs = std::filesystem;

namespace quillo {
namespace {

// Start of the test clock. The expected times are differences from later values, such as 17 or 50,
// so the number itself is of no importance to them.
constexpr int32_t kStart = 1766400000;

class TutorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quillo-tutor-XXXXXX").string();
    // mkdtemp replaces the six X in place, so it needs the string's own writable buffer, and
    // `pattern` holds the real directory name afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    files_ = DataFiles({dir_, std::nullopt});
    // Damaged files and failing topics are logged.
    ::testing::internal::CaptureStderr();
  }
  // The capture begun in SetUp has to be ended here, because gtest permits just one at a time and
  // the next test starts its own. Removal reports errors through `ec`, so a failure to delete does
  // not throw out of the teardown.
  void TearDown() override {
    ::testing::internal::GetCapturedStderr();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Exercises numbered by their text "x+(n+2)", right answer at n % 4, made at the clock's time.
  TutorContext context() {
    // Both lambdas capture the fixture, so a second context continues the same clock and numbering
    // instead of starting again at x+2.
    return TutorContext{files_, [this] { return now_; },
                        [this](const std::vector<Template>&, std::string_view topic) {
                          // Recorded before the failure check, so topics_ counts attempts and not
                          // finished exercises.
                          topics_.emplace_back(topic);
                          // A failing attempt leaves made_ alone, and the numbering of the texts
                          // has no gaps: after three failures the first exercise is still x+2.
                          if (failures_ > 0) {
                            --failures_;
                            return std::optional<Exercise>();
                          }
                          Exercise e;
                          e.text = "x+" + std::to_string(made_ + 2);
                          e.answers = {"1", "2", "3", "4"};
                          e.rightAnswer = made_ % 4;
                          e.date = now_;
                          ++made_;
                          return std::optional<Exercise>(e);
                        }};
  }
  std::vector<std::string> texts(const std::vector<Exercise>& exercises) const {
    std::vector<std::string> out;
    for (const Exercise& e : exercises) out.push_back(e.text);
    return out;
  }

  fs::path dir_;
  DataFiles files_;
  int32_t now_ = kStart;
  int made_ = 0;
  int failures_ = 0;
  std::vector<std::string> topics_;
};

// Covers 7 themes with 3 levels each. Within a theme a harder level has a shorter test, for
// example 16, 12 and 8 for BINOM.
TEST(TutorLengthTest, TestLengthsByThemeAndLevel) {
  const struct {
    const char* topic;
    int length;
  } cases[] = {
      {"SIMPLIFY__EASY", 20},   {"SIMPLIFY__MEDIUM", 15},  {"SIMPLIFY__HARD", 10},
      {"BINOM__EASY", 16},      {"BINOM__MEDIUM", 12},     {"BINOM__HARD", 8},
      {"FRACTIONS__EASY", 16},  {"FRACTIONS__MEDIUM", 12}, {"FRACTIONS__HARD", 8},
      {"LIN_EQ__EASY", 16},     {"LIN_EQ__MEDIUM", 12},    {"LIN_EQ__HARD", 8},
      {"QUAD_EQ__EASY", 10},    {"QUAD_EQ__MEDIUM", 7},    {"QUAD_EQ__HARD", 5},
      {"POLY_DIV__EASY", 10},   {"POLY_DIV__MEDIUM", 7},   {"POLY_DIV__HARD", 5},
      {"DERIVATION__EASY", 10}, {"DERIVATION__MEDIUM", 7}, {"DERIVATION__HARD", 5},
  };
  for (const auto& c : cases) {
    const std::optional<int> topic = topicOfFileName(c.topic);
    ASSERT_TRUE(topic) << c.topic;
    EXPECT_EQ(Tutor::getTestLength(*topic), c.length) << c.topic;
  }
}

TEST_F(TutorTest, StartsAtTheFirstTopicInTraining) {
  Tutor tutor(context());
  EXPECT_EQ(tutor.getTopic(), 0);
  EXPECT_EQ(tutor.getTopicFileName(), "SIMPLIFY__EASY");
  EXPECT_EQ(tutor.getModus(), Tutor::kTraining);
  EXPECT_EQ(tutor.testStatus(), -1);
  EXPECT_EQ(tutor.getLastExercise(), nullptr);
  // The table above names 21 topics, numbered from 0, so 21 and -1 lie just outside the range;
  // after both calls the topic is still 0.
  tutor.setTopic(21);
  tutor.setTopic(-1);
  EXPECT_EQ(tutor.getTopic(), 0);
}

TEST_F(TutorTest, TrainingAnswersOnceAndKeepsTheStoreOnDisk) {
  {
    // The inner block ends this tutor's life before the file is looked at and a second tutor reads
    // it.
    Tutor tutor(context());
    tutor.setTopic(topicIndex(1, 0));  // BINOM__EASY
    ASSERT_TRUE(tutor.actionTrainingNext());
    // In training the next exercise may be asked for while the current one is still open; x+2
    // stays unanswered with -1.
    ASSERT_TRUE(tutor.actionTrainingNext());
    EXPECT_EQ(texts(tutor.getExercises()), (std::vector<std::string>{"x+3", "x+2"}));
    EXPECT_EQ(topics_, (std::vector<std::string>{"BINOM__EASY", "BINOM__EASY"}));
    now_ += 17;
    // The answer goes to the newest exercise, x+3, and its time is the 17 that passed on the clock
    // since it was made.
    ASSERT_TRUE(tutor.actionAnswer(2));
    // Answered once: a second press (an old page) changes nothing.
    now_ += 5;
    EXPECT_FALSE(tutor.actionAnswer(1));
    EXPECT_FALSE(tutor.actionAnswer(4));
    const Exercise& newest = tutor.getExercises().front();
    EXPECT_EQ(newest.givenAnswer, 2);
    EXPECT_EQ(newest.time, 17);
    ASSERT_NE(tutor.actionTrainingShow(), nullptr);
    EXPECT_EQ(tutor.actionTrainingShow()->termToText(), "x+3");
  }
  ASSERT_TRUE(fs::exists(dir_ / "E__BINOM__EASY.xml"));
  Tutor again(context());
  again.setTopic(topicIndex(1, 0));
  ASSERT_EQ(texts(again.getExercises()), (std::vector<std::string>{"x+3", "x+2"}));
  EXPECT_EQ(again.getExercises().front().givenAnswer, 2);
  EXPECT_EQ(again.getExercises().front().time, 17);
  EXPECT_EQ(again.getExercises().back().givenAnswer, -1);
}

// A reset deletes nothing. It clears `counts` on answered exercises, and getLastExercise passes
// over those, so the older but open x+2 comes up again.
TEST_F(TutorTest, ResetStopsAnsweredExercisesCountingAndKeepsUnansweredOnes) {
  Tutor tutor(context());
  ASSERT_TRUE(tutor.actionTrainingNext());  // x+2, stays unanswered
  ASSERT_TRUE(tutor.actionTrainingNext());  // x+3
  ASSERT_TRUE(tutor.actionAnswer(0));
  tutor.actionTrainingReset();
  ASSERT_NE(tutor.getLastExercise(), nullptr);
  EXPECT_EQ(tutor.getLastExercise()->text, "x+2");
  EXPECT_FALSE(tutor.getExercises().front().counts);
  EXPECT_TRUE(tutor.getExercises().back().counts);
  // The unanswered one is answered next, then nothing counts any more.
  ASSERT_TRUE(tutor.actionAnswer(3));
  tutor.actionTrainingReset();
  EXPECT_EQ(tutor.getLastExercise(), nullptr);
  EXPECT_EQ(tutor.getExercises().size(), 2u);
  // With no counting exercise left there is nothing to answer, and the call returns false.
  EXPECT_FALSE(tutor.actionAnswer(0));
  // The cleared flags were stored as well; otherwise a restart would bring the old exercises back.
  Tutor again(context());
  EXPECT_EQ(again.getLastExercise(), nullptr);
}

// The training exercise takes x+2, so the test gets x+3 to x+7. Rounds 0, 2 and 4 are answered
// right, which makes the score 3, and five answers after 10 each make a time sum of 50. testStatus
// goes from -1 with no exercise yet, through 0 while the test runs, to 1 at the end.
TEST_F(TutorTest, ATestAnsweredToItsEndIsStoredWithItsExercises) {
  Tutor tutor(context());
  tutor.setTopic(topicIndex(4, 2));         // QUAD_EQ__HARD: 5 exercises
  ASSERT_TRUE(tutor.actionTrainingNext());  // a training exercise before the test
  tutor.setViewTest();
  EXPECT_EQ(tutor.testStatus(), -1);
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(tutor.actionTestNext()) << i;
    EXPECT_EQ(tutor.testStatus(), 0);
    now_ += 10;
    // Right on the even ones (made_ - 1 is the index of the right answer).
    const int right = (made_ - 1) % 4;
    // The wrong answer is the index after the right one; the modulo keeps it within 0 to 3.
    ASSERT_TRUE(tutor.actionAnswer(i % 2 == 0 ? right : (right + 1) % 4));
  }
  EXPECT_EQ(tutor.testStatus(), 1);
  // A finished test gives out no sixth exercise.
  EXPECT_FALSE(tutor.actionTestNext());
  ASSERT_TRUE(tutor.currentTest());
  EXPECT_EQ(tutor.currentTest()->score, 3);
  // Stored at once: a fresh store reads it back from the file.
  TestsStore stored(files_);
  ASSERT_EQ(stored.getTests().size(), 1u);
  EXPECT_EQ(stored.getTests().front().topic, "QUAD_EQ__HARD");
  EXPECT_EQ(stored.getTests().front().length, 5);
  EXPECT_EQ(stored.getTests().front().score, 3);
  EXPECT_EQ(stored.getTests().front().timeSum, 50);
  // The test's exercises lead the store, newest first, the training one after them.
  const std::vector<std::string> expected{"x+7", "x+6", "x+5", "x+4", "x+3", "x+2"};
  EXPECT_EQ(texts(tutor.getExercises()), expected);
  // The finished test stays on its page; leaving it does not move its exercises twice.
  tutor.actionTestCancel();
  EXPECT_EQ(texts(tutor.getExercises()), expected);
  // The file must agree with memory: six exercises without duplicates, and one test record.
  Tutor again(context());
  again.setTopic(topicIndex(4, 2));
  EXPECT_EQ(texts(again.getExercises()), expected);
  EXPECT_EQ(again.tests().getTests().size(), 1u);
}

// Cancelling moves the answered x+2 and the open x+3 into the topic's exercises and drops the test
// without writing a record for it.
TEST_F(TutorTest, CancellingATestKeepsItsExercisesButNoScore) {
  Tutor tutor(context());
  tutor.setViewTest();
  ASSERT_TRUE(tutor.actionTestNext());
  ASSERT_TRUE(tutor.actionAnswer(0));
  ASSERT_TRUE(tutor.actionTestNext());
  EXPECT_EQ(tutor.testStatus(), 0);
  tutor.actionTestCancel();
  EXPECT_EQ(tutor.testStatus(), -1);
  EXPECT_FALSE(tutor.currentTest());
  EXPECT_EQ(texts(tutor.getExercises()), (std::vector<std::string>{"x+3", "x+2"}));
  EXPECT_TRUE(TestsStore(files_).getTests().empty());
  // The unanswered one is the training's next question.
  tutor.setViewTraining();
  ASSERT_NE(tutor.getLastExercise(), nullptr);
  EXPECT_EQ(tutor.getLastExercise()->text, "x+3");
}

// Changing the topic in test mode replaces the running test by an empty one with the new topic's
// length. In training mode the test object is left as it is, even when the topic moves on.
TEST_F(TutorTest, AnotherTopicInTestModeStartsANewEmptyTest) {
  Tutor tutor(context());
  ASSERT_TRUE(tutor.actionTrainingNext());  // in SIMPLIFY__EASY
  tutor.setViewTest();
  ASSERT_TRUE(tutor.actionTestNext());
  tutor.setTopic(topicIndex(0, 2));  // the level list: SIMPLIFY__HARD
  ASSERT_TRUE(tutor.currentTest());
  EXPECT_EQ(tutor.currentTest()->topic, "SIMPLIFY__HARD");
  EXPECT_EQ(tutor.currentTest()->length, 10);
  EXPECT_TRUE(tutor.currentTest()->exercises.empty());
  EXPECT_EQ(tutor.getModus(), Tutor::kTest);
  // The new topic's own store.
  EXPECT_TRUE(tutor.getExercises().empty());
  // In training a topic change starts no test.
  tutor.setViewTraining();
  tutor.setTopic(0);
  EXPECT_EQ(tutor.currentTest()->topic, "SIMPLIFY__HARD");
  // Only the training exercise is here. The question x+3 of the replaced test was not added,
  // unlike after actionTestCancel.
  EXPECT_EQ(texts(tutor.getExercises()), (std::vector<std::string>{"x+2"}));
}

TEST_F(TutorTest, GenerationIsRetriedAndAFailingTopicEndsWithoutAnExercise) {
  Tutor tutor(context());
  // Three failures and one success make four calls of the generator for a single exercise.
  failures_ = 3;
  ASSERT_TRUE(tutor.actionTrainingNext());
  EXPECT_EQ(topics_.size(), 4u);
  // As many failures in a row as there are attempts make the action give up: it returns false and
  // adds nothing to the list.
  failures_ = Tutor::kGenerateAttempts;
  EXPECT_FALSE(tutor.actionTrainingNext());
  EXPECT_EQ(tutor.getExercises().size(), 1u);
  tutor.setViewTest();
  failures_ = Tutor::kGenerateAttempts;
  EXPECT_FALSE(tutor.actionTestNext());
  // A test whose first exercise could not be made has not begun.
  EXPECT_EQ(tutor.testStatus(), -1);
}

// getTerms also switches the tutor to the topic it is asked about, so the tutor leaves topic 0
// here. The terms come in the order of the exercises, newest first.
TEST_F(TutorTest, TermsOfATopicForTheDocumentsList) {
  Tutor tutor(context());
  tutor.setTopic(topicIndex(3, 1));
  ASSERT_TRUE(tutor.actionTrainingNext());
  ASSERT_TRUE(tutor.actionTrainingNext());
  tutor.setTopic(0);
  const std::vector<TermPtr> terms = tutor.getTerms(topicIndex(3, 1));
  EXPECT_EQ(tutor.getTopic(), topicIndex(3, 1));
  ASSERT_EQ(terms.size(), 2u);
  EXPECT_EQ(terms[0]->termToText(), "x+3");
  EXPECT_EQ(terms[1]->termToText(), "x+2");
}

// The file holds one complete exercise, one with a single answer and missing fields, and one cut
// off in the middle. Just the first is kept, and the store report names where the damaged file was
// put aside.
TEST_F(TutorTest, ADamagedStoreIsSetAsideAndWhatReadsIsKept) {
  const std::string good =
      "<exercise>\n\t<text>2*x</text>\n\t<answers><a>1</a><a>2</a><a>3</a><a>4</a></answers>"
      "\n\t<right>1</right>\n\t<given>-1</given>\n\t<counts>1</counts>\n\t<date>5</date>"
      "\n\t<time>-1</time></exercise>\n\n";
  const std::string damaged = good +
                              "<exercise>\n\t<text>3*x</text>\n\t<answers><a>1</a>"
                              "</answers></exercise>\n\n<exercise><text>4*x";
  std::ofstream(dir_ / "E__SIMPLIFY__EASY.xml", std::ios::binary) << damaged;
  Tutor tutor(context());
  ASSERT_EQ(texts(tutor.getExercises()), (std::vector<std::string>{"2*x"}));
  ASSERT_FALSE(files_.storeReports().empty());
  const std::optional<std::string> aside = files_.storeReports().back().aside;
  ASSERT_TRUE(aside);
  ASSERT_TRUE(tutor.actionTrainingNext());
  // The original stays beside the new file.
  bool kept = false;
  // The name of the file set aside has a varying end, so it is searched for by its beginning.
  for (const auto& entry : fs::directory_iterator(dir_)) {
    if (entry.path().filename().string().starts_with("E__SIMPLIFY__EASY.damaged-")) {
      std::ifstream in(entry.path(), std::ios::binary);
      // Compared byte for byte, which is why the file is both written and read in binary mode.
      kept = std::string(std::istreambuf_iterator<char>(in), {}) == damaged;
    }
  }
  EXPECT_TRUE(kept);
  // A fresh tutor reads the rewritten file: the new exercise in front, the rescued one behind it.
  EXPECT_EQ(texts(Tutor(context()).getExercises()), (std::vector<std::string>{"x+2", "2*x"}));
}

// A missing file is an ordinary first start: the lists are empty, and no damage is reported.
TEST_F(TutorTest, MissingFilesAreEmpty) {
  Tutor tutor(context());
  EXPECT_TRUE(tutor.getExercises().empty());
  EXPECT_TRUE(tutor.tests().getTests().empty());
  EXPECT_TRUE(files_.storeReports().empty());
}

}  // namespace
}  // namespace quillo

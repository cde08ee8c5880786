/*
 * Drives the tutor screen the way its page does: link codes and confirmation answers go in, and
 * the returned ViewAction is checked for its JSON state, its page and what the session stored. The
 * fixture swaps in a generator with a predictable series of exercises, so right answers, scores
 * and opened documents can be compared exactly. The tests cover training, a test's run to its end,
 * abandoning it, the topic lists, and the way exercises reach the solver and the documents list.
 * An exercise has to be requested by link before it can be answered, and a confirmation has to be
 * showing before its answer counts.
 */
#include "app/tutor_view_controller.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "tests/app/app_fixture.h"
#include "tutor/topics.h"

namespace quillo {
namespace {

using nlohmann::json;

// The tutor screen over a generator of known exercises: "2*x+3*x" with 5*x right at n % 4.
class TutorViewTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // The generator ignores the templates it is handed, so a topic has no influence on the text or
    // the answers. The lambda captures the fixture, which lets a test change failing_ after SetUp
    // and have the next request see it.
    screen().setGenerator([this](const std::vector<Template>&, std::string_view) {
      if (failing_) return std::optional<Exercise>();
      Exercise e;
      e.text = "2*x+" + std::to_string(made_ + 3) + "*x";
      // Made now, as the engine's are: the answer's time counts from here.
      e.date = static_cast<int32_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count());
      e.answers = {"1", "2", "3", "4"};
      // The right answer moves with the counter and overwrites one filler. With made_ at 1 the
      // text is "2*x+4*x", the right index is 1 and the answers are "1", "6*x", "3", "4".
      e.rightAnswer = made_ % 4;
      e.answers[static_cast<size_t>(e.rightAnswer)] = std::to_string(made_ + 5) + "*x";
      ++made_;
      return std::optional<Exercise>(e);
    });
  }

  TutorViewController& screen() { return main_->tutor(); }
  Tutor& session() { return screen().tutor(); }
  // The check here is an EXPECT because ASSERT macros need a function returning void. Without a
  // state it therefore records the failure and returns a null JSON. A hidden tutor is different:
  // its state is present and holds the text "null".
  static json stateOf(const ViewAction& a) {
    EXPECT_TRUE(a.tutor);
    return a.tutor ? json::parse(*a.tutor) : json();
  }
  ViewAction link(const std::string& code) { return screen().webView("quillo://tutor/" + code); }
  // Answers the newest exercise shown, right or wrong.
  ViewAction answer(bool right) {
    // A running test keeps its own exercises, newest at the front, while training takes the
    // session's last one. Both need an exercise requested beforehand, as the result is
    // dereferenced unchecked.
    const Exercise& x = session().getModus() == Tutor::kTest
                            ? session().currentTest()->exercises.front()
                            : *session().getLastExercise();
    // The wrong choice is the next index, wrapping round: with the right answer at 3 it picks 0,
    // so the link stays within the four answers.
    const int index = right ? x.rightAnswer : (x.rightAnswer + 1) % 4;
    return link("TTA__" + std::to_string(index));
  }
  // The topic is set before the switch, so the test that waits in test mode is one of this topic.
  void startTest(int topic) {
    session().setTopic(topic);
    screen().changeModus(Tutor::kTest);
  }

  // Runs on through a whole test case, over training and tests alike, so only the first exercise
  // made is "2*x+3*x".
  int made_ = 0;
  bool failing_ = false;
};

TEST_F(TutorViewTest, OpensInTrainingWithItsToolbar) {
  const ViewAction a = main_->showTutor();
  const json s = stateOf(a);
  EXPECT_EQ(s["modus"], 0);
  // The position of a segment is its modus: 0 training, 1 test, 2 scores.
  EXPECT_EQ(s["segments"], (json{"Training", "Test", "Scores"}));
  EXPECT_EQ(s["theme"], "Simplifying");
  EXPECT_EQ(s["level"], "Easy");
  EXPECT_EQ(s["topicButtons"], true);
  EXPECT_EQ(s["tool"]["code"], "TTRR");
  EXPECT_TRUE(s["confirm"].is_null());
  ASSERT_TRUE(a.tutorPage);
  EXPECT_NE(a.tutorPage->find("href='TTRN'"), std::string::npos);
  EXPECT_TRUE(a.hidePopovers);
  EXPECT_EQ(events().back(), "GUI_Tutor");
  // The page goes to the browser as JSON with the rest.
  EXPECT_TRUE(json::parse(toJSON(a))["tutor"].is_object());
}

TEST_F(TutorViewTest, TrainingLinks) {
  main_->showTutor();
  ViewAction a = link("TTRN");
  ASSERT_TRUE(a.tutorPage);
  // The answer indexes start at 0, so a link for index 3 shows that the fourth answer is on the
  // page.
  EXPECT_NE(a.tutorPage->find("href='TTA__3'"), std::string::npos);
  EXPECT_EQ(session().getExercises().size(), 1u);
  a = answer(true);
  EXPECT_NE(a.tutorPage->find("href='TTRS'"), std::string::npos);
  EXPECT_NE(a.tutorPage->find(World::texts().getText("TUTOR_RIGHT_ANSWER")), std::string::npos);
  EXPECT_TRUE(stateOf(a)["complete"].is_null());
  // Reloading and codes that are no tutor link change nothing.
  EXPECT_TRUE(link("TTRH").tutorPage);
  a = link("SX__1234567");
  EXPECT_FALSE(a.tutorPage);
  EXPECT_EQ(session().getExercises().size(), 1u);
  // The event is named after the part of the code before the two underscores, and is logged even
  // though the code does nothing here.
  EXPECT_EQ(events().back(), "TUTOR_SX");
}

// The verdict of an answer is said to screen readers once, with the answer's state.
TEST_F(TutorViewTest, TheVerdictIsSpokenOnce) {
  main_->showTutor();
  EXPECT_TRUE(stateOf(link("TTRN"))["spoken"].is_null());
  // The first element spells out std::pair because the list's type is deduced from it; the second,
  // a bare braced list, is then converted to that type.
  for (const auto& [right, verdict] :
       {std::pair{true, "TUTOR_RIGHT_ANSWER"}, {false, "TUTOR_WRONG_ANSWER"}}) {
    link("TTRN");
    EXPECT_EQ(stateOf(answer(right))["spoken"], World::texts().getText(verdict)) << verdict;
    EXPECT_TRUE(stateOf(link("TTRH"))["spoken"].is_null()) << verdict;
  }
  // The last answer of a test too.
  startTest(0);
  // The condition reads currentTest() once more after the last answer, so the loop also relies on
  // the finished test staying current.
  for (int i = 0; i < session().currentTest()->length; ++i) {
    link("TTTN");
    const json s = stateOf(answer(false));
    EXPECT_EQ(s["spoken"], World::texts().getText("TUTOR_WRONG_ANSWER")) << i;
  }
}

TEST_F(TutorViewTest, ConfirmationsCarryTheirTexts) {
  main_->showTutor();
  // The tag ties an answer to its question: alertView() gets it back together with the button's
  // index. These links ask even in training with no exercise made yet.
  const struct {
    const char* code;
    int tag;
    const char* prefix;
  } cases[] = {
      {"TTRR", 0, "TUTOR_ALERT_STAT_"},
      {"TTTC", 10, "TUTOR_ALERT_CANCEL_TEST_"},
      {"TTSR", 20, "TUTOR_ALERT_RESET_SCORES_"},
  };
  for (const auto& c : cases) {
    const json confirm = stateOf(link(c.code))["confirm"];
    ASSERT_TRUE(confirm.is_object()) << c.code;
    EXPECT_EQ(confirm["tag"], c.tag);
    const std::string prefix = c.prefix;
    EXPECT_EQ(confirm["title"], World::texts().getText(prefix + "TITLE"));
    EXPECT_EQ(confirm["message"], World::texts().getText(prefix + "MESSAGE"));
    // Index 0 has the text under CANCEL and is still the button that carries out the action, as
    // the reset test below shows; index 1, under OK, drops the question.
    EXPECT_EQ(confirm["buttons"], (json{World::texts().getText(prefix + "CANCEL"),
                                        World::texts().getText(prefix + "OK")}));
    // The second button dismisses it.
    EXPECT_TRUE(stateOf(screen().alertView(c.tag, 1))["confirm"].is_null());
  }
}

TEST_F(TutorViewTest, TrainingResetOnlyWhenConfirmed) {
  main_->showTutor();
  link("TTRN");
  answer(false);
  link("TTRR");
  // Button 1 also uses up the question, which is why the same tag with button 0 has no effect
  // until TTRR asks again.
  screen().alertView(0, 1);
  EXPECT_NE(session().getLastExercise(), nullptr);
  // An answer to a confirmation not shown does nothing.
  screen().alertView(0, 0);
  EXPECT_NE(session().getLastExercise(), nullptr);
  link("TTRR");
  const ViewAction a = screen().alertView(0, 0);
  EXPECT_EQ(session().getLastExercise(), nullptr);
  EXPECT_NE(a.tutorPage->find("href='TTRN'"), std::string::npos);
  // TTRS is the solution link of an answered exercise, so its absence shows that the page was
  // rebuilt without the old one.
  EXPECT_EQ(a.tutorPage->find("href='TTRS'"), std::string::npos);
}

TEST_F(TutorViewTest, TheLastAnswerOfATestShowsItFinishedAndStoresIt) {
  main_->showTutor();
  startTest(topicIndex(4, 2));  // five exercises
  // Nothing to leave before the first exercise.
  EXPECT_TRUE(stateOf(link("TTRH"))["tool"].is_null());
  ViewAction a;
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(stateOf(link("TTTN"))["tool"]["code"], "TTTC");
    // Answers 0, 1 and 2 are right and 3 and 4 wrong, which gives the stored score of 3 out of
    // five.
    a = answer(i < 3);
    if (i < 4) {
      EXPECT_TRUE(stateOf(a)["complete"].is_null()) << i;
    }
  }
  const json complete = stateOf(a)["complete"];
  ASSERT_TRUE(complete.is_object());
  EXPECT_EQ(complete["title"], World::texts().getText("TUTOR_TEST_END_TITLE"));
  EXPECT_EQ(complete["done"], World::texts().getText("DONE"));
  ASSERT_TRUE(a.tutorFinished);
  EXPECT_NE(a.tutorFinished->find(World::texts().getText("TUTOR_TEST_END_LONG")),
            std::string::npos);
  EXPECT_NE(a.tutorPage->find("href='TTTW'"), std::string::npos);
  ASSERT_EQ(session().tests().getTests().size(), 1u);
  EXPECT_EQ(session().tests().getTests().front().score, 3);
  EXPECT_TRUE(stateOf(screen().closeTestComplete())["complete"].is_null());
  // A finished test needs no confirmation to leave it.
  EXPECT_TRUE(stateOf(screen().changeModus(Tutor::kScores))["confirm"].is_null());
  EXPECT_EQ(session().getModus(), Tutor::kScores);
  // TTTW starts a new one of the same topic.
  screen().changeModus(Tutor::kTest);
  link("TTTW");
  // A status of -1 means a test with no exercise requested yet; a running one has 0.
  EXPECT_EQ(session().testStatus(), -1);
  EXPECT_EQ(session().currentTest()->topic, "QUAD_EQ__HARD");
}

TEST_F(TutorViewTest, AbandoningARunningTestAsksFirst) {
  const struct {
    const char* what;
    int tag;
    // Held as a function because every case runs it twice: the first question is declined, the
    // second confirmed.
    std::function<ViewAction(TutorViewController&)> start;
    int modus;         // after confirming
    const char* list;  // the list shown after confirming
  } cases[] = {
      {"training", 10, [](TutorViewController& s) { return s.changeModus(0); }, 0, nullptr},
      {"scores", 12, [](TutorViewController& s) { return s.changeModus(2); }, 2, nullptr},
      {"themes", 17, [](TutorViewController& s) { return s.showTestTopicsList(); }, 1, "themes"},
      {"levels", 18, [](TutorViewController& s) { return s.showTestLevelsList(); }, 1, "levels"},
  };
  for (const auto& c : cases) {
    main_->showTutor();
    startTest(topicIndex(2, 1));
    link("TTTN");
    answer(true);
    link("TTTN");
    // Counted while the test runs, when its two exercises, one answered and one open, are not in
    // the session's store yet. Abandoning moves both there, hence the + 2 below, but records no
    // test result. The store carries over from case to case, so the count is taken afresh each
    // time.
    const size_t stored = session().getExercises().size();
    json s = stateOf(c.start(screen()));
    ASSERT_TRUE(s["confirm"].is_object()) << c.what;
    EXPECT_EQ(s["confirm"]["tag"], c.tag) << c.what;
    EXPECT_EQ(s["modus"], 1) << c.what;
    // Going on keeps the test as it was.
    screen().alertView(c.tag, 1);
    EXPECT_EQ(session().testStatus(), 0) << c.what;
    EXPECT_EQ(session().getExercises().size(), stored) << c.what;
    c.start(screen());
    s = stateOf(screen().alertView(c.tag, 0));
    EXPECT_EQ(s["modus"], c.modus) << c.what;
    EXPECT_EQ(session().getExercises().size(), stored + 2) << c.what;
    EXPECT_TRUE(session().tests().getTests().empty()) << c.what;
    if (c.list) {
      EXPECT_EQ(s["list"]["kind"], c.list) << c.what;
      // A new, empty test of the topic waits.
      EXPECT_EQ(session().testStatus(), -1) << c.what;
    } else {
      EXPECT_TRUE(s["list"].is_null()) << c.what;
    }
  }
}

TEST_F(TutorViewTest, LeavingAsksDuringATestOnly) {
  main_->showTutor();
  // With no test running the screen closes at once, without a question.
  EXPECT_EQ(*screen().hideTutor().tutor, "null");
  EXPECT_EQ(World::getAppModus(), 1);
  main_->showTutor();
  startTest(0);
  link("TTTN");
  EXPECT_EQ(stateOf(screen().hideTutor())["confirm"]["tag"], 19);
  EXPECT_TRUE(screen().isShown());
  const ViewAction a = screen().alertView(19, 0);
  EXPECT_EQ(*a.tutor, "null");
  EXPECT_TRUE(a.page);
  EXPECT_FALSE(screen().isShown());
  EXPECT_EQ(session().testStatus(), -1);
  // The exercise was never answered, yet it is kept when the test is abandoned.
  EXPECT_EQ(session().getExercises().size(), 1u);
  // It opens again in training.
  EXPECT_EQ(stateOf(main_->showTutor())["modus"], 0);
}

TEST_F(TutorViewTest, ListsCheckTheCurrentEntryAndSelectTheTopic) {
  main_->showTutor();
  session().setTopic(topicIndex(3, 1));
  json list = stateOf(screen().showTestLevelsList())["list"];
  ASSERT_TRUE(list.is_object());
  EXPECT_EQ(list["kind"], "levels");
  ASSERT_EQ(list["rows"].size(), 3u);
  EXPECT_EQ(list["rows"][1]["checked"], true);
  EXPECT_EQ(list["rows"][0]["checked"], false);
  EXPECT_EQ(list["rows"][2]["text"], "Hard");
  // A row of the other list, or past the end, changes nothing.
  screen().selectListRow("themes", 0);
  screen().selectListRow("levels", 3);
  EXPECT_EQ(session().getTopic(), topicIndex(3, 1));
  json s = stateOf(screen().selectListRow("levels", 2));
  EXPECT_EQ(session().getTopic(), topicIndex(3, 2));
  EXPECT_TRUE(s["list"].is_null());
  EXPECT_EQ(s["level"], "Hard");
  list = stateOf(screen().showTestTopicsList())["list"];
  ASSERT_EQ(list["rows"].size(), 7u);
  EXPECT_EQ(list["rows"][3]["checked"], true);
  EXPECT_EQ(list["width"], 320);
  EXPECT_EQ(list["rowHeight"], 44);
  screen().selectListRow("themes", 5);
  // Picking a theme keeps the level: the topic goes from theme 3, level 2 to theme 5, level 2.
  // Picking a level above kept the theme in the same way.
  EXPECT_EQ(session().getTopic(), topicIndex(5, 2));
  // The scores hide the topic buttons.
  EXPECT_EQ(stateOf(screen().changeModus(2))["topicButtons"], false);
}

TEST_F(TutorViewTest, TheSolutionOpensInTheSolverWithItsSteps) {
  main_->showTutor();
  link("TTRN");
  // A wrong answer is enough to make the solution available.
  answer(false);
  const size_t documents = World::getModels().size();
  const ViewAction a = link("TTRS");
  EXPECT_EQ(*a.tutor, "null");
  ASSERT_EQ(World::getModels().size(), documents + 1);
  // The exact text holds because this is the first exercise made, with made_ at 0; the last step
  // must then equal its right answer.
  EXPECT_EQ(text(World::getModel().getInitialSystem()), "2*x+3*x");
  EXPECT_TRUE(World::getModel().modelHasSteps());
  EXPECT_EQ(text(*World::getModel().getLastCleanSystem()), "5*x");
  EXPECT_FALSE(main_->isKeyboardVisible());
  EXPECT_EQ(World::getAppModus(), 1);
  EXPECT_TRUE(a.page);
}

TEST_F(TutorViewTest, AFailingTopicSaysSoInsteadOfHanging) {
  main_->showTutor();
  // Set after the tutor is open, so the request by TTRN is the one that gets no exercise. The
  // notice replaces it and nothing is stored.
  failing_ = true;
  const json s = stateOf(link("TTRN"));
  EXPECT_EQ(s["notice"]["message"], World::texts().getText("TUTOR_NO_EXERCISE"));
  EXPECT_TRUE(session().getExercises().empty());
}

TEST_F(TutorViewTest, TheExercisesSegmentListsTheTopicsExercisesAndOpensOne) {
  open("x+1");
  main_->showTutor();
  session().setTopic(topicIndex(1, 0));
  // Two exercises of one topic, "2*x+3*x" and then "2*x+4*x", so that the order of the rows can be
  // told from their text.
  link("TTRN");
  link("TTRN");
  screen().hideTutor();
  DocumentsController& list = main_->documents();
  ViewAction a = list.setSegment(1);
  ASSERT_TRUE(a.documents);
  EXPECT_EQ(a.documents->segment, 1);
  EXPECT_FALSE(a.documents->editable);
  EXPECT_EQ(a.documents->title, World::texts().getText("FORMULAS_EXERCISES"));
  ASSERT_TRUE(a.documents->exercises);
  EXPECT_EQ(a.documents->exercises->theme, "Binomial formulas");
  EXPECT_EQ(a.documents->exercises->levelIndex, 0);
  ASSERT_EQ(a.documents->rows.size(), 2u);
  // Editing is not offered here: deleting a row deletes no document.
  const size_t documents = World::getModels().size();
  list.deleteRow(0);
  EXPECT_EQ(World::getModels().size(), documents);
  // Another level: its own (empty) store.
  a = list.selectTopic("levels", 2);
  // The list and the tutor share one topic: choosing a level here changes the session's as well.
  EXPECT_EQ(session().getTopic(), topicIndex(1, 2));
  EXPECT_TRUE(a.documents->rows.empty());
  list.selectTopic("levels", 0);
  // Rows run from newest to oldest, so index 1 is the first exercise made. That it still opens
  // also shows that deleteRow(0) left both rows in place.
  a = list.didSelectRow(1);
  EXPECT_EQ(a.drawer, "none");
  ASSERT_EQ(World::getModels().size(), documents + 1);
  EXPECT_EQ(currentText(), "2*x+3*x");
  // Opening an exercise makes it a document, and the list returns to the documents segment with
  // its own title.
  EXPECT_EQ(a.documents->segment, 0);
  EXPECT_EQ(a.documents->title, World::texts().getText("FORMULAS_LABEL"));
  EXPECT_FALSE(a.documents->exercises);
}

}  // namespace
}  // namespace quillo

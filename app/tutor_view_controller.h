// The tutor screen: the page of the current mode, the mode switcher, the theme and level
// buttons with their lists, the confirmations before an unfinished test is abandoned and the
// view of a test just finished. Every action answers with the screen's state.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/view_action.h"
#include "base/random.h"
#include "tutor/tutor.h"

namespace quillo {

class MainViewController;

class TutorViewController {
 public:
  // Confirmations; the tag's last digit says what follows a cancelled test.
  static constexpr int kResetTrainingTag = 0;
  static constexpr int kCancelTestTag = 10;
  static constexpr int kCancelTestForScoresTag = 12;
  static constexpr int kCancelTestForThemesTag = 17;
  static constexpr int kCancelTestForLevelsTag = 18;
  static constexpr int kCancelTestToLeaveTag = 19;
  static constexpr int kResetScoresTag = 20;

  // Without a generator the engine makes the exercises.
  explicit TutorViewController(MainViewController& main, ExerciseGenerator generate = {});
  ~TutorViewController();

  // Replaces the generator of a session not made yet (tests).
  void setGenerator(ExerciseGenerator generate) { generate_ = std::move(generate); }
  // The session, made on first use.
  Tutor& tutor();
  bool isShown() const { return shown_; }

  // The bar's entry: the tutor in training mode.
  ViewAction showTutor();
  // A link of the tutor page (its last path component is the code).
  ViewAction webView(std::string_view request);
  // The switcher: 0 training, 1 test, 2 scores.
  ViewAction changeModus(int segment);
  // The answer to a confirmation: button 0 carries out its action, 1 dismisses it.
  ViewAction alertView(int tag, int buttonIndex);
  // Leaves the tutor for the solver; asks first during an unfinished test.
  ViewAction hideTutor();
  ViewAction showTestTopicsList();
  ViewAction showTestLevelsList();
  // A row of the list shown ("themes" or "levels"); another list or row changes nothing.
  ViewAction selectListRow(std::string_view list, int row);
  ViewAction closeList();
  // The test-complete view's "DONE" (or a tap beside its popover).
  ViewAction closeTestComplete();
  ViewAction showHelp();

  // The state as the browser gets it, as a JSON object text.
  std::string state();

 private:
  enum class List { kNone, kThemes, kLevels };

  bool testRunning();
  // The page and the state, with whatever else was collected.
  ViewAction updateTutorView();
  ViewAction confirm(int tag);
  ViewAction leave();
  ViewAction showList(List list);
  void showSolution();
  std::string html(bool finished);

  MainViewController& main_;
  ExerciseGenerator generate_;
  Random random_;
  std::unique_ptr<Tutor> tutor_;
  bool shown_ = false;
  List list_ = List::kNone;
  std::optional<int> alertTag_;
  bool complete_ = false;
  std::optional<std::string> notice_;
  // Said to screen readers with the next state: the verdict of the answer just given.
  std::optional<std::string> spoken_;
};

}  // namespace quillo

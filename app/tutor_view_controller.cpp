// The tutor screen's flows: links of its page, the switcher, the lists and confirmations.
#include "app/tutor_view_controller.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

#include "app/app_settings.h"
#include "app/event_log.h"
#include "app/main_view_controller.h"
#include "app/world.h"
#include "engine/rules/catalogue.h"
#include "engine/rules/model.h"
#include "render/html.h"
#include "tutor/generate.h"
#include "tutor/topics.h"

namespace quillo {

namespace {

using nlohmann::json;

// Sizes of the tablet's popovers, in points.
constexpr int kListWidth = 320;
constexpr int kListRowHeight = 44;
constexpr int kCompleteWidth = 480;
constexpr int kCompleteHeight = 600;

int32_t secondsNow() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<int32_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

// Accepts a number only if it fills the whole text: "3" gives 3, while "3x", an empty text and a
// value too large for int give none.
std::optional<int> toInt(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string text(const char* key) {
  return World::texts().getText(key);
}

// The four keys of a confirmation by its tag.
std::string alertPrefix(int tag) {
  // The ranges must match those in alertView(): below 10 resets training, 10 to 19 cancels a test,
  // the rest concerns the scores.
  if (tag < 10) return "TUTOR_ALERT_STAT_";
  if (tag < 20) return "TUTOR_ALERT_CANCEL_TEST_";
  return "TUTOR_ALERT_RESET_SCORES_";
}

// "73 %" with the trend's arrow; the row's own text when the list has no test of it.
json summaryJSON(const Summary& summary, bool tested) {
  // A row without a test has a null score, which differs from a tested row at 0 %. For tested rows
  // the text is rounded and the colour is not: 72.6 shows "73 %" but is coloured by 0.726.
  if (!tested) return json{{"text", text("TUTOR_NO_SCORE")}, {"trend", 0}, {"score", nullptr}};
  const int score = static_cast<int>(std::lround(summary.score));
  const char* arrow = summary.trend > 0 ? " \u2197" : summary.trend < 0 ? " \u2198" : "";
  return json{{"text", std::to_string(score) + " %" + arrow},
              {"trend", summary.trend},
              {"score", score},
              {"color",
               std::string(HTML::getResultColor(summary.score / 100, World::display().palette()))}};
}

// What the app makes exercises with: the engine of the run and the tutor's own random source.
ExerciseGenerator engineGenerator(Random& random) {
  // The random source is captured by reference and must outlive the returned function; the
  // controller passes its own member. The engine is fetched anew at each call, and the rule
  // catalogue is set only if the engine has none yet.
  return [&random](const std::vector<Template>& templates, std::string_view topic) {
    Engine& engine = World::engine();
    if (!engine.rules) engine.rules = &ruleCatalogue();
    ExerciseSource source{engine, templates, random, secondsNow};
    return genExercise(topic, source);
  };
}

}  // namespace

// An empty generator is allowed: tutor() then falls back to the engine's own.
TutorViewController::TutorViewController(MainViewController& main, ExerciseGenerator generate)
    : main_(main), generate_(std::move(generate)) {}

TutorViewController::~TutorViewController() = default;

// The Tutor is made at first use and kept, so closing the screen does not lose its state. The
// topic is set up once, directly after construction.
Tutor& TutorViewController::tutor() {
  if (!tutor_) {
    tutor_ = std::make_unique<Tutor>(
        TutorContext{World::files(), secondsNow, generate_ ? generate_ : engineGenerator(random_)});
    tutor_->lazyIniTopic();
  }
  return *tutor_;
}

// Status 0 in test mode is a test under way; webView() treats 1 as finished. The flows that would
// abandon a test ask this first and show a confirmation instead.
bool TutorViewController::testRunning() {
  return tutor().getModus() == Tutor::kTest && tutor().testStatus() == 0;
}

std::string TutorViewController::html(bool finished) {
  const RenderContext ctx{World::display(), World::texts(), "x", World::getDecimals()};
  const HTML page(ctx);
  return finished ? tutor().getTestFinishedHTML(page) : tutor().getHtml(page);
}

// Describes the whole screen each time. Keys that do not apply stay null, so a list or
// confirmation that is gone is reported as gone. Reading does not clear the notice or the spoken
// text; updateTutorView() does that.
std::string TutorViewController::state() {
  Tutor& t = tutor();
  const Texts& texts = World::texts();
  const int modus = t.getModus();
  json j = {{"title", text("GUI_Tutor")},
            {"modus", modus},
            {"segments", {text("TUTOR_TRAINING"), text("TUTOR_TEST"), text("TUTOR_SCORES")}},
            {"theme", t.getLocalizedTheme(texts)},
            {"level", t.getLocalizedLevel(texts)},
            {"themesLabel", text("TUTOR_THEMES")},
            {"levelsLabel", text("TUTOR_LEVELS")},
            {"topicButtons", modus != Tutor::kScores},
            {"close", text("DONE")},
            {"help", text("GUI_Help")},
            {"tablet", World::isIPad()},
            {"tool", nullptr},
            {"list", nullptr},
            {"confirm", nullptr},
            {"complete", nullptr},
            {"notice", nullptr},
            {"spoken", spoken_ ? json(*spoken_) : json(nullptr)}};
  // The tool's codes are the ones webView() handles. A finished test and the scores page get no
  // tool.
  if (modus == Tutor::kTraining) {
    j["tool"] = {{"label", text("TUTOR_RESET")}, {"code", "TTRR"}};
  } else if (modus == Tutor::kTest && t.testStatus() == 0) {
    j["tool"] = {{"label", text("TUTOR_CANCEL_TEST")}, {"code", "TTTC"}};
  }
  if (list_ != List::kNone) {
    const bool themes = list_ == List::kThemes;
    TestsStore& tests = t.tests();
    // Names and summaries are read with the same row index, so both must come in the same order
    // and the summaries must not be shorter.
    const std::vector<std::string> names =
        themes ? Tutor::getLocalizedThemes(texts) : Tutor::getLocalizedLevels(texts);
    const std::vector<Summary> summaries =
        themes ? tests.getThemeSummaries() : tests.getLevelSummaries(t.getTopic());
    json rows = json::array();
    for (size_t r = 0; r < names.size(); ++r) {
      const int row = static_cast<int>(r);
      // A theme counts as tested if it has any test. A level is looked up by the file name of its
      // topic, which combines the current theme with this row.
      const bool tested =
          themes ? tests.anyTest(row)
                 : tests.getAddedTests().contains(topicFileName(topicIndex(t.getTheme(), row)));
      rows.push_back({{"text", names[r]},
                      {"summary", summaryJSON(summaries[r], tested)},
                      {"checked", row == (themes ? t.getTheme() : t.getLevel())}});
    }
    j["list"] = {{"kind", themes ? "themes" : "levels"},
                 {"title", text(themes ? "TUTOR_THEMES" : "TUTOR_LEVELS")},
                 {"rows", rows},
                 {"popover", World::isIPad()},
                 {"width", kListWidth},
                 {"rowHeight", kListRowHeight},
                 {"back", text("DONE")}};
  }
  if (alertTag_) {
    const std::string prefix = alertPrefix(*alertTag_);
    j["confirm"] = {{"tag", *alertTag_},
                    {"title", texts.getText(prefix + "TITLE")},
                    {"message", texts.getText(prefix + "MESSAGE")},
                    {"buttons", {texts.getText(prefix + "CANCEL"), texts.getText(prefix + "OK")}}};
  }
  if (complete_) {
    j["complete"] = {{"title", text("TUTOR_TEST_END_TITLE")},
                     {"popover", World::isIPad()},
                     {"width", kCompleteWidth},
                     {"height", kCompleteHeight},
                     {"done", text("DONE")}};
  }
  if (notice_) j["notice"] = {{"message", *notice_}, {"button", text("OK")}};
  // The replace handler puts a substitute character in place of invalid UTF-8; the default handler
  // would throw and the screen would get no state.
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// For changes that affect the page itself; flows that just open or close something send state()
// alone. The notice and the spoken text are cleared after state() has read them, so each goes out
// once.
ViewAction TutorViewController::updateTutorView() {
  ViewAction& out = main_.pending();
  out.tutorPage = html(false);
  if (complete_) out.tutorFinished = html(true);
  out.tutor = state();
  notice_.reset();
  spoken_.reset();
  return main_.finish();
}

// --- Entering and leaving ---

ViewAction TutorViewController::showTutor() {
  // Lists, confirmations and the result sheet left from an earlier visit are dropped, so the
  // screen opens without anything on top.
  EventLog::logEvent("GUI_Tutor");
  main_.pending().hidePopovers = true;
  shown_ = true;
  list_ = List::kNone;
  alertTag_.reset();
  complete_ = false;
  // The view starts in training; a finished test waits on the test page until a new one.
  tutor().setViewTraining();
  return updateTutorView();
}

// Resets what lies over the page but leaves the Tutor itself as it is. The main page is requested
// again because showSolution() may have put a new calculation on it.
ViewAction TutorViewController::leave() {
  shown_ = false;
  list_ = List::kNone;
  alertTag_.reset();
  complete_ = false;
  World::setAppModus(1);
  main_.setNeedsPage();
  main_.pending().tutor = "null";
  return main_.finish();
}

ViewAction TutorViewController::hideTutor() {
  // A running test turns leaving into a question; alertView() calls leave() once it is confirmed.
  if (testRunning()) return confirm(kCancelTestToLeaveTag);
  return leave();
}

// --- Links ---

void TutorViewController::showSolution() {
  Tutor& t = tutor();
  const TermPtr term = t.actionTrainingShow();
  if (!term) return;
  // A copy, so the comparison below does not depend on the tutor's list. The term returned above
  // is the sign that there is an exercise at the front.
  const Exercise exercise = t.getExercises().front();
  const std::vector<std::string> rules = t.getMainRules();
  // The exercise has to be in the model before its rules can be tried on it.
  World::TutorShowSolution(term);
  // The exercise does not record which of its topic's rules made it: the one whose result is
  // the right answer is shown, else the topic's usual one.
  const std::string& right = exercise.answers[static_cast<size_t>(exercise.rightAnswer)];
  bool shown = false;
  for (const std::string& rule : rules) {
    // A rule that does not apply is passed over. One that applies is judged by comparing its
    // result's text with the right answer.
    if (!World::prop(rule)) continue;
    const TermPtr result = World::getModel().getLastCleanSystem();
    shown = result && result->termToText() == right;
    if (shown) break;
    // Takes the failed attempt back, so the next rule starts from the exercise and not from this
    // result.
    World::deleteAllSteps();
  }
  // No rule gave the right answer and the attempts are undone, so the first rule is applied
  // without a check.
  if (!shown && !rules.empty()) World::prop(rules.front());
  main_.showHideKeyboard();
}

ViewAction TutorViewController::webView(std::string_view request) {
  const std::string code(lastPathComponent(request));
  // A code may carry an argument after two underscores: "TTA__2" is answer 2. Without them find
  // gives npos, and substr then takes the whole code.
  const size_t split = code.find("__");
  const std::string first = code.substr(0, split);
  EventLog::logEvent("TUTOR_" + first);
  Tutor& t = tutor();
  if (first == "TTA") {
    const std::optional<int> index =
        split == std::string::npos ? std::nullopt : toInt(std::string_view(code).substr(split + 2));
    // A missing or malformed number, or an answer the tutor does not take, just draws the page
    // again without a verdict.
    if (index && t.actionAnswer(*index)) {
      // In a test the answered exercise is read from the front of the test's list, in training
      // from the tutor's last exercise. The null checks cover an empty list.
      const Test* test =
          t.getModus() == Tutor::kTest && t.currentTest() ? &*t.currentTest() : nullptr;
      const Exercise* x = test ? (test->exercises.empty() ? nullptr : &test->exercises.front())
                               : t.getLastExercise();
      if (x) spoken_ = text(x->right() ? "TUTOR_RIGHT_ANSWER" : "TUTOR_WRONG_ANSWER");
      // Checked after the answer has been counted, since that answer may be the one that ends the
      // test.
      if (t.getModus() == Tutor::kTest && t.testStatus() == 1) complete_ = true;
    }
  } else if (first == "TTRN") {
    if (!t.actionTrainingNext()) notice_ = text("TUTOR_NO_EXERCISE");
  } else if (first == "TTRS") {
    // The solution stands on the main page, so the tutor closes even when there was nothing to
    // show.
    showSolution();
    return leave();
  } else if (first == "TTRR") {
    return confirm(kResetTrainingTag);
  } else if (first == "TTTN") {
    if (!t.actionTestNext()) notice_ = text("TUTOR_NO_EXERCISE");
  } else if (first == "TTTC") {
    return confirm(kCancelTestTag);
  } else if (first == "TTTW") {
    t.setViewTest();
  } else if (first == "TTSR") {
    return confirm(kResetScoresTag);
  } else if (first != "TTRH") {
    // Not a tutor link: nothing changes.
    main_.pending().tutor = state();
    return main_.finish();
  }
  return updateTutorView();
}

// --- Switcher, lists, confirmations ---

ViewAction TutorViewController::changeModus(int segment) {
  // Leaving a running test by the switcher asks first and changes no mode, so the state sent back
  // still names the test. Choosing the test segment during a test just closes an open list.
  Tutor& t = tutor();
  list_ = List::kNone;
  if (segment == Tutor::kTraining) {
    if (testRunning()) return confirm(kCancelTestTag);
    t.setViewTraining();
  } else if (segment == Tutor::kTest) {
    if (!testRunning()) t.setViewTest();
  } else if (segment == Tutor::kScores) {
    if (testRunning()) return confirm(kCancelTestForScoresTag);
    t.setViewScores();
  }
  return updateTutorView();
}

// Nothing is done yet: the tag is remembered and goes out with the state, and the action waits for
// alertView().
ViewAction TutorViewController::confirm(int tag) {
  alertTag_ = tag;
  main_.pending().tutor = state();
  return main_.finish();
}

ViewAction TutorViewController::alertView(int tag, int buttonIndex) {
  // Only the confirmation shown is answered, once.
  if (!alertTag_ || *alertTag_ != tag) {
    main_.pending().tutor = state();
    return main_.finish();
  }
  // Cleared before acting, so the state sent afterwards no longer holds the question and a
  // repeated answer is ignored.
  alertTag_.reset();
  if (buttonIndex != 0) return updateTutorView();
  Tutor& t = tutor();
  if (tag < 10) {
    t.actionTrainingReset();
  } else if (tag < 20) {
    t.actionTestCancel();
    // The test is cancelled by now, and the last digit tells where the user was heading. Tag 17
    // opens the test view with the list of themes, 12 the scores, and 19 leaves the tutor.
    switch (tag % 10) {
      case 0:
        t.setViewTraining();
        break;
      case 2:
        t.setViewScores();
        break;
      case 7:
        t.setViewTest();
        list_ = List::kThemes;
        break;
      case 8:
        t.setViewTest();
        list_ = List::kLevels;
        break;
      case 9:
        return leave();
      default:
        break;
    }
  }
  // Resetting the scores keeps every stored test: the page is shown again.
  return updateTutorView();
}

ViewAction TutorViewController::showList(List list) {
  list_ = list;
  main_.pending().tutor = state();
  return main_.finish();
}

ViewAction TutorViewController::showTestTopicsList() {
  if (testRunning()) return confirm(kCancelTestForThemesTag);
  return showList(List::kThemes);
}

ViewAction TutorViewController::showTestLevelsList() {
  if (testRunning()) return confirm(kCancelTestForLevelsTag);
  return showList(List::kLevels);
}

ViewAction TutorViewController::selectListRow(std::string_view list, int row) {
  Tutor& t = tutor();
  // A row counts only if its list is the one open now. A late tap on a closed list, or a row out
  // of range, gets the current state back and changes nothing.
  const bool themes = list == "themes" && list_ == List::kThemes;
  const bool levels = list == "levels" && list_ == List::kLevels;
  if ((!themes && !levels) || row < 0 || row >= (themes ? kThemeCount : kLevelCount)) {
    main_.pending().tutor = state();
    return main_.finish();
  }
  list_ = List::kNone;
  // A topic is a theme and a level together: choosing one keeps the other. Row 2 of the levels
  // gives level 2 of the current theme.
  t.setTopic(themes ? topicIndex(row, t.getLevel()) : topicIndex(t.getTheme(), row));
  return updateTutorView();
}

ViewAction TutorViewController::closeList() {
  list_ = List::kNone;
  main_.pending().tutor = state();
  return main_.finish();
}

// Closes just the result sheet; the finished test and its page stay as they are.
ViewAction TutorViewController::closeTestComplete() {
  complete_ = false;
  main_.pending().tutor = state();
  return main_.finish();
}

ViewAction TutorViewController::showHelp() {
  EventLog::logEvent("GUI_Help");
  main_.showDefinition("HELP_TUTOR_VIEW");
  return main_.finish();
}

}  // namespace quillo

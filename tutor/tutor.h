// The tutor's session: the current topic and mode, the running test, the current topic's
// exercise store, the templates and the stored tests, with the actions of training, test and
// scores and the page of each mode. The app owns one per run and passes in what it needs.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/term/term.h"
#include "render/html.h"
#include "storage/data_files.h"
#include "storage/texts.h"
#include "tutor/exercise.h"
#include "tutor/exercise_store.h"
#include "tutor/template.h"
#include "tutor/test.h"
#include "tutor/tests_store.h"
#include "tutor/topics.h"

namespace quillo {

// One attempt at a new exercise of a topic (its file name) from the templates; none when the
// attempt failed.
using ExerciseGenerator =
    std::function<std::optional<Exercise>(const std::vector<Template>&, std::string_view topic)>;

struct TutorContext {
  DataFiles& files;
  // Now, in whole seconds since 1970-01-01 UTC.
  std::function<int32_t()> now;
  ExerciseGenerator generate;
};

class Tutor {
 public:
  enum Modus { kTraining = 0, kTest = 1, kScores = 2 };
  // Attempts at one exercise before the topic counts as failing: generation draws a fresh
  // template each time, so a topic that fails this often is broken, and must not hang the app.
  static constexpr int kGenerateAttempts = 50;

  explicit Tutor(TutorContext context);

  // --- Topic ---------------------------------------------------------------------
  // Selects topic 0 on first use.
  void lazyIniTopic();
  int getTopic();
  int getTheme() { return themeOfTopic(getTopic()); }
  int getLevel() { return levelOfTopic(getTopic()); }
  // Another topic reloads its exercise store and, in test mode, starts a new test of it. An
  // index outside the 21 topics changes nothing.
  void setTopic(int topic);
  std::string getTopicFileName();
  // The theme's length at HARD, times 1.5 at MEDIUM and 2 at EASY, truncated.
  static int getTestLength(int topic);
  int getTestLength() { return getTestLength(getTopic()); }

  std::string getLocalizedTheme(const Texts& texts);
  std::string getLocalizedLevel(const Texts& texts);
  static std::vector<std::string> getLocalizedThemes(const Texts& texts);
  static std::vector<std::string> getLocalizedLevels(const Texts& texts);
  static std::string getLocalizedThemeLevel(const Texts& texts, std::string_view themeOrLevel);

  // --- Stores --------------------------------------------------------------------
  const std::vector<Template>& getTemplates();
  // The main rules of the current topic's templates, the most used first.
  std::vector<std::string> getMainRules();
  std::vector<Exercise>& getExercises(bool reload = false);
  bool storeExercises();
  // The newest exercise of the store that still counts; none.
  Exercise* getLastExercise();
  // Selects the topic and gives the terms of its stored exercises, newest first.
  std::vector<TermPtr> getTerms(int topic);
  TestsStore& tests() { return tests_; }

  // --- Modes ---------------------------------------------------------------------
  int getModus() const { return modus_; }
  void setViewTraining() { modus_ = kTraining; }
  // Test mode with a new test of the current topic.
  void setViewTest();
  void setViewScores() { modus_ = kScores; }

  // --- Actions -------------------------------------------------------------------
  // The answer to the exercise shown (training: the newest that counts; test: the test's
  // newest). An answered exercise keeps its first answer: false then, and for an index
  // outside its answers. A test answered to its end is stored with its exercises.
  bool actionAnswer(int index);
  // A new exercise in front of the store, which is written; false when every attempt failed.
  bool actionTrainingNext();
  // The newest exercise as a term for the solver; none without one.
  TermPtr actionTrainingShow();
  // Answered exercises stop counting; unanswered ones stay.
  void actionTrainingReset();
  // A new exercise in front of the running test; false without a test or when every
  // attempt failed.
  bool actionTestNext();
  // The running test's exercises go into the store and the test is dropped.
  void actionTestCancel();
  // -1, 0 or 1 of the running test; -1 without one.
  int testStatus() const;
  // The running test's exercises in front of the store, newest first; once per test.
  void transferExercises();
  const std::optional<Test>& currentTest() const { return test_; }

  // --- Pages ---------------------------------------------------------------------
  // The complete page of the current mode.
  std::string getHtml(const HTML& html);
  std::string getTrainingHtml(const HTML& html);
  std::string getTestHtml(const HTML& html);
  // A complete page: the end of the test and its progress.
  std::string getTestFinishedHTML(const HTML& html);
  std::string getScoresHtml(const HTML& html);

 private:
  std::optional<Exercise> generate();
  void answer(Exercise& exercise, int index) const;

  TutorContext context_;
  int topic_ = -1;
  int modus_ = kTraining;
  std::optional<Test> test_;
  bool transferred_ = false;
  std::optional<ExerciseStore> store_;
  std::optional<std::vector<Template>> templates_;
  TestsStore tests_;
};

}  // namespace quillo

/*
 * Runs the tutor session: it picks exercises for the current topic, records answers and builds the
 * page of the current mode. Templates and the exercise store are created on first use, and the
 * store belongs to one topic, so a topic change discards it. Training works directly on the store,
 * while a test collects its exercises in test_ and hands them over once, when it finishes or is
 * cancelled. Finished tests also go to tests_, which feeds the scores page.
 */
#include "tutor/tutor.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

#include "storage/io.h"
#include "tutor/scores_page.h"
#include "tutor/topics.h"
#include "tutor/tutor_pages.h"

namespace quillo {

namespace {

// The templates that pass their check; a skipped one goes to the log, the tutor goes on.
std::vector<Template> loadTemplates(const DataFiles& files) {
  const std::optional<std::string> text = files.loadResource("templates", "xml");
  IO::assertTrue(text.has_value(), "the templates resource is missing");
  if (!text) return {};
  std::vector<std::string> rejected;
  std::vector<Template> templates = Template::xmlToTemplates(*text, &rejected);
  for (const std::string& problem : rejected) IO::assertTrue(false, "template skipped: " + problem);
  return templates;
}

}  // namespace

// Members initialise in declaration order, so context_ is in place before tests_ takes the files
// from it.
Tutor::Tutor(TutorContext context) : context_(std::move(context)), tests_(context_.files) {}

// --- Topic ---

void Tutor::lazyIniTopic() {
  if (topic_ < 0) topic_ = 0;
}

int Tutor::getTopic() {
  lazyIniTopic();
  return topic_;
}

void Tutor::setTopic(int topic) {
  // getTopic() turns an unset topic into 0 first, so choosing 0 in a fresh session returns here.
  if (topic < 0 || topic >= kTopicCount || topic == getTopic()) return;
  topic_ = topic;
  // topic_ is already changed, because the new store takes its name from it. References and
  // pointers into the old store's exercises end here.
  store_.reset();
  getExercises(true);
  if (modus_ == kTest) setViewTest();
}

std::string Tutor::getTopicFileName() {
  return topicFileName(getTopic());
}

int Tutor::getTestLength(int topic) {
  const int hard = hardTestLength(themeOfTopic(topic));
  switch (levelOfTopic(topic)) {
    case 0:
      return hard * 2;
    case 1:
      // Multiplying first keeps the half: a hard length of 5 gives 15 / 2 = 7, whereas 3 / 2 alone
      // would be 1.
      return hard * 3 / 2;
    default:
      return hard;
  }
}

std::string Tutor::getLocalizedThemeLevel(const Texts& texts, std::string_view themeOrLevel) {
  return texts.getText(displayKey(themeOrLevel));
}

std::string Tutor::getLocalizedTheme(const Texts& texts) {
  return getLocalizedThemeLevel(texts, getThemes()[static_cast<size_t>(getTheme())]);
}

std::string Tutor::getLocalizedLevel(const Texts& texts) {
  return getLocalizedThemeLevel(texts, getLevels()[static_cast<size_t>(getLevel())]);
}

std::vector<std::string> Tutor::getLocalizedThemes(const Texts& texts) {
  std::vector<std::string> out;
  for (const std::string& theme : getThemes()) out.push_back(getLocalizedThemeLevel(texts, theme));
  return out;
}

std::vector<std::string> Tutor::getLocalizedLevels(const Texts& texts) {
  std::vector<std::string> out;
  for (const std::string& level : getLevels()) out.push_back(getLocalizedThemeLevel(texts, level));
  return out;
}

// --- Stores ---

const std::vector<Template>& Tutor::getTemplates() {
  if (!templates_) templates_ = loadTemplates(context_.files);
  return *templates_;
}

std::vector<std::string> Tutor::getMainRules() {
  const std::string topic = getTopicFileName();
  std::vector<std::pair<std::string, int>> counted;
  for (const Template& t : getTemplates()) {
    if (t.topicText != topic || t.mainRule.empty()) continue;
    // Counts sit in a list in order of first appearance; together with the stable sort, rules used
    // equally often keep the order of the templates.
    auto it = std::find_if(counted.begin(), counted.end(),
                           [&t](const auto& entry) { return entry.first == t.mainRule; });
    if (it == counted.end()) {
      counted.emplace_back(t.mainRule, 1);
    } else {
      ++it->second;
    }
  }
  std::stable_sort(counted.begin(), counted.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<std::string> rules;
  for (auto& entry : counted) rules.push_back(std::move(entry.first));
  return rules;
}

std::vector<Exercise>& Tutor::getExercises(bool reload) {
  if (!store_) {
    // A fresh store has read nothing yet, so the reload is forced whatever the caller asked for.
    store_.emplace(context_.files, getTopicFileName());
    reload = true;
  }
  return store_->getExercises(reload);
}

bool Tutor::storeExercises() {
  // Makes sure store_ exists before it is dereferenced.
  getExercises();
  return store_->storeExercises();
}

Exercise* Tutor::getLastExercise() {
  for (Exercise& exercise : getExercises()) {
    // The pointer leads into the store's vector, so inserting an exercise or changing the topic
    // invalidates it.
    if (exercise.counts) return &exercise;
  }
  return nullptr;
}

std::vector<TermPtr> Tutor::getTerms(int topic) {
  setTopic(topic);
  std::vector<TermPtr> terms;
  for (const Exercise& exercise : getExercises()) {
    // Texts that give no term are skipped, so the result can be shorter than the store.
    if (TermPtr term = Term::textToTerm(exercise.text)) terms.push_back(std::move(term));
  }
  return terms;
}

// --- Modes ---

void Tutor::setViewTest() {
  modus_ = kTest;
  test_ = Test::initTest(getTestLength(), getTopicFileName(), context_.now());
  // Lets the new test hand over its own exercises, even if the previous one already did.
  transferred_ = false;
}

// --- Actions ---

std::optional<Exercise> Tutor::generate() {
  const std::vector<Template>& templates = getTemplates();
  const std::string topic = getTopicFileName();
  for (int attempt = 0; attempt < kGenerateAttempts; ++attempt) {
    // The first success ends the loop; the log entry below is reached only after all attempts
    // fail.
    if (std::optional<Exercise> exercise = context_.generate(templates, topic)) return exercise;
  }
  IO::assertTrue(false, "no exercise could be made for " + topic);
  return std::nullopt;
}

void Tutor::answer(Exercise& exercise, int index) const {
  exercise.givenAnswer = index;
  // The subtraction runs in 64 bits, and a clock set back gives 0 instead of a negative time,
  // which pointsFor() could not take.
  const int64_t seconds = static_cast<int64_t>(context_.now()) - exercise.date;
  exercise.time = static_cast<int>(std::clamp<int64_t>(seconds, 0, INT32_MAX));
}

bool Tutor::actionAnswer(int index) {
  Exercise* exercise = nullptr;
  if (modus_ == kTraining) {
    exercise = getLastExercise();
  } else if (modus_ == kTest && test_ && !test_->exercises.empty()) {
    exercise = &test_->exercises.front();
  }
  // A page shown twice, or an old one, must not answer again or count twice.
  if (!exercise || exercise->answered() || index < 0 ||
      index >= static_cast<int>(exercise->answers.size())) {
    return false;
  }
  answer(*exercise, index);
  if (modus_ == kTraining) {
    // The answer was written into the store's own element, so saving the store is enough.
    storeExercises();
    return true;
  }
  test_->countAnswer();
  if (test_->status() == 1) {
    // addTest() gets a copy and strips the exercises from that, so test_ still has them for the
    // transfer and the finished page.
    tests_.addTest(*test_);
    transferExercises();
  }
  return true;
}

bool Tutor::actionTrainingNext() {
  // Generated before the store is touched, so a failure leaves it unchanged.
  std::optional<Exercise> exercise = generate();
  if (!exercise) return false;
  std::vector<Exercise>& exercises = getExercises();
  exercises.insert(exercises.begin(), std::move(*exercise));
  storeExercises();
  return true;
}

TermPtr Tutor::actionTrainingShow() {
  const std::vector<Exercise>& exercises = getExercises();
  // Takes the front exercise whether or not it still counts, unlike getLastExercise().
  if (exercises.empty()) return nullptr;
  return Term::textToTerm(exercises.front().text);
}

void Tutor::actionTrainingReset() {
  for (Exercise& exercise : getExercises()) {
    // Exercises stay in the store and only lose their flag, after which getLastExercise() passes
    // over them.
    if (exercise.answered()) exercise.counts = false;
  }
  storeExercises();
}

bool Tutor::actionTestNext() {
  // A finished test accepts no more exercises, as its result is already recorded.
  if (!test_ || test_->status() == 1) return false;
  std::optional<Exercise> exercise = generate();
  if (!exercise) return false;
  test_->exercises.insert(test_->exercises.begin(), std::move(*exercise));
  return true;
}

void Tutor::actionTestCancel() {
  // Must come before the reset, since it reads test_. After a finished test it does nothing, so no
  // exercise is stored twice.
  transferExercises();
  test_.reset();
}

int Tutor::testStatus() const {
  return test_ ? test_->status() : -1;
}

void Tutor::transferExercises() {
  // A finished test stays on its page with its exercises; they go into the store once.
  if (!test_ || transferred_) return;
  transferred_ = true;
  if (test_->exercises.empty()) return;
  std::vector<Exercise>& exercises = getExercises();
  // Both lists are newest first, so inserting the block at the front keeps that order.
  exercises.insert(exercises.begin(), test_->exercises.begin(), test_->exercises.end());
  storeExercises();
}

// --- Pages ---

std::string Tutor::getTrainingHtml(const HTML& html) {
  return trainingHtml(html, getLastExercise());
}

std::string Tutor::getTestHtml(const HTML& html) {
  // Without a test this starts one, which also switches the session to test mode.
  if (!test_) setViewTest();
  return testHtml(html, *test_);
}

std::string Tutor::getTestFinishedHTML(const HTML& html) {
  if (!test_) return html.css("");
  // Applies css() itself, while the test, training and scores pages get it in getHtml().
  return html.css(testFinishedHtml(html, *test_));
}

std::string Tutor::getScoresHtml(const HTML& html) {
  // The qualifier is needed: inside the class the member of the same name hides the free function.
  return quillo::getScoresHtml(html, tests_);
}

std::string Tutor::getHtml(const HTML& html) {
  switch (modus_) {
    case kTest:
      return html.css(getTestHtml(html));
    case kScores:
      return html.css(getScoresHtml(html));
    default:
      return html.css(getTrainingHtml(html));
  }
}

}  // namespace quillo

/*
 * Makes an exercise by solving a filled-in template and altering copies of its solution.
 * drawExercise repeats genExercise until an attempt succeeds. genExercise reads the text into a
 * term, applies the preparing rules, keeps the outcome as the question and lets genResult turn the
 * same term into the right answer; genAnswer then appends the wrong ones, filtered by isShowable
 * and isNotInTerms. The term is changed in place throughout, so the order of these steps matters.
 */
#include "tutor/generate.h"

#include <exception>

#include "engine/equations/probe.h"
#include "engine/rules/driver.h"
#include "storage/texts.h"
#include "tutor/variant.h"

namespace quillo {

namespace {

// A wrong answer must read back as it is shown, and carry no error mark that would give
// it away.
bool isShowable(Term& candidate, EngineContext& cx) {
  const ReadResult read = Term::readText(candidate.termToText());
  if (!read) return false;
  return read.term->checkMathDeep(cx.getUnknown()).isOK();
}

}  // namespace

std::string exerciseTask(const Texts& texts, const ExerciseOrigin& origin) {
  std::string task = texts.getText(origin.mainRule, false);
  // Only the first placeholder is replaced, and a text without one is returned as it stands.
  if (const size_t at = task.find("%@"); at != std::string::npos)
    task.replace(at, 2, origin.unknown);
  return task;
}

bool genResult(Term& term, const Rule& rule, EngineContext& cx) {
  cx.engine.time.resetTime();
  cx.setTempUnknown(term.determineUnknown());
  if (term.isSystem()) {
    // Each member is solved for its own unknown; one that stays unsolved spoils the result.
    bool solved = true;
    // genResult stands to the left of && so that the members after a failed one are still
    // transformed.
    for (const TermPtr& member : term._operands) solved = genResult(*member, rule, cx) && solved;
    // Each member's call ended by clearing the temporary unknown, so it is set again before the
    // whole system is checked.
    cx.setTempUnknown(term.determineUnknown());
    if (!solved) {
      cx.setTempUnknown(std::nullopt);
      return false;
    }
  } else {
    transformTerm(term, rule, nullptr, 0, false, false, cx);
    // The rule may have turned a single equation into a system, whose members then have to be
    // solved one by one.
    if (term.isSystem()) return genResult(term, rule, cx);
    if (term.isEquation() && !isSolved(term)) {
      cx.setTempUnknown(std::nullopt);
      return false;
    }
  }
  term.checkMathDeep(cx.getUnknown());
  cx.setTempUnknown(std::nullopt);
  return term.isOK();
}

bool isNotInTerms(const std::vector<TermPtr>& terms, Term& term, EngineContext& cx) {
  const std::string text = term.termToText();
  for (const TermPtr& listed : terms) {
    // Equal texts are refused before isSameAnswer is asked, so no two answers look alike.
    if (listed->termToText() == text || isSameAnswer(*listed, term, cx)) return false;
  }
  return true;
}

bool genAnswer(std::vector<TermPtr>& answers, EngineContext& cx, Random& random) {
  if (answers.empty()) return false;
  for (int tries = 0; tries < 20; ++tries) {
    // Each try starts from a fresh copy of the right answer, so alterations do not pile up over
    // failed tries.
    TermPtr candidate = answers.front()->copyTerm();
    genMultipleChoiceVariant(*candidate, cx, random);
    if (isShowable(*candidate, cx) && isNotInTerms(answers, *candidate, cx)) {
      answers.push_back(std::move(candidate));
      return true;
    }
  }
  return false;
}

std::optional<Exercise> genExercise(std::string_view topic, ExerciseSource& source,
                                    ExerciseOrigin* origin) {
  const std::optional<Template> chosen =
      Template::genExerciseTextFromTemplate(source.templates, topic, source.random);
  const RuleBook* book = source.engine.rules;
  if (!chosen || !book) return std::nullopt;
  Exercise exercise;
  exercise.text = chosen->concreteExercise;
  exercise.date = source.now ? source.now() : 0;
  exercise.time = -1;
  exercise.givenAnswer = -1;
  exercise.counts = true;

  TimeLimit::Budget budget(source.engine.time, source.attemptSeconds);
  std::vector<std::string> texts;
  try {
    const ReadResult read = Term::readText(exercise.text);
    if (!read) return std::nullopt;
    Term& term = *read.term;
    const std::string unknown = term.determineUnknown();
    EngineContext cx(source.engine, unknown);
    for (const std::string& name : chosen->rules) {
      if (name.empty()) continue;
      const RulePtr rule = book->getRule(name);
      if (!rule) return std::nullopt;
      source.engine.time.resetTime();
      transformTerm(term, *rule, nullptr, 0, true, false, cx);
    }
    // The question is the prepared term.
    exercise.text = term.termToText();
    const RulePtr mainRule = book->getRule(chosen->mainRule);
    // genResult overwrites the term, which is why the question's text was taken from it
    // beforehand.
    if (!mainRule || !genResult(term, *mainRule, cx)) return std::nullopt;
    // This is the term genResult has just solved, so the right answer stands first, where
    // genAnswer looks for it.
    std::vector<TermPtr> answers{read.term};
    while (answers.size() < static_cast<size_t>(Exercise::kAnswerCount)) {
      if (!genAnswer(answers, cx, source.random)) return std::nullopt;
    }
    for (const TermPtr& answer : answers) texts.push_back(answer->termToText());
    // Filled in only once all four answers exist, so an attempt that fails earlier leaves the
    // caller's origin alone.
    if (origin) *origin = {chosen->mainRule, unknown};
  } catch (const std::exception&) {
    // The time-out, or any other failure of the engine: this attempt gives nothing.
    return std::nullopt;
  }
  // The right answer goes to a random place; the wrong ones keep their order.
  exercise.rightAnswer = static_cast<int>(source.random.below(Exercise::kAnswerCount));
  // With rightAnswer 2 the texts R, W1, W2, W3 become W1, W2, R, W3.
  std::string right = std::move(texts.front());
  texts.erase(texts.begin());
  texts.insert(texts.begin() + exercise.rightAnswer, std::move(right));
  exercise.answers = std::move(texts);
  return exercise;
}

std::optional<Exercise> drawExercise(std::string_view topic, ExerciseSource& source,
                                     ExerciseOrigin* origin, int attempts) {
  bool known = false;
  // A topic without templates is refused up front, since every attempt at it would fail.
  for (const Template& t : source.templates) known = known || t.topicText == topic;
  if (!known) return std::nullopt;
  for (int i = 0; i < attempts; ++i) {
    if (std::optional<Exercise> exercise = genExercise(topic, source, origin)) return exercise;
  }
  return std::nullopt;
}

}  // namespace quillo

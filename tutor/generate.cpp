#include "tutor/generate.h"

#include <algorithm>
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

// A polynomial and one fraction beside it, as a quotient with its remainder is written.
bool isQuotientForm(const Term& t) {
  if (t._type != TermType::Sum || t.opCount() < 2) return false;
  int fractions = 0;
  for (const TermPtr& o : t._operands) fractions += o->_type == TermType::Fraction ? 1 : 0;
  return fractions == 1;
}

// Normalised whole, a quotient with its remainder would become one merged fraction, which an
// expensive division would then have to undo: the polynomial and the fraction are normalised
// each on its own and put side by side again.
void normalizeQuotientForm(Term& term, EngineContext& cx) {
  TermList polynomial;
  TermPtr fraction;
  for (const TermPtr& o : term._operands) {
    if (o->_type == TermType::Fraction)
      fraction = o;
    else
      polynomial.push_back(o);
  }
  TermPtr front = polynomial.size() == 1 ? polynomial.front()
                                         : Term::initFunc(TermType::Sum, 1, std::move(polynomial));
  front->resetLazyTypes();
  normalizeVariant(*front, cx);
  normalizeVariant(*fraction, cx);
  const int32_t sign = term._sign;
  TermPtr sum = Term::initOp2(TermType::Sum, sign, front, fraction);
  term.takeContent(*sum);
  // A polynomial part that is a sum stands beside the fraction, not in brackets.
  term.transformTermTrivial();
}

}  // namespace

std::string exerciseTask(const Texts& texts, const ExerciseOrigin& origin) {
  std::string task = texts.getText(origin.mainRule, false);
  if (const size_t at = task.find("%@"); at != std::string::npos)
    task.replace(at, 2, origin.unknown);
  return task;
}

std::vector<std::string> placeRightAnswer(std::vector<std::string> generated, int right) {
  if (generated.empty()) return generated;
  const size_t at = std::min(static_cast<size_t>(std::max(right, 0)), generated.size() - 1);
  std::string first = std::move(generated.front());
  generated.erase(generated.begin());
  generated.insert(generated.begin() + static_cast<std::ptrdiff_t>(at), std::move(first));
  return generated;
}

bool genResult(Term& term, const Rule& rule, EngineContext& cx) {
  cx.engine.time.resetTime();
  cx.setTempUnknown(term.determineUnknown());
  if (term.isSystem()) {
    // Each member is solved for its own unknown; one that stays unsolved spoils the result.
    bool solved = true;
    for (const TermPtr& member : term._operands) solved = genResult(*member, rule, cx) && solved;
    cx.setTempUnknown(term.determineUnknown());
    if (!solved) {
      cx.setTempUnknown(std::nullopt);
      return false;
    }
  } else {
    transformTerm(term, rule, nullptr, 0, false, false, cx);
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
    if (listed->termToText() == text || isSameAnswer(*listed, term, cx)) return false;
  }
  return true;
}

std::vector<TermType> answerForm(const Term& answer) {
  std::vector<TermType> form;
  const std::vector<const Term*> equations = getEquations(answer);
  if (equations.empty()) form.push_back(answer._type);
  for (const Term* equation : equations) {
    form.push_back(equation->_operands.size() > 1 ? equation->_operands[1]->_type
                                                  : equation->_type);
  }
  return form;
}

bool genAnswer(std::vector<TermPtr>& answers, EngineContext& cx, Random& random,
               const Rule* mainRule) {
  constexpr int kFormTries = 5;
  if (answers.empty()) return false;
  // An answer in another form than the right one gives the right one away.
  const std::vector<TermType> rightForm = answerForm(*answers.front());
  const bool rework = mainRule && !answers.front()->isEquation() && !answers.front()->isSystem();
  TermPtr otherForm;
  for (int tries = 0; tries < 20; ++tries) {
    // A few tries look for the right answer's form; each costs a normalisation and a rework.
    const bool lookForForm = tries < kFormTries;
    if (!lookForForm && otherForm) break;
    TermPtr candidate = answers.front()->copyTerm();
    genMutations(*candidate, cx, random);
    if (lookForForm && isQuotientForm(*answers.front()) && isQuotientForm(*candidate)) {
      normalizeQuotientForm(*candidate, cx);
    } else {
      normalizeVariant(*candidate, cx);
    }
    if (lookForForm && rework && answerForm(*candidate) != rightForm) {
      TermPtr reworked = candidate->copyTerm();
      try {
        cx.engine.time.resetTime();
        transformTerm(*reworked, *mainRule, nullptr, 0, true, false, cx);
        if (answerForm(*reworked) == rightForm) candidate = std::move(reworked);
      } catch (const std::exception&) {
        // The normal form stays the candidate.
      }
    }
    if (!isShowable(*candidate, cx) || !isNotInTerms(answers, *candidate, cx)) continue;
    if (!lookForForm || answerForm(*candidate) == rightForm) {
      answers.push_back(std::move(candidate));
      return true;
    }
    if (!otherForm) otherForm = std::move(candidate);
  }
  if (!otherForm) return false;
  answers.push_back(std::move(otherForm));
  return true;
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
    if (!mainRule || !genResult(term, *mainRule, cx)) return std::nullopt;
    std::vector<TermPtr> answers{read.term};
    while (answers.size() < static_cast<size_t>(Exercise::kAnswerCount)) {
      if (!genAnswer(answers, cx, source.random, mainRule.get())) return std::nullopt;
    }
    for (const TermPtr& answer : answers) texts.push_back(answer->termToText());
    if (origin) *origin = {chosen->mainRule, unknown};
  } catch (const std::exception&) {
    // The time-out, or any other failure of the engine: this attempt gives nothing.
    return std::nullopt;
  }
  exercise.rightAnswer = static_cast<int>(source.random.below(Exercise::kAnswerCount));
  exercise.answers = placeRightAnswer(std::move(texts), exercise.rightAnswer);
  return exercise;
}

std::optional<Exercise> drawExercise(std::string_view topic, ExerciseSource& source,
                                     ExerciseOrigin* origin, int attempts) {
  bool known = false;
  for (const Template& t : source.templates) known = known || t.topicText == topic;
  if (!known) return std::nullopt;
  for (int i = 0; i < attempts; ++i) {
    if (std::optional<Exercise> exercise = genExercise(topic, source, origin)) return exercise;
  }
  return std::nullopt;
}

}  // namespace quillo

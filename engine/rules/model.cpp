// A document: re-deriving it from its input, its recommendations, applying a
// rule with time-out rollback, deleting and folding steps, and its stored
// form.
#include "engine/rules/model.h"

#include <algorithm>
#include <cstdio>

#include "engine/rules/catalogue.h"
#include "engine/rules/driver.h"
#include "engine/rules/timeout.h"
#include "engine/term/depth.h"
#include "storage/io.h"

namespace quillo {

namespace {

// The notice of a calculation that failed for another reason than time.
constexpr const char* kFailedNotice = "INFO_FAILED";

std::string notification(const char* key, double seconds) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s__%1.3f", key, seconds);
  return buffer;
}

// One "term" element on one line holding the (signed) text.
std::string termToXml(Term& term, bool isSigned, std::string_view indent) {
  return IO::genTag("term", term.termToSignedText(isSigned), indent, true);
}

}  // namespace

ModelPtr Model::initModel(Engine& engine, TermPtr input) {
  return initModel(engine, std::move(input), std::nullopt);
}

ModelPtr Model::initModel(Engine& engine, TermPtr input, std::optional<std::string> unknownName) {
  auto model = std::make_unique<Model>();
  model->term = std::move(input);
  model->modelChanged(engine, std::move(unknownName));
  return model;
}

EngineContext Model::context(Engine& engine) const {
  if (!engine.rules) engine.rules = &ruleCatalogue();
  return EngineContext(engine, unknown);
}

void Model::modelChanged(Engine& engine, std::optional<std::string> unknownName) {
  derive(engine, std::move(unknownName));
  searchLater(engine, Search::Fresh);
}

void Model::derive(Engine& engine, std::optional<std::string> unknownName) {
  // Whatever built the input, the document's tree stays within the bound
  // (with the system it gets); a cut part shows as an error.
  term->limitDepth(term->isSystem() ? kMaxTermDepth : kMaxTermDepth - 1);
  term->transformTermTrivial();
  if (!term->isSystem()) term = Term::initOp1(TermType::System, 1, term);
  unknown = unknownName ? *unknownName : term->determineUnknown();
  checkMath();
  // After the check, so that the document's first form carries the input's errors.
  step = Step::initStep(*term, "GROUP_STEP", true, true, engine.random);
}

void Model::replaceTermAtIndex(Engine& engine, int index, TermPtr member) {
  member->limitDepth(kMaxTermDepth - 1);
  member->transformTermTrivial();
  if (index >= 0 && index < term->opCount()) {
    term->_operands[static_cast<size_t>(index)] = std::move(member);
  } else {
    term->_operands.push_back(std::move(member));
  }
  term->resetLazyTypes();
  modelChanged(engine, std::nullopt);
}

void Model::addTerm() {
  // The offer is that of the document before the new member.
  recommendations();
  if (!term->hasSystemWildcard() && term->opCount() < kMaxSystemMembers) {
    term->insert(Term::initWildcard());
  }
}

void Model::changeUnknown(Engine& engine, std::string name) {
  modelChanged(engine, std::move(name));
}

void Model::checkMath() {
  term->_errors = nullptr;
  term->checkMathDeep(unknown);
  errors = term->_errors;
}

Term* Model::getLastSystem() const {
  return step->getLastTerm();
}

TermPtr Model::getLastCleanSystem() const {
  const Term* last = getLastSystem();
  if (!last) return nullptr;
  TermPtr clean = last->copyTerm();
  clean->reduceWildcards(0, true);
  return clean;
}

bool Model::isEmpty() const {
  return term->isSystemIsWildcard();
}

bool Model::modelHasSteps() const {
  return step->hasSteps();
}

bool Model::isCalculate() const {
  const RulePtr& offered = recommendations();
  return offered && offered->containsRule("CALCULATE");
}

bool Model::isModelDrawable() const {
  TermPtr reduced = term->copyTerm();
  reduced->reduceWildcards(0, true);
  return reduced->isDrawable(unknown);
}

Plot Model::getModelGraph(Engine& engine, double left, double right, bool isFast) const {
  EngineContext cx = context(engine);
  return Plot::genPlot(*term, left, right, isFast, cx);
}

std::string Model::description() const {
  std::string out = term->termToText(nullptr, true, true) + "\nunknown: '" + unknown + "'";
  if (errors) {
    out += "\nerrors:";
    for (const std::string& code : errors->codes) out += "   " + code;
  }
  if (const RulePtr& offered = recommendations()) {
    for (const RulePtr& r : offered->subRules) {
      out += "\n" + r->name;
      for (const RulePtr& sub : r->subRules) out += "\n\t" + sub->name;
    }
  }
  if (modelHasSteps()) out += "\n\n" + step->stepToString(0);
  return out;
}

const RulePtr& Model::recommendations() const {
  if (pending_ != Search::None) search(*searchEngine_, pending_);
  return recommendations_;
}

void Model::setRecommendations(RulePtr offered) {
  pending_ = Search::None;
  recommendations_ = std::move(offered);
}

void Model::genModelRecommendations(Engine& engine) {
  search(engine, Search::Fresh);
}

void Model::searchLater(Engine& engine, Search kind) {
  pending_ = kind;
  searchEngine_ = &engine;
  recommendations_ = nullptr;
}

void Model::search(Engine& engine, Search kind) const {
  pending_ = Search::None;
  if (kind == Search::Fresh) engine.memo.clear();
  engine.time.resetTime();
  recommendations_ = Rule::initRule("");
  if (errors || isEmpty()) return;
  EngineContext cx = context(engine);
  TermPtr last = getLastCleanSystem();
  if (!last) return;
  TermPtr reduced = term->copyTerm();
  reduced->reduceWildcards(1, true);
  std::vector<std::string> names;
  if (reduced->isSystem() && reduced->opCount() > 1) {
    names = {"SOLVE_LIN_EQ_SYS", "CALCULATE"};
  } else if (const std::vector<std::string> variables =
                 reduced->getAllVarsSorted(true, true, true, unknown);
             !variables.empty() && variables.front() == "x") {
    names = {"NORMALIZE", "SOLVE_EQ", "CURVE_SKETCHING", "ANALYZE", "CALCULATE"};
  } else {
    names = {"NORMALIZE", "SOLVE_EQ", "ANALYZE", "CALCULATE"};
  }
  try {
    recommendations_ = genTermRecommendations(*last, names, 1, cx);
  } catch (const TimeoutError&) {
    // A search that ran out of time offers nothing.
    recommendations_ = Rule::initRule("");
  }
}

bool Model::prop(Engine& engine, std::string_view ruleName) {
  EngineContext cx = context(engine);
  const RulePtr rule = cx.rules()->getRule(ruleName);
  if (!rule) return false;
  engine.bugs.reset();
  engine.memo.clear();
  // An input in error has no result: its page shows the errors, as typed.
  if (term->isError()) return false;
  TermPtr last = getLastCleanSystem();
  TermPtr work = last->isSystem() && last->opCount() == 1 ? last->first()->copyTerm() : last;
  engine.time.resetTime();
  step->deleteNotifications();
  const size_t kept = step->subSteps.size();
  step->budget = std::make_shared<RecordBudget>(RecordBudget{engine.recordLimit});
  try {
    transformTerm(*work, *rule, step.get(), 0, false, true, cx);
    Step* newest = step->getLastStep();
    if (step->budget->exceeded() && newest && step->subSteps.size() > kept) {
      newest->addText("INFO_STEPS_LIMIT");
    }
    step->addText(notification("INFO_TIME", engine.time.getTime()));
  } catch (const TimeoutError&) {
    // Partial steps go; the document stays usable.
    step->subSteps.resize(kept);
    step->addText(notification("INFO_TIMEOUT", engine.time.getTime()));
  } catch (const std::exception& failure) {
    // A fault of the rules, not of the clock: it goes to the problem report and the log, and
    // the page says the calculation failed.
    step->subSteps.resize(kept);
    engine.bugs.add({"prop", std::string(ruleName), failure.what()});
    IO::assertTrue(false, engine.bugs.text().value_or(""));
    step->addText(kFailedNotice);
  }
  step->budget.reset();
  errors = work->_errors;
  step->cleanUpSteps(0);
  if (Step* newest = step->getLastStep()) newest->setShowAttribute(1);
  searchLater(engine, Search::FromMemo);
  return true;
}

void Model::deleteStepFrom(Engine& engine, std::string_view stepId) {
  step->deleteStepFrom(stepId);
  errors = nullptr;
  searchLater(engine, Search::Fresh);
}

void Model::deleteAllSteps(Engine& engine) {
  if (!modelHasSteps()) return;
  errors = nullptr;
  step->deleteAllSteps();
  searchLater(engine, Search::Fresh);
}

void Model::fold(std::string_view stepId) {
  if (Step* s = step->findStep(stepId)) s->show = !s->show;
}

std::string Model::modelToXML() const {
  return IO::genTag("model", "\n" + termToXml(*term, true, "\t") + "\n\t" +
                                 IO::genTag("unknown", unknown) + "\n");
}

ModelPtr Model::modelFromXML(Engine& engine, std::string_view content,
                             std::unordered_set<std::string>* duplicates) {
  std::optional<std::string> termText;
  std::optional<std::string> unknownName;
  for (const Tag& tag : IO::readTags(content)) {
    if (tag.name == "term") termText = tag.content;
    if (tag.name == "unknown") unknownName = tag.content;
  }
  if (!termText) return nullptr;
  TermPtr input = Term::signedTextToTerm(*termText, duplicates);
  if (!input) return nullptr;
  if (unknownName && unknownName->empty()) unknownName.reset();
  // The recommendations wait until the document is shown: a start with many stored
  // documents would otherwise search every one of them.
  auto model = std::make_unique<Model>();
  model->term = std::move(input);
  model->derive(engine, std::move(unknownName));
  model->term->removeWildcardsFromSystem(-1);
  return model;
}

TermPtr genCalcSequence(const Term& input, bool full, EngineContext& cx, bool* timedOut) {
  if (timedOut) *timedOut = false;
  TermPtr m = input.copyTerm();
  const TermList members = m->getStandardTerms(false);
  if (input.opCount() != 1 || input.first()->isWildcard() || members.empty()) return m;
  const TermPtr original = members.front();
  const bool asksValue =
      original->isEquation() && original->opCount() == 2 && original->right()->isWildcard();
  const bool isNumberInput = original->isNumber();
  m->reduceWildcards(0, true);
  // A term in error is drawn alone, so that its error texts follow it.
  if ((m->isEquation() && !asksValue) || isNumberInput || !full || m->isError()) return m;
  TermPtr sequence = Term::initEmpty(TermType::CalcSequence);
  sequence->insert(m->copyTerm());
  if (!cx.engine.rules) cx.engine.rules = &ruleCatalogue();
  const RuleBook& book = *cx.rules();
  try {
    bool normalized = false;
    if (asksValue) {
      cx.engine.time.resetTime();
      normalized = transformTerm(*m, *book.getRule("NORMALIZE"), nullptr, 0, false, false, cx);
      sequence->insert(normalized && !m->isInteger() ? m->copyTerm() : Term::initWildcard());
    } else {
      sequence->insert(Term::initWildcard());
    }
    cx.engine.time.resetTime();
    const bool calculated =
        transformTerm(*m, *book.getRule("CALCULATE"), nullptr, 0, false, false, cx);
    sequence->insert(calculated || (normalized && m->isInteger()) ? m : Term::initWildcard());
  } catch (const TimeoutError&) {
    // The rules stopped half-way through m, which is now neither the input
    // nor its value.
    if (timedOut) *timedOut = true;
    return input.copyTerm();
  }
  return sequence;
}

}  // namespace quillo

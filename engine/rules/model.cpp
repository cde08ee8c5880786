// A document: re-deriving it from its input, its recommendations, applying a
// rule with time-out rollback, deleting and folding steps, and its stored
// form.
#include "engine/rules/model.h"

#include <algorithm>
#include <cstdio>

#include "engine/rules/timeout.h"
#include "engine/rules/world.h"
#include "engine/term/depth.h"
#include "storage/io.h"

namespace quillo {

namespace {

ModelHooks& hooks() {
  static ModelHooks h;
  return h;
}

bool isCurrent(const Model& model) {
  const std::vector<ModelPtr>& models = World::getModels();
  return !models.empty() && models.back().get() == &model;
}

// The engine reads the unknown of the current document. A document that is
// not the current one (being read, or made before it is added) makes its
// unknown the engine's unknown for the time it works.
// Scopes nest: the outermost one sets the unknown and clears it again.
class UnknownScope {
 public:
  explicit UnknownScope(const Model& model) : active_(!isCurrent(model)) {
    if (active_ && depth()++ == 0) World::setTempUnknown(model.unknown);
  }
  ~UnknownScope() {
    if (active_ && --depth() == 0) World::setTempUnknown(std::nullopt);
  }
  UnknownScope(const UnknownScope&) = delete;
  UnknownScope& operator=(const UnknownScope&) = delete;

 private:
  static int& depth() {
    static int d = 0;
    return d;
  }
  bool active_;
};

std::string notification(const char* key, double seconds) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s__%1.3f", key, seconds);
  return buffer;
}

}  // namespace

ModelPtr Model::initModel(TermPtr input) {
  return initModel(std::move(input), std::nullopt);
}

ModelPtr Model::initModel(TermPtr input, std::optional<std::string> unknownName) {
  auto model = std::make_unique<Model>();
  model->term = std::move(input);
  model->modelChanged(std::move(unknownName));
  return model;
}

void Model::setHooks(ModelHooks h) {
  hooks() = std::move(h);
}

const ModelHooks& Model::getHooks() {
  return hooks();
}

void Model::modelChanged(std::optional<std::string> unknownName) {
  // Whatever built the input, the document's tree stays within the bound
  // (with the system it gets); a cut part shows as an error.
  term->limitDepth(term->isSystem() ? kMaxTermDepth : kMaxTermDepth - 1);
  term->transformTermTrivial();
  if (!term->isSystem()) term = Term::initOp1(TermType::System, 1, term);
  step = Step::initStep(*term, "GROUP_STEP", true, true);
  unknown = unknownName ? *unknownName : term->determineUnknown();
  checkMath();
  genModelRecommendations();
}

void Model::replaceTermAtIndex(int index, TermPtr member) {
  member->limitDepth(kMaxTermDepth - 1);
  member->transformTermTrivial();
  if (index >= 0 && index < term->opCount()) {
    term->_operands[static_cast<size_t>(index)] = std::move(member);
  } else {
    term->_operands.push_back(std::move(member));
  }
  term->resetLazyTypes();
  modelChanged(std::nullopt);
}

void Model::addTerm() {
  if (!term->hasSystemWildcard() && term->opCount() < kMaxSystemMembers) {
    term->insert(Term::initWildcard());
  }
  World::updateInputLine();
  World::updateModel();
}

void Model::changeUnknown(std::string name) {
  modelChanged(std::move(name));
  World::updateModel();
}

void Model::checkMath() {
  const UnknownScope scope(*this);
  term->_errors = nullptr;
  term->checkMathDeep();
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
  return recommendations && recommendations->containsRule("CALCULATE");
}

bool Model::isModelDrawable() const {
  const UnknownScope scope(*this);
  TermPtr reduced = term->copyTerm();
  reduced->reduceWildcards(0, true);
  return reduced->isDrawable();
}

std::string Model::description() const {
  std::string out = term->termToText(nullptr, true, true) + "\nunknown: '" + unknown + "'";
  if (errors) {
    out += "\nerrors:";
    for (const std::string& code : errors->codes) out += "   " + code;
  }
  if (recommendations) {
    for (const RulePtr& r : recommendations->subRules) {
      out += "\n" + r->name;
      for (const RulePtr& sub : r->subRules) out += "\n\t" + sub->name;
    }
  }
  if (modelHasSteps()) out += "\n\n" + step->stepToString(0);
  return out;
}

void Model::genModelRecommendations() {
  World::resetTime();
  recommendations = Rule::initRule("");
  if (errors || isEmpty()) return;
  const UnknownScope scope(*this);
  TermPtr last = getLastCleanSystem();
  if (!last) return;
  TermPtr reduced = term->copyTerm();
  reduced->reduceWildcards(1, true);
  const std::vector<std::string> variables = reduced->getAllVarsSorted(true, true, true);
  std::vector<std::string> names;
  if (reduced->isSystem() && reduced->opCount() > 1) {
    names = {"SOLVE_LIN_EQ_SYS", "CALCULATE"};
  } else if (!variables.empty() && variables.front() == "x") {
    names = {"NORMALIZE", "SOLVE_EQ", "CURVE_SKETCHING", "ANALYZE", "CALCULATE"};
  } else {
    names = {"NORMALIZE", "SOLVE_EQ", "ANALYZE", "CALCULATE"};
  }
  try {
    recommendations = last->genTermRecommendations(names, 1);
  } catch (const TimeoutError&) {
    // A search that ran out of time offers nothing.
    recommendations = Rule::initRule("");
  }
}

bool Model::prop(std::string_view ruleName) {
  const RulePtr rule = Rule::getRule(ruleName);
  if (!rule) return false;
  World::resetBugStore();
  const UnknownScope scope(*this);
  TermPtr last = getLastCleanSystem();
  TermPtr work = last->isSystem() && last->opCount() == 1 ? last->first()->copyTerm() : last;
  World::resetTime();
  step->deleteNotifications();
  const size_t kept = step->subSteps.size();
  try {
    work->transformTerm(*rule, step.get(), 0, false, true);
    step->addText(notification("INFO_TIME", World::getTime()));
  } catch (const std::exception&) {
    // Partial steps go; the document stays usable.
    step->subSteps.resize(kept);
    step->addText(notification("INFO_TIMEOUT", World::getTime()));
  }
  errors = work->_errors;
  step->cleanUpSteps(0);
  if (Step* newest = step->getLastStep()) newest->setShowAttribute(1);
  genModelRecommendations();
  if (modelHasSteps()) World::hideKeyboard();
  World::updateModel();
  World::sendBugReport();
  return true;
}

void Model::deleteStepFrom(std::string_view stepId) {
  step->deleteStepFrom(stepId);
  errors = nullptr;
  genModelRecommendations();
  World::updateModel();
}

void Model::deleteAllSteps() {
  if (!modelHasSteps()) return;
  errors = nullptr;
  step->deleteAllSteps();
  genModelRecommendations();
  World::updateModel();
}

void Model::fold(std::string_view stepId) {
  if (Step* s = step->findStep(stepId)) s->show = !s->show;
  World::updateModel();
}

std::string Term::termToXml(bool isSigned, std::string_view indent) {
  return IO::genTag("term", termToSignedText(isSigned), indent, true);
}

std::string Model::modelToXML() const {
  return IO::genTag(
      "model", "\n" + term->termToXml(true, "\t") + "\n\t" + IO::genTag("unknown", unknown) + "\n");
}

ModelPtr Model::modelFromXML(std::string_view content,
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
  ModelPtr model = initModel(std::move(input), std::move(unknownName));
  model->term->removeWildcardsFromSystem(-1);
  return model;
}

bool Model::addModelFromMail(std::string_view signedText) {
  TermPtr input = Term::signedTextToTerm(signedText, nullptr);
  if (!input) return false;
  World::addModel(initModel(std::move(input)));
  World::showHideKeyboard();
  return true;
}

TermPtr Term::genCalcSequence(bool full, bool* timedOut) const {
  if (timedOut) *timedOut = false;
  TermPtr m = copyTerm();
  const TermList members = m->getStandardTerms(false);
  if (opCount() != 1 || first()->isWildcard() || members.empty()) return m;
  const TermPtr original = members.front();
  const bool asksValue =
      original->isEquation() && original->opCount() == 2 && original->right()->isWildcard();
  const bool isNumberInput = original->isNumber();
  m->reduceWildcards(0, true);
  // A term in error is drawn alone, so that its error texts follow it.
  if ((m->isEquation() && !asksValue) || isNumberInput || !full || m->isError()) return m;
  TermPtr sequence = initEmpty(TermType::CalcSequence);
  sequence->insert(m->copyTerm());
  try {
    bool normalized = false;
    if (asksValue) {
      World::resetTime();
      normalized = m->transformTerm(*Rule::getRule("NORMALIZE"), nullptr, 0, false, false);
      sequence->insert(normalized && !m->isInteger() ? m->copyTerm() : initWildcard());
    } else {
      sequence->insert(initWildcard());
    }
    World::resetTime();
    const bool calculated = m->transformTerm(*Rule::getRule("CALCULATE"), nullptr, 0, false, false);
    sequence->insert(calculated || (normalized && m->isInteger()) ? m : initWildcard());
  } catch (const TimeoutError&) {
    // The rules stopped half-way through m, which is now neither the input
    // nor its value.
    if (timedOut) *timedOut = true;
    return copyTerm();
  }
  return sequence;
}

}  // namespace quillo

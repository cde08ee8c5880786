// The transformation driver: applies a rule of the catalogue to a term where
// its condition holds, repeats while the rule allows, descends into
// sub-rules, records every form in the step tree, checks each change
// numerically, and stops a computation that runs past its time limit.
#include <cmath>

#include "engine/term/errors.h"
#include "engine/rules/binding.h"
#include "engine/rules/rule.h"
#include "engine/rules/step.h"
#include "engine/rules/timeout.h"
#include "engine/rules/world.h"
#include "engine/term/depth.h"
#include "engine/term/term.h"
#include "storage/io.h"

namespace quillo {

namespace {

TermPtr& startTerm() {
  static TermPtr t;
  return t;
}

bool conditionHolds(const Rule& rule, Term& term, int level) {
  if (!rule.condition) return false;
  // A word that no family binds never applies.
  const ConditionFn condition = findCondition(*rule.condition);
  return condition && condition(term, level);
}

void checkTime() {
  if (World::isTimeOut()) throw TimeoutError();
}

// Levels between the outermost start term and the node being transformed.
// Nested runs (an action simplifying a part of its result) count on from
// the node they work for, where that part will end up.
int& descent() {
  static int levels = 0;
  return levels;
}

class Descent {
 public:
  Descent() { ++descent(); }
  ~Descent() { --descent(); }
  Descent(const Descent&) = delete;
  Descent& operator=(const Descent&) = delete;
};

// A result that would take the tree past the depth bound at this node. The
// start term is a member of a system, which takes one level more.
bool isTooDeepHere(const Term& result) {
  return result.isDeeperThan(kMaxTermDepth - 1 - descent());
}

}  // namespace

void Term::setStartTerm(const Term& term) {
  startTerm() = term.copyTerm();
}

TermPtr Term::getStartTerm() {
  return startTerm();
}

TermList Term::getStartTermsFor(const Rule& rule) {
  if (rule.hasFlag(kRuleForSystem)) {
    if (isSystem()) return {TermPtr(this)};
    return {};
  }
  return getStandardTerms(false);
}

bool Term::transformTerm(const Rule& rule, Step* superStep, int level, bool contextChange,
                         bool /*show: for callers only*/) {
  if (!isOK()) return false;
  if (level == 1 && rule.name != "TRIVIAL") transformTermTrivial();
  bool changed = false;
  const TermList starts = getStartTermsFor(rule);
  for (size_t i = 0; i < starts.size(); ++i) {
    starts[i]->transformTermTrivial();
    if (starts[i]->transformStartTerm(rule, superStep, level, static_cast<int>(i), contextChange)) {
      changed = true;
    }
  }
  if (changed) _depth = 0;
  if (changed && superStep && !contextChange) superStep->addTerm(*this);
  return changed;
}

bool Term::transformStartTerm(const Rule& rule, Step* superStep, int level, int startTermNr,
                              bool contextChange) {
  if (level == 0) setStartTerm(*this);
  checkTime();
  if (!isOK()) return false;
  Step* ruleStep = nullptr;
  bool stepMade = false;
  bool result = false;
  std::string before;
  for (bool firstPass = true;; firstPass = false) {
    // A pass that leaves the term as it was would do so again and again.
    if (!firstPass && termToText(nullptr, true, true) == before) break;
    if (firstPass) {
      if (!isApplyDeepRuleDeepTerm(rule, level)) break;
    } else {
      if (!rule.hasFlag(kRuleMultiple) || !isApplyDeepRuleDeepTerm(rule, level)) break;
      // A rule that keeps applying must not outrun the time limit.
      checkTime();
    }
    if (!stepMade) {
      stepMade = true;
      if (rule.actionType != 1) {
        ruleStep = superStep;
      } else if (superStep) {
        const Term* from = contextChange ? this : superStep->getLastTerm();
        ruleStep =
            superStep->addStep(from ? *from : *this, rule.name, contextChange, false, startTermNr);
      }
    }
    before = termToText(nullptr, true, true);
    bool changedInPass = false;
    if (isApplyDeepTerm(rule, level)) changedInPass = transformDeep(rule, ruleStep, level, *this);
    if (!changedInPass) {
      for (const RulePtr& sub : rule.subRules) {
        if (transformTerm(*sub, ruleStep, 1, false, false)) {
          changedInPass = true;
          break;
        }
      }
    }
    result = result || changedInPass;
    transformTermTrivial();
    checkMathDeep();
    if (ruleStep && isSystem() && !rule.hasFlag(kRuleForSystem)) {
      // Every member of the new system (each solution branch) goes on.
      ruleStep->addTerm(*this);
      transformTerm(rule, ruleStep, 2, false, false);
    }
    if (!changedInPass || !isOK()) break;
  }
  // A step of its own that recorded no change is taken back.
  if (!result && ruleStep && ruleStep != superStep && superStep->getLastStep() == ruleStep &&
      !ruleStep->hasSteps() && ruleStep->countTerms() <= 1) {
    superStep->subSteps.pop_back();
  }
  return result;
}

bool Term::transformDeep(const Rule& rule, Step* step, int level, Term& rootTerm) {
  bool changed = false;
  // The index of a variable is not a part of the term.
  if (rule.hasFlag(kRuleCheckSubterms) && !isVariable()) {
    const Descent below;
    for (const TermPtr& o : _operands) {
      if (o->transformDeep(rule, step, 2, rootTerm)) changed = true;
    }
    if (changed) {
      // The count of levels above a replaced node is taken afresh.
      _depth = 0;
      transformTermTrivial();
      checkMathDeep();
      if (isError()) return true;
    }
  }
  if (!rule.action || !conditionHolds(rule, *this, level)) return changed;
  const ActionFn action = findAction(*rule.action);
  if (!action) return changed;
  TermPtr result = action(*this, step);
  if (!result) return changed;
  // Past the bound the node keeps its content and carries the error.
  if (result.get() != this && result->isOK() && isTooDeepHere(*result)) {
    result->addError(errors::kTooDeep);
  }
  if (result->isOK()) {
    result->checkMathDeep();
    if (!result->isEquation() && !result->isSystem() && rule.name != "CS_DERIVATION") {
      TermPtr before = copyTerm();
      TermPtr after = result->copyTerm();
      if (!testTransformationPre(*before, *after)) {
        World::addToBugStore(
            {"transformTerm", rule.name, termToText() + "  ≠  " + result->termToText()});
        IO::assertTrue(false, World::getBugStoreText(false).value_or(""));
      }
    }
    if (result.get() != this) replaceByTerm(*result);
  } else {
    unionErrors(*result);
  }
  if (step && rule.name == "CALCULATE") step->addTerm(rootTerm);
  return true;
}

bool Term::isApplyDeepTerm(const Rule& rule, int level) {
  if (!isOK()) return false;
  if (conditionHolds(rule, *this, level)) return true;
  if (rule.hasFlag(kRuleCheckSubterms) && !isVariable()) {
    for (const TermPtr& o : _operands)
      if (o->isApplyDeepTerm(rule, 2)) return true;
  }
  return false;
}

bool Term::isApplyDeepRuleDeepTerm(const Rule& rule, int level) {
  if (!isOK()) return false;
  if (rule.condition) {
    if (!isApplyDeepTerm(rule, level)) return false;
    if (rule.action) return true;
  }
  for (const RulePtr& sub : rule.subRules)
    if (isApplyDeepRuleDeepTerm(*sub, level)) return true;
  return false;
}

RulePtr Term::genTermRecommendations(const std::vector<std::string>& ruleNames, int level) {
  RulePtr tree = Rule::initRule("");
  for (const std::string& name : ruleNames) {
    const RulePtr rule = Rule::getRule(name);
    if (!rule) continue;
    for (const TermPtr& start : getStartTermsFor(*rule)) {
      // Only a rule that can do something here is offered: SOLVE_EQ on a
      // term that is no equation offers nothing, whatever its strategies.
      if (!start->isOK() || !start->isApplyDeepRuleDeepTerm(*rule, level)) continue;
      if (rule->action && start->isApplyDeepTerm(*rule, level)) {
        tree->addRecommendation(rule->name, std::nullopt);
      }
      for (const RulePtr& sub : rule->subRules) {
        if (start->isApplyDeepRuleDeepTerm(*sub, level)) {
          tree->addRecommendation(rule->name, sub->name);
        }
      }
    }
  }
  return tree;
}

bool Term::testTransformationPre(Term& pre, Term& post) {
  std::map<std::string, double> values{{"π", 3.141592653589793}, {"e", 2.718281828459045}};
  pre.replaceVarsByValues(values);
  post.replaceVarsByValues(values);
  for (Term* t : {&pre, &post}) {
    if (t->checkMathDeep().isError()) return true;
    if (t->calculateTerm(kErrorValue).isError()) return true;
    // Markers are not numbers to compare.
    if (!std::isfinite(t->_value) || t->_value == kNoValue || t->_value == kErrorValue) return true;
  }
  const double a = pre._value;
  const double b = post._value;
  double scale = 1;
  if (a != 0) scale = std::max(1.0, std::pow(10.0, std::floor(std::log10(std::fabs(a)))));
  if (std::fabs(a - b) / scale < 1e-4) return true;
  // The sign of a root may legitimately flip.
  const bool rootOrPower =
      pre.containsSqrt() || pre.containsPower() || post.containsSqrt() || post.containsPower();
  return rootOrPower && std::fabs(a + b) / scale < 1e-4;
}

}  // namespace quillo

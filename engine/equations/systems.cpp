// Solving systems by substitution (systems.h).
#include "engine/equations/systems.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "engine/equations/probe.h"
#include "engine/rules/context.h"
#include "engine/rules/driver.h"
#include "engine/rules/rule.h"
#include "engine/rules/step.h"
#include "engine/term/errors.h"

namespace quillo {

namespace {

bool isMemberSystem(const Term& m) {
  return m.isSystem() && m.opCount() > 1;
}

// A member the moves may still work on. A member that split into branches
// is not linear, and one already marked is done: solving either again would
// only go round in circles.
bool isWorkable(const Term& m) {
  return m.isEquation() && m.opCount() == 2 && m.isOK();
}

// The first workable member in one variable that is not solved yet.
TermPtr solveSingleOf(const Term& system) {
  for (const TermPtr& m : system._operands)
    if (isWorkable(*m) && m->variableCount() == 1 && !isSolved(*m)) return m;
  return nullptr;
}

bool isOpen(const Term& system, const Term& m) {
  if (!isWorkable(m)) return false;
  return !isSolved(m) || canReplace(system, m);
}

// The unknown the solver works with while it lives, the document's again
// afterwards (also when the computation is cut off).
class TempUnknown {
 public:
  TempUnknown(EngineContext& cx, const std::string& name) : cx_(cx) { cx_.setTempUnknown(name); }
  ~TempUnknown() { cx_.setTempUnknown(std::nullopt); }
  TempUnknown(const TempUnknown&) = delete;
  TempUnknown& operator=(const TempUnknown&) = delete;

 private:
  EngineContext& cx_;
};

bool runRule(Term& t, std::string_view name, Step* step, int level, bool contextChange,
             EngineContext& cx) {
  const RulePtr rule = cx.rules() ? cx.rules()->getRule(name) : nullptr;
  return rule && transformTerm(t, *rule, step, level, contextChange, false, cx);
}

// The start term of the computation while it lives, again afterwards: solving one member
// checks against that member, the values of the whole system against the system.
class KeepStartTerm {
 public:
  explicit KeepStartTerm(EngineContext& cx) : cx_(cx), kept_(getStartTerm(cx)) {}
  ~KeepStartTerm() { cx_.startTerm = kept_; }
  KeepStartTerm(const KeepStartTerm&) = delete;
  KeepStartTerm& operator=(const KeepStartTerm&) = delete;

 private:
  EngineContext& cx_;
  TermPtr kept_;
};

// Values that miss an equation of the system the computation started from leave it
// without a solution: every member says so.
void markIfValuesFail(Term& system, EngineContext& cx) {
  const TermPtr start = getStartTerm(cx);
  if (!start || systemValuesFit(*start, system, cx)) return;
  for (const TermPtr& m : system._operands)
    if (m->isEquation()) m->_eqProblem = kNoLegalSolution;
}

void record(Step* step, const Term& t) {
  if (step) step->addTerm(t);
}

// A member the solver could not bring to `v = ...` although it still holds
// v is not linear in v: it ends the computation with its code rather than
// being asked again and again.
void markIfStuck(Term& member, const std::string& v) {
  if (!isWorkable(member) || !member.containsVariable(v)) return;
  if (isSolved(member) && member.left()->isVariable(v)) return;
  member.addError(errors::kNoLgs);
}

// The sides of a member without variables agree: written alike, or of one
// value (0.5 = 1/2).
bool sidesEqual(const Term& m) {
  if (m.left()->isTermEqual(*m.right(), true)) return true;
  TermPtr l = m.left()->copyTerm();
  TermPtr r = m.right()->copyTerm();
  if (l->calculateTerm(kErrorValue, "").isError() || r->calculateTerm(kErrorValue, "").isError())
    return false;
  const double a = l->_value;
  const double b = r->_value;
  if (a == kNoValue || b == kNoValue || a == kErrorValue || b == kErrorValue) return false;
  return std::fabs(a - b) <= 1e-12 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

}  // namespace

bool canReplace(const Term& system, const Term& solved) {
  if (!isSolved(solved)) return false;
  const std::string& v = solved.left()->_variable;
  for (const TermPtr& m : system._operands)
    if (m.get() != &solved && m->containsVariable(v)) return true;
  return false;
}

TermPtr findEquationWhichCanReplace(const Term& system) {
  for (const TermPtr& m : system._operands)
    if (isWorkable(*m) && isSolved(*m) && canReplace(system, *m)) return m;
  return nullptr;
}

std::optional<std::string> findCommonVar(const Term& system) {
  // The variables of the system are those of its members, whose entries the
  // other questions have built already; the system's own would be built anew.
  std::set<std::string> all;
  for (const TermPtr& m : system._operands)
    for (std::string& v : m->getAllVars()) all.insert(std::move(v));
  std::vector<std::string> sorted(all.begin(), all.end());
  sortVariableNames(sorted);
  for (const std::string& v : sorted) {
    int count = 0;
    for (const TermPtr& m : system._operands)
      if (m->containsVariable(v) && isOpen(system, *m)) ++count;
    if (count >= 2) return v;
  }
  return std::nullopt;
}

bool actionSLESCheck(Term& system) {
  for (const TermPtr& m : system._operands)
    if (m->isError()) return true;
  if (solveSingleOf(system) || findEquationWhichCanReplace(system) || findCommonVar(system))
    return false;
  bool added = false;
  for (const TermPtr& m : system._operands) {
    if (isMemberSystem(*m)) {
      m->addError(errors::kNoLgs);
      added = true;
      continue;
    }
    if (!m->isEquation() || m->opCount() != 2) continue;
    const size_t n = m->getAllVars().size();
    if (n > 1) {
      m->addError(errors::kLgsUnderDetermined);
      added = true;
    } else if (n == 0 && !sidesEqual(*m)) {
      m->addError(errors::kLgsOverDetermined);
      added = true;
    }
  }
  return added;
}

bool conditionIsLinEqSys(const Term& t, int, EngineContext&) {
  if (!t.isSystem() || t.opCount() <= 1) return true;
  for (const TermPtr& m : t._operands)
    if (!m->isEquation()) return false;
  return true;
}

bool conditionSLESSolveSingle(const Term& t, int level, EngineContext& cx) {
  return t.isSystem() && conditionIsLinEqSys(t, level, cx) && solveSingleOf(t);
}

TermPtr actionSLESSolveSingle(Term& t, Step* step, EngineContext& cx) {
  TermPtr s = t.copyTerm();
  const TermPtr e = solveSingleOf(*s);
  if (!e) return nullptr;
  const std::string v = e->getAllVars().front();
  {
    const TempUnknown temp(cx, v);
    const KeepStartTerm keep(cx);
    setStartTerm(*e, cx);
    runRule(*e, "SOLVE_EQ", step, 2, true, cx);
    record(step, *e);
    if (step && step->getLastStep()) step->getLastStep()->unknown = v;
  }
  markIfStuck(*e, v);
  actionSLESCheck(*s);
  markIfValuesFail(*s, cx);
  s->resetLazyTypes();
  return s;
}

bool conditionSLESReplaceVar(const Term& t, int level, EngineContext& cx) {
  return t.isSystem() && conditionIsLinEqSys(t, level, cx) && findEquationWhichCanReplace(t);
}

TermPtr actionSLESReplaceVar(Term& t, Step* step, EngineContext& cx) {
  TermPtr s = t.copyTerm();
  const TermPtr e = findEquationWhichCanReplace(*s);
  if (!e) return nullptr;
  const std::string v = e->left()->_variable;
  const TermPtr w = e->right()->copyTerm();
  for (const TermPtr& m : s->_operands) {
    if (m.get() == e.get()) {
      m->_highlight = true;
    } else if (m->containsVariable(v)) {
      replaceVariable(*m, v, *w);
    }
  }
  s->resetLazyTypes();
  record(step, *s);
  s->resetHigh();
  runRule(*s, "NORMALIZE", step, 1, true, cx);
  record(step, *s);
  actionSLESCheck(*s);
  markIfValuesFail(*s, cx);
  s->resetLazyTypes();
  return s;
}

bool conditionSLESReduceVar(const Term& t, int level, EngineContext& cx) {
  return t.isSystem() && conditionIsLinEqSys(t, level, cx) && !solveSingleOf(t) &&
         !findEquationWhichCanReplace(t) && findCommonVar(t);
}

TermPtr actionSLESReduceVar(Term& t, Step* step, EngineContext& cx) {
  TermPtr s = t.copyTerm();
  const std::optional<std::string> v = findCommonVar(*s);
  if (!v) return nullptr;
  TermPtr e;
  for (const TermPtr& m : s->_operands) {
    if (m->containsVariable(*v) && isOpen(*s, *m)) {
      e = m;
      break;
    }
  }
  if (!e) return nullptr;
  {
    const KeepStartTerm keep(cx);
    setStartTerm(*e, cx);
    const TempUnknown temp(cx, *v);
    runRule(*e, "SOLVE_EQ", step, 2, false, cx);
    runRule(*e, "NORMALIZE", step, 1, true, cx);
  }
  markIfStuck(*e, *v);
  actionSLESCheck(*s);
  markIfValuesFail(*s, cx);
  s->resetLazyTypes();
  return s;
}

}  // namespace quillo

// Solving systems by substitution (systems.h).
#include "engine/equations/systems.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/equations/probe.h"
#include "engine/equations/top_variables.h"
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

// How the queries learn the variables of a member. Where a member's maps would be
// built afresh only to be asked a few times (the conditions of the moves, a copy just
// made), a walk gives the same answers without building them. After a nested rule
// changed a member in place, the maps answer as they did for the rules.
class FromMaps {
 public:
  int count(const Term& m) { return m.variableCount(); }
  bool contains(const Term& m, std::string_view v) { return m.containsVariable(v); }
  // Adds the member's variables that `names` lacks.
  void addAll(const Term& m, std::vector<std::string>& names) {
    for (std::string& v : m.getAllVars())
      if (std::find(names.begin(), names.end(), v) == names.end()) names.push_back(std::move(v));
  }
};

// Walks the term for each question: a member has a handful of nodes, and the walk
// allocates nothing.
class FromWalk {
 public:
  // 0, 1, or 2 for two or more.
  int count(const Term& m) {
    std::string_view first;
    const bool two = anyTopVariable(m, [&](std::string_view v) {
      if (first.empty()) {
        first = v;
        return false;
      }
      return v != first;
    });
    return two ? 2 : first.empty() ? 0 : 1;
  }
  bool contains(const Term& m, std::string_view v) {
    return anyTopVariable(m, [&](std::string_view name) { return name == v; });
  }
  // The names getAllVars gives, without the placeholder; in the order found, which the
  // caller sorts.
  void addAll(const Term& m, std::vector<std::string>& names) {
    anyTopVariable(m, [&](std::string_view v) {
      if (v != kWildcardName && std::find(names.begin(), names.end(), v) == names.end())
        names.emplace_back(v);
      return false;
    });
  }
};

// The maps where a member has them already, the walk where its maps would be
// built only to be dropped: the moves reset the maps of the whole system right
// after their check. Decided per member, for the member and its sides alike,
// since building a member's maps builds those of its sides afresh.
class FromMapsOrWalk {
 public:
  explicit FromMapsOrWalk(const Term& system) {
    for (const TermPtr& m : system._operands)
      if (!m->_vars) walked_.push_back(m.get());
  }
  int count(const Term& m) { return walks(m) ? walk_.count(m) : maps_.count(m); }
  bool contains(const Term& m, std::string_view v) {
    return walks(m) ? walk_.contains(m, v) : maps_.contains(m, v);
  }
  void addAll(const Term& m, std::vector<std::string>& names) {
    walks(m) ? walk_.addAll(m, names) : maps_.addAll(m, names);
  }

 private:
  bool walks(const Term& t) const {
    for (const Term* m : walked_) {
      if (&t == m) return true;
      if (m->isEquation() && m->opCount() == 2 && &t == m->right().get()) return true;
    }
    return false;
  }

  std::vector<const Term*> walked_;
  FromMaps maps_;
  FromWalk walk_;
};

// isSolved, asking the variables as `vars` does.
template <class Vars>
bool isSolvedBy(const Term& equation, Vars& vars) {
  if (!equation.isEquation() || equation.opCount() != 2) return false;
  const Term& left = *equation.left();
  return left.isVariable() && left.isPlus() && !vars.contains(*equation.right(), left._variable);
}

// A member the moves may still work on. A member that split into branches
// is not linear, and one already marked is done: solving either again would
// only go round in circles.
bool isWorkable(const Term& m) {
  return m.isEquation() && m.opCount() == 2 && m.isOK();
}

// The first workable member in one variable that is not solved yet.
template <class Vars>
TermPtr solveSingleOf(const Term& system, Vars&& vars) {
  for (const TermPtr& m : system._operands)
    if (isWorkable(*m) && vars.count(*m) == 1 && !isSolvedBy(*m, vars)) return m;
  return nullptr;
}

template <class Vars>
bool canReplaceBy(const Term& system, const Term& solved, Vars& vars) {
  if (!isSolvedBy(solved, vars)) return false;
  const std::string& v = solved.left()->_variable;
  for (const TermPtr& m : system._operands)
    if (m.get() != &solved && vars.contains(*m, v)) return true;
  return false;
}

template <class Vars>
bool isOpen(const Term& system, const Term& m, Vars& vars) {
  if (!isWorkable(m)) return false;
  return !isSolvedBy(m, vars) || canReplaceBy(system, m, vars);
}

template <class Vars>
TermPtr replacingMemberOf(const Term& system, Vars&& vars) {
  for (const TermPtr& m : system._operands)
    if (isWorkable(*m) && isSolvedBy(*m, vars) && canReplaceBy(system, *m, vars)) return m;
  return nullptr;
}

template <class Vars>
std::optional<std::string> commonVarOf(const Term& system, Vars&& vars) {
  // The variables of the system are those of its members, whose entries the
  // other questions have built already; the system's own would be built anew.
  // A system has a handful of names: a sorted vector holds them as a set would.
  std::vector<std::string> sorted;
  for (const TermPtr& m : system._operands) vars.addAll(*m, sorted);
  if (sorted.size() > 1) {
    std::sort(sorted.begin(), sorted.end());
    sortVariableNames(sorted);
  }
  // Whether a member is open does not depend on the variable: asked once, when first needed.
  std::vector<signed char> open(system._operands.size(), -1);
  for (const std::string& v : sorted) {
    int count = 0;
    for (size_t i = 0; i < system._operands.size(); ++i) {
      const Term& m = *system._operands[i];
      if (!vars.contains(m, v)) continue;
      if (open[i] < 0) open[i] = isOpen(system, m, vars) ? 1 : 0;
      if (open[i] == 1) ++count;
    }
    if (count >= 2) return v;
  }
  return std::nullopt;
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
  FromMaps maps;
  return canReplaceBy(system, solved, maps);
}

TermPtr findEquationWhichCanReplace(const Term& system) {
  return replacingMemberOf(system, FromMaps());
}

std::optional<std::string> findCommonVar(const Term& system) {
  return commonVarOf(system, FromMaps());
}

bool actionSLESCheck(Term& system) {
  for (const TermPtr& m : system._operands)
    if (m->isError()) return true;
  FromMapsOrWalk vars(system);
  if (solveSingleOf(system, vars) || replacingMemberOf(system, vars) || commonVarOf(system, vars))
    return false;
  bool added = false;
  for (const TermPtr& m : system._operands) {
    if (isMemberSystem(*m)) {
      m->addError(errors::kNoLgs);
      added = true;
      continue;
    }
    if (!m->isEquation() || m->opCount() != 2) continue;
    std::vector<std::string> names;
    vars.addAll(*m, names);
    const size_t n = names.size();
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
  return t.isSystem() && conditionIsLinEqSys(t, level, cx) && solveSingleOf(t, FromWalk());
}

TermPtr actionSLESSolveSingle(Term& t, Step* step, EngineContext& cx) {
  TermPtr s = t.copyTerm();
  const TermPtr e = solveSingleOf(*s, FromWalk());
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
  return t.isSystem() && conditionIsLinEqSys(t, level, cx) && replacingMemberOf(t, FromWalk());
}

TermPtr actionSLESReplaceVar(Term& t, Step* step, EngineContext& cx) {
  TermPtr s = t.copyTerm();
  const TermPtr e = replacingMemberOf(*s, FromWalk());
  if (!e) return nullptr;
  const std::string v = e->left()->_variable;
  const TermPtr w = e->right()->copyTerm();
  // Each member is asked before it changes.
  FromWalk walk;
  for (const TermPtr& m : s->_operands) {
    if (m.get() == e.get()) {
      m->_highlight = true;
    } else if (walk.contains(*m, v)) {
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
  if (!t.isSystem() || !conditionIsLinEqSys(t, level, cx)) return false;
  FromWalk walk;
  return !solveSingleOf(t, walk) && !replacingMemberOf(t, walk) && commonVarOf(t, walk);
}

TermPtr actionSLESReduceVar(Term& t, Step* step, EngineContext& cx) {
  TermPtr s = t.copyTerm();
  FromWalk walk;
  const std::optional<std::string> v = commonVarOf(*s, walk);
  if (!v) return nullptr;
  TermPtr e;
  for (const TermPtr& m : s->_operands) {
    if (walk.contains(*m, *v) && isOpen(*s, *m, walk)) {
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

// Judging what SOLVE_LIN_EQ_SYS ends with against what the system really has: one
// solution, a family of them (dependent) or none (contradictory). The final members must
// hold at every solution of the start system, and the problem codes must say which case it
// is; a system left half-solved without a code counts as unsolved.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/random.h"
#include "engine/equations/probe.h"
#include "engine/rules/model.h"
#include "engine/term/term.h"

namespace quillo::testing {

using Values = std::map<std::string, double>;

enum class SystemKind { Unique, Dependent, Contradictory };
enum class Verdict { Solved, Unsolved, Wrong };

struct SystemExpectation {
  SystemKind kind = SystemKind::Unique;
  // The solution, or some solutions of a dependent system.
  std::vector<Values> solutions;
};

struct SystemJudgement {
  Verdict verdict = Verdict::Solved;
  std::string why;
};

inline bool nearSystemValue(double a, double b) {
  return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// L - R at the values; none where it does not evaluate.
inline std::optional<double> differenceAt(const Term& equation, const Values& values) {
  TermPtr d = Term::initOp2(TermType::Sum, 1, equation.left()->copyTerm(),
                            equation.right()->copyTerm(-equation.right()->_sign));
  Values v = values;
  Random random(1);
  d->replaceVarsByValues(v, random);
  d->calculateTerm(kErrorValue, "");
  if (d->isError() || !std::isfinite(d->_value) || d->_value == kErrorValue ||
      d->_value == kNoValue) {
    return std::nullopt;
  }
  return d->_value;
}

inline bool holdsAt(const Term& equation, const Values& values) {
  const std::optional<double> d = differenceAt(equation, values);
  return d && nearSystemValue(*d, 0);
}

inline void collectSystemCodes(const Term& t, std::set<std::string>& codes) {
  if (t._errors) codes.insert(t._errors->codes.begin(), t._errors->codes.end());
  if (t.isSystem())
    for (const TermPtr& m : t._operands) collectSystemCodes(*m, codes);
}

inline SystemJudgement judgeSystem(const Term& result, const SystemExpectation& e) {
  std::set<std::string> codes;
  collectSystemCodes(result, codes);
  const bool over = codes.count("PROBLEM_LGS_OVER_DETERMINED") > 0;
  const bool under = codes.count("PROBLEM_LGS_UNDER_DETERMINED") > 0;
  const bool nonLinear = codes.count("PROBLEM_NO_LGS") > 0;
  if (nonLinear) return {Verdict::Wrong, "a linear system marked as not linear"};
  // Every member the moves left is a consequence of the start system.
  if (e.kind != SystemKind::Contradictory) {
    for (const TermPtr& m : result._operands) {
      if (!m->isEquation() || m->opCount() != 2) return {Verdict::Wrong, "a member is no equation"};
      for (const Values& s : e.solutions)
        if (!holdsAt(*m, s)) return {Verdict::Wrong, m->termToText() + " fails at a solution"};
    }
  }
  // The variables the members give a value, and whether each member is done.
  std::set<std::string> valued;
  bool allDone = true;
  for (const TermPtr& m : result._operands) {
    if (m->isEquation() && isSolved(*m) && !m->right()->containsAnyVariable()) {
      valued.insert(m->left()->_variable);
    } else if (m->getAllVars().empty() == false) {
      allDone = allDone && m->isError();
    }
  }
  switch (e.kind) {
    case SystemKind::Unique:
      if (over || under) return {Verdict::Wrong, "a system with one solution marked"};
      for (const auto& [name, value] : e.solutions.front()) {
        (void)value;
        if (!valued.count(name)) return {Verdict::Unsolved, name + " has no value"};
      }
      return {Verdict::Solved, ""};
    case SystemKind::Dependent:
      if (over) return {Verdict::Wrong, "a dependent system marked contradictory"};
      if (under) return {Verdict::Solved, ""};
      return {allDone ? Verdict::Wrong : Verdict::Unsolved, "no code for a dependent system"};
    case SystemKind::Contradictory:
      if (over) return {Verdict::Solved, ""};
      if (under) return {Verdict::Wrong, "a contradictory system marked under-determined only"};
      return {allDone ? Verdict::Wrong : Verdict::Unsolved, "no code for a contradictory system"};
  }
  return {Verdict::Wrong, "unknown kind"};
}

// The document's final system after SOLVE_LIN_EQ_SYS, as `quillo solve` gives it.
struct SystemRun {
  TermPtr result;
  size_t bugs = 0;
  bool timedOut = false;
};

inline SystemRun solveSystem(Engine& engine, const TermPtr& input) {
  SystemRun run;
  ModelPtr model = Model::initModel(engine, input);
  model->prop(engine, "SOLVE_LIN_EQ_SYS");
  run.bugs = engine.bugs.count();
  run.result = model->getLastCleanSystem();
  run.timedOut = model->step->stepToString(0).find("INFO_TIMEOUT") != std::string::npos;
  return run;
}

}  // namespace quillo::testing

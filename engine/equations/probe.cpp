// The solution check (probe.h).
#include "engine/equations/probe.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/equations/exact.h"
#include "engine/equations/top_variables.h"
#include "engine/rules/context.h"
#include "engine/rules/driver.h"
#include "engine/rules/rule.h"
#include "engine/rules/step.h"
#include "engine/term/errors.h"

namespace quillo {

namespace {

// How far the difference of the sides, evaluated in doubles, may lie from 0
// against the size of their summands: room for the noise of the arithmetic,
// far below what a value written with twelve decimals misses by
// (3*0.333333333333 - 1 = -1e-12).
constexpr double kZeroTolerance = 1e-13;

bool hasRealVariable(const Term& t) {
  return !t.getAllVars().empty();
}

// The value without rounding, or none where the term does not evaluate. Numbers past the
// engine's bound that doubles still hold count: they are no reason to doubt a solution.
std::optional<double> valueOf(const Term& t, std::string_view x) {
  TermPtr c = t.copyTerm();
  if (c->calculateTermUnbounded(kErrorValue, x).isError()) return std::nullopt;
  const double v = c->_value;
  if (!std::isfinite(v) || v == kNoValue || v == kErrorValue) return std::nullopt;
  return v;
}

// The size the rounding noise of a side comes from: the sum of the sizes of
// its summands; none when one does not evaluate.
std::optional<double> summandSize(const Term& side, std::string_view x) {
  if (!side.isSum()) {
    const std::optional<double> v = valueOf(side, x);
    return v ? std::optional<double>(std::fabs(*v)) : std::nullopt;
  }
  double size = 0;
  for (const TermPtr& o : side._operands) {
    const std::optional<double> v = valueOf(*o, x);
    if (!v) return std::nullopt;
    size += std::fabs(*v);
  }
  return size;
}

// The rules merge numbers into integers when they come close (setNumber), so
// 1 - 3*0.333333333333 normalises to 0. The difference of the two sides,
// evaluated without rounding, must vanish against the size of their
// summands. Where it cannot be evaluated the symbolic 0 stands.
bool isZeroUnrounded(const Term& equation, std::string_view x) {
  // Sides exactly equal as fractions are equal, whatever their doubles make of them:
  // 1000000*(1/3-1/5-2/15) is 0, but its doubles leave 3e-11, more than the sizes of the
  // summands account for.
  if (sidesExactlyEqual(equation).value_or(false)) return true;
  const std::optional<double> l = valueOf(*equation.left(), x);
  const std::optional<double> r = valueOf(*equation.right(), x);
  if (!l || !r) return true;
  const std::optional<double> sl = summandSize(*equation.left(), x);
  const std::optional<double> sr = summandSize(*equation.right(), x);
  const double size = sl && sr ? *sl + *sr : std::fabs(*l) + std::fabs(*r);
  return std::fabs(*r - *l) <= kZeroTolerance * size;
}

// Whether the errors of the term and its parts are all numbers past the engine's bound.
bool onlyOverflows(const Term& t) {
  if (t._errors) {
    for (const std::string& code : t._errors->codes)
      if (code != errors::kOverflow) return false;
  }
  for (const TermPtr& o : t._operands)
    if (!onlyOverflows(*o)) return false;
  return true;
}

// Both sides have a value, and they agree as isZeroUnrounded asks.
bool valuesAgree(const Term& equation, std::string_view x) {
  return valueOf(*equation.left(), x) && valueOf(*equation.right(), x) &&
         isZeroUnrounded(equation, x);
}

// An operand of a function or an operation brought to its value: normalised,
// and calculated when no variable is left. None when that fails.
TermPtr evaluatedOperand(const Term& o, EngineContext& cx) {
  TermPtr c = o.copyTerm();
  c->resetHigh();
  if (c->isNumber()) return c;
  runNestedRule(*c, "NORMALIZE", nullptr, true, cx);
  if (c->isOK() && !c->isNumber() && !hasRealVariable(*c))
    runNestedRule(*c, "CALCULATE", nullptr, true, cx);
  c->checkMathDeep(cx.getUnknown());
  return c->isOK() ? c : nullptr;
}

// Whether every denominator, root, logarithm and power of the substituted
// equation is defined: 1/(1-1), ln(-2-1), √(2-3) and 0^(-2) are not.
bool isDefined(const Term& t, EngineContext& cx) {
  if (t.isVariable()) return true;
  for (const TermPtr& o : t._operands)
    if (!isDefined(*o, cx)) return false;
  if (t.isEmpty()) return true;
  if (t.isFraction() || t.isSqrt() || t.isLog()) {
    // the denominator, the radicand, the argument
    TermPtr node = t.copyTerm();
    TermPtr& part = node->_operands[t.isFraction() ? 1 : 0];
    part = evaluatedOperand(*part, cx);
    if (!part) return false;
    node->checkMath(cx.getUnknown());
    return node->isOK();
  }
  if (!t.isPower() || t.opCount() != 2 || t.exponent()->isPosInteger()) return true;
  TermPtr exponent = evaluatedOperand(*t.exponent(), cx);
  if (!exponent) return false;
  if (exponent->isPosInteger()) return true;
  TermPtr basis = evaluatedOperand(*t.basis(), cx);
  if (!basis) return false;
  // 0^(-2) is 1/0^2
  if (basis->is0() && exponent->isNumber() && exponent->isMinus()) return false;
  TermPtr node = Term::initOp2(TermType::Power, t._sign, basis, exponent);
  node->checkMath(cx.getUnknown());
  return node->isOK();
}

// Whether the two sides of the equation agree: 0 = R - L, normalised and
// then calculated, must reach the integer 0 and vanish without rounding too.
// The forms go into `step`.
bool sidesAgree(const Term& equation, Step* step, EngineContext& cx) {
  TermPtr difference = Term::initOp2(TermType::Sum, 1, equation.right()->copyTerm(),
                                     equation.left()->copyTerm(-equation.left()->_sign));
  TermPtr c = Term::initOp2(TermType::Equation, 1, Term::init0(), difference);
  runNestedRule(*c, "NORMALIZE", step, true, cx);
  if (!c->right()->is0() && c->isOK()) runNestedRule(*c, "CALCULATE", step, true, cx);
  if (c->isOK()) return c->right()->is0() && isZeroUnrounded(equation, cx.getUnknown());
  // 5^13*108/9765625 = 13500 passes 1e11 on the way; only the values can tell.
  return onlyOverflows(*c) && valuesAgree(equation, cx.getUnknown());
}

// The outcome of one equation of the substituted start term.
const char* probeMember(const Term& equation, Step* step, EngineContext& cx) {
  const bool fits = isDefined(equation, cx) && sidesAgree(equation, step, cx);
  if (step) step->addText(fits ? kProbeOk : kNoLegalSolution);
  return fits ? kOneSolution : kNoLegalSolution;
}

}  // namespace

Term& replaceVariable(Term& t, std::string_view name, const Term& by) {
  if (t.isVariable(name)) {
    t.replaceByTerm(*by.copyTermHigh(by._sign * t._sign));
  } else {
    for (const TermPtr& o : t._operands) replaceVariable(*o, name, by);
  }
  t._vars.reset();
  return t;
}

bool isSolved(const Term& equation) {
  if (!equation.isEquation() || equation.opCount() != 2) return false;
  const Term& left = *equation.left();
  return left.isVariable() && left.isPlus() && !equation.right()->containsVariable(left._variable);
}

bool systemValuesFit(const Term& start, const Term& system, EngineContext& cx) {
  if (!start.isSystem() || !system.isSystem()) return true;
  std::vector<std::pair<std::string, TermPtr>> values;
  for (const TermPtr& m : system._operands) {
    // Solved for a plain variable, with a value that holds no variable (isSolved and
    // hasRealVariable, asked of the member's maps, which it may not have yet).
    if (!m->isEquation() || m->opCount() != 2 || !m->isOK()) return true;
    const Term& left = *m->left();
    if (!left.isVariable() || !left.isPlus() || !left.isEmpty()) return true;
    // The placeholder is a variable to the maps, but no variable of a value.
    const std::string_view allowed = left.isWildcard() ? "" : kWildcardName;
    if (anyTopVariable(*m->right(), [&](std::string_view v) { return v != allowed; })) return true;
    const std::string& name = left._variable;
    for (const auto& [known, value] : values)
      if (known == name) return true;
    values.emplace_back(name, m->right());
  }
  TermPtr substituted = start.copyTerm();
  for (const auto& [name, value] : values) replaceVariable(*substituted, name, *value);
  substituted->transformTermTrivial();
  for (const TermPtr& member : substituted->getStandardTerms(false)) {
    if (!member->isEquation() || member->opCount() != 2) continue;
    // A variable the solution has no value for: nothing to decide.
    if (hasRealVariable(*member)) return true;
    if (!isDefined(*member, cx)) return false;
    // Sides of integers that are equal as fractions normalise to 0 = 0: the rules need
    // not be run to say so. Unequal ones may still agree up to rounding.
    if (sidesExactlyEqual(*member).value_or(false)) continue;
    if (!sidesAgree(*member, nullptr, cx)) return false;
  }
  return true;
}

TermPtr getSolveSingle(const Term& system) {
  for (const TermPtr& member : system._operands)
    if (member->variableCount() == 1 && !isSolved(*member)) return member;
  return nullptr;
}

bool conditionSolveEqProbe(const Term& t, int, EngineContext& cx) {
  if (!t.isEquation() || t.opCount() != 2 || !t._eqProblem.empty() || !t.isOK()) return false;
  // x=(1=2) is no value for x.
  if (t.right()->containsAnyVariable() || t.right()->isEquation()) return false;
  const Term& left = *t.left();
  // y = 5 for the unknown x says nothing about x: no variable may remain.
  if (left.isFktConst(cx.getUnknown())) return !hasRealVariable(left);
  return left.isVariable(cx.getUnknown()) && left.isPlus();
}

TermPtr actionSolveEqProbe(Term& t, Step* step, EngineContext& cx) {
  const std::string& x = cx.getUnknown();
  TermPtr result = t.copyTerm();
  result->checkMathDeep(x);
  if (result->isError()) return result;
  const Term& left = *result->left();
  const Term& right = *result->right();
  if (left.isFktConst(x)) {
    // 0 = 0 holds for every value, 0 = 5 for none; 2 = #sq(4) is equal too.
    const bool equal = isDefined(*result, cx) &&
                       (left.isTermEqual(right, true) || sidesAgree(*result, nullptr, cx));
    result->_eqProblem = equal ? kManySolutions : kNoSolution;
    return result;
  }
  const TermPtr start = getStartTerm(cx);
  TermPtr substituted = (start ? *start : t).copyTerm();
  replaceVariable(*substituted, x, right);
  substituted->transformTermTrivial();
  Step* probe =
      step ? step->addStep(*substituted, "SE_PROBE", false, true, 0, cx.random()) : nullptr;
  const char* outcome = nullptr;
  for (const TermPtr& member : substituted->getStandardTerms(false)) {
    if (member->isEquation() && member->opCount() == 2) outcome = probeMember(*member, probe, cx);
  }
  // A start term without an equation has nothing to check against.
  if (!outcome) return nullptr;
  result->_eqProblem = outcome;
  return result;
}

}  // namespace quillo

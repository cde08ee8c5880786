// The reshaping rules of logarithms, variable exponents and sin^2 + cos^2
// (reshape.h), and the nested runs all reshaping rules use.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/algebra/reshape.h"
#include "engine/rules/context.h"
#include "engine/rules/driver.h"
#include "engine/rules/rule.h"
#include "engine/rules/step.h"
#include "engine/term/term.h"

namespace quillo {

namespace {

// Splits logarithms, moves a power with a shared variable over base e, cancels a logarithm against
// its own base and replaces sin^2 + cos^2 by 1. Each condition settles the shape, and its action
// reads operands without testing again, so an action may only run after its condition held. The
// actions record themselves through one sub-step: openStep shows the term before the change, and
// the result is added to it at the end. Without a step the sub-step is null and the same result is
// built unrecorded.
bool isPowerPair(const Term& t) {
  return t.isPower() && t.opCount() == 2;
}

bool isOneArgument(const Term& t) {
  return t.opCount() == 1;
}

// The sub-step of a rule with its fixed label, showing the term.
Step* openStep(Step* step, const Term& t, const char* choice, bool contextChange,
               EngineContext& cx) {
  return step ? step->addStep(t, choice, contextChange, false, -1, cx.random()) : nullptr;
}

TermPtr finish(Step* sub, TermPtr result) {
  if (sub) sub->addTerm(*result);
  return result;
}

TermPtr logOf(TermType type, int32_t sign, TermPtr argument) {
  return Term::initOp1(type, sign, std::move(argument));
}

// The variables of the term other than the constants e and pi.
std::vector<std::string> realVars(const Term& t) {
  std::vector<std::string> names = t.getAllVars();
  // Dropping the constants keeps e^(x*e) from passing as a power whose basis and exponent share a
  // variable.
  std::erase_if(names, [](const std::string& n) { return n == "e" || n == "π"; });
  return names;
}

// sin(a)^2 or cos(a)^2 with the exponent the integer 2.
bool isTrigSquare(const Term& t) {
  // The sign of the square is left to findTrigS2C2, which compares it between the two.
  if (!isPowerPair(t) || !t.exponent()->is2()) return false;
  const Term& b = *t.basis();
  return (b.isSin() || b.isCos()) && isOneArgument(b);
}

// e^y or 10^y; the base must match the logarithm.
bool isPowerOfBase(const Term& t, TermType log) {
  if (!isPowerPair(t) || !t.basis()->isPlus()) return false;
  return log == TermType::Ln ? t.basis()->isE() : t.basis()->is10();
}

}  // namespace

bool conditionReshapeLn(const Term& t, int, EngineContext&) {
  if (!t.isLog() || !isOneArgument(t)) return false;
  const Term& a = *t.first();
  // ln(-(x^2)) has no value: no split may give it one.
  if (isPowerPair(a)) return a.isPlus() && a.basis()->isPlus();
  if (!a.isProduct() && !(a.isFraction() && a.opCount() == 2)) return false;
  if (a.isEmpty()) return false;
  // Only the operands must be positive; a minus before the whole product or fraction gets through,
  // and the action places it.
  return std::all_of(a._operands.begin(), a._operands.end(),
                     [](const TermPtr& o) { return o->isPlus(); });
}

TermPtr actionReshapeLn(Term& t, Step* step, EngineContext& cx) {
  Step* sub = openStep(step, t, "N_RESHAPE_LN", false, cx);
  const Term& a = *t.first();
  if (isPowerPair(a)) {
    TermPtr log = logOf(t._type, 1, a.basis()->copyTerm(a.basis()->_sign * a._sign));
    return finish(sub, Term::initOp2(TermType::Product, t._sign, a.copyExponent(), log));
  }
  // The sum carries the sign of the logarithm, so -(ln(a*b)) becomes -(ln(a)+ln(b)).
  TermPtr sum = Term::initEmpty(TermType::Sum, t._sign);
  if (a.isFraction()) {
    sum->insert(logOf(t._type, 1, a.zaehler()->copyTerm(a._sign)));
    sum->insert(logOf(t._type, -1, a.nenner()->copyTerm(1)));
    return finish(sub, sum);
  }
  // A minus before the product goes to the first factor alone: ln(-(a*b)) gives ln(-a)+ln(b).
  // Giving it to each factor would change the value.
  for (int i = 0; i < a.opCount(); ++i)
    sum->insert(logOf(t._type, 1, a.op(i)->copyTerm(i == 0 ? a._sign : 1)));
  return finish(sub, sum);
}

bool conditionReshapePow(const Term& t, int, EngineContext&) {
  if (!isPowerPair(t)) return false;
  // x^2: a number has no variable to share.
  if (t.exponent()->isInteger() || t.exponent()->isDecimal()) return false;
  const std::vector<std::string> inBasis = realVars(*t.basis());
  if (inBasis.empty()) return false;
  const std::vector<std::string> inExponent = realVars(*t.exponent());
  // One shared name is enough: x^x and x^(2*x) pass, 2^x and x^a do not. The rewritten power has
  // basis e, which realVars drops, so the rule does not apply to its own result.
  return std::any_of(inBasis.begin(), inBasis.end(), [&](const std::string& n) {
    return std::find(inExponent.begin(), inExponent.end(), n) != inExponent.end();
  });
}

TermPtr actionReshapePow(Term& t, Step* step, EngineContext& cx) {
  Step* sub = openStep(step, t, "N_RESHAPE_POW", false, cx);
  TermPtr exponent =
      Term::initOp2(TermType::Product, 1, logOf(TermType::Ln, 1, t.copyBasis()), t.copyExponent());
  return finish(sub, Term::initOp2(TermType::Power, t._sign, Term::initE(), exponent));
}

bool conditionPowInv(const Term& t, int, EngineContext&) {
  if (t.isLog() && isOneArgument(t)) {
    // ln(-(e^x)) has no value: it is not x.
    const Term& a = *t.first();
    return a.isPlus() && isPowerOfBase(a, t._type);
  }
  if (!isPowerPair(t) || !t.basis()->isPlus()) return false;
  const Term& e = *t.exponent();
  // A minus before the logarithm must be refused, since e^(-ln(x)) is 1/x.
  if (!e.isPlus() || !isOneArgument(e)) return false;
  return (t.basis()->isE() && e.isLn()) || (t.basis()->is10() && e.isLg());
}

TermPtr actionPowInv(Term& t, Step* step, EngineContext& cx) {
  Step* sub = openStep(step, t, "N_POW_INV", false, cx);
  const Term& x = t.isLog() ? *t.first()->exponent() : *t.exponent()->first();
  // The outer sign and that of the inner term multiply: -(ln(e^(-x))) gives x.
  return finish(sub, x.copyTerm(t._sign * x._sign));
}

int findTrigS2C2(const Term& t) {
  if (!t.isSum()) return 0;
  // The cap keeps both positions below 1000, so that % and / can separate them again.
  const int n = std::min(t.opCount(), 999);
  for (int i = 0; i < n; ++i) {
    const Term& a = *t.op(i);
    if (!isTrigSquare(a)) continue;
    const Term& fa = *a.basis();
    for (int j = i + 1; j < n; ++j) {
      const Term& b = *t.op(j);
      if (!isTrigSquare(b) || b._sign != a._sign) continue;
      const Term& fb = *b.basis();
      if (fb.isSin() == fa.isSin()) continue;
      // In 3+sin(x)^2+cos(x)^2 the pair is i = 1, j = 2, giving 2001. As j is at least 1, a hit is
      // never 0.
      if (fa.first()->isTermEqual(*fb.first(), true)) return 1000 * j + i;
    }
  }
  return 0;
}

bool conditionReshapeTrigS2C2(const Term& t, int, EngineContext&) {
  return findTrigS2C2(t) > 0;
}

TermPtr actionReshapeTrigS2C2(Term& t, Step* step, EngineContext& cx) {
  // Needs a pair to exist: a result of 0 would decode to position 0 twice.
  const int found = findTrigS2C2(t);
  const int i = found % 1000;
  const int j = found / 1000;
  TermPtr c = t.copyTerm();
  Step* sub = nullptr;
  if (step) {
    c->op(i)->_highlight = true;
    c->op(j)->_highlight = true;
    sub = openStep(step, *c, "N_RESHAPE_TRIG_S2C2", true, cx);
  }
  const int32_t sign = c->op(i)->_sign;
  // The later position goes first, as erasing i would shift j. The 1 then takes place i with the
  // common sign, so -sin(x)^2-cos(x)^2 becomes -1.
  c->_operands.erase(c->_operands.begin() + j);
  c->_operands.erase(c->_operands.begin() + i);
  c->insertAt(static_cast<size_t>(i), Term::initInteger(1, sign));
  if (sub) {
    c->op(i)->_highlight = true;
    sub->addTerm(*c);
  }
  c->resetHigh();
  return c;
}

}  // namespace quillo

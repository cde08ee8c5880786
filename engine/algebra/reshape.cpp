// The reshaping rules of powers and roots (reshape.h); logarithms and the
// trigonometric identity are in reshape_log.cpp.
#include <cstdlib>
#include <optional>

#include "engine/algebra/reshape.h"
#include "engine/rules/context.h"
#include "engine/rules/driver.h"
#include "engine/rules/step.h"
#include "engine/term/math_support.h"
#include "engine/term/term.h"

namespace quillo {

namespace {

// Rewrites powers and square roots through pairs of functions: a condition tests the shape and
// signs of a term, and its action builds a new term, relying on that test having passed. A term's
// sign is held apart from its value, so much of the work is deciding where a minus may go.
// isNonNegative and isPowerOfPowerSound answer false when unsure, which leaves the term as it is.
// Actions that run N_SIGN on a copy first look at its shape or factors afresh, since these may
// differ from what the condition saw.
struct Rational {
  int64_t num;
  int64_t den;
};

// 3 -> 3/1, -(1/2) -> -1/2; none for anything else.
std::optional<Rational> rationalOf(const Term& t) {
  if (t.isInteger()) return Rational{t._sign * t._integer, 1};
  if (!t.isFraction() || t.opCount() != 2) return std::nullopt;
  const Term& z = *t.zaehler();
  const Term& n = *t.nenner();
  if (!z.isInteger() || !n.isInteger() || n._integer == 0) return std::nullopt;
  // All three signs are gathered in the numerator, so den stays positive: (-1)/2 and 1/(-2) both
  // give -1/2. The fraction is not reduced, so 4/2 keeps den 2.
  return Rational{t._sign * z._sign * n._sign * z._integer, n._integer};
}

bool isOddInteger(const Term& t) {
  return t.isInteger() && !t.isEven();
}

// A number that is not whole: a^b then already needs a >= 0.
bool isBrokenNumber(const Term& t) {
  if (t.isDecimal()) return t.isDecimalWithFractionPart();
  const std::optional<Rational> r = rationalOf(t);
  // The remainder settles it without reducing: 3/2 leaves 1 and is broken, 4/2 leaves 0 and counts
  // as whole.
  return r && r->num % r->den != 0;
}

bool isPowerPair(const Term& t) {
  return t.isPower() && t.opCount() == 2;
}

// (a*b)^c = a^c*b^c and (a/b)^c = a^c/b^c for a constant c that is no
// integer only hold where at most one of the parts may be negative:
// (x*x)^(1/2) is |x|, x^(1/2)*x^(1/2) needs x >= 0.
bool splitsSoundly(const TermList& parts, const Term* exponent) {
  if (exponent && (exponent->isInteger() || exponent->containsAnyVariable())) return true;
  int unsure = 0;
  for (const TermPtr& p : parts)
    if (!isNonNegative(*p)) ++unsure;
  // One unsure part is harmless: the whole must be at least 0 for the root to exist, and with
  // every other part at least 0 that one is too. Two unsure parts could both be negative.
  return unsure <= 1;
}

// b even, b*c an even integer: (a^b)^c = |a|^(b*c) = a^(b*c).
bool isEvenProduct(const Term& b, const Term& c) {
  const std::optional<Rational> rb = rationalOf(b);
  const std::optional<Rational> rc = rationalOf(c);
  // Only c may be a fraction. That b is even is not tested here; isPowerOfPowerSound accepts an
  // odd b before it asks.
  if (!rb || !rc || rb->den != 1) return false;
  const int64_t num = rb->num * rc->num;
  if (num % rc->den != 0) return false;
  // For c = 1/2, b = 4 gives 2 and passes, while b = 2 gives 1 and b = 6 gives 3, where |a| could
  // not be dropped.
  return MathSupport::isEvenNumber(num / rc->den);
}

// The root of a power a^e with sign +1 and basis sign +1 as a^(e/2).
bool isRootOfPowerSound(const Term& power) {
  const TermPtr half = Term::initOp2(TermType::Fraction, 1, Term::init1(), Term::init2());
  return isPowerOfPowerSound(power, *half);
}

// A factor a^e (e >= 2) of the root's factors whose a^(e div 2) may go out:
// |a|^(e div 2) is a^(e div 2) when a >= 0 or e div 2 is even, and an odd e
// with every other factor not negative already forces a >= 0.
bool isExtractable(const Term& factors, const Term& f) {
  const int64_t e = f.getIntegerExp();
  if (e < 2) return false;
  const Term& basis = *f.getBasis();
  // x^5 passes for any x, as 5/2 is 2 in integer division and |x|^2 = x^2.
  if (isNonNegative(basis) || MathSupport::isEvenNumber(e / 2)) return true;
  // What is left has an odd e/2. x^2 fails here because x may be negative; x^3 goes on to the
  // check of the other factors.
  if (MathSupport::isEvenNumber(e) || factors.isMinus()) return false;
  for (const TermPtr& other : factors._operands)
    if (other.get() != &f && !isNonNegative(*other)) return false;
  return true;
}

}  // namespace

bool isNonNegative(const Term& t) {
  if (t.isMinus()) return false;
  if (t.isNumber() || t.isE() || t.isPi() || t.isSqrt()) return true;
  if (isPowerPair(t)) {
    const Term& e = *t.exponent();
    // A broken exponent is enough by itself: the power is only defined for a basis of at least 0.
    return (e.isInteger() && e.isEven()) || isNonNegative(*t.basis()) || isBrokenNumber(e);
  }
  if (t.isProduct() || t.isFraction() || t.isSum()) {
    if (t.isEmpty()) return false;
    // One operand that may be negative makes the answer false, so (-a)*(-b) is refused even though
    // the two signs would cancel.
    for (const TermPtr& o : t._operands)
      if (!isNonNegative(*o)) return false;
    return true;
  }
  return false;
}

bool isPowerOfPowerSound(const Term& power, const Term& outer) {
  if (!isPowerPair(power)) return false;
  // A whole outer exponent only repeats the multiplication, so even a minus before the power is
  // accepted here; the caller must then settle that sign, as actionSimilarPow does.
  if (outer.isInteger()) return true;
  if (power.isMinus()) return false;
  const Term& b = *power.exponent();
  // An odd or broken b means the left side is only defined for a >= 0 once the outer exponent is
  // not whole. The even b comes last and depends on the product: (x^4)^(1/2) passes, (x^2)^(1/2)
  // does not.
  return isOddInteger(b) || isBrokenNumber(b) || isNonNegative(*power.basis()) ||
         isEvenProduct(b, outer);
}

bool hasNTimesFactor(const Term& t, int n) {
  if (t.isPower()) return t.opCount() == 2 && t.basis()->isPlus() && t.getIntegerExp() >= n;
  // The sign plays no part, so -12 passes for n = 2 just as 12 does.
  if (t.isInteger()) return MathSupport::getNTimesFactor(t._integer, n) > 1;
  if (!t.isProduct()) return false;
  for (const TermPtr& f : t._operands) {
    if (f->isPower() && f->getIntegerExp() >= n) return true;
    if (f->isInteger() && MathSupport::getNTimesFactor(f->_integer, n) > 1) return true;
  }
  return false;
}

bool conditionReshapeExpMinus(const Term& t, int, EngineContext&) {
  return isPowerPair(t) && t.exponent()->isMinus();
}

TermPtr actionReshapeExpMinus(Term& t, Step*, EngineContext&) {
  // The sign of the term goes into the denominator and the fraction itself stays positive:
  // -(x^(-2)) becomes 1/(-(x^2)).
  TermPtr power = Term::initOp2(TermType::Power, t._sign, t.copyBasis(), t.exponent()->copyTerm(1));
  return Term::initOp2(TermType::Fraction, 1, Term::init1(), std::move(power));
}

bool conditionReshapeProdPow(const Term& t, int, EngineContext&) {
  if (!isPowerPair(t) || !t.basis()->isProduct() || t.basis()->isEmpty()) return false;
  // A minus before the product can only be taken out by counting how often it is multiplied, hence
  // the whole positive exponent.
  if (!t.basis()->isPlus()) return t.exponent()->isPosInteger();
  return splitsSoundly(t.basis()->_operands, t.exponent().get());
}

TermPtr actionReshapeProdPow(Term& t, Step* step, EngineContext& cx) {
  const Term& basis = *t.basis();
  // (-(2*x))^3 flips the sign and gives -(2^3*x^3); with exponent 2 the minus vanishes. Signs on
  // the single factors are not touched here, they stay inside their own powers.
  const bool flip = basis.isMinus() && isOddInteger(*t.exponent());
  TermPtr result = Term::initEmpty(TermType::Product, flip ? -t._sign : t._sign);
  for (const TermPtr& f : basis._operands)
    result->insert(Term::initOp2(TermType::Power, 1, f->copyTerm(), t.copyExponent()));
  runNestedRule(*result, "SIMPLIFY", step, true, cx);
  return result;
}

bool conditionReshapeSqrtPow(const Term& t, int, EngineContext&) {
  // A power of a root needs no further test, as the root already demands an argument of at least
  // 0.
  if (isPowerPair(t)) return t.basis()->isSqrt() && t.basis()->isPlus();
  if (!t.isSqrt() || t.opCount() != 1) return false;
  const Term& inner = *t.first();
  return inner.isPlus() && isPowerPair(inner) && inner.basis()->isPlus() &&
         isRootOfPowerSound(inner);
}

TermPtr actionReshapeSqrtPow(Term& t, Step* step, EngineContext& cx) {
  const bool rootOfPower = t.isSqrt();
  TermPtr operand = rootOfPower ? t.first()->copyTerm() : t.basis()->copyTerm();
  runNestedRule(*operand, "N_SIGN", step, true, cx);
  // The signs may leave another shape: then only they change.
  const bool fits = rootOfPower ? operand->isPlus() && isPowerPair(*operand) &&
                                      operand->basis()->isPlus() && isRootOfPowerSound(*operand)
                                : operand->isSqrt() && operand->opCount() == 1;
  if (!fits) {
    TermPtr result = t.copyTerm();
    result->_operands[0] = operand;
    return result;
  }
  // Both shapes end as a^(e/2): (#sq(a))^4 takes 4 from the outer power, the root of x^3 takes 3
  // from the inner one. first() below is the argument of the root or the basis of the power.
  TermPtr half =
      Term::initOp2(TermType::Fraction, 1, rootOfPower ? operand->copyExponent() : t.copyExponent(),
                    Term::init2());
  TermPtr result =
      Term::initOp2(TermType::Power, t._sign, operand->first()->copyTerm(), std::move(half));
  // 6/2 -> 3 may take more than one run.
  for (int i = 0; i < 8 && runNestedRule(*result->_operands[1], "SIMPLIFY", step, true, cx); ++i) {
  }
  return result;
}

bool conditionReshapeFractionExp(const Term& t, int, EngineContext&) {
  const bool power = isPowerPair(t);
  if (!power && !(t.isSqrt() && t.opCount() == 1)) return false;
  // The first operand is the basis of a power or the argument of a root, so both shapes share the
  // test; a root passes no exponent and always has its parts checked.
  const Term& f = *t.first();
  return f.isFraction() && f.opCount() == 2 &&
         splitsSoundly(f._operands, power ? t.exponent().get() : nullptr);
}

TermPtr actionReshapeFractionExp(Term& t, Step* step, EngineContext& cx) {
  TermPtr f = t.first()->copyTerm();
  runNestedRule(*f, "N_SIGN", step, true, cx);
  if (!f->isFraction() || f->opCount() != 2) {
    TermPtr result = t.copyTerm();
    result->_operands[0] = f;
    return result;
  }
  // Whatever signs the nested run left are multiplied into the numerator, so the denominator is
  // never given a minus under the root or power: (-(a/b))^2 becomes (-a)^2/b^2.
  const int32_t s = f->_sign * f->zaehler()->_sign * f->nenner()->_sign;
  TermPtr z = f->zaehler()->copyTerm(s);
  TermPtr n = f->nenner()->copyTerm(1);
  if (t.isSqrt()) {
    return Term::initOp2(TermType::Fraction, t._sign, Term::initOp1(TermType::Sqrt, 1, z),
                         Term::initOp1(TermType::Sqrt, 1, n));
  }
  return Term::initOp2(TermType::Fraction, t._sign,
                       Term::initOp2(TermType::Power, 1, z, t.copyExponent()),
                       Term::initOp2(TermType::Power, 1, n, t.copyExponent()));
}

bool conditionReshapeSqrtExclude(const Term& t, int, EngineContext&) {
  // hasNTimesFactor is a cheaper first look; a square found there may still be refused by
  // isExtractable, as in the root of x^2.
  if (!t.isSqrt() || t.opCount() != 1 || !hasNTimesFactor(*t.first(), 2)) return false;
  const TermPtr factors = t.first()->getFactors();
  for (const TermPtr& f : factors->_operands)
    if (isExtractable(*factors, *f)) return true;
  return false;
}

TermPtr actionReshapeSqrtExclude(Term& t, Step* step, EngineContext& cx) {
  TermPtr argument = t.first()->copyTerm();
  runNestedRule(*argument, "N_SIGN", step, true, cx);
  TermPtr factors = argument->getFactors();
  // The highlight is more than display: the loop below reads it to decide which factors go out, so
  // it must survive until then.
  for (const TermPtr& f : factors->_operands) f->_highlight = isExtractable(*factors, *f);
  Step* sub = nullptr;
  if (step) {
    const TermPtr shown = Term::initOp1(TermType::Sqrt, t._sign, factors);
    sub = step->addStep(*shown, step->choice, false, false, -1, cx.random());
  }
  TermPtr inside = Term::initEmpty(TermType::Product, factors->_sign);
  TermPtr outside = Term::initEmpty(TermType::Product, 1);
  for (const TermPtr& f : factors->_operands) {
    if (!f->_highlight) {
      inside->insert(f->copyTerm());
      continue;
    }
    const int64_t e = f->getIntegerExp();
    // The exponent is divided by 2, the quotient going out and the remainder staying in. 2^2
    // leaves 2^0 inside and 2^1 outside, x^5 leaves x^1 and x^2. The factor's sign stays under the
    // root.
    inside->insert(Term::initOp2(TermType::Power, f->_sign, f->getBasis()->copyTerm(),
                                 Term::initInteger(e % 2)));
    outside->insert(
        Term::initOp2(TermType::Power, 1, f->getBasis()->copyTerm(), Term::initInteger(e / 2)));
  }
  runNestedRule(*inside, "SIMPLIFY", nullptr, true, cx);
  runNestedRule(*outside, "SIMPLIFY", nullptr, true, cx);
  outside->_highlight = true;
  TermPtr result =
      Term::initOp2(TermType::Product, t._sign, outside, Term::initOp1(TermType::Sqrt, 1, inside));
  if (sub) sub->addTerm(*result);
  // Cleared only after the sub-step has received the term, so the result goes back without marks.
  result->resetHigh();
  return result;
}

}  // namespace quillo

// The rules of similar structures (similar.h).
#include "engine/algebra/similar.h"

#include <algorithm>

#include "engine/algebra/reshape.h"
#include "engine/term/term.h"

namespace quillo {

namespace {

// Removes one level of nesting from sums, products, fractions and powers. Each condition finds the
// nested part, and its action builds a new term from copies, multiplying or moving the signs of
// the levels it joins. Products that arise, such as b*c in an exponent, are left for other rules
// to work out.
bool isNegativeSum(const TermPtr& t) {
  return t->isSum() && t->isMinus();
}

bool isFullFraction(const Term& t) {
  return t.isFraction() && t.opCount() == 2;
}

}  // namespace

bool conditionSimilarSumMinus(const Term& t, int, EngineContext&) {
  return t.isSum() && std::any_of(t._operands.begin(), t._operands.end(), isNegativeSum);
}

TermPtr actionSimilarSumMinus(Term& t, Step*, EngineContext&) {
  TermPtr result = Term::initEmpty(TermType::Sum, t._sign);
  for (const TermPtr& o : t._operands) {
    if (!isNegativeSum(o)) {
      result->insert(o->copyTerm());
      continue;
    }
    // Dropping the bracket turns every sign inside: in a-(b-c), b becomes -b and -c becomes c.
    for (const TermPtr& s : o->_operands) result->insert(s->copyTerm(-s->_sign));
  }
  return result;
}

bool conditionSimilarProdFrac(const Term& t, int, EngineContext&) {
  if (!t.isProduct()) return false;
  for (const TermPtr& o : t._operands)
    if (isFullFraction(*o)) return true;
  return false;
}

TermPtr actionSimilarProdFrac(Term& t, Step*, EngineContext&) {
  TermPtr zaehlers = Term::initEmpty(TermType::Product);
  TermPtr nenners = Term::initEmpty(TermType::Product);
  for (const TermPtr& o : t._operands) {
    if (!isFullFraction(*o)) {
      zaehlers->insert(o->copyTerm());
      continue;
    }
    // The fraction's own sign moves to its numerator, as the fraction disappears: a*(-(b/c))
    // becomes (a*(-b))/c.
    zaehlers->insert(o->zaehler()->copyTerm(o->zaehler()->_sign * o->_sign));
    nenners->insert(o->copyNenner());
  }
  return Term::initOp2(TermType::Fraction, t._sign, zaehlers, nenners);
}

bool conditionSimilarFracNenner(const Term& t, int, EngineContext&) {
  return isFullFraction(t) && isFullFraction(*t.nenner());
}

TermPtr actionSimilarFracNenner(Term& t, Step*, EngineContext&) {
  const Term& inner = *t.nenner();
  return Term::initOp2(
      TermType::Product, t._sign, t.copyZaehler(),
      Term::initOp2(TermType::Fraction, inner._sign, inner.copyNenner(), inner.copyZaehler()));
}

bool conditionSimilarFracZaehler(const Term& t, int, EngineContext&) {
  return isFullFraction(t) && isFullFraction(*t.zaehler());
}

TermPtr actionSimilarFracZaehler(Term& t, Step*, EngineContext&) {
  const Term& inner = *t.zaehler();
  return Term::initOp2(TermType::Fraction, t._sign * inner._sign, inner.copyZaehler(),
                       Term::initOp2(TermType::Product, 1, inner.copyNenner(), t.copyNenner()));
}

bool conditionSimilarPow(const Term& t, int, EngineContext&) {
  // (x^2)^(1/2) is |x|, not x: only joined where that holds for every x.
  return t.isPower() && t.opCount() == 2 && t.basis()->isPower() && t.basis()->opCount() == 2 &&
         isPowerOfPowerSound(*t.basis(), *t.exponent());
}

TermPtr actionSimilarPow(Term& t, Step*, EngineContext&) {
  const Term& inner = *t.basis();
  // (-(a^b))^c with an integer c: the minus stays only for an odd c.
  const bool even = t.exponent()->isInteger() && t.exponent()->isEven();
  // For an exponent that is not an integer the condition has refused a negative inner power, so
  // multiplying by its sign changes nothing there. (-(x^3))^2 becomes x^(3*2), (-(x^2))^3 becomes
  // -(x^(2*3)).
  return Term::initOp2(TermType::Power, even ? t._sign : t._sign * inner._sign, inner.copyBasis(),
                       Term::initOp2(TermType::Product, 1, inner.copyExponent(), t.copyExponent()));
}

}  // namespace quillo

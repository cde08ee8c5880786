// The sign rules (signs.h).
#include "engine/algebra/signs.h"

#include "engine/term/term.h"

namespace quillo {

// Moves minus signs by changing _sign fields on copies, so the term passed in stays as it was. A
// negative sum hands its minus to the summands, while products, fractions and whole powers collect
// theirs in front.
bool conditionSignSum(const Term& t, int, EngineContext&) {
  return t.isSum() && t.isMinus();
}

TermPtr actionSignSum(Term& t, Step*, EngineContext&) {
  TermPtr c = t.copyTerm(1);
  for (TermPtr& summand : c->_operands) summand->_sign = -summand->_sign;
  return c;
}

bool conditionSignProdFrac(const Term& t, int, EngineContext&) {
  if (!t.isProduct() && !t.isFraction()) return false;
  for (const TermPtr& o : t._operands)
    if (o->isMinus()) return true;
  return false;
}

TermPtr actionSignProdFrac(Term& t, Step*, EngineContext&) {
  TermPtr c = t.copyTerm();
  for (TermPtr& o : c->_operands) {
    if (!o->isMinus()) continue;
    o->_sign = 1;
    // Each minus removed flips the whole once, so two cancel: (-a)*(-b) ends positive.
    c->_sign = -c->_sign;
  }
  return c;
}

bool conditionSignPower(const Term& t, int, EngineContext&) {
  return t.isPower() && t.opCount() == 2 && t.basis()->isMinus() && t.exponent()->isInteger();
}

TermPtr actionSignPower(Term& t, Step*, EngineContext&) {
  // An even exponent swallows the minus of the basis, an odd one passes it on.
  const int32_t sign = t.exponent()->isEven() ? t._sign : -t._sign;
  return Term::initOp2(TermType::Power, sign, t.basis()->copyTerm(1), t.exponent()->copyTerm());
}

}  // namespace quillo

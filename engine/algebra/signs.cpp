// Moving minus signs to where the other rules expect them: into the summands
// of a sum, out of factors and fraction parts, out of powers.
#include "engine/rules/word_tables.h"
#include "engine/term/term.h"

namespace quillo {

// -(a - b) -> -a + b
bool Term::conditionSignSum(int) {
  return isSum() && isMinus();
}

TermPtr Term::actionSignSum(Step*) {
  TermPtr t = copyTerm(1);
  for (TermPtr& summand : t->_operands) summand->_sign = -summand->_sign;
  return t;
}

// (-a)*(-b)*c -> a*b*c, (-a)/b -> -(a/b)
bool Term::conditionSignProdFrac(int) {
  if (!isProduct() && !isFraction()) return false;
  for (const TermPtr& t : _operands)
    if (t->isMinus()) return true;
  return false;
}

TermPtr Term::actionSignProdFrac(Step* step) {
  return actionSignProdFrac1(step);
}

TermPtr Term::actionSignProdFrac1(Step*) {
  TermPtr t = copyTerm();
  for (TermPtr& o : t->_operands) {
    if (!o->isMinus()) continue;
    o->_sign = 1;
    t->_sign = -t->_sign;
  }
  return t;
}

// (-x)^3 -> -(x^3), (-2)^4 -> 2^4
bool Term::conditionSignPower(int) {
  return isPower() && opCount() == 2 && basis()->isMinus() && exponent()->isInteger();
}

TermPtr Term::actionSignPower(Step*) {
  const int32_t sign = exponent()->isEven() ? _sign : -_sign;
  return initOp2(TermType::Power, sign, basis()->copyTerm(1), exponent()->copyTerm());
}

std::span<const RuleWord> signWords() {
  static constexpr RuleWord kWords[] = {
      // -(a - b) -> -a + b
      QUILLO_RULE_WORD(SignSum, "-(a-b)"),
      // (-a)*(-b) -> a*b
      QUILLO_RULE_WORD(SignProdFrac, "(-a)*(-b)"),
      // (-x)^3 -> -x^3
      QUILLO_RULE_WORD(SignPower, "(-x)^3"),
  };
  return kWords;
}

}  // namespace quillo

// The absorbing elements beyond the trivial pass: products and fractions with
// a zero, powers of 0 and 1, powers to the 0, and the logarithms of 1, e, 10.
#include "engine/rules/step.h"
#include "engine/rules/word_tables.h"
#include "engine/term/term.h"

namespace quillo {

namespace {

// The value of an exponent made of numbers only, or nothing when it does not
// evaluate. A copy is evaluated so that the power keeps its marks.
std::optional<double> exponentValue(const Term& exponent) {
  TermPtr e = exponent.copyTerm();
  e->calculateTerm(kErrorValue);
  // A failed evaluation reports its marker, a large positive number, which
  // must not pass for a value >= 0.
  if (e->isError() || e->_value == kErrorValue || e->_value == kNoValue) return std::nullopt;
  return e->_value;
}

}  // namespace

// x*0 -> 0
bool Term::conditionNeutralProd0(int) {
  if (!isProduct()) return false;
  for (const TermPtr& t : _operands)
    if (t->is0()) return true;
  return false;
}

TermPtr Term::actionNeutralProd0(Step*) {
  return initInteger(0, _sign);
}

// 0/x -> 0
bool Term::conditionNeutralFrac0(int) {
  return isFraction() && opCount() == 2 && zaehler()->is0();
}

TermPtr Term::actionNeutralFrac0(Step*) {
  return initInteger(0, _sign);
}

// 0^2 -> 0, 0^(2-2) -> 1
bool Term::conditionNeutralPowB0(int) {
  if (!isPower() || opCount() != 2 || !basis()->is0()) return false;
  if (!exponent()->isDeepComputable()) return false;
  const std::optional<double> e = exponentValue(*exponent());
  return e && *e >= 0;
}

TermPtr Term::actionNeutralPowB0(Step*) {
  const std::optional<double> e = exponentValue(*exponent());
  // 0^0 = 1
  return initInteger(e && *e <= 1e-11 ? 1 : 0, _sign);
}

// 1^x -> 1
bool Term::conditionNeutralPowB1(int) {
  return isPower() && opCount() == 2 && basis()->is1();
}

TermPtr Term::actionNeutralPowB1(Step*) {
  return initInteger(1, _sign);
}

// x^0 -> 1
bool Term::conditionNeutralPowE0(int) {
  return isPower() && opCount() == 2 && exponent()->is0();
}

TermPtr Term::actionNeutralPowE0(Step*) {
  return initInteger(1, _sign);
}

// ln 1 -> 0, ln e -> 1, lg 10 -> 1
bool Term::conditionNeutralLn(int) {
  if (!isLog() || opCount() != 1) return false;
  const Term& a = *first();
  return a.is1() || (isLn() && a.isE()) || (isLg() && a.is10());
}

TermPtr Term::actionNeutralLn(Step* step) {
  Step* sub = step ? step->addStep(*this, "N_NEUTRAL_LN", false, false, -1) : nullptr;
  TermPtr result = first()->is1() ? init0() : initInteger(1, _sign);
  if (sub) sub->addTerm(*result);
  return result;
}

std::span<const RuleWord> neutralWords() {
  static constexpr RuleWord kWords[] = {
      // x*0 -> 0
      QUILLO_RULE_WORD(NeutralProd0, "x*0"),
      // 0/x -> 0
      QUILLO_RULE_WORD(NeutralFrac0, "0/x"),
      // 0^2 -> 0
      QUILLO_RULE_WORD(NeutralPowB0, "0^2"),
      // 1^x -> 1
      QUILLO_RULE_WORD(NeutralPowB1, "1^x"),
      // x^0 -> 1
      QUILLO_RULE_WORD(NeutralPowE0, "x^0"),
      // ln e -> 1
      QUILLO_RULE_WORD(NeutralLn, "#ln(e)"),
  };
  return kWords;
}

}  // namespace quillo

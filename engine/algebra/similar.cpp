// Flattening nested structures of one kind that the trivial pass leaves: a
// negative sum inside a sum, fractions inside products and fractions, and a
// power of a power.
#include <algorithm>

#include "engine/rules/step.h"
#include "engine/rules/word_tables.h"
#include "engine/term/term.h"

namespace quillo {

namespace {

bool isNegativeSum(const TermPtr& t) {
  return t->isSum() && t->isMinus();
}

bool isFullFraction(const Term& t) {
  return t.isFraction() && t.opCount() == 2;
}

}  // namespace

// a-(b-c) -> a-b+c
bool Term::conditionSimilarSumMinus(int) {
  return isSum() && std::any_of(_operands.begin(), _operands.end(), isNegativeSum);
}

TermPtr Term::actionSimilarSumMinus(Step*) {
  TermPtr result = initEmpty(TermType::Sum, _sign);
  for (const TermPtr& o : _operands) {
    if (!isNegativeSum(o)) {
      result->insert(o->copyTerm());
      continue;
    }
    for (const TermPtr& s : o->_operands) result->insert(s->copyTerm(-s->_sign));
  }
  return result;
}

// a*(b/c)*d -> (a*b*d)/c
bool Term::conditionSimilarProdFrac(int) {
  if (!isProduct()) return false;
  for (const TermPtr& o : _operands)
    if (isFullFraction(*o)) return true;
  return false;
}

TermPtr Term::actionSimilarProdFrac(Step*) {
  TermPtr zaehlers = initEmpty(TermType::Product);
  TermPtr nenners = initEmpty(TermType::Product);
  for (const TermPtr& o : _operands) {
    if (!isFullFraction(*o)) {
      zaehlers->insert(o->copyTerm());
      continue;
    }
    zaehlers->insert(o->zaehler()->copyTerm(o->zaehler()->_sign * o->_sign));
    nenners->insert(o->copyNenner());
  }
  return initOp2(TermType::Fraction, _sign, zaehlers, nenners);
}

// a/(b/c) -> a*(c/b)
bool Term::conditionSimilarFracNenner(int) {
  return isFullFraction(*this) && isFullFraction(*nenner());
}

TermPtr Term::actionSimilarFracNenner(Step*) {
  const Term& inner = *nenner();
  return initOp2(TermType::Product, _sign, copyZaehler(),
                 initOp2(TermType::Fraction, inner._sign, inner.copyNenner(), inner.copyZaehler()));
}

// (a/b)/c -> a/(b*c)
bool Term::conditionSimilarFracZaehler(int) {
  return isFullFraction(*this) && isFullFraction(*zaehler());
}

TermPtr Term::actionSimilarFracZaehler(Step*) {
  const Term& inner = *zaehler();
  return initOp2(TermType::Fraction, _sign * inner._sign, inner.copyZaehler(),
                 initOp2(TermType::Product, 1, inner.copyNenner(), copyNenner()));
}

// (a^b)^c -> a^(b*c)
bool Term::conditionSimilarPow(int) {
  return isPower() && opCount() == 2 && basis()->isPower() && basis()->opCount() == 2;
}

TermPtr Term::actionSimilarPow(Step*) {
  const Term& inner = *basis();
  return initOp2(TermType::Power, _sign * inner._sign, inner.copyBasis(),
                 initOp2(TermType::Product, 1, inner.copyExponent(), copyExponent()));
}

std::span<const RuleWord> similarWords() {
  static constexpr RuleWord kWords[] = {
      // a-(b-c) -> a-b+c
      QUILLO_RULE_WORD(SimilarSumMinus, "a-(b-c)"),
      // a*(b/c)*d -> (a*b*d)/c
      QUILLO_RULE_WORD(SimilarProdFrac, "a*(b/c)*d"),
      // a/(b/c) -> a*(c/b)
      QUILLO_RULE_WORD(SimilarFracNenner, "a/(b/c)"),
      // (a/b)/c -> a/(b*c)
      QUILLO_RULE_WORD(SimilarFracZaehler, "(a/b)/c"),
      // (a^b)^c -> a^(b*c)
      QUILLO_RULE_WORD(SimilarPow, "(a^b)^c"),
  };
  return kWords;
}

}  // namespace quillo

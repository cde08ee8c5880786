// Collecting like parts: summands with one variable part, factors with one
// basis, and a basis shared by numerator and denominator. Each merge takes the
// first group it finds and tidies the new coefficient or exponent by a nested
// simplification.
#include <algorithm>

#include "engine/rules/rule.h"
#include "engine/rules/step.h"
#include "engine/rules/word_tables.h"
#include "engine/term/term.h"

namespace quillo {

namespace {

void mark(Term& t) {
  t._flag = true;
  t._highlight = true;
}

// 3+5 -> 8, 1+2 -> 3: the new coefficient or exponent, in place.
void simplify(Term& t) {
  const RulePtr rule = Rule::getRule("SIMPLIFY");
  if (rule) t.transformTerm(*rule, nullptr, 2, true, false);
}

TermList splitSummands(const Term& sum) {
  TermList splits;
  splits.reserve(sum._operands.size());
  for (const TermPtr& s : sum._operands) splits.push_back(s->numVarZerlegung());
  return splits;
}

// The exponent a factor brings into a merged power: x^2 -> 2, x -> 1.
TermPtr exponentOf(const Term& factor) {
  return factor.isPower() ? factor.copyExponent() : Term::init1();
}

// The own sign of a power factor; the sign of any other factor belongs to
// its basis.
int32_t powerSign(const Term& factor) {
  return factor.isPower() ? factor._sign : 1;
}

// A product of copies of the factors: x*y keeps its sign, x becomes (x).
TermPtr factorProduct(const Term& t) {
  if (t.isProduct()) return Term::initFunc(TermType::Product, t._sign, t.copyOperands());
  return Term::initOp1(TermType::Product, 1, t.copyTerm());
}

// Records the result with its merged part highlighted, before and after the
// new coefficient or exponent is simplified, and hands it over tidied.
TermPtr finishMerge(TermPtr result, Term& merged, Term& simplified, Step* sub) {
  if (sub) {
    merged._highlight = true;
    sub->addTerm(*result);
  }
  simplify(simplified);
  if (sub) {
    merged._highlight = true;
    sub->addTerm(*result);
  }
  result->resetHigh();
  result->transformTermTrivial();
  return result;
}

TermPtr findMarked(const Term& t) {
  for (const TermPtr& o : t._operands)
    if (o->_flag) return o;
  return nullptr;
}

}  // namespace

void Term::flagSumMergeTerms(const TermList& splits) {
  resetFlags();
  const size_t n = std::min(splits.size(), _operands.size());
  for (size_t i = 0; i < n; ++i) {
    bool partners = false;
    for (size_t j = i + 1; j < n; ++j) {
      if (!splits[i]->isVariablePartEqual(*splits[j])) continue;
      mark(*_operands[j]);
      partners = true;
    }
    if (partners) {
      mark(*_operands[i]);
      return;
    }
  }
}

void Term::flagProdMergeTerms() {
  resetFlags();
  for (size_t i = 0; i < _operands.size(); ++i) {
    bool partners = false;
    for (size_t j = i + 1; j < _operands.size(); ++j) {
      if (!_operands[i]->isBasisTermEqual(*_operands[j])) continue;
      mark(*_operands[j]);
      partners = true;
    }
    if (partners) {
      mark(*_operands[i]);
      return;
    }
  }
}

void Term::flagFracMergeTerms() {
  resetFlags();
  if (!isFraction() || opCount() != 2) return;
  const TermList nenners = nenner()->getProdFactors(false);
  for (const TermPtr& z : zaehler()->getProdFactors(false)) {
    for (const TermPtr& n : nenners) {
      if (!z->isBasisTermEqual(*n)) continue;
      mark(*z);
      mark(*n);
      return;
    }
  }
}

// 3x+y+5x -> 8x+y
bool Term::conditionMergeSum(int) {
  if (!isSum()) return false;
  const TermList splits = splitSummands(*this);
  for (size_t i = 0; i < splits.size(); ++i)
    for (size_t j = i + 1; j < splits.size(); ++j)
      if (splits[i]->isVariablePartEqual(*splits[j])) return true;
  return false;
}

TermPtr Term::actionMergeSum(Step* step) {
  const TermList splits = splitSummands(*this);
  flagSumMergeTerms(splits);
  Step* sub = step ? step->addStep(*this, step->choice, false, false, -1) : nullptr;
  resetHigh();
  // 3x+y+5x -> (3+5)*x+y
  TermPtr result = initEmpty(TermType::Sum, _sign);
  TermPtr merged;
  TermPtr coefficients;
  for (int i = 0; i < opCount(); ++i) {
    if (!op(i)->_flag) {
      result->insert(op(i)->copyTerm());
      continue;
    }
    const Term& split = *splits[static_cast<size_t>(i)];
    TermPtr coefficient = split.first()->copyTerm(split._sign);
    if (merged) {
      coefficients->insert(std::move(coefficient));
      continue;
    }
    coefficients = initOp1(TermType::Sum, 1, std::move(coefficient));
    merged = initOp2(TermType::Product, 1, coefficients, split.copySecond());
    result->insert(merged);
  }
  // Nothing to merge: the copy is the result.
  if (!merged) return result;
  if (sub) merged->transformTermTrivial();
  return finishMerge(result, *merged, *coefficients, sub);
}

// x*y*x^2 -> x^3*y
bool Term::conditionMergeProd(int) {
  if (!isProduct() || opCount() < 2) return false;
  for (size_t i = 0; i < _operands.size(); ++i)
    for (size_t j = i + 1; j < _operands.size(); ++j)
      if (_operands[i]->isBasisTermEqual(*_operands[j])) return true;
  return false;
}

TermPtr Term::actionMergeProd(Step* step) {
  flagProdMergeTerms();
  Step* sub = step ? step->addStep(*this, step->choice, false, false, -1) : nullptr;
  resetHigh();
  // x*y*x^2 -> x^(1+2)*y
  TermPtr result = initEmpty(TermType::Product, _sign);
  TermPtr merged;
  TermPtr exponents;
  for (const TermPtr& f : _operands) {
    if (!f->_flag) {
      // A copy: the trivial pass below must not reach into this term.
      result->insert(f->copyTerm());
      continue;
    }
    if (merged) {
      exponents->insert(exponentOf(*f));
      merged->_sign *= powerSign(*f);
      continue;
    }
    exponents = initOp1(TermType::Sum, 1, exponentOf(*f));
    merged = initOp2(TermType::Power, powerSign(*f), f->getBasis()->copyTerm(), exponents);
    result->insert(merged);
  }
  if (!merged) return result;
  return finishMerge(result, *merged, *exponents, sub);
}

// x^5*y/(x^2*z) -> x^3*y/z
bool Term::conditionMergeFrac(int) {
  if (!isFraction() || opCount() != 2) return false;
  const TermList nenners = nenner()->getProdFactors(false);
  for (const TermPtr& z : zaehler()->getProdFactors(false))
    for (const TermPtr& n : nenners)
      if (z->isBasisTermEqual(*n)) return true;
  return false;
}

TermPtr Term::actionMergeFrac(Step* step) {
  TermPtr result =
      initOp2(TermType::Fraction, _sign, factorProduct(*zaehler()), factorProduct(*nenner()));
  result->flagFracMergeTerms();
  Step* sub = step ? step->addStep(*result, step->choice, false, false, -1) : nullptr;
  Term& zaehlers = *result->zaehler();
  Term& nenners = *result->nenner();
  const TermPtr z = findMarked(zaehlers);
  const TermPtr n = findMarked(nenners);
  if (!z || !n) {
    result->resetHigh();
    return result;
  }
  // x^5/x^2 -> x^(5-2); the own signs of power factors stay with the value.
  TermPtr exponents = initOp1(TermType::Sum, 1, exponentOf(*z));
  TermPtr merged =
      initOp2(TermType::Power, powerSign(*z) * powerSign(*n), z->getBasis()->copyTerm(), exponents);
  merged->_highlight = true;
  TermPtr inverse = exponentOf(*n);
  inverse->_sign = -inverse->_sign;
  exponents->insert(std::move(inverse));
  std::erase(nenners._operands, n);
  if (nenners.isEmpty()) result->_operands[1] = init1();
  z->replaceByTerm(*merged);
  // The copy of the exponent sum now inside the fraction is the one to tidy.
  return finishMerge(result, *z, *z->exponent(), sub);
}

std::span<const RuleWord> mergeWords() {
  static constexpr RuleWord kWords[] = {
      // 3x+y+5x -> 8x+y
      QUILLO_RULE_WORD(MergeSum, "3*x+y+5*x"),
      // x*y*x^2 -> x^3*y
      QUILLO_RULE_WORD(MergeProd, "x*y*x^2"),
      // x^5*y/(x^2*z) -> x^3*y/z
      QUILLO_RULE_WORD(MergeFrac, "(x^5*y)/(x^2*z)"),
  };
  return kWords;
}

}  // namespace quillo

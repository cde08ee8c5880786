// The merging rules (merge.h).
#include "engine/algebra/merge.h"

#include <algorithm>
#include <vector>

#include "engine/algebra/fractions.h"
#include "engine/rules/context.h"
#include "engine/rules/driver.h"
#include "engine/rules/rule.h"
#include "engine/rules/step.h"

namespace quillo {

bool addIntegers(Term& t) {
  if (!t.isSum() || t.isEmpty() || !t.isOK()) return false;
  int64_t total = 0;
  for (const TermPtr& o : t._operands) {
    if (!o->isInteger() || !o->isOK()) return false;
    if (__builtin_add_overflow(total, o->_sign * o->_integer, &total)) return false;
  }
  if (total > 2147483647 || total < -2147483647) return false;
  total *= t._sign;
  t.replaceByTerm(*Term::initInteger(total < 0 ? -total : total, total < 0 ? -1 : 1));
  return true;
}

namespace {

void mark(Term& t) {
  t._flag = true;
  t._highlight = true;
}

// 3+5 -> 8, 1+2 -> 3: the new coefficient or exponent, in place.
void simplify(Term& t, EngineContext& cx) {
  if (!addIntegers(t)) runNestedRule(t, "SIMPLIFY", nullptr, true, cx);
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
TermPtr finishMerge(TermPtr result, Term& merged, Term& simplified, Step* sub, EngineContext& cx) {
  if (sub) {
    merged._highlight = true;
    sub->addTerm(*result);
  }
  simplify(simplified, cx);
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

void flagSumMergeTerms(Term& t, const TermList& splits) {
  t.resetFlags();
  const size_t n = std::min(splits.size(), t._operands.size());
  for (size_t i = 0; i < n; ++i) {
    bool partners = false;
    for (size_t j = i + 1; j < n; ++j) {
      if (!splits[i]->isVariablePartEqual(*splits[j])) continue;
      mark(*t._operands[j]);
      partners = true;
    }
    if (partners) {
      mark(*t._operands[i]);
      return;
    }
  }
}

void flagProdMergeTerms(Term& t) {
  t.resetFlags();
  for (size_t i = 0; i < t._operands.size(); ++i) {
    bool partners = false;
    for (size_t j = i + 1; j < t._operands.size(); ++j) {
      if (!t._operands[i]->isBasisTermEqual(*t._operands[j])) continue;
      mark(*t._operands[j]);
      partners = true;
    }
    if (partners) {
      mark(*t._operands[i]);
      return;
    }
  }
}

void flagFracMergeTerms(Term& t) {
  t.resetFlags();
  if (!t.isFraction() || t.opCount() != 2) return;
  const TermList nenners = t.nenner()->getProdFactors(false);
  for (const TermPtr& z : t.zaehler()->getProdFactors(false)) {
    for (const TermPtr& n : nenners) {
      if (!z->isBasisTermEqual(*n)) continue;
      mark(*z);
      mark(*n);
      return;
    }
  }
}

namespace {

// The factors of a summand that numVarZerlegung puts into its variable part,
// read in place: the condition is asked at every sum of every pass.
PooledVector<const Term*> variableFactors(const Term& summand) {
  PooledVector<const Term*> factors;
  if (summand.isProduct()) {
    for (const TermPtr& f : summand._operands)
      if (!f->isNumber()) factors.push_back(f.get());
  } else if (!summand.isDeepComputable()) {
    factors.push_back(&summand);
  }
  return factors;
}

// As isVariablePartEqual on the two splits: the same factors in any order,
// signs aside.
bool sameVariablePart(const PooledVector<const Term*>& a, const PooledVector<const Term*>& b) {
  if (a.empty() || a.size() != b.size()) return false;
  PooledVector<char> used(b.size(), 0);
  for (const Term* f : a) {
    bool found = false;
    for (size_t j = 0; j < b.size() && !found; ++j) {
      if (used[j] || !f->isTermEqual(*b[j], false)) continue;
      used[j] = 1;
      found = true;
    }
    if (!found) return false;
  }
  return true;
}

}  // namespace

bool conditionMergeSum(const Term& t, int, EngineContext&) {
  if (!t.isSum()) return false;
  PooledVector<PooledVector<const Term*>> parts;
  parts.reserve(t._operands.size());
  for (const TermPtr& s : t._operands) parts.push_back(variableFactors(*s));
  for (size_t i = 0; i < parts.size(); ++i)
    for (size_t j = i + 1; j < parts.size(); ++j)
      if (sameVariablePart(parts[i], parts[j])) return true;
  return false;
}

TermPtr actionMergeSum(Term& t, Step* step, EngineContext& cx) {
  const TermList splits = splitSummands(t);
  flagSumMergeTerms(t, splits);
  Step* sub = step ? step->addStep(t, step->choice, false, false, -1, cx.random()) : nullptr;
  t.resetHigh();
  // 3x+y+5x -> (3+5)*x+y
  TermPtr result = Term::initEmpty(TermType::Sum, t._sign);
  TermPtr merged;
  TermPtr coefficients;
  for (int i = 0; i < t.opCount(); ++i) {
    if (!t.op(i)->_flag) {
      result->insert(t.op(i)->copyTerm());
      continue;
    }
    const Term& split = *splits[static_cast<size_t>(i)];
    TermPtr coefficient = split.first()->copyTerm(split._sign);
    if (merged) {
      coefficients->insert(std::move(coefficient));
      continue;
    }
    coefficients = Term::initOp1(TermType::Sum, 1, std::move(coefficient));
    merged = Term::initOp2(TermType::Product, 1, coefficients, split.copySecond());
    result->insert(merged);
  }
  // Nothing to merge: the copy is the result.
  if (!merged) return result;
  if (sub) merged->transformTermTrivial();
  return finishMerge(result, *merged, *coefficients, sub, cx);
}

bool conditionMergeProd(const Term& t, int, EngineContext&) {
  if (!t.isProduct() || t.opCount() < 2) return false;
  for (size_t i = 0; i < t._operands.size(); ++i)
    for (size_t j = i + 1; j < t._operands.size(); ++j)
      if (t._operands[i]->isBasisTermEqual(*t._operands[j])) return true;
  return false;
}

TermPtr actionMergeProd(Term& t, Step* step, EngineContext& cx) {
  flagProdMergeTerms(t);
  Step* sub = step ? step->addStep(t, step->choice, false, false, -1, cx.random()) : nullptr;
  t.resetHigh();
  // x*y*x^2 -> x^(1+2)*y
  TermPtr result = Term::initEmpty(TermType::Product, t._sign);
  TermPtr merged;
  TermPtr exponents;
  for (const TermPtr& f : t._operands) {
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
    exponents = Term::initOp1(TermType::Sum, 1, exponentOf(*f));
    merged = Term::initOp2(TermType::Power, powerSign(*f), f->getBasis()->copyTerm(), exponents);
    result->insert(merged);
  }
  if (!merged) return result;
  return finishMerge(result, *merged, *exponents, sub, cx);
}

bool conditionMergeFrac(const Term& t, int, EngineContext& cx) {
  if (!t.isFraction() || t.opCount() != 2) return false;
  const TermList nenners = t.nenner()->getProdFactors(false);
  for (const TermPtr& z : t.zaehler()->getProdFactors(false))
    for (const TermPtr& n : nenners)
      // (x-x)/(x-x) is no 1: a zero denominator stays to be reported.
      if (z->isBasisTermEqual(*n)) return !isIdenticallyZero(*t.nenner(), cx);
  return false;
}

TermPtr actionMergeFrac(Term& t, Step* step, EngineContext& cx) {
  TermPtr result = Term::initOp2(TermType::Fraction, t._sign, factorProduct(*t.zaehler()),
                                 factorProduct(*t.nenner()));
  flagFracMergeTerms(*result);
  Step* sub = step ? step->addStep(*result, step->choice, false, false, -1, cx.random()) : nullptr;
  Term& zaehlers = *result->zaehler();
  Term& nenners = *result->nenner();
  const TermPtr z = findMarked(zaehlers);
  const TermPtr n = findMarked(nenners);
  if (!z || !n) {
    result->resetHigh();
    return result;
  }
  // x^5/x^2 -> x^(5-2); the own signs of power factors stay with the value.
  TermPtr exponents = Term::initOp1(TermType::Sum, 1, exponentOf(*z));
  TermPtr merged = Term::initOp2(TermType::Power, powerSign(*z) * powerSign(*n),
                                 z->getBasis()->copyTerm(), exponents);
  merged->_highlight = true;
  TermPtr inverse = exponentOf(*n);
  inverse->_sign = -inverse->_sign;
  exponents->insert(std::move(inverse));
  std::erase(nenners._operands, n);
  if (nenners.isEmpty()) result->_operands[1] = Term::init1();
  z->replaceByTerm(*merged);
  // The copy of the exponent sum now inside the fraction is the one to tidy.
  return finishMerge(result, *z, *z->exponent(), sub, cx);
}

}  // namespace quillo

// Multiplying out and the tutor's product words (expand.h).
#include "engine/algebra/expand.h"

#include <algorithm>
#include <cmath>

#include "engine/rules/context.h"
#include "engine/rules/driver.h"
#include "engine/rules/rule.h"
#include "engine/rules/step.h"

namespace quillo {

namespace {

// A nested run of `name` on the term in place; true when it changed.
// What multiplying out would cost, estimated before it starts: a term
// beyond these bounds is left as it is. The factors alone of (x+1)^1000000
// would fill the memory before the time-out; (a+b+c+d)^13 has 560 summands,
// and every merge on the way is recorded in full; a coefficient sum past 1e11
// ends in an overflow error anyway.
constexpr double kMaxExpandFactors = 32;
constexpr double kMaxExpandSummands = 100;  // at most, summands of the result
constexpr double kMaxExpandWeight = 1e11;   // the product of the coefficient sums

struct ExpandCost {
  double factors = 0;
  double summands = 1;
  double weight = 1;

  void add(const Term& basis, int64_t times) {
    const auto n = static_cast<double>(times);
    factors += n;
    if (!basis.isSum()) return;
    double w = 0;
    for (const TermPtr& s : basis._operands) {
      const int64_t k = s->copyTerm()->getMergedInteger();
      w += std::fabs(static_cast<double>(k));
    }
    // (a+b+c)^n has at most C(n+2, 2) summands once merged.
    double c = 1;
    for (int i = 1; i < basis.opCount(); ++i) c = c * (n + i) / i;
    summands *= c;
    weight *= std::pow(std::max(w, 1.0), n);
  }
};

TermPtr timesCopies(const Term& a, const Term& b, int32_t sign) {
  return Term::initOp2(TermType::Product, sign, a.copyTerm(1), b.copyTerm(1));
}

}  // namespace

bool isExpandable(const Term& t) {
  if (!t.isProdExpand()) return false;
  ExpandCost cost;
  if (t.isPower()) {
    cost.add(*t.basis(), t.getIntegerExp());
  } else {
    for (const TermPtr& f : t._operands)
      if (f->isSumFactor()) cost.add(*f->getBasis(), f->getIntegerExp());
  }
  return cost.factors <= kMaxExpandFactors && cost.summands <= kMaxExpandSummands &&
         cost.weight <= kMaxExpandWeight;
}

TermPtr product(const Term& a, const Term& b) {
  TermPtr s = Term::initEmpty(TermType::Sum, 1);
  const int32_t sign = a._sign * b._sign;
  if (a.isSum() && b.isSum()) {
    for (const TermPtr& x : a._operands)
      for (const TermPtr& y : b._operands)
        s->insert(timesCopies(*x, *y, sign * x->_sign * y->_sign));
  } else if (a.isSum()) {
    for (const TermPtr& x : a._operands) s->insert(timesCopies(*x, b, sign * x->_sign));
  } else if (b.isSum()) {
    for (const TermPtr& y : b._operands) s->insert(timesCopies(a, *y, sign * y->_sign));
  } else {
    s->insert(timesCopies(a, b, sign));
  }
  s->transformTermTrivial();
  return s;
}

TermPtr getExpandTerms(const Term& t) {
  TermPtr p = Term::initEmpty(TermType::Product, 1);
  if (t.isPower()) {
    for (int64_t i = 0; i < t.getIntegerExp(); ++i) p->insert(t.basis()->copyTerm());
    return p;
  }
  TermPtr rest = Term::initEmpty(TermType::Product, 1);
  for (const TermPtr& f : t._operands) {
    if (!f->isSumFactor()) {
      rest->insert(f->copyTerm());
      continue;
    }
    // The own minus of a power factor, -(a+b)^2, is not in its basis.
    if (f->isPower()) p->_sign *= f->_sign;
    const TermPtr basis = f->getBasis();
    for (int64_t i = 0; i < f->getIntegerExp(); ++i) p->insert(basis->copyTerm());
  }
  if (!rest->isEmpty()) p->insert(std::move(rest));
  return p;
}

TermPtr expandProduct(const Term& t, Step* step, EngineContext& cx) {
  TermPtr p = getExpandTerms(t);
  p->transformTermTrivial();
  if (p->isProduct()) {
    while (p->opCount() > 1) {
      Step* sub = nullptr;
      if (step) {
        const TermPtr pair = timesCopies(*p->op(0), *p->op(1), 1);
        pair->op(0)->_sign = p->op(0)->_sign;
        pair->op(1)->_sign = p->op(1)->_sign;
        sub = step->addStep(*pair, "ALG_EXPAND", false, false, -1, cx.random());
      }
      TermPtr h = product(*p->op(0), *p->op(1));
      h->transformTermTrivial();
      // SIMPLIFY repeats its words itself; the bound only guards a rule pair
      // that undoes each other.
      for (int i = 0; i < 8 && runNestedRule(*h, "SIMPLIFY", sub, true, cx); ++i) {
      }
      if (sub) sub->addTerm(*h);
      p->_operands.erase(p->_operands.begin(), p->_operands.begin() + 2);
      p->insertAt(0, std::move(h));
    }
  }
  TermPtr result;
  if (p->isProduct() && p->opCount() == 1) {
    result = p->first()->copyTerm(p->first()->_sign * p->_sign);
  } else {
    result = p;
  }
  result->_sign *= t._sign;
  return result;
}

TermPtr expandFraction(const Term& t, Step* step, EngineContext& cx) {
  TermPtr s = Term::initEmpty(TermType::Sum, 1);
  const int32_t sign = t._sign * t.nenner()->_sign;
  for (const TermPtr& n : t.zaehler()->_operands) {
    s->insert(Term::initOp2(TermType::Fraction, sign * n->_sign, n->copyTerm(1),
                            t.nenner()->copyTerm(1)));
  }
  // A minus on the numerator sum itself belongs to every fraction.
  if (t.zaehler()->isMinus())
    for (TermPtr& f : s->_operands) f->_sign = -f->_sign;
  Step* sub = step ? step->addStep(t, "ALG_EXPAND", false, false, -1, cx.random()) : nullptr;
  if (sub) sub->addTerm(*s);
  runNestedRule(*s, "SIMPLIFY", sub, false, cx);
  return s;
}

bool conditionProdExpand(const Term& t, int, EngineContext&) {
  if (!t.isSum() || t.opCount() < 2) return false;
  for (const TermPtr& s : t._operands)
    if (isExpandable(*s)) return true;
  return false;
}

TermPtr actionProdExpand(Term& t, Step* step, EngineContext& cx) {
  TermPtr result = Term::initEmpty(TermType::Sum, t._sign);
  for (const TermPtr& s : t._operands)
    result->insert(isExpandable(*s) ? expandProduct(*s, step, cx) : s->copyTerm());
  result->transformTermTrivial();
  runNestedRule(*result, "SIMPLIFY", step, true, cx);
  return result;
}

bool conditionTutorProdExpand(const Term& t, int, EngineContext&) {
  return isExpandable(t);
}

TermPtr actionTutorProdExpand(Term& t, Step* step, EngineContext& cx) {
  TermPtr result = expandProduct(t, step, cx);
  result->transformTermTrivial();
  runNestedRule(*result, "SIMPLIFY", step, true, cx);
  return result;
}

bool conditionTutorMulNumbers(const Term& t, int, EngineContext&) {
  if (!t.isProduct()) return false;
  int numbers = 0;
  for (const TermPtr& f : t._operands)
    if (f->isNumber()) ++numbers;
  return numbers >= 2;
}

TermPtr actionTutorMulNumbers(Term& t, Step*, EngineContext&) {
  // 2*x*3 -> 6*x
  double value = 1;
  TermPtr result = Term::initEmpty(TermType::Product, t._sign);
  for (const TermPtr& f : t._operands) {
    if (f->isNumber()) {
      value *= f->getFirstLevelNumber();
    } else {
      result->insert(f->copyTerm());
    }
  }
  TermPtr number = Term::init0();
  number->setNumber(value, nullptr, true);
  result->insertAt(0, std::move(number));
  result->transformTermTrivial();
  return result;
}

}  // namespace quillo

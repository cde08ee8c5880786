// The polynomial rules (poly_rules.h).
#include "engine/algebra/poly_rules.h"

#include "engine/algebra/expand.h"
#include "engine/rules/context.h"
#include "engine/rules/driver.h"
#include "engine/rules/step.h"

namespace quillo {

namespace {

// Both parts are copied, so callers keep their terms and can go on changing them.
TermPtr over(const Term& numerator, const Term& denominator) {
  return Term::initOp2(TermType::Fraction, 1, numerator.copyTerm(), denominator.copyTerm());
}

// The quotient terms found so far and the rest still to divide, under the
// sign of the fraction: -(x + 2 + 1/(x+1)).
TermPtr rowOf(const Term& quotient, const Term& rest) {
  TermPtr shown = quotient.copyTerm();
  shown->insert(rest.copyTerm());
  return shown;
}

bool isPolynomial(const Term& t, const std::string& x) {
  return t.isFktType(kFktPolynomial, x);
}

}  // namespace

bool conditionIsPolynom(const Term& t, int, EngineContext& cx) {
  return t.getPolyGrade(cx.getUnknown()) > 0;
}

bool conditionPolyExpand(const Term& t, int, EngineContext& cx) {
  const std::string& x = cx.getUnknown();
  if (!isPolynomial(t, x)) return false;
  const TermPtr found = t.findDeepProdXSum(x);
  // The same test ends the loop of the action, so the rule does not fire when the first product
  // found is too large to multiply out.
  return found && (found->isFraction() || isExpandable(*found));
}

TermPtr actionPolyExpand(Term& t, Step* step, EngineContext& cx) {
  const std::string& x = cx.getUnknown();
  TermPtr copy = t.copyTerm();
  // Each round changes the copy in place, so the search starts again from its root instead of
  // holding on to a part already replaced. Only multiplied-out products are recorded, not the
  // rewriting of a fraction.
  for (TermPtr part = copy->findDeepProdXSum(x); part; part = copy->findDeepProdXSum(x)) {
    if (part->isFraction()) {
      // (x+1)/2 -> 1/2*(x+1), multiplied out on the next round
      part->replaceByTerm(*Term::initOp2(TermType::Product, part->_sign,
                                         over(*Term::init1(), *part->nenner()),
                                         part->copyZaehler()));
    } else {
      // Too large to multiply out: the rest stays as it is.
      if (!isExpandable(*part)) break;
      part->replaceByTerm(*expandProduct(*part, step, cx));
      copy->resetLazyTypes();
      copy->transformTermTrivial();
      if (step) step->addTerm(*copy);
    }
    // Types remembered from before the replacement must not steer the next search.
    copy->resetLazyTypes();
  }
  return copy;
}

bool conditionPolyGroup(const Term& t, int, EngineContext& cx) {
  const std::string& x = cx.getUnknown();
  return t.isSum() && isPolynomial(t, x) && t.findMultiGrade(x) > 0;
}

TermPtr actionPolyGroup(Term& t, Step* step, EngineContext& cx) {
  const std::string& x = cx.getUnknown();
  const int32_t grade = t.findMultiGrade(x);
  TermPtr inner = Term::initEmpty(TermType::Sum, 1);
  TermList others;
  size_t place = 0;
  for (const TermPtr& s : t._operands) {
    if (s->getPolyGrade(x) == grade) {
      // Remembers how many other summands precede the group, so that it stays where its first
      // member stood: 2 + 3x + 5x has place 1 and becomes 2 + (3x + 5x).
      if (inner->isEmpty()) place = others.size();
      inner->insert(s->copyTermHigh());
    } else {
      others.push_back(s->copyTerm());
    }
  }
  // Called before and after NORMALIZE. Each call copies the parts, so the first sum shows the
  // group still apart and the second shows it collected.
  auto assemble = [&]() {
    TermPtr result = Term::initEmpty(TermType::Sum, t._sign);
    // Runs one past the last of the others, since the group may come at the very end (place equal
    // to others.size()).
    for (size_t i = 0; i <= others.size(); ++i) {
      if (i == place) result->insert(inner->copyTerm());
      if (i < others.size()) result->insert(others[i]->copyTerm());
    }
    return result;
  };
  if (step) step->addTerm(*assemble());
  runNestedRule(*inner, "NORMALIZE", step, true, cx);
  inner->resetHigh();
  TermPtr result = assemble();
  if (step) step->addTerm(*result);
  return result;
}

// For x^2 + 1 by x - 1 the quotient term is x^2/x -> x, and the dividend becomes x^2 + 1 - x*(x -
// 1) -> x + 1. The caller repeats this on the changed dividend; the divisor is left as it is.
TermPtr polyDiv(Term& dividend, const Term& divisor, Step* step, EngineContext& cx) {
  const std::string& x = cx.getUnknown();
  // x^3/x -> x^2
  TermPtr q = over(*dividend.getHighestXTerm(x), *divisor.getHighestXTerm(x));
  Step* divider =
      step ? step->addStep(*q, "POLY_DIVISION_DIVIDER", false, false, -1, cx.random()) : nullptr;
  // Simplified with or without a step, so that the rows do not depend on
  // whether they are recorded.
  runNestedRule(*q, "SIMPLIFY", divider, true, cx);
  if (divider) divider->addTerm(*q);
  // dividend - q*divisor
  TermPtr rest =
      Term::initOp2(TermType::Sum, 1, dividend.copyTerm(),
                    Term::initOp2(TermType::Product, -1, q->copyTermHigh(), divisor.copyTerm()));
  if (step) {
    // Recorded before the rest is simplified, so the row still shows the subtraction written out
    // over the divisor.
    step->addTerm(*Term::initOp2(TermType::Sum, 1, q->copyTermHigh(), over(*rest, divisor)));
  }
  rest->resetHigh();
  runNestedRule(*rest, "SIMPLIFY_POLY", step, true, cx);
  dividend.replaceByTerm(*rest);
  // The dividend now holds another term, and the caller asks for its degree next.
  dividend.resetLazyTypes();
  runNestedRule(*q, "SIMPLIFY", nullptr, true, cx);
  return q;
}

bool conditionPolyDivision(const Term& t, int, EngineContext& cx) {
  const std::string& x = cx.getUnknown();
  if (!t.isFraction() || t.opCount() != 2) return false;
  const Term& n = *t.zaehler();
  const Term& d = *t.nenner();
  // A numerator of lower degree has nothing to divide out: (x+1)/x^2 is refused, since 1 < 2.
  return isPolynomial(n, x) && isPolynomial(d, x) && n.getPolyGrade(x) >= d.getPolyGrade(x);
}

TermPtr actionPolyDivision(Term& t, Step* step, EngineContext& cx) {
  const std::string& x = cx.getUnknown();
  // The quotient sum carries the sign of the fraction, so the rows below work with unsigned
  // fractions.
  TermPtr quotient = Term::initEmpty(TermType::Sum, t._sign);
  TermPtr n = t.copyZaehler();
  TermPtr d = t.copyNenner();
  // Both are normalized first because the degrees and leading terms steer the division, and
  // because a denominator such as x-x shows itself as 0 only then.
  runNestedRule(*n, "POLY_NORMALFORM", step, true, cx);
  runNestedRule(*d, "POLY_NORMALFORM", step, true, cx);
  // x^2/(x-x): the denominator is 0, and the fraction says so.
  if (d->is0()) {
    TermPtr zero = Term::initOp2(TermType::Fraction, t._sign, std::move(n), std::move(d));
    zero->checkMathDeep(x);
    return zero;
  }
  const int32_t m = d->getPolyGrade(x);
  int32_t degree = n->getPolyGrade(x);
  // (x^2 + 1)/(x - 1) has m = 1 and starts at degree 2. The first round gives x and leaves x + 1,
  // the second gives 1 and leaves 2. Degree 0 is below m, so the loop ends and 2/(x - 1) is added
  // after it.
  while (m >= 0 && degree >= m && n->isOK()) {
    Step* row =
        step ? step->addStep(*over(*n, *d), step->choice, false, false, -1, cx.random()) : nullptr;
    TermPtr q = polyDiv(*n, *d, row, cx);
    // Brings the remainder back to normal form before its degree is read again and the next
    // leading term is taken.
    runNestedRule(*n, "POLY_NORMALFORM", row, true, cx);
    if (row) row->addTerm(*Term::initOp2(TermType::Sum, 1, q->copyTerm(), over(*n, *d)));
    q->transformTermTrivial();
    quotient->insert(std::move(q));
    if (step) step->addTerm(*rowOf(*quotient, *over(*n, *d)));
    // A leading term that does not cancel (a*x^2 + b*x^2 left apart) would
    // divide for ever: the rest stays a fraction.
    const int32_t next = n->getPolyGrade(x);
    // Leaving here loses nothing: the quotient term is already inserted and n already reduced by
    // it, so the quotient plus n/d still equals the fraction.
    if (next >= degree) break;
    degree = next;
  }
  // A division that comes out even adds no summand 0/d.
  if (!n->is0()) quotient->insert(over(*n, *d));
  // (x-x)/(x+1) -> 0
  if (quotient->isEmpty()) return Term::init0();
  return quotient;
}

}  // namespace quillo

// The solving strategies (solve.h).
#include "engine/equations/solve.h"

#include "engine/algebra/expand.h"
#include "engine/algebra/fractions.h"
#include "engine/equations/sides.h"
#include "engine/rules/context.h"
#include "engine/rules/driver.h"
#include "engine/rules/step.h"
#include "engine/rules/timeout.h"

namespace quillo {

namespace {

bool isEq(const Term& t) {
  return t.isEquation() && t.opCount() == 2;
}

TermPtr equationOf(TermPtr left, TermPtr right) {
  return Term::initOp2(TermType::Equation, 1, std::move(left), std::move(right));
}

void record(Step* step, const Term& t) {
  if (step) step->addTerm(t);
}

// The term leaves its side for `list`, inverted for a sum. Its value inside
// the side counts the side's sign too: 3 in -(x+3) arrives as +3.
void moveSummand(const Term& summand, int32_t sideSign, TermList& list) {
  list.push_back(summand.copyTerm(-summand._sign * sideSign));
  summand._flag = true;
}

// What the polynomial strategies ask first: no fraction, nothing to move,
// no inverse function, no product of a sum, a polynomial on the left.
bool isPolynomialToCollect(const Term& t, std::string_view unknown, bool askApplyUF) {
  if (isEqCrossMultiply(t, unknown) || isEqSeparate(t, unknown)) return false;
  if (askApplyUF && isEqApplyUF(t, unknown)) return false;
  if (t.findProdXSum(unknown)) return false;
  return t.left()->isFktType(kFktPolynomial, unknown);
}

}  // namespace

bool conditionIsEquation(const Term& t, int, EngineContext&) {
  // x=1=2 reads as x=(1=2): a chain of equations, not one to solve.
  return isEq(t) && !t.left()->isEquation() && !t.right()->isEquation();
}

bool conditionSolveEqCrossMultiply(const Term& t, int, EngineContext& cx) {
  return isEq(t) && isEqCrossMultiply(t, cx.getUnknown());
}

TermPtr actionSolveEqCrossMultiply(Term& t, Step* step, EngineContext& cx) {
  const std::string& x = cx.getUnknown();
  t.resetFlags();
  TermList toLeft;
  TermList toRight;
  // One denominator per application, the left one first.
  if (t.left()->isFraction() && t.left()->containsX(x)) {
    toRight.push_back(t.left()->nenner()->copyTerm());
    t.left()->nenner()->_flag = true;
  } else if (t.right()->isFraction() && t.right()->containsX(x)) {
    toLeft.push_back(t.right()->nenner()->copyTerm());
    t.right()->nenner()->_flag = true;
  }
  TermPtr e = toTheOtherSide(t, step, TermType::Product, toLeft, toRight);
  t.resetFlags();
  runNestedRule(*e, "SIMPLIFY", step, true, cx);
  record(step, *e);
  e->resetLazyTypes();
  return e;
}

bool conditionSolveEqReduceFractions(const Term& t, int, EngineContext& cx) {
  return isEq(t) && isSumXFraction(*t.left(), cx.getUnknown());
}

TermPtr actionSolveEqReduceFractions(Term& t, Step* step, EngineContext& cx) {
  TermPtr left = actionFracAdd(*t.left(), step, cx);
  if (!left) return nullptr;
  TermPtr e = equationOf(std::move(left), t.right()->copyTerm());
  record(step, *e);
  return e;
}

bool conditionSolveEqSeparate(const Term& t, int, EngineContext& cx) {
  const std::string& x = cx.getUnknown();
  return isEq(t) && !isEqCrossMultiply(t, x) && isEqSeparate(t, x);
}

TermPtr actionSolveEqSeparate(Term& t, Step* step, EngineContext& cx) {
  const std::string& x = cx.getUnknown();
  t.resetFlags();
  TermList toLeft;
  TermList toRight;
  const Term& left = *t.left();
  const Term& right = *t.right();
  if (left.isSum()) {
    for (const TermPtr& o : left._operands)
      if (o->isFktConst(x)) moveSummand(*o, left._sign, toRight);
  } else if (left.isFktConst(x)) {
    moveSummand(left, 1, toRight);
  }
  if (right.isSum()) {
    for (const TermPtr& o : right._operands)
      if (o->containsX(x)) moveSummand(*o, right._sign, toLeft);
  } else if (right.containsX(x)) {
    moveSummand(right, 1, toLeft);
  }
  TermPtr e = toTheOtherSide(t, step, TermType::Sum, toLeft, toRight);
  t.resetFlags();
  runNestedRule(*e->left(), "SIMPLIFY", step, true, cx);
  runNestedRule(*e->right(), "NORMALIZE", step, true, cx);
  record(step, *e);
  e->resetLazyTypes();
  return e;
}

bool conditionSolveEqFactorize(const Term& t, int level, EngineContext& cx) {
  return isEq(t) && t.right()->isTermEqual(*Term::init0(), false) &&
         conditionFactorize(*t.left(), level, cx);
}

TermPtr actionSolveEqFactorize(Term& t, Step* step, EngineContext& cx) {
  TermPtr left = actionFactorize(*t.left(), step, cx);
  if (!left) return nullptr;
  TermPtr e = equationOf(std::move(left), t.right()->copyTerm());
  record(step, *e);
  e->resetLazyTypes();
  return e;
}

bool conditionSolveEqExpand(const Term& t, int, EngineContext& cx) {
  const std::string& x = cx.getUnknown();
  return isEq(t) && !isEqCrossMultiply(t, x) && !isEqApplyUF(t, x) && isExpand(t, x);
}

TermPtr actionSolveEqExpand(Term& t, Step* step, EngineContext& cx) {
  const std::string& x = cx.getUnknown();
  TermPtr c = t.copyTerm();
  while (TermPtr s = c->findSumProdXSum(x)) {
    // Each expansion may be long; the clock is asked between them.
    if (cx.isTimeOut()) throw TimeoutError();
    // Too large to multiply out: the rest stays as it is.
    if (!s->isFraction() && !isExpandable(*s)) break;
    TermPtr expanded = s->isFraction() ? expandFraction(*s, step, cx) : expandProduct(*s, step, cx);
    if (!expanded || expanded->isTermEqual(*s, true)) break;
    s->replaceByTerm(*expanded);
    c->resetLazyTypes();
  }
  runNestedRule(*c, "SIMPLIFY", step, true, cx);
  record(step, *c);
  c->resetLazyTypes();
  return c;
}

bool conditionSolveEqGroup(const Term& t, int, EngineContext& cx) {
  const std::string& x = cx.getUnknown();
  return isEq(t) && isPolynomialToCollect(t, x, true) && isPolyGroup(*t.left(), x);
}

TermPtr actionSolveEqGroup(Term& t, Step* step, EngineContext& cx) {
  const std::string& x = cx.getUnknown();
  const Term& left = *t.left();
  const int32_t grade = left.findMultiGrade(x);
  // The left side's sign stays with it (the equation's own is always +1).
  TermPtr n = Term::initEmpty(TermType::Sum, left._sign);
  TermPtr group;
  for (const TermPtr& o : left._operands) {
    if (o->getPolyGrade(x) != grade) {
      n->insert(o->copyTerm());
      continue;
    }
    if (!group) {
      group = Term::initEmpty(TermType::Sum, 1);
      n->insert(group);
    }
    group->insert(o->copyTermHigh());
  }
  // The group is held by n: it is normalised where it stands.
  record(step, *n);
  if (group) runNestedRule(*group, "NORMALIZE", step, true, cx);
  n->resetHigh();
  n->resetLazyTypes();
  record(step, *n);
  TermPtr e = equationOf(std::move(n), t.right()->copyTerm());
  e->resetLazyTypes();
  return e;
}

bool conditionSolveEqNorm(const Term& t, int, EngineContext& cx) {
  const std::string& x = cx.getUnknown();
  return isEq(t) && isPolynomialToCollect(t, x, true) && !isPolyGroup(*t.left(), x) &&
         isPolyNorm(*t.left(), x);
}

TermPtr actionSolveEqNorm(Term& t, Step* step, EngineContext& cx) {
  const std::string& x = cx.getUnknown();
  const TermPtr highest = t.getHighestXTerm(x);
  const TermPtr c = highest ? highest->getXCoeff(x) : nullptr;
  if (!c) return nullptr;
  // The sign goes before the fraction: 1/(-(2a+1)) would become 1/(-2a-1),
  // which no longer cancels against 2a+1, and cross-multiplying would undo
  // the division, again and again.
  TermPtr e =
      toBothSides(t, step, TermType::Product,
                  *Term::initOp2(TermType::Fraction, c->_sign, Term::init1(), c->copyTerm(1)));
  runNestedRule(*e, "SIMPLIFY", step, false, cx);
  e->resetLazyTypes();
  return e;
}

bool conditionSolveEqCompleteSquare(const Term& t, int, EngineContext& cx) {
  const std::string& x = cx.getUnknown();
  if (!isEq(t) || !isPolynomialToCollect(t, x, false)) return false;
  const Term& left = *t.left();
  return !isPolyGroup(left, x) && !isPolyNorm(left, x) && isCompleteSquare(left, x);
}

TermPtr actionSolveEqCompleteSquare(Term& t, Step* step, EngineContext& cx) {
  const std::string& x = cx.getUnknown();
  const Term& left = *t.left();
  const TermPtr b = left.getCoeffForGrade(1, x);
  const TermPtr square = left.getXTermForGrade(2, x);
  // (u + h)^2 stands for the grade-2 summand only when that is u^2.
  if (!b || !square || !square->isPower() || square->opCount() != 2 || !square->exponent()->is2()) {
    return nullptr;
  }
  TermPtr h = Term::initOp2(TermType::Fraction, 1, b->copyTerm(), Term::init2());
  TermPtr e = toBothSides(t, step, TermType::Sum,
                          *Term::initOp2(TermType::Power, 1, h->copyTerm(), Term::init2()));
  runNestedRule(*e->right(), "NORMALIZE", step, true, cx);
  TermPtr newLeft =
      Term::initOp2(TermType::Power, 1,
                    Term::initOp2(TermType::Sum, 1, square->basis()->copyTerm(), h), Term::init2());
  runNestedRule(*newLeft, "SIMPLIFY", nullptr, true, cx);
  TermPtr result = equationOf(std::move(newLeft), e->right()->copyTerm());
  record(step, *result);
  result->resetLazyTypes();
  return result;
}

}  // namespace quillo

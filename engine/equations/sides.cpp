// Side operations of equations (sides.h).
#include "engine/equations/sides.h"

#include "engine/algebra/expand.h"
#include "engine/rules/step.h"

namespace quillo {

namespace {

TermPtr neutralOf(TermType opType) {
  return opType == TermType::Sum ? Term::init0() : Term::init1();
}

TermPtr equationOf(TermPtr left, TermPtr right) {
  return Term::initOp2(TermType::Equation, 1, std::move(left), std::move(right));
}

}  // namespace

// Builds what remains of a side once its flagged parts have left. `toOtherSide` only tells whether
// anything leaves; the flags decide what, so the caller must set them to match the list. Unless
// the side itself is flagged, it must then be an operation of `opType`, as its operands are
// regrouped under that type.
TermPtr newSide(const Term& side, TermType opType, const TermList& toOtherSide) {
  // Starting with 0 or 1 leaves a value behind when everything moves away: x = 5 with x flagged
  // leaves 0 on the left.
  TermPtr result = Term::initOp1(opType, 1, neutralOf(opType));
  if (toOtherSide.empty()) {
    result->insert(side.copyTerm());
    return result;
  }
  if (side._flag) return result;
  // The kept parts stay in a group of their own, so that the sign of the side still covers all of
  // them.
  TermPtr kept = Term::initEmpty(opType, side._sign);
  for (const TermPtr& o : side._operands)
    if (!o->_flag) kept->insert(o->copyTerm());
  if (!kept->isEmpty()) result->insert(std::move(kept));
  return result;
}

// The lists hold the terms as they arrive, already inverted, while the originals are flagged in
// `eq`. Moving 3 in x+3 = 5 needs 3 flagged and -3 in `toRight`: the step shows x+3-3 = 5-3, and
// the result is built from 0+x = 0+5-3.
TermPtr toTheOtherSide(const Term& eq, Step* step, TermType opType, const TermList& toLeft,
                       const TermList& toRight) {
  TermPtr shownLeft = Term::initOp1(opType, 1, eq.left()->copyTerm());
  TermPtr shownRight = Term::initOp1(opType, 1, eq.right()->copyTerm());
  // The lists cross over: what arrives on the right has left the left side, and the other way
  // round.
  TermPtr left = newSide(*eq.left(), opType, toRight);
  TermPtr right = newSide(*eq.right(), opType, toLeft);
  // The terms arriving on the right are shown first, on both sides.
  for (const TermPtr& h : toRight) {
    shownLeft->insert(h->copyTermHigh());
    shownRight->insert(h->copyTermHigh());
    right->insert(h->copyTerm());
  }
  for (const TermPtr& l : toLeft) {
    shownLeft->insert(l->copyTermHigh());
    shownRight->insert(l->copyTermHigh());
    left->insert(l->copyTerm());
  }
  if (step) {
    TermPtr shown = equationOf(std::move(shownLeft), std::move(shownRight));
    shown->resetFlags();
    step->addTerm(*shown);
  }
  left->transformTermTrivial();
  right->transformTermTrivial();
  TermPtr result = equationOf(std::move(left), std::move(right));
  result->resetFlags();
  return result;
}

TermPtr toBothSides(const Term& eq, Step* step, TermType opType, const Term& toBoth) {
  auto joined = [opType, &toBoth](const Term& side) {
    // A sum is multiplied summand by summand, keeping its sign outside: x+1 = 3 times 2 becomes
    // x*2+1*2 = 3*2. Every other side is joined with `toBoth` as a whole.
    if (opType == TermType::Product && side.isSum()) {
      TermPtr sum = Term::initEmpty(TermType::Sum, side._sign);
      for (const TermPtr& o : side._operands) {
        sum->insert(Term::initOp2(TermType::Product, 1, o->copyTerm(), toBoth.copyTermHigh()));
      }
      return sum;
    }
    return Term::initOp2(opType, 1, side.copyTerm(), toBoth.copyTermHigh());
  };
  TermPtr result = equationOf(joined(*eq.left()), joined(*eq.right()));
  // The step receives the equation while `toBoth` is still highlighted; the returned one has no
  // highlighting.
  if (step) step->addTerm(*result);
  result->resetHigh();
  return result;
}

// One fraction with the unknown in either part is enough: x/2 = 3 qualifies.
bool isEqCrossMultiply(const Term& eq, std::string_view unknown) {
  if (!eq.isEquation() || eq.opCount() != 2) return false;
  return (eq.left()->isFraction() && eq.left()->containsX(unknown)) ||
         (eq.right()->isFraction() && eq.right()->containsX(unknown));
}

// Asks whether something stands on the wrong side: a constant on the left or the unknown on the
// right. x+3 = 5 and x = 2*x qualify, x = 5 does not.
bool isEqSeparate(const Term& eq, std::string_view unknown) {
  if (!eq.isEquation() || eq.opCount() != 2) return false;
  const Term& left = *eq.left();
  const Term& right = *eq.right();
  // Only a positive sum is searched for constant summands; -(x+3) counts as a whole. A lone 0 on
  // the left is no constant to move.
  if (left.isSum() && left.isPlus()) {
    for (const TermPtr& o : left._operands)
      if (o->isFktConst(unknown)) return true;
  } else if (left.isFktConst(unknown) && !left.is0()) {
    return true;
  }
  if (!right.isSum() || !right.isPlus()) return right.containsX(unknown);
  for (const TermPtr& o : right._operands)
    if (o->containsX(unknown)) return true;
  return false;
}

// The unknown must be in a denominator: 1/x+2 qualifies, x/2+1 does not.
bool isSumXFraction(const Term& t, std::string_view unknown) {
  if (!t.isSum() || t.opCount() < 2) return false;
  for (const TermPtr& o : t._operands)
    if (o->isFraction() && o->opCount() == 2 && o->nenner()->containsX(unknown)) return true;
  return false;
}

// A product is 0 only if a factor is, and b^n with a positive whole n only if b is. This needs 0
// on the right, and the unknown is not looked for.
bool isEqReduceToFactors(const Term& eq, std::string_view) {
  if (!eq.isEquation() || eq.opCount() != 2 || !eq.right()->is0()) return false;
  const Term& left = *eq.left();
  return left.isProduct() ||
         (left.isPower() && left.opCount() == 2 && left.exponent()->isPosInteger());
}

// The left side must be positive, so -√x = 3 is refused until its minus has gone.
bool isEqApplyUF(const Term& t, std::string_view unknown) {
  if (!t.isEquation() || t.opCount() != 2 || !t.right()->isFktConst(unknown)) return false;
  const Term& left = *t.left();
  return left.isPlus() && (left.isSqrt() || left.isPower() || left.isLn() || left.isLg());
}

bool isExpand(const Term& t, std::string_view unknown) {
  // (20-x^x)^531441 is no product to multiply out: its factors alone would take minutes.
  const TermPtr found = t.findSumProdXSum(unknown);
  // A fraction is accepted without the isExpandable limit.
  return found && (found->isFraction() || isExpandable(*found));
}

bool isPolyGroup(const Term& t, std::string_view unknown) {
  return t.isSum() && t.findMultiGrade(unknown) > 0;
}

bool isPolyNorm(const Term& t, std::string_view unknown) {
  // A leading minus is enough, whatever the term holds. Otherwise the coefficient of the highest
  // power decides: 2*x^2+x qualifies, x^2+3*x does not.
  if (t.isMinus()) return true;
  const TermPtr highest = t.getHighestXTerm(unknown);
  if (!highest) return false;
  const TermPtr coefficient = highest->getXCoeff(unknown);
  return coefficient && !coefficient->is1();
}

// Tests whether completing the square can start, not whether the term is a square already:
// x^2+6*x+5 passes. The coefficient of x^2 must be 1 and a linear one must exist.
bool isCompleteSquare(const Term& t, std::string_view unknown) {
  if (t.getPolyGrade(unknown) != 2) return false;
  const TermPtr square = t.getCoeffForGrade(2, unknown);
  if (!square || !square->is1()) return false;
  if (!t.getCoeffForGrade(1, unknown)) return false;
  return t.opCount() >= 2 && !t.second()->is0();
}

}  // namespace quillo

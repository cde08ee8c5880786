// Reducing to factors and applying the inverse function (branches.h).
#include "engine/equations/branches.h"

#include "engine/equations/sides.h"
#include "engine/rules/context.h"
#include "engine/rules/driver.h"
#include "engine/rules/rule.h"
#include "engine/rules/step.h"

namespace quillo {

namespace {

// The start term number of the inverse function's side step.
constexpr int32_t kApplyUFStartTermNr = 123456;

// The bases of the left side's factors that contain the unknown, each once.
TermList factorBases(const Term& left, std::string_view x) {
  TermList seen;
  for (const TermPtr& o : left._operands) {
    const TermPtr& s = o->isPower() && o->opCount() == 2 ? o->basis() : o;
    if (!s->containsX(x) || s->isInTerms(seen)) continue;
    seen.push_back(s);
  }
  return seen;
}

TermPtr equation(TermPtr left, TermPtr right) {
  return Term::initOp2(TermType::Equation, 1, std::move(left), std::move(right));
}

TermPtr power(TermPtr basis, TermPtr exponent) {
  return Term::initOp2(TermType::Power, 1, std::move(basis), std::move(exponent));
}

TermPtr inverseOf(const Term& e) {
  return Term::initOp2(TermType::Fraction, 1, Term::init1(), e.copyTerm());
}

// A copy of the function term with its first operand highlighted.
TermPtr withFirstHigh(const Term& f) {
  TermPtr c = f.copyTerm();
  c->_operands[0] = f.first()->copyTermHigh();
  return c;
}

// The inverse function applied to L = R: the shown form S, the new left side
// N, the new right side V and, for even roots, the negative branch V2.
struct Inverse {
  TermPtr shown, left, right, right2;
};

// A constant side whose value is below 0.
bool isNegative(const Term& r, std::string_view x) {
  TermPtr c = r.copyTerm();
  if (c->calculateTerm(kErrorValue, x).isError()) return false;
  return c->_value < 0 && c->_value != kNoValue;
}

Inverse inverseFor(const Term& l, const Term& r, std::string_view x) {
  Inverse inv;
  inv.left = l.first()->copyTerm();
  if (l.isPower()) {
    const Term& e = *l.exponent();
    if (e.containsX(x)) {
      // 2^x = 8 -> ln(2)*x = ln(8)
      inv.shown = Term::initOp1(TermType::Ln, 1, l.copyTermHigh());
      inv.left = Term::initOp2(TermType::Product, 1,
                               Term::initOp1(TermType::Ln, 1, l.basis()->copyTerm()), e.copyTerm());
      inv.right = Term::initOp1(TermType::Ln, 1, r.copyTerm());
    } else if (e.is2()) {
      // x^2 = 4 -> x = √4 _ x = -√4
      inv.shown = Term::initOp1(TermType::Sqrt, 1, withFirstHigh(l));
      inv.right = Term::initOp1(TermType::Sqrt, 1, r.copyTerm());
      inv.right2 = Term::initOp1(TermType::Sqrt, -1, r.copyTerm());
    } else {
      // x^3 = 8 -> x = 8^(1/3); x^4 = 16 -> x = 16^(1/4) _ x = -16^(1/4)
      inv.shown = power(withFirstHigh(l), inverseOf(e));
      inv.right = power(r.copyTerm(), inverseOf(e));
      if (e.isInteger() && e.isEven()) {
        inv.right2 = inv.right->copyTerm(-1);
      } else if (e.isInteger() && isNegative(r, x)) {
        // x^3 = -27 -> x = -(27^(1/3)): a negative basis has no broken power
        // here, though an odd root of it exists.
        inv.right = power(r.copyTerm(-r._sign), inverseOf(e));
        inv.right->_sign = -1;
      }
    }
  } else if (l.isSqrt()) {
    // √x = 3 -> x = 3^2
    inv.shown = power(withFirstHigh(l), Term::init2());
    inv.right = power(r.copyTerm(), Term::init2());
  } else if (l.isLn()) {
    // ln(x) = 2 -> x = e^2
    inv.shown = power(Term::initE(), withFirstHigh(l));
    inv.right = power(Term::initE(), r.copyTerm());
  } else {
    // lg(x) = 2 -> x = 10^2
    inv.shown = power(Term::init10(), withFirstHigh(l));
    inv.right = power(Term::init10(), r.copyTerm());
  }
  return inv;
}

}  // namespace

void setUnknownIndex(Term& t, const TermPtr& index, std::string_view unknown) {
  if (t.isVariable(unknown)) t.insert(index);
  for (const TermPtr& o : t._operands) setUnknownIndex(*o, index, unknown);
  t._vars.reset();
  t._sort.reset();
  t._depth = 0;
}

bool conditionSolveEqReduceToFactors(const Term& t, int, EngineContext& cx) {
  // A product without a factor in the unknown (3*2^x = 0) has no branch.
  return isEqReduceToFactors(t, cx.getUnknown()) &&
         !factorBases(*t.left(), cx.getUnknown()).empty();
}

TermPtr actionSolveEqReduceToFactors(Term& t, Step*, EngineContext& cx) {
  TermPtr system = Term::initEmpty(TermType::System);
  for (const TermPtr& s : factorBases(*t.left(), cx.getUnknown()))
    system->insert(equation(s->copyTerm(), Term::init0()));
  system->resetLazyTypes();
  return system;
}

bool conditionSolveEqApplyUF(const Term& t, int, EngineContext& cx) {
  return isEqApplyUF(t, cx.getUnknown()) && !isEqSeparate(t, cx.getUnknown());
}

TermPtr actionSolveEqApplyUF(Term& t, Step* step, EngineContext& cx) {
  const std::string& x = cx.getUnknown();
  Inverse inv = inverseFor(*t.left(), *t.right(), x);
  if (step) {
    step->addStep(*equation(inv.shown, inv.right->copyTerm()), "SE_APPLY_U_FKT", true, false,
                  kApplyUFStartTermNr, cx.random());
  }
  TermPtr result = equation(inv.left, inv.right);
  if (inv.right2) {
    TermPtr second = equation(inv.left->copyTerm(), inv.right2);
    setUnknownIndex(*result, Term::initVariable("1", 1), x);
    setUnknownIndex(*second, Term::initVariable("2", 1), x);
    result = Term::initOp2(TermType::System, 1, result, second);
  }
  if (step) step->addTerm(*result);
  result->resetLazyTypes();
  // The trivial pass inside may change the result (#sq(1) -> 1) though the
  // rule reports no change; an unchanged result is not recorded twice.
  runNestedRule(*result, "SIMPLIFY", step, true, cx);
  if (step) step->addTerm(*result);
  result->resetLazyTypes();
  return result;
}

}  // namespace quillo

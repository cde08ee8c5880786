// The differentiation word (derivation.h); the rules are in derive.cpp.
#include "engine/equations/derivation.h"

#include "engine/rules/context.h"
#include "engine/rules/driver.h"
#include "engine/rules/step.h"
#include "engine/rules/timeout.h"

namespace quillo {

namespace k = derive_keys;

namespace {

// The result of the rule for u, the key set on `e`.
TermPtr deriveNode(const Term& u, Step* e, std::string_view x) {
  if (!u.containsX(x)) {
    setChoice(e, k::kConst);
    return createDerivation(u, x);
  }
  switch (u._type) {
    case TermType::Variable:
      setChoice(e, k::kVariable);
      return createDerivation(u, x);
    case TermType::Sum:
      setChoice(e, k::kSum);
      return deriveSum(u, x);
    case TermType::Product:
      return deriveProduct(u, e, x);
    case TermType::Fraction:
      return deriveFraction(u, e, x);
    case TermType::Power:
      return derivePower(u, e, x);
    case TermType::Sqrt:
      return deriveSqrt(u, e, x);
    case TermType::Ln:
      return deriveLn(u, e, x);
    case TermType::Lg:
      return deriveLog(u, e, x);
    case TermType::Sin:
      return deriveSin(u, e, x);
    case TermType::Cos:
      return deriveCos(u, e, x);
    case TermType::Tan:
      return deriveTan(u, e, x);
    case TermType::BracketOpen:
    case TermType::BracketClose:
    case TermType::Sequence:
    case TermType::Listing:
    case TermType::CalcSequence:
    case TermType::System:
    case TermType::Equation:
    case TermType::Function:
    case TermType::Expression:
    case TermType::Integer:
    case TermType::Decimal:
    case TermType::Subtraction:
    case TermType::Derivation:
      // Nothing the reader puts into a function.
      break;
  }
  return nullptr;
}

// The form with the lowered exponent of the power rule worked out:
// 3*x^(3 + (-1)) -> 3*x^2, also in front of the inner derivative.
TermPtr withExponentNormalised(const Term& result, EngineContext& cx) {
  TermPtr o = result.copyTerm();
  Term* h = o.get();
  if (h->isProduct() && h->opCount() == 2 && h->first()->isProduct()) h = h->first().get();
  if (!h->isProduct() || h->opCount() != 2 || !h->second()->isPower()) return nullptr;
  runNestedRule(*h->second(), "NORMALIZE", nullptr, true, cx);
  o->_highlight = true;
  return o;
}

}  // namespace

bool conditionDerivation(const Term& t, int level, EngineContext& cx) {
  if (level > 1) return false;
  TermPtr f = t.getFunction(nullptr, false);
  return f && !f->isEmpty() && f->functionTerm()->containsX(cx.getUnknown());
}

TermPtr actionDerivation(Term& t, Step* step, EngineContext& cx) {
  const std::string x = cx.getUnknown();
  TermPtr f = t.getFunction(nullptr, true);
  if (!f || f->isEmpty()) return nullptr;
  f->_derivation += 1;
  f->_operands[0] = Term::initOp1(TermType::Derivation, 1, f->functionTerm()->copyTerm());
  f->_depth = 0;
  if (step) step->addTerm(*f);
  while (Term* n = findNextDerivation(*f->_operands[0])) {
    if (n->isEmpty()) break;
    const Term& u = *n->first();
    f->resetHigh();
    n->first()->_highlight = true;
    // A long function must not outrun the time limit nor the record budget.
    if (cx.isTimeOut()) throw TimeoutError();
    if (step && !step->canRecord()) step = nullptr;
    Step* e = step ? step->addStep(*f, k::kPending, true, false, -1, cx.random()) : nullptr;
    TermPtr result = deriveNode(u, e, x);
    if (!result) break;
    // The trivial pass moves a minus onto the node: -((3x)' + 0) -> -(3x)'.
    result->_sign *= n->_sign;
    TermPtr second;
    if (u.isPower() && u.exponent()->isFktConst(x)) second = withExponentNormalised(*result, cx);
    result->_highlight = true;
    n->replaceByTerm(*result);
    f->_depth = 0;
    if (e) e->addTerm(*f);
    if (second) {
      n->replaceByTerm(*second);
      if (e) e->addTerm(*f);
    }
    f->transformTermTrivial();
    f->resetHigh();
    if (step) step->addTerm(*f);
  }
  if (runNestedRule(*f, "NORMALIZE", step, true, cx) && step) step->addTerm(*f);
  return f;
}

}  // namespace quillo

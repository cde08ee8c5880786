// The neutral and absorbing elements (neutral.h).
#include "engine/algebra/neutral.h"

#include <optional>

#include "engine/algebra/fractions.h"
#include "engine/rules/context.h"
#include "engine/rules/step.h"
#include "engine/term/term.h"

namespace quillo {

namespace {

// The value of an exponent made of numbers only, or nothing when it does not
// evaluate. A copy is evaluated so that the power keeps its marks.
std::optional<double> exponentValue(const Term& exponent, std::string_view unknown) {
  TermPtr e = exponent.copyTerm();
  e->calculateTerm(kErrorValue, unknown);
  // A failed evaluation reports its marker, a large positive number, which
  // must not pass for a value >= 0.
  if (e->isError() || e->_value == kErrorValue || e->_value == kNoValue) return std::nullopt;
  return e->_value;
}

}  // namespace

// A zero factor or numerator must not swallow a division by zero.
bool conditionNeutralProd0(const Term& t, int, EngineContext&) {
  if (!t.isProduct()) return false;
  for (const TermPtr& o : t._operands)
    if (o->is0()) return !hasDivisionByZero(t);
  return false;
}

TermPtr actionNeutralProd0(Term& t, Step*, EngineContext&) {
  return Term::initInteger(0, t._sign);
}

bool conditionNeutralFrac0(const Term& t, int, EngineContext&) {
  return t.isFraction() && t.opCount() == 2 && t.zaehler()->is0() && !hasDivisionByZero(t);
}

TermPtr actionNeutralFrac0(Term& t, Step*, EngineContext&) {
  return Term::initInteger(0, t._sign);
}

bool conditionNeutralPowB0(const Term& t, int, EngineContext& cx) {
  if (!t.isPower() || t.opCount() != 2 || !t.basis()->is0()) return false;
  if (!t.exponent()->isDeepComputable()) return false;
  const std::optional<double> e = exponentValue(*t.exponent(), cx.getUnknown());
  return e && *e >= 0;
}

TermPtr actionNeutralPowB0(Term& t, Step*, EngineContext& cx) {
  const std::optional<double> e = exponentValue(*t.exponent(), cx.getUnknown());
  // 0^0 = 1
  return Term::initInteger(e && *e <= 1e-11 ? 1 : 0, t._sign);
}

bool conditionNeutralPowB1(const Term& t, int, EngineContext&) {
  return t.isPower() && t.opCount() == 2 && t.basis()->is1();
}

TermPtr actionNeutralPowB1(Term& t, Step*, EngineContext&) {
  return Term::initInteger(1, t._sign);
}

bool conditionNeutralPowE0(const Term& t, int, EngineContext&) {
  return t.isPower() && t.opCount() == 2 && t.exponent()->is0();
}

TermPtr actionNeutralPowE0(Term& t, Step*, EngineContext&) {
  return Term::initInteger(1, t._sign);
}

bool conditionNeutralLn(const Term& t, int, EngineContext&) {
  if (!t.isLog() || t.opCount() != 1) return false;
  const Term& a = *t.first();
  return a.is1() || (t.isLn() && a.isE()) || (t.isLg() && a.is10());
}

TermPtr actionNeutralLn(Term& t, Step* step, EngineContext& cx) {
  Step* sub = step ? step->addStep(t, "N_NEUTRAL_LN", false, false, -1, cx.random()) : nullptr;
  TermPtr result = t.first()->is1() ? Term::init0() : Term::initInteger(1, t._sign);
  if (sub) sub->addTerm(*result);
  return result;
}

}  // namespace quillo

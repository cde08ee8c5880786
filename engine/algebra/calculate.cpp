// The calculation rules (calculate.h).
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/algebra/calculate.h"
#include "engine/rules/context.h"
#include "engine/rules/step.h"
#include "engine/term/decimals.h"
#include "engine/term/errors.h"
#include "engine/term/math_support.h"

namespace quillo {

namespace {

// Replaces the computable parts of a term by numbers, in pairs of a condition that only tests the
// term's shape and an action that builds the new term. The numeric pair turns constants,
// quotients, powers and functions into decimals through valueOf, which works on copies; the
// merging pair joins plain numbers and leaves π and e standing; the last pair splits an integer
// into primes. An action whose value overflows marks the term with the error and hands back that
// same term, so callers compare addresses to tell a new result from a failure.
constexpr double kPi = 3.141592653589793;
constexpr double kE = 2.718281828459045;

// The value of a term without an unknown; on failure its error codes go to
// `errorsTo`. A copy is evaluated so that the term keeps its values and marks.
std::optional<double> valueOf(const Term& t, Term& errorsTo, std::string_view unknown) {
  TermPtr c = t.copyTerm();
  c->calculateTerm(kErrorValue, unknown);
  // Both signs of failure count, an error mark or the error value, and only here are errors passed
  // on to `errorsTo`.
  if (c->isError() || c->_value == kErrorValue) {
    errorsTo.unionErrors(*c);
    return std::nullopt;
  }
  // Computable operands always have a value; no value is no result.
  if (c->_value == kNoValue) return std::nullopt;
  return c->_value;
}

bool hasComputableSummand(const Term& t) {
  return t.isSum() && getCalculatableOpCount(t) > 0;
}

// The one computable factor of 2*(3+x)*y, when there is a sum to spread it
// over.
const Term* distributableFactor(const Term& t) {
  // With two or more computable factors nothing is spread: 2*3*(3+x) first has its numbers
  // multiplied by calcSumProd. The pointer returned is a node of `t`, not a copy.
  if (!t.isProduct() || getCalculatableOpCount(t) != 1) return nullptr;
  const Term* number = nullptr;
  bool sum = false;
  for (const TermPtr& o : t._operands) {
    if (o->isFirstLevelComputable()) number = o.get();
    if (hasComputableSummand(*o)) sum = true;
  }
  return sum ? number : nullptr;
}

// 2*(3+x)*y -> (2*3+2*x)*y
TermPtr distribute(const Term& t, const Term& number) {
  TermPtr result = Term::initEmpty(TermType::Product, t._sign);
  TermPtr spread = Term::initEmpty(TermType::Sum);
  for (const TermPtr& o : t._operands) {
    // Compared by address, so `number` must be the operand inside `t`; an equal copy would leave
    // the number in the product as well as in the sum.
    if (o.get() == &number) continue;
    // Only the first such sum takes the number; a second is kept as it is.
    if (!hasComputableSummand(*o) || !spread->isEmpty()) {
      result->insert(o->copyTerm());
      continue;
    }
    spread->_sign = o->_sign;
    for (const TermPtr& b : o->_operands) {
      // The number's sign moves into each summand and both copies are made positive: -2 spread
      // over 3-x gives -(2*3) and +(2*x).
      spread->insert(Term::initOp2(TermType::Product, b->_sign * number._sign, number.copyTerm(1),
                                   b->copyTerm(1)));
    }
    result->insert(spread);
  }
  return result;
}

bool isComputable(const TermPtr& t) {
  return t->isFirstLevelComputable();
}

bool isNumberTerm(const TermPtr& t) {
  return t->isNumber();
}

}  // namespace

// Looks at direct operands only and gives 0 for other types, so callers may ask it about any term.
int getCalculatableOpCount(const Term& t) {
  if (!t.isSum() && !t.isProduct()) return 0;
  int count = 0;
  for (const TermPtr& o : t._operands)
    if (o->isFirstLevelComputable()) ++count;
  return count;
}

TermPtr calcSumProd(Term& t, std::string_view unknown) {
  if (const Term* number = distributableFactor(t)) return distribute(t, *number);
  // 3+x+4 -> 7+x: the numbers meet where the first of them stood.
  TermPtr result = Term::initEmpty(t._type, t._sign);
  // Carries the sign of the whole, which the evaluation therefore includes. For -(3+x+4) the value
  // is -7; multiplying by the sign again puts 7 in the slot, and the result is -(7+x).
  TermPtr numbers = Term::initEmpty(t._type, t._sign);
  TermPtr slot;
  for (const TermPtr& o : t._operands) {
    if (!o->isFirstLevelComputable()) {
      result->insert(o->copyTerm());
      continue;
    }
    numbers->insert(o->copyTerm());
    if (!slot) {
      // An empty placeholder keeps the position of the first number; `result` holds the same node,
      // so filling it after the loop completes the result.
      slot = Term::initEmpty(t._type);
      result->insert(slot);
    }
  }
  if (!slot) return TermPtr(&t);
  std::optional<double> value = valueOf(*numbers, *numbers, unknown);
  if (!value) {
    t.addError(errors::kOverflow);
    return TermPtr(&t);
  }
  // valueOf has already decided on overflow; for plain numbers its value is replaced by decimal
  // arithmetic, which avoids the rounding noise of doubles. With π or e among them the double
  // stays.
  if (std::all_of(numbers->_operands.begin(), numbers->_operands.end(), isNumberTerm)) {
    std::vector<double> operands;
    for (const TermPtr& o : numbers->_operands) operands.push_back(o->getFirstLevelNumber());
    // Evaluated with the sign of the whole, as valueOf did.
    value = numbers->_sign * (t.isSum() ? decimalSum(operands) : decimalProduct(operands));
  }
  // The sign of the whole stays with the result.
  slot->setNumber(numbers->_sign * *value, nullptr, true);
  return result;
}

TermPtr calcFraction(Term& t, std::string_view unknown) {
  // x/(4*y) -> (0.25*x)/y
  TermPtr inverse =
      Term::initOp2(TermType::Fraction, 1, Term::init1(), Term::initEmpty(TermType::Product));
  // The leading 1 keeps the product from being empty when the denominator is a lone number: x/4
  // becomes (0.25*x)/1. The caller's transformTermTrivial tidies this up.
  TermPtr rest = Term::initOp1(TermType::Product, 1, Term::init1());
  const Term& d = *t.nenner();
  if (d.isFirstLevelComputable()) {
    inverse->nenner()->insert(d.copyTerm());
  } else if (d.isProduct()) {
    // The sign of a product denominator stays below the line: x/(-(4*y)) becomes
    // (0.25*x)/(-(1*y)). A lone -4 takes its sign into the inverse instead, giving -0.25.
    rest->_sign = d._sign;
    for (const TermPtr& f : d._operands)
      (f->isFirstLevelComputable() ? inverse->nenner() : rest)->insert(f->copyTerm());
  } else {
    // Nothing to divide out; the denominator stays whole.
    rest->insert(d.copyTerm());
  }
  const std::optional<double> value = valueOf(*inverse, *inverse, unknown);
  if (!value) {
    t.addError(errors::kOverflow);
    return TermPtr(&t);
  }
  return Term::initOp2(
      TermType::Fraction, t._sign,
      Term::initOp2(TermType::Product, 1, Term::initDecimal(*value), t.copyZaehler()), rest);
}

bool conditionCalculate(const Term& t, int, EngineContext&) {
  switch (t._type) {
    case TermType::Variable:
      return t.isPi() || t.isE();
    case TermType::Sum:
      // A single number has no partner: calcSumProd would only rebuild 3+x as 3+x.
      return getCalculatableOpCount(t) > 1;
    case TermType::Product: {
      const int count = getCalculatableOpCount(t);
      if (count > 1) return true;
      if (count != 1) return false;
      int sums = 0;
      for (const TermPtr& o : t._operands)
        if (hasComputableSummand(*o)) ++sums;
      // Stricter than distributableFactor: 2*(3+x)*(4+y) is refused because the number could go
      // into either sum.
      return sums == 1;
    }
    case TermType::Fraction: {
      // The operand count is tested before the denominator is fetched; powers and functions below
      // guard their operands in the same way.
      if (t.opCount() != 2) return false;
      const Term& d = *t.nenner();
      // x/4, x/(2*y); not x/(x+1), whose sum is no product
      return d.isFirstLevelComputable() || (d.isProduct() && getCalculatableOpCount(d) > 0);
    }
    case TermType::Power:
      return t.opCount() == 2 && t.basis()->isFirstLevelComputable() &&
             t.exponent()->isFirstLevelComputable();
    case TermType::Sqrt:
    case TermType::Ln:
    case TermType::Lg:
    case TermType::Sin:
    case TermType::Cos:
    case TermType::Tan:
      return t.opCount() == 1 && t.first()->isFirstLevelComputable();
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
      return false;
  }
  return false;
}

// Returns a new term, `t` itself when it is unchanged or failed, or null for a type it does not
// compute. No side step is recorded.
TermPtr actionCalculate(Term& t, Step*, EngineContext& cx) {
  switch (t._type) {
    case TermType::Variable:
      // The decimal replaces the whole variable, so its sign is multiplied in by hand: -π becomes
      // -3.141592653589793.
      if (t.isPi()) return Term::initDecimal(t._sign * kPi);
      if (t.isE()) return Term::initDecimal(t._sign * kE);
      return nullptr;
    case TermType::Sum:
    case TermType::Product: {
      TermPtr result = calcSumProd(t, cx.getUnknown());
      // The term itself comes back only unchanged or with an error.
      if (result.get() != &t) result->transformTermTrivial();
      return result;
    }
    case TermType::Fraction: {
      // A purely numeric fraction is evaluated in one go. calcFraction would turn 2/3 into
      // (0.333...*2)/1, a product still to be computed.
      if (std::all_of(t._operands.begin(), t._operands.end(), isComputable)) {
        const std::optional<double> value = valueOf(t, t, cx.getUnknown());
        return value ? Term::initDecimal(*value) : TermPtr(&t);
      }
      TermPtr result = calcFraction(t, cx.getUnknown());
      if (result.get() != &t) result->transformTermTrivial();
      return result;
    }
    case TermType::Power:
    case TermType::Sqrt:
    case TermType::Ln:
    case TermType::Lg:
    case TermType::Sin:
    case TermType::Cos:
    case TermType::Tan: {
      // `t` is also the target for errors, so a failed evaluation marks the term that is returned.
      // The value already includes the term's sign: -(2^3) gives -8.
      const std::optional<double> value = valueOf(t, t, cx.getUnknown());
      return value ? Term::initDecimal(*value) : TermPtr(&t);
    }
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
      return nullptr;
  }
  return nullptr;
}

bool conditionMergeNumbers(const Term& t, int, EngineContext&) {
  if (t.isSum() || t.isProduct()) {
    int numbers = 0;
    for (const TermPtr& o : t._operands)
      if (o->isNumber()) ++numbers;
    // Counts plain numbers only, so π and e stay exact: 2+π+3 becomes π+5.
    return numbers >= 2;
  }
  if (!t.isPower() || t.opCount() != 2) return false;
  const Term& b = *t.basis();
  const Term& e = *t.exponent();
  // Negative exponents are left as powers. The bound below estimates the digits: 2^10 gives about
  // 3.01 and passes, 10^12 gives exactly 12 and still passes, and 0^3 gives minus infinity and
  // merges to 0.
  if (!b.isInteger() || !e.isInteger() || !e.isPlus()) return false;
  // 0^0 gives NaN here and is left alone; 10^13 would overflow.
  return std::log10(static_cast<double>(b._integer)) * static_cast<double>(e._integer) <= 12;
}

TermPtr actionMergeNumbers(Term& t, Step* step, EngineContext& cx) {
  TermPtr number = Term::initEmpty(TermType::Decimal);
  TermPtr result = Term::initEmpty(t._type, t._sign);
  double c = t.isSum() ? 0.0 : 1.0;
  if (t.isSum() || t.isProduct()) {
    // Highlights serve the recorded step: the merged operands are marked in `t`, their result in
    // the new term.
    number->_highlight = true;
    std::vector<double> numbers;
    for (const TermPtr& o : t._operands) {
      if (!o->isNumber()) {
        result->insert(o->copyTerm());
        continue;
      }
      o->_highlight = true;
      numbers.push_back(o->getFirstLevelNumber());
      if (t.isSum()) {
        c += numbers.back();
      } else {
        c *= numbers.back();
      }
      // The running value is tested after each operand, so a sum that passes the limit midway is
      // an overflow even if later summands would bring it back. The unfinished `result` is then
      // discarded.
      if (std::fabs(c) > kErrorValue) break;
    }
    // 37.44+5083650-5083687.44 -> 0, not the doubles' 9.31e-10
    if (std::fabs(c) <= kErrorValue) c = t.isSum() ? decimalSum(numbers) : decimalProduct(numbers);
  } else {
    // The number replaces the whole power, so the power's own sign goes into it. For sums and
    // products that sign stays on `result`.
    c = std::pow(t.basis()->getFirstLevelNumber(), static_cast<double>(t.exponent()->_integer)) *
        t._sign;
  }
  // Must come before resetHigh, or the step would show `t` without its marks. It also precedes the
  // overflow test, so a failed merge leaves a side step to which no result is added.
  Step* sub = step ? step->addStep(t, step->choice, false, false, -1, cx.random()) : nullptr;
  t.resetHigh();
  if (std::fabs(c) > kErrorValue) {
    t.addError(errors::kOverflow);
    return TermPtr(&t);
  }
  number->setNumber(c, nullptr, true);
  if (t.isSum()) {
    result->insert(number);
  } else if (t.isProduct()) {
    // A product gets its number in front and a sum at the end, whereas calcSumProd keeps the place
    // of the first number.
    result->_operands.insert(result->_operands.begin(), number);
  } else {
    result = number;
  }
  if (sub) sub->addTerm(*result);
  // Cleared only after addTerm, so that the step gets the marked number and the returned term does
  // not.
  number->_highlight = false;
  result->transformTermTrivial();
  return result;
}

bool conditionPrimeFactorization(const Term& t, int, EngineContext&) {
  // An integer that is its own factor, such as the prime 7, is refused, since factoring it would
  // give the same term again.
  return t.isInteger() && MathSupport::getFactor(t._integer) != t._integer;
}

TermPtr actionPrimeFactorization(Term& t, Step*, EngineContext&) {
  return t.getPrimeFactors();
}

}  // namespace quillo

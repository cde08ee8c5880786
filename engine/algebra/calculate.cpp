// Turning the computable parts of a term into numbers: one level of numeric
// evaluation, merging the numbers of a sum, product or power, and the prime
// factors of an integer.
#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/term/errors.h"
#include "engine/term/math_support.h"
#include "engine/rules/step.h"
#include "engine/rules/word_tables.h"
#include "engine/term/term.h"

namespace quillo {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kE = 2.718281828459045;

// The value of a term without an unknown; on failure its error codes go to
// `errorsTo`. A copy is evaluated so that the term keeps its values and marks.
std::optional<double> valueOf(const Term& t, Term& errorsTo) {
  TermPtr c = t.copyTerm();
  c->calculateTerm(kErrorValue);
  if (c->isError() || c->_value == kErrorValue) {
    errorsTo.unionErrors(*c);
    return std::nullopt;
  }
  // Computable operands always have a value; no value is no result.
  if (c->_value == kNoValue) return std::nullopt;
  return c->_value;
}

bool hasComputableSummand(const Term& t) {
  return t.isSum() && t.getCalculatableOpCount() > 0;
}

// The one computable factor of 2*(3+x)*y, when there is a sum to spread it
// over.
const Term* distributableFactor(const Term& t) {
  if (!t.isProduct() || t.getCalculatableOpCount() != 1) return nullptr;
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
    if (o.get() == &number) continue;
    // Only the first such sum takes the number; a second is kept as it is.
    if (!hasComputableSummand(*o) || !spread->isEmpty()) {
      result->insert(o->copyTerm());
      continue;
    }
    spread->_sign = o->_sign;
    for (const TermPtr& b : o->_operands) {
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

}  // namespace

int Term::getCalculatableOpCount() const {
  if (!isSum() && !isProduct()) return 0;
  int count = 0;
  for (const TermPtr& o : _operands)
    if (o->isFirstLevelComputable()) ++count;
  return count;
}

TermPtr Term::calcSumProd() {
  if (const Term* number = distributableFactor(*this)) return distribute(*this, *number);
  // 3+x+4 -> 7+x: the numbers meet where the first of them stood.
  TermPtr result = initEmpty(_type, _sign);
  TermPtr numbers = initEmpty(_type, _sign);
  TermPtr slot;
  for (const TermPtr& o : _operands) {
    if (!o->isFirstLevelComputable()) {
      result->insert(o->copyTerm());
      continue;
    }
    numbers->insert(o->copyTerm());
    if (!slot) {
      slot = initEmpty(_type);
      result->insert(slot);
    }
  }
  if (!slot) return TermPtr(this);
  const std::optional<double> value = valueOf(*numbers, *numbers);
  if (!value) {
    addError(errors::kOverflow);
    return TermPtr(this);
  }
  // The sign of the whole stays with the result.
  slot->setNumber(numbers->_sign * *value, nullptr, true);
  return result;
}

TermPtr Term::calcFraction() {
  // x/(4*y) -> (0.25*x)/y
  TermPtr inverse = initOp2(TermType::Fraction, 1, init1(), initEmpty(TermType::Product));
  TermPtr rest = initOp1(TermType::Product, 1, init1());
  const Term& d = *nenner();
  if (d.isFirstLevelComputable()) {
    inverse->nenner()->insert(d.copyTerm());
  } else if (d.isProduct()) {
    rest->_sign = d._sign;
    for (const TermPtr& f : d._operands)
      (f->isFirstLevelComputable() ? inverse->nenner() : rest)->insert(f->copyTerm());
  } else {
    // Nothing to divide out; the denominator stays whole.
    rest->insert(d.copyTerm());
  }
  const std::optional<double> value = valueOf(*inverse, *inverse);
  if (!value) {
    addError(errors::kOverflow);
    return TermPtr(this);
  }
  return initOp2(TermType::Fraction, _sign,
                 initOp2(TermType::Product, 1, initDecimal(*value), copyZaehler()), rest);
}

// π -> 3.14159265359, 2*3 -> 6, 1/3 -> 0.333333333333, #sq(2) -> 1.414213562373
bool Term::conditionCalculate(int) {
  switch (_type) {
    case TermType::Variable:
      return isPi() || isE();
    case TermType::Sum:
      return getCalculatableOpCount() > 1;
    case TermType::Product: {
      const int count = getCalculatableOpCount();
      if (count > 1) return true;
      if (count != 1) return false;
      int sums = 0;
      for (const TermPtr& o : _operands)
        if (hasComputableSummand(*o)) ++sums;
      return sums == 1;
    }
    case TermType::Fraction: {
      if (opCount() != 2) return false;
      const Term& d = *nenner();
      // x/4, x/(2*y); not x/(x+1), whose sum is no product
      return d.isFirstLevelComputable() || (d.isProduct() && d.getCalculatableOpCount() > 0);
    }
    case TermType::Power:
      return opCount() == 2 && basis()->isFirstLevelComputable() &&
             exponent()->isFirstLevelComputable();
    case TermType::Sqrt:
    case TermType::Ln:
    case TermType::Lg:
    case TermType::Sin:
    case TermType::Cos:
    case TermType::Tan:
      return opCount() == 1 && first()->isFirstLevelComputable();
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

TermPtr Term::actionCalculate(Step*) {
  switch (_type) {
    case TermType::Variable:
      if (isPi()) return initDecimal(_sign * kPi);
      if (isE()) return initDecimal(_sign * kE);
      return nullptr;
    case TermType::Sum:
    case TermType::Product: {
      TermPtr result = calcSumProd();
      // The term itself comes back only unchanged or with an error.
      if (result.get() != this) result->transformTermTrivial();
      return result;
    }
    case TermType::Fraction: {
      if (std::all_of(_operands.begin(), _operands.end(), isComputable)) {
        const std::optional<double> value = valueOf(*this, *this);
        return value ? initDecimal(*value) : TermPtr(this);
      }
      TermPtr result = calcFraction();
      if (result.get() != this) result->transformTermTrivial();
      return result;
    }
    case TermType::Power:
    case TermType::Sqrt:
    case TermType::Ln:
    case TermType::Lg:
    case TermType::Sin:
    case TermType::Cos:
    case TermType::Tan: {
      const std::optional<double> value = valueOf(*this, *this);
      return value ? initDecimal(*value) : TermPtr(this);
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

// 3+x+4 -> x+7, 3*x*4 -> 12*x, 2^10 -> 1024
bool Term::conditionMergeNumbers(int) {
  if (isSum() || isProduct()) {
    int numbers = 0;
    for (const TermPtr& o : _operands)
      if (o->isNumber()) ++numbers;
    return numbers >= 2;
  }
  if (!isPower() || opCount() != 2) return false;
  const Term& b = *basis();
  const Term& e = *exponent();
  if (!b.isInteger() || !e.isInteger() || !e.isPlus()) return false;
  // 0^0 gives NaN here and is left alone; 10^13 would overflow.
  return std::log10(static_cast<double>(b._integer)) * static_cast<double>(e._integer) <= 12;
}

TermPtr Term::actionMergeNumbers(Step* step) {
  TermPtr number = initEmpty(TermType::Decimal);
  TermPtr result = initEmpty(_type, _sign);
  double c = isSum() ? 0.0 : 1.0;
  if (isSum() || isProduct()) {
    number->_highlight = true;
    for (const TermPtr& o : _operands) {
      if (!o->isNumber()) {
        result->insert(o->copyTerm());
        continue;
      }
      o->_highlight = true;
      if (isSum()) {
        c += o->getFirstLevelNumber();
      } else {
        c *= o->getFirstLevelNumber();
      }
      if (std::fabs(c) > kErrorValue) break;
    }
  } else {
    c = std::pow(basis()->getFirstLevelNumber(), static_cast<double>(exponent()->_integer)) * _sign;
  }
  Step* sub = step ? step->addStep(*this, step->choice, false, false, -1) : nullptr;
  resetHigh();
  if (std::fabs(c) > kErrorValue) {
    addError(errors::kOverflow);
    return TermPtr(this);
  }
  number->setNumber(c, nullptr, true);
  if (isSum()) {
    result->insert(number);
  } else if (isProduct()) {
    result->_operands.insert(result->_operands.begin(), number);
  } else {
    result = number;
  }
  if (sub) sub->addTerm(*result);
  number->_highlight = false;
  result->transformTermTrivial();
  return result;
}

// 12 -> 2^2*3
bool Term::conditionPrimeFactorization(int) {
  return isInteger() && MathSupport::getFactor(_integer) != _integer;
}

TermPtr Term::actionPrimeFactorization(Step*) {
  return getPrimeFactors();
}

std::span<const RuleWord> calculateWords() {
  static constexpr RuleWord kWords[] = {
      // 2*3 -> 6
      QUILLO_RULE_WORD(Calculate, "2*3"),
      // 3+x+4 -> x+7
      QUILLO_RULE_WORD(MergeNumbers, "3+x+4"),
      // 12 -> 2^2*3
      QUILLO_RULE_WORD(PrimeFactorization, "12"),
  };
  return kWords;
}

}  // namespace quillo

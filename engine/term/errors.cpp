// The error set of a term: adding and merging codes, the structural check for
// undefined operations, and the text forms of the set.
#include "engine/term/errors.h"

#include <cmath>

#include "engine/term/term.h"
#include "engine/term/trivial.h"
#include "storage/texts.h"

namespace quillo {

bool Term::isError(std::string_view code) const {
  return _errors && _errors->codes.count(std::string(code)) > 0;
}

void Term::addError(const std::string& code) {
  if (!_errors) _errors = makeRef<ErrorSet>();
  _errors->codes.insert(code);
}

void Term::unionErrors(const Term& other) {
  if (!_errors) _errors = makeRef<ErrorSet>();
  if (other._errors && other._errors != _errors) {
    _errors->codes.insert(other._errors->codes.begin(), other._errors->codes.end());
  }
}

void Term::intersectErrors(const Term& other) {
  if (!_errors) _errors = makeRef<ErrorSet>();
  if (other._errors == _errors) return;
  std::erase_if(_errors->codes, [&other](const std::string& code) { return !other.isError(code); });
}

namespace {

void checkNumber(Term& t) {
  // 123456789012 is too large; 100000000000 is not
  if (static_cast<double>(t._integer) > 1e11) t.addError(errors::kOverflow);
}

}  // namespace

void Term::checkMath(std::string_view unknown) {
  switch (_type) {
    case TermType::Integer:
    case TermType::Decimal:
      checkNumber(*this);
      break;
    case TermType::Fraction:
      // 5/0
      if (opCount() == 2 && nenner()->is0()) addError(errors::kDiv0);
      break;
    case TermType::Power: {
      // (-2)^x, (-2)^0.5, (-2)^π
      if (opCount() != 2) break;
      const Term& b = *basis();
      const Term& e = *exponent();
      if (b.isFirstLevelComputable() && b.isMinus() &&
          (e.containsX(unknown) || e.isDecimalWithFractionPart())) {
        addError(errors::kPowerUndef);
      }
      break;
    }
    case TermType::Sqrt:
      // #sq(-3)
      if (!isEmpty() && first()->isFirstLevelComputable() && first()->isMinus()) {
        addError(errors::kSqrtUndef);
      }
      break;
    case TermType::Ln:
    case TermType::Lg:
      // #ln(0), #lg(-5)
      if (!isEmpty() &&
          (first()->is0() || (first()->isFirstLevelComputable() && first()->isMinus()))) {
        addError(errors::kLnUndef);
      }
      break;
    case TermType::Tan:
      // #ta(π/2) once its argument was evaluated
      if (!isEmpty() && first()->isFirstLevelComputable() &&
          std::fabs(std::cos(first()->_value)) < 1e-11) {
        addError(errors::kTanUndef);
      }
      break;
    case TermType::BracketOpen:
    case TermType::BracketClose:
    case TermType::Sequence:
    case TermType::Listing:
    case TermType::CalcSequence:
    case TermType::System:
    case TermType::Equation:
    case TermType::Function:
    case TermType::Expression:
    case TermType::Variable:
    case TermType::Sum:
    case TermType::Subtraction:
    case TermType::Product:
    case TermType::Sin:
    case TermType::Cos:
    case TermType::Derivation:
      break;
  }
}

namespace {

// The types at which checkMath can find an error; the check of a leaf needs
// no walk.
constexpr uint64_t kLookedAt =
    triedOn({TermType::Integer, TermType::Decimal, TermType::Fraction, TermType::Power,
             TermType::Sqrt, TermType::Ln, TermType::Lg, TermType::Tan});

bool isLookedAt(TermType type) {
  return (kLookedAt & typeBit(type)) != 0;
}

}  // namespace

Term& Term::checkMathDeep(std::string_view unknown) {
  if (isError()) return *this;
  for (const TermPtr& o : _operands) {
    if (!o->_operands.empty()) {
      o->checkMathDeep(unknown);
    } else if (o->isOK() && isLookedAt(o->_type)) {
      // Numbers are most of the leaves.
      if (o->isInteger() || o->isDecimal()) {
        checkNumber(*o);
      } else {
        o->checkMath(unknown);
      }
    }
    if (!o->isError()) continue;
    // A dependent term collects its operands' codes; a container is only
    // marked erroneous, its set staying empty.
    if (isDependentTerm()) {
      unionErrors(*o);
    } else {
      intersectErrors(*o);
    }
  }
  if (isOK() && isLookedAt(_type)) checkMath(unknown);
  return *this;
}

std::string Term::errorToString(const Texts& texts) const {
  if (!_errors) return {};
  std::string out = texts.getText("ERROR_ERROR");
  for (const std::string& code : _errors->codes) out += ": " + texts.getText(code);
  return out;
}

std::string Term::errorToDebugString() const {
  if (!_errors) return {};
  // A fixed order, whatever the order of the set.
  static constexpr std::pair<const char*, const char*> kSymbols[] = {
      {errors::kOverflow, "∞"},
      {errors::kDiv0, "/"},
      {errors::kSqrtUndef, "√"},
      {errors::kPowerUndef, "^"},
      {errors::kLnUndef, "ln"},
      {errors::kTanUndef, "tan"},
      {errors::kTooDeep, "deep"},
      {errors::kNoLgs, "lgs-non-linear"},
      {errors::kLgsOverDetermined, "lgs-over-determined"},
      {errors::kLgsUnderDetermined, "lgs-under-determined"},
  };
  std::string out = "!";
  for (const auto& [code, symbol] : kSymbols) {
    if (isError(code)) out += symbol;
  }
  out += "!";
  return out;
}

}  // namespace quillo

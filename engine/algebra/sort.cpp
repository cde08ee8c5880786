// The fixed order of summands and factors: every term has a sort key, keys
// decide which of two terms comes first, and Sort rebuilds a sum or product in
// that order.
#include <charconv>
#include <cmath>

#include "engine/rules/word_tables.h"
#include "engine/term/term.h"

namespace quillo {

namespace {

// Three decimals with a point, whatever the process locale says.
std::string fixed3(double value) {
  char buffer[64];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
  if (ec != std::errc()) return "0.000";
  return std::string(buffer, end);
}

// Single lowercase letters up to w stand for parameters; x, y, z are unknowns.
bool isParameterChar(char c) {
  return c >= 'a' && c <= 'w';
}

}  // namespace

// 1 -> 0.693, x^2 -> x|1.099, 3*x -> x|1.000|1.386
const std::string& Term::getPrio(bool flag) {
  if (_sort) return *_sort;
  std::string key;
  const std::string minus = isMinus() ? "-" : "";
  switch (_type) {
    case TermType::Integer:
      key = fixed3(std::log(static_cast<double>(_integer) + 1)) + minus;
      break;
    case TermType::Decimal:
      key = fixed3(std::log(getDecimal())) + minus;
      break;
    case TermType::Variable:
      key = flag ? _variable : _variable + "|1.000";
      break;
    case TermType::Sum:
    case TermType::Product: {
      if (isEmpty()) break;
      // One walk keeps the first and the second operand in order.
      Term* leader = first().get();
      Term* runnerUp = nullptr;
      for (int i = 1; i < opCount(); ++i) {
        Term* t = op(i).get();
        if (t->hasPrio(*leader, _type)) {
          runnerUp = leader;
          leader = t;
        } else if (!runnerUp || t->hasPrio(*runnerUp, _type)) {
          runnerUp = t;
        }
      }
      key = leader->getPrio(false);
      if (runnerUp) key += "|" + runnerUp->getPrio(false);
      break;
    }
    case TermType::Fraction: {
      if (opCount() != 2) break;
      const bool numeratorFirst = zaehler()->hasPrio(*nenner(), _type);
      key = zaehler()->getPrio(false) + (numeratorFirst ? "|-" : "|") + nenner()->getPrio(false) +
            minus;
      break;
    }
    case TermType::Power:
      if (opCount() != 2) break;
      key = basis()->getPrio(true) + "|" + exponent()->getPrio(false) + minus;
      break;
    case TermType::Sqrt:
      if (isEmpty()) break;
      key = first()->getPrio(true) + "|" + fixed3(std::log(1.5)) + minus;
      break;
    case TermType::Ln:
    case TermType::Lg:
    case TermType::Sin:
    case TermType::Cos:
    case TermType::Tan:
      if (isEmpty()) break;
      key = "|" + first()->getPrio(false) + minus;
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
    case TermType::Subtraction:
    case TermType::Derivation:
      break;
  }
  _sort = std::make_unique<std::string>(std::move(key));
  return *_sort;
}

// In a sum: x^2 before x before 1, a before b, y before x.
bool Term::hasPrio(Term& other, TermType superType) {
  const bool flag = superType == TermType::Power;
  const std::string& a = getPrio(flag);
  const std::string& b = other.getPrio(flag);
  if (isBothParameter(a, b)) return a < b;
  return a > b;
}

// a, b -> true; a, x -> false; a, a^2 -> false
bool Term::isBothParameter(std::string_view aPrio, std::string_view bPrio) {
  if (aPrio.empty() || bPrio.empty() || aPrio[0] == bPrio[0]) return false;
  return isParameterChar(aPrio[0]) && isParameterChar(bPrio[0]);
}

// x^2 into x + 1 -> x^2 + x + 1; a into 2*x -> 2*a*x
void Term::sortIn(TermPtr term) {
  boundOperand(term);
  size_t place = _operands.size();
  if (isSum()) {
    for (size_t i = 0; i < _operands.size(); ++i) {
      if (term->hasPrio(*_operands[i], _type)) {
        place = i;
        break;
      }
    }
  } else if (isProduct()) {
    // Factors ascend: the term goes right after the last one it outranks;
    // parameters after the last one alphabetically before them.
    place = 0;
    for (size_t i = _operands.size(); i-- > 0;) {
      Term& o = *_operands[i];
      const bool prio = term->hasPrio(o, _type);
      const bool after = isBothParameter(term->getPrio(false), o.getPrio(false)) ? !prio : prio;
      if (after) {
        place = i + 1;
        break;
      }
    }
  }
  _operands.insert(_operands.begin() + static_cast<std::ptrdiff_t>(place), std::move(term));
  _vars.reset();
  _sort.reset();
  _depth = 0;
}

// x + 1 + x^2 -> x^2 + x + 1, x*2 -> 2*x
bool Term::conditionSort(int) {
  if (!isSum() && !isProduct()) return false;
  for (int i = 1; i < opCount(); ++i) {
    Term& previous = *op(i - 1);
    Term& current = *op(i);
    if (isSum()) {
      if (current.hasPrio(previous, _type)) return true;
    } else {
      const bool prio = previous.hasPrio(current, _type);
      if (isBothParameter(previous.getPrio(false), current.getPrio(false)) ? !prio : prio) {
        return true;
      }
    }
  }
  return false;
}

TermPtr Term::actionSort(Step*) {
  // The operand nodes themselves go into the result; the driver copies the
  // whole result when it installs it.
  TermPtr t = initEmpty(_type, _sign);
  if (isEmpty()) return t;
  t->insert(first());
  for (int i = 1; i < opCount(); ++i) t->sortIn(op(i));
  return t;
}

std::span<const RuleWord> sortWords() {
  static constexpr RuleWord kWords[] = {
      // x + 1 + x^2 -> x^2 + x + 1
      QUILLO_RULE_WORD(Sort, "x+1+x^2"),
  };
  return kWords;
}

}  // namespace quillo

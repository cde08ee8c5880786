// The order of summands and factors (sort.h).
#include "engine/algebra/sort.h"

#include <array>
#include <charconv>
#include <cmath>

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

// The key part of a small integer, made once per thread: the sort asks for
// the keys of the same few numbers at every pass.
const std::string& integerKey(int64_t n) {
  constexpr int64_t kKept = 1024;
  if (n < 0 || n >= kKept) {
    thread_local std::string other;
    other = fixed3(std::log(static_cast<double>(n) + 1));
    return other;
  }
  thread_local std::array<std::string, kKept> keys;
  std::string& key = keys[static_cast<size_t>(n)];
  if (key.empty()) key = fixed3(std::log(static_cast<double>(n) + 1));
  return key;
}

// Single lowercase letters up to w stand for parameters; x, y, z are unknowns.
bool isParameterChar(char c) {
  return c >= 'a' && c <= 'w';
}

}  // namespace

const std::string& getPrio(const Term& t, bool flag) {
  if (t._sort) return *t._sort;
  std::string key;
  const std::string minus = t.isMinus() ? "-" : "";
  switch (t._type) {
    case TermType::Integer:
      key = integerKey(t._integer);
      key += minus;
      break;
    case TermType::Decimal:
      key = fixed3(std::log(t.getDecimal())) + minus;
      break;
    case TermType::Variable:
      key = flag ? t._variable : t._variable + "|1.000";
      break;
    case TermType::Sum:
    case TermType::Product: {
      if (t.isEmpty()) break;
      // One walk keeps the first and the second operand in order.
      const Term* leader = t.first().get();
      const Term* runnerUp = nullptr;
      for (int i = 1; i < t.opCount(); ++i) {
        const Term* o = t.op(i).get();
        if (hasPrio(*o, *leader, t._type)) {
          runnerUp = leader;
          leader = o;
        } else if (!runnerUp || hasPrio(*o, *runnerUp, t._type)) {
          runnerUp = o;
        }
      }
      key = getPrio(*leader, false);
      if (runnerUp) {
        key += '|';
        key += getPrio(*runnerUp, false);
      }
      break;
    }
    case TermType::Fraction: {
      if (t.opCount() != 2) break;
      const bool numeratorFirst = hasPrio(*t.zaehler(), *t.nenner(), t._type);
      key = getPrio(*t.zaehler(), false);
      key += numeratorFirst ? "|-" : "|";
      key += getPrio(*t.nenner(), false);
      key += minus;
      break;
    }
    case TermType::Power:
      if (t.opCount() != 2) break;
      key = getPrio(*t.basis(), true);
      key += '|';
      key += getPrio(*t.exponent(), false);
      key += minus;
      break;
    case TermType::Sqrt:
      if (t.isEmpty()) break;
      key = getPrio(*t.first(), true) + "|" + fixed3(std::log(1.5)) + minus;
      break;
    case TermType::Ln:
    case TermType::Lg:
    case TermType::Sin:
    case TermType::Cos:
    case TermType::Tan:
      if (t.isEmpty()) break;
      key = "|" + getPrio(*t.first(), false) + minus;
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
  t._sort = std::make_unique<std::string>(std::move(key));
  return *t._sort;
}

bool hasPrio(const Term& t, const Term& other, TermType superType) {
  const bool flag = superType == TermType::Power;
  const std::string& a = getPrio(t, flag);
  const std::string& b = getPrio(other, flag);
  if (isBothParameter(a, b)) return a < b;
  return a > b;
}

bool isBothParameter(std::string_view aPrio, std::string_view bPrio) {
  if (aPrio.empty() || bPrio.empty() || aPrio[0] == bPrio[0]) return false;
  return isParameterChar(aPrio[0]) && isParameterChar(bPrio[0]);
}

void sortIn(Term& t, TermPtr term) {
  // The place is that of what is inserted, the placeholder of a part too deep.
  t.boundOperand(term);
  size_t place = t._operands.size();
  if (t.isSum()) {
    for (size_t i = 0; i < t._operands.size(); ++i) {
      if (hasPrio(*term, *t._operands[i], t._type)) {
        place = i;
        break;
      }
    }
  } else if (t.isProduct()) {
    // Factors ascend: the term goes right after the last one it outranks;
    // parameters after the last one alphabetically before them.
    place = 0;
    for (size_t i = t._operands.size(); i-- > 0;) {
      const Term& o = *t._operands[i];
      const bool prio = hasPrio(*term, o, t._type);
      const bool after = isBothParameter(getPrio(*term, false), getPrio(o, false)) ? !prio : prio;
      if (after) {
        place = i + 1;
        break;
      }
    }
  }
  t.insertAt(place, std::move(term));
}

bool conditionSort(const Term& t, int, EngineContext&) {
  if (!t.isSum() && !t.isProduct()) return false;
  for (int i = 1; i < t.opCount(); ++i) {
    const Term& previous = *t.op(i - 1);
    const Term& current = *t.op(i);
    if (t.isSum()) {
      if (hasPrio(current, previous, t._type)) return true;
    } else {
      const bool prio = hasPrio(previous, current, t._type);
      if (isBothParameter(getPrio(previous, false), getPrio(current, false)) ? !prio : prio) {
        return true;
      }
    }
  }
  return false;
}

TermPtr actionSort(Term& t, Step*, EngineContext&) {
  // The operand nodes themselves go into the result; the driver copies the
  // whole result when it installs it.
  TermPtr result = Term::initEmpty(t._type, t._sign);
  if (t.isEmpty()) return result;
  result->insert(t.first());
  for (int i = 1; i < t.opCount(); ++i) sortIn(*result, t.op(i));
  return result;
}

}  // namespace quillo

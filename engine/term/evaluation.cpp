// Numeric evaluation of a term for a value of the unknown, and the
// replacement of variables by random values used by the self-check.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/random.h"
#include "base/text_utils.h"
#include "engine/term/errors.h"
#include "engine/term/symbols.h"
#include "engine/term/term.h"

namespace quillo {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kE = 2.718281828459045;

bool isWhole(double v) {
  return std::floor(v) == v;
}

// The unknown is looked up once per evaluation; a variable node compares
// interned names, one integer comparison.
struct Evaluation {
  double x;
  uint32_t unknown;
  std::string_view name;  // of the unknown
  bool bounded = true;    // products past 1e11 and powers past 10^12 overflow

  bool isUnknown(const Term& t) const {
#ifdef QUILLO_CHECKED_REFS
    // Every name must have come through setVariableName.
    if (t._symbol != internSymbol(t._variable)) {
      std::fprintf(stderr, "variable '%s' has a stale symbol\n", t._variable.c_str());
      std::abort();
    }
#endif
    return t._symbol == unknown;
  }

  void fail(Term& t, const char* code) const {
    t.addError(code);
    t._value = kErrorValue;
  }

  void evaluate(Term& t) const {
    t._errors = nullptr;
    switch (t._type) {
      case TermType::Integer:
        t._value = t._sign * static_cast<double>(t._integer);
        return;
      case TermType::Decimal:
        t._value = t._sign * t.getDecimal();
        return;
      case TermType::Variable:
        if (t.isPi()) {
          t._value = t._sign * kPi;
        } else if (t.isE()) {
          t._value = t._sign * kE;
        } else if (x == kErrorValue || x == kNoValue || !isUnknown(t)) {
          t._value = kNoValue;
        } else {
          t._value = t._sign * x;
        }
        return;
      case TermType::Sum:
      case TermType::Product:
      case TermType::Power:
      case TermType::Sqrt:
      case TermType::Ln:
      case TermType::Lg:
      case TermType::Sin:
      case TermType::Cos:
      case TermType::Tan:
        evaluateOperation(t);
        return;
      case TermType::Fraction:
        evaluateFraction(t);
        return;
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
        t._value = kNoValue;
        return;
    }
  }

  void evaluateOperation(Term& t) const {
    for (const TermPtr& o : t._operands) {
      evaluate(*o);
      if (o->isError()) {
        t.unionErrors(*o);
        t._value = kErrorValue;
        return;
      }
      if (o->_value == kNoValue) {
        t._value = kNoValue;
        return;
      }
    }
    // Tokens without operands have no value.
    if (t.isEmpty() && !t.isSum() && !t.isProduct()) {
      t._value = kNoValue;
      return;
    }
    const double a = t.isEmpty() ? 0 : t.first()->_value;
    switch (t._type) {
      case TermType::Sum: {
        double sum = 0;
        for (const TermPtr& o : t._operands) sum += o->_value;
        t._value = t._sign * sum;
        return;
      }
      case TermType::Product: {
        // 400000*400000 is too large
        double product = 1;
        for (const TermPtr& o : t._operands) {
          product *= o->_value;
          if (bounded && std::fabs(product) > 1e11) return fail(t, errors::kOverflow);
        }
        t._value = product * t._sign;
        return;
      }
      case TermType::Power: {
        if (t.opCount() != 2) {
          t._value = kNoValue;
          return;
        }
        const double e = t.exponent()->_value;
        if (bounded && e > 0 && std::log10(std::fabs(a)) * e > 12) {
          return fail(t, errors::kOverflow);
        }
        // (-8)^(1/3)
        if (a < 0 && !isWhole(std::fabs(e))) return fail(t, errors::kPowerUndef);
        const double v = std::pow(a, e);
        // 0^(-1) would be infinite: a division by zero.
        if (!std::isfinite(v)) return fail(t, a == 0 ? errors::kDiv0 : errors::kOverflow);
        t._value = t._sign * v;
        return;
      }
      case TermType::Sqrt:
        if (a < 0) return fail(t, errors::kSqrtUndef);
        t._value = t._sign * std::sqrt(a);
        return;
      case TermType::Ln:
        if (a <= 0) return fail(t, errors::kLnUndef);
        t._value = t._sign * std::log(a);
        return;
      case TermType::Lg:
        if (a <= 0) return fail(t, errors::kLnUndef);
        t._value = t._sign * std::log10(a);
        return;
      case TermType::Sin:
        t._value = t._sign * std::sin(a);
        return;
      case TermType::Cos:
        t._value = t._sign * std::cos(a);
        return;
      case TermType::Tan:
        if (std::fabs(std::cos(a)) < 1e-11) return fail(t, errors::kTanUndef);
        t._value = t._sign * std::tan(a);
        return;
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
      case TermType::Variable:
      case TermType::Subtraction:
      case TermType::Fraction:
      case TermType::Derivation:
        return;
    }
  }

  void evaluateFraction(Term& t) const {
    if (t.opCount() != 2) {
      t._value = kNoValue;
      return;
    }
    Term& n = *t.zaehler();
    Term& d = *t.nenner();
    evaluate(n);
    evaluate(d);
    if (n.isError()) {
      // Where numerator and denominator both overflow, a proper rational
      // function tends to 0.
      t._value = kErrorValue;
      if (n.isError(errors::kOverflow) && d.isError(errors::kOverflow) &&
          n.isFktType(kFktPolynomial, name) && d.isFktType(kFktPolynomial, name) &&
          n.getPolyGrade(name) < d.getPolyGrade(name)) {
        t._value = 0;
      }
    } else if (d.isError()) {
      t._value = d.isError(errors::kOverflow) ? 0 : kErrorValue;
    } else if (n._value == kNoValue || d._value == kNoValue) {
      // a/2 has no value when a is not the unknown.
      t._value = kNoValue;
      return;
    } else if (std::fabs(d._value) < 1e-11) {
      return fail(t, errors::kDiv0);
    } else {
      t._value = t._sign * n._value / d._value;
    }
    if (t._value == kErrorValue) t.addError(errors::kDiv0);
  }
};

}  // namespace

Term& Term::calculateTerm(double x, std::string_view unknown) {
  Evaluation{x, internSymbol(unknown), unknown}.evaluate(*this);
  return *this;
}

namespace {

// The decimal text of a value put in for a variable: a check puts the same few values in
// again and again (every occurrence, both sides), and writing a double is costly.
const std::string& decimalTextOf(double magnitude) {
  struct Written {
    double magnitude = -1;
    std::string text;
  };
  static constexpr size_t kKept = 8;
  thread_local std::array<Written, kKept> kept;
  thread_local size_t next = 0;
  for (const Written& w : kept)
    if (w.magnitude == magnitude) return w.text;
  Written& w = kept[next];
  next = (next + 1) % kKept;
  w.magnitude = magnitude;
  w.text = TextUtils::getDecimalString(magnitude);
  return w.text;
}

}  // namespace

namespace {

// The number a variable stands for, drawn when it has none yet.
double valueFor(const Term& variable, std::map<std::string, double>& values, Random& random) {
  // x, x1, x2, x' and x'' are independent: each gets its own value.
  // A plain name is its own key: no key to build.
  const bool plain = variable.isEmpty() && variable._derivation <= 0;
  std::string key;
  if (!plain) {
    key = variable._variable;
    if (!variable.isEmpty()) key += variable.first()->_variable;
    key.append(static_cast<size_t>(std::max(variable._derivation, 0)), '\'');
  }
  auto found = values.find(plain ? variable._variable : key);
  if (found == values.end()) {
    if (plain) key = variable._variable;
    // In [-2, 2), the same value for every occurrence of the variable.
    const double v = static_cast<double>(random.value() % 2000000 - 1000000) / 500000;
    found = values.emplace(key, v).first;
  }
  return variable._sign * found->second;
}

void putIn(Term& variable, double value) {
  variable.setNumber(value, &decimalTextOf(std::fabs(value)), true);
}

// The count of levels a plain copy of the term gets.
int32_t copyDepth(const Term& t) {
  int32_t deepest = 0;
  for (const TermPtr& o : t._operands) deepest = std::max(deepest, copyDepth(*o));
  return deepest + 1;
}

// The copy of `source` with its variables put in; `depth` is the count of levels the plain
// copy had before its variables were put in, which its parent's count is made from.
TermPtr copyPuttingIn(const Term& source, std::map<std::string, double>& values, Random& random,
                      int32_t& depth) {
  TermPtr t = makeRef<Term>(Term::FieldsOf{}, source);
  if (source.isVariable()) {
    // The index operand is not visited: the plain copy held it only until the number came.
    depth = copyDepth(source);
    putIn(*t, valueFor(source, values, random));
    return t;
  }
  t->_operands.reserve(source._operands.size());
  int32_t deepest = 0;
  for (const TermPtr& o : source._operands) {
    int32_t below = 0;
    t->_operands.push_back(copyPuttingIn(*o, values, random, below));
    deepest = std::max(deepest, below);
  }
  t->_depth = deepest + 1;
  depth = t->_depth;
  return t;
}

}  // namespace

Term& Term::calculateTermUnbounded(double x, std::string_view unknown) {
  Evaluation{x, internSymbol(unknown), unknown, false}.evaluate(*this);
  return *this;
}

void Term::replaceVarsByValues(std::map<std::string, double>& values, Random& random) {
  if (isVariable()) {
    putIn(*this, valueFor(*this, values, random));
    return;
  }
  for (const TermPtr& o : _operands) o->replaceVarsByValues(values, random);
}

TermPtr Term::copyWithValues(std::map<std::string, double>& values, Random& random) const {
  int32_t depth = 0;
  return copyPuttingIn(*this, values, random, depth);
}

}  // namespace quillo

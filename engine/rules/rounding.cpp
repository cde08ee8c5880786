// The bound of the rounding a calculated value carries (rounding.h).
#include "engine/rules/rounding.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace quillo {

namespace {

// The rounding of one operation that IEEE rounds correctly (+ − × ÷ √), relative to its
// result; the library's pow, log, sin, cos and tan are allowed two units in the last place.
constexpr double kUnit = DBL_EPSILON / 2;
constexpr double kLibrary = 2 * DBL_EPSILON;
// Integers up to 2^53 are exact doubles.
constexpr double kExactInteger = 9007199254740992.0;

bool hasValue(const Term& t) {
  return std::isfinite(t._value) && t._value != kNoValue && t._value != kErrorValue;
}

double boundOf(const Term& t);

// Whole numbers below 2^53 add and multiply without rounding: 2441406250*976562500 is exact.
bool isExactWhole(double v) {
  return std::fabs(v) <= kExactInteger && std::floor(v) == v;
}

double sumBound(const Term& t) {
  double bound = 0;
  double partial = 0;
  for (const TermPtr& o : t._operands) {
    bound += boundOf(*o);
    const bool exact = isExactWhole(partial) && isExactWhole(o->_value);
    partial += o->_value;
    if (!exact || !isExactWhole(partial)) bound += kUnit * std::fabs(partial);
  }
  return bound;
}

// ∏(|v|+r) − ∏|v|, summed term by term so that no difference of close numbers is taken:
// Σ r_i · ∏_{j<i}(|v_j|+r_j) · ∏_{j>i}|v_j|.
double productBound(const Term& t) {
  const size_t n = t._operands.size();
  std::vector<double> bounds(n);
  for (size_t i = 0; i < n; ++i) bounds[i] = boundOf(*t._operands[i]);
  std::vector<double> after(n + 1, 1);
  for (size_t i = n; i-- > 0;) after[i] = after[i + 1] * std::fabs(t._operands[i]->_value);
  double bound = 0;
  double before = 1;
  double partial = 1;
  int roundings = 0;
  for (size_t i = 0; i < n; ++i) {
    bound += bounds[i] * before * after[i + 1];
    before *= std::fabs(t._operands[i]->_value) + bounds[i];
    const bool exact = isExactWhole(partial) && isExactWhole(t._operands[i]->_value);
    partial *= t._operands[i]->_value;
    if (i > 0 && (!exact || !isExactWhole(partial))) ++roundings;
  }
  return bound + roundings * kUnit * std::fabs(t._value);
}

double fractionBound(const Term& t) {
  const double n = std::fabs(t.zaehler()->_value);
  const double d = std::fabs(t.nenner()->_value);
  const double rn = boundOf(*t.zaehler());
  const double rd = boundOf(*t.nenner());
  if (rd >= d) return INFINITY;
  const double q = n / d;
  return (rn + q * rd) / (d - rd) + kUnit * q;
}

// The largest change of log|base^exponent| over the bases and exponents within their bounds.
double logSpread(double base, double rb, double exponent, double re) {
  const double lnSpread = -std::log1p(-rb / base);
  return std::fabs(exponent) * lnSpread + re * (std::fabs(std::log(base)) + lnSpread);
}

double powerBound(const Term& t) {
  const double a = t.first()->_value;
  const double e = t.exponent()->_value;
  const double ra = boundOf(*t.first());
  const double re = boundOf(*t.exponent());
  const double v = std::fabs(t._value);
  // pow is within 0.52 units in the last place: a whole power of a whole number that is a
  // double comes exactly.
  const bool exact = isExactWhole(a) && isExactWhole(e) && e >= 0 && isExactWhole(t._value);
  const double rounding = exact ? 0 : kLibrary * v;
  if (a < 0) {
    // A negative base has a value under a whole exponent only: the exponent is taken as
    // the whole number it calculated to.
    const double m = -a;
    if (e == 0) return rounding;
    if (ra < m) return v * std::expm1(logSpread(m, ra, e, 0)) + rounding;
    return e > 0 ? v + std::pow(m + ra, e) + rounding : INFINITY;
  }
  if (ra < a) return v * std::expm1(logSpread(a, ra, e, re)) + rounding;
  // The base may be 0: a positive exponent keeps the value between 0 and its largest.
  if (e - re <= 0) return INFINITY;
  if (ra == 0) return rounding;
  const double top = std::pow(a + ra, a + ra >= 1 ? e + re : e - re);
  return std::max(v, top) + rounding;
}

double sqrtBound(const Term& t) {
  const double a = t.first()->_value;
  const double r = boundOf(*t.first());
  const double lo = std::max(0.0, a - r);
  const double root = std::sqrt(a);
  // √a − √lo and √(a+r) − √a without a difference of close numbers.
  const double below = root + std::sqrt(lo) > 0 ? (a - lo) / (root + std::sqrt(lo)) : 0;
  const double above = r > 0 ? r / (std::sqrt(a + r) + root) : 0;
  return std::max(below, above) + kUnit * root;
}

double logBound(const Term& t, double perNatural) {
  const double a = t.first()->_value;
  const double r = boundOf(*t.first());
  if (r >= a) return INFINITY;
  return -std::log1p(-r / a) * perNatural + kLibrary * std::fabs(t._value);
}

// |f(a+h) − f(a)| ≤ |f'(a)|·|h| + h²/2 for sine and cosine, and never more than 2.
double periodicBound(const Term& t, double slope) {
  const double r = boundOf(*t.first());
  return std::min(2.0, std::fabs(slope) * r + r * r / 2) + kLibrary * std::fabs(t._value);
}

// Within r of a the cosine keeps at least |cos a| − r (it is 1-Lipschitz), and the tangent's
// slope 1/cos² at most 1/(|cos a| − r)²; nearer to the pole it is not bounded.
double tanBound(const Term& t) {
  const double a = t.first()->_value;
  const double r = boundOf(*t.first());
  const double c = std::fabs(std::cos(a));
  if (r >= c / 2) return INFINITY;
  return r / ((c - r) * (c - r)) + kLibrary * std::fabs(t._value);
}

double boundOf(const Term& t) {
  if (!hasValue(t)) return INFINITY;
  for (const TermPtr& o : t._operands)
    if (!hasValue(*o) && !t.isVariable()) return INFINITY;
  switch (t._type) {
    case TermType::Integer:
      return std::fabs(t._value) <= kExactInteger ? 0 : kUnit * std::fabs(t._value);
    case TermType::Decimal:
    case TermType::Variable:
      // A decimal is the nearest double to its number; π and e are too.
      return kUnit * std::fabs(t._value);
    case TermType::Sum:
      return sumBound(t);
    case TermType::Product:
      return productBound(t);
    case TermType::Fraction:
      return t.opCount() == 2 ? fractionBound(t) : INFINITY;
    case TermType::Power:
      return t.opCount() == 2 ? powerBound(t) : INFINITY;
    case TermType::Sqrt:
      return t.isEmpty() ? INFINITY : sqrtBound(t);
    case TermType::Ln:
      return t.isEmpty() ? INFINITY : logBound(t, 1);
    case TermType::Lg:
      return t.isEmpty() ? INFINITY : logBound(t, 1 / std::log(10.0));
    case TermType::Sin:
      return t.isEmpty() ? INFINITY : periodicBound(t, std::cos(t.first()->_value));
    case TermType::Cos:
      return t.isEmpty() ? INFINITY : periodicBound(t, std::sin(t.first()->_value));
    case TermType::Tan:
      return t.isEmpty() ? INFINITY : tanBound(t);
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
      return INFINITY;
  }
  return INFINITY;
}

}  // namespace

double roundingBound(const Term& evaluated) {
  return boundOf(evaluated);
}

}  // namespace quillo

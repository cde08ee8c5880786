// Exact arithmetic on terms of integers (exact.h).
#include "engine/equations/exact.h"

#include <cmath>
#include <cstdlib>
#include <numeric>

namespace quillo {

namespace {

// How large the numbers of a term may grow: the product of every number in it, the
// denominators multiplied up as a common denominator does. Far below where the rules'
// arithmetic overflows (1e11), so that they compute what exact arithmetic computes.
constexpr double kMaxSize = 1e9;
constexpr int64_t kMaxExponent = 64;
// Decimals count only where they are binary fractions (0.5, 0.25, 1.75): the rules compute
// with decimals in doubles, which hold such numbers, and every sum, product and quotient of
// them that is one again, exactly. In a term with decimals every part must be one.
constexpr int kBinaryPlaces = 20;
constexpr int64_t kBinaryDenominator = int64_t{1} << kBinaryPlaces;

std::optional<Rational> reduced(int64_t num, int64_t den);

// The magnitude of a decimal as a fraction, where it is a binary fraction.
std::optional<Rational> decimalValue(const Term& t) {
  const double scaled = std::ldexp(t.getDecimal(), kBinaryPlaces);
  if (!(scaled >= 0 && scaled <= kMaxSize * kBinaryDenominator) || scaled != std::floor(scaled))
    return std::nullopt;
  return reduced(static_cast<int64_t>(scaled), kBinaryDenominator);
}

bool isBinary(const Rational& v) {
  return v.den <= kBinaryDenominator && (v.den & (v.den - 1)) == 0;
}

bool hasDecimal(const Term& t) {
  if (t.isDecimal()) return true;
  for (const TermPtr& o : t._operands)
    if (hasDecimal(*o)) return true;
  return false;
}

// The bound of every number the rules may make from the term on the way to its value:
// expanding, merging and bringing fractions to a common denominator stay below it.
// Infinite for a term without an exact value.
double sizeOf(const Term& t) {
  if (!t.isOK()) return INFINITY;
  if (t.isInteger()) return std::max(1.0, std::fabs(static_cast<double>(t._integer)));
  if (t.isDecimal()) {
    const std::optional<Rational> v = decimalValue(t);
    return v ? std::max<double>(1, static_cast<double>(v->num)) * static_cast<double>(v->den)
             : INFINITY;
  }
  if (t.isSum() || t.isProduct()) {
    if (t.isEmpty()) return INFINITY;
    double size = t.isSum() ? 0 : 1;
    for (const TermPtr& o : t._operands) size = t.isSum() ? size + sizeOf(*o) : size * sizeOf(*o);
    return size;
  }
  if (t.isFraction() && t.opCount() == 2) return sizeOf(*t.zaehler()) * sizeOf(*t.nenner());
  if (t.isPower() && t.opCount() == 2 && t.exponent()->isInteger() && t.exponent()->isOK()) {
    const int64_t e = t.exponent()->_integer;
    if (e > kMaxExponent || e < -kMaxExponent) return INFINITY;
    return std::pow(sizeOf(*t.basis()), static_cast<double>(std::max<int64_t>(std::llabs(e), 1)));
  }
  return INFINITY;
}

std::optional<Rational> reduced(int64_t num, int64_t den) {
  if (den == 0 || num == INT64_MIN || den == INT64_MIN) return std::nullopt;
  if (den < 0) {
    num = -num;
    den = -den;
  }
  const int64_t g = std::gcd(num, den);
  return Rational{num / g, den / g};
}

// The bound keeps the numbers far from the range's end; the checks make that sure.
std::optional<Rational> add(const Rational& a, const Rational& b) {
  int64_t x = 0;
  int64_t y = 0;
  int64_t num = 0;
  int64_t den = 0;
  if (__builtin_mul_overflow(a.num, b.den, &x) || __builtin_mul_overflow(b.num, a.den, &y) ||
      __builtin_add_overflow(x, y, &num) || __builtin_mul_overflow(a.den, b.den, &den)) {
    return std::nullopt;
  }
  return reduced(num, den);
}

std::optional<Rational> multiply(const Rational& a, const Rational& b) {
  int64_t num = 0;
  int64_t den = 0;
  if (__builtin_mul_overflow(a.num, b.num, &num) || __builtin_mul_overflow(a.den, b.den, &den))
    return std::nullopt;
  return reduced(num, den);
}

// The value of a term whose size is bounded (sizeOf); with `binary`, none unless every
// part is a binary fraction.
std::optional<Rational> valueOf(const Term& t, bool binary) {
  std::optional<Rational> v;
  if (t.isInteger()) {
    v = Rational{t._integer, 1};
  } else if (t.isDecimal()) {
    v = decimalValue(t);
  } else if (t.isSum() || t.isProduct()) {
    v = Rational{t.isSum() ? 0 : 1, 1};
    for (const TermPtr& o : t._operands) {
      const std::optional<Rational> a = valueOf(*o, binary);
      if (!a || !(v = t.isSum() ? add(*v, *a) : multiply(*v, *a))) return std::nullopt;
    }
  } else if (t.isFraction()) {
    const std::optional<Rational> n = valueOf(*t.zaehler(), binary);
    const std::optional<Rational> d = valueOf(*t.nenner(), binary);
    if (!n || !d || d->num == 0) return std::nullopt;
    v = multiply(*n, Rational{d->den, d->num});
  } else if (t.isPower()) {
    const std::optional<Rational> b = valueOf(*t.basis(), binary);
    const int64_t e = t.exponent()->_sign * t.exponent()->_integer;
    // 0^0 and 0^(-1) are no numbers to compare
    if (!b || (b->num == 0 && e <= 0)) return std::nullopt;
    v = Rational{1, 1};
    for (int64_t i = 0; i < std::llabs(e); ++i)
      if (!(v = multiply(*v, *b))) return std::nullopt;
    if (e < 0) v = reduced(v->den, v->num);
  }
  if (v && binary && !isBinary(*v)) return std::nullopt;
  if (v && t.isMinus()) v->num = -v->num;
  return v;
}

}  // namespace

std::optional<Rational> exactValue(const Term& t) {
  if (!(sizeOf(t) <= kMaxSize)) return std::nullopt;
  return valueOf(t, hasDecimal(t));
}

std::optional<bool> sidesExactlyEqual(const Term& equation) {
  if (!equation.isEquation() || equation.opCount() != 2 || !equation.isOK()) return std::nullopt;
  const Term& l = *equation.left();
  const Term& r = *equation.right();
  // Both sides brought to one denominator multiply their sizes.
  if (!(sizeOf(l) * sizeOf(r) <= kMaxSize)) return std::nullopt;
  const bool binary = hasDecimal(equation);
  const std::optional<Rational> a = valueOf(l, binary);
  const std::optional<Rational> b = valueOf(r, binary);
  if (!a || !b) return std::nullopt;
  return *a == *b;
}

}  // namespace quillo

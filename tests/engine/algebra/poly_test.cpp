// The numeric polynomial: reading it off a term, derivative, division by a
// polynomial and by a root, evaluation with its overflow bound.
#include "engine/algebra/poly.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "base/random.h"
#include "engine/term/term.h"
#include "tests/engine/rules/test_engine.h"
#include "tests/engine/term/term_dump.h"

namespace quillo {
namespace {

using testing::read;
using Koeffs = std::vector<double>;

// Checks the numeric polynomial by building it from coefficient lists, constant term first, and
// comparing the lists that come back. Both divisions return the quotient and leave the remainder
// in the polynomial they are called on, so the tests read two results from each call. Tables with
// values worked out by hand cover the single operations. The random test instead multiplies
// quotient and divisor back with the helpers below and adds the remainder. Reading off a term goes
// from text through the reader to a coefficient list, or to none.
Poly poly(Koeffs k) {
  return Poly("x", std::move(k));
}

// The product, coefficient by coefficient, to multiply a division back.
Poly times(const Poly& a, const Poly& b) {
  // A product of degrees 1 and 1 needs 1 + 1 + 1 = 3 coefficients: (x + 1)*(x + 2) gives {2, 3,
  // 1}. The zero polynomial has degree 0, so the list is never empty.
  Koeffs k(static_cast<size_t>(a.degree() + b.degree()) + 1, 0.0);
  for (int i = 0; i <= a.degree(); ++i)
    for (int j = 0; j <= b.degree(); ++j) k[static_cast<size_t>(i + j)] += a.koeff(i) * b.koeff(j);
  return poly(k);
}

Poly plus(const Poly& a, const Poly& b) {
  Koeffs k(static_cast<size_t>(std::max(a.degree(), b.degree())) + 1, 0.0);
  // The shorter operand needs no bounds check, because koeff gives 0 past its degree.
  for (size_t i = 0; i < k.size(); ++i)
    k[i] = a.koeff(static_cast<int>(i)) + b.koeff(static_cast<int>(i));
  return poly(k);
}

TEST(Poly, LeadingZerosAreDropped) {
  const struct {
    Koeffs given;
    Koeffs kept;
  } cases[] = {
      {{1, 2, 0, 0}, {1, 2}}, {{0, 0}, {0}}, {{}, {0}}, {{5}, {5}}, {{0, 0, 3}, {0, 0, 3}},
  };
  for (const auto& c : cases) {
    const Poly p = poly(c.given);
    EXPECT_EQ(p.koeffs(), c.kept);
    // The zero polynomial keeps one coefficient, so its degree is 0 and not -1. The sizes computed
    // in times and plus rely on that.
    EXPECT_EQ(p.degree(), static_cast<int>(c.kept.size()) - 1);
  }
  EXPECT_TRUE(poly({}).isZero());
  EXPECT_TRUE(poly({4}).isConst());
  EXPECT_FALSE(poly({4}).isZero());
  EXPECT_FALSE(poly({0, 1}).isConst());
  // An index outside the coefficients reads as 0 at either end.
  EXPECT_EQ(poly({1, 2}).koeff(5), 0);
  EXPECT_EQ(poly({1, 2}).koeff(-1), 0);
}

TEST(Poly, Derivative) {
  const struct {
    Koeffs p;
    Koeffs derivative;
  } cases[] = {
      {{1, 2, 3}, {2, 6}},         // 3x^2 + 2x + 1 -> 6x + 2
      {{7}, {0}},                  // a constant -> the constant 0
      {{0, 0, 0, 4}, {0, 0, 12}},  // 4x^3 -> 12x^2
      {{-1, 0.5}, {0.5}},          // 0.5x - 1 -> 0.5
  };
  for (const auto& c : cases) {
    // The derivative must keep the variable name, which the coefficient comparison would not
    // notice.
    const Poly d = poly(c.p).getDerivation();
    EXPECT_EQ(d.koeffs(), c.derivative);
    EXPECT_EQ(d.name(), "x");
  }
}

TEST(Poly, DivisionByAPolynomial) {
  // In the fifth row x^3 + x + 5 = x*(x^2 + 1) + 5, so the remainder must shrink from {5, 0} to
  // {5}. In the last row x*(2x^2 + 1) takes 2x^3 + x away from 2x^3 + 3x - 4 and leaves 2x - 4.
  const struct {
    Koeffs dividend, divisor, quotient, remainder;
  } cases[] = {
      {{-1, 0, 0, 1}, {-1, 1}, {1, 1, 1}, {0}},  // (x^3 - 1)/(x - 1)
      {{2, 3, 1}, {1, 1}, {2, 1}, {0}},          // (x^2 + 3x + 2)/(x + 1)
      {{1, 0, 1}, {-1, 1}, {1, 1}, {2}},         // (x^2 + 1)/(x - 1)
      {{0, 1}, {1, 1}, {1}, {-1}},               // x/(x + 1)
      {{5, 1, 0, 1}, {1, 0, 1}, {0, 1}, {5}},    // the x of the remainder cancels
      {{2, 4}, {2}, {1, 2}, {0}},                // by a constant
      {{1, 1}, {0, 0, 1}, {0}, {1, 1}},          // a lower degree: the quotient is 0
      {{-4, 3, 0, 2}, {1, 0, 2}, {0, 1}, {-4, 2}},
  };
  for (const auto& c : cases) {
    // Not const, since divByPoly overwrites the dividend with the remainder.
    Poly p = poly(c.dividend);
    const std::optional<Poly> q = p.divByPoly(poly(c.divisor));
    ASSERT_TRUE(q);
    EXPECT_EQ(q->koeffs(), c.quotient);
    EXPECT_EQ(p.koeffs(), c.remainder);
  }
}

TEST(Poly, DivisionByZeroChangesNothing) {
  // An empty list and {0} are the same zero polynomial. Both must be refused before the dividend
  // is touched, as the one p goes through both calls.
  Poly p = poly({1, 2, 3});
  EXPECT_FALSE(p.divByPoly(poly({0})));
  EXPECT_FALSE(p.divByPoly(poly({})));
  EXPECT_EQ(p.koeffs(), (Koeffs{1, 2, 3}));
}

TEST(Poly, DeflationByARoot) {
  // x^2 - 1 by (x - 1): x + 1, remainder 0 of degree 0
  Poly p = poly({-1, 0, 1});
  const Poly q = p.divByRoot(1);
  EXPECT_EQ(q.koeffs(), (Koeffs{1, 1}));
  EXPECT_EQ(p.koeffs(), Koeffs{0});
  EXPECT_EQ(p.degree(), 0);
  // Not a root: the remainder is the value there.
  Poly r = poly({1, 2, 3});
  // By hand, from the top coefficient down: 3, then 2 + 3*2 = 8, then 1 + 8*2 = 17. The first two
  // form the quotient 3x + 8, the last is the remainder.
  const Poly s = r.divByRoot(2);
  EXPECT_EQ(s.koeffs(), (Koeffs{8, 3}));
  EXPECT_EQ(r.koeffs(), Koeffs{17});
}

TEST(Poly, Evaluation) {
  // The bound applies to the result and not to x: the constant -5 is still valid at 1e300. The
  // rows place the bound above 1.6e11 and no higher than 1e12.
  const struct {
    Koeffs p;
    double x;
    double value;
  } cases[] = {
      {{1, 2, 3}, 2, 17},
      {{0, 0, 1}, 3, 9},
      {{0, 0, 1}, 1e6, kErrorValue},  // 10^12 passes the bound
      {{0, 0, 1}, -4e5, 1.6e11},      // below it
      {{-5}, 1e300, -5},
      {{1, 1}, NAN, kErrorValue},        // no number
      {{0, -1, 1}, 1e200, kErrorValue},  // inf - inf on the way
  };
  for (const auto& c : cases) EXPECT_EQ(poly(c.p).calculatePoly(c.x), c.value) << c.x;
}

TEST(Poly, Description) {
  // The highest power comes first, zero coefficients are left out, and the exponent is written
  // even when it is 0 or 1. With nothing left to list the text is a plain 0.
  EXPECT_EQ(poly({1, 0, 3}).description(), "3.000000·x^2\t + 1.000000·x^0\t");
  EXPECT_EQ(poly({}).description(), "0");
  EXPECT_EQ(Poly("t", {0, -2}).description(), "-2.000000·t^1\t");
}

TEST(Poly, ReadOffATerm) {
  testing::TestEngine te;
  const struct {
    const char* text;
    const char* name;
    // No list means the term is no polynomial in that name: a negative power, a root of the
    // variable, a second variable, or an exponent that would need two billion coefficients.
    std::optional<Koeffs> koeffs;
  } cases[] = {
      {"3*x^2+2*x+1", "x", Koeffs{1, 2, 3}},
      {"(x+1)^2", "x", Koeffs{1, 2, 1}},
      {"x*(x-1)", "x", Koeffs{0, -1, 1}},
      {"x/2+1", "x", Koeffs{1, 0.5}},
      {"2*x+3+5*x", "x", Koeffs{3, 7}},
      {"x^2-x^2+x", "x", Koeffs{0, 1}},
      {"5", "x", Koeffs{5}},
      {"t^3-t", "t", Koeffs{0, -1, 0, 1}},
      {"(x-1)*(x+1)-x^2", "x", Koeffs{-1}},
      {"1/x", "x", std::nullopt},
      {"#sq(x)+1", "x", std::nullopt},
      {"a*x+1", "x", std::nullopt},
      {"x^2000000000", "x", std::nullopt},
  };
  for (const auto& c : cases) {
    TermPtr t = read(c.text);
    const std::string before = t->termToText();
    const std::optional<Poly> p = Poly::init(*t, c.name, te.cx);
    EXPECT_EQ(t->termToText(), before) << c.text << ": the term changed";
    if (!c.koeffs) {
      EXPECT_FALSE(p) << c.text;
      // There is no polynomial to look into on these rows.
      continue;
    }
    ASSERT_TRUE(p) << c.text;
    EXPECT_EQ(p->koeffs(), *c.koeffs) << c.text;
    EXPECT_EQ(p->name(), c.name);
    // The row in t shows that reading in another variable leaves the context's own unknown alone.
    EXPECT_EQ(te.cx.getUnknown(), "x") << "the context keeps its unknown";
  }
  EXPECT_EQ(te.engine.bugs.count(), 0u) << te.engine.bugs.text().value_or("");
}

// Random dividends and divisors: quotient * divisor + remainder gives the
// dividend back, the remainder is of a lower degree, and the values agree.
TEST(Poly, RandomDivisionsMultiplyBack) {
  // A fixed seed repeats the same 500 divisions, so a failure can be reproduced.
  Random random(20261222);
  for (int round = 0; round < 500; ++round) {
    Koeffs n(static_cast<size_t>(random.fromTo(0, 8)) + 1);
    for (double& k : n) k = static_cast<double>(random.fromTo(-9, 10));
    // A top coefficient from 1 to 9 is never 0, so the degree stays as drawn, from 0 to 7.
    n.back() = static_cast<double>(random.fromTo(1, 10));
    Koeffs d(static_cast<size_t>(random.fromTo(0, 4)) + 1);
    for (double& k : d) k = static_cast<double>(random.fromTo(-9, 10)) / 2;
    // Never 0 either, so the division must succeed. Dividing by -2.5 gives quotients that are not
    // exact in binary, hence the tolerances below.
    d.back() = random.fromTo(0, 2) ? 1.0 : -2.5;
    const Poly dividend = poly(n);
    const Poly divisor = poly(d);
    Poly remainder = dividend;
    const std::optional<Poly> quotient = remainder.divByPoly(divisor);
    ASSERT_TRUE(quotient);
    const std::string what = dividend.description() + " by " + divisor.description();
    // A constant divisor has degree 0 and so has the zero remainder, which is why isZero is
    // accepted as well.
    EXPECT_TRUE(remainder.degree() < divisor.degree() || remainder.isZero()) << what;
    // A dividend of lower degree gives the quotient 0, whose degree is 0 and not negative.
    EXPECT_EQ(quotient->degree(), std::max(dividend.degree() - divisor.degree(), 0)) << what;
    const Poly back = plus(times(*quotient, divisor), remainder);
    // This bound makes the loop below cover every coefficient of the product. A zero quotient
    // yields only zeros, which are dropped.
    ASSERT_LE(back.degree(), dividend.degree()) << what;
    for (int i = 0; i <= dividend.degree(); ++i)
      EXPECT_NEAR(back.koeff(i), dividend.koeff(i), 1e-9 * (1 + std::fabs(dividend.koeff(i))))
          << what << " at x^" << i;
    // At 2.9 a dividend of degree 7 with coefficients up to 9 stays below 24000, far from the
    // bound where calculatePoly gives an error value.
    for (double x : {-1.7, 0.3, 2.9}) {
      const double value =
          quotient->calculatePoly(x) * divisor.calculatePoly(x) + remainder.calculatePoly(x);
      EXPECT_NEAR(value, dividend.calculatePoly(x),
                  1e-9 * (1 + std::fabs(dividend.calculatePoly(x))))
          << what << " at " << x;
    }
  }
}

}  // namespace
}  // namespace quillo

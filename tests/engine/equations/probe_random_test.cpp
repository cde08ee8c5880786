// The probe over generated equations with known roots: every root is
// confirmed, every value beside a root or outside the domain is not, and a
// confirmed value satisfies the start equation numerically as well.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/random.h"
#include "engine/equations/probe.h"
#include "engine/rules/driver.h"
#include "tests/engine/algebra/rule_support.h"

namespace quillo {
namespace {

using testing::read;

// Values are kept as term text, so surds, fractions and logarithms reach the probe exactly instead
// of as rounded doubles. The roots may be empty, as in excluded, and then only the misses are
// tested.
struct Generated {
  std::string equation;
  std::vector<std::string> roots;   // values that solve it
  std::vector<std::string> others;  // values that do not, or make it undefined
};

// Negative numbers get parentheses so that they can follow any operator in the pasted text: -3
// after "x+" gives x+(-3).
std::string n(int64_t v) {
  return v < 0 ? "(" + std::to_string(v) + ")" : std::to_string(v);
}

// Zero is redrawn, so the range must hold some other value or the loop does not end.
int64_t nonZero(Random& r, int64_t from, int64_t to) {
  int64_t v = 0;
  while (v == 0) v = r.fromTo(from, to);
  return v;
}

// a*x+b = c*x+d with root r
Generated linear(Random& r) {
  const int64_t a = r.fromTo(-9, 10), b = r.fromTo(-9, 10), root = r.fromTo(-9, 10);
  // Equal slopes would cancel x and leave no single root, hence the redraw. With a=3, b=1, c=1 and
  // root 2, d is (3-1)*2+1=5, and both sides are 7.
  int64_t c = a;
  while (c == a) c = r.fromTo(-9, 10);
  const int64_t d = (a - c) * root + b;
  return {
      n(a) + "*x+" + n(b) + "=" + n(c) + "*x+" + n(d), {n(root)}, {n(root + 1), "1/3+" + n(root)}};
}

// (x-p)*(x-q) multiplied out, = 0
Generated quadratic(Random& r) {
  const int64_t p = r.fromTo(-9, 10);
  int64_t q = p;
  while (q == p) q = r.fromTo(-9, 10);
  // The sum p+q equals a root exactly when p or q is 0, and 20 is added then. For p=0, q=4 the sum
  // 4 is a root, so 24 serves as the miss.
  const int64_t other = p + q == p || p + q == q ? p + q + 20 : p + q;
  return {"x^2+" + n(-(p + q)) + "*x+" + n(p * q) + "=0", {n(p), n(q)}, {n(other)}};
}

// x^2+b*x+c = 0 with the surd roots (-b±√D)/2
Generated surd(Random& r) {
  int64_t b = 0, c = 0, disc = 0;
  // Draws until the discriminant is positive and no perfect square: b=0, c=-1 gives 4 and is
  // rejected, b=1, c=-1 gives 5 and stays. The square test multiplies integers, so the rounding of
  // sqrt does not decide it.
  for (;;) {
    b = r.fromTo(-9, 10);
    c = r.fromTo(-20, 5);
    disc = b * b - 4 * c;
    const auto root = static_cast<int64_t>(std::llround(std::sqrt(static_cast<double>(disc))));
    if (disc > 0 && root * root != disc) break;
  }
  const std::string s = "#sq(" + std::to_string(disc) + ")";
  // The last miss stretches the surd by only 1e-8 of its size, so for a discriminant of 5 it lies
  // about 1.1e-8 from the true root and must still be refused.
  return {"x^2+" + n(b) + "*x+" + n(c) + "=0",
          {"(" + n(-b) + "+" + s + ")/2", "(" + n(-b) + "-" + s + ")/2"},
          {"(" + n(-b) + "+" + s + ")/3", "(" + n(-b) + "+1.00000001*" + s + ")/2"}};
}

// (x+a)/(x-e) = (r+a)/(r-e): one root, and e excluded
Generated fraction(Random& r) {
  const int64_t a = r.fromTo(-9, 10), e = r.fromTo(-9, 10);
  // With a = -e the left side is 1 wherever it is defined, so it would not single out one root.
  if (a == -e) return fraction(r);
  int64_t root = e;
  while (root == e) root = r.fromTo(-9, 10);
  return {
      "(x+" + n(a) + ")/(x-" + n(e) + ")=" + n(root + a) + "/" + n(root - e), {n(root)}, {n(e)}};
}

// x/(x-e) = e/(x-e): the only candidate is excluded
Generated excluded(Random& r) {
  const int64_t e = nonZero(r, -9, 10);
  return {"x/(x-" + n(e) + ")=" + n(e) + "/(x-" + n(e) + ")", {}, {n(e)}};
}

// √(a*x+b) = c, and the root of the squared equation of √(a*x+b) = -c
Generated root(Random& r) {
  const int64_t a = nonZero(r, -5, 6), b = r.fromTo(-9, 10), c = r.fromTo(1, 6);
  // Solves a*x+b = c^2. For a=2, b=1, c=3 it is 4, where the root is 3: a solution against 3, a
  // miss against -3. As c is at least 1, the two signs never coincide.
  const std::string value = "(" + n(c * c - b) + ")/" + n(a);
  const bool negative = r.below(2) == 1;
  return {"#sq(" + n(a) + "*x+" + n(b) + ")=" + (negative ? n(-c) : n(c)),
          negative ? std::vector<std::string>{} : std::vector<std::string>{value},
          negative ? std::vector<std::string>{value} : std::vector<std::string>{value + "+1"}};
}

// a^(x+b) = a^k
Generated exponential(Random& r) {
  const int64_t a = r.fromTo(2, 6), b = r.fromTo(-5, 6), k = r.fromTo(-3, 4);
  // The same root is given twice, as an integer and as a quotient of logarithms. For a=2, b=1, k=3
  // both are 2, and the miss 3 gives 2^4 instead of 2^3.
  return {n(a) + "^(x+" + n(b) + ")=" + n(a) + "^" + n(k),
          {n(k - b), "#ln(" + n(a) + "^" + n(k) + ")/#ln(" + n(a) + ")-" + n(b)},
          {n(k - b + 1)}};
}

// ln(x+b) = ln(c), lg(x+b) = k, and ln(x)+ln(x-1) = ln(p*(p-1))
Generated logarithm(Random& r) {
  const int64_t b = r.fromTo(-9, 10), c = r.fromTo(1, 20), k = r.fromTo(-2, 3), p = r.fromTo(2, 9);
  // Most misses here leave the domain: -b makes the argument 0 and -b-1 makes it -1. In the last
  // form 1-p solves x*(x-1)=p*(p-1), but both logarithms get negative arguments: p=3 gives
  // ln(-2)+ln(-3).
  switch (r.below(3)) {
    case 0:
      return {"#ln(x+" + n(b) + ")=#ln(" + n(c) + ")", {n(c - b)}, {n(-b), n(-b - 1)}};
    case 1:
      return {"#lg(x+" + n(b) + ")=" + n(k), {"10^" + n(k) + "-" + n(b)}, {n(-b - 1)}};
    default:
      return {"#ln(x)+#ln(x-1)=#ln(" + n(p * (p - 1)) + ")", {n(p)}, {n(1 - p)}};
  }
}

// Calculates on a copy, so the caller's term stays as it is. An error becomes NAN, which fails
// EXPECT_NEAR whatever the other side is.
double valueOf(const Term& t) {
  TermPtr c = t.copyTerm();
  c->calculateTerm(kErrorValue, "x");
  return c->isError() ? NAN : c->_value;
}

TEST(ProbeRandom, RootsAreConfirmedAndNothingElse) {
  Random random(14);
  Generated (*const families[])(Random&) = {linear,   quadratic, surd,        fraction,
                                            excluded, root,      exponential, logarithm};
  // The families take turns, so 400 rounds give each of the eight 50 equations, and the fixed seed
  // repeats the same ones in every run.
  for (int i = 0; i < 400; ++i) {
    const Generated g = families[i % std::size(families)](random);
    for (bool isRoot : {true, false}) {
      for (const std::string& value : isRoot ? g.roots : g.others) {
        // A fresh engine for each value keeps the start term and the bug count of one probe out of
        // the next.
        testing::TestEngine e("x", static_cast<uint32_t>(i));
        setStartTerm(*read(g.equation.c_str()), e.cx);
        TermPtr solved = read(("x=" + value).c_str());
        ASSERT_TRUE(conditionSolveEqProbe(*solved, 2, e.cx)) << value;
        TermPtr result = actionSolveEqProbe(*solved, nullptr, e.cx);
        ASSERT_TRUE(result) << g.equation << " at " << value;
        const std::string expected = isRoot ? kOneSolution : kNoLegalSolution;
        EXPECT_EQ(result->_eqProblem, expected) << g.equation << " at x = " << value;
        EXPECT_EQ(e.engine.bugs.count(), 0u) << g.equation << " at x = " << value;
        if (!isRoot) continue;
        // The equation is read again because replaceVariable changes its term in place.
        TermPtr at = read(g.equation.c_str());
        replaceVariable(*at, "x", *read(value.c_str()));
        const double l = valueOf(*at->left()), r = valueOf(*at->right());
        // The tolerance grows with the left side once that exceeds 1: at 1000 it is 1e-6.
        EXPECT_NEAR(l, r, 1e-9 * std::max(1.0, std::fabs(l))) << g.equation << " at " << value;
      }
    }
  }
}

}  // namespace
}  // namespace quillo

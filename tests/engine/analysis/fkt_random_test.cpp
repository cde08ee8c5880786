// Random polynomials and rational functions built from known roots and
// poles: the analysis finds exactly those, and its extremum and inflexion
// candidates are where the exact derivatives change sign.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/analysis/fkt_analysis.h"
#include "tests/engine/analysis/analysis_fixture.h"

namespace quillo {
namespace {

using testing::sameXs;
using testing::xsOf;
using Xs = std::vector<double>;

// A root p/q as the factor (q*x-p), written so that the reader takes it.
struct Root {
  int p;
  int q;
  double value() const { return static_cast<double>(p) / q; }
  std::string factor() const {
    const std::string x = q == 1 ? "x" : std::to_string(q) + "*x";
    if (p == 0) return "(" + x + ")";
    return "(" + x + (p < 0 ? "+" : "-") + std::to_string(std::abs(p)) + ")";
  }
};

// The coefficients of the product of the factors, lowest first.
std::vector<double> expand(const std::vector<Root>& roots) {
  std::vector<double> k{1};
  for (const Root& r : roots) {
    std::vector<double> next(k.size() + 1, 0.0);
    for (size_t i = 0; i < k.size(); ++i) {
      next[i + 1] += r.q * k[i];
      next[i] -= r.p * k[i];
    }
    k = next;
  }
  return k;
}

std::vector<double> derive(const std::vector<double>& k) {
  std::vector<double> d;
  for (size_t i = 1; i < k.size(); ++i) d.push_back(static_cast<double>(i) * k[i]);
  return d;
}

double value(const std::vector<double>& k, double x) {
  double v = 0;
  for (size_t i = k.size(); i-- > 0;) v = v * x + k[i];
  return v;
}

// Where k changes its sign in [from, to], by a fine scan and bisection: the
// roots of odd multiplicity.
Xs signChanges(const std::vector<double>& k, double from, double to) {
  Xs xs;
  const double step = 1e-4;
  double a = from - 0.5;
  double va = value(k, a);
  for (double b = a + step; b <= to + 0.5; b += step) {
    const double vb = value(k, b);
    if (va != 0 && (vb == 0 || (va < 0) != (vb < 0))) {
      double lo = a, hi = b;
      if (vb == 0) {
        // Exactly on the grid: a change only if it goes on past b.
        const double after = value(k, b + step);
        if (after == 0 || (after < 0) == (va < 0)) {
          a = b;
          va = vb == 0 ? va : vb;
          continue;
        }
        xs.push_back(b);
      } else {
        for (int i = 0; i < 80; ++i) {
          const double m = (lo + hi) / 2;
          ((value(k, m) < 0) == (va < 0) ? lo : hi) = m;
        }
        xs.push_back((lo + hi) / 2);
      }
    }
    a = b;
    if (vb != 0) va = vb;
  }
  return xs;
}

Xs distinctValues(const std::vector<Root>& roots) {
  Xs xs;
  for (const Root& r : roots) xs.push_back(r.value());
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end(), [](double a, double b) { return b - a < 1e-9; }),
           xs.end());
  return xs;
}

std::string product(const std::vector<Root>& roots) {
  std::string s;
  for (const Root& r : roots) s += (s.empty() ? "" : "*") + r.factor();
  return s;
}

// Integers from -5 to 5 and fractions with denominators 2 and 3, apart by
// more than the merging tolerance.
Root randomRoot(std::mt19937& random) {
  const int q = std::uniform_int_distribution<int>(1, 3)(random);
  const int p = std::uniform_int_distribution<int>(-5 * q, 5 * q)(random);
  return Root{p, q};
}

TEST(FktRandom, PolynomialsFromKnownRoots) {
  std::mt19937 random(20261222);
  for (int n = 0; n < 150; ++n) {
    const int degree = 1 + n % 5;
    std::vector<Root> roots;
    while (static_cast<int>(roots.size()) < degree) {
      const Root r = randomRoot(random);
      // Distinct but for the one double root: a triple root is beyond 1e-6.
      if (std::any_of(roots.begin(), roots.end(),
                      [&r](const Root& o) { return std::fabs(o.value() - r.value()) < 1e-3; })) {
        continue;
      }
      roots.push_back(r);
      // Every third polynomial with a double root.
      if (n % 3 == 0 && roots.size() == 1 && degree > 1) roots.push_back(r);
    }
    const std::string text = product(roots);
    testing::TestEngine e;
    FktPtr f = testing::analysed(text.c_str(), e.cx);
    ASSERT_EQ(f->type, kFktPolynomial) << text;
    const Xs want = distinctValues(roots);
    EXPECT_TRUE(sameXs(xsOf(*f, Pkt::kRoot), want, 1e-6)) << text;

    const std::vector<double> k = expand(roots);
    const double from = want.front(), to = want.back();
    const Xs extrema = signChanges(derive(k), from, to);
    const Xs inflexions = signChanges(derive(derive(k)), from, to);
    EXPECT_TRUE(sameXs(xsOf(*f, Pkt::kMax | Pkt::kMin), extrema, 1e-6)) << text;
    EXPECT_TRUE(sameXs(xsOf(*f, Pkt::kInflex), inflexions, 1e-6)) << text;
  }
}

TEST(FktRandom, RationalFunctionsFromKnownPoles) {
  std::mt19937 random(7);
  for (int n = 0; n < 80; ++n) {
    std::vector<Root> poles{randomRoot(random)}, zeros{randomRoot(random)};
    if (n % 2 == 0) poles.push_back(randomRoot(random));
    const Xs p = distinctValues(poles);
    // A zero on a pole cancels: neither a root nor a pole there.
    if (std::any_of(p.begin(), p.end(),
                    [&](double x) { return std::fabs(x - zeros[0].value()) < 1e-3; })) {
      continue;
    }
    if (p.size() == 2 && p[1] - p[0] < 1e-3) continue;
    std::vector<Root> lifted = zeros;
    Xs holes;
    // Every fourth one with a common factor: a missing value, no pole.
    if (n % 4 == 1) {
      lifted.push_back(poles[0]);
      holes.push_back(poles[0].value());
    }
    const std::string text = product(lifted) + "/(" + product(poles) + ")";
    testing::TestEngine e;
    FktPtr f = testing::analysed(text.c_str(), e.cx);
    Xs wantPoles;
    for (double x : distinctValues(poles)) {
      if (holes.empty() || std::fabs(x - holes[0]) > 1e-9) wantPoles.push_back(x);
    }
    EXPECT_TRUE(sameXs(xsOf(*f, Pkt::kAsympt), wantPoles, 1e-6)) << text;
    EXPECT_TRUE(sameXs(xsOf(*f, Pkt::kRoot), Xs{zeros[0].value()}, 1e-6)) << text;
    Xs missing;
    for (const PktPtr& q : f->domain)
      if (q->types == Pkt::kOver) missing.push_back(q->x);
    EXPECT_TRUE(sameXs(missing, holes, 1e-6)) << text;
  }
}

}  // namespace
}  // namespace quillo

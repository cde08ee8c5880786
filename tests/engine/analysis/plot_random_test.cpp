// Random rational functions from known roots and poles, plotted in both
// modes: the polyline never joins two branches across a pole, the samples
// close in on every pole, each sample holds the function's value, and the
// refinement leaves no bend of more than one degree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "engine/analysis/plot.h"
#include "tests/engine/rules/test_engine.h"

namespace quillo {
namespace {

struct Rational {
  std::vector<double> roots;
  std::vector<double> poles;
  // The factors of 2 in "2*x" scale the function.
  double scale = 1;
  std::string text;

  double at(double x) const {
    double v = scale;
    for (double r : roots) v *= x - r;
    for (double p : poles) v /= x - p;
    return v;
  }
};

// "(x-2)" or "(2*x+3)" for the halves.
std::string factor(int twice) {
  const bool half = twice % 2 != 0;
  const int n = half ? twice : twice / 2;
  const std::string x = half ? "2*x" : "x";
  if (n == 0) return "(" + x + ")";
  return "(" + x + (n < 0 ? "+" : "-") + std::to_string(std::abs(n)) + ")";
}

// One to three roots and one to two poles, all different, in halves within ±6.
Rational randomRational(std::mt19937& random) {
  std::uniform_int_distribution<int> value(-12, 12);
  std::uniform_int_distribution<int> count(1, 3);
  Rational f;
  std::vector<int> used;
  auto fresh = [&] {
    for (;;) {
      const int v = value(random);
      if (std::find(used.begin(), used.end(), v) == used.end()) {
        used.push_back(v);
        return v;
      }
    }
  };
  std::string numerator, denominator;
  for (int i = count(random); i > 0; --i) {
    const int v = fresh();
    f.roots.push_back(v / 2.0);
    if (v % 2 != 0) f.scale *= 2;
    numerator += (numerator.empty() ? "" : "*") + factor(v);
  }
  for (int i = 1 + count(random) % 2; i > 0; --i) {
    const int v = fresh();
    f.poles.push_back(v / 2.0);
    if (v % 2 != 0) f.scale /= 2;
    denominator += (denominator.empty() ? "" : "*") + factor(v);
  }
  f.text = numerator + "/(" + denominator + ")";
  return f;
}

void checkGraph(const Rational& f, const Graph& g, bool fast, const std::string& label) {
  for (size_t i = 0; i + 1 < g.size(); ++i) {
    const Pkt& p = *g[i];
    const Pkt& q = *g[i + 1];
    ASSERT_LT(p.x, q.x) << label << " at " << i;
    if (p.isPktDrawOk() && q.isPktDrawOk()) {
      for (double pole : f.poles)
        EXPECT_FALSE(p.x < pole && pole < q.x)
            << label << " joins " << p.description() << " and " << q.description();
    }
    if (!fast && p.isPktOk() && q.isPktOk() && q.x - p.x > Plot::kSameX &&
        (p.isPktType(Pkt::kSample) || q.isPktType(Pkt::kSample))) {
      EXPECT_LE(std::fabs(std::atan(p.yD1) - std::atan(q.yD1)), 0.0175)
          << label << " bends between " << p.x << " and " << q.x;
    }
  }
  for (const PktPtr& p : g) {
    if (!p->isPktOk() || !p->isPktType(Pkt::kSample)) continue;
    const double want = f.at(p->x);
    EXPECT_NEAR(p->y, want, 1e-9 * (1 + std::fabs(want))) << label << " at " << p->x;
  }
}

TEST(PlotRandom, RationalFunctionsFromKnownRootsAndPoles) {
  std::mt19937 random(20261222);
  for (int n = 0; n < 30; ++n) {
    const Rational f = randomRational(random);
    for (const bool fast : {false, true}) {
      testing::TestEngine e;
      const std::string label = f.text + (fast ? " fast" : "");
      const Plot plot =
          Plot::genPlot(*Term::textToTerm(f.text), -std::numbers::pi, std::numbers::pi, fast, e.cx);
      ASSERT_EQ(plot.graphList.size(), 1u) << label;
      const Graph& g = plot.graphList[0];
      checkGraph(f, g, fast, label);
      if (fast) continue;
      // The ok/not-ok split closes in on every pole from both sides.
      for (double pole : f.poles) {
        double left = -1e300, right = 1e300;
        for (const PktPtr& p : g) {
          if (!p->isPktOk()) continue;
          if (p->x < pole) left = std::max(left, p->x);
          if (p->x > pole) right = std::min(right, p->x);
        }
        EXPECT_LT(pole - left, 2e-4) << label << " pole " << pole;
        EXPECT_LT(right - pole, 2e-4) << label << " pole " << pole;
      }
    }
  }
}

}  // namespace
}  // namespace quillo

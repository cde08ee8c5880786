// The function analysis: types, zero functions, roots, extremum and
// inflexion candidates, poles and gaps, the domain's clean-up.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/analysis/fkt_analysis.h"
#include "engine/rules/context.h"
#include "tests/engine/analysis/analysis_fixture.h"

namespace quillo {
namespace {

using testing::analysed;
using testing::read;
using testing::sameXs;
using testing::xsOf;
using Xs = std::vector<double>;

constexpr double kPi = 3.141592653589793;
constexpr double kInf = kFktInfinity;

TEST(FktAnalysis, TypesAndZeroFunctions) {
  const struct {
    const char* text;
    int32_t type;
    int32_t grade;
    bool poly;
    std::vector<std::string> zeroFkts;  // none when empty and not expected
    bool hasZeroList;
  } cases[] = {
      {"x^2-4", kFktPolynomial, 2, true, {}, false},
      {"x*(x-1)", kFktPolynomial, 2, true, {}, false},
      {"5", kFktConst, 0, false, {}, false},
      {"x*#si(x)", kFktTrigonometric, 0, false, {"x", "x-π"}, true},
      {"#co(2*x)", kFktTrigonometric, 0, false, {"2*x-π/2"}, true},
      {"#ta(x)", kFktTrigonometric, 0, false, {}, true},
      {"#ln(x)", kFktLogarithmic, 0, false, {"x-1"}, true},
      {"(x^2-1)/(x-1)", kFktRational, 0, false, {"x^2-1"}, true},
      {"#sq(x+4)", kFktRoot, 0, false, {"x+4"}, true},
      {"x^2*e^x", kFktExponential, 0, false, {"x", "e^x"}, true},
      // X in the exponent, or a sum that is no polynomial: the term's own search.
      {"2^x-8", kFktExponential, 0, false, {}, false},
      {"#si(x)+1", kFktTrigonometric, 0, false, {}, false},
  };
  for (const auto& c : cases) {
    testing::TestEngine e;
    FktPtr f = initWithTerm(read(c.text), e.cx);
    EXPECT_EQ(f->name, "x") << c.text;
    EXPECT_EQ(f->type, c.type) << c.text;
    EXPECT_EQ(f->grade, c.grade) << c.text;
    EXPECT_EQ(f->poly != nullptr, c.poly) << c.text;
    ASSERT_EQ(f->zeroFkts.has_value(), c.hasZeroList) << c.text;
    if (!f->zeroFkts) continue;
    std::vector<std::string> texts;
    for (const FktPtr& z : *f->zeroFkts) texts.push_back(z->term->termToText());
    EXPECT_EQ(texts, c.zeroFkts) << c.text;
  }
}

TEST(FktAnalysis, AClassificationCopyLeavesTheAnalysisBehind) {
  testing::TestEngine e;
  FktPtr f = analysed("x^2-4", e.cx);
  const Fkt copy = f->copyFkt();
  EXPECT_EQ(copy.name, "x");
  EXPECT_EQ(copy.type, kFktPolynomial);
  EXPECT_EQ(copy.grade, 2);
  EXPECT_FALSE(copy.term || copy.poly || copy.derivation || copy.zeroFkts);
  EXPECT_TRUE(copy.domain.empty());
  EXPECT_FALSE(read("x^2-4")->getXFktOfTerm("x").term);
}

TEST(FktAnalysis, Roots) {
  const struct {
    const char* text;
    Xs roots;  // in the order found
  } cases[] = {
      {"x^2-4", {-2, 2}},
      {"x^3-x", {-1, 0, 1}},
      {"x*(x-1)", {0, 1}},
      {"x*#si(x)", {0, kPi}},
      {"#si(x)", {kPi}},
      {"#co(x)", {kPi / 2}},
      {"#ta(x)", {}},
      {"2^x-8", {3}},
      {"#ln(x)", {1}},
      {"#lg(x-2)", {3}},
      {"e^x", {}},
      {"x^2+1", {}},
      {"(x-2)^2", {2}},
      {"#sq(x)", {0}},
      {"5", {}},
      // A pole is never a root.
      {"1/x", {}},
      {"(x^2-1)/(x-1)", {-1}},
      {"x^2/x", {}},
      {"x*#ln(x)", {1}},
  };
  for (const auto& c : cases) {
    testing::TestEngine e;
    FktPtr f = initWithTerm(read(c.text), e.cx);
    EXPECT_TRUE(sameXs(xsOf(computeRoots(*f, e.cx)), c.roots, 1e-6)) << c.text;
  }
}

TEST(FktAnalysis, NewtonFromTheStartValues) {
  testing::TestEngine e;
  // The first start, -0.3353, runs to the negative root.
  EXPECT_NEAR(newtonPoly(Poly("x", {-4, 0, 1})), -2, 1e-12);
  EXPECT_NEAR(newtonPoly(Poly("x", {-6, 1})), 6, 1e-12);
  // No real root: the steps never settle, or they run off.
  EXPECT_EQ(newtonPoly(Poly("x", {1, 0, 1})), kNoValue);
  EXPECT_EQ(newtonPoly(Poly("x", {3})), kNoValue);

  const struct {
    const char* text;
    double root;  // kNoValue: none
  } cases[] = {
      {"2^x-8", 3},           {"e^x-1", 0}, {"e^x", kNoValue},  // steps of 1 for ever
      {"e^(-x)+1", kNoValue},                                   // runs off where the value grows
      {"#si(x)+2", kNoValue},                                   // no root at all
  };
  for (const auto& c : cases) {
    FktPtr f = initWithTerm(read(c.text), e.cx);
    const double r = newtonTerm(*f->term, *getDerivation(*f, e.cx)->term, "x");
    if (c.root == kNoValue) {
      EXPECT_EQ(r, kNoValue) << c.text;
    } else {
      EXPECT_NEAR(r, c.root, 1e-5) << c.text;
    }
  }
}

TEST(FktAnalysis, ExtremaAndInflexions) {
  const struct {
    const char* text;
    Xs extrema;
    Xs inflexions;
  } cases[] = {
      {"x^3-x", {-1 / std::sqrt(3.0), 1 / std::sqrt(3.0)}, {0}},
      // A double root of the derivative is no extremum, a double root of
      // the second derivative no inflexion.
      {"x^3", {}, {0}},
      {"x^4", {0}, {}},
      {"x^4-2*x^2", {-1, 0, 1}, {-1 / std::sqrt(3.0), 1 / std::sqrt(3.0)}},
      {"2*x+1", {}, {}},
      {"5", {}, {}},
      {"1/(x^2+1)", {0}, {-1 / std::sqrt(3.0), 1 / std::sqrt(3.0)}},
      {"x*#ln(x)", {1 / std::exp(1.0)}, {}},
      // 1/x' has no root; the pole is no candidate.
      {"1/x", {}, {}},
      {"#si(x)", {kPi / 2}, {kPi}},
  };
  for (const auto& c : cases) {
    testing::TestEngine e;
    FktPtr f = analysed(c.text, e.cx);
    EXPECT_TRUE(sameXs(xsOf(*f, Pkt::kMax | Pkt::kMin), c.extrema, 1e-6)) << c.text;
    EXPECT_TRUE(sameXs(xsOf(*f, Pkt::kInflex), c.inflexions, 1e-6)) << c.text;
    for (const PktPtr& p : f->domain) {
      if (p->isPktType(Pkt::kMax | Pkt::kMin)) {
        EXPECT_EQ(p->types & 0x300, 0x300) << c.text;
      }
    }
  }
}

struct Point {
  int32_t types;
  double x;
};

TEST(FktAnalysis, TheDomainInOrder) {
  constexpr int32_t kStart = Pkt::kStart, kEnd = Pkt::kEnd, kPole = Pkt::kAsympt;
  constexpr int32_t kRoot = Pkt::kRoot, kY = Pkt::kYAxis, kOver = Pkt::kOver;
  constexpr int32_t kExt = Pkt::kMax | Pkt::kMin, kInf1 = Pkt::kInflex;
  const struct {
    const char* text;
    std::vector<Point> domain;
  } cases[] = {
      {"x^3-x",
       {{kRoot, -1},
        {kExt, -1 / std::sqrt(3.0)},
        {kY | kRoot | kInf1, 0},
        {kExt, 1 / std::sqrt(3.0)},
        {kRoot, 1}}},
      // The y-axis point merges with the gap's end; the slope there is
      // infinite.
      {"#sq(x)", {{kStart, -kInf}, {kEnd | kY | kRoot | kOver, 0}}},
      {"#sq(-x)", {{kStart | kY | kRoot | kOver, 0}, {kEnd, kInf}}},
      {"#sq(x^2+1)", {{kY | kExt, 0}}},
      // Between -2 and 2 nothing is left but the ends.
      {"#sq(x^2-4)", {{kStart | kRoot | kOver, -2}, {kEnd | kRoot | kOver, 2}}},
      {"#ln(x)", {{kStart, -kInf}, {kEnd | kPole, 0}, {kRoot, 1}}},
      // The right end of the gap from 2 is no asymptote in this reading.
      {"#ln(4-x^2)",
       {{kStart, -kInf},
        {kEnd | kPole, -2},
        {kRoot, -std::sqrt(3.0)},
        {kY | kExt, 0},
        {kRoot, std::sqrt(3.0)},
        {kStart, 2},
        {kEnd, kInf}}},
      {"1/(x-2)", {{kY, 0}, {kPole, 2}}},
      // Without f(0) the curve does not meet the y-axis.
      {"1/x", {{kPole, 0}}},
      // Bounded beside 1: the value is missing there, no asymptote.
      {"(x^2-1)/(x-1)", {{kRoot, -1}, {kY, 0}, {kOver, 1}}},
      // Bounded at the end of the logarithm's gap: no asymptote either.
      {"x*#ln(x)", {{kStart, -kInf}, {kEnd, 0}, {kExt, 1 / std::exp(1.0)}, {kRoot, 1}}},
      // Bounded from the left, without bound from the right.
      {"e^(1/x)", {{kInf1, -0.5}, {kPole, 0}}},
      {"#si(x)/x", {{kOver, 0}, {kRoot, kPi}}},
      {"x/(e^x-1)", {{kOver, 0}}},
      // The gap's end lies on the axis, although f has no value there.
      {"#sq(x)*#ln(x)", {{kStart, -kInf}, {kEnd, 0}, {kRoot | kInf1, 1}}},
      {"e^x", {{kY, 0}}},
      {"5", {{kY, 0}}},
  };
  for (const auto& c : cases) {
    testing::TestEngine e;
    FktPtr f = analysed(c.text, e.cx);
    std::vector<int32_t> types, want;
    Xs xs, wantXs;
    for (const PktPtr& p : f->domain) {
      types.push_back(p->types);
      xs.push_back(p->x);
    }
    for (const Point& p : c.domain) {
      want.push_back(p.types);
      wantXs.push_back(p.x);
    }
    EXPECT_EQ(types, want) << c.text << description(*f);
    for (const PktPtr& p : f->domain) {
      if (p->isPktType(kStart | kEnd)) {
        EXPECT_NE(p->y, kErrorValue) << c.text;
      }
    }
    EXPECT_TRUE(sameXs(xs, wantXs, 1e-6)) << c.text;
  }
}

TEST(FktAnalysis, ValuesAndSlopes) {
  testing::TestEngine e;
  FktPtr f = initWithTerm(read("x^3-x"), e.cx);
  PktPtr p = getCompletePkt(*f, Pkt::kRoot, 2, e.cx);
  EXPECT_DOUBLE_EQ(p->y, 6);
  EXPECT_DOUBLE_EQ(p->yD1, 11);
  EXPECT_FALSE(p->isPktType(Pkt::kOver));
  // A gap start asks for no value.
  p = getCompletePkt(*f, Pkt::kStart, 2, e.cx);
  EXPECT_EQ(p->y, 0);

  FktPtr g = initWithTerm(read("1/x"), e.cx);
  p = getCompletePkt(*g, Pkt::kSample, 0, e.cx);
  EXPECT_EQ(p->y, kErrorValue);
  EXPECT_TRUE(p->isPktType(Pkt::kOver));
  EXPECT_DOUBLE_EQ(getY(*g, 4), 0.25);
  EXPECT_EQ(getY(*initWithTerm(read("#ln(x)"), e.cx), -1), kErrorValue);
  EXPECT_EQ(getY(*initWithTerm(read("7"), e.cx), 3), 7);
}

TEST(FktAnalysis, TheDerivativeIsMadeOnce) {
  testing::TestEngine e;
  FktPtr f = initWithTerm(read("x^3"), e.cx);
  const FktPtr& d = getDerivation(*f, e.cx);
  EXPECT_EQ(d->term->termToText(), "3*x^2");
  EXPECT_EQ(d->grade, 2);
  EXPECT_EQ(getDerivation(*f, e.cx).get(), d.get());
  EXPECT_EQ(getDerivation(*d, e.cx)->term->termToText(), "6*x");
  EXPECT_EQ(getDerivation(*initWithTerm(read("4"), e.cx), e.cx)->term->termToText(), "0");
  // The function's own variable counts, whatever the document's unknown.
  testing::TestEngine other("t");
  other.cx.setTempUnknown("x");
  FktPtr h = initWithTerm(read("x^2"), other.cx);
  other.cx.setTempUnknown(std::nullopt);
  EXPECT_EQ(getDerivation(*h, other.cx)->term->termToText(), "2*x");
}

// Whichever way a derivative is made (by the coefficients of a polynomial or
// of a fraction of polynomials, or by the rules), it is the slope of f.
TEST(FktAnalysis, DerivativesAreSlopes) {
  const char* cases[] = {
      "x^4-5*x^2+4",       "0.5*x^3-x/3", "(x^2-1)/(x^2-4)", "-(x+1)/(x-1)",
      "(3*x-1)/(x^2+x+1)", "1/x^2",       "x+1/x",           "x*e^x",
      "#ln(x^2+1)",        "#sq(x+4)*x",  "(2*x)/3",         "x^2/(x-1)^2",
  };
  for (const char* text : cases) {
    testing::TestEngine e;
    FktPtr f = initWithTerm(read(text), e.cx);
    Fkt& d = *getDerivation(*f, e.cx);
    Fkt& d2 = *getDerivation(d, e.cx);
    for (double x : {-2.5, -0.7, 0.3, 1.9, 3.2}) {
      const double h = 1e-5;
      const double slope = (getY(*f, x + h) - getY(*f, x - h)) / (2 * h);
      const double bend = (getY(d, x + h) - getY(d, x - h)) / (2 * h);
      if (getY(*f, x) == kErrorValue) continue;
      EXPECT_NEAR(getY(d, x), slope, 1e-5 * std::max(1.0, std::fabs(slope))) << text << " " << x;
      EXPECT_NEAR(getY(d2, x), bend, 1e-4 * std::max(1.0, std::fabs(bend))) << text << " " << x;
    }
  }
}

TEST(FktAnalysis, SortedInsertionMergesWithinTheTolerance) {
  const struct {
    Xs before;
    double x;
    Xs after;
    int merged;  // index of the point that took the types, -1 for none
  } cases[] = {
      {{}, 1, {1}, -1},
      {{0, 2}, 1, {0, 1, 2}, -1},
      {{0, 2}, -1, {-1, 0, 2}, -1},
      {{0, 2}, 3, {0, 2, 3}, -1},
      {{0, 2}, 2 + 5e-5, {0, 2}, 1},
      {{0, 2}, -5e-5, {0, 2}, 0},
      {{0, 2}, 2 + 2e-4, {0, 2, 2 + 2e-4}, -1},
  };
  for (const auto& c : cases) {
    PktList list;
    for (double x : c.before) list.push_back(Pkt::gen(Pkt::kRoot, x, 0));
    addPkt(Pkt::gen(Pkt::kYAxis, c.x, 0), list);
    EXPECT_TRUE(sameXs(xsOf(list), c.after, 1e-12)) << c.x;
    for (size_t i = 0; i < list.size(); ++i) {
      const bool merged = static_cast<int>(i) == c.merged;
      const bool inserted = c.merged < 0 && list[i]->x == c.x;
      const int32_t want =
          merged ? Pkt::kRoot | Pkt::kYAxis : (inserted ? Pkt::kYAxis : Pkt::kRoot);
      EXPECT_EQ(list[i]->types, want) << c.x << " at " << i;
    }
  }
}

TEST(FktAnalysis, TheCleanUpDropsWhatLiesInAGap) {
  constexpr int32_t S = Pkt::kStart, E = Pkt::kEnd, R = Pkt::kRoot, Y = Pkt::kYAxis;
  const struct {
    std::vector<int32_t> before;
    std::vector<int32_t> after;
    bool asserts;
  } cases[] = {
      {{S, R, Y, E, R}, {S, E, R}, false},
      {{R, S, E, S, R, E}, {R, S, E, S, E}, false},
      // Several ends: everything up to the last one goes.
      {{S, R, E, Y, E, R}, {S, E, R}, false},
      // A point that starts and ends a gap is none.
      {{S | E, R, Y}, {R, Y}, false},
      // A start without an end before the next start is a fault.
      {{S, R, S, E}, {S, R, S, E}, true},
      {{S, R}, {S, R}, false},
  };
  for (const auto& c : cases) {
    Fkt f = Fkt::initFkt("x", kFktRoot, 0);
    double x = 0;
    for (int32_t t : c.before) f.domain.push_back(Pkt::gen(t, x++, 0));
    ::testing::internal::CaptureStderr();
    bereinigeDomain(f);
    const std::string log = ::testing::internal::GetCapturedStderr();
    std::vector<int32_t> types;
    for (const PktPtr& p : f.domain) types.push_back(p->types);
    EXPECT_EQ(types, c.after);
    EXPECT_EQ(log.find("Fkt.checkDomain.findLastEnd") != std::string::npos, c.asserts) << log;
  }
  Fkt f = Fkt::initFkt("x", kFktRoot, 0);
  for (int32_t t : {R, S, E, R, E, S}) f.domain.push_back(Pkt::gen(t, 0, 0));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(findLastEnd(f, 2), 4);
  EXPECT_EQ(findLastEnd(f, 6), -1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // Straight at a start, with no end before it.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(findLastEnd(f, 5), -1);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Fkt.checkDomain.findLastEnd"),
            std::string::npos);
}

TEST(FktAnalysis, TheDebuggingText) {
  testing::TestEngine e;
  FktPtr f = analysed("x^2-4", e.cx);
  const std::string text = description(*f);
  EXPECT_EQ(text.rfind("\nTerm: x^2-4\nPolynom (x)\nPoly: 1.000000·x^2\t + -4.000000·x^0\t\nDomain:"
                       "\n\t\troot   -2.000000 | 0.000000",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find("\nAbleitung:\n\t\tTerm: 2*x\n\t\tPolynom (x)"), std::string::npos) << text;
  FktPtr g = initWithTerm(read("#ln(x)"), e.cx);
  EXPECT_NE(toString(*g, 1).find("\n\tZero Fkt:\n\t\t\tTerm: x-1"), std::string::npos);
  EXPECT_EQ(toString(*initWithTerm(read("3"), e.cx), 0), "\nTerm: 3\nConst\nDomain:");
}

}  // namespace
}  // namespace quillo

// Plot generation: sorted insertion, framing, both sampling modes, the
// refinement, the intersections, and polylines that never join two branches.
#include "engine/analysis/plot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/analysis/plot_json.h"
#include "engine/rules/timeout.h"
#include "tests/engine/rules/test_engine.h"

namespace quillo {
namespace {

// Plots short formulas and checks the resulting points, frames and JSON against values worked out
// by hand. The insertion and framing tests build graphs and boxes directly, while the later ones
// send text through read and plotOf into Plot::genPlot and then filter the graph with withType or
// xsOf. Fast mode is held to an even grid over the given interval; full mode is held to its
// special points, its gaps and its limit on bends. Most checks walk neighbouring points, so they
// rely on each function's graph being sorted by x.
constexpr double kPi = std::numbers::pi;

// Uses EXPECT because gtest's fatal ASSERT macros need a function that returns void, and this one
// has to return the term.
TermPtr read(const char* text) {
  TermPtr t = Term::textToTerm(text);
  EXPECT_TRUE(t) << text;
  return t;
}

// Each call gets a fresh engine, so no state carries over between plots. The interval is fixed at
// -π to π; a test that needs another one calls genPlot itself.
Plot plotOf(const char* text, bool fast = false) {
  testing::TestEngine e;
  return Plot::genPlot(*read(text), -kPi, kPi, fast, e.cx);
}

std::vector<double> xsOf(const Graph& g) {
  std::vector<double> xs;
  for (const PktPtr& p : g) xs.push_back(p->x);
  return xs;
}

// The points of a graph that carry the flag.
std::vector<PktPtr> withType(const Graph& g, int32_t flag) {
  std::vector<PktPtr> found;
  for (const PktPtr& p : g)
    if (p->isPktType(flag)) found.push_back(p);
  return found;
}

// The tolerance these cases pin down is 1e-4 in x. A point that falls within it of a neighbour on
// either side is not inserted: the neighbour keeps its x and takes over the special types, so 32
// arriving at 1 + 5e-5 turns type 1 at x = 1 into 1 | 32 = 33. In the last case 0.99e-4 is close
// enough to 0 although it is 1.01e-4 away from 2e-4, so one near side suffices.
TEST(PlotInsertion, SortedInsertAndMerge) {
  const struct {
    const char* name;
    std::vector<std::pair<int32_t, double>> inserted;  // types, x
    std::vector<double> xs;
    std::vector<int32_t> types;
  } cases[] = {
      {"appended in order", {{1, -1}, {1, 0}, {1, 2}}, {-1, 0, 2}, {1, 1, 1}},
      {"before the first", {{1, 2}, {1, 3}, {1, -5}}, {-5, 2, 3}, {1, 1, 1}},
      {"between by bisection",
       {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 2.5}, {1, 0.5}},
       {0, 0.5, 1, 2, 2.5, 3, 4},
       {1, 1, 1, 1, 1, 1, 1}},
      {"a sample close to a point is dropped",
       {{128, 1}, {1, 1 + 5e-5}, {1, 1 - 5e-5}},
       {1},
       {128}},
      {"a special point adds its types to the left neighbour",
       {{1, 0}, {1, 1}, {1, 2}, {32, 1 + 5e-5}},
       {0, 1, 2},
       {1, 33, 1}},
      {"and to the right neighbour",
       {{1, 0}, {1, 1}, {1, 2}, {256, 1 - 5e-5}},
       {0, 1, 2},
       {1, 257, 1}},
      {"just beyond the tolerance on both sides",
       {{1, 0}, {1, 2.0001e-4}, {1, 1.00005e-4}},
       {0, 1.00005e-4, 2.0001e-4},
       {1, 1, 1}},
      {"just within it", {{1, 0}, {1, 2e-4}, {1, 0.99e-4}}, {0, 2e-4}, {1, 1}},
  };
  for (const auto& c : cases) {
    Graph g;
    // The points go in one by one in the listed order, since the outcome depends on which of two
    // close points came first.
    for (const auto& [types, x] : c.inserted) Plot::addSortPkt(Pkt::gen(types, x, 0), g);
    // Fatal, because the loop below indexes the expected lists by the graph's size.
    ASSERT_EQ(g.size(), c.xs.size()) << c.name;
    for (size_t i = 0; i < g.size(); ++i) {
      EXPECT_DOUBLE_EQ(g[i]->x, c.xs[i]) << c.name << " at " << i;
      EXPECT_EQ(g[i]->types, c.types[i]) << c.name << " at " << i;
    }
  }
}

// An explicit index bypasses the sorting: 9 lands between 1 and 5 and leaves the graph out of
// order. A caller that passes an index therefore has to keep the order by x itself.
TEST(PlotInsertion, AnIndexInsertsThereAndANegativeOneSorts) {
  Graph g;
  Plot::addNewPkt(Pkt::gen(1, 5, 0), g, -1);
  Plot::addNewPkt(Pkt::gen(1, 1, 0), g, -1);
  const PktPtr p = Pkt::gen(1, 9, 0);
  EXPECT_EQ(Plot::addNewPkt(p, g, 1), p);
  EXPECT_EQ(xsOf(g), (std::vector<double>{1, 9, 5}));
}

TEST(PlotFraming, ExpandBoxSquaresAddsAMarginAndSetsTheFactors) {
  const struct {
    double x0, y0, x1, y1;
    double ex0, ey0, ex1, ey1;
    double xFactor, yFactor;
  } cases[] = {
      // Higher than wide: x widened by 1 on each side, margin 0.2 * 4.
      {0, 0, 2, 4, -1.8, -0.8, 3.8, 4.8, 2, 1},
      // Wider than high: y widened.
      {-2, 1, 2, 2, -2.8, -1.3, 2.8, 4.3, 1, 4},
      {-1, -1, 1, 1, -1.4, -1.4, 1.4, 1.4, 1, 1},
      // A point: margin 1, factors stay 1.
      {3, 3, 3, 3, 2, 2, 4, 4, 1, 1},
      // A vertical stretch: squared, but no factor for a zero width.
      {0, 0, 0, 5, -3.5, -1, 3.5, 6, 1, 1},
  };
  for (const auto& c : cases) {
    Plot plot;
    BoxPtr b = Box::gen(Pkt(0, c.x0, c.y0, 0), Pkt(0, c.x1, c.y1, 0));
    plot.expandBox(*b);
    EXPECT_NEAR(b->von->x, c.ex0, 1e-6) << b->description();
    EXPECT_NEAR(b->von->y, c.ey0, 1e-6) << b->description();
    EXPECT_NEAR(b->nach->x, c.ex1, 1e-6) << b->description();
    EXPECT_NEAR(b->nach->y, c.ey1, 1e-6) << b->description();
    EXPECT_DOUBLE_EQ(plot.xFactor, c.xFactor) << b->description();
    EXPECT_DOUBLE_EQ(plot.yFactor, c.yFactor) << b->description();
  }
}

// An extremum candidate is decided by its neighbours' y, by their slopes
// where the values tie, and not at all beside an undefined neighbour.
TEST(PlotFraming, GenBoxDecidesTheCandidatesByTheirNeighbours) {
  // The candidate sits at x = 0 between neighbours at -1 and 1. The decision replaces the
  // candidate's flags, so even a point entered as kInflex ends as kMax when both neighbours lie
  // lower. In the tie cases slopes of 1e-80 still decide, which means their sign counts and no
  // tolerance may be applied to them.
  const struct {
    Pkt prev;
    double y;
    Pkt next;
    int32_t candidate;
    int32_t decided;
  } cases[] = {
      {{1, -1, 0, 0}, 1, {1, 1, 0, 0}, Pkt::kMax | Pkt::kMin, Pkt::kMax},
      {{1, -1, 2, 0}, 1, {1, 1, 2, 0}, Pkt::kMax | Pkt::kMin, Pkt::kMin},
      {{1, -1, 0, 0}, 1, {1, 1, 2, 0}, Pkt::kMax | Pkt::kMin, Pkt::kInflex},
      {{1, -1, 0, 0}, 1, {1, 1, 0, 0}, Pkt::kInflex, Pkt::kMax},
      {{1, -1, 1, 0}, 1, {1, 1, 0, 0}, Pkt::kMax | Pkt::kMin, Pkt::kInflex},
      {{1, -1, 1, 1e-80}, 1, {1, 1, 1, -1e-80}, Pkt::kMax | Pkt::kMin, Pkt::kMax},
      {{1, -1, 1, -1e-80}, 1, {1, 1, 1, 1e-80}, Pkt::kMax | Pkt::kMin, Pkt::kMin},
      {{1, -1, 1, 1e-80}, 1, {1, 1, 1, 1e-80}, Pkt::kMax | Pkt::kMin, Pkt::kInflex},
      {{Pkt::kSample | Pkt::kOver, -1, kErrorValue, 0},
       1,
       {1, 1, 0, 0},
       Pkt::kMax | Pkt::kMin,
       Pkt::kMax | Pkt::kMin},
  };
  for (const auto& c : cases) {
    Plot plot;
    // The table entries are const values while a graph holds pointers, hence the copies.
    plot.graphList.push_back({c.prev.copyPkt(), Pkt::gen(c.candidate, 0, c.y), c.next.copyPkt()});
    plot.genBox();
    EXPECT_EQ(plot.graphList[0][1]->types, c.decided)
        << c.prev.description() << " | " << c.y << " | " << c.next.description();
    // Even a candidate left undecided is listed as a special point.
    ASSERT_EQ(plot.specialPktList.size(), 1u);
    // Compares pointers: the list has to share the graph's own point, so that a decided type shows
    // in both places.
    EXPECT_EQ(plot.specialPktList[0], plot.graphList[0][1]);
  }
}

// A point without a usable y frames its x only; the origin always is in the box.
TEST(PlotFraming, GenBoxFramesSpecialPointsWithoutTheirUndefinedY) {
  Plot plot;
  // The y of 1000 is there to be ignored. Framed, it would make the box 1000 high and, once
  // squared, 1000 wide as well.
  plot.graphList.push_back({Pkt::gen(Pkt::kAsympt, 4, 1000), Pkt::gen(Pkt::kRoot, 2, 0)});
  plot.genBox();
  // From (0, 0) to (4, 0), squared to 4 x 4 and with a margin of 0.8.
  EXPECT_NEAR(plot.box->von->x, -0.8, 1e-9);
  EXPECT_NEAR(plot.box->nach->x, 4.8, 1e-9);
  EXPECT_NEAR(plot.box->von->y, -2.8, 1e-9);
  EXPECT_NEAR(plot.box->nach->y, 2.8, 1e-9);
  EXPECT_DOUBLE_EQ(plot.yFactor, 1) << "the height was 0";
}

// A trigonometric function is sampled in fast mode whether or not the caller asks for it, so both
// runs have to give the same plot.
TEST(PlotFast, SinSamplesEvenlyAndFramesTheInterval) {
  for (const bool forced : {false, true}) {
    const Plot plot = plotOf("#si(x)", forced);
    ASSERT_EQ(plot.graphList.size(), 1u);
    const Graph& g = plot.graphList[0];
    // 320 equal steps with both ends included make 321 samples.
    ASSERT_EQ(g.size(), 321u);
    EXPECT_DOUBLE_EQ(g.front()->x, -kPi);
    EXPECT_NEAR(g.back()->x, kPi, 1e-12);
    for (size_t i = 0; i < g.size(); ++i) {
      EXPECT_NEAR(g[i]->x, -kPi + i * 2 * kPi / 320, 1e-12);
      EXPECT_NEAR(g[i]->y, std::sin(g[i]->x), 1e-9);
      EXPECT_NEAR(g[i]->yD1, std::cos(g[i]->x), 1e-9);
      EXPECT_EQ(g[i]->types, Pkt::kSample);
    }
    EXPECT_TRUE(plot.fast);
    EXPECT_TRUE(plot.specialPktList.empty());
    EXPECT_DOUBLE_EQ(plot.box->von->x, -kPi);
    // The y range repeats the x interval and is not fitted to the curve, whose values stay within
    // -1 and 1.
    EXPECT_DOUBLE_EQ(plot.box->von->y, -kPi);
    EXPECT_DOUBLE_EQ(plot.box->nach->x, kPi);
    EXPECT_DOUBLE_EQ(plot.box->nach->y, kPi);
    EXPECT_EQ(plot.xFactor, 1);
    EXPECT_EQ(plot.yFactor, 1);
  }
}

TEST(PlotFast, AForcedPolynomialIsSampledOverTheGivenInterval) {
  testing::TestEngine e;
  const Plot plot = Plot::genPlot(*read("x^2"), -1, 3, true, e.cx);
  ASSERT_EQ(plot.graphList.size(), 1u);
  const Graph& g = plot.graphList[0];
  ASSERT_EQ(g.size(), 321u);
  EXPECT_DOUBLE_EQ(g.front()->x, -1);
  EXPECT_DOUBLE_EQ(g.back()->x, 3);
  // The step is 4 / 320 = 0.0125, so sample 80 lies at -1 + 80 * 0.0125 = 0.
  EXPECT_DOUBLE_EQ(g[80]->y, 0);
  EXPECT_DOUBLE_EQ(plot.box->von->x, -1);
  // The interval's end again, although the curve reaches 9 there.
  EXPECT_DOUBLE_EQ(plot.box->nach->y, 3);
}

TEST(PlotFull, XSquaredHasOneMinimumAtTheOrigin) {
  const Plot plot = plotOf("x^2");
  ASSERT_EQ(plot.graphList.size(), 1u);
  const Graph& g = plot.graphList[0];
  // The mask covers the bits from 32 to 2048 and so passes over plain samples. Axis crossing, root
  // and minimum all fall on x = 0 and have to be merged into one point instead of standing as
  // three.
  const std::vector<PktPtr> special = withType(g, 0xFE0);
  ASSERT_EQ(special.size(), 1u) << plot.description();
  const Pkt& p = *special[0];
  EXPECT_NEAR(p.x, 0, 1e-6);
  EXPECT_TRUE(p.isPktType(Pkt::kYAxis));
  EXPECT_TRUE(p.isPktType(Pkt::kRoot));
  EXPECT_TRUE(p.isPktType(Pkt::kMin));
  EXPECT_FALSE(p.isPktType(Pkt::kMax));
  EXPECT_FALSE(p.isPktType(Pkt::kInflex));
  // The samples reach from -10000 to 10000.
  EXPECT_DOUBLE_EQ(g.front()->x, -10000);
  EXPECT_DOUBLE_EQ(g.back()->x, 10000);
  // Square (widths are floats), with a margin of a fifth of the side on each side.
  const double w = plot.box->nach->x - plot.box->von->x;
  const double h = plot.box->nach->y - plot.box->von->y;
  EXPECT_NEAR(w, h, 1e-6 * w);
  EXPECT_LE(plot.box->von->y, 0);
  EXPECT_GT(plot.box->nach->y, 0);
  EXPECT_FALSE(plot.fast);
}

// One formula with one flag to look for. An empty xs means that no point may carry the flag.
struct SpecialCase {
  const char* text;
  int32_t flag;
  std::vector<double> xs;
};

// The special points the full mode marks, by type, sorted by x.
TEST(PlotFull, TheSpecialPointsOfSchoolFunctions) {
  // kEnd marks the end of a gap, not of the curve: for #sq(x) the undefined stretch ends at 0,
  // where the curve begins.
  const SpecialCase cases[] = {
      {"x^3-x", Pkt::kRoot, {-1, 0, 1}},
      {"x^3-x", Pkt::kMax, {-1 / std::sqrt(3.0)}},
      {"x^3-x", Pkt::kMin, {1 / std::sqrt(3.0)}},
      {"x^3-x", Pkt::kInflex, {0}},
      {"x^2-4", Pkt::kRoot, {-2, 2}},
      {"x^2-4", Pkt::kMin, {0}},
      {"1/x", Pkt::kAsympt, {0}},
      {"1/x", Pkt::kRoot, {}},
      {"1/(x-2)", Pkt::kAsympt, {2}},
      {"#sq(x)", Pkt::kEnd, {0}},
      {"#ln(x)", Pkt::kRoot, {1}},
      {"#ln(x)", Pkt::kAsympt, {0}},
      {"e^x", Pkt::kRoot, {}},
      {"2^x-8", Pkt::kRoot, {3}},
  };
  for (const SpecialCase& c : cases) {
    const Plot plot = plotOf(c.text);
    ASSERT_EQ(plot.graphList.size(), 1u) << c.text;
    const std::vector<PktPtr> found = withType(plot.graphList[0], c.flag);
    // Fatal, as the loop below indexes c.xs; it is also the whole check for the cases that expect
    // no point.
    ASSERT_EQ(found.size(), c.xs.size()) << c.text << " flag " << c.flag << plot.description();
    for (size_t i = 0; i < found.size(); ++i)
      EXPECT_NEAR(found[i]->x, c.xs[i], 1e-6) << c.text << " flag " << c.flag;
  }
}

// Samples inside a gap are removed: √x keeps nothing left of 0 but the gap's ends.
TEST(PlotFull, NothingOfTheCurveInsideAGap) {
  // A bound of 1e11 in size marks a gap that is open on that side. #sq(4-x^2) has a gap on each
  // side, and only the right one is listed.
  const struct {
    const char* text;
    double from, to;  // the gap
  } cases[] = {
      {"#sq(x)", -1e11, 0},  {"#ln(x)", -1e11, 0},    {"#sq(-x)", 0, 1e11},
      {"#sq(x^2-4)", -2, 2}, {"#sq(4-x^2)", 2, 1e11},
  };
  for (const auto& c : cases) {
    const Plot plot = plotOf(c.text);
    const Graph& g = plot.graphList.at(0);
    for (const PktPtr& p : g) {
      // The gap's own end points are allowed anywhere, because another gap's borders may show up
      // here too.
      if (p->isPktType(Pkt::kStart) || p->isPktType(Pkt::kEnd)) continue;
      EXPECT_FALSE(p->x > c.from + 1e-9 && p->x < c.to - 1e-9) << c.text << " " << p->description();
    }
    const std::vector<PktPtr> starts = withType(g, Pkt::kStart);
    const std::vector<PktPtr> ends = withType(g, Pkt::kEnd);
    ASSERT_FALSE(starts.empty()) << c.text;
    ASSERT_FALSE(ends.empty()) << c.text;
    // Looks for one match among possibly several gaps. Neighbouring doubles near 1e11 are about
    // 1.5e-5 apart, so for an open side the tolerance of 1e-6 demands the exact value.
    EXPECT_TRUE(std::any_of(starts.begin(), starts.end(), [&c](const PktPtr& p) {
      return std::fabs(p->x - c.from) < 1e-6;
    })) << c.text;
    EXPECT_TRUE(std::any_of(ends.begin(), ends.end(), [&c](const PktPtr& p) {
      return std::fabs(p->x - c.to) < 1e-6;
    })) << c.text;
    // The curve is sampled up to the border of the gap.
    bool nearBorder = false;
    // Either border will do, since a gap with an open side has only one finite border for the
    // curve to approach.
    for (const PktPtr& p : g)
      if (p->isPktOk() && p->isPktType(Pkt::kSample) &&
          std::min(std::fabs(p->x - c.from), std::fabs(p->x - c.to)) < 2e-4)
        nearBorder = true;
    EXPECT_TRUE(nearBorder) << c.text;
  }
}

// Defined samples close in on a pole from both sides (the ok/not-ok split).
TEST(PlotPoles, TheSamplesApproachAPoleFromBothSides) {
  for (const auto& [text, pole] :
       {std::pair{"1/x", 0.0}, std::pair{"1/(x-2)", 2.0}, std::pair{"(x+1)/(x^2-4)", -2.0}}) {
    const Plot plot = plotOf(text);
    // These start values make a side without any defined sample fail the distance checks below
    // instead of passing unnoticed.
    double left = -1e300, right = 1e300;
    for (const PktPtr& p : plot.graphList.at(0)) {
      if (!p->isPktOk()) continue;
      if (p->x < pole) left = std::max(left, p->x);
      if (p->x > pole) right = std::min(right, p->x);
    }
    EXPECT_LT(pole - left, 2e-4) << text;
    EXPECT_LT(right - pole, 2e-4) << text;
  }
}

// The refinement leaves neighbouring defined samples within one degree of
// slope of each other, or within the spacing limit.
TEST(PlotFull, NeighbouringSlopesDifferByAtMostOneDegree) {
  // Slopes are compared as angles, and 0.0175 is one degree in radians, rounded up. Near a pole
  // this keeps the number of points bounded: slopes of 100 and 200 differ by only about 0.005 as
  // angles.
  for (const char* text : {"x^4-3*x^2+x", "1/x", "x/(x^2+1)", "#sq(x^2+1)", "e^x-2"}) {
    const Plot plot = plotOf(text);
    const Graph& g = plot.graphList.at(0);
    for (size_t i = 0; i + 1 < g.size(); ++i) {
      const Pkt& p = *g[i];
      const Pkt& q = *g[i + 1];
      EXPECT_LT(p.x, q.x) << text << " at " << i;
      // Pairs at most kSameX apart are exempt, because points that close are no longer split.
      if (!p.isPktOk() || !q.isPktOk() || q.x - p.x <= Plot::kSameX) continue;
      // Two special points side by side are not held to the limit; at least one of the pair has to
      // be a sample.
      if (!p.isPktType(Pkt::kSample) && !q.isPktType(Pkt::kSample)) continue;
      EXPECT_LE(std::fabs(std::atan(p.yD1) - std::atan(q.yD1)), 0.0175)
          << text << " between " << p.x << " and " << q.x;
    }
  }
}

// Between two neighbours that are both drawn lies no pole: the polyline
// breaks at a pole or an undefined sample, in both modes.
TEST(PlotPoles, APoleSplitsThePolyline) {
  // The hard fast case is 1/(x-0.3)^2: its pole lies about 175.3 steps from -π, so between two
  // samples, and both branches rise to plus infinity, so there is no change of sign to give it
  // away. For #ta(x+1) the poles are those of the tangent shifted left by 1.
  const struct {
    const char* text;
    bool fast;
    std::vector<double> poles;
  } cases[] = {
      {"1/x", false, {0}},
      {"1/(x-2)", false, {2}},
      {"1/x^2", false, {0}},
      {"(x+1)/(x^2-4)", false, {-2, 2}},
      {"#ln(x)", false, {0}},
      {"1/x", true, {0}},
      {"1/(x-1)", true, {1}},
      {"1/(x-0.3)^2", true, {0.3}},
      {"#ta(x)", true, {-kPi / 2, kPi / 2}},
      {"#ta(x+1)", true, {kPi / 2 - 1, -kPi / 2 - 1}},
      {"1/#si(x)", true, {0}},
  };
  for (const auto& c : cases) {
    const Plot plot = plotOf(c.text, c.fast);
    const Graph& g = plot.graphList.at(0);
    for (size_t i = 0; i + 1 < g.size(); ++i) {
      const Pkt& p = *g[i];
      const Pkt& q = *g[i + 1];
      // A pair with a point that is not drawn is already a break in the line, so only pairs drawn
      // on both ends can join two branches.
      if (!p.isPktDrawOk() || !q.isPktDrawOk()) continue;
      for (const double pole : c.poles)
        EXPECT_FALSE(p.x < pole && pole < q.x) << c.text << (c.fast ? " fast" : "") << " joins "
                                               << p.description() << " and " << q.description();
    }
  }
}

// A smooth curve keeps its samples: the search for poles adds nothing there.
TEST(PlotPoles, ASmoothCurveGetsNoExtraPoints) {
  // #si(7*x) is the demanding one, with slopes up to 7 that must not be taken for a pole. Any
  // count above 321 means points were added to the even grid.
  for (const char* text : {"#si(x)", "#si(7*x)", "x*#co(x)", "x^3"}) {
    const Plot plot = plotOf(text, true);
    EXPECT_EQ(plot.graphList.at(0).size(), 321u) << text;
  }
}

TEST(PlotFull, AConstantFramesItsValue) {
  const Plot plot = plotOf("3");
  ASSERT_EQ(plot.graphList.size(), 1u);
  // The box has to hold the x axis as well as the line at 3, and still be square.
  EXPECT_LE(plot.box->von->y, 0);
  EXPECT_GE(plot.box->nach->y, 3);
  const double w = plot.box->nach->x - plot.box->von->x;
  const double h = plot.box->nach->y - plot.box->von->y;
  EXPECT_NEAR(w, h, 1e-6 * w);
}

// Both sides of an equation are drawn; where they meet is the last graph,
// pair after pair (x and x^3, x and 0, x^3 and 0).
TEST(PlotIntersections, TheSidesOfAnEquationAndAPairOfFunctions) {
  // The underscore separates functions drawn together. The functions column leaves out the
  // additional graph of the meeting points, hence the + 1 in the check below.
  const struct {
    const char* text;
    size_t functions;
    std::vector<double> xs;
  } cases[] = {
      {"x^2=4", 2, {-2, 2}},
      {"x^2=x+2", 2, {-1, 2}},
      {"x^2_2*x", 2, {0, 2}},
      {"x_x^3_0", 3, {-1, 0, 1, 0, 0}},
  };
  for (const auto& c : cases) {
    const Plot plot = plotOf(c.text);
    ASSERT_EQ(plot.functionList.size(), c.functions) << c.text;
    ASSERT_EQ(plot.graphList.size(), c.functions + 1) << c.text;
    const Graph& meets = plot.graphList.back();
    // Not sorted or merged across pairs: x_x^3_0 gives -1, 0, 1 for the first pair and then one 0
    // for each of the other two, five points in all.
    std::vector<double> xs = xsOf(meets);
    ASSERT_EQ(xs.size(), c.xs.size()) << c.text << plot.description();
    for (size_t i = 0; i < xs.size(); ++i) {
      EXPECT_NEAR(xs[i], c.xs[i], 1e-6) << c.text;
      EXPECT_EQ(meets[i]->types, Pkt::kInters) << c.text;
    }
    for (const PktPtr& p : meets) {
      // The first function serves for every point, even for the pair x^3 and 0 that it is not part
      // of, because x is also 0 where those two meet.
      TermPtr f = plot.functionList[0].term->copyTerm();
      EXPECT_NEAR(p->y, f->calculateTerm(p->x, "x")._value, 1e-9) << c.text;
    }
  }
}

TEST(PlotIntersections, AnEquationSolvedForYIsOneFunction) {
  const Plot plot = plotOf("y=2*x+1");
  ASSERT_EQ(plot.functionList.size(), 1u) << plot.description();
  // With a single function there are no pairs, so no graph of meeting points is appended.
  ASSERT_EQ(plot.graphList.size(), 1u);
  EXPECT_EQ(plot.functionList[0].type, kFktPolynomial);
  const std::vector<PktPtr> roots = withType(plot.graphList[0], Pkt::kRoot);
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_NEAR(roots[0]->x, -0.5, 1e-9);
}

TEST(PlotIntersections, NothingToDrawGivesNoGraph) {
  // Two branches of y, or none at all, give no graph.
  for (const char* text : {"a+b", "x^2+y^2=1", "y^2=x"}) {
    const Plot plot = plotOf(text);
    EXPECT_TRUE(plot.functionList.empty()) << text << plot.description();
    EXPECT_TRUE(plot.graphList.empty()) << text;
  }
}

// A clock that runs past the limit cuts the plot off with the time-out, in
// the analysis or in the refinement, whichever looks first.
TEST(PlotTimeout, ThePlotKeepsToTheTimeLimit) {
  for (const char* text : {"x^4-3*x^2+x", "1/x", "#sq(x)"}) {
    testing::TestEngine e;
    auto now = std::chrono::steady_clock::now();
    // Every reading of the clock moves it on by 20 seconds, so the limit is reached after a few
    // looks at the time, however fast the machine is.
    e.engine.time.setClock([&now] {
      now += std::chrono::seconds(20);
      return now;
    });
    EXPECT_THROW(Plot::genPlot(*read(text), -kPi, kPi, false, e.cx), TimeoutError) << text;
  }
}

TEST(PlotJson, ThePlotAsJson) {
  const Plot plot = plotOf("1/x");
  const std::string json = plotToJson(plot);
  // Searching backwards from position 0 can match only at the very start, which makes this a test
  // of the prefix.
  EXPECT_EQ(json.rfind("{\"box\":{\"von\":{\"x\":", 0), 0u) << json.substr(0, 80);
  EXPECT_NE(json.find("\"keys\":[\"ASYMPTOTE\"]"), std::string::npos);
  EXPECT_NE(json.find("\"functions\":[{\"text\":\"1/x\",\"type\":2,\"grade\":0}]"),
            std::string::npos)
      << json.substr(0, 300);
  // JSON has no token for either value. The search is case-sensitive, so a key such as INFLEXION
  // does not trip the second one.
  EXPECT_EQ(json.find("nan"), std::string::npos);
  EXPECT_EQ(json.find("inf"), std::string::npos);
  EXPECT_EQ(json.find("221991489644"), std::string::npos) << "undefined values are null";
  // Copied into strings so that the comparison goes by content and not by the address of each key.
  std::vector<std::string> keys;
  for (const char* k : pktTypeKeys(Pkt::kYAxis | Pkt::kRoot | Pkt::kEnd)) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"Y_AXIS", "ROOT", "GAP_END"}));
}

}  // namespace
}  // namespace quillo

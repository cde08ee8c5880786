// The graph view's decisions: the coordinate system, the grid, the labels, the zoom,
// the stretch button, what a tap hits and what a tile draws.
#include <cmath>
#include <regex>
#include <set>

#include "app/graph_controller.h"
#include "tests/app/app_fixture.h"

namespace quillo {
namespace {

// Checks GraphController and TileView without the browser: a Plot goes in, and the tests read back
// zoom, offset, scale, call-out and the SVG text of tiles. Plots come from the engine through
// plotOf or are built by hand with manualPlot, and open takes them through the setup calls. Three
// coordinate systems meet here: world coordinates of the function, display points of the whole
// scrollable content, and view points, which are display points minus the offset. Tiles are
// addressed by generation, column and row.
class GraphTest : public AppTest {
 protected:
  // The engine samples the term from -π to π. The last argument tells it whether the term is
  // trigonometric, read from the same model.
  Plot plotOf(const char* text) {
    ModelPtr m = Model::initModel(World::engine(), testing::read(text));
    return m->getModelGraph(World::engine(), -M_PI, M_PI, m->term->containsTrig());
  }
  // A controller on a phone in portrait.
  GraphController open(Plot plot, double width = 390, double height = 844) {
    GraphController gc;
    gc.setModelGraph(std::move(plot));
    gc.setViewSize(width, height);
    // startGraph comes last, when the plot and the view size are both set.
    gc.startGraph();
    return gc;
  }
  // Display points count from the corner of the content; subtracting the offset gives the position
  // within the visible window.
  static GPoint inView(const GraphController& gc, double x, double y) {
    const GPoint d = gc.getDPointFromCS({x, y});
    return {d.x - gc.offset.x, d.y - gc.offset.y};
  }
  // The stroke colours of the curves in a tile, in drawing order.
  static std::vector<std::string> curveColors(const std::string& svg) {
    std::vector<std::string> out;
    // A path counts as a curve only if its stroke colour directly follows a round line join and is
    // written in upper-case hex digits. A change in the order of the attributes in the tile's SVG
    // makes this helper and curvePath find nothing.
    const std::regex curve("stroke-linejoin=\"round\" stroke=\"(#[0-9A-F]{6})\"");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), curve);
         it != std::sregex_iterator(); ++it) {
      out.push_back((*it)[1]);
    }
    return out;
  }
  // Returns the path data of the first curve only, or an empty string when the tile has no curve.
  // Tests that use it therefore plot a single curve.
  static std::string curvePath(const std::string& svg) {
    std::smatch m;
    const std::regex curve("stroke-linejoin=\"round\" stroke=\"#[0-9A-F]{6}\" d=\"([^\"]*)\"");
    return std::regex_search(svg, m, curve) ? std::string(m[1]) : "";
  }
  static Plot manualPlot(std::vector<Graph> graphs, double x0, double y0, double x1, double y1) {
    Plot p;
    // The box runs from its lower left corner (x0, y0) to its upper right corner (x1, y1).
    p.box = Box::gen(Pkt(0, x0, y0, 0), Pkt(0, x1, y1, 0));
    p.graphList = std::move(graphs);
    return p;
  }
};

TEST_F(GraphTest, ASquareBoxOnAPortraitPhoneHasEqualUnitsAndIsCentred) {
  const GraphController gc = open(plotOf("x^3-x"));
  const BoxPtr box = gc.getBox();
  ASSERT_NEAR(box->width(), box->height(), 1e-6);
  EXPECT_NEAR(gc.csZoom.x / gc.csZoom.y, 1, 1e-6);
  // The narrower side of the window sets the unit: the box fills the 390 points across, and the
  // remaining 844 - 390 = 454 points are split into 227 above and 227 below.
  EXPECT_NEAR(gc.csZoom.x, 390 / box->width(), 1e-4);
  const GPoint topLeft = inView(gc, box->von->x, box->nach->y);
  const GPoint bottomRight = inView(gc, box->nach->x, box->von->y);
  EXPECT_NEAR(topLeft.x, 0, 1e-6);
  EXPECT_NEAR(bottomRight.x, 390, 1e-6);
  EXPECT_NEAR(topLeft.y, (844 - 390) / 2.0, 1e-6);
  EXPECT_NEAR(844 - bottomRight.y, (844 - 390) / 2.0, 1e-6);
  // Display and world convert back and forth.
  const GPoint back = gc.getCSPointFromDP(gc.getDPointFromCS({1.25, -0.5}));
  EXPECT_NEAR(back.x, 1.25, 1e-9);
  EXPECT_NEAR(back.y, -0.5, 1e-9);
  EXPECT_FALSE(gc.isDefaultViewEnabled());
}

// A landscape window shows the whole box in its height, centred across.
TEST_F(GraphTest, ALandscapeWindowShowsTheWholeBox) {
  const GraphController gc = open(plotOf("x^3-x"), 1024, 768);
  const BoxPtr box = gc.getBox();
  const GPoint topLeft = inView(gc, box->von->x, box->nach->y);
  const GPoint bottomRight = inView(gc, box->nach->x, box->von->y);
  // Here the height is the limit: the square box takes 768 by 768 points, which leaves (1024 -
  // 768) / 2 = 128 on the left.
  EXPECT_NEAR(topLeft.x, (1024 - 768) / 2.0, 1e-6);
  EXPECT_NEAR(topLeft.y, 0, 1e-6);
  EXPECT_NEAR(bottomRight.y, 768, 1e-6);
}

// The step depends on the leading digits of the width: from 1 it is 0.1, from 2 it is 0.25, from 5
// it is 0.5 and from 8 it is 1, scaled by the same power of ten. So 390 is 3.9 times 100 and gets
// 0.25 * 100 = 25. A width exactly on a limit takes the larger step.
TEST_F(GraphTest, GridStepsFollowTheVisibleWidth) {
  const struct {
    double width, step;
  } cases[] = {
      {1, 0.1}, {1.9, 0.1}, {2, 0.25},      {4.9, 0.25},     {5, 0.5},   {7.9, 0.5},
      {8, 1},   {9.99, 1},  {10, 1},        {19, 1},         {20, 2.5},  {50, 5},
      {80, 10}, {390, 25},  {0.03, 0.0025}, {0.0105, 0.001}, {1e6, 1e5},
  };
  for (const auto& c : cases) {
    // The tolerance is relative to the step, since the steps run from 0.001 to 100000.
    EXPECT_NEAR(TileView::getSteps(c.width), c.step, c.step * 1e-9) << c.width;
  }
}

// A value that is zero up to rounding error gets no label, because grid lines are reached by
// calculation and may miss zero slightly. A small value that is a real multiple of its basis keeps
// one: 0.0005 on a basis of 0.00025 shows as "0.00". Whole numbers drop their decimals even when
// the basis is a fraction, and 1.0000000001 counts as whole.
TEST_F(GraphTest, LabelsSkipZeroAndShowDecimalsOnlyWhenNeeded) {
  const struct {
    double value, basis;
    const char* text;  // null: no label
  } cases[] = {
      {0, 1, nullptr},
      {1e-12, 0.25, nullptr},
      {2, 1, "2"},
      {-4, 2, "-4"},
      {0.5, 0.25, "0.50"},
      {1, 0.25, "1"},
      {1.0000000001, 0.05, "1"},
      {-0.75, 0.25, "-0.75"},
      {2.3456, 1, "2.35"},
      {0.0005, 0.00025, "0.00"},
      {100000, 50000, "100000"},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> text = TileView::labelText(c.value, c.basis);
    if (c.text == nullptr) {
      EXPECT_FALSE(text) << c.value;
    } else {
      EXPECT_EQ(text.value_or("<none>"), c.text) << c.value;
    }
  }
}

// The button shows for factors above 1.5 and toggles the measured aspect.
TEST_F(GraphTest, TheStretchRule) {
  const struct {
    double xFactor, yFactor;
    bool offered;
  } cases[] = {{1, 1, false}, {1.5, 1.5, false}, {1.6, 1, true}, {1, 4, true}};
  for (const auto& c : cases) {
    Plot p = manualPlot({}, -2, -2, 2, 2);
    p.xFactor = c.xFactor;
    p.yFactor = c.yFactor;
    GraphController gc = open(std::move(p));
    EXPECT_EQ(gc.isStretchAvailable(), c.offered) << c.xFactor << " " << c.yFactor;
    EXPECT_STREQ(gc.stretchButtonKey(), "BUTTON_STRETCH");
    if (!c.offered) continue;
    gc.toggleStretching();
    EXPECT_STREQ(gc.stretchButtonKey(), "BUTTON_UNSTRETCH");
    // The stretched axis takes √factor more display points per unit.
    const double factor = c.xFactor > 1.5 ? c.xFactor : c.yFactor;
    // The ratio is taken with the stretched axis on top, so one check serves both directions: a
    // factor of 1.6 in x gives zoom x / zoom y ≈ 1.26, and a factor of 4 in y gives zoom y / zoom
    // x = 2.
    const double ratio = c.xFactor > 1.5 ? gc.csZoom.x / gc.csZoom.y : gc.csZoom.y / gc.csZoom.x;
    EXPECT_NEAR(ratio, std::sqrt(factor), 1e-9);
    // The box from -2 to 2 is centred on zero, and stretching must not move that centre.
    EXPECT_NEAR(gc.defaultCenter.x, 0, 1e-9);
    gc.toggleStretching();
    EXPECT_NEAR(gc.csZoom.x, gc.csZoom.y, 1e-9);
    EXPECT_STREQ(gc.stretchButtonKey(), "BUTTON_STRETCH");
  }
}

TEST_F(GraphTest, ATapOpensTheCallOutOfWhatLiesWithinTwentyPoints) {
  GraphController gc = open(plotOf("1/(x-2)"));
  const Texts& texts = World::texts();
  const GPoint yAxis = gc.getDPointFromCS({0, -0.5});
  // 12 points off in both directions is about 17 points away, just within reach of 20. The
  // function meets the y-axis at 1/(0-2) = -0.5.
  gc.singleTap({yAxis.x + 12, yAxis.y - 12}, texts);
  ASSERT_TRUE(gc.detail);
  EXPECT_EQ(gc.detail->coordinates, "x: 0.00   y: -0.50");
  EXPECT_EQ(gc.detail->types, texts.getText("Y_AXIS"));

  // Near the pole line, anywhere along it: its x, no y, the asymptote's text.
  const double poleX = gc.getXDPointFromCS(2);
  gc.singleTap({poleX + 15, gc.getYDPointFromCS(3)}, texts);
  ASSERT_TRUE(gc.detail);
  EXPECT_EQ(gc.detail->coordinates, "x: 2.00");
  EXPECT_EQ(gc.detail->types, texts.getText("ASYMPTOTE"));
  // The pole line has no point of its own, so the call-out takes its height from the tap.
  EXPECT_NEAR(gc.detail->pkt->y, 3, 1e-9);

  // 25 points away from the point and the line hides the call-out.
  gc.singleTap({poleX - 25, gc.getYDPointFromCS(3)}, texts);
  EXPECT_FALSE(gc.detail);
  gc.singleTap({yAxis.x, yAxis.y + 25}, texts);
  EXPECT_FALSE(gc.detail);
}

// Several kinds at one point are named in their fixed order; the nearest point wins.
TEST_F(GraphTest, TheCallOutNamesEveryKindOfThePoint) {
  GraphController gc = open(plotOf("x^3-x"));
  const Texts& texts = World::texts();
  gc.singleTap(gc.getDPointFromCS({0, 0}), texts);
  ASSERT_TRUE(gc.detail);
  EXPECT_EQ(gc.detail->coordinates, "x: 0.00   y: 0.00");
  EXPECT_EQ(gc.detail->types, texts.getText("Y_AXIS") + ", " + texts.getText("ROOT") + ", " +
                                  texts.getText("INFLEXION"));
  const GPoint root = gc.getDPointFromCS({1, 0});
  gc.singleTap({root.x + 3, root.y + 3}, texts);
  ASSERT_TRUE(gc.detail);
  EXPECT_EQ(gc.detail->coordinates, "x: 1.00   y: 0.00");
  // For this root the text starts with a line break, which detail->types does not have.
  EXPECT_EQ(GraphController::typesStringFromPoint(*gc.detail->pkt, texts),
            "\n" + texts.getText("ROOT"));
}

TEST_F(GraphTest, CurvesTakeTheSevenColoursInTurn) {
  std::vector<Graph> graphs;
  // Eight level lines at heights 0 to 0.7, one more than there are colours, so the last has to
  // start the sequence again. The box is 4 units wide on 390 points, so the top line lies only
  // about 68 points above the origin.
  for (int i = 0; i < 8; ++i) graphs.push_back({Pkt::gen(-1, i * 0.1), Pkt::gen(1, i * 0.1)});
  const GraphController gc = open(manualPlot(std::move(graphs), -2, -2, 2, 2));
  EXPECT_EQ(GraphController::colorStringFromFkt(5), "#2ABBA7");
  EXPECT_EQ(GraphController::colorStringFromFkt(7), "#000000");
  // The tile under the origin draws all eight.
  const GPoint origin = gc.getDPointFromCS({0, 0});
  // Dividing a display coordinate by the tile size and cutting off the fraction gives the column
  // or row. The request has to carry the current generation, or the tile is refused.
  const std::optional<std::string> svg =
      gc.tile(gc.tileView().generation, static_cast<int64_t>(origin.x / TileView::kTile),
              static_cast<int64_t>(origin.y / TileView::kTile));
  ASSERT_TRUE(svg);
  const std::vector<std::string> colors = curveColors(*svg);
  ASSERT_EQ(colors.size(), 8u);
  EXPECT_EQ(colors[5], "#2ABBA7");
  EXPECT_EQ(colors[6], "#FF5373");
  EXPECT_EQ(colors[7], "#000000");
}

// A tile is drawn in the colours of the theme only: grid, axes, poles, points and curves.
TEST_F(GraphTest, TilesAreDrawnInTheColoursOfTheTheme) {
  const std::regex colour("#[0-9A-Fa-f]{6}");
  for (const bool high : {false, true}) {
    SCOPED_TRACE(high ? "high contrast" : "standard");
    // The theme is set before the palette is read and the graph is opened, so both belong to the
    // same theme.
    World::setHighContrast(high);
    const Palette& palette = World::display().palette();
    const std::vector<std::string_view> allowed = palette.colours();
    const GraphController gc = open(plotOf("1/(x-1)+x^3-2*x"));
    const GPoint origin = gc.getDPointFromCS({0, 0});
    std::string svg;
    // Collects the nine tiles around the origin, enough to contain the axes, the grid and the pole
    // at x = 1. A tile that is refused adds an empty text.
    for (int dc = -1; dc <= 1; ++dc) {
      for (int dr = -1; dr <= 1; ++dr) {
        svg += gc.tile(gc.tileView().generation,
                       static_cast<int64_t>(origin.x / TileView::kTile) + dc,
                       static_cast<int64_t>(origin.y / TileView::kTile) + dr)
                   .value_or("");
      }
    }
    std::set<std::string> seen;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), colour);
         it != std::sregex_iterator(); ++it) {
      seen.insert(it->str());
    }
    for (const std::string& c : seen) {
      EXPECT_NE(std::find(allowed.begin(), allowed.end(), c), allowed.end()) << c;
    }
    // The reverse check: without it, tiles that draw nothing would pass the loop above.
    for (std::string_view used : {palette.grid, palette.xAxis, palette.pole, palette.curves[0]}) {
      EXPECT_TRUE(seen.contains(std::string(used))) << used;
    }
  }
}

// The pen lifts at a pole and at a gap; intersections are never joined.
TEST_F(GraphTest, ThePenLiftsWhereTheCurveIsNotDrawable) {
  const struct {
    const char* name;
    Graph graph;
    size_t moves, lines;
  } cases[] = {
      {"plain", {Pkt::gen(-0.5, 0), Pkt::gen(0, 0.2), Pkt::gen(0.5, 0)}, 1, 2},
      {"pole",
       {Pkt::gen(-0.5, 0), Pkt::gen(-0.2, 0.2), Pkt::gen(Pkt::kAsympt, 0, NAN), Pkt::gen(0.2, 0.2),
        Pkt::gen(0.5, 0)},
       2,
       2},
      {"gap",
       {Pkt::gen(-0.5, 0), Pkt::gen(Pkt::kStart, -0.2, 0.1), Pkt::gen(Pkt::kEnd, 0.2, 0.1),
        Pkt::gen(0.5, 0)},
       1,
       1},
      {"intersections",
       {Pkt::gen(Pkt::kInters, -0.5, 0), Pkt::gen(Pkt::kInters, 0, 0),
        Pkt::gen(Pkt::kInters, 0.5, 0)},
       0,
       0},
  };
  for (const auto& c : cases) {
    const GraphController gc = open(manualPlot({c.graph}, -1, -1, 1, 1));
    const GPoint origin = gc.getDPointFromCS({0, 0});
    // The box is 390 points wide: look at the tile of each point's column.
    std::string path;
    // The box is 2 units wide on 390 points, so it reaches 195 points to each side of the origin;
    // 200 covers every column it touches.
    for (int64_t col = static_cast<int64_t>((origin.x - 200) / TileView::kTile);
         col <= static_cast<int64_t>((origin.x + 200) / TileView::kTile); ++col) {
      path += curvePath(*gc.tile(gc.tileView().generation, col,
                                 static_cast<int64_t>(origin.y / TileView::kTile)));
    }
    const auto count = [&](char ch) {
      return static_cast<size_t>(std::count(path.begin(), path.end(), ch));
    };
    // A segment cut by a tile edge counts once per tile.
    EXPECT_GE(count('L'), c.lines) << c.name << ": " << path;
    EXPECT_LE(count('L'), c.lines * 2) << c.name << ": " << path;
    // A path starts anew in each tile, so the number of moves depends on the tile edges. Only the
    // presence of a move is compared, and for the pole at least two are required, one for each
    // side.
    EXPECT_EQ(count('M') > 0, c.moves > 0) << c.name << ": " << path;
    if (c.moves == 2) {
      EXPECT_GE(count('M'), 2u) << c.name << ": " << path;
    }
  }
}

TEST_F(GraphTest, ZoomKeepsTheFocusAndStaysWithinItsLimits) {
  GraphController gc = open(plotOf("x^3-x"));
  const GPoint focus{100, 300};
  // The focus is a view point, so the offset is added before converting it to world coordinates.
  // The same sum after the zoom uses the new offset and must reach the same world point.
  const GPoint before = gc.getCSPointFromDP({gc.offset.x + focus.x, gc.offset.y + focus.y});
  gc.newView(4, focus);
  EXPECT_DOUBLE_EQ(gc.scale, 4);
  const GPoint after = gc.getCSPointFromDP({gc.offset.x + focus.x, gc.offset.y + focus.y});
  EXPECT_NEAR(after.x, before.x, 1e-9);
  EXPECT_NEAR(after.y, before.y, 1e-9);
  EXPECT_TRUE(gc.isDefaultViewEnabled());
  EXPECT_NE(gc.tileView().gridStepX, 0);
  // The old tiles stay as placeholder; the new ones have their own grid.
  ASSERT_TRUE(gc.placeholder());
  EXPECT_DOUBLE_EQ(gc.placeholder()->scale, 1);
  // At four times the scale less of the world is visible, so the grid gets finer than that of the
  // old tiles.
  EXPECT_LT(gc.tileView().gridStepX, gc.placeholder()->gridStepX);

  gc.newView(1e9, focus);
  EXPECT_DOUBLE_EQ(gc.scale, GraphController::kMaxScale);
  gc.newView(1e-12, focus);
  // At the smallest scale the content is 3 * 390 = 1170 points wide, three times the view, however
  // small the requested scale is.
  EXPECT_NEAR(gc.scale, 3 * 390 / GraphController::kContent, 1e-12);
  EXPECT_GE(gc.offset.x, 0);
  EXPECT_GE(gc.offset.y, 0);

  gc.defaultBox();
  EXPECT_DOUBLE_EQ(gc.scale, 1);
  EXPECT_FALSE(gc.isDefaultViewEnabled());
  // Moving the view by 30 points is enough to offer the default view again, even though the scale
  // is still 1.
  gc.setOffset({gc.offset.x + 30, gc.offset.y});
  EXPECT_TRUE(gc.isDefaultViewEnabled());
}

// A turned window keeps the world point in the middle of the view, at the same scale.
TEST_F(GraphTest, AResizeKeepsTheMiddleOfTheView) {
  GraphController gc = open(plotOf("x^3-x"));
  // Zooming and moving first takes the middle of the view away from the centre of the box;
  // otherwise a resize that simply went back to the default position would pass too.
  gc.newView(3, {100, 200});
  gc.setOffset({gc.offset.x + 40, gc.offset.y - 25});
  const GPoint middle =
      gc.getCSPointFromDP({gc.offset.x + gc.viewWidth / 2, gc.offset.y + gc.viewHeight / 2});
  gc.setViewSize(844, 390);
  EXPECT_DOUBLE_EQ(gc.scale, 3);
  // viewWidth and viewHeight are read again here, because the middle has moved from (195, 422) to
  // (422, 195) in view points.
  const GPoint after =
      gc.getCSPointFromDP({gc.offset.x + gc.viewWidth / 2, gc.offset.y + gc.viewHeight / 2});
  EXPECT_NEAR(after.x, middle.x, 1e-9);
  EXPECT_NEAR(after.y, middle.y, 1e-9);
  EXPECT_NEAR(gc.csZoom.x / gc.csZoom.y, 1, 1e-6);
}

// A trigonometric term is sampled again for each tile, over exactly the tile's range.
TEST_F(GraphTest, TrigonometricCurvesAreResampledPerTile) {
  GraphController gc;
  gc.setModelGraph(plotOf("#si(x)"));
  std::vector<std::pair<double, double>> ranges;
  ModelPtr m = Model::initModel(World::engine(), testing::read("#si(x)"));
  // The callback stands in for the engine's sampling: it notes the range it is asked for and
  // returns a fresh plot of it. It refers to ranges and m, which must live as long as the
  // controller may draw tiles.
  gc.setModelContainsTrig(true, [&](double left, double right) {
    ranges.emplace_back(left, right);
    return m->getModelGraph(World::engine(), left, right, true);
  });
  gc.setViewSize(390, 844);
  gc.startGraph();
  gc.newView(8, {195, 422});
  const GPoint origin = gc.getDPointFromCS({0, 0});
  const int64_t col = static_cast<int64_t>(origin.x / TileView::kTile);
  const std::optional<std::string> svg =
      gc.tile(gc.tileView().generation, col, static_cast<int64_t>(origin.y / TileView::kTile));
  ASSERT_TRUE(svg);
  // Exactly one call: startGraph and newView sample nothing through the callback, only the drawn
  // tile does.
  ASSERT_EQ(ranges.size(), 1u);
  // The range runs from the left edge of the column to the left edge of the next one, converted
  // from display to world coordinates.
  EXPECT_NEAR(ranges[0].first, gc.getXCSPointFromDP(col * TileView::kTile), 1e-9);
  EXPECT_NEAR(ranges[0].second, gc.getXCSPointFromDP((col + 1) * TileView::kTile), 1e-9);
  EXPECT_FALSE(curvePath(*svg).empty());
  // Tiles of a replaced scale are no longer drawn; those outside the content never.
  EXPECT_FALSE(gc.tile(gc.tileView().generation - 5, col, 0));
  EXPECT_FALSE(gc.tile(gc.tileView().generation, -1, 0));
}

TEST_F(GraphTest, ArrowKeysStepThroughTheSpecialPoints) {
  GraphController gc = open(plotOf("x^3-x"));
  const Texts& texts = World::texts();
  const std::vector<PktPtr> points = gc.summaryPoints();
  ASSERT_EQ(points.size(), 5u);  // root, maximum, the origin, minimum, root
  // With no call-out open, a step forward selects the first point, the root at -1.
  gc.stepPoint(1, texts);
  ASSERT_TRUE(gc.detail);
  EXPECT_EQ(gc.detail->coordinates, "x: -1.00   y: 0.00");
  // The first step back wraps from the first point to the last, the root at 1; the second reaches
  // the minimum at x = 1/√3 ≈ 0.58.
  gc.stepPoint(-1, texts);
  gc.stepPoint(-1, texts);
  EXPECT_EQ(gc.detail->coordinates, "x: 0.58   y: -0.38");
}

}  // namespace
}  // namespace quillo

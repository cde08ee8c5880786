// The graph view: a plot in a pannable, zoomable coordinate system. The controller
// decides the world box, the scale and offset of the scroll content, the grid of
// the tiles, what a tap hits and the call-out's text; the browser moves and
// shows the tiles it is sent.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/tile_view.h"
#include "engine/analysis/plot.h"

namespace quillo {

class Texts;

// A display or world point.
struct GPoint {
  double x = 0;
  double y = 0;
};

// The call-out of a tapped point: its text lines and where it stands.
struct DetailPoint {
  PktPtr pkt;               // a copy; a pole's y is the touch's
  std::string coordinates;  // "x: 2.00" or "x: 1.00   y: 0.00"
  std::string types;        // the kinds, joined by ", "
  GPoint display;           // the point in content coordinates
};

class GraphController {
 public:
  // The scroll content is this many display points wide and high at scale 1.
  static constexpr double kContent = 500000;
  // The highest total scale.
  static constexpr double kMaxScale = 100;
  // A tap hits what lies within this many display points.
  static constexpr double kTapRadius = 20;
  // Factors above this offer the stretch button.
  static constexpr double kStretchFactor = 1.5;

  // A fast plot of a world x range, for trigonometric terms drawn per tile.
  using Resampler = std::function<Plot(double left, double right)>;

  void setModelGraph(Plot plot) { modelGraph = std::move(plot); }
  void setModelContainsTrig(bool trig, Resampler resample = {});
  // The scroll view's size in display points.
  void setViewSize(double width, double height);

  // Unstretched, call-out hidden, the box centred at scale 1.
  void startGraph();
  void initCS();
  void updateCsZoom(double scale);
  void centerBox();
  BoxPtr getBox() const { return modelGraph.box->copyBox(); }

  // World to display (content coordinates at the current scale) and back.
  GPoint getDPointFromCS(GPoint p) const { return {getXDPointFromCS(p.x), getYDPointFromCS(p.y)}; }
  double getXDPointFromCS(double x) const { return (x - csTopLeft.x) * csZoom.x; }
  double getYDPointFromCS(double y) const { return (csTopLeft.y - y) * csZoom.y; }
  GPoint getCSPointFromDP(GPoint d) const {
    return {getXCSPointFromDP(d.x), getYCSPointFromDP(d.y)};
  }
  double getXCSPointFromDP(double dx) const { return dx / csZoom.x + csTopLeft.x; }
  double getYCSPointFromDP(double dy) const { return csTopLeft.y - dy / csZoom.y; }
  // The half width that shows the aspect measured before the box was squared.
  static double stretchWidth(double width, double factor);

  // A zoom by z that ended with the point `focus` of the view standing still; the total
  // scale stays within the limits of updateZoomSettings.
  void newView(double z, GPoint focus);
  // Before a zoom: the current tiles stay as placeholder.
  void switchView();
  // The zoom factors allowed from the current scale.
  void updateZoomSettings();
  double minimumZoom() const { return minZoom_; }
  double maximumZoom() const { return maxZoom_; }
  // A pan ended at this scroll offset (kept inside the content).
  void setOffset(GPoint offset);
  void toggleStretching();
  void defaultBox() { startGraph(); }

  bool isStretchAvailable() const;
  // The key of the stretch button's text: what it does next.
  const char* stretchButtonKey() const {
    return stretching ? "BUTTON_UNSTRETCH" : "BUTTON_STRETCH";
  }
  // The reset button is enabled once the view left the initial one.
  bool isDefaultViewEnabled() const;

  // A tap at a point of the content: the call-out of what it hits, else hidden.
  void singleTap(GPoint touch, const Texts& texts);
  std::optional<DetailPoint> getNearestPktwithTouch(GPoint touch, const Texts& texts) const;
  void hideDetailPoint() { detail.reset(); }
  static std::string coordinateStringFromPoint(const Pkt& p);
  static std::string typesStringFromPoint(const Pkt& p, const Texts& texts);
  static double distanceBetweenTwoPointsFrom(GPoint a, GPoint b);

  // Graph i (intersections included) in colour i mod 7.
  // The colour of the i-th function, in the theme of the display.
  static std::string colorStringFromFkt(size_t i);

  // The current tile view and the SVG of its tile (column, row); none outside the content.
  const TileView& tileView() const { return *currentTileView; }
  const TileView* placeholder() const { return oldTileView ? &*oldTileView : nullptr; }
  std::optional<std::string> tile(int64_t generation, int64_t col, int64_t row) const;

  // The special points in order for a text summary, and the one the arrow keys chose.
  std::vector<PktPtr> summaryPoints() const;
  // Steps through the special points (+1 or -1), opening the call-out of the one reached;
  // the view is moved so that it is visible.
  void stepPoint(int direction, const Texts& texts);

  // --- State ----------------------------------------------------------------
  Plot modelGraph;
  bool ModelContainsTrig = false;
  Resampler resample;
  bool stretching = false;
  // Left x, top y, width, height in world units.
  double csBoxLeft = 0, csBoxTop = 0, csBoxWidth = 0, csBoxHeight = 0;
  GPoint defaultCenter;
  double csWidth = 0, csHeight = 0;
  GPoint csCenter;
  GPoint csTopLeft, csBottomRight;
  GPoint csZoom{1, 1};
  GPoint defaultOffset;
  GPoint offset;
  double viewWidth = 390, viewHeight = 700;
  double scale = 1;
  std::optional<TileView> currentTileView, oldTileView;
  std::optional<DetailPoint> detail;
  int pointIndex = -1;  // of summaryPoints, -1 before the arrow keys

 private:
  void createNewTileView(double newScale);
  void clampOffset();
  double minZoom_ = 1, maxZoom_ = 1;
};

}  // namespace quillo

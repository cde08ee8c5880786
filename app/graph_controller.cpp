/*
 * Keeps the view of a graph: which part of the world the user sees, at what zoom, and which marked
 * point has its call-out open. initCS() fits the graph's box into a square content of kContent
 * times scale pixels, and offset is the view's corner within it. Resizing, zooming and stretching
 * change this mapping and then start a new tile view with its own generation number, by which
 * tile() finds the view to draw from. startGraph() sets up the mapping that zooming, taps and
 * point steps rely on, so it runs first.
 */
#include "app/graph_controller.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

#include "app/world.h"
#include "storage/texts.h"

namespace quillo {

std::string GraphController::colorStringFromFkt(size_t i) {
  const auto& curves = World::display().palette().curves;
  return std::string(curves[i % curves.size()]);
}

namespace {

// "%.2f" without a minus before a value that rounds to zero.
std::string twoDecimals(double v) {
  // Without this, -0.004 would print as "-0.00".
  if (std::fabs(v) < 0.005) v = 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

bool isPole(const Pkt& p) {
  return p.isPktType(Pkt::kAsympt);
}

}  // namespace

void GraphController::setModelContainsTrig(bool trig, Resampler resampler) {
  ModelContainsTrig = trig;
  resample = std::move(resampler);
}

void GraphController::setViewSize(double width, double height) {
  if (width <= 0 || height <= 0) return;
  if (!currentTileView) {
    viewWidth = width;
    viewHeight = height;
    return;
  }
  // The world point in the middle of the view stays there.
  const GPoint middle = getCSPointFromDP({offset.x + viewWidth / 2, offset.y + viewHeight / 2});
  viewWidth = width;
  viewHeight = height;
  // initCS() sets scale to 1 and refits the box to the new size, so the user's zoom is saved and
  // put back before the middle point is converted again.
  const double kept = scale;
  initCS();
  scale = kept;
  updateCsZoom(kept);
  const GPoint d = getDPointFromCS(middle);
  offset = {d.x - viewWidth / 2, d.y - viewHeight / 2};
  clampOffset();
  createNewTileView(kept);
  updateZoomSettings();
}

void GraphController::startGraph() {
  stretching = false;
  hideDetailPoint();
  pointIndex = -1;
  initCS();
  oldTileView.reset();
  createNewTileView(1);
  updateZoomSettings();
}

// Half the width of the stretched box, not the whole: width 10 and factor 4 give 10 / 2 * 0.5 =
// 2.5, so initCS() shows 5 units around the same middle.
double GraphController::stretchWidth(double width, double factor) {
  return width / std::sqrt(factor) * 0.5;
}

void GraphController::initCS() {
  const BoxPtr b = getBox();
  double left = std::min(b->von->x, b->nach->x);
  double width = std::fabs(b->nach->x - b->von->x);
  double bottom = std::min(b->von->y, b->nach->y);
  double height = std::fabs(b->nach->y - b->von->y);
  // A box without extent would make csWidth or csHeight 0, by which updateCsZoom() divides, so it
  // gets one unit.
  if (width <= 0) width = 1;
  if (height <= 0) height = 1;
  if (stretching && modelGraph.xFactor > kStretchFactor) {
    const double half = stretchWidth(width, modelGraph.xFactor);
    left += width / 2 - half;
    width = 2 * half;
  } else if (stretching && modelGraph.yFactor > kStretchFactor) {
    const double half = stretchWidth(height, modelGraph.yFactor);
    bottom += height / 2 - half;
    height = 2 * half;
  }
  csBoxLeft = left;
  csBoxTop = bottom + height;
  csBoxWidth = width;
  csBoxHeight = height;
  defaultCenter = {left + width / 2, csBoxTop - height / 2};
  // The box fills the shorter side of the view, so that a landscape window shows it whole.
  const double side = std::min(viewWidth, viewHeight);
  // csWidth is what the whole content spans, not the box. In a view of 800 by 400 a box 10 wide
  // gets 400 / 10 = 40 pixels per unit at scale 1, so it covers 400 pixels.
  csWidth = width * kContent / side;
  csHeight = height * kContent / side;
  csCenter = {csWidth / 2, csHeight / 2};
  csTopLeft = {defaultCenter.x - csWidth / 2, defaultCenter.y + csHeight / 2};
  csBottomRight = {defaultCenter.x + csWidth / 2, defaultCenter.y - csHeight / 2};
  scale = 1;
  updateCsZoom(1);
  centerBox();
}

void GraphController::updateCsZoom(double s) {
  csZoom = {s * kContent / csWidth, s * kContent / csHeight};
}

// The spare length of the longer side is split in two: in a view of 800 by 400 the box starts 200
// pixels from the left. isDefaultViewEnabled() compares with the offset kept here.
void GraphController::centerBox() {
  const GPoint corner = getDPointFromCS({csBoxLeft, csBoxTop});
  const double side = std::min(viewWidth, viewHeight);
  offset = {corner.x - (viewWidth - side) / 2, corner.y - (viewHeight - side) / 2};
  defaultOffset = offset;
}

void GraphController::createNewTileView(double newScale) {
  // Counted across controllers, so that a tile asked for by a graph closed since is never
  // drawn from the next one.
  static std::atomic<int64_t> generations{0};
  scale = newScale;
  currentTileView.emplace(*this, newScale, ++generations);
}

// Moves the current tile view to the old one and leaves none current, so createNewTileView() must
// follow. Called after it, this would retire the new view.
void GraphController::switchView() {
  oldTileView.reset();
  if (currentTileView) oldTileView.swap(currentTileView);
}

// Both limits are factors on the current scale, not scales, so they need renewing whenever scale
// changes. The smallest still leaves the content three view widths wide.
void GraphController::updateZoomSettings() {
  const double contentWidth = kContent * scale;
  maxZoom_ = kMaxScale * kContent / contentWidth;
  minZoom_ = viewWidth / (contentWidth / 3);
}

void GraphController::newView(double z, GPoint focus) {
  if (!std::isfinite(z) || z <= 0) return;
  updateZoomSettings();
  z = std::clamp(z, minZoom_, maxZoom_);
  switchView();
  const double newScale = scale * z;
  // Keeps the content point under focus in place. With offset 100, focus 50 and z 2 the new offset
  // is 150 * 2 - 50 = 250, and the point, moved from 150 to 300, still stands at 50.
  offset = {(offset.x + focus.x) * z - focus.x, (offset.y + focus.y) * z - focus.y};
  updateCsZoom(newScale);
  createNewTileView(newScale);
  // Needs the new scale, which createNewTileView() has just set.
  clampOffset();
  updateZoomSettings();
  hideDetailPoint();
}

void GraphController::setOffset(GPoint o) {
  if (!std::isfinite(o.x) || !std::isfinite(o.y)) return;
  offset = o;
  clampOffset();
  hideDetailPoint();
}

void GraphController::clampOffset() {
  const double content = kContent * scale;
  // The inner max keeps the bounds in order when the content is smaller than the view; the offset
  // is 0 then.
  offset.x = std::clamp(offset.x, 0.0, std::max(0.0, content - viewWidth));
  offset.y = std::clamp(offset.y, 0.0, std::max(0.0, content - viewHeight));
}

void GraphController::toggleStretching() {
  hideDetailPoint();
  stretching = !stretching;
  initCS();
  switchView();
  createNewTileView(1);
  updateZoomSettings();
}

bool GraphController::isStretchAvailable() const {
  return modelGraph.xFactor > kStretchFactor || modelGraph.yFactor > kStretchFactor;
}

bool GraphController::isDefaultViewEnabled() const {
  return scale != 1 || std::fabs(offset.x - defaultOffset.x) > 0.5 ||
         std::fabs(offset.y - defaultOffset.y) > 0.5;
}

double GraphController::distanceBetweenTwoPointsFrom(GPoint a, GPoint b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

std::string GraphController::coordinateStringFromPoint(const Pkt& p) {
  if (isPole(p)) return "x: " + twoDecimals(p.x);
  return "x: " + twoDecimals(p.x) + "   y: " + twoDecimals(p.y);
}

std::string GraphController::typesStringFromPoint(const Pkt& p, const Texts& texts) {
  static constexpr std::pair<int32_t, const char*> kKinds[] = {{Pkt::kYAxis, "Y_AXIS"},
                                                               {Pkt::kRoot, "ROOT"},
                                                               {Pkt::kMin, "MIN"},
                                                               {Pkt::kMax, "MAX"},
                                                               {Pkt::kInflex, "INFLEXION"},
                                                               {Pkt::kAsympt, "ASYMPTOTE"},
                                                               {Pkt::kInters, "INTERSECTION"}};
  // The line break in front is cut off again by the callers with substr(1), which therefore works
  // even for a point of no listed kind.
  std::string out = "\n";
  bool first = true;
  for (const auto& [flag, key] : kKinds) {
    if (!p.isPktType(flag)) continue;
    if (!first) out += ", ";
    out += texts.getText(key);
    first = false;
  }
  return out;
}

// Works in two passes: first the nearest point within kTapRadius, on a tie the later one; then, if
// there is none, the nearest pole by horizontal distance alone, so that it can be tapped at any
// height.
std::optional<DetailPoint> GraphController::getNearestPktwithTouch(GPoint touch,
                                                                   const Texts& texts) const {
  PktPtr best;
  double bestDistance = kTapRadius;
  for (const PktPtr& p : modelGraph.specialPktList) {
    const double d = distanceBetweenTwoPointsFrom(getDPointFromCS({p->x, p->y}), touch);
    if (d <= bestDistance) {  // NaN never is: a pole without y falls through
      best = p;
      bestDistance = d;
    }
  }
  if (!best) {
    bestDistance = kTapRadius;
    PktPtr pole;
    for (const PktPtr& p : modelGraph.specialPktList) {
      if (!isPole(*p)) continue;
      const double d = std::fabs(getXDPointFromCS(p->x) - touch.x);
      if (d <= bestDistance) {
        pole = p;
        bestDistance = d;
      }
    }
    if (!pole) return std::nullopt;
    best = pole->copyPkt();
    best->y = getYCSPointFromDP(touch.y);
  } else {
    best = best->copyPkt();
  }
  DetailPoint detailPoint;
  detailPoint.pkt = best;
  detailPoint.coordinates = coordinateStringFromPoint(*best);
  detailPoint.types = typesStringFromPoint(*best, texts).substr(1);
  detailPoint.display = getDPointFromCS({best->x, best->y});
  return detailPoint;
}

void GraphController::singleTap(GPoint touch, const Texts& texts) {
  detail = getNearestPktwithTouch(touch, texts);
}

std::vector<PktPtr> GraphController::summaryPoints() const {
  std::vector<PktPtr> out;
  for (const PktPtr& p : modelGraph.specialPktList) {
    if (!p->isPktSpecial()) continue;
    // Points of the same kinds closer in x than kSameX count as one, whatever their y; the first
    // in the list stays.
    const bool seen = std::any_of(out.begin(), out.end(), [&](const PktPtr& q) {
      return q == p || (q->types == p->types && std::fabs(q->x - p->x) < Plot::kSameX);
    });
    if (!seen) out.push_back(p);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const PktPtr& a, const PktPtr& b) { return a->x < b->x; });
  return out;
}

void GraphController::stepPoint(int direction, const Texts& texts) {
  const std::vector<PktPtr> points = summaryPoints();
  if (points.empty()) return;
  const int n = static_cast<int>(points.size());
  if (pointIndex < 0) {
    pointIndex = direction >= 0 ? 0 : n - 1;
  } else {
    // The added n keeps the remainder from being negative: with 3 points, a step back from 0 gives
    // (-1 + 3) % 3 = 2, the last.
    pointIndex = ((pointIndex + (direction >= 0 ? 1 : -1)) % n + n) % n;
  }
  PktPtr p = points[static_cast<size_t>(pointIndex)]->copyPkt();
  const double x = getXDPointFromCS(p->x);
  double y = getYDPointFromCS(p->y);
  // A pole has no y: its call-out stands in the middle of the view.
  if (!std::isfinite(y)) {
    y = offset.y + viewHeight / 2;
    p->y = getYCSPointFromDP(y);
  }
  if (x < offset.x || x > offset.x + viewWidth || y < offset.y || y > offset.y + viewHeight) {
    offset = {x - viewWidth / 2, y - viewHeight / 2};
    clampOffset();
  }
  DetailPoint d;
  d.pkt = p;
  d.coordinates = coordinateStringFromPoint(*p);
  d.types = typesStringFromPoint(*p, texts).substr(1);
  d.display = {x, y};
  detail = d;
}

std::optional<std::string> GraphController::tile(int64_t generation, int64_t col,
                                                 int64_t row) const {
  // The old view still answers for requests made before the last zoom; a generation older than
  // both gets none.
  if (currentTileView && currentTileView->generation == generation) {
    return currentTileView->drawTile(col, row);
  }
  if (oldTileView && oldTileView->generation == generation) return oldTileView->drawTile(col, row);
  return std::nullopt;
}

}  // namespace quillo

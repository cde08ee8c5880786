/*
 * Turns a controller's graph into SVG tiles, each 320 points square. The constructor copies the
 * world-to-display mapping and derives the grid steps from it; drawTile then sets up a Frame for
 * one tile and passes it, with a single output string, through the drawing helpers in painting
 * order. The helpers place everything through that Frame, so neighbouring tiles agree on where a
 * world point lies. Curves and markers are read through the gc pointer while drawing, so the
 * controller must outlive the view.
 */
#include "app/tile_view.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "app/graph_controller.h"
#include "app/world.h"

namespace quillo {

namespace {

// One decimal; printf's formatting was most of a tile's time.
void appendNumber(std::string& out, double v) {
  char buf[32];
  const std::to_chars_result r =
      std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
  out.append(buf, r.ptr);
}

// The format's "%.1f" take a and then b; everything else is copied.
// The theme's colours of the tiles.
const Palette& palette() {
  return World::display().palette();
}

// The format with "@" replaced by the colour.
std::string painted(std::string_view format, std::string_view colour) {
  // Runs before appendf: the colour goes in and each "%.1f" stays for the numbers. Callers take
  // c_str() of the temporary result, which lives until the end of that call.
  std::string out;
  for (char c : format) {
    if (c == '@') {
      out += colour;
    } else {
      out += c;
    }
  }
  return out;
}

// Formats with one placeholder pass 0 as b, which is then ignored; a third "%.1f" would be copied
// as text. "V%.1f" with a = 100 appends "V100.0".
void appendf(std::string& out, const char* format, double a, double b) {
  const double args[2] = {a, b};
  int next = 0;
  for (const char* p = format; *p != '\0'; ++p) {
    if (p[0] == '%' && p[1] == '.' && p[2] == '1' && p[3] == 'f' && next < 2) {
      appendNumber(out, args[next++]);
      p += 3;
    } else {
      out += *p;
    }
  }
}

// Clips the segment to the rectangle (Liang-Barsky); false when nothing is left.
bool clip(double& x0, double& y0, double& x1, double& y1, double lo, double hi) {
  // t0 and t1 bound the visible part of the segment, 0 being its start and 1 its end. From (-14,
  // 10) to (6, 10) with lo = -4, the left side gives t = -10 / -20 = 0.5, so the start moves to x
  // = -4. A negative p enters through that side and raises t0; a positive one leaves and lowers
  // t1.
  double t0 = 0, t1 = 1;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - lo, hi - x0, y0 - lo, hi - y0};
  for (int i = 0; i < 4; ++i) {
    // The segment runs parallel to this side, so there is no crossing to compute and the division
    // below must be skipped. It is either wholly outside or not limited by this side.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  // The new start is held aside because the new end is still computed from the old x0 and y0.
  const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
  x1 = x0 + t1 * dx;
  y1 = y0 + t1 * dy;
  x0 = ax;
  y0 = ay;
  return true;
}

}  // namespace

// One tile: its origin in content coordinates and its world edges.
struct TileView::Frame {
  double x0, y0;       // display
  double left, right;  // world x
  // World y grows upwards and display y downwards, so top is larger than bottom and dy() subtracts
  // from topLeftY.
  double top, bottom;  // world y
  const TileView& view;
  double dx(double x) const { return (x - view.topLeftX) * view.zoomX - x0; }
  double dy(double y) const { return (view.topLeftY - y) * view.zoomY - y0; }
};

// The mapping is copied, so a later pan or zoom of the controller does not move this view; a
// changed mapping needs a new one.
TileView::TileView(const GraphController& controller, double s, int64_t gen)
    : gc(&controller), scale(s), generation(gen) {
  topLeftX = controller.csTopLeft.x;
  topLeftY = controller.csTopLeft.y;
  zoomX = controller.csZoom.x;
  zoomY = controller.csZoom.y;
  gridStepX = getSteps(controller.viewWidth / zoomX);
  gridCountX = kTile / zoomX / gridStepX;
  // The view's width is used for y as well, so equal zooms give equal steps and a square grid.
  gridStepY = getSteps(controller.viewWidth / zoomY);
  gridCountY = kTile / zoomY / gridStepY;
}

// p is the power of ten below the width and a its leading digit, from 1 to 9 apart from rounding
// in log10. Width 25 gives p = 10, a = 2 and a step of 2.5; width 8 gives a step of 1. The negated
// comparison also catches NaN, so zero, negative and non-finite widths yield 1.
double TileView::getSteps(double width) {
  if (!(width > 0) || !std::isfinite(width)) return 1;
  const double p = std::pow(10.0, std::floor(std::log10(width)));
  const double a = std::floor(width / p);
  if (a < 1) return p / 20;
  if (a == 1) return p / 10;
  if (a <= 4) return p / 4;
  if (a <= 7) return p / 2;
  if (a < 16) return p;
  if (a < 31) return 2 * p;
  return 5 * p;
}

std::optional<std::string> TileView::labelText(double v, double basis) {
  if (!(basis > 0)) return std::nullopt;
  v = std::round(v / basis * 1e6) / 1e6 * basis;  // the grid's sums drift
  // Zero is judged against the step: anything below 0.005 steps gets no label, which keeps the
  // origin free even when a sum ends slightly beside it.
  if (std::round(v * 100 / basis) == 0) return std::nullopt;
  if (basis >= 1) v = std::round(v * 100) / 100;
  char buf[64];
  // Whole numbers print without decimals, within a tolerance that grows with the value: 5 gives
  // "5", while 2.5 gives "2.50".
  if (std::fabs(v - std::round(v)) < 1e-9 * std::max(1.0, std::fabs(v))) {
    std::snprintf(buf, sizeof buf, "%.0f", std::round(v));
  } else {
    std::snprintf(buf, sizeof buf, "%.2f", v);
  }
  return std::string(buf);
}

std::optional<std::string> TileView::drawTile(int64_t col, int64_t row) const {
  const double content = GraphController::kContent * scale;
  // A tile exists if its origin lies inside the content, so the last column and row may reach
  // beyond it. Content 1000 wide has columns 0 to 3, since 3 * 320 = 960 is still inside.
  if (col < 0 || row < 0 || static_cast<double>(col) * kTile >= content ||
      static_cast<double>(row) * kTile >= content) {
    return std::nullopt;
  }
  const double x0 = static_cast<double>(col) * kTile, y0 = static_cast<double>(row) * kTile;
  // With zoomX = 32 and topLeftX = -10, column 1 starts at display x 320 and covers world x from 0
  // to 10.
  const Frame f{x0,
                y0,
                x0 / zoomX + topLeftX,
                (x0 + kTile) / zoomX + topLeftX,
                topLeftY - y0 / zoomY,
                topLeftY - (y0 + kTile) / zoomY,
                *this};
  std::string out;
  out.reserve(16384);
  out +=
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"320\" height=\"320\" viewBox=\"0 0 320 "
      "320\">" +
      painted("<rect width=\"320\" height=\"320\" fill=\"@\"/>", palette().background);
  // SVG paints in document order: curves cover the grid and axes, and the markers added last cover
  // the curves.
  drawGrid(f, out);
  drawSteps(f, out);
  drawAxes(f, out);
  const Plot& plot = gc->modelGraph;
  if (gc->ModelContainsTrig && gc->resample) {
    // The curve's resolution follows the zoom: a fast plot of exactly this tile's range.
    try {
      const Plot local = gc->resample(f.left, f.right);
      for (size_t i = 0; i < local.graphList.size(); ++i) {
        drawFkt(f, local.graphList[i], GraphController::colorStringFromFkt(i), out);
      }
    } catch (const std::exception&) {
      // Out of time: the tile keeps its grid and markers.
    }
  } else {
    for (size_t i = 0; i < plot.graphList.size(); ++i) {
      drawFkt(f, plot.graphList[i], GraphController::colorStringFromFkt(i), out);
    }
  }
  // Markers come from the stored plot even when the curves were resampled for this tile, so they
  // are there when resampling fails.
  drawFktPoints(f, plot, out);
  out += "</svg>";
  return out;
}

void TileView::drawGrid(const Frame& f, std::string& out) const {
  out += "<path stroke=\"";
  out += palette().grid;
  out += "\" stroke-width=\"0.3\" fill=\"none\" d=\"";
  // Lines are multiples of a counter rather than a running sum, so errors do not add up across a
  // tile. Starting at ceil finds the first line inside: left = -3 with step 2.5 gives k = -1 and x
  // = -2.5.
  for (double k = std::ceil(f.left / gridStepX); k * gridStepX <= f.right; ++k) {
    const double x = f.dx(k * gridStepX);
    out += 'M';
    appendNumber(out, x);
    out += " 0V320";
  }
  for (double k = std::ceil(f.bottom / gridStepY); k * gridStepY <= f.top; ++k) {
    const double y = f.dy(k * gridStepY);
    out += "M0 ";
    appendNumber(out, y);
    out += "H320";
  }
  out += "\"/>";
}

void TileView::drawSteps(const Frame& f, std::string& out) const {
  // Labels reach over the tile's edge; the neighbour draws the rest of them.
  constexpr double kReach = 40;
  std::string ticks, labels;
  const double axisY = f.dy(0), axisX = f.dx(0);
  if (axisY > -kReach && axisY < kTile + kReach) {
    // Every second grid line gets a tick: a grid step of 2.5 is labelled at 5, 10, 15.
    const double step = 2 * gridStepX;
    for (double k = std::ceil((f.left - kReach / zoomX) / step);
         k * step <= f.right + kReach / zoomX; ++k) {
      // The basis is the grid step, not the doubled tick step. Where no label results, at zero,
      // the tick is left out too.
      const std::optional<std::string> text = labelText(k * step, gridStepX);
      if (!text) continue;
      const double x = f.dx(k * step);
      appendf(ticks, "M%.1f %.1f", x, axisY - 3);
      appendf(ticks, "V%.1f", axisY + 3, 0);
      appendf(labels, "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">", x, axisY - 6);
      labels += *text + "</text>";
    }
  }
  // The tolerance is larger on the left because these labels start 15 points right of the axis and
  // run on to the right, so an axis further outside can still have text in this tile.
  if (axisX > -kReach - 60 && axisX < kTile + kReach) {
    const double step = 2 * gridStepY;
    for (double k = std::ceil((f.bottom - kReach / zoomY) / step);
         k * step <= f.top + kReach / zoomY; ++k) {
      const std::optional<std::string> text = labelText(k * step, gridStepY);
      if (!text) continue;
      const double y = f.dy(k * step);
      appendf(ticks, "M%.1f %.1f", axisX - 3, y);
      appendf(ticks, "H%.1f", axisX + 3, 0);
      appendf(labels, "<text x=\"%.1f\" y=\"%.1f\" dominant-baseline=\"middle\">", axisX + 15,
              y + 2.5);
      labels += *text + "</text>";
    }
  }
  const std::string axis(palette().axis);
  if (!ticks.empty())
    out += "<path stroke=\"" + axis + "\" stroke-width=\"1\" d=\"" + ticks + "\"/>";
  if (!labels.empty()) {
    out += "<g font-family=\"Helvetica, Arial, sans-serif\" font-size=\"10\" fill=\"" + axis +
           "\">" + labels + "</g>";
  }
}

void TileView::drawAxes(const Frame& f, std::string& out) const {
  const double axisY = f.dy(0), axisX = f.dx(0);
  // The margin lets an axis just beyond the edge paint the half of its stroke that falls into this
  // tile.
  if (axisY > -2 && axisY < kTile + 2) {
    appendf(out,
            painted("<path stroke=\"@\" stroke-width=\"2\" d=\"M0 %.1fH320\"/>", palette().xAxis)
                .c_str(),
            axisY, 0);
    // The stretches where a function is undefined, as its graph begins with a gap.
    for (const Graph& g : gc->modelGraph.graphList) {
      // The size test must come first, as it guards g[0] and g[1]. A gap counts here only if the
      // graph opens with a start point directly followed by an end point.
      if (g.size() < 2 || !g[0]->isPktType(Pkt::kStart) || !g[1]->isPktType(Pkt::kEnd)) continue;
      // Clamping makes a gap outside the tile collapse to nothing: display x from -50 to -10
      // becomes -2 and -2, and the test below skips it.
      const double a = std::clamp(f.dx(g[0]->x), -2.0, kTile + 2);
      const double b = std::clamp(f.dx(g[1]->x), -2.0, kTile + 2);
      if (b - a <= 0) continue;
      // This path needs three numbers and appendf takes two, so the element is opened here and
      // closed by the next call. Nothing may be appended to out in between.
      appendf(
          out,
          painted("<path stroke=\"@\" stroke-width=\"2\" d=\"M%.1f %.1f", palette().axis).c_str(),
          a, axisY);
      appendf(out, "H%.1f\"/>", b, 0);
    }
  }
  if (axisX > -1 && axisX < kTile + 1) {
    appendf(out,
            painted("<path stroke=\"@\" stroke-width=\"1\" d=\"M%.1f 0V320\"/>", palette().axis)
                .c_str(),
            axisX, 0);
  }
}

void TileView::drawFkt(const Frame& f, const Graph& graph, const std::string& color,
                       std::string& out) const {
  constexpr double kLo = -4, kHi = kTile + 4;
  std::string d;
  bool pen = false;
  double px = 0, py = 0;  // where the pen is
  bool open = false;      // the path goes on from lastX, lastY
  double lastX = 0, lastY = 0;
  for (const PktPtr& p : graph) {
    const double x = f.dx(p->x), y = f.dy(p->y);
    if (std::isnan(x) || std::isnan(y)) continue;
    // With the pen up, points are passed over until one is fit to start from. That one sets the
    // position and draws nothing yet.
    if (!pen) {
      if (p->isPktOk()) {
        pen = true;
        px = x;
        py = y;
      }
      continue;
    }
    // Such a point ends the stroke and is not a start itself; the next fit point begins a new one,
    // which leaves a gap in the curve.
    if (!p->isPktDrawOk() || p->isPktIntersection()) {
      pen = false;
      continue;
    }
    // clip() overwrites its arguments, so it works on copies. px and py keep the true point,
    // otherwise the next segment would start at the tile's border with the wrong slope.
    double ax = px, ay = py, bx = x, by = y;
    px = x;
    py = y;
    if ((ax < kLo && bx < kLo) || (ax > kHi && bx > kHi)) continue;
    if (!clip(ax, ay, bx, by, kLo, kHi)) continue;
    // A move is written only where the path does not go on from its last end, for instance when
    // the curve left the tile and returns elsewhere. The tolerance is half of the one printed
    // decimal.
    if (!open || std::fabs(ax - lastX) > 0.05 || std::fabs(ay - lastY) > 0.05) {
      appendf(d, "M%.1f %.1f", ax, ay);
    }
    appendf(d, "L%.1f %.1f", bx, by);
    open = true;
    lastX = bx;
    lastY = by;
  }
  if (d.empty()) return;
  out += "<path fill=\"none\" stroke-width=\"2\" stroke-linejoin=\"round\" stroke=\"";
  out += color;
  out += "\" d=\"" + d + "\"/>";
}

void TileView::drawFktPoints(const Frame& f, const Plot& plot, std::string& out) const {
  constexpr int32_t kMarked =
      Pkt::kYAxis | Pkt::kRoot | Pkt::kMax | Pkt::kMin | Pkt::kInflex | Pkt::kInters;
  std::string poles, markers;
  for (const PktPtr& p : plot.specialPktList) {
    if (p->isPktType(Pkt::kSample)) continue;
    const double x = f.dx(p->x);
    // The margin of 8 exceeds the largest marker radius of 6, so a dot on a border is drawn by
    // both tiles, each showing its part.
    if (std::isnan(x) || x < -8 || x > kTile + 8) continue;
    if (p->isPktType(Pkt::kAsympt)) {
      appendf(poles,
              painted("<path stroke=\"@\" stroke-width=\"1\" d=\"M%.1f 0V320\"/>", palette().pole)
                  .c_str(),
              x, 0);
      // The line of a pole needs only x. Its white dot is added when y is finite and near the
      // tile.
      const double y = f.dy(p->y);
      if (std::isfinite(y) && y > -8 && y < kTile + 8) {
        appendf(markers, "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"4\" fill=\"#FFFFFF\"/>", x, y);
      }
    } else if ((p->types & kMarked) != 0) {
      const double y = f.dy(p->y);
      if (!std::isfinite(y) || y < -8 || y > kTile + 8) continue;
      appendf(
          markers,
          painted("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"6\" fill=\"@\"/>", palette().pole).c_str(),
          x, y);
      appendf(markers, "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"3\" fill=\"#FFFFFF\"/>", x, y);
    }
  }
  // Poles go first so that no pole line crosses a dot.
  out += poles + markers;
}

}  // namespace quillo

/*
 * Ties one graph controller to the document being shown and turns its state into JSON for the
 * browser. Opening computes the plot, keeps a copy of the input term for the formula overlay and,
 * for trigonometric input, hands the controller a callback that plots other x ranges later.
 * Pointer and key input is translated into controller calls, and the full state is then read back
 * as one JSON text. The open flag decides whether that state is an object or just "null", so it is
 * raised only once the controller is fully set up.
 */
#include "app/graph_screen.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>

#include "app/drawing.h"
#include "app/event_log.h"
#include "app/world.h"
#include "engine/rules/catalogue.h"
#include "engine/rules/model.h"
#include "engine/term/fkt_type.h"

namespace quillo {

namespace {

using nlohmann::json;

// A number as the summary reads it: whole values without decimals, others with two.
std::string readable(double v) {
  // Tiny values become plain 0 first, so that -0.001 reads "0" and not "-0". After that 2.996
  // reads "3" and 2.5 reads "2.50".
  if (std::fabs(v) < 0.005) v = 0;
  char buf[64];
  if (std::fabs(v - std::round(v)) < 0.005) {
    std::snprintf(buf, sizeof buf, "%.0f", std::round(v));
  } else {
    std::snprintf(buf, sizeof buf, "%.2f", v);
  }
  return buf;
}

}  // namespace

// The flag drops before the plot is computed: if getModelGraph throws, the screen counts as closed
// and state() answers "null". The controller is replaced only after the plot exists, and
// startGraph comes last because it works on the plot, resampler and view size set before it.
void GraphScreen::open(const Model& model, double width, double height) {
  open_ = false;
  const Term& input = model.getInitialSystem();
  const bool trig = input.containsTrig();
  World::resetTime();
  Plot plot = model.getModelGraph(World::engine(), -M_PI, M_PI, trig);
  term_ = input.copyTerm();
  unknown_ = model.unknown;
  gc_ = GraphController();
  gc_.setModelGraph(std::move(plot));
  GraphController::Resampler resample;
  if (trig) {
    // Captures its own copies of the term pointer and the unknown instead of `this`, so it does
    // not depend on these members when the controller calls it later. Each call restarts the time
    // limit, because it runs long after open() has returned.
    resample = [term = term_, unknown = unknown_](double left, double right) {
      World::resetTime();
      Engine& engine = World::engine();
      if (!engine.rules) engine.rules = &ruleCatalogue();
      EngineContext cx(engine, unknown);
      return Plot::genPlot(*term, left, right, true, cx);
    };
  }
  gc_.setModelContainsTrig(trig, std::move(resample));
  gc_.setViewSize(width, height);
  gc_.startGraph();
  open_ = true;
}

void GraphScreen::close() {
  // Without this check, closing twice, or closing after a failed open, would log a hide event for
  // a graph that was not showing.
  if (!open_) return;
  EventLog::logEvent("hideGraph");
  open_ = false;
  gc_ = GraphController();
  term_ = TermPtr();
}

void GraphScreen::tap(double x, double y) {
  // The controller expects content coordinates, so the scroll offset is added: a tap at x 100 with
  // offset 249800 hits content x 249900.
  const GPoint offset = gc_.offset;
  gc_.singleTap({x + offset.x, y + offset.y}, World::texts());
}

void GraphScreen::point(int direction) {
  gc_.stepPoint(direction, World::texts());
}

std::string GraphScreen::summary() const {
  const Texts& texts = World::texts();
  std::string out;
  for (const PlotFunction& f : gc_.modelGraph.functionList) {
    const char* key = fktTypeKey(f.type);
    // A function type without a text key is left out before the separator is written, so no stray
    // comma appears.
    if (*key == '\0') continue;
    if (!out.empty()) out += ", ";
    out += texts.getText(key);
  }
  const std::string at = texts.getText("GRAPH_AT");
  for (const PktPtr& p : gc_.summaryPoints()) {
    std::string kinds = GraphController::typesStringFromPoint(*p, texts).substr(1);
    // A pole and a point on the x-axis only are told by their x.
    const bool onAxis = (p->types & ~(Pkt::kRoot | Pkt::kAsympt | Pkt::kStart | Pkt::kEnd)) == 0;
    std::string where = onAxis || !std::isfinite(p->y)
                            ? "x = " + readable(p->x)
                            : "(" + readable(p->x) + ", " + readable(p->y) + ")";
    // Functions are joined by commas, while each point starts with a semicolon unless it opens the
    // summary.
    if (!out.empty()) out += "; ";
    out += kinds + " " + at + " " + where;
  }
  return out;
}

std::string GraphScreen::state() const {
  if (!open_) return "null";
  const Texts& texts = World::texts();
  const GraphController& gc = gc_;
  json j;
  j["title"] = texts.getText("GRAPH");
  j["done"] = texts.getText("DONE");
  j["help"] = texts.getText("GUI_Help");
  j["reset"] = {{"label", texts.getText("BUTTON_DEFAULT_VIEW")},
                {"enabled", gc.isDefaultViewEnabled()}};
  j["stretch"] = {{"shown", gc.isStretchAvailable()},
                  {"label", texts.getText(gc.stretchButtonKey())},
                  {"stretched", gc.stretching}};
  j["view"] = {{"width", gc.viewWidth}, {"height", gc.viewHeight}};
  j["content"] = GraphController::kContent * gc.scale;
  j["scale"] = gc.scale;
  j["tile"] = TileView::kTile;
  j["generation"] = gc.tileView().generation;
  j["offset"] = {{"x", gc.offset.x}, {"y", gc.offset.y}};
  j["zoom"] = {{"min", gc.minimumZoom()}, {"max", gc.maximumZoom()}};
  // The grid for the tests and the screen reader: what the labels count in.
  j["grid"] = {{"x", gc.tileView().gridStepX}, {"y", gc.tileView().gridStepY}};
  // World to content: x' = (x - left) * zoomX, y' = (top - y) * zoomY.
  j["world"] = {{"left", gc.csTopLeft.x},
                {"top", gc.csTopLeft.y},
                {"zoomX", gc.csZoom.x},
                {"zoomY", gc.csZoom.y}};
  // The reverse of tap(): the offset is subtracted, so content y 250300 with offset 250000 and the
  // lift of 44 gives 256.
  if (gc.detail) {
    // Its centre 44 points above the point, in view coordinates.
    j["callout"] = {{"lines", {gc.detail->coordinates, gc.detail->types}},
                    {"x", std::round(gc.detail->display.x - gc.offset.x)},
                    {"y", std::round(gc.detail->display.y - gc.offset.y - 44)}};
  } else {
    j["callout"] = nullptr;
  }
  json points = json::array();
  for (const PktPtr& p : gc.summaryPoints()) {
    json point = {{"x", p->x}, {"types", p->types}};
    // JSON has no number for infinity or NaN, so such a y goes out as null while x and the types
    // are still sent.
    point["y"] = std::isfinite(p->y) ? json(p->y) : json(nullptr);
    points.push_back(point);
  }
  j["points"] = points;
  j["summary"] = summary();
  j["label"] = texts.getText("GRAPH");
  if (term_) {
    const FormulaBlocks formula = drawFormulaForGraphView(*term_);
    const size_t graphs = gc.modelGraph.graphList.size();
    json bullets = json::array();
    // Several members, one function each: a bullet in its curve's colour beside each.
    if (graphs > 1 && formula.members.size() > 1) {
      // `top` sums the heights of the members above, which puts each bullet at its member's
      // middle: heights 30 and 40 give y 15 and 50.
      double top = 0;
      for (size_t i = 0; i < formula.members.size(); ++i) {
        const double h = formula.members[i].height;
        bullets.push_back({{"color", GraphController::colorStringFromFkt(i)}, {"y", top + h / 2}});
        top += h;
      }
    }
    j["formula"] = {{"html", formula.html},
                    {"width", formula.width + (graphs > 1 ? 20 : 14)},
                    {"height", formula.height + 10},
                    {"bullets", bullets}};
  }
  return j.dump();
}

}  // namespace quillo

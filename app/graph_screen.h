// The graph view as the browser sees it: it opens on the current document, takes the
// pointer, wheel and key events the browser reports and answers with the view's state
// (scale, offset, the tiles' generation, buttons, call-out, formula overlay, summary).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/graph_controller.h"
#include "engine/term/term.h"

namespace quillo {

class Model;

class GraphScreen {
 public:
  // The plot of the document's input for a view of that size. Raises what the plot
  // raises (TimeoutError past the time limit); nothing is kept then.
  void open(const Model& model, double width, double height);
  bool isOpen() const { return open_; }
  void close();

  void resize(double width, double height) { gc_.setViewSize(width, height); }
  void panEnd(double offsetX, double offsetY) { gc_.setOffset({offsetX, offsetY}); }
  // A wheel or pinch zoom by `factor` about the point (x, y) of the view.
  void zoomEnd(double factor, double x, double y) { gc_.newView(factor, {x, y}); }
  // A tap at (x, y) of the view.
  void tap(double x, double y);
  void reset() { gc_.defaultBox(); }
  void stretch() {
    if (gc_.isStretchAvailable()) gc_.toggleStretching();
  }
  void point(int direction);

  // The state as a JSON object text.
  std::string state() const;
  std::optional<std::string> tile(int64_t generation, int64_t col, int64_t row) const {
    return open_ ? gc_.tile(generation, col, row) : std::nullopt;
  }
  const GraphController& controller() const { return gc_; }

  // The text summary: the function types, then the special points in order.
  std::string summary() const;

 private:
  GraphController gc_;
  TermPtr term_;
  std::string unknown_;
  bool open_ = false;
};

}  // namespace quillo

// The content of the graph view at one scale, drawn in square tiles on demand: each
// tile is an SVG of grid, ticks, labels, axes, curves and markers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/analysis/plot.h"

namespace quillo {

class GraphController;

class TileView {
 public:
  // The side of a tile in display points.
  static constexpr double kTile = 320;

  TileView(const GraphController& gc, double scale, int64_t generation);

  // The grid step for a visible world width.
  static double getSteps(double width);
  // The tick label of value v on a grid of step `basis`; none for 0.
  static std::optional<std::string> labelText(double v, double basis);

  // The SVG of tile (column, row); none outside the content.
  std::optional<std::string> drawTile(int64_t col, int64_t row) const;

  const GraphController* gc;
  double scale;
  int64_t generation;
  double gridStepX = 1, gridStepY = 1;
  double gridCountX = 1, gridCountY = 1;
  // The controller's world-to-display mapping at this scale.
  double topLeftX = 0, topLeftY = 0, zoomX = 1, zoomY = 1;

 private:
  struct Frame;
  void drawGrid(const Frame& f, std::string& out) const;
  void drawSteps(const Frame& f, std::string& out) const;
  void drawAxes(const Frame& f, std::string& out) const;
  void drawFkt(const Frame& f, const Graph& graph, const std::string& color,
               std::string& out) const;
  void drawFktPoints(const Frame& f, const Plot& plot, std::string& out) const;
};

}  // namespace quillo

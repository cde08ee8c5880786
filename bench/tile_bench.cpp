// One tile of the graph view as the browser asks for it, 320 points square, at the scale
// the view opens with: a degree-4 polynomial (BM_TilePolynomial) and a trigonometric term
// sampled again for the tile's range (BM_TileTrig). Target on one core: under 1 ms each.
#include <benchmark/benchmark.h>

#include <numbers>

#include "app/graph_controller.h"
#include "engine/rules/catalogue.h"

namespace {

using quillo::GPoint;
using quillo::GraphController;
using quillo::Plot;
using quillo::TileView;

void tileOf(benchmark::State& state, const char* text, bool trig) {
  quillo::Engine engine;
  engine.rules = &quillo::ruleCatalogue();
  quillo::EngineContext cx(engine, "x");
  const quillo::TermPtr term = quillo::Term::textToTerm(text);
  GraphController gc;
  gc.setModelGraph(Plot::genPlot(*term, -std::numbers::pi, std::numbers::pi, trig, cx));
  if (trig) {
    gc.setModelContainsTrig(true, [&](double left, double right) {
      engine.time.resetTime();
      return Plot::genPlot(*term, left, right, true, cx);
    });
  }
  gc.setViewSize(390, 844);
  gc.startGraph();
  // The tile under the origin: axes, labels, curve and markers all in it.
  const GPoint origin = gc.getDPointFromCS({0, 0});
  const auto col = static_cast<int64_t>(origin.x / TileView::kTile);
  const auto row = static_cast<int64_t>(origin.y / TileView::kTile);
  size_t bytes = 0;
  for (auto _ : state) {
    const std::optional<std::string> svg = gc.tile(gc.tileView().generation, col, row);
    bytes = svg ? svg->size() : 0;
    benchmark::DoNotOptimize(svg);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_TilePolynomial(benchmark::State& state) {
  tileOf(state, "x^4-2*x^3-7*x^2+8*x+12", false);
}
BENCHMARK(BM_TilePolynomial)->Unit(benchmark::kMicrosecond);

void BM_TileTrig(benchmark::State& state) {
  tileOf(state, "#si(x)+#co(2*x)", true);
}
BENCHMARK(BM_TileTrig)->Unit(benchmark::kMicrosecond);

}  // namespace

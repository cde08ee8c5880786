// The plot of one function from its text, as the graph view asks for it:
// the full analysis and refined sampling of a degree-4 polynomial
// (BM_PlotPolynomial) and of a rational function (BM_PlotRational), and the
// fast mode of a trigonometric term (BM_PlotTrigFast). Targets on one core:
// under 2 ms, 2 ms and 0.5 ms.
#include <benchmark/benchmark.h>

#include <numbers>

#include "engine/analysis/plot.h"
#include "engine/rules/catalogue.h"

namespace {

using quillo::Plot;

void plotOf(benchmark::State& state, const char* text) {
  quillo::Engine engine;
  engine.rules = &quillo::ruleCatalogue();
  quillo::EngineContext cx(engine, "x");
  const quillo::TermPtr term = quillo::Term::textToTerm(text);
  size_t points = 0;
  for (auto _ : state) {
    Plot plot = Plot::genPlot(*term, -std::numbers::pi, std::numbers::pi, false, cx);
    points = 0;
    for (const quillo::Graph& g : plot.graphList) points += g.size();
    benchmark::DoNotOptimize(plot);
  }
  state.counters["points"] = static_cast<double>(points);
}

void BM_PlotPolynomial(benchmark::State& state) {
  plotOf(state, "x^4-2*x^3-7*x^2+8*x+12");
}
BENCHMARK(BM_PlotPolynomial)->Unit(benchmark::kMillisecond);

void BM_PlotRational(benchmark::State& state) {
  plotOf(state, "(x^2-1)/(x^2-4)");
}
BENCHMARK(BM_PlotRational)->Unit(benchmark::kMillisecond);

void BM_PlotTrigFast(benchmark::State& state) {
  plotOf(state, "2*#si(x)+#co(3*x)");
}
BENCHMARK(BM_PlotTrigFast)->Unit(benchmark::kMillisecond);

}  // namespace

// Formula layout: measuring and drawing a formula of 200 glyphs with the
// shipped glyph table. Target: at least one million glyphs per second
// through both passes.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include <string>

#include "base/geometry.h"
#include "engine/term/term.h"
#include "render/layout.h"
#include "storage/texts.h"

namespace {

using quillo::Term;
using quillo::TermPtr;

// 20 summands with fractions, powers, roots and indices: 200 glyphs.
std::string formulaText() {
  std::string text = "-";
  for (int i = 0; i < 20; ++i) {
    if (i > 0) text += i % 2 ? "-" : "+";
    text += i % 2 ? "(3*a^2-c)/(x+175)" : "#sq(y+12)*b^3*d4";
  }
  return text;
}

size_t countGlyphs(const std::string& svg) {
  size_t n = 0;
  for (size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) {
    ++n;
  }
  return n;
}

void BM_LayoutAndDraw(benchmark::State& state) {
  const TermPtr t = Term::textToTerm(formulaText());
  const quillo::Display display;
  const quillo::Texts texts;
  const quillo::RenderContext ctx{display, texts};
  std::string svg;
  size_t glyphs = 0;
  for (auto _ : state) {
    svg.clear();
    quillo::FormulaLayout layout = quillo::measureFormula(*t, 24, quillo::LayoutStyle{}, ctx);
    quillo::placeFormula(layout, quillo::Pkt(4, 30, 0, 0), ctx);
    quillo::appendSvg(svg, layout);
    benchmark::DoNotOptimize(svg.data());
    glyphs = countGlyphs(svg);
  }
  state.counters["glyphs"] = static_cast<double>(glyphs);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * glyphs));
}
BENCHMARK(BM_LayoutAndDraw);

}  // namespace

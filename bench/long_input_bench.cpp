// The page of a 10 000-character sum that asks for its value ("...=▯"), from the hand-over of
// the input line to the rebuilt page: the document re-derived, the calculation sequence worked
// out (or given up after the page's budget) and everything drawn. Target: the page's budget
// (0.5 s) plus drawing, not the 15 s of the time-out.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/drawing.h"
#include "app/world.h"
#include "bench/bench_workspace.h"
#include "engine/rules/model.h"
#include "engine/term/term.h"
#include "render/page.h"
#include "storage/texts.h"

namespace {

using quillo::Term;
using quillo::World;

constexpr size_t kLength = 10000;

// Summands joined by "+" up to the length, then "=▯" (three bytes, one character).
std::string longSum(bool fractions) {
  std::string sum;
  for (int i = 0;; ++i) {
    const std::string a = std::to_string(i % 9 + 1);
    const std::string summand = fractions ? a + "/" + std::to_string(i % 7 + 2) + "*x" : a;
    if (sum.size() + summand.size() + 1 + 2 > kLength) break;
    if (!sum.empty()) sum += '+';
    sum += summand;
  }
  return sum + "=\u25AF";
}

// A workspace of its own documents directory.
class Workspace : public quillo::bench::BenchWorkspace {
 public:
  Workspace() : BenchWorkspace("long-input") {}
};

// Argument 0: a sum of digits; 1: a sum of fractions times x, whose NORMALIZE takes longer.
void BM_PageOfLongSum(benchmark::State& state) {
  Workspace workspace;
  const quillo::TermPtr input = Term::readText(longSum(state.range(0) == 1)).term;
  if (!input) {
    state.SkipWithError("the sum does not read");
    return;
  }
  size_t bytes = 0;
  for (auto _ : state) {
    World::updateFromInputLine(input->copyTerm());
    std::string page = drawPage(World::getModel());
    bytes = page.size();
    benchmark::DoNotOptimize(page.data());
  }
  state.counters["page_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PageOfLongSum)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

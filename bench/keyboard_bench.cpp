// One key press on a 40-token input line: the editor, the line writer, the hand-over to the
// workspace and the page rebuilt. Target on one core: under 2 ms per key.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/keyboard_controller.h"
#include "bench/bench_workspace.h"
#include "engine/rules/model.h"
#include "engine/rules/world.h"
#include "render/page.h"
#include "storage/texts.h"

namespace {

using quillo::KeyboardController;
using quillo::World;

// 40 tokens, the opening bracket closed virtually; the row ends in a number so that a digit
// and a delete bring it back.
constexpr const char* kRow = "(x+2*x^2+3*x^3+4*x^4+5*x^5+6*x^6+7*x^7+1";

int32_t codeOf(char c) {
  switch (c) {
    case '+':
      return KeyboardController::kPlus;
    case '*':
      return KeyboardController::kTimes;
    case '^':
      return KeyboardController::kPower;
    case '(':
      return KeyboardController::kBracketOpen;
    case 'x':
      return KeyboardController::kA + 23;
    default:
      return KeyboardController::kDigit0 + (c - '0');
  }
}

// A workspace of its own documents directory.
class Workspace : public quillo::bench::BenchWorkspace {
 public:
  Workspace() : BenchWorkspace("keyboard") {}
};

// False, with the benchmark skipped, when the keys do not give the row.
bool typeRow(KeyboardController& kb, benchmark::State& state) {
  for (const char* c = kRow; *c; ++c) kb.keyInput(codeOf(*c));
  if (kb.rowText() != kRow || kb.expression->opCount() != 40 || kb.hinten != 1) {
    state.SkipWithError(("the keys gave " + kb.rowText()).c_str());
    return false;
  }
  return true;
}

void reportPerKey(benchmark::State& state) {
  state.SetItemsProcessed(2 * state.iterations());
  state.counters["per_key"] = benchmark::Counter(
      2, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_KeyPressToPage(benchmark::State& state) {
  Workspace workspace;
  KeyboardController kb;
  if (!typeRow(kb, state)) return;
  kb.updateMainView();
  const quillo::Display display{World::isIPad(), World::getFTextSizeWithoutFactor()};
  const quillo::Texts texts;
  const quillo::PageContext ctx{display, texts, World::engine(), World::getTermIndex()};
  size_t bytes = 0;
  for (auto _ : state) {
    kb.keyInput(KeyboardController::kDigit0 + 5);
    kb.updateMainView();
    std::string page = modelToHTML(World::getModel(), ctx);
    benchmark::DoNotOptimize(page.data());
    kb.keyInput(KeyboardController::kDelete);
    kb.updateMainView();
    page = modelToHTML(World::getModel(), ctx);
    benchmark::DoNotOptimize(page.data());
    bytes = page.size();
  }
  reportPerKey(state);
  state.counters["page_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_KeyPressToPage)->Unit(benchmark::kMicrosecond);

// The editor and the line writer alone, to tell their share from the page's.
void BM_KeyPressLineOnly(benchmark::State& state) {
  Workspace workspace;
  KeyboardController kb;
  if (!typeRow(kb, state)) return;
  for (auto _ : state) {
    kb.keyInput(KeyboardController::kDigit0 + 5);
    benchmark::DoNotOptimize(kb.data.html.data());
    kb.keyInput(KeyboardController::kDelete);
    benchmark::DoNotOptimize(kb.data.html.data());
  }
  reportPerKey(state);
}
BENCHMARK(BM_KeyPressLineOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

// Evaluation speed: terms evaluated at 10 000 values of x. Target: at least
// 20 million node evaluations per second on one core.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/term/term.h"

namespace {

using quillo::Term;
using quillo::TermPtr;

// Counts the term itself plus, recursively, its operands, so a leaf gives 1.
int countNodes(const Term& t) {
  int n = 1;
  for (const TermPtr& o : t._operands) n += countNodes(*o);
  return n;
}

std::string polynomial() {
  std::string s;
  for (int k = 0; k < 50; ++k) {
    // The first summand gets no sign, then every third one is subtracted: the text begins
    // 1*x^0+2*x^1+3*x^2-4*x^3.
    if (k) s += k % 3 ? "+" : "-";
    s += std::to_string(k % 7 + 1) + "*x^" + std::to_string(k % 6);
  }
  return s;
}

// Roots, logarithms, fractions and trigonometric functions mixed.
std::string mixed() {
  std::string s = "x";
  int k = 0;
  while (true) {
    // Both denominators stay positive for real x, so no sample divides by zero.
    const std::string next = s + (k % 4 == 0   ? "+#sq(x^2+" + std::to_string(k + 1) + ")"
                                  : k % 4 == 1 ? "-#ln(x^2+1)/(x^2+2)"
                                  : k % 4 == 2 ? "+3*#si(x)*#co(2*x)"
                                               : "+(x+1)/(x^4+" + std::to_string(k + 2) + ")");
    // The size is taken from the parsed candidate, and s keeps the last text that had at most 200
    // nodes.
    if (countNodes(*Term::textToTerm(next)) > 200) break;
    s = next;
    ++k;
  }
  return s;
}

void evaluateAt10000(benchmark::State& state, const std::string& text) {
  TermPtr t = Term::textToTerm(text);
  const int nodes = countNodes(*t);
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < 10000; ++i) {
      // x runs from -5 to 4.999; the one tree, parsed before timing starts, is reused and leaves
      // each result in _value.
      t->calculateTerm(-5 + i * 0.001, "x");
      sum += t->_value;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["nodes"] = nodes;
  // The factor 10000 must match the inner loop: 200 nodes make 2 million node evaluations per
  // iteration, so the target allows 100 ms for each.
  state.counters["node_evals/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 10000 * nodes, benchmark::Counter::kIsRate);
}

void BM_Polynomial50(benchmark::State& state) {
  evaluateAt10000(state, polynomial());
}
void BM_Mixed200(benchmark::State& state) {
  evaluateAt10000(state, mixed());
}

BENCHMARK(BM_Polynomial50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mixed200)->Unit(benchmark::kMillisecond);

}  // namespace

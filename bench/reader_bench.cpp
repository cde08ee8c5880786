// Throughput of reading and cleaning term texts, alone and with writing back. Targets: at
// least 50 MB/s of input text on one core for the 1 000 tokens and the
// longest accepted input, and no accepted input above 10 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/term/term.h"

namespace {

using quillo::Term;

// About 1 000 tokens: a polynomial-like sum of products, powers and roots.
std::string thousandTokens() {
  std::string s = "3*x^2";
  int i = 0;
  while (s.size() < 2600) {
    switch (i++ % 4) {
      case 0:
        s += "+2*a*(x-1)";
        break;
      case 1:
        s += "-#sq(x^2+1)/3";
        break;
      case 2:
        s += "+4.25*y1^3";
        break;
      default:
        s += "-(b+c)*x";
        break;
    }
  }
  return s;
}

std::string nested(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += i % 2 ? "2*(" : "x+(";
  s += "y";
  s += std::string(static_cast<size_t>(depth), ')');
  return s;
}

// The longest accepted text: 10 000 characters.
std::string longest() {
  std::string s = "x";
  while (s.size() + 4 <= 10000) s += "+x^2";
  return s;
}

void readAndWrite(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    quillo::TermPtr t = Term::textToTerm(text);
    std::string back = t->termToText();
    benchmark::DoNotOptimize(back);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Reading alone (the tree is built, cleaned and freed), beside reading and writing back.
void readOnly(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    quillo::TermPtr t = Term::textToTerm(text);
    benchmark::DoNotOptimize(t.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_ReadThousandTokens(benchmark::State& state) {
  readOnly(state, thousandTokens());
}
void BM_ReadLongest(benchmark::State& state) {
  readOnly(state, longest());
}

void BM_ThousandTokens(benchmark::State& state) {
  readAndWrite(state, thousandTokens());
}
void BM_Nested200(benchmark::State& state) {
  readAndWrite(state, nested(200));
}
void BM_Longest(benchmark::State& state) {
  readAndWrite(state, longest());
}
void BM_PowerChain(benchmark::State& state) {
  std::string s = "x";
  for (int i = 0; i < 400; ++i) s += "^x";
  readAndWrite(state, s);
}

BENCHMARK(BM_ReadThousandTokens)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadLongest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThousandTokens)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Nested200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Longest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PowerChain)->Unit(benchmark::kMicrosecond);

}  // namespace

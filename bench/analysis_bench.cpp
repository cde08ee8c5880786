// The function analysis alone (classification, derivatives, roots, extremum
// and inflexion candidates, domain), the part of a full plot before the
// sampling: a degree-4 polynomial, a rational function, and the whole
// analysis corpus (bench/analysis_corpus.tsv) once per iteration.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/analysis/fkt_analysis.h"
#include "engine/rules/catalogue.h"
#include "engine/rules/context.h"

namespace {

using quillo::Term;

void analyseText(benchmark::State& state, const std::vector<std::string>& texts) {
  quillo::Engine engine;
  engine.rules = &quillo::ruleCatalogue();
  std::vector<quillo::TermPtr> terms;
  for (const std::string& text : texts) terms.push_back(Term::textToTerm(text));
  for (auto _ : state) {
    for (const quillo::TermPtr& t : terms) {
      quillo::EngineContext cx(engine, "x");
      // A fresh computation: no condition answered before.
      engine.memo.clear();
      engine.time.resetTime();
      quillo::FktPtr f = quillo::initWithTerm(t->copyTerm(), cx);
      quillo::analyse(*f, cx);
      benchmark::DoNotOptimize(f->domain.data());
    }
  }
}

void BM_AnalysisPolynomial(benchmark::State& state) {
  analyseText(state, {"x^4-5*x^2+4"});
}
BENCHMARK(BM_AnalysisPolynomial)->Unit(benchmark::kMicrosecond);

void BM_AnalysisRational(benchmark::State& state) {
  analyseText(state, {"(x^2-1)/(x^2-4)"});
}
BENCHMARK(BM_AnalysisRational)->Unit(benchmark::kMicrosecond);

void BM_AnalysisCorpus(benchmark::State& state) {
  std::vector<std::string> texts;
  std::ifstream in(QUILLO_BENCH_ANALYSIS_CORPUS);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.rfind("# ", 0) != 0) texts.push_back(line.substr(0, line.find('\t')));
  }
  analyseText(state, texts);
  state.counters["functions"] = static_cast<double>(texts.size());
}
BENCHMARK(BM_AnalysisCorpus)->Unit(benchmark::kMillisecond);

}  // namespace

// Documents over a corpus of terms and equations (bench/corpus.txt):
// recommendations and NORMALIZE through prop. Targets on one core: median
// under 100 µs per item for the recommendations and for NORMALIZE.
// BM_NormalizeSchool runs NORMALIZE over the exercises of the school worksheet
// (bench/school_corpus.tsv), BM_SolveEq SOLVE_EQ over the equation worksheet
// (bench/equation_corpus.tsv); target there: median under 150 µs per equation.
// BM_Derive differentiates the functions of bench/function_corpus.tsv once
// (CURVE_SKETCHING); target: median under 150 µs per function.
// BM_PolyDivision divides ten fractions of polynomials step by step.
// BM_SolveSystem runs SOLVE_LIN_EQ_SYS over bench/system_corpus.tsv.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "app/world.h"
#include "bench/equation_corpus.h"
#include "bench/school_corpus.h"
#include "engine/rules/model.h"

namespace {

using quillo::Model;
using quillo::ModelPtr;
using quillo::Term;

std::vector<ModelPtr> modelsOf(const std::vector<std::string>& texts) {
  std::vector<ModelPtr> models;
  for (const std::string& text : texts) {
    if (quillo::TermPtr t = Term::textToTerm(text))
      models.push_back(Model::initModel(quillo::World::engine(), t));
  }
  return models;
}

std::vector<ModelPtr> corpusModels() {
  std::vector<std::string> texts;
  std::ifstream in(QUILLO_BENCH_CORPUS);
  for (std::string line; std::getline(in, line);) texts.push_back(line);
  return modelsOf(texts);
}

std::vector<ModelPtr> schoolModels() {
  std::vector<std::string> texts;
  for (const quillo::bench::Exercise& e :
       quillo::bench::readSchoolCorpus(QUILLO_BENCH_SCHOOL_CORPUS))
    texts.push_back(e.text);
  return modelsOf(texts);
}

std::vector<ModelPtr> equationModels() {
  std::vector<std::string> texts;
  for (const quillo::bench::Equation& e :
       quillo::bench::readEquationCorpus(QUILLO_BENCH_EQUATION_CORPUS))
    texts.push_back(e.text);
  return modelsOf(texts);
}

std::vector<ModelPtr> functionModels() {
  std::vector<std::string> texts;
  std::ifstream in(QUILLO_BENCH_FUNCTION_CORPUS);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && !line.starts_with("# ")) texts.push_back(line.substr(0, line.find('\t')));
  return modelsOf(texts);
}

template <class Work>
void perItem(benchmark::State& state, Work work, std::vector<ModelPtr> models = corpusModels()) {
  std::vector<double> micros;
  for (auto _ : state) {
    for (ModelPtr& m : models) {
      const auto start = std::chrono::steady_clock::now();
      work(*m);
      micros.push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
              .count());
    }
  }
  std::nth_element(micros.begin(), micros.begin() + static_cast<long>(micros.size() / 2),
                   micros.end());
  state.counters["items"] = static_cast<double>(models.size());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["max_us"] = *std::max_element(micros.begin(), micros.end());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(models.size()));
}

// The systems of bench/system_corpus.tsv (SYSTEM<tab>SIZE<tab>...) of one size, 2x2 or 3x3.
std::vector<ModelPtr> systemModels(int size) {
  const std::string wanted = std::to_string(size) + "x" + std::to_string(size);
  std::vector<std::string> texts;
  std::ifstream in(QUILLO_BENCH_SYSTEM_CORPUS);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("# ")) continue;
    const size_t tab1 = line.find('\t');
    const size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 != std::string::npos && line.substr(tab1 + 1, tab2 - tab1 - 1) == wanted)
      texts.push_back(line.substr(0, tab1));
  }
  return modelsOf(texts);
}

void BM_Recommendations(benchmark::State& state) {
  perItem(state, [](Model& m) { m.genModelRecommendations(quillo::World::engine()); });
}

void BM_Normalize(benchmark::State& state) {
  perItem(state, [](Model& m) {
    m.deleteAllSteps(quillo::World::engine());
    m.prop(quillo::World::engine(), "NORMALIZE");
  });
}

void BM_NormalizeSchool(benchmark::State& state) {
  perItem(
      state,
      [](Model& m) {
        m.deleteAllSteps(quillo::World::engine());
        m.prop(quillo::World::engine(), "NORMALIZE");
      },
      schoolModels());
}

void BM_SolveEq(benchmark::State& state) {
  perItem(
      state,
      [](Model& m) {
        m.deleteAllSteps(quillo::World::engine());
        m.prop(quillo::World::engine(), "SOLVE_EQ");
      },
      equationModels());
}

// SOLVE_LIN_EQ_SYS over the systems worksheet, 2x2 and 3x3 apart; targets:
// median under 200 µs (2x2) and 500 µs (3x3) per system.
void BM_SolveSystem(benchmark::State& state) {
  perItem(
      state,
      [](Model& m) {
        m.deleteAllSteps(quillo::World::engine());
        m.prop(quillo::World::engine(), "SOLVE_LIN_EQ_SYS");
      },
      systemModels(static_cast<int>(state.range(0))));
}

void BM_Derive(benchmark::State& state) {
  perItem(
      state,
      [](Model& m) {
        m.deleteAllSteps(quillo::World::engine());
        m.prop(quillo::World::engine(), "CURVE_SKETCHING");
      },
      functionModels());
}

BENCHMARK(BM_Recommendations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Normalize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NormalizeSchool)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolveEq)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolveSystem)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Derive)->Unit(benchmark::kMillisecond);

// POLY_DIVISION, every row recorded, over long divisions of a school book.
void BM_PolyDivision(benchmark::State& state) {
  perItem(
      state,
      [](Model& m) {
        m.deleteAllSteps(quillo::World::engine());
        m.prop(quillo::World::engine(), "POLY_DIVISION");
      },
      modelsOf({"(x^3-1)/(x-1)", "(x^2+3*x+2)/(x+1)", "(x^2+1)/(x-1)", "(x^4-16)/(x-2)",
                "(2*x^3+3*x-4)/(2*x^2+1)", "(x^5+x^2)/(x^2+x+1)", "(6*x^2+5*x+1)/(2*x+1)",
                "(x^3-6*x^2+11*x-6)/(x-3)", "(4*x^4-x^2+2)/(2*x^2-x)", "(x^3+1)/(x+1)"}));
}
BENCHMARK(BM_PolyDivision)->Unit(benchmark::kMillisecond);

}  // namespace

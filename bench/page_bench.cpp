// The solution page of a document with a 20-step solution, every step
// unfolded with a formula in its body. Target: under 2 ms per page.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include <string>

#include "app/world.h"
#include "engine/rules/model.h"
#include "engine/rules/step.h"
#include "render/page.h"
#include "storage/texts.h"

namespace {

using quillo::Model;
using quillo::ModelPtr;
using quillo::Step;
using quillo::Term;

// The index shifts the numbers, so neighbouring steps show different formulas: i=0 reads
// (x+2)^2-3*x/(x+1)=2*#sq(x), i=1 has 3 in both places.
quillo::TermPtr term(int i) {
  const std::string n = std::to_string(i + 2);
  return Term::readText("(x+" + n + ")^2-3*x/(x+1)=" + n + "*#sq(x)").term;
}

// Builds the step tree by hand, with no rule applied, so the page's input does not depend on what
// a rule would record.
ModelPtr twentySteps() {
  ModelPtr model = Model::initModel(quillo::World::engine(), term(0));
  Step& root = *model->step;
  for (int i = 0; i < 20; ++i) {
    auto step = std::make_unique<Step>();
    step->stepId = std::to_string(100 + i);
    step->choice = "NORMALIZE";
    step->show = true;
    step->startTermNr = 0;
    step->subSteps.emplace_back(term(i));
    step->subSteps.emplace_back(term(i)->copyTerm());
    step->subSteps.emplace_back(term(i + 1));
    root.subSteps.emplace_back(std::move(step));
    // The result follows its step in the root and has the text the next step starts from: step 0
    // leads from term(0) to term(1), step 1 from term(1) to term(2).
    root.subSteps.emplace_back(term(i + 1));
  }
  root.subSteps.emplace_back(std::string("INFO_TIME__0.125"));
  return model;
}

void BM_PageOfTwentySteps(benchmark::State& state) {
  // The document and the context are built once, before the loop, so that only modelToHTML is
  // timed.
  ModelPtr model = twentySteps();
  const quillo::Display display;
  const quillo::Texts texts;
  quillo::Engine engine;
  const quillo::PageContext ctx{display, texts, engine};
  size_t bytes = 0;
  for (auto _ : state) {
    std::string page = quillo::modelToHTML(*model, ctx);
    bytes = page.size();
    benchmark::DoNotOptimize(page);
  }
  state.counters["page_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PageOfTwentySteps)->Unit(benchmark::kMicrosecond);

}  // namespace

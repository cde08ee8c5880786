// The documents drawer with 10 000 documents: the answer of the bar's documents button, as the
// server sends it (the list drawn and written as JSON), and the rows asked for while scrolling
// half-way down. Target: under 200 ms, answer included.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/main_view_controller.h"
#include "app/view_action.h"
#include "app/world.h"
#include "bench/bench_workspace.h"
#include "engine/rules/catalogue.h"
#include "engine/rules/model.h"
#include "engine/rules/rule.h"
#include "engine/term/term.h"
#include "storage/io.h"

namespace {

using quillo::World;

constexpr int kDocuments = 10000;

// Distinct documents of a few shapes: terms, equations, fractions and systems.
std::string documentText(int i) {
  const std::string n = std::to_string(i);
  switch (i % 4) {
    case 0:
      return "3*x^2+" + n + "*x-7";
    case 1:
      return "(x+" + n + ")^2=4*x";
    case 2:
      return n + "/(x+1)+1/2";
    default:
      return "x+y=" + n + "_x-y=1";
  }
}

// A workspace of its own documents directory holding the documents, with the main view.
class Workspace {
 public:
  Workspace()
      : workspace_("documents",
                   [] {
                     // Written as one documents file and read at the start, as a user's would be:
                     // adding them one by one would save the whole list after each.
                     quillo::initRules();
                     std::string file;
                     for (int i = 0; i < kDocuments; ++i) {
                       file +=
                           quillo::Model::initModel(quillo::World::engine(),
                                                    quillo::Term::readText(documentText(i)).term)
                               ->modelToXML();
                       file += '\n';
                     }
                     quillo::World::files().storePersistent("MODELS", file);
                   }),
        main_(std::make_unique<quillo::MainViewController>()) {
    main_->load();
  }
  ~Workspace() { main_.reset(); }
  quillo::MainViewController& main() { return *main_; }

 private:
  quillo::bench::BenchWorkspace workspace_;
  std::unique_ptr<quillo::MainViewController> main_;
};

void BM_DocumentsDrawerOf10000(benchmark::State& state) {
  Workspace workspace;
  if (World::getModels().size() != kDocuments) {
    state.SkipWithError("the documents did not read");
    return;
  }
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string answer = quillo::toJSON(workspace.main().showDocuments());
    bytes = answer.size();
    benchmark::DoNotOptimize(answer.data());
  }
  state.counters["answer_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_DocumentsDrawerOf10000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_DocumentsRowsHalfWayDown(benchmark::State& state) {
  Workspace workspace;
  workspace.main().showDocuments();
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string answer = quillo::toJSON(workspace.main().documents().showRows(
        kDocuments / 2, quillo::DocumentsController::kWindowRows));
    bytes = answer.size();
    benchmark::DoNotOptimize(answer.data());
  }
  state.counters["answer_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_DocumentsRowsHalfWayDown)->Unit(benchmark::kMillisecond);

}  // namespace

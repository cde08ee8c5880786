// One tutor exercise of each topic, as the tutor draws it: a template filled in, prepared and
// solved through the engine, three wrong answers normalised, attempts that fail drawn again.
// Target on one core: median under 2 ms per exercise for every topic. The counter `attempts`
// is the mean number of attempts an exercise took.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/rules/catalogue.h"
#include "storage/io.h"
#include "tutor/generate.h"
#include "tutor/topics.h"

namespace {

using quillo::Engine;
using quillo::Exercise;
using quillo::ExerciseSource;
using quillo::Random;
using quillo::Template;

const std::vector<Template>& templates() {
  static const std::vector<Template> loaded = [] {
    auto text = quillo::IO::readText(std::filesystem::path(QUILLO_BENCH_SOURCE_RESOURCES) /
                                     "templates.xml");
    return Template::xmlToTemplates(text.value_or(""));
  }();
  return loaded;
}

void BM_GenExercise(benchmark::State& state) {
  const std::string topic = quillo::topicFileName(static_cast<int>(state.range(0)));
  state.SetLabel(topic);
  Engine engine;
  engine.rules = &quillo::ruleCatalogue();
  engine.random.seed(2);
  Random random(1);
  ExerciseSource source{engine, templates(), random, [] { return int32_t{0}; }};
  int64_t attempts = 0;
  int64_t failures = 0;
  for (auto _ : state) {
    std::optional<Exercise> exercise;
    for (int i = 0; i < 50 && !exercise; ++i) {
      exercise = quillo::genExercise(topic, source);
      ++attempts;
    }
    if (!exercise) ++failures;
    benchmark::DoNotOptimize(exercise);
  }
  state.counters["attempts"] =
      benchmark::Counter(static_cast<double>(attempts), benchmark::Counter::kAvgIterations);
  if (failures > 0) state.SkipWithError("a topic gave no exercise in 50 attempts");
}
BENCHMARK(BM_GenExercise)->DenseRange(0, quillo::kTopicCount - 1)->Unit(benchmark::kMicrosecond);

}  // namespace

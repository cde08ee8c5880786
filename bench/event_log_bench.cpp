// One event appended to the local event log, in a fresh documents directory.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/app_state.h"
#include "app/event_log.h"

namespace {

void BM_LogEvent(benchmark::State& state) {
  std::string pattern = (std::filesystem::temp_directory_path() / "quillo-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    state.SkipWithError("no temporary directory");
    return;
  }
  quillo::appState().files = quillo::DataFiles({pattern, std::nullopt});
  for (auto _ : state) benchmark::DoNotOptimize(quillo::EventLog::logEvent("GUI_Documents"));
  quillo::resetForTests();
  std::filesystem::remove_all(pattern);
}
BENCHMARK(BM_LogEvent);

}  // namespace

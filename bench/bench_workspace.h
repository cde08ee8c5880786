// A world over a documents directory of its own for one benchmark, with the resources the
// page needs; removed again at the end.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/app_state.h"
#include "app/world.h"

namespace quillo::bench {

class BenchWorkspace {
 public:
  // `prepare` runs once the directories are set, before the world starts (stored files).
  explicit BenchWorkspace(const std::string& name, const std::function<void()>& prepare = {})
      : dir_(std::filesystem::temp_directory_path() /
             ("quillo-" + name + "-bench-" + std::to_string(getpid()))) {
    std::filesystem::remove_all(dir_);
    appState().files = DataFiles({dir_, QUILLO_BENCH_BUILD_RESOURCES});
    if (prepare) prepare();
    World::initWorld();
    World::setLanguage(1);
  }
  BenchWorkspace(const BenchWorkspace&) = delete;
  BenchWorkspace& operator=(const BenchWorkspace&) = delete;
  ~BenchWorkspace() {
    resetForTests();
    std::filesystem::remove_all(dir_);
  }

 private:
  std::filesystem::path dir_;
};

}  // namespace quillo::bench

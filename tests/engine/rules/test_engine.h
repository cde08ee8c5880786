// An engine of a test's own: the catalogue's rules (or the test's own book)
// and a seeded random source, so that no case sees what another left behind.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "engine/rules/catalogue.h"
#include "engine/rules/context.h"

namespace quillo::testing {

struct TestEngine {
  explicit TestEngine(std::string unknown = "x", uint32_t seed = 1,
                      const RuleBook* rules = &ruleCatalogue())
      : cx(engine, std::move(unknown)) {
    engine.rules = rules;
    engine.random.seed(seed);
  }
  TestEngine(const TestEngine&) = delete;
  TestEngine& operator=(const TestEngine&) = delete;

  Engine engine;
  EngineContext cx;
};

}  // namespace quillo::testing

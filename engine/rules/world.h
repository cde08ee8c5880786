// Process-wide state of the engine, reached through class-level operations:
// the unknown, the current line, the time-out clock, the bug store and the
// user's preferences.
#pragma once

#include <optional>
#include <string>

namespace quillo {

class World {
 public:
  World() = delete;

  // Back to the state of a fresh start; for tests.
  static void reset();

  // --- The unknown ---------------------------------------------------------
  static void setTempUnknown(std::optional<std::string> name);
  // The temporary unknown when set, else the unknown of the current document.
  static const std::string& getUnknown();
};

}  // namespace quillo

// The engine context held by World.
#include "engine/rules/world.h"

namespace quillo {

namespace {

struct State {
  std::optional<std::string> tempUnknown;
};

State& state() {
  static State s;
  return s;
}

const std::string kDefaultUnknown = "x";

}  // namespace

void World::reset() { state() = State{}; }

void World::setTempUnknown(std::optional<std::string> name) { state().tempUnknown = std::move(name); }

const std::string& World::getUnknown() {
  if (state().tempUnknown) return *state().tempUnknown;
  // There are no documents yet; until the workspace holds them, the unknown
  // of the current document is "x".
  return kDefaultUnknown;
}

}  // namespace quillo

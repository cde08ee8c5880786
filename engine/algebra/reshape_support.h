// What the reshaping rules share: nested runs of named rules.
#pragma once

#include <string_view>

#include "engine/rules/binding.h"

namespace quillo::reshape {

// Runs the named rule of the context's book on the term in place (level 2,
// context change, not shown); true when the term changed.
bool runRule(Term& t, std::string_view rule, Step* step, EngineContext& cx);

}  // namespace quillo::reshape

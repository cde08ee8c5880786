// quillo solve on a function of the unknown: its derivative step by step.
#pragma once

#include "cli/engine_commands.h"
#include "engine/rules/model.h"

namespace quillo::cli {

// A term without "=" in some variable, a function term, or y = f(x).
bool isFunctionTerm(const Term& member);

// CURVE_SKETCHING on the model's function, twice with `second`: the steps as
// by apply, then "solution: TEXT" with the derivative. -1 when the term is
// no function (the caller solves it as an equation), else the exit status.
int solveFunction(Model& model, bool second, Io& io);

}  // namespace quillo::cli

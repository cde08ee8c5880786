// quillo solve: the short form of applying the solver to an equation.
#pragma once

#include <string>
#include <vector>

#include "cli/engine_commands.h"

namespace quillo::cli {

// SOLVE_EQ on one equation: the steps as by apply, then one line
// "solution: TEXT KEY" per final member; SOLVE_LIN_EQ_SYS on a system, with
// one line "solution: TEXT CODES" per member; a function is differentiated
// instead (solve_function.h), with "--second" twice. Exits 1 when the term
// has nothing to solve.
int solveCommand(const std::vector<std::string>& args, Io& io);

}  // namespace quillo::cli

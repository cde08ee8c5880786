// quillo plot: the function types, special points and graphs of a term's
// plot, or the whole plot as JSON.
#pragma once

#include <string>
#include <vector>

#include "cli/engine_commands.h"

namespace quillo::cli {

// "function: TEXT TYPE [GRADE]" per function, "point: TYPE X Y" per point
// and type sorted by x, "graph: N samples from X0 to X1" per graph (the
// intersections as "graph: N intersections ..."), then "box: ..." ; with
// --json the plot as JSON. --fast samples evenly from -π to π. Exits 1 when
// the term cannot be read, is in error or has nothing to draw.
int plotCommand(const std::vector<std::string>& args, Io& io);

}  // namespace quillo::cli

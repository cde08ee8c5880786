// A Plot as JSON, for the graph view and for tests: the box, the factors,
// the functions, the special points and every graph with its points.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/analysis/plot.h"

namespace quillo {

// The keys of the point types a point carries, in this order: "Y_AXIS",
// "ROOT", "MAX", "MIN", "INFLEXION", "ASYMPTOTE", "INTERSECTION",
// "GAP_START", "GAP_END".
std::vector<const char*> pktTypeKeys(int32_t types);
// A pole has no y; a point whose slope alone is undefined (√x at 0) has one.
bool pktHasY(const Pkt& p);
// The keys of the point as the plot shows it: those of the types that need a
// y value (all but ASYMPTOTE, GAP_START and GAP_END) only where it has one,
// so that 1/x has no y-axis point.
std::vector<const char*> pktShownKeys(const Pkt& p);

// Numbers that are not finite or undefined (kErrorValue), and the y of a
// pole, are null.
std::string plotToJson(const Plot& plot);

}  // namespace quillo

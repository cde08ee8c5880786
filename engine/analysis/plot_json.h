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

// Numbers that are not finite or undefined (kErrorValue), and the y of a
// pole, are null.
std::string plotToJson(const Plot& plot);

}  // namespace quillo

// Poles the analysis did not report: two defined neighbours of a graph whose
// chord does not fit their slopes, or whose slopes turn, are searched for an
// undefined point, which then splits the polyline, so that a drawing never
// joins two branches.
#pragma once

#include "engine/analysis/plot.h"

namespace quillo {

// Inserts, between neighbours that are both defined, the first undefined
// sample a bisection finds; a smooth stretch is left as it is.
void splitJumps(Fkt& fkt, Graph& graph, EngineContext& cx);

}  // namespace quillo

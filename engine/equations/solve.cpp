// The solving strategies (solve.h).
#include "engine/equations/solve.h"

// Side operations of equations (sides.h).
#include "engine/equations/sides.h"

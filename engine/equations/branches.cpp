// Reducing to factors and applying the inverse function (branches.h).
#include "engine/equations/branches.h"

// Side operations of equations.
#include "engine/equations/sides.h"

#include <gtest/gtest.h>

// The solution check (probe.h).
#include "engine/equations/probe.h"

// How far rounding can have taken a calculated value from the exact value of its term: the
// self-check compares two calculated sides, and large summands that cancel or a root that
// cancels against a tangent leave more noise than any fixed share of the value.
#pragma once

#include "engine/term/term.h"

namespace quillo {

// A bound of the difference between the value calculateTerm left in `evaluated` and the
// exact value of the term, carried up from the numbers through every operation. Infinite
// where the evaluation cannot bound it: a logarithm of what may be 0, a tangent that may
// be at its pole, a part without a value.
double roundingBound(const Term& evaluated);

}  // namespace quillo

// The common factor of the summands of a sum: the gcd of the integer
// coefficients and every basis found in all summands with its smallest
// exponent. Reducing and adding fractions share it.
#pragma once

#include "engine/term/term.h"

namespace quillo {

class EngineContext;

// The factors of a term in product form: x*y*x -> [x^2, y], a/b -> [a, b^(-1)].
TermList genProdForm(const Term& t, EngineContext& cx);
// The common factor of the summands (one factor only unless `complete`), or
// none when it is 1. With a step the search is recorded as "ALG_GGT".
TermPtr computeGGT(const Term& sum, Step* step, bool complete, EngineContext& cx);

}  // namespace quillo

// Terms, equations and linear systems in the input syntax, built from fuzz bytes: every
// input gives a text the reader accepts, so the fuzzer spends its time in the engine.
#pragma once

#include <string>

#include "fuzz/fuzz_support.h"

namespace quillo::fuzz {

// A term in x, a, b, y, π and e of at most `depth` levels.
std::string generateTerm(Bytes& bytes, int depth);
// A term in x alone: what has solutions to check.
std::string generateTermInX(Bytes& bytes, int depth);
// Two or three equations, each a sum of small multiples of x, y and z with a constant, some
// with a generated term added.
std::string generateSystem(Bytes& bytes);

}  // namespace quillo::fuzz

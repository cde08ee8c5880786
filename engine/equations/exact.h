// Exact arithmetic on terms of integers and binary decimals: sums, products, fractions and whole
// powers evaluated as fractions of integers, for checks that must not round.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/term/term.h"

namespace quillo {

// A reduced fraction with a positive denominator.
struct Rational {
  int64_t num = 0;
  int64_t den = 1;
  bool operator==(const Rational&) const = default;
};

// The exact value of a term built of integers with sums, products, fractions and whole
// powers, none of its nodes marked; none for anything else (variables, roots, a zero
// denominator) and for terms whose numbers grow large enough that the rules might round or
// overflow on the way: 2/3+1/6 -> 5/6, but not 10^12. Decimals count where the term and
// every part of it are binary fractions, which doubles hold exactly: 0.5+1/4 -> 3/4, but
// not 0.1+1 nor 0.5/3.
std::optional<Rational> exactValue(const Term& t);

// Whether the two sides of an equation of such terms are exactly equal; none when
// one side has no exact value.
std::optional<bool> sidesExactlyEqual(const Term& equation);

}  // namespace quillo

// Fractions: reducing by the common factor of numerator and denominator,
// and adding the summands of a sum over the least common multiple of their
// denominators. Both show their side calculation ("ALG_GGT", "ALG_KGV").
// A denominator that is zero for every value is left alone, so that the
// division by zero stays visible.
#pragma once

#include "engine/rules/binding.h"
#include "engine/term/term.h"

namespace quillo {

// 6x/(9x^2) -> 2/(3x)
bool conditionFracReduce(const Term& t, int level, EngineContext& cx);
TermPtr actionFracReduce(Term& t, Step* step, EngineContext& cx);
// 1/2 + 1/3 -> (3 + 2)/6
bool conditionFracAdd(const Term& t, int level, EngineContext& cx);
TermPtr actionFracAdd(Term& t, Step* step, EngineContext& cx);

inline constexpr RuleWord kFractionWords[] = {
    {"FracReduce", conditionFracReduce, actionFracReduce, "(6*x)/(9*x^2)"},
    {"FracAdd", conditionFracAdd, actionFracAdd, "1/2+1/3"},
};

// The term divided by a factor of it: 6x^2 by 3x -> 2x. Integers are
// cancelled by their gcd, other factors by basis and exponent.
TermPtr computeRes(const Term& t, const Term& divisor, EngineContext& cx);
// The least common multiple of the operands of a list of denominators; with
// a step, recorded as "ALG_KGV" when there are several.
TermPtr computeKGV(const Term& denominators, Step* step, EngineContext& cx);
// Removes every integer-valued element from the list.
void reduceGGTNumberOf(TermList& list);
// No operand of the list after `index` equals the term, signs ignored.
bool isUnique(const Term& list, const Term& term, int index);
// Zero at every sample point, as x-x or 2-2.
bool isIdenticallyZero(const Term& t);
// The same, remembered for the computation by the term's written form.
bool isIdenticallyZero(const Term& t, EngineContext& cx);
// Somewhere in the term a denominator is identically zero, as in 1/(2-2).
bool hasDivisionByZero(const Term& t);

}  // namespace quillo

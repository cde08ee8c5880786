// Turning the computable parts of a term into numbers: one level of numeric
// evaluation, merging the numbers of a sum, product or power, and the prime
// factors of an integer.
#pragma once

#include <string_view>

#include "engine/rules/binding.h"
#include "engine/term/term.h"

namespace quillo {

// π -> 3.14159265359, 2*3 -> 6, 1/3 -> 0.333333333333, #sq(2) -> 1.414213562373
bool conditionCalculate(const Term& t, int level, EngineContext& cx);
TermPtr actionCalculate(Term& t, Step* step, EngineContext& cx);
// 3+x+4 -> x+7, 3*x*4 -> 12*x, 2^10 -> 1024
bool conditionMergeNumbers(const Term& t, int level, EngineContext& cx);
TermPtr actionMergeNumbers(Term& t, Step* step, EngineContext& cx);
// 12 -> 2^2*3
bool conditionPrimeFactorization(const Term& t, int level, EngineContext& cx);
TermPtr actionPrimeFactorization(Term& t, Step* step, EngineContext& cx);

inline constexpr RuleWord kCalculateWords[] = {
    {"Calculate", conditionCalculate, actionCalculate, "2*3"},
    {"MergeNumbers", conditionMergeNumbers, actionMergeNumbers, "3+x+4"},
    {"PrimeFactorization", conditionPrimeFactorization, actionPrimeFactorization, "12"},
};

// The operands of a sum or product that are numbers, π or e: 2+x+π -> 2.
int getCalculatableOpCount(const Term& t);
// 3+x+4 -> 7+x, 2*(3+x)*y -> (2*3+2*x)*y; the term itself when nothing is
// computed, or with an error when the value overflows.
TermPtr calcSumProd(Term& t, std::string_view unknown);
// x/(4*y) -> (0.25*x)/y
TermPtr calcFraction(Term& t, std::string_view unknown);

}  // namespace quillo

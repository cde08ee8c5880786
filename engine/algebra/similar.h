// Flattening nested structures of one kind that the trivial pass leaves: a
// negative sum inside a sum, fractions inside products and fractions, and a
// power of a power.
#pragma once

#include "engine/rules/binding.h"

namespace quillo {

// a-(b-c) -> a-b+c
bool conditionSimilarSumMinus(const Term& t, int level, EngineContext& cx);
TermPtr actionSimilarSumMinus(Term& t, Step* step, EngineContext& cx);
// a*(b/c)*d -> (a*b*d)/c
bool conditionSimilarProdFrac(const Term& t, int level, EngineContext& cx);
TermPtr actionSimilarProdFrac(Term& t, Step* step, EngineContext& cx);
// a/(b/c) -> a*(c/b)
bool conditionSimilarFracNenner(const Term& t, int level, EngineContext& cx);
TermPtr actionSimilarFracNenner(Term& t, Step* step, EngineContext& cx);
// (a/b)/c -> a/(b*c)
bool conditionSimilarFracZaehler(const Term& t, int level, EngineContext& cx);
TermPtr actionSimilarFracZaehler(Term& t, Step* step, EngineContext& cx);
// (a^b)^c -> a^(b*c) where that holds for every real a: (x^2)^3, not (x^2)^(1/2)
bool conditionSimilarPow(const Term& t, int level, EngineContext& cx);
TermPtr actionSimilarPow(Term& t, Step* step, EngineContext& cx);

inline constexpr RuleWord kSimilarWords[] = {
    {"SimilarSumMinus", conditionSimilarSumMinus, actionSimilarSumMinus, "a-(b-c)"},
    {"SimilarProdFrac", conditionSimilarProdFrac, actionSimilarProdFrac, "a*(b/c)*d"},
    {"SimilarFracNenner", conditionSimilarFracNenner, actionSimilarFracNenner, "a/(b/c)"},
    {"SimilarFracZaehler", conditionSimilarFracZaehler, actionSimilarFracZaehler, "(a/b)/c"},
    {"SimilarPow", conditionSimilarPow, actionSimilarPow, "(a^b)^2"},
};

}  // namespace quillo

// Moving minus signs to where the other rules expect them: into the summands
// of a sum, out of factors and fraction parts, out of powers.
#pragma once

#include "engine/rules/binding.h"

namespace quillo {

// -(a - b) -> -a + b
bool conditionSignSum(const Term& t, int level, EngineContext& cx);
TermPtr actionSignSum(Term& t, Step* step, EngineContext& cx);
// (-a)*(-b)*c -> a*b*c, (-a)/b -> -(a/b)
bool conditionSignProdFrac(const Term& t, int level, EngineContext& cx);
TermPtr actionSignProdFrac(Term& t, Step* step, EngineContext& cx);
// (-x)^3 -> -(x^3), (-2)^4 -> 2^4
bool conditionSignPower(const Term& t, int level, EngineContext& cx);
TermPtr actionSignPower(Term& t, Step* step, EngineContext& cx);

inline constexpr RuleWord kSignWords[] = {
    {"SignSum", conditionSignSum, actionSignSum, "-(a-b)"},
    {"SignProdFrac", conditionSignProdFrac, actionSignProdFrac, "(-a)*(-b)"},
    {"SignPower", conditionSignPower, actionSignPower, "(-x)^3"},
};

}  // namespace quillo

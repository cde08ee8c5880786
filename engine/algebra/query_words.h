// Condition words that only ask the term a question: rules such as
// CURVE_SKETCHING apply their sub-rules only where it holds.
#pragma once

#include "engine/rules/binding.h"

namespace quillo {

// y = x^2 is a function of x; so is x^2, but not y = y^2
bool conditionIsFunctionOfX(const Term& t, int level, EngineContext& cx);

inline constexpr RuleWord kQueryWords[] = {
    {"IsFunctionOfX", conditionIsFunctionOfX, nullptr, "y=x^2"},
};

}  // namespace quillo

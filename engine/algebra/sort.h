// The fixed order of summands and factors: every term has a sort key, keys
// decide which of two terms comes first, and Sort rebuilds a sum or product in
// that order.
#pragma once

#include <string>
#include <string_view>

#include "engine/rules/binding.h"
#include "engine/term/term.h"

namespace quillo {

// x + 1 + x^2 -> x^2 + x + 1, x*2 -> 2*x
bool conditionSort(const Term& t, int level, EngineContext& cx);
TermPtr actionSort(Term& t, Step* step, EngineContext& cx);

inline constexpr RuleWord kSortWords[] = {
    {"Sort", conditionSort, actionSort, "x+1+x^2"},
};

// The sort key, built once and kept in the term's _sort:
// 1 -> 0.693, x^2 -> x|1.099, 3*x -> x|1.000|1.386
const std::string& getPrio(const Term& t, bool flag);
// In a sum: x^2 before x before 1, a before b, y before x.
bool hasPrio(const Term& t, const Term& other, TermType superType);
// a, b -> true; a, x -> false; a, a^2 -> false
bool isBothParameter(std::string_view aPrio, std::string_view bPrio);
// x^2 into x + 1 -> x^2 + x + 1; a into 2*x -> 2*a*x
void sortIn(Term& t, TermPtr term);

}  // namespace quillo

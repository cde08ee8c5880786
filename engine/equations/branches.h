// The strategies that split an equation into the branches of its solutions:
// a product equal to 0 becomes one equation per factor, and the inverse
// function is applied to both sides (with a second, negative branch for even
// roots).
#pragma once

#include "engine/rules/binding.h"
#include "engine/term/term.h"

namespace quillo {

// x*(x+4) = 0 -> x = 0 _ x+4 = 0
bool conditionSolveEqReduceToFactors(const Term& t, int level, EngineContext& cx);
TermPtr actionSolveEqReduceToFactors(Term& t, Step* step, EngineContext& cx);
// (x+2)^2 = 1 -> x1+2 = 1 _ x2+2 = -1, 2^x = 8 -> ln(2)*x = ln(8)
bool conditionSolveEqApplyUF(const Term& t, int level, EngineContext& cx);
TermPtr actionSolveEqApplyUF(Term& t, Step* step, EngineContext& cx);

inline constexpr RuleWord kBranchWords[] = {
    {"SolveEqReduceToFactors", conditionSolveEqReduceToFactors, actionSolveEqReduceToFactors,
     "x*(x+4)=0"},
    {"SolveEqApplyUF", conditionSolveEqApplyUF, actionSolveEqApplyUF, "x^2=4"},
};

// Gives every occurrence of the unknown the index `index` (a variable named
// by a digit), in place: x+2 = 1 with "1" -> x1+2 = 1.
void setUnknownIndex(Term& t, const TermPtr& index, std::string_view unknown);

}  // namespace quillo

// Polynomials in the unknown as terms: whether a term is one, multiplying
// out every product of a sum in the unknown, collecting the summands of one
// degree, and long division of a fraction step by step
// ("POLY_DIVISION_DIVIDER" side steps).
#pragma once

#include "engine/rules/binding.h"
#include "engine/term/term.h"

namespace quillo {

// x^2 + 1 is a polynomial in x of degree 2; 3 and 1/x are none
bool conditionIsPolynom(const Term& t, int level, EngineContext& cx);
// x*(x+1) + (x-1)^2 -> x^2 + x + x^2 - 2x + 1
bool conditionPolyExpand(const Term& t, int level, EngineContext& cx);
TermPtr actionPolyExpand(Term& t, Step* step, EngineContext& cx);
// 3x + 2 + 5x -> (3x + 5x) + 2 -> 8x + 2
bool conditionPolyGroup(const Term& t, int level, EngineContext& cx);
TermPtr actionPolyGroup(Term& t, Step* step, EngineContext& cx);
// (x^2 + 1)/(x - 1) -> x + 1 + 2/(x - 1)
bool conditionPolyDivision(const Term& t, int level, EngineContext& cx);
TermPtr actionPolyDivision(Term& t, Step* step, EngineContext& cx);

inline constexpr RuleWord kPolyWords[] = {
    {"IsPolynom", conditionIsPolynom, nullptr, "x^2+1"},
    {"PolyExpand", conditionPolyExpand, actionPolyExpand, "x*(x+1)+(x-1)^2"},
    {"PolyGroup", conditionPolyGroup, actionPolyGroup, "3*x+2+5*x"},
    {"PolyDivision", conditionPolyDivision, actionPolyDivision, "(x^2+1)/(x-1)"},
};

// One row of a long division: the next quotient term, the leading term of
// `dividend` over that of `divisor`; `dividend` becomes the remainder
// dividend - quotient * divisor. With a step, the quotient is worked out in
// a "POLY_DIVISION_DIVIDER" side step and the row is recorded.
TermPtr polyDiv(Term& dividend, const Term& divisor, Step* step, EngineContext& cx);

}  // namespace quillo

// Moving terms between the two sides of an equation, and applying one
// operation to both sides; the questions the strategies ask an equation
// before they change it.
#pragma once

#include <string_view>

#include "engine/term/term.h"

namespace quillo {

// --- Side operations ------------------------------------------------------------
// The operation type is the type of the node that joins a side with the terms
// arriving on it: Sum when summands move, Product when factors move (and
// Fraction for toBothSides). A moving list holds the arriving terms, already
// inverted (summands with the opposite sign, denominators as they are); the
// terms leaving a side carry their `flag`.

// The side without its flagged operands, under a node of `opType` whose first
// operand is the neutral element (0 or 1): 3 leaving 3 + x -> 0 + (x).
TermPtr newSide(const Term& side, TermType opType, const TermList& toOtherSide);
// The equation with `toLeft` joined to the left and `toRight` to the right,
// each leaving the other side. With a step, the form with the arriving terms
// added (highlighted) on both sides is recorded first:
// 2x + 3 - 3 - x = x + 5 - 3 - x, then 2x - x = 5 - 3.
TermPtr toTheOtherSide(const Term& eq, Step* step, TermType opType, const TermList& toLeft,
                       const TermList& toRight);
// Both sides joined with `toBoth` by `opType`; a factor is multiplied into
// each summand of a sum: x + 1 = 3 by 2 -> x*2 + 1*2 = 3*2.
TermPtr toBothSides(const Term& eq, Step* step, TermType opType, const Term& toBoth);

// --- Questions ----------------------------------------------------------------
// A side is a fraction in the unknown: (x+1)/x = 3.
bool isEqCrossMultiply(const Term& eq, std::string_view unknown);
// Something is to move: a constant on the left or the unknown on the right
// (x + 1 = 2, 3 = x; not x = 5 or 2x = 0).
bool isEqSeparate(const Term& eq, std::string_view unknown);
// A sum with a fraction whose denominator holds the unknown: 1/x + 1.
bool isSumXFraction(const Term& t, std::string_view unknown);
// A product or a positive integer power equal to 0: x*(x-1) = 0, x^2 = 0.
bool isEqReduceToFactors(const Term& eq, std::string_view unknown);
// An inverse function undoes the left side: x^2 = 4, 2^x = 8, #sq(x) = 3,
// #ln(x) = 2, with a constant right side.
bool isEqApplyUF(const Term& t, std::string_view unknown);
// A product, fraction or power of a sum in the unknown to multiply out; an
// equation with a side 0 only inside its sides' sums.
bool isExpand(const Term& t, std::string_view unknown);
// Two summands share a grade of at least 1: x^2 + 2x + 3x.
bool isPolyGroup(const Term& t, std::string_view unknown);
// The leading coefficient is not yet 1: 2x^2 + 4x, -x.
bool isPolyNorm(const Term& t, std::string_view unknown);
// x^2 + bx with b present: the square can be completed.
bool isCompleteSquare(const Term& t, std::string_view unknown);

}  // namespace quillo

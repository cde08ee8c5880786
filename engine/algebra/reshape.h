// Rewriting powers, roots and logarithms into shapes the other rules work
// on: negative exponents, powers of products and fractions, roots as powers,
// squares out of roots, split logarithms, exponent and logarithm cancelling,
// a variable exponent over base e, and sin^2 + cos^2 = 1.
//
// A power of a power, or a root of a power, is only joined where that holds
// for every real basis: with no absolute value among the term types,
// sqrt(x^2) must stay as it is.
#pragma once

#include "engine/rules/binding.h"

namespace quillo {

// x^(-2) -> 1/x^2
bool conditionReshapeExpMinus(const Term& t, int level, EngineContext& cx);
TermPtr actionReshapeExpMinus(Term& t, Step* step, EngineContext& cx);
// (sqrt(a))^4 -> a^2, sqrt(x^3) -> x^(3/2)
bool conditionReshapeSqrtPow(const Term& t, int level, EngineContext& cx);
TermPtr actionReshapeSqrtPow(Term& t, Step* step, EngineContext& cx);
// (2*x)^3 -> 8*x^3
bool conditionReshapeProdPow(const Term& t, int level, EngineContext& cx);
TermPtr actionReshapeProdPow(Term& t, Step* step, EngineContext& cx);
// (a/b)^2 -> a^2/b^2, sqrt(4/9) -> sqrt(4)/sqrt(9)
bool conditionReshapeFractionExp(const Term& t, int level, EngineContext& cx);
TermPtr actionReshapeFractionExp(Term& t, Step* step, EngineContext& cx);
// sqrt(12) -> 2*sqrt(3)
bool conditionReshapeSqrtExclude(const Term& t, int level, EngineContext& cx);
TermPtr actionReshapeSqrtExclude(Term& t, Step* step, EngineContext& cx);
// ln(a*b) -> ln(a)+ln(b), ln(a/b) -> ln(a)-ln(b), ln(a^b) -> b*ln(a)
bool conditionReshapeLn(const Term& t, int level, EngineContext& cx);
TermPtr actionReshapeLn(Term& t, Step* step, EngineContext& cx);
// x^x -> e^(ln(x)*x)
bool conditionReshapePow(const Term& t, int level, EngineContext& cx);
TermPtr actionReshapePow(Term& t, Step* step, EngineContext& cx);
// 3+sin(x)^2+cos(x)^2 -> 3+1
bool conditionReshapeTrigS2C2(const Term& t, int level, EngineContext& cx);
TermPtr actionReshapeTrigS2C2(Term& t, Step* step, EngineContext& cx);
// ln(e^x) -> x, 10^(lg(x)) -> x
bool conditionPowInv(const Term& t, int level, EngineContext& cx);
TermPtr actionPowInv(Term& t, Step* step, EngineContext& cx);

inline constexpr RuleWord kReshapeWords[] = {
    {"ReshapeExpMinus", conditionReshapeExpMinus, actionReshapeExpMinus, "x^(-2)"},
    {"ReshapeSqrtPow", conditionReshapeSqrtPow, actionReshapeSqrtPow, "(#sq(a))^4"},
    {"ReshapeProdPow", conditionReshapeProdPow, actionReshapeProdPow, "(2*x)^3"},
    {"ReshapeFractionExp", conditionReshapeFractionExp, actionReshapeFractionExp, "(a/b)^2"},
    {"ReshapeSqrtExclude", conditionReshapeSqrtExclude, actionReshapeSqrtExclude, "#sq(12)"},
    {"ReshapeLn", conditionReshapeLn, actionReshapeLn, "#ln(a*b)"},
    {"ReshapePow", conditionReshapePow, actionReshapePow, "x^x"},
    {"ReshapeTrigS2C2", conditionReshapeTrigS2C2, actionReshapeTrigS2C2, "3+#si(x)^2+#co(x)^2"},
    {"PowInv", conditionPowInv, actionPowInv, "#ln(e^x)"},
};

// A power whose basis has sign +1 and an integer exponent of at least n; an
// integer with a prime at least n times; a product with such a factor.
bool hasNTimesFactor(const Term& t, int n);
// In a sum, the first pair of squares of sin and cos of one argument with
// one sign, as 1000*j + i of their positions i < j; 0 when there is none.
int findTrigS2C2(const Term& t);

// Whether the term's value is at least 0 for every value of its variables
// where it is defined (a conservative test: false when unsure).
bool isNonNegative(const Term& t);
// Whether (a^b)^c equals a^(b*c) for every real a where the left side is
// defined, for the power a^b and the exponent c.
bool isPowerOfPowerSound(const Term& power, const Term& outer);

}  // namespace quillo

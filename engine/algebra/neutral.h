// The absorbing elements beyond the trivial pass: products and fractions with
// a zero, powers of 0 and 1, powers to the 0, and the logarithms of 1, e, 10.
#pragma once

#include "engine/rules/binding.h"

namespace quillo {

// x*0 -> 0
bool conditionNeutralProd0(const Term& t, int level, EngineContext& cx);
TermPtr actionNeutralProd0(Term& t, Step* step, EngineContext& cx);
// 0/x -> 0
bool conditionNeutralFrac0(const Term& t, int level, EngineContext& cx);
TermPtr actionNeutralFrac0(Term& t, Step* step, EngineContext& cx);
// 0^2 -> 0, 0^(2-2) -> 1
bool conditionNeutralPowB0(const Term& t, int level, EngineContext& cx);
TermPtr actionNeutralPowB0(Term& t, Step* step, EngineContext& cx);
// 1^x -> 1
bool conditionNeutralPowB1(const Term& t, int level, EngineContext& cx);
TermPtr actionNeutralPowB1(Term& t, Step* step, EngineContext& cx);
// x^0 -> 1
bool conditionNeutralPowE0(const Term& t, int level, EngineContext& cx);
TermPtr actionNeutralPowE0(Term& t, Step* step, EngineContext& cx);
// ln 1 -> 0, ln e -> 1, lg 10 -> 1
bool conditionNeutralLn(const Term& t, int level, EngineContext& cx);
TermPtr actionNeutralLn(Term& t, Step* step, EngineContext& cx);

inline constexpr RuleWord kNeutralWords[] = {
    {"NeutralProd0", conditionNeutralProd0, actionNeutralProd0, "x*0"},
    {"NeutralFrac0", conditionNeutralFrac0, actionNeutralFrac0, "0/x"},
    {"NeutralPowB0", conditionNeutralPowB0, actionNeutralPowB0, "0^2"},
    {"NeutralPowB1", conditionNeutralPowB1, actionNeutralPowB1, "1^x"},
    {"NeutralPowE0", conditionNeutralPowE0, actionNeutralPowE0, "x^0"},
    {"NeutralLn", conditionNeutralLn, actionNeutralLn, "#ln(e)"},
};

}  // namespace quillo

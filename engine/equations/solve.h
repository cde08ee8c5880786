// The strategies that solve an equation in one unknown, step by step. Each
// strategy holds only where the ones before it in SOLVE_EQ are done, so that
// they follow one another in a fixed order: fractions go first, then the
// unknown is brought to the left, multiplied out, collected, normed and the
// square completed.
#pragma once

#include "engine/rules/binding.h"
#include "engine/term/term.h"

namespace quillo {

// x = 1
bool conditionIsEquation(const Term& t, int level, EngineContext& cx);
// (x+1)/x = 3 -> x+1 = 3x
bool conditionSolveEqCrossMultiply(const Term& t, int level, EngineContext& cx);
TermPtr actionSolveEqCrossMultiply(Term& t, Step* step, EngineContext& cx);
// 1/x + 1/(x+1) = 1 -> (x+1+x)/(x*(x+1)) = 1
bool conditionSolveEqReduceFractions(const Term& t, int level, EngineContext& cx);
TermPtr actionSolveEqReduceFractions(Term& t, Step* step, EngineContext& cx);
// 2x + 3 = x + 5 -> x = 2
bool conditionSolveEqSeparate(const Term& t, int level, EngineContext& cx);
TermPtr actionSolveEqSeparate(Term& t, Step* step, EngineContext& cx);
// x^2 + 4x = 0 -> x*(x+4) = 0
bool conditionSolveEqFactorize(const Term& t, int level, EngineContext& cx);
TermPtr actionSolveEqFactorize(Term& t, Step* step, EngineContext& cx);
// (x+1)*(x-2) = 3 -> x^2 - x - 2 = 3
bool conditionSolveEqExpand(const Term& t, int level, EngineContext& cx);
TermPtr actionSolveEqExpand(Term& t, Step* step, EngineContext& cx);
// x^2 + 2x + 3x = 1 -> x^2 + 5x = 1
bool conditionSolveEqGroup(const Term& t, int level, EngineContext& cx);
TermPtr actionSolveEqGroup(Term& t, Step* step, EngineContext& cx);
// 2x^2 + 4x = 6 -> x^2 + 2x = 3
bool conditionSolveEqNorm(const Term& t, int level, EngineContext& cx);
TermPtr actionSolveEqNorm(Term& t, Step* step, EngineContext& cx);
// x^2 + 4x = -3 -> (x+2)^2 = 1
bool conditionSolveEqCompleteSquare(const Term& t, int level, EngineContext& cx);
TermPtr actionSolveEqCompleteSquare(Term& t, Step* step, EngineContext& cx);

inline constexpr RuleWord kSolveWords[] = {
    {"IsEquation", conditionIsEquation, nullptr, "x=1"},
    {"SolveEqCrossMultiply", conditionSolveEqCrossMultiply, actionSolveEqCrossMultiply,
     "(x+1)/x=3"},
    {"SolveEqReduceFractions", conditionSolveEqReduceFractions, actionSolveEqReduceFractions,
     "1/x+1/(x+1)=1"},
    {"SolveEqSeparate", conditionSolveEqSeparate, actionSolveEqSeparate, "2*x+3=x+5"},
    {"SolveEqFactorize", conditionSolveEqFactorize, actionSolveEqFactorize, "x^2+4*x=0"},
    {"SolveEqExpand", conditionSolveEqExpand, actionSolveEqExpand, "(x+1)*(x-2)=3"},
    {"SolveEqGroup", conditionSolveEqGroup, actionSolveEqGroup, "x^2+2*x+3*x=1"},
    {"SolveEqNorm", conditionSolveEqNorm, actionSolveEqNorm, "2*x^2+4*x=6"},
    {"SolveEqCompleteSquare", conditionSolveEqCompleteSquare, actionSolveEqCompleteSquare,
     "x^2+4*x=-3"},
};

}  // namespace quillo

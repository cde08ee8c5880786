// Solving a system of equations by substitution: a member in one variable is
// solved, a solved variable is put into the other members, and otherwise one
// member is solved for a variable several members share. When no move is
// left, members that show why the system has no unique solution get a
// problem code as an error.
#pragma once

#include <optional>
#include <string>

#include "engine/rules/binding.h"
#include "engine/term/term.h"

namespace quillo {

// x+y=3_x-y=1; false for x+y=3_x+y
bool conditionIsLinEqSys(const Term& t, int level, EngineContext& cx);
// x+y=3_2*y=2 -> x+y=3_y=1
bool conditionSLESSolveSingle(const Term& t, int level, EngineContext& cx);
TermPtr actionSLESSolveSingle(Term& t, Step* step, EngineContext& cx);
// x+y=3_y=1 -> x=2_y=1
bool conditionSLESReplaceVar(const Term& t, int level, EngineContext& cx);
TermPtr actionSLESReplaceVar(Term& t, Step* step, EngineContext& cx);
// x+y=3_x-y=1 -> x=-y+3_x-y=1
bool conditionSLESReduceVar(const Term& t, int level, EngineContext& cx);
TermPtr actionSLESReduceVar(Term& t, Step* step, EngineContext& cx);

inline constexpr RuleWord kSystemWords[] = {
    {"IsLinEqSys", conditionIsLinEqSys, nullptr, "x+y=3_x-y=1"},
    {"SLESSolveSingle", conditionSLESSolveSingle, actionSLESSolveSingle, "x+y=3_2*y=2"},
    {"SLESReplaceVar", conditionSLESReplaceVar, actionSLESReplaceVar, "x+y=3_y=1"},
    {"SLESReduceVar", conditionSLESReduceVar, actionSLESReduceVar, "x+y=3_x-y=1"},
};

// Whether a member other than `solved` itself (by identity) contains the
// variable on its left.
bool canReplace(const Term& system, const Term& solved);
// The first solved member that can replace its variable elsewhere.
TermPtr findEquationWhichCanReplace(const Term& system);
// The first variable (case-insensitive order) that two open members share.
std::optional<std::string> findCommonVar(const Term& system);
// Adds the problem codes to the members once no move is left; true when a
// member carries a code afterwards.
bool actionSLESCheck(Term& system);

}  // namespace quillo

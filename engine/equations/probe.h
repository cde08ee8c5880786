// The check of a solution against the equation the computation started
// from, and the queries on solved equations.
#pragma once

#include <string_view>

#include "engine/rules/binding.h"
#include "engine/term/term.h"

namespace quillo {

// The outcome keys an equation carries as its eqProblem.
inline constexpr const char* kOneSolution = "PROBLEM_ONE_SOLUTION";
inline constexpr const char* kNoLegalSolution = "PROBLEM_NO_LEGAL_SOLUTION";
inline constexpr const char* kNoSolution = "PROBLEM_NO_SOLUTION";
inline constexpr const char* kManySolutions = "PROBLEM_MANY_SOLUTIONS";
// The probe's note of a value that fits.
inline constexpr const char* kProbeOk = "PROBE_OK";

// x = 2 after x+1 = 3 -> x = 2 (PROBLEM_ONE_SOLUTION); 0 = 5 -> PROBLEM_NO_SOLUTION
bool conditionSolveEqProbe(const Term& t, int level, EngineContext& cx);
TermPtr actionSolveEqProbe(Term& t, Step* step, EngineContext& cx);

inline constexpr RuleWord kProbeWords[] = {
    {"SolveEqProbe", conditionSolveEqProbe, actionSolveEqProbe, "x=2"},
};

// Every variable named `name` (index included) becomes a highlighted copy of
// `by`, in place; returns the term.
Term& replaceVariable(Term& t, std::string_view name, const Term& by);
// x = 2*y + 1 is solved for x; x = 2*x is not.
bool isSolved(const Term& equation);
// Whether the values of a system solved down to numbers (x = 2, y = 3, each variable once,
// without an index) satisfy every equation of `start`; true for anything else. Solving one
// member for one variable may square it (√x = -y - 3 gives x = (-y-3)^4), which only the
// values can show to be wrong.
bool systemValuesFit(const Term& start, const Term& system, EngineContext& cx);
// The first member of the system in a single variable that is not solved yet.
TermPtr getSolveSingle(const Term& system);

}  // namespace quillo

// quillo solve on functions (solve_function.h).
#include "cli/solve_function.h"

#include <iostream>

#include "app/world.h"

namespace quillo::cli {

// Differentiates a function by running the CURVE_SKETCHING rule on the model and printing the
// recorded steps with the last result. The test for a single function term works on a reduced copy
// and comes before any rule runs, so a return of -1 leaves the model's steps as they were for the
// caller's next attempt.
bool isFunctionTerm(const Term& member) {
  if (member.isFunction()) return true;
  if (!member.isEquation()) return !member.getAllVars().empty();
  return static_cast<bool>(member.getFunction(nullptr, false));
}

int solveFunction(Model& model, bool second, Io& io) {
  TermPtr reduced = model.term->copyTerm();
  reduced->reduceWildcards(1, true);
  const TermList members = reduced->getStandardTerms(false);
  if (members.size() != 1 || !isFunctionTerm(*members.front())) return -1;
  const size_t before = model.step->subSteps.size();
  for (int round = 0; round < (second ? 2 : 1); ++round) {
    const int steps = model.step->countSteps();
    model.prop(World::engine(), "CURVE_SKETCHING");
    // A round that records no step has changed nothing, so another would not either.
    if (model.step->countSteps() == steps) break;
  }
  TermPtr result = model.getLastCleanSystem();
  if (result && result->isSystem() && result->opCount() == 1) result = result->first();
  // The input is itself a function term, so only the grown step list proves that something was
  // differentiated.
  if (!result || !result->isFunction() || model.step->subSteps.size() == before) {
    io.err << "quillo: the function does not depend on its unknown: there is nothing to "
              "differentiate\n";
    return 1;
  }
  io.out << model.step->stepToString(0) << "\n";
  io.out << "solution: " << result->termToText() << "\n";
  // The text writes one prime whatever the count.
  io.out << "derivation: " << result->_derivation << "\n";
  if (second && result->_derivation < 2) {
    io.err << "quillo: the first derivative is constant: the second is 0\n";
  }
  return 0;
}

}  // namespace quillo::cli

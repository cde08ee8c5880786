// Operations on terms that make the wrong answers of an exercise: random mutations of the
// right answer's tree, normalised like a real result, and the checks that keep two answers
// from meaning the same.
#pragma once

#include <string_view>
#include <vector>

#include "base/random.h"
#include "engine/rules/context.h"
#include "engine/term/term.h"

namespace quillo {

// The node and all its descendants in pre-order; a variable's index is not entered, and
// neither is an equation's left side, so that mutations never change it. The list holds the
// nodes, so a mutation that drops one from the tree leaves no dangling entry.
std::vector<TermPtr> getFlatTerms(Term& term);
// The term itself when it is an equation, else the equations among its operands,
// recursively, in order.
std::vector<const Term*> getEquations(const Term& term);
// Whether the system `a` and the term `b` list the same two solutions in swapped order:
// x = 2, x = 3 against x = 3, x = 2.
bool isSameCrossedQuadEquationSolution(const Term& a, const Term& b);

// One random change of this node alone (a flagged node is left as it is): a sign flip, a
// new number, a variable shifted by an integer, a sum made a product and so on. `unknown`
// is never shifted, and with `protectUnknown` its sign is never flipped either. True when
// something changed.
bool genMutation(Term& node, bool protectUnknown, std::string_view unknown, Random& random);
// One to three mutations at distinct nodes, then the term normalised (or left as mutated
// when normalising fails); the term is changed in place and returned.
Term& genMultipleChoiceVariant(Term& term, EngineContext& cx, Random& random);

// Whether two answers mean the same: equal with signs compared, the same solutions in
// another order, or the same values at a few random points of their variables.
bool isSameAnswer(const Term& a, const Term& b, EngineContext& cx);

}  // namespace quillo

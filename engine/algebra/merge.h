// Collecting like parts: summands with one variable part, factors with one
// basis, and a basis shared by numerator and denominator. Each merge takes the
// first group it finds and tidies the new coefficient or exponent by a nested
// SIMPLIFY of the context's rule book.
#pragma once

#include "engine/rules/binding.h"
#include "engine/term/term.h"

namespace quillo {

// 3x+y+5x -> 8x+y
bool conditionMergeSum(const Term& t, int level, EngineContext& cx);
TermPtr actionMergeSum(Term& t, Step* step, EngineContext& cx);
// x*y*x^2 -> x^3*y
bool conditionMergeProd(const Term& t, int level, EngineContext& cx);
TermPtr actionMergeProd(Term& t, Step* step, EngineContext& cx);
// x^5*y/(x^2*z) -> x^3*y/z
bool conditionMergeFrac(const Term& t, int level, EngineContext& cx);
TermPtr actionMergeFrac(Term& t, Step* step, EngineContext& cx);

inline constexpr RuleWord kMergeWords[] = {
    {"MergeSum", conditionMergeSum, actionMergeSum, "3*x+y+5*x"},
    {"MergeProd", conditionMergeProd, actionMergeProd, "x*y*x^2"},
    {"MergeFrac", conditionMergeFrac, actionMergeFrac, "(x^5*y)/(x^2*z)"},
};

// The first group to merge, marked (flag and highlight) on the operands of
// the sum (given its summands split by numVarZerlegung), of the product, or
// of the numerator and denominator factors of the fraction.
void flagSumMergeTerms(Term& t, const TermList& splits);
void flagProdMergeTerms(Term& t);
void flagFracMergeTerms(Term& t);

// 3+5 -> 8 in place, as SIMPLIFY adds whole numbers: merging is the commonest step and a
// nested run is costly. False, the sum untouched, when some summand is no integer or the
// sum would overflow.
bool addIntegers(Term& t);

}  // namespace quillo

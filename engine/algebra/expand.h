// Multiplying out and factoring: products and integer powers of sums become
// sums pair of factors by pair of factors ("ALG_EXPAND" side steps); the
// greatest common factor of a sum ("ALG_GGT") and the three binomial
// formulas are taken out. Nested runs go through the context's rule book.
#pragma once

#include "engine/rules/binding.h"
#include "engine/term/term.h"

namespace quillo {

// x*(x+1)+1 -> x^2+x+1
bool conditionProdExpand(const Term& t, int level, EngineContext& cx);
TermPtr actionProdExpand(Term& t, Step* step, EngineContext& cx);
// (a+b)*(c+d) -> a*c+a*d+b*c+b*d
bool conditionTutorProdExpand(const Term& t, int level, EngineContext& cx);
TermPtr actionTutorProdExpand(Term& t, Step* step, EngineContext& cx);
// 2*x*3 -> 6*x
bool conditionTutorMulNumbers(const Term& t, int level, EngineContext& cx);
TermPtr actionTutorMulNumbers(Term& t, Step* step, EngineContext& cx);
// 6*x^2+9*x -> 3*x*(2*x+3)
bool conditionFactorize(const Term& t, int level, EngineContext& cx);
TermPtr actionFactorize(Term& t, Step* step, EngineContext& cx);
// x^2+6*x+9 -> (x+3)^2
bool conditionBinomialDecomposition(const Term& t, int level, EngineContext& cx);
TermPtr actionBinomialDecomposition(Term& t, Step* step, EngineContext& cx);

inline constexpr RuleWord kExpandWords[] = {
    {"ProdExpand", conditionProdExpand, actionProdExpand, "x*(x+1)+1"},
    {"TutorProdExpand", conditionTutorProdExpand, actionTutorProdExpand, "(a+b)*(c+d)"},
    {"TutorMulNumbers", conditionTutorMulNumbers, actionTutorMulNumbers, "2*x*3"},
    {"Factorize", conditionFactorize, actionFactorize, "6*x^2+9*x"},
    {"BinomialDecomposition", conditionBinomialDecomposition, actionBinomialDecomposition,
     "x^2+6*x+9"},
};

// --- Multiplying out (expand.cpp) ---------------------------------------------
// A product or power of sums (isProdExpand) small enough to multiply out.
bool isExpandable(const Term& t);
// The two terms multiplied out, summand by summand, as a sum.
TermPtr product(const Term& a, const Term& b);
// The factors to multiply out, in order, as a product used as a list: the
// bases of the sum factors as often as their exponents, then the rest.
TermPtr getExpandTerms(const Term& t);
// The term (isProdExpand) multiplied out pair by pair, each pair a side step
// of `step` when one is given.
TermPtr expandProduct(const Term& t, Step* step, EngineContext& cx);
// (a+b)/c -> a/c+b/c
TermPtr expandFraction(const Term& t, Step* step, EngineContext& cx);

// --- Factoring (factor.cpp) -----------------------------------------------------
// The factors of a summand in product form, powers of one basis merged:
// x*y*x -> [x^2, y]; a/b -> [a, b^(-1)]. The list may hold nodes of the term
// itself: it is for reading only.
TermList genProdForm(const Term& t, EngineContext& cx);
// The product of the integer factors as getMergedInteger gives it (2147483647
// when it cannot tell), without evaluating copies of plain integers.
int64_t mergedIntegerOf(const TermList& factors);
// Adds the factor to the list or merges it into the element with its basis.
void addIfNotDuplicate(const Term& factor, TermList& list, EngineContext& cx);
// The exponent of the first unused element of `list` with the basis of
// `factor`, marking it used; none when there is no such element.
TermPtr commonExponentForSingleTerm(const Term& factor, const TermList& list,
                                    std::vector<bool>& used);
// The smallest exponent of the candidate's basis over the product forms of
// the other summands, or none when some summand lacks it or has it in a
// denominator; the factors it takes are marked in `used` (one list of marks
// per form) only when it finds one in every form.
TermPtr ggtExponent(const std::vector<TermList>& forms, std::vector<std::vector<bool>>& used,
                    const Term& candidate);
// The common factor of the summands, or none when it is 1; stops at the
// first factor found unless `complete`. Records an "ALG_GGT" step.
TermPtr computeGGT(const Term& sum, Step* step, bool complete, EngineContext& cx);
// The same, complete, keeping the product forms of the summands it made (in
// the summands' order) in `forms`; `forms` stays empty where it made none.
TermPtr computeGGT(const Term& sum, Step* step, EngineContext& cx, std::vector<TermList>& forms);
// Whether the summands have a common factor: computeGGT(sum, nullptr, false,
// cx) is not none, found without building it.
bool hasCommonFactor(const Term& sum, EngineContext& cx);
// -10 and 2 -> -5: the quotient of an integer summand by an integer factor that divides it,
// the term NORMALIZE makes of the fraction; none for anything else.
TermPtr integerQuotient(const Term& summand, const Term& factor);
// The summand divided by a factor of it as NORMALIZE brings the fraction into form (6*x^2
// and 3*x -> 2*x), made more cheaply where both are integers or monomials.
TermPtr quotientOfSummand(const Term& summand, const Term& factor, EngineContext& cx);
// Whether 2*a*b equals summand `index` of the sum, signs aside.
bool binomialHit(const Term& sum, const TermPtr& a, const TermPtr& b, int index, EngineContext& cx);

}  // namespace quillo

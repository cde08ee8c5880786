// The words of the trivial pass, in the order the pass tries them on a node.
// The TRIVIAL rule of the catalogue lists its sub-rules from this table.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/term/term.h"

namespace quillo {

// Each short condition looks at the node alone; each action builds a new term
// and leaves the node unchanged (the step is never used).

// (x) -> x
bool shortConditionCount1(const Term& t);
TermPtr actionCount1(const Term& t, Step* step);
// x + (empty product) -> x
bool shortConditionDeleteEmpty(const Term& t);
TermPtr actionDeleteEmpty(const Term& t, Step* step);
// x + (y + z) -> x + y + z
bool shortConditionSimilarSumProd(const Term& t);
TermPtr actionSimilarSumProd(const Term& t, Step* step);
// x + 0 -> x
bool shortConditionNeutralSum0(const Term& t);
TermPtr actionNeutralSum0(const Term& t, Step* step);
// 1 * x -> x
bool shortConditionNeutralProd1(const Term& t);
TermPtr actionNeutralProd1(const Term& t, Step* step);
// x / 1 -> x
bool shortConditionNeutralFrac1(const Term& t);
TermPtr actionNeutralFrac1(const Term& t, Step* step);
// x ^ 1 -> x
bool shortConditionNeutralPowE1(const Term& t);
TermPtr actionNeutralPowE1(const Term& t, Step* step);
// #sq(1) -> 1
bool shortConditionNeutralSqrt1(const Term& t);
TermPtr actionNeutralSqrt1(const Term& t, Step* step);
// #sq(0) -> 0
bool shortConditionNeutralSqrt0(const Term& t);
TermPtr actionNeutralSqrt0(const Term& t, Step* step);
// -0 -> 0
bool shortConditionMinus0(const Term& t);
TermPtr actionMinus0(const Term& t, Step* step);

// The same rules applied to the node itself, relinking its operand nodes
// instead of copying them: the pass stays linear in the size of the tree.
void applyCount1(Term& t);
void applyDeleteEmpty(Term& t);
void applySimilarSumProd(Term& t);
void applyNeutralSum0(Term& t);
void applyNeutralProd1(Term& t);
void applyNeutralFrac1(Term& t);
void applyNeutralPowE1(Term& t);
void applyNeutralSqrt1(Term& t);
void applyNeutralSqrt0(Term& t);
void applyMinus0(Term& t);

// The pass on one node whose operands are clean already: what
// transformTermTrivial does after its recursion. A reader that builds bottom
// up cleans each node as it completes it.
void settleTrivial(Term& t);

// Whether no word of the node's type holds at the node itself (its operands
// are not looked into): the words' conditions in one pass.
bool isTrivialNodeClean(const Term& t);

struct TrivialWord {
  std::string_view rule;  // the catalogue's rule of the word
  std::string_view word;
  bool (*condition)(const Term& t);
  TermPtr (*action)(const Term& t, Step* step);
  void (*apply)(Term& t);
  uint64_t types;  // triedOn
};

// clang-format off
inline constexpr TrivialWord kTrivialWords[] = {
    {"T_COUNT_1", "Count1", shortConditionCount1, actionCount1, applyCount1,
     triedOn({TermType::System, TermType::Sum, TermType::Product})},
    {"T_DELETE_EMPTY", "DeleteEmpty", shortConditionDeleteEmpty, actionDeleteEmpty,
     applyDeleteEmpty, triedOn({TermType::Sum, TermType::Product})},
    {"T_SIMILAR_SUM_PROD", "SimilarSumProd", shortConditionSimilarSumProd, actionSimilarSumProd,
     applySimilarSumProd, triedOn({TermType::Sum, TermType::Product})},
    {"T_NEUTRAL_SUM_0", "NeutralSum0", shortConditionNeutralSum0, actionNeutralSum0,
     applyNeutralSum0, triedOn({TermType::Sum})},
    {"T_NEUTRAL_PROD_1", "NeutralProd1", shortConditionNeutralProd1, actionNeutralProd1,
     applyNeutralProd1, triedOn({TermType::Product})},
    {"T_NEUTRAL_FRAC_1", "NeutralFrac1", shortConditionNeutralFrac1, actionNeutralFrac1,
     applyNeutralFrac1, triedOn({TermType::Fraction})},
    {"T_NEUTRAL_POW_E_1", "NeutralPowE1", shortConditionNeutralPowE1, actionNeutralPowE1,
     applyNeutralPowE1, triedOn({TermType::Power})},
    {"T_NEUTRAL_SQRT_1", "NeutralSqrt1", shortConditionNeutralSqrt1, actionNeutralSqrt1,
     applyNeutralSqrt1, triedOn({TermType::Sqrt})},
    {"T_NEUTRAL_SQRT_0", "NeutralSqrt0", shortConditionNeutralSqrt0, actionNeutralSqrt0,
     applyNeutralSqrt0, triedOn({TermType::Sqrt})},
    {"T_MINUS_0", "Minus0", shortConditionMinus0, actionMinus0, applyMinus0,
     triedOn({TermType::Integer})},
};
// clang-format on

}  // namespace quillo

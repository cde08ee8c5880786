// The node kinds of the conditions the simplifying rules ask at every node
// (word_kinds.h). Each entry is read off the condition's first test: a word
// belongs here only where its condition is false at every other kind, and
// the rules' tests ask every listed condition at every kind of node.
#include "engine/rules/word_kinds.h"

#include <initializer_list>

#include "engine/rules/binding.h"

namespace quillo {

namespace {

struct WordKinds {
  std::string_view word;
  std::initializer_list<TermType> kinds;
};

using T = TermType;

const WordKinds kWordKinds[] = {
    {"SignSum", {T::Sum}},
    {"SignProdFrac", {T::Product, T::Fraction}},
    {"SignPower", {T::Power}},
    {"SimilarSumMinus", {T::Sum}},
    {"SimilarProdFrac", {T::Product}},
    {"SimilarFracNenner", {T::Fraction}},
    {"SimilarFracZaehler", {T::Fraction}},
    {"SimilarPow", {T::Power}},
    {"NeutralProd0", {T::Product}},
    {"NeutralFrac0", {T::Fraction}},
    {"NeutralPowB0", {T::Power}},
    {"NeutralPowB1", {T::Power}},
    {"NeutralPowE0", {T::Power}},
    {"NeutralLn", {T::Ln, T::Lg}},
    {"ReshapeExpMinus", {T::Power}},
    {"ReshapeSqrtPow", {T::Power, T::Sqrt}},
    {"ReshapeProdPow", {T::Power}},
    {"ReshapeFractionExp", {T::Power, T::Sqrt}},
    {"ReshapeSqrtExclude", {T::Sqrt}},
    {"ReshapeLn", {T::Ln, T::Lg}},
    {"ReshapePow", {T::Power}},
    {"ReshapeTrigS2C2", {T::Sum}},
    {"PowInv", {T::Power, T::Ln, T::Lg}},
    {"FracReduce", {T::Fraction}},
    {"FracAdd", {T::Sum}},
    {"MergeSum", {T::Sum}},
    {"MergeProd", {T::Product}},
    {"MergeFrac", {T::Fraction}},
    {"MergeNumbers", {T::Sum, T::Product, T::Power}},
    {"Factorize", {T::Sum}},
    {"BinomialDecomposition", {T::Sum}},
    {"ProdExpand", {T::Sum}},
    {"Sort", {T::Sum, T::Product}},
};

}  // namespace

uint64_t conditionKinds(std::string_view word) {
  for (const WordKinds& w : kWordKinds) {
    if (w.word == word) return triedOn(w.kinds);
  }
  return kAnyKind;
}

}  // namespace quillo

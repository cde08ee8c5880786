// Differentiating a function of the unknown step by step: a derivative node
// around the function body is replaced, one node at a time, by the result of
// the matching rule, which may hold new derivative nodes for inner terms.
// Every step names its rule with one of the keys below.
#pragma once

#include <string_view>

#include "engine/rules/binding.h"
#include "engine/term/term.h"

namespace quillo {

// The step names of the differentiation rules.
namespace derive_keys {
inline constexpr const char* kConst = "CS_DERIVE_CONST";
inline constexpr const char* kVariable = "CS_DERIVE_VARIABLE";
inline constexpr const char* kSum = "CS_DERIVE_SUM";
inline constexpr const char* kFactor = "CS_DERIVE_FACTOR";
inline constexpr const char* kProduct = "CS_DERIVE_PRODUCT";
inline constexpr const char* kQuotient = "CS_DERIVE_QUOTIENT_RULE";
inline constexpr const char* kTrivialQuotient = "CS_DERIVE_TRIVIAL_QUOTIENT_RULE";
inline constexpr const char* kReciprocal = "CS_DERIVE_RECIPROCAL_RULE";
inline constexpr const char* kExponent = "CS_DERIVE_EXPONENT_RULE";
inline constexpr const char* kExponentChain = "CS_DERIVE_EXPONENT_CHAIN_RULE";
inline constexpr const char* kCommonPowerConst = "CS_DERIVE_COMMON_POWER_CONST_RULE";
inline constexpr const char* kCommonPower = "CS_DERIVE_COMMON_POWER_RULE";
inline constexpr const char* kSqrt = "CS_DERIVE_SQRT_RULE";
inline constexpr const char* kSqrtChain = "CS_DERIVE_SQRT_CHAIN_RULE";
inline constexpr const char* kLn = "CS_DERIVE_LN_RULE";
inline constexpr const char* kLnChain = "CS_DERIVE_LN_CHAIN_RULE";
inline constexpr const char* kSin = "CS_DERIVE_SIN_RULE";
inline constexpr const char* kSinChain = "CS_DERIVE_SIN_CHAIN_RULE";
inline constexpr const char* kCos = "CS_DERIVE_COS_RULE";
inline constexpr const char* kCosChain = "CS_DERIVE_COS_CHAIN_RULE";
inline constexpr const char* kTan = "CS_DERIVE_TAN_RULE";
inline constexpr const char* kTanChain = "CS_DERIVE_TAN_CHAIN_RULE";
// Every key above, so that each can be checked for its text.
// clang-format off
inline constexpr const char* kAll[] = {
    kConst, kVariable, kSum, kFactor, kProduct, kQuotient, kTrivialQuotient, kReciprocal,
    kExponent, kExponentChain, kCommonPowerConst, kCommonPower, kSqrt, kSqrtChain, kLn, kLnChain,
    kSin, kSinChain, kCos, kCosChain, kTan, kTanChain};
// clang-format on
// Set on a step until its rule names itself.
inline constexpr const char* kPending = "???";
}  // namespace derive_keys

// y = x^3 -> y'(x) = 3*x^2; only on the whole term.
bool conditionDerivation(const Term& t, int level, EngineContext& cx);
TermPtr actionDerivation(Term& t, Step* step, EngineContext& cx);

inline constexpr RuleWord kDerivationWords[] = {
    {"Derivation", conditionDerivation, actionDerivation, "x^3", true},
};

// --- The operations of the rules (derive.cpp) -----------------------------------
// The unknown is `x` throughout.

// The first derivative node, depth first in operand order (the term itself
// if it is one), or none.
Term* findNextDerivation(Term& t);
// 0 for a term without x, ±1 for ±x, else a derivative node around a copy.
TermPtr createDerivation(const Term& u, std::string_view x);
// Sets the step's choice when there is a step.
void setChoice(Step* step, std::string_view key);
// h when u's argument is x itself (key `plain`), else h·D(argument) (key
// `chain`).
TermPtr applyChainRule(const Term& u, Step* step, TermPtr h, std::string_view plain,
                       std::string_view chain, std::string_view x);

TermPtr deriveSum(const Term& u, std::string_view x);
TermPtr deriveProduct(const Term& u, Step* step, std::string_view x);
// None when neither part holds x.
TermPtr deriveFraction(const Term& u, Step* step, std::string_view x);
TermPtr derivePower(const Term& u, Step* step, std::string_view x);
TermPtr deriveSqrt(const Term& u, Step* step, std::string_view x);
TermPtr deriveLn(const Term& u, Step* step, std::string_view x);
TermPtr deriveLog(const Term& u, Step* step, std::string_view x);
TermPtr deriveSin(const Term& u, Step* step, std::string_view x);
TermPtr deriveCos(const Term& u, Step* step, std::string_view x);
TermPtr deriveTan(const Term& u, Step* step, std::string_view x);

}  // namespace quillo

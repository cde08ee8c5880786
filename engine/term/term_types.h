// The type codes of term nodes. The list exists once, here; the enum, the
// names and the kind predicates of Term are generated from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>

namespace quillo {

// X(name, code, predicate, word): word is a function's name in text ("sq" in
// "#sq(x)"), empty for every other type.
#define QUILLO_TERM_TYPES(X)              \
  X(BracketOpen, 10, isBracketOpen, "")   \
  X(BracketClose, 11, isBracketClose, "") \
  X(Sequence, 20, isSequence, "")         \
  X(Listing, 21, isListing, "")           \
  X(CalcSequence, 22, isCalcSequence, "") \
  X(System, 30, isSystem, "")             \
  X(Equation, 31, isEquation, "")         \
  X(Function, 32, isFunction, "")         \
  X(Expression, 100, isExpression, "")    \
  X(Integer, 101, isInteger, "")          \
  X(Decimal, 102, isDecimal, "")          \
  X(Variable, 103, isVariable, "")        \
  X(Sum, 110, isSum, "")                  \
  X(Subtraction, 111, isSubtraction, "")  \
  X(Product, 112, isProduct, "")          \
  X(Fraction, 113, isFraction, "")        \
  X(Power, 114, isPower, "")              \
  X(Sqrt, 121, isSqrt, "sq")              \
  X(Ln, 130, isLn, "ln")                  \
  X(Lg, 131, isLg, "lg")                  \
  X(Sin, 140, isSin, "si")                \
  X(Cos, 141, isCos, "co")                \
  X(Tan, 142, isTan, "ta")                \
  X(Derivation, 180, isDerivation, "")

enum class TermType : int32_t {
#define QUILLO_TERM_ENUM(name, code, predicate, word) name = code,
  QUILLO_TERM_TYPES(QUILLO_TERM_ENUM)
#undef QUILLO_TERM_ENUM
};

// "Sum", "Power" … for debugging output; "?" for a value outside the list.
const char* termTypeName(TermType type);

// The type for a numeric code, or false when no type has that code.
bool termTypeFromCode(int32_t code, TermType* type);

inline int32_t typeCode(TermType type) {
  return static_cast<int32_t>(type);
}

// A node type as one bit of a set; the codes fall on distinct bits.
constexpr size_t typeIndex(TermType type) {
  return static_cast<uint32_t>(type) % 64;  // the codes are positive
}
constexpr uint64_t typeBit(TermType type) {
  return uint64_t{1} << typeIndex(type);
}

// The bits rely on the type codes differing modulo 64.
constexpr bool codesDifferModulo64() {
  constexpr int32_t codes[] = {
#define QUILLO_TERM_CODE(name, code, predicate, word) code,
      QUILLO_TERM_TYPES(QUILLO_TERM_CODE)
#undef QUILLO_TERM_CODE
  };
  for (size_t i = 0; i < std::size(codes); ++i)
    for (size_t j = i + 1; j < std::size(codes); ++j)
      if (codes[i] % 64 == codes[j] % 64) return false;
  return true;
}
static_assert(codesDifferModulo64());

// The set of these node types.
constexpr uint64_t triedOn(std::initializer_list<TermType> types) {
  uint64_t mask = 0;
  for (const TermType type : types) mask |= typeBit(type);
  return mask;
}

// "sq" for Sqrt …; "" for a type that is no function.
constexpr const char* functionWord(TermType type) {
  switch (type) {
#define QUILLO_TERM_WORD(name, code, predicate, word) \
  case TermType::name:                                \
    return word;
    QUILLO_TERM_TYPES(QUILLO_TERM_WORD)
#undef QUILLO_TERM_WORD
  }
  return "";
}

}  // namespace quillo

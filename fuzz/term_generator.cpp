/*
 * Builds input-syntax text by recursive descent, taking each choice from the next byte of a shared
 * reader, so the same bytes give the same text. A term becomes a leaf or an operation whose
 * operands are built with one level less, which bounds the nesting. Operands are bracketed, so the
 * text keeps the chosen structure whatever the precedence. Used-up input reads as zeros, which
 * makes a term end in the leaf 0.
 */
#include "fuzz/term_generator.h"

#include <string>

namespace quillo::fuzz {

namespace {

std::string bracketed(const std::string& text) {
  return "(" + text + ")";
}

std::string number(Bytes& bytes) {
  const uint8_t b = bytes.next();
  // Three ranges: 0 to 12, a decimal, or 13 to 9448 in steps of 37. The decimals are not padded:
  // bytes 205 and 5 give 5.5, not 5.05.
  if (b < 200) return std::to_string(b % 13);
  if (b < 230) return std::to_string(b % 10) + "." + std::to_string(bytes.next() % 100);
  return std::to_string(static_cast<int>(bytes.next()) * 37 + 13);
}

std::string leaf(Bytes& bytes, bool onlyX) {
  const uint8_t b = bytes.next() % 16;
  if (b < 6) return number(bytes);
  // The test for 12 matters only with onlyX, where π stays possible and the other letters turn
  // into x.
  if (b < 10 || onlyX) return b == 12 ? "π" : "x";
  switch (b) {
    case 10:
      return "a";
    case 11:
      return "b";
    case 12:
      return "π";
    case 13:
      return "e";
    default:
      return "y";
  }
}

std::string term(Bytes& bytes, int depth, bool onlyX);

// The left operand reads its bytes first, whichever compiler built the entry: the operands
// of + are evaluated in no fixed order, and a corpus file must give the same term in the
// replay as in the fuzzer.
std::string joined(Bytes& bytes, int depth, bool onlyX, const char* op) {
  const std::string left = bracketed(term(bytes, depth, onlyX));
  return left + op + bracketed(term(bytes, depth, onlyX));
}

std::string term(Bytes& bytes, int depth, bool onlyX) {
  if (depth <= 0 || bytes.empty()) return leaf(bytes, onlyX);
  const uint8_t b = bytes.next() % 20;
  if (b < 4) return leaf(bytes, onlyX);
  static const char* const kFunctions[] = {"#sq", "#ln", "#lg", "#si", "#co", "#ta"};
  switch (b) {
    case 4:
    case 5:
      return joined(bytes, depth - 1, onlyX, "+");
    case 6:
    case 7:
      return joined(bytes, depth - 1, onlyX, "-");
    case 8:
    case 9:
      return joined(bytes, depth - 1, onlyX, "*");
    case 10:
    case 11:
      return joined(bytes, depth - 1, onlyX, "/");
    case 12:
    case 13: {
      // Mostly small whole or half powers: large ones only make numbers huge.
      const uint8_t e = bytes.next();
      // For example, 7 gives 2, 160 gives (1/3) and 200 gives (-3). The exponent is built in its
      // own statement, so its bytes are always read before those of the base.
      std::string exponent = e < 160   ? std::to_string(e % 5)
                             : e < 200 ? "(1/" + std::to_string(e % 3 + 2) + ")"
                             : e < 215 ? "(-" + std::to_string(e % 3 + 1) + ")"
                                       : bracketed(term(bytes, depth - 1, onlyX));
      return bracketed(term(bytes, depth - 1, onlyX)) + "^" + exponent;
    }
    case 14:
      return "-" + bracketed(term(bytes, depth - 1, onlyX));
    default: {
      const std::string function = kFunctions[(b + bytes.next()) % 6];
      return function + bracketed(term(bytes, depth - 1, onlyX));
    }
  }
}

std::string multiple(Bytes& bytes, const char* variable) {
  const int c = bytes.next() % 13 - 6;
  // A zero coefficient drops the variable. Otherwise the sign is always written, so the parts can
  // simply be strung together: byte 9 gives +3*x.
  if (c == 0) return "";
  return (c < 0 ? "-" : "+") + std::to_string(c < 0 ? -c : c) + "*" + variable;
}

std::string linearSide(Bytes& bytes, int unknowns) {
  static const char* const kNames[] = {"x", "y", "z"};
  std::string side;
  for (int i = 0; i < unknowns; ++i) side += multiple(bytes, kNames[i]);
  // The constant is written even when it is 0, so the side is never empty and front() below is
  // valid.
  const int c = bytes.next() % 21 - 10;
  side += (c < 0 ? "-" : "+") + std::to_string(c < 0 ? -c : c);
  if (bytes.next() >= 230) side += "+" + bracketed(term(bytes, 2, false));
  return side.front() == '+' ? side.substr(1) : side;
}

}  // namespace

std::string generateTerm(Bytes& bytes, int depth) {
  return term(bytes, depth, false);
}

std::string generateTermInX(Bytes& bytes, int depth) {
  return term(bytes, depth, true);
}

std::string generateSystem(Bytes& bytes) {
  const int unknowns = bytes.next() % 2 + 2;
  std::string system;
  for (int i = 0; i < unknowns; ++i) {
    if (i > 0) system += "_";
    system += linearSide(bytes, unknowns) + "=";
    // An even byte leaves only a constant on the right, apart from a term that may be added.
    // Used-up input gives -6*x-6*y-10=-10 for each of two equations.
    system += linearSide(bytes, bytes.next() % 2 ? unknowns : 0);
  }
  return system;
}

}  // namespace quillo::fuzz

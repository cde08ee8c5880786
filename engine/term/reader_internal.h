// Shared between the tokeniser and the syntax check of the text reader.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/term/depth.h"
#include "engine/term/term.h"

namespace quillo::reader {

// Limits that keep reading fast and every later recursion shallow.
inline constexpr int kMaxTextLength = 10000;  // characters
// What the writer made of such a member may be longer: it writes integers out
// (1e11 becomes 12 digits) and adds brackets ((a/b)/c), at most three times as
// long. A signed text whose check number fits is read with this bound, so that
// whatever was read once reads back after it was stored.
inline constexpr int kMaxWrittenLength = 4 * kMaxTextLength;
// Per member, as the input line keeps each member it makes within it.
inline constexpr int kMaxMembers = kMaxSystemMembers;
inline constexpr int kMaxBracketDepth = 200;
inline constexpr int kMaxTreeDepth = kMaxTermDepth;

// One token of a member, with the character position (0-based, counted in
// code points over the whole text) where it starts.
struct Lexeme {
  TermPtr term;
  int position = 0;
  std::string_view text;  // the source characters of a primitive
};

// Cuts one member into tokens. With `strict`, characters and primitives that
// the writer never produces are refused: the first such problem is written
// to `error` and the tokens read so far are returned.
std::vector<Lexeme> lexMember(std::string_view member, int firstPosition, bool strict,
                              std::string* error);

// The structural check of a member's tokens; empty when they form a term.
std::string checkTokens(const std::vector<Lexeme>& tokens, int endPosition);

// True for tokens that stand for an operand rather than an operator.
bool isOperandItem(const Term& t);

// The characters a variable's name may hold.
inline bool isLetter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) ||  // Latin letters
         (c >= 0x391 && c <= 0x3C9) ||                           // Greek
         c == 0x25AF;                                            // the wildcard ▯
}

inline bool isDigit(char32_t c) {
  return c >= '0' && c <= '9';
}

// Bound on the depth of the tree built from one bracket level. A stretch
// between "+", "-", "*" and "=" nests one level per "^", "/" and function.
struct DepthBound {
  int segmentOps = 0;
  int segmentInner = 0;
  int widest = 0;

  void closeSegment() {
    widest = std::max(widest, segmentOps + segmentInner);
    segmentOps = 0;
    segmentInner = 0;
  }
  // The level's sum and product, plus its deepest stretch.
  int depth() {
    closeSegment();
    return 2 + widest;
  }
};

// The bound of a whole member from the bound of its outer level.
inline bool isTooDeep(DepthBound& member, int equations) {
  return member.depth() + equations + 2 > kMaxTreeDepth;
}

// Reads a whole text by tokens and passes: the reference reading, which
// gives every refusal its reason and position.
ReadResult readByPasses(std::string_view text, int maxLength = kMaxTextLength);

// Whether the term, written, nests its brackets deeper than the reader takes:
// a long chain a/b/c/… is written with one bracket per fraction, so it could be
// stored but never read back. `height` is the tree's height when known.
bool writesTooDeep(Term& term, int height = -1);

// Reads a whole text in one pass, building each node once and cleaned as the
// trivial pass leaves it. No term means the text is left to readByPasses:
// every text it would refuse, and the rare ones near the depth bound. What it
// reads is what readByPasses reads.
TermPtr readDirect(std::string_view text, int maxLength = kMaxTextLength);

}  // namespace quillo::reader

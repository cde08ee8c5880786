// Shared between the tokeniser and the syntax check of the text reader.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/term/depth.h"
#include "engine/term/term.h"

namespace quillo::reader {

// Limits that keep reading fast and every later recursion shallow.
inline constexpr int kMaxTextLength = 10000;  // characters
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

}  // namespace quillo::reader

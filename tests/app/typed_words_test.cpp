// Function names typed on the computer's keyboard: the letters become the function, as its
// key would have typed it; anything between the letters keeps them letters.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/keyboard_controller.h"
#include "engine/term/term.h"

namespace quillo {
namespace {

using K = KeyboardController;

// The row with the cursor drawn as "|".
std::string withCursor(const KeyboardController& kb) {
  KeyboardController copy;
  std::string text;
  for (int32_t i = 0; i <= kb.expression->opCount(); ++i) {
    if (i == kb.cursor) text += "|";
    if (i == kb.expression->opCount()) break;
    copy.expression->_operands = {kb.expression->op(i)};
    text += copy.rowText();
  }
  return text;
}

// Letters and digits as themselves, "<" and ">" the cursor keys, "~" delete.
int32_t codeOf(char c) {
  if (c >= 'a' && c <= 'z') return K::kA + (c - 'a');
  if (c >= '0' && c <= '9') return K::kDigit0 + (c - '0');
  switch (c) {
    case '+':
      return K::kPlus;
    case '*':
      return K::kTimes;
    case '(':
      return K::kBracketOpen;
    case '<':
      return K::kCursorLeft;
    case '>':
      return K::kCursorRight;
    case '~':
      return K::kDelete;
    default:
      return 0;
  }
}

struct Typed {
  const char* name;
  const char* keys;
  const char* row;  // with the cursor as "|"
};

void PrintTo(const Typed& t, std::ostream* os) {
  *os << t.name << " (" << t.keys << ")";
}

class TypedWordsTest : public ::testing::TestWithParam<Typed> {};

TEST_P(TypedWordsTest, TypesTheRow) {
  KeyboardController kb;
  for (const char* c = GetParam().keys; *c; ++c) kb.typeKey(codeOf(*c));
  EXPECT_EQ(withCursor(kb), GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(
    Words, TypedWordsTest,
    ::testing::Values(
        Typed{"Sin", "sin", "#si(▯|"}, Typed{"SinWithArgument", "sinx", "#si(x|"},
        Typed{"Cos", "cos", "#co(▯|"}, Typed{"Tan", "tan", "#ta(▯|"}, Typed{"Ln", "ln", "#ln(▯|"},
        Typed{"Lg", "lg", "#lg(▯|"}, Typed{"Sqrt", "sqrt", "#sq(▯|"},
        Typed{"RootByItsLetter", "r", "#sq(▯|"}, Typed{"RootAfterATerm", "xr", "x*#sq(▯|"},
        // After a number the name is a factor, as the key would have made it.
        Typed{"AfterANumber", "2cos", "2*#co(▯|"}, Typed{"AfterAVariable", "xsin", "x*#si(▯|"},
        Typed{"AfterAnOperator", "1+ln", "1+#ln(▯|"}, Typed{"Nested", "sinsin", "#si(#si(▯|"},
        Typed{"ArgumentOfRoot", "sqrt2", "#sq(2|"},
        // "sqr" waits for the t; any other letter leaves the r a variable.
        Typed{"StartOfSqrtStaysLetters", "sqrx", "s*q*r*x|"},
        Typed{"OtherLettersStayLetters", "sax", "s*a*x|"},
        Typed{"CursorKeysBreakTheName", "si<>n", "s*i*n|"},
        Typed{"DeleteBreaksTheName", "sii~n", "s*i*n|"},
        Typed{"NameInsideABracket", "(tan", "(#ta(▯|"}));

// The screen's keys type letters only: the functions have keys of their own.
TEST(TypedWordsKeysTest, ScreenKeysStayLetters) {
  KeyboardController kb;
  for (char c : std::string("sin")) kb.keyInput(codeOf(c));
  EXPECT_EQ(withCursor(kb), "s*i*n|");
  // And a letter of the computer's keyboard does not join the screen's letters into a name.
  KeyboardController mixed;
  mixed.keyInput(codeOf('s'));
  mixed.keyInput(codeOf('i'));
  mixed.typeKey(codeOf('n'));
  EXPECT_EQ(withCursor(mixed), "s*i*n|");
}

// A row loaded from the document starts a new name.
TEST(TypedWordsKeysTest, LoadedRowForgetsTheLetters) {
  KeyboardController kb;
  kb.typeKey(codeOf('s'));
  kb.typeKey(codeOf('i'));
  const ReadResult read = Term::readText("x");
  ASSERT_TRUE(read);
  kb.setInputLine(read.term.get());
  kb.typeKey(codeOf('n'));
  EXPECT_EQ(withCursor(kb), "x*n|");
}

}  // namespace
}  // namespace quillo

// Key sequences on the input line editor: the resulting row, cursor, virtual
// brackets, term and the keys left enabled.
#include "app/keyboard_controller.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/term/term.h"
#include "tests/app/app_fixture.h"

namespace quillo {
namespace {

using K = KeyboardController;

// The codes go straight to keyInput without asking isKeyEnabled, so a sequence may hold a key that
// is disabled at that point, such as "=" with the cursor inside the row. A test that must act only
// as a user can has to ask isKeyEnabled itself.
void press(KeyboardController& kb, const std::vector<int32_t>& keys) {
  for (int32_t key : keys) kb.keyInput(key);
}

// The row with the cursor drawn as "|".
std::string withCursor(const KeyboardController& kb) {
  // A scratch controller: its row is overwritten with one operand at a time, so that rowText
  // writes each operand alone and the bar can go between two of them. The controller under test is
  // only read.
  KeyboardController copy;
  std::string text;
  // A row of n operands has n + 1 cursor places, hence the "<=". The bar is drawn before the
  // break, so a cursor behind the last operand still shows, and op(i) is not reached with i equal
  // to opCount. For "2+3|" the bar comes at i = 3.
  for (int32_t i = 0; i <= kb.expression->opCount(); ++i) {
    if (i == kb.cursor) text += "|";
    if (i == kb.expression->opCount()) break;
    copy.expression->_operands = {kb.expression->op(i)};
    text += copy.rowText();
  }
  return text;
}

// The expected row shows placeholders as "▯" but no virtual brackets: a bracket that is still open
// stays open in the text, as in "#si(x|". The name becomes part of the test's name, so it must be
// unique and made of letters, digits or underscores.
struct Sequence {
  const char* name;
  std::vector<int32_t> keys;
  const char* row;  // with the cursor as "|"
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Sequence. Without it a failure would print the parameter as raw bytes.
void PrintTo(const Sequence& s, std::ostream* os) {
  *os << s.name;
}

// Holds no state: each sequence runs as a test of its own, on a new controller with an empty row.
class KeyboardSequenceTest : public ::testing::TestWithParam<Sequence> {};

TEST_P(KeyboardSequenceTest, BuildsRow) {
  KeyboardController kb;
  press(kb, GetParam().keys);
  EXPECT_EQ(withCursor(kb), GetParam().row);
  // What goes to the document must read back from its text, or it is lost when stored.
  const TermPtr term = kb.isExpressionEmpty() ? Term::initWildcard() : kb.getTermFromInputLine();
  // Checks only that the written text can be read, not that it gives the same term again. The
  // result is tested as a bool, and its error goes into the message.
  const ReadResult back = Term::readText(term->termToText());
  EXPECT_TRUE(back) << term->termToText() << ": " << back.error;
}

// Digit n is d0 + n. Letters count from a = 0, so x is 23.
constexpr int32_t d0 = K::kDigit0;
constexpr int32_t x = K::kA + 23;

// Two rules explain many of the rows. Two operators never stand side by side: in MinusTwice the
// second "-" opens a bracket, giving "-(-▯". And a key acts on what is left of the cursor: in
// FunctionReplaced two steps left from "#si(▯|" reach "#si|(▯", so cos replaces the function and
// keeps its bracket and argument. The Repair cases delete something whose neighbours cannot stand
// alone, and expect these to go as well.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardSequenceTest,
    ::testing::Values(
        Sequence{"Digit", {d0 + 2}, "2|"}, Sequence{"SumPlaceholder", {d0 + 2, K::kPlus}, "2+▯|"},
        Sequence{"Sum", {d0 + 2, K::kPlus, d0 + 3}, "2+3|"},
        Sequence{"ImplicitProductNumVar", {d0 + 2, x}, "2*x|"},
        Sequence{"ImplicitProductVarNum", {x, d0 + 2}, "x*2|"},
        Sequence{"MultiDigit", {d0 + 1, d0 + 2}, "12|"},
        Sequence{"Decimal", {d0 + 1, K::kPoint, d0 + 5}, "1.5|"},
        Sequence{"LeadingPoint", {K::kPoint, d0 + 5}, ".5|"}, Sequence{"Minus", {K::kMinus}, "-▯|"},
        Sequence{"MinusTwice", {K::kMinus, K::kMinus}, "-(-|▯"},
        Sequence{
            "MinusToggledAtStart", {K::kMinus, K::kCursorLeft, K::kCursorLeft, K::kMinus}, "|▯"},
        Sequence{"MinusAfterOperator", {d0 + 2, K::kTimes, K::kMinus}, "2*(-|▯"},
        Sequence{"OperatorOnEmpty", {K::kPlus}, "▯|+▯"},
        Sequence{"OperatorReplaced", {d0 + 2, K::kPlus, K::kCursorLeft, K::kTimes}, "2*|▯"},
        Sequence{"OperatorBeforeTerm", {x, K::kCursorLeft, K::kDivide}, "▯|/x"},
        Sequence{"Function", {K::kSin}, "#si(▯|"},
        Sequence{"FunctionArgument", {K::kSin, x}, "#si(x|"},
        Sequence{"FunctionReplaced", {K::kSin, K::kCursorLeft, K::kCursorLeft, K::kCos}, "#co|(▯"},
        Sequence{"FunctionBeforeTerm", {x, K::kCursorLeft, K::kLn}, "#ln(|x"},
        Sequence{"FunctionAfterTerm", {d0 + 2, K::kSqrt}, "2*#sq(▯|"},
        Sequence{"BracketOnEmpty", {K::kBracketOpen}, "(▯|"},
        Sequence{"BracketAfterTerm", {d0 + 2, K::kBracketOpen}, "2*(▯|"},
        Sequence{"BracketFilledAndClosed",
                 {K::kBracketOpen, x, K::kPlus, d0 + 1, K::kBracketClose},
                 "(x+1)|"},
        Sequence{"CloseNeedsTerm", {d0 + 2, K::kPlus, K::kBracketClose}, "2+▯)|"},
        Sequence{"EqualAtEnd", {x, K::kPlus, d0 + 1, K::kEqual}, "x+1=▯|"},
        Sequence{"EqualAtStart", {x, K::kCursorLeft, K::kEqual}, "▯|=x"},
        Sequence{"EqualOnEmptyRow", {K::kEqual}, "▯|=▯"}, Sequence{"PointAlone", {K::kPoint}, ".|"},
        Sequence{"PointBeforeTerm", {K::kPoint, x}, ".*x|"},
        Sequence{"EqualInMiddleIgnored", {x, K::kPlus, K::kCursorLeft, K::kEqual}, "x+|▯"},
        Sequence{"Pi", {d0 + 3, K::kPi2}, "3*π|"},
        Sequence{"CursorClampedAtStart", {x, K::kCursorLeft, K::kCursorLeft}, "|x"},
        Sequence{"Clear", {x, K::kPlus, K::kClear}, "|"}, Sequence{"UnknownCode", {x, 999}, "x|"},
        Sequence{"DeleteDigit", {d0 + 1, d0 + 2, K::kDelete}, "1|"},
        Sequence{"DeleteOnlyDigit", {d0 + 2, K::kDelete}, "▯|"},
        Sequence{"DeleteSummand", {d0 + 2, K::kPlus, d0 + 3, K::kDelete}, "2+▯|"},
        Sequence{"DeletePlaceholderOfBracket", {K::kBracketOpen, K::kDelete}, "|▯"},
        Sequence{"DeletePlaceholderOfFunction", {K::kSin, K::kDelete}, "|▯"},
        Sequence{"DeleteVariable", {d0 + 2, x, K::kDelete}, "2*▯|"},
        Sequence{"DeleteCloseBracket", {K::kBracketOpen, x, K::kBracketClose, K::kDelete}, "(x|"},
        Sequence{"DeleteOpenBracket", {K::kBracketOpen, K::kCursorLeft, K::kDelete}, "|▯"},
        Sequence{"DeletePoint", {d0 + 1, K::kPoint, K::kDelete}, "1|"},
        Sequence{"MinusLeadsRightSide", {x, K::kEqual, K::kMinus}, "x=-|▯"},
        Sequence{"DeleteMinusOfRightSide", {x, K::kEqual, K::kMinus, K::kDelete}, "x=|▯"},
        // Each repair after a deletion.
        Sequence{"RepairEmptyBrackets",
                 {K::kBracketOpen, K::kBracketClose, K::kCursorLeft, K::kDelete},
                 "|▯"},
        Sequence{"RepairFunctionWithoutBracket", {K::kSin, K::kCursorLeft, K::kDelete}, "▯|"},
        Sequence{"RepairTwoOperators",
                 {x, K::kPlus, K::kTimes, K::kCursorLeft, K::kCursorLeft, K::kDelete},
                 "x*|▯"},
        Sequence{"RepairOperatorAtStart", {x, K::kCursorLeft, K::kPlus, K::kDelete}, "|x"},
        Sequence{"RepairOperatorAtEnd", {d0 + 2, K::kPlus, K::kDelete}, "2|"},
        Sequence{"RepairEqualAtEnd", {x, K::kEqual, K::kDelete}, "x|"},
        Sequence{"DeleteFunctionRepairsBracket",
                 {K::kSin, K::kCursorLeft, K::kCursorLeft, K::kDelete},
                 "|(▯"}),
    [](const auto& param) { return std::string(param.param.name); });

// A number on the row keeps the text as typed beside its value, because the value alone would lose
// the point of "1." and the last zero of "1.50".
TEST(KeyboardTest, NumbersKeepTypedText) {
  KeyboardController kb;
  press(kb, {d0 + 1, K::kPoint});
  ASSERT_EQ(kb.expression->opCount(), 1);
  // By value "1." is still an integer; only its text and isPoint tell that a point was typed. A
  // check for a point must not rely on isDecimal alone.
  EXPECT_TRUE(kb.expression->op(0)->isInteger());
  EXPECT_EQ(kb.expression->op(0)->_variable, "1.");
  EXPECT_TRUE(kb.isPoint());
  // These digits continue the number at the cursor rather than starting a new operand, so "1."
  // grows to "1.50", which now counts as a decimal with the fraction 0.5.
  press(kb, {d0 + 5, d0});
  EXPECT_TRUE(kb.expression->op(0)->isDecimal());
  EXPECT_EQ(kb.expression->op(0)->_variable, "1.50");
  EXPECT_DOUBLE_EQ(kb.expression->op(0)->_fraction, 0.5);
}

// The expected counts of brackets to be added so that the row balances: vorne at its front, links
// at the end of the left side of an equation, rechts at the start of the right side, hinten at the
// end of the row.
struct Brackets {
  std::vector<int32_t> keys;
  int32_t vorne, links, rechts, hinten;
};

// Each side of "=" is balanced by itself. In "(x=2)" the brackets would match across the whole
// row, but the left side "(x" lacks a ")" and the right side "2)" lacks a "(", so links and rechts
// are 1 while vorne and hinten stay 0. Without "=" only the ends count: "#si(#si(x" has two open
// brackets and gives hinten = 2.
TEST(KeyboardTest, VirtualBrackets) {
  const std::vector<Brackets> cases = {
      {{K::kBracketOpen, d0 + 2, K::kPlus, d0 + 3}, 0, 0, 0, 1},
      {{d0 + 2, K::kPlus, d0 + 3, K::kBracketClose}, 1, 0, 0, 0},
      {{K::kBracketOpen, x, K::kEqual, d0 + 2, K::kBracketClose}, 0, 1, 1, 0},
      {{K::kSin, K::kSin, x}, 0, 0, 0, 2},
      {{d0 + 2, K::kTimes, K::kMinus}, 0, 0, 0, 1},
  };
  for (const Brackets& c : cases) {
    KeyboardController kb;
    press(kb, c.keys);
    // Puts the row into each failure message below, since the compared numbers do not tell which
    // case they belong to.
    SCOPED_TRACE(kb.rowText());
    EXPECT_EQ(kb.vorne, c.vorne);
    EXPECT_EQ(kb.equalLinks, c.links);
    EXPECT_EQ(kb.equalRechts, c.rechts);
    EXPECT_EQ(kb.hinten, c.hinten);
  }
}

// The typed row stays unbalanced; the brackets are added only in the term made from it. So "2+3)"
// gives the term of "(2+3)", and "(x=2)" that of "(x)=(2)".
TEST(KeyboardTest, TermClosesBracketsVirtually) {
  struct Case {
    std::vector<int32_t> keys;
    const char* text;  // of the term read from the same text
  };
  const std::vector<Case> cases = {
      {{K::kSin, x}, "#si(x)"},
      {{d0 + 2, K::kTimes, K::kMinus}, "2*(-▯)"},
      {{d0 + 2, K::kPlus, d0 + 3, K::kBracketClose}, "(2+3)"},
      {{K::kBracketOpen, x, K::kEqual, d0 + 2, K::kBracketClose}, "(x)=(2)"},
      {{d0 + 1, K::kPoint, d0 + 5, x}, "1.5*x"},
  };
  for (const Case& c : cases) {
    KeyboardController kb;
    press(kb, c.keys);
    SCOPED_TRACE(kb.rowText());
    TermPtr term = kb.getTermFromInputLine();
    // The expected text is read and written again, so both sides of the comparison come from
    // termToText and the spelling used in the table does not matter.
    ReadResult expected = Term::readText(c.text);
    // Must come before the next check, whose message already uses term.
    ASSERT_TRUE(term);
    ASSERT_TRUE(expected) << expected.error << " / got " << term->termToText();
    EXPECT_EQ(term->termToText(), expected.term->termToText());
  }
}

// Loading is the reverse of getTermFromInputLine: the member is laid out as a flat row, and the
// term built from that row must write the same text as the member.
TEST(KeyboardTest, SetInputLineLoadsMemberWithCursorAtEnd) {
  TermPtr member = Term::textToTerm("x+2=3");
  ASSERT_TRUE(member);
  KeyboardController kb;
  kb.setInputLine(member.get());
  EXPECT_EQ(withCursor(kb), "x+2=3|");
  EXPECT_EQ(kb.getTermFromInputLine()->termToText(), member->termToText());
  // A null member is allowed and empties the row; nothing of "x+2=3" may remain.
  kb.setInputLine(nullptr);
  EXPECT_EQ(kb.expression->opCount(), 0);
  EXPECT_TRUE(kb.isExpressionEmpty());
}

// A key press alone redraws the row and marks the workspace as out of date, with no further call.
TEST(KeyboardTest, RowIsDrawn) {
  KeyboardController kb;
  press(kb, {K::kSin, x});
  EXPECT_NE(kb.data.html.find("<svg"), std::string::npos);
  EXPECT_GT(kb.termWidth, 0);
  EXPECT_TRUE(kb.isUpdatePending());
}

// The row "x+1" has three operands and so the gaps 0 to 3. A tap beyond the drawn width, here by
// 50, takes the last gap instead of running past the row.
TEST(KeyboardTest, TapMovesCursorToNearestGap) {
  KeyboardController kb;
  press(kb, {x, K::kPlus, d0 + 1});
  kb.tapLine(0);
  EXPECT_EQ(kb.cursor, 0);
  kb.tapLine(kb.termWidth + 50);
  EXPECT_EQ(kb.cursor, 3);
  // A key press ends the tap mode: the cursor stays where the key left it.
  press(kb, {K::kCursorLeft});
  EXPECT_EQ(kb.cursor, 2);
}

TEST(KeyboardTest, LineScrollsToKeepTheCursorInSight) {
  KeyboardController kb;
  // Set before the first key, because each press decides with this width whether the line has to
  // shift.
  kb.inputAreaWidth = 100;
  // cursorX is measured along the whole row and lineOffset is zero or negative, so their sum is
  // where the cursor appears in the input area. With cursorX 300 and lineOffset -205 it appears at
  // 95, which is 5 inside the right edge of an area 100 wide.
  auto visible = [&kb] { return kb.data.cursorX + kb.lineOffset; };
  // Grows the row to four times the width of the area, checking after each pair of keys that the
  // cursor has not left it.
  while (kb.termWidth < 400) {
    press(kb, {d0 + 1, K::kPlus});
    ASSERT_GE(visible(), 0);
    ASSERT_LE(visible(), kb.inputAreaWidth);
  }
  EXPECT_LT(kb.lineOffset, 0);
  EXPECT_NEAR(visible(), kb.inputAreaWidth - 5, 0.01) << "5 inside the right edge";
  // Back along the row: the line follows once the cursor reaches the left edge.
  while (kb.cursor > 1) {
    press(kb, {K::kCursorLeft});
    // Going left, the cursor may come as near as 2 to the left edge; the 0.01 only absorbs
    // rounding.
    ASSERT_GE(visible(), 2 - 0.01);
  }
  EXPECT_GT(kb.lineOffset, -kb.termWidth);
  // A finger held at the right edge scrolls towards the end, no further than the row goes.
  for (int i = 0; i < 100; ++i) kb.holdLine(kb.inputAreaWidth - 2);
  // The furthest shift leaves the end of the row 5 inside the right edge. For a row 400 wide in an
  // area of 100 that is 100 - 400 - 5 = -305, however long the finger is held.
  EXPECT_NEAR(kb.lineOffset, kb.inputAreaWidth - kb.termWidth - 5, 0.01);
  EXPECT_GE(kb.cursor, kb.expression->opCount() - 2) << "the cursor follows the finger";
  for (int i = 0; i < 100; ++i) kb.holdLine(2);
  EXPECT_EQ(kb.lineOffset, 0);
  EXPECT_EQ(kb.cursor, 0);
  // A short row is never shifted.
  kb.setInputLine(Term::textToTerm("x").get());
  EXPECT_EQ(kb.lineOffset, 0);
}

// The keys build the row, and then key is only asked about, not pressed.
struct Enabled {
  const char* name;
  std::vector<int32_t> keys;
  int32_t key;
  bool enabled;
};

// Whether a key is enabled depends on what surrounds the cursor. Behind a leading "-", for
// example, another "-" is allowed, since it takes the sign away, while "*" is not, since it would
// have nothing on its left.
TEST(KeyboardTest, KeyEnabling) {
  // An integer ends at 9 digits: behind eight the ninth is allowed, behind nine the next is
  // refused. Once a point is typed the limit is 13 characters, the point included: "1." with ten
  // digits has 12 and takes one more, with eleven it is full. The typed point decides, not the
  // value, so "1.00000000" still takes a digit although it equals an integer.
  const std::vector<Enabled> cases = {
      {"DigitAfterFunction", {K::kSin, K::kCursorLeft, K::kCursorLeft}, d0, false},
      {"LetterAfterFunction", {K::kSin, K::kCursorLeft, K::kCursorLeft}, x, false},
      {"PlusAfterFunction", {K::kSin, K::kCursorLeft, K::kCursorLeft}, K::kPlus, false},
      {"NinthIntegerDigit", {d0 + 1, d0, d0, d0, d0, d0, d0, d0}, d0, true},
      {"TenthIntegerDigit", {d0 + 1, d0, d0, d0, d0, d0, d0, d0, d0}, d0, false},
      {"ThirteenthDecimalChar",
       {d0 + 1, K::kPoint, d0 + 5, d0 + 5, d0 + 5, d0 + 5, d0 + 5, d0 + 5, d0 + 5, d0 + 5, d0 + 5,
        d0 + 5},
       d0,
       true},
      {"FourteenthDecimalChar",
       {d0 + 1, K::kPoint, d0 + 5, d0 + 5, d0 + 5, d0 + 5, d0 + 5, d0 + 5, d0 + 5, d0 + 5, d0 + 5,
        d0 + 5, d0 + 5},
       d0,
       false},
      {"PointAfterPoint", {d0 + 1, K::kPoint}, K::kPoint, false},
      {"PointAfterDecimal", {d0 + 1, K::kPoint, d0 + 5}, K::kPoint, false},
      {"PointAfterInteger", {d0 + 1}, K::kPoint, true},
      // 1.0 and .0 have the value of an integer but their point already.
      {"PointAfterPointZero", {d0 + 1, K::kPoint, d0}, K::kPoint, false},
      {"PointAfterLeadingPointZero", {K::kPoint, d0}, K::kPoint, false},
      {"TenthCharAfterPointZero", {d0 + 1, K::kPoint, d0, d0, d0, d0, d0, d0, d0, d0}, d0, true},
      {"CloseAfterTerm", {K::kBracketOpen, x}, K::kBracketClose, true},
      {"CloseAfterOperator", {x, K::kPlus, K::kCursorLeft}, K::kBracketClose, false},
      {"DeleteOnlyWildcard", {d0 + 2, K::kDelete}, K::kDelete, false},
      {"DeleteAtStart", {x, K::kCursorLeft}, K::kDelete, false},
      {"DeleteAfterOperator", {x, K::kPlus, K::kCursorLeft}, K::kDelete, false},
      {"DeleteAfterLeadingMinus", {K::kMinus, K::kCursorLeft}, K::kDelete, true},
      {"DeleteAfterEqual", {x, K::kEqual, K::kCursorLeft}, K::kDelete, false},
      {"DeleteAfterBracketBeforeMinus",
       {K::kBracketOpen, K::kCursorLeft, K::kMinus, K::kCursorLeft},
       K::kDelete,
       false},
      {"DeleteAfterTerm", {x}, K::kDelete, true},
      {"CursorLeftAtStart", {x, K::kCursorLeft}, K::kCursorLeft, false},
      {"CursorRightAtEnd", {x}, K::kCursorRight, false},
      {"CursorRightInside", {x, K::kCursorLeft}, K::kCursorRight, true},
      {"EqualAtEnd", {x}, K::kEqual, true},
      {"EqualNotAtEnd", {x, K::kCursorLeft}, K::kEqual, false},
      {"EqualTwice", {x, K::kEqual}, K::kEqual, false},
      {"TimesBeforeLeadingMinus", {K::kMinus, K::kCursorLeft, K::kCursorLeft}, K::kTimes, false},
      {"TimesAfterLeadingMinus", {K::kMinus, K::kCursorLeft}, K::kTimes, false},
      {"TimesAfterOperator", {d0 + 2, K::kPlus, K::kCursorLeft}, K::kTimes, true},
      {"TimesAfterBracketMinus", {K::kBracketOpen, K::kMinus}, K::kTimes, false},
      // An operator in place of that "-" would leave the right side empty.
      {"TimesAfterEqualMinus", {x, K::kEqual, K::kMinus}, K::kDivide, false},
      {"DeleteAfterEqualMinus", {x, K::kEqual, K::kMinus}, K::kDelete, true},
      {"MinusAfterLeadingMinus", {K::kMinus, K::kCursorLeft}, K::kMinus, true},
      {"OpenAlways", {K::kSin, K::kCursorLeft, K::kCursorLeft}, K::kBracketOpen, true},
      {"FunctionAlways", {K::kSin, K::kCursorLeft, K::kCursorLeft}, K::kCos, true},
  };
  for (const Enabled& c : cases) {
    KeyboardController kb;
    press(kb, c.keys);
    EXPECT_EQ(kb.isKeyEnabled(c.key), c.enabled) << c.name << " row " << withCursor(kb);
  }
}

TEST(KeyboardTest, PositionPredicates) {
  KeyboardController kb;
  // Gives the operands "(", x, "=" and "▯" at the indexes 0 to 3, with the cursor at 4.
  press(kb, {K::kBracketOpen, x, K::kEqual});
  EXPECT_EQ(withCursor(kb), "(x=▯|");
  EXPECT_EQ(kb.getEqualIndex(), 2);
  EXPECT_TRUE(kb.isEquation());
  // The flag chooses the side: true asks about the left of "=", false about the right.
  // deleteSideLeft takes the same flag, and removes the "=" together with the side.
  EXPECT_FALSE(kb.isEquationEmptyLeft(true));
  // The placeholder counts as a primitive.
  EXPECT_FALSE(kb.isEquationEmptyLeft(false));
  // Taken off the row directly, because the Delete key would also remove an "=" left at the end.
  // This leaves the cursor at 4, beyond the three operands, so it is set to 3 before the position
  // is asked about.
  kb.expression->_operands.pop_back();
  EXPECT_TRUE(kb.isEquationEmptyLeft(false));
  kb.cursor = 3;
  EXPECT_TRUE(kb.isPostEqual());
  EXPECT_TRUE(kb.isExpressionStart());
  kb.deleteSideLeft(false);
  EXPECT_EQ(withCursor(kb), "(x|");
  EXPECT_FALSE(kb.isEquation());
  // "=" brings its placeholder and the digit replaces it, so the row is "(x=1" when its left side
  // is deleted.
  press(kb, {K::kEqual, d0 + 1});
  kb.deleteSideLeft(true);
  EXPECT_EQ(withCursor(kb), "|1");
}

class KeyboardWorkspaceTest : public AppTest {};

// Keys change only the editor's row. The document changes when updateMainView hands the row over,
// which also ends the pending state.
TEST_F(KeyboardWorkspaceTest, EditedMemberGoesToTheWorkspace) {
  open("x+1");
  KeyboardController kb;
  TermPtr member = World::getInputLineTerm();
  ASSERT_TRUE(member);
  kb.setInputLine(member.get());
  press(kb, {K::kPlus, d0 + 2});
  EXPECT_TRUE(kb.isUpdatePending());
  kb.updateMainView();
  EXPECT_FALSE(kb.isUpdatePending());
  EXPECT_EQ(currentText(), Term::textToTerm("x+1+2")->termToText());
}

// Rows that once went into the documents file in a form it could not read back, so that
// every document was gone at the next start.
TEST_F(KeyboardWorkspaceTest, TypedRowsSurviveARestart) {
  const std::vector<std::vector<int32_t>> typed = {
      {K::kPoint, d0, K::kPoint},
      {d0 + 1, K::kPoint, d0, K::kPoint},
      {K::kA + 1, K::kEqual, K::kMinus, K::kDivide},
      {d0 + 6, K::kEqual, K::kMinus, K::kTimes, K::kA + 5},
  };
  for (const std::vector<int32_t>& keys : typed) {
    // Opens a new document for each row, so that each one is stored; that is why the number of
    // models after the restart equals typed.size().
    open("x+1");
    KeyboardController kb;
    kb.setInputLine(World::getInputLineTerm().get());
    press(kb, {K::kClear});
    // Only what the keyboard lets the user press.
    for (int32_t key : keys) {
      // Disabled keys are skipped, not replaced. In the first row the second point is disabled
      // behind ".0", so ".0" is what goes to the workspace.
      if (kb.isKeyEnabled(key)) kb.keyInput(key);
    }
    kb.updateMainView();
  }
  // Taken before the restart, as the value the text read from storage is compared with. Storing
  // must come before restart, which goes on with what the file holds.
  const std::string last = currentText();
  ASSERT_TRUE(World::storeModels());
  restart();
  EXPECT_EQ(World::getModels().size(), typed.size());
  EXPECT_EQ(currentText(), last);
}

// An empty row has no term, so the workspace gets a single wildcard in its place. This holds for
// the Clear key followed by updateMainView as well as for clearInputLine.
TEST_F(KeyboardWorkspaceTest, EmptyRowHandsOverAWildcard) {
  open("x+1");
  KeyboardController kb;
  kb.setInputLine(World::getInputLineTerm().get());
  press(kb, {K::kClear});
  kb.updateMainView();
  const std::string afterClearKey = currentText();
  EXPECT_EQ(afterClearKey, Term::textToTerm("▯")->termToText());
  kb.setInputLine(World::getInputLineTerm().get());
  kb.clearInputLine();
  EXPECT_EQ(kb.expression->opCount(), 0);
  EXPECT_EQ(kb.cursor, 0);
  EXPECT_EQ(currentText(), afterClearKey);
}

}  // namespace
}  // namespace quillo

// Key presses become token edits of the input line; the row is redrawn and the
// keys that make no sense at the cursor are disabled after every key.
#include "app/keyboard_controller.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "app/drawing.h"
#include "app/world.h"

namespace quillo {

namespace {

// keyInput builds its operator tokens in this same range, so a new operator has to fit both places
// or the position predicates will not see it.
bool isOpToken(const Term* t) {
  if (!t) return false;
  const int32_t code = typeCode(t->_type);
  return code >= 110 && code <= 114;
}

bool isFktToken(const Term* t) {
  return t && t->isFunc();
}

bool isMinusToken(const Term* t) {
  return t && t->_type == TermType::Subtraction;
}
bool isOpenToken(const Term* t) {
  return t && t->isBracketOpen();
}
bool isCloseToken(const Term* t) {
  return t && t->isBracketClose();
}
bool isEqualToken(const Term* t) {
  return t && t->isEquation();
}
bool isWildcardToken(const Term* t) {
  return t && t->isVariable("▯");
}

// The typed text goes in with the value because handleNumVar builds longer numbers by joining
// texts; a lone point arrives here as value 0 with the text ".".
TermPtr numberToken(double value, const std::string& text) {
  TermPtr t = Term::initInteger(0);
  t->setNumber(value, &text, false);
  return t;
}

}  // namespace

KeyboardController::KeyboardController() : expression(Term::initEmpty(TermType::Expression)) {}

// Gives null outside the row, which the predicates rely on: before() at cursor 0 asks for index
// -1, and after() at the end asks for index count().
const Term* KeyboardController::at(int32_t index) const {
  if (index < 0 || index >= count()) return nullptr;
  return expression->op(index).get();
}

// --- Position predicates -------------------------------------------------------

bool KeyboardController::isStart() const {
  return cursor == 0;
}
bool KeyboardController::isEnd() const {
  return cursor == count();
}
bool KeyboardController::isPostWildcard() const {
  return isWildcardToken(before());
}
bool KeyboardController::isPreWildcard() const {
  return isWildcardToken(after());
}
bool KeyboardController::isPostInteger() const {
  return before() && before()->isInteger();
}
bool KeyboardController::isPostDecimal() const {
  return before() && before()->isDecimal();
}
bool KeyboardController::isPostNumber() const {
  return before() && before()->isNumber();
}
// True right behind a number whose text still ends in its point, such as "3.", while its value is
// an integer.
bool KeyboardController::isPoint() const {
  return isPostInteger() && !before()->_variable.empty() && before()->_variable.back() == '.';
}
bool KeyboardController::isPostTerm() const {
  return isCloseToken(before()) || (before() && before()->isPrimitive());
}
// A minus that opens the row or a bracket counts as the start of a term, but one behind "=" does
// not; handleNumVar has a separate branch for that case.
bool KeyboardController::isPreTerm() const {
  // At the end after() is null, and the last line dereferences it.
  if (isEnd()) return false;
  if ((isStart() || isPostBracketOpen()) && isMinusToken(after())) return true;
  const Term* a = after();
  return isOpenToken(a) || a->isPrimitive() || isFktToken(a);
}
bool KeyboardController::isPostFkt() const {
  return isFktToken(before());
}
bool KeyboardController::isPostOp() const {
  return isOpToken(before());
}
bool KeyboardController::isPreOp() const {
  return isOpToken(after());
}
bool KeyboardController::isPostBracketOpen() const {
  return isOpenToken(before());
}
bool KeyboardController::isPreBracketOpen() const {
  return isOpenToken(after());
}
bool KeyboardController::isPostBracketClose() const {
  return isCloseToken(before());
}
bool KeyboardController::isPreBracketClose() const {
  return isCloseToken(after());
}
bool KeyboardController::isPostFktBracket() const {
  return cursor >= 2 && isOpenToken(before()) && isFktToken(at(cursor - 2));
}
bool KeyboardController::isPostEqual() const {
  return cursor >= 2 && isEqualToken(before());
}
bool KeyboardController::isPreEqual() const {
  return isEqualToken(after());
}
// The start of the row, of a bracket or of the side behind "=": the places where a minus is a sign
// and not a subtraction.
bool KeyboardController::isExpressionStart() const {
  return isStart() || isPostBracketOpen() || isPostEqual();
}
bool KeyboardController::isExpressionEnd() const {
  return isEnd() || isPreBracketClose() || isPreEqual();
}
// Holds for an empty row, between "(" and ")", and behind an "=" or "(" with nothing after it. The
// key handlers test it early because there is no neighbour to attach to.
bool KeyboardController::isSubExpressionEmpty() const {
  return isExpressionStart() && isExpressionEnd();
}
bool KeyboardController::isPreNegSign() const {
  return isExpressionStart() && !isEnd() && isMinusToken(after());
}
bool KeyboardController::isPostNegSign() const {
  // A "-" after "=" leads the right side just as one after "(" leads the bracket.
  return cursor >= 1 && isMinusToken(before()) &&
         (cursor == 1 || isOpenToken(at(cursor - 2)) || isEqualToken(at(cursor - 2)));
}
bool KeyboardController::isOnlyWildcard() const {
  return count() == 1 && isWildcardToken(at(0));
}
// Operators, functions and brackets do not count as content, so a row made of them alone is empty
// too.
bool KeyboardController::isExpressionEmpty() const {
  for (int32_t i = 0; i < count(); ++i) {
    if (at(i)->isPrimitive()) return false;
  }
  return true;
}
// Finds the first "="; in a chain a=b=c everything behind it, later "=" included, belongs to the
// right side.
int32_t KeyboardController::getEqualIndex() const {
  for (int32_t i = 0; i < count(); ++i) {
    if (isEqualToken(at(i))) return i;
  }
  return -1;
}
bool KeyboardController::isEquation() const {
  return getEqualIndex() >= 0;
}
// Without an "=" neither side exists and the answer is false, not true.
bool KeyboardController::isEquationEmptyLeft(bool left) const {
  const int32_t e = getEqualIndex();
  if (e < 0) return false;
  const int32_t from = left ? 0 : e + 1;
  const int32_t to = left ? e : count();
  for (int32_t i = from; i < to; ++i) {
    if (at(i)->isPrimitive()) return false;
  }
  return true;
}

// --- Token edits ------------------------------------------------------------------

void KeyboardController::insertTerm(TermPtr token) {
  auto& ops = expression->_operands;
  // An out-of-range cursor is pulled back into the row instead of failing.
  ops.insert(ops.begin() + std::clamp(cursor, 0, count()), std::move(token));
  // The row is one longer by now, so count() - 1 is its old length. With 3 tokens and cursor 5,
  // the token lands at index 3 and the cursor becomes 4, right behind it.
  cursor = std::clamp(cursor, 0, count() - 1) + 1;
}
void KeyboardController::insertWildcard() {
  insertTerm(Term::initWildcard());
}
void KeyboardController::insertBracketOpen() {
  insertTerm(Term::initEmpty(TermType::BracketOpen));
}
void KeyboardController::insertBracketClose() {
  insertTerm(Term::initEmpty(TermType::BracketClose));
}
// Leaves the cursor behind the new token, wherever it stood before; an index outside the row
// changes neither row nor cursor.
void KeyboardController::replaceAtIndex(int32_t index, TermPtr token) {
  if (index < 0 || index >= count()) return;
  expression->_operands[static_cast<size_t>(index)] = std::move(token);
  cursor = index + 1;
}
// Does not move the cursor: a caller that removes a token to the left of it must step it back
// itself.
void KeyboardController::removeAt(int32_t index) {
  if (index < 0 || index >= count()) return;
  expression->_operands.erase(expression->_operands.begin() + index);
}
// The "=" goes together with the side, so what is left is a plain term again. In "x=2", left
// leaves "2" with the cursor at 0, and right leaves "x" with the cursor at the end.
void KeyboardController::deleteSideLeft(bool left) {
  const int32_t e = getEqualIndex();
  if (e < 0) return;
  auto& ops = expression->_operands;
  if (left) {
    ops.erase(ops.begin(), ops.begin() + e + 1);
    cursor = 0;
  } else {
    ops.erase(ops.begin() + e, ops.end());
    cursor = count();
  }
}
void KeyboardController::cursorToEnd() {
  cursor = count();
}

// --- Key handlers -------------------------------------------------------------------

void KeyboardController::handleNumVar(TermPtr t) {
  // The branches are tried in order, and a placeholder next to the cursor is filled before any
  // product is considered. When no branch fits, the row stays as it is.
  if (isSubExpressionEmpty()) {
    insertTerm(t);
  } else if (isPreWildcard()) {
    replaceAtIndex(cursor, t);
  } else if (isPostWildcard()) {
    replaceAtIndex(cursor - 1, t);
  } else if (isPreTerm()) {
    // Asked before the insertion, since insertTerm moves the cursor past the new token.
    const bool negFollows = isPreNegSign();
    insertTerm(t);
    // Before a sign the new token simply turns the minus into a subtraction: 2 typed at the start
    // of "-3" gives "2-3". Before another term a product is needed, and the cursor steps back in
    // front of it: 2 typed before "x" gives "2*x" with the cursor behind the 2, so the next digit
    // still extends that number.
    if (!negFollows) {
      insertTerm(Term::initEmpty(TermType::Product));
      --cursor;
    }
  } else if (isPreNegSign()) {
    // Reached for a minus directly behind "=", which isPreTerm does not accept: "x=-3" becomes
    // "x=2-3".
    insertTerm(t);
  } else if (isPostNumber() && t->isNumber()) {
    // Digits and the point extend the number in place, text first: "1" and "." give "1.", then 5
    // gives "1.5". Working from the text keeps a trailing point or zero that the value alone would
    // lose. The cursor is already behind the token and need not move.
    Term& number = *expression->_operands[static_cast<size_t>(cursor - 1)];
    const std::string joined = number._variable + t->_variable;
    number.setNumber(std::strtod(joined.c_str(), nullptr), &joined, false);
  } else if (isPostTerm()) {
    // An implied multiplication is written out: y typed behind "x" gives "x*y", and x typed behind
    // "2" gives "2*x".
    insertTerm(Term::initEmpty(TermType::Product));
    insertTerm(t);
  }
}

// Inserts an operator together with the placeholders for the operands it lacks. Minus is handled
// first because it may be a sign; the later branches treat it like the other operators.
void KeyboardController::handleOp(TermPtr o) {
  const bool minus = o->_type == TermType::Subtraction;
  if (minus && isExpressionStart()) {
    if (isPreNegSign()) {
      // A second minus at the same place takes the sign away again, so the key toggles it.
      removeAt(cursor);
    } else {
      const bool atEnd = isExpressionEnd();
      insertTerm(o);
      if (atEnd) insertWildcard();
    }
  } else if (minus && isExpressionEnd() && isPostWildcard()) {
    // Minus on a trailing placeholder makes a negative operand. The cursor steps in front of the
    // placeholder: "▯" becomes "-▯", while "x+▯" becomes "x+(-▯", as two operators must not stand
    // side by side. In both the cursor ends between the minus and the placeholder, so the next
    // digit fills it.
    --cursor;
    if (isExpressionStart()) {
      insertTerm(o);
    } else if (isPostOp()) {
      insertBracketOpen();
      insertTerm(o);
    }
  } else if (isSubExpressionEmpty()) {
    // Gives "▯+▯" for a plus. The three insertions put the cursor at 3 in an empty row; two back
    // is 1, right behind the left placeholder, so the next digit fills the left operand.
    insertWildcard();
    insertTerm(o);
    insertWildcard();
    cursor -= 2;
  } else if (isPostOp() && cursor > 1) {
    // A new operator replaces the one just typed. The test cursor > 1 leaves out a sign at the
    // very start of the row.
    replaceAtIndex(cursor - 1, o);
  } else if (isPreTerm()) {
    // The missing operand is on the left: plus before "x" gives "▯+x" with the cursor behind the
    // placeholder.
    insertWildcard();
    insertTerm(o);
    --cursor;
  } else if (isPostTerm()) {
    insertTerm(o);
    insertWildcard();
  }
}

void KeyboardController::handleFkt(TermPtr f) {
  if (isSubExpressionEmpty()) {
    // The bracket is left open on purpose of the flow: genVirtualBrackets counts it and the
    // closing one is supplied when the row is drawn or handed over.
    insertTerm(f);
    insertBracketOpen();
    insertWildcard();
  } else if (isPostWildcard()) {
    replaceAtIndex(cursor - 1, f);
    insertBracketOpen();
    insertWildcard();
  } else if (isPostFkt()) {
    // The cursor is between a function and its bracket; the function is exchanged and its argument
    // stays.
    replaceAtIndex(cursor - 1, f);
  } else if (isPreTerm()) {
    // The term that follows becomes the argument, so no placeholder is added: the sine key before
    // "x" gives the function, "(" and "x".
    insertTerm(f);
    insertBracketOpen();
  } else if (isPostTerm()) {
    insertTerm(Term::initEmpty(TermType::Product));
    insertTerm(f);
    insertBracketOpen();
    insertWildcard();
  }
}

void KeyboardController::handleBracketOpen() {
  if (isSubExpressionEmpty()) {
    insertBracketOpen();
    insertWildcard();
  } else if (isPreTerm()) {
    insertBracketOpen();
  } else if (isPostWildcard()) {
    // Steps in front of the placeholder so that it ends up inside the new bracket.
    --cursor;
    insertBracketOpen();
  } else if (isPostTerm()) {
    insertTerm(Term::initEmpty(TermType::Product));
    insertBracketOpen();
    insertWildcard();
  }
}

void KeyboardController::handleBracketClose() {
  // Accepted without an opening partner: for "x+1)" genVirtualBrackets supplies the "(" at the
  // front.
  if (isPostTerm()) insertBracketClose();
}

void KeyboardController::handleEqual() {
  if (isStart()) {
    // At the start the existing row becomes the right side: "x" turns into "▯=x", with the cursor
    // behind the placeholder to be filled. In the middle of a row the key does nothing.
    insertWildcard();
    insertTerm(Term::initEmpty(TermType::Equation));
    --cursor;
    // On an empty row both sides need their placeholder, or the equation cannot be read.
    if (count() == 2) expression->_operands.push_back(Term::initWildcard());
  } else if (isEnd()) {
    insertTerm(Term::initEmpty(TermType::Equation));
    insertWildcard();
  }
}

void KeyboardController::handleDel() {
  const Term* b = before();
  if (isWildcardToken(b) || isOpToken(b) || isOpenToken(b) || isCloseToken(b) || isFktToken(b)) {
    removeAt(cursor - 1);
    --cursor;
  } else if (b && b->isNumber()) {
    // A number loses the last character of its text, so "1.5" becomes "1." and then "1". Its last
    // character is replaced by a placeholder, which keeps neighbouring operators supplied with an
    // operand.
    if (b->_variable.size() > 1) {
      Term& number = *expression->_operands[static_cast<size_t>(cursor - 1)];
      const std::string shortened = number._variable.substr(0, number._variable.size() - 1);
      number.setNumber(std::strtod(shortened.c_str(), nullptr), &shortened, false);
    } else {
      replaceAtIndex(cursor - 1, Term::initWildcard());
    }
  } else if (b && b->isVariable()) {
    replaceAtIndex(cursor - 1, Term::initWildcard());
  }
  // findInconsistency uses the cursor as its scan position, so the place of the deletion is kept
  // here and limited to the shortened row afterwards.
  const int32_t remembered = cursor;
  // One repair can cause the next. With a function, "(" and "▯", deleting the placeholder leaves
  // "(" at the end, which is removed; then the function lacks its bracket and goes too. The loop
  // ends because each repair removes at least one token.
  while (findInconsistency()) {
  }
  if (remembered < 0) {
    cursor = 0;
  } else if (remembered > count()) {
    cursor = count();
  } else {
    cursor = remembered;
  }
  // After the repairs this can hold just for an empty row, which gets its placeholder back; the
  // cursor stays in front of it.
  if (isSubExpressionEmpty()) expression->_operands.push_back(Term::initWildcard());
}

// Repairs the leftmost malformed spot and returns true, or returns false when the row is sound. It
// moves the cursor, so a caller that needs the old position must save it.
bool KeyboardController::findInconsistency() {
  for (cursor = 0; cursor <= count(); ++cursor) {
    if (isPostBracketOpen() && isPreBracketClose()) {
      // The right token goes first, since removing it does not shift the index of the left one.
      removeAt(cursor);
      removeAt(cursor - 1);
      --cursor;
      return true;
    }
    // A function without its bracket, or two operators in a row; of the two operators the left one
    // is dropped.
    if ((isPostFkt() && !isPreBracketOpen()) || (isPostOp() && isPreOp())) {
      removeAt(cursor - 1);
      --cursor;
      return true;
    }
    // Nothing but a sign may lead a subexpression: any other operator, a ")" or an "=" found there
    // is removed.
    if (isExpressionStart() &&
        ((isPreOp() && !isPreNegSign()) || isPreBracketClose() || isPreEqual())) {
      removeAt(cursor);
      return true;
    }
    // The mirror case at the end: deleting the placeholder of "2+▯" leaves "2+", and the plus is
    // removed here.
    if (isExpressionEnd() && (isPostOp() || isPostBracketOpen() || isPostEqual())) {
      removeAt(cursor - 1);
      --cursor;
      return true;
    }
  }
  cursor = count();
  return false;
}

void KeyboardController::keyInput(int32_t code) {
  // The caption is derived from the code, so 407 gives "7"; the handlers need it as the typed text
  // of the number.
  if (code >= kDigit0 && code <= kDigit0 + 9) return keyInput(code, std::to_string(code - kDigit0));
  if (code == kPoint) return keyInput(code, std::string(1, '.'));
  keyInput(code, std::string());
}

void KeyboardController::keyInput(int32_t code, const std::string& title) {
  _chooseTouchCursor = false;
  _typedLetters.clear();
  _beforeTyped.clear();
  // The row as it was, should this key take it past what the documents file can read back;
  // the cursor, the panels and clear cannot.
  const bool keepsBounds = code == kCursorLeft || code == kCursorRight || code == kLetters ||
                           code == kFunctions || code == kClear;
  // A copy is needed, not a second pointer, because the handlers change the row and its number
  // tokens in place.
  const TermPtr previous = keepsBounds ? nullptr : expression->copyTerm();
  const int32_t previousCursor = cursor;
  _keyRefused = false;
  switch (code) {
    case kPlus:
    case kMinus:
    case kTimes:
    case kDivide:
    case kPower:
      // The key codes 100 to 104 map onto the operator types 110 to 114 in the same order; kMinus,
      // 101, gives 111.
      handleOp(Term::initEmpty(static_cast<TermType>(110 + code - kPlus)));
      break;
    case kBracketOpen:
      handleBracketOpen();
      break;
    case kBracketClose:
      handleBracketClose();
      break;
    case kEqual:
      handleEqual();
      break;
    case kSqrt:
      handleFkt(Term::initEmpty(TermType::Sqrt));
      break;
    case kLn:
    case kLn2:
      handleFkt(Term::initEmpty(TermType::Ln));
      break;
    case kLg:
      handleFkt(Term::initEmpty(TermType::Lg));
      break;
    case kTan:
    case kTan2:
      handleFkt(Term::initEmpty(TermType::Tan));
      break;
    case kSin:
      handleFkt(Term::initEmpty(TermType::Sin));
      break;
    case kCos:
      handleFkt(Term::initEmpty(TermType::Cos));
      break;
    case kPi:
    case kPi2:
      handleNumVar(Term::initVariable("π", 1));
      break;
    case kPoint:
      handleNumVar(numberToken(0, title));
      break;
    case kDelete:
      handleDel();
      break;
    case kClear:
      expression->_operands.clear();
      cursor = 0;
      break;
    case kCursorLeft:
      --cursor;
      break;
    case kCursorRight:
      ++cursor;
      break;
    case kLetters:
      // The two panels cover the same keys; one opens, the other closes.
      lettersShown = !lettersShown;
      if (lettersShown) functionsShown = false;
      updateKeyVisibility();
      break;
    case kFunctions:
      functionsShown = !functionsShown;
      if (functionsShown) lettersShown = false;
      updateKeyVisibility();
      break;
    default:
      if (code >= kA && code <= kA + 25) {
        // Letters follow kA in alphabetical order, so 302 types "c".
        handleNumVar(Term::initVariable(std::string(1, static_cast<char>('a' + code - kA)), 1));
      } else if (code >= kDigit0 && code <= kDigit0 + 9) {
        handleNumVar(numberToken(code - kDigit0, title));
      }
      break;
  }
  // Checked after the edit, as the length and nesting of the result matter. A refused key puts
  // back both row and cursor.
  if (previous && !handsOverReadably()) {
    expression = previous;
    cursor = previousCursor;
    _keyRefused = true;
  }
  // Needed after a refusal as well: handsOverReadably may have counted the virtual brackets for
  // the row that was just discarded.
  updateInputLine();
  // Typing quickly hands the row over only once the user pauses.
  _updatePending = true;
}

double KeyboardController::updateDelay() {
  // hardware_concurrency may return 0 when the number is unknown; that gets the longer delay, like
  // a single core.
  return std::thread::hardware_concurrency() <= 1 ? 0.75 : 0.15;
}

// --- Row level ------------------------------------------------------------------------

void KeyboardController::setInputLine(Term* term) {
  expression = term ? term->termToExpression(nullptr) : Term::initEmpty(TermType::Expression);
  _chooseTouchCursor = false;
  _typedLetters.clear();
  _beforeTyped.clear();
  // The row is the workspace's member again: there is nothing left to hand over.
  _updatePending = false;
  cursorToEnd();
  updateInputLine();
}

void KeyboardController::clearInputLine() {
  lineOffset = 0;
  expression->_operands.clear();
  cursor = 1;
  updateInputLine();
  World::updateFromInputLine(Term::initWildcard());
}

void KeyboardController::genVirtualBrackets() {
  // Lowest and final depth of a token range.
  auto depths = [this](int32_t from, int32_t to, int32_t* open, int32_t* close) {
    // A negative depth means a ")" without partner. For "a)+(b" the depth goes to -1 and back to
    // 0, so one bracket is missing in front and one at the end: "(a)+(b)".
    int32_t depth = 0;
    int32_t lowest = 0;
    for (int32_t i = from; i < to; ++i) {
      if (at(i)->isBracketOpen()) ++depth;
      if (at(i)->isBracketClose()) lowest = std::min(lowest, --depth);
    }
    *open = -lowest;
    *close = depth - lowest;
  };
  // Each side of the first "=" is balanced by itself, as a bracket cannot span it: "(x=2)" yields
  // one closing before the "=" and one opening behind it.
  const int32_t e = getEqualIndex();
  if (e < 0) {
    depths(0, count(), &vorne, &hinten);
    equalLinks = equalRechts = 0;
  } else {
    depths(0, e, &vorne, &equalLinks);
    depths(e + 1, count(), &equalRechts, &hinten);
  }
}

// Reads the virtual bracket counts, so genVirtualBrackets must have run for the present row.
void KeyboardController::updateData() {
  data = drawInputLine(*expression, cursor, _cursorTouchX, _chooseTouchCursor, vorne, equalLinks,
                       equalRechts, hinten);
}

void KeyboardController::updateInputLine() {
  genVirtualBrackets();
  updateData();
  // Drawing decides the final cursor, including one chosen by touch, so the scrolling and
  // enDisableKeys below must come after it.
  cursor = data.cursor;
  termWidth = data.width;
  if (inputAreaWidth > 0) {
    // Keep the cursor in sight: 5 points inside the edge it would leave.
    if (termWidth <= inputAreaWidth) lineOffset = 0;
    // lineOffset is zero or negative. With an area of 300, an offset of 0 and the cursor at 400,
    // the offset becomes -105 and the cursor shows at 295. Moving to 50 would then show it at -55,
    // so the offset becomes -45 and it shows at 5.
    const float visible = data.cursorX + lineOffset;
    if (visible > inputAreaWidth) lineOffset = inputAreaWidth - 5 - data.cursorX;
    if (visible < 2) lineOffset = 5 - data.cursorX;
    // Keeps the line from being pushed right of its start: a cursor at 0 would otherwise ask for
    // an offset of 5.
    lineOffset = std::min(lineOffset, 0.0f);
  }
  enDisableKeys();
}

// Builds the complete term from the row plus its virtual brackets. Tokens are copied, because
// expressionToTerm works on the new row and the edited one must keep its flat tokens. The bracket
// counts must be current.
TermPtr KeyboardController::getTermFromInputLine() const {
  TermPtr row = Term::initEmpty(TermType::Expression);
  auto& ops = row->_operands;
  for (int32_t i = 0; i < vorne; ++i) ops.push_back(Term::initEmpty(TermType::BracketOpen));
  for (int32_t i = 0; i < count(); ++i) {
    if (isEqualToken(at(i))) {
      for (int32_t k = 0; k < equalLinks; ++k) {
        ops.push_back(Term::initEmpty(TermType::BracketClose));
      }
      ops.push_back(Term::initEmpty(TermType::Equation));
      for (int32_t k = 0; k < equalRechts; ++k) {
        ops.push_back(Term::initEmpty(TermType::BracketOpen));
      }
    } else if (at(i)->isNumber() && at(i)->_variable == ".") {
      // A point alone is the number 0; its typed text would not read back.
      ops.push_back(Term::initInteger(0));
    } else {
      ops.push_back(at(i)->copyTerm());
    }
  }
  for (int32_t i = 0; i < hinten; ++i) ops.push_back(Term::initEmpty(TermType::BracketClose));
  row->expressionToTerm();
  return row;
}

bool KeyboardController::handsOverReadably() {
  // A row this short stays far inside the reader's bounds on length and nesting, and the
  // check would cost as much as drawing the row.
  constexpr size_t kShortRow = 64;
  // Such a row is handed over as a single placeholder by updateMainView, so its tokens need not
  // read back.
  if (isExpressionEmpty()) return true;
  // A document's member may be a chain a=b=c, which no key can type: its later "=" can end
  // up inside a bracket a key opened, which does not read, however short the row.
  int32_t equals = 0;
  for (int32_t i = 0; i < count(); ++i) equals += isEqualToken(at(i)) ? 1 : 0;
  if (equals <= 1 && rowText().size() < kShortRow) return true;
  // getTermFromInputLine uses these counts, and keyInput calls this check before updateInputLine
  // refreshes them.
  genVirtualBrackets();
  // Stored as the workspace stores it: placeholders reduced, then tidied.
  TermPtr member = getTermFromInputLine();
  member->reduceWildcards(0, false);
  member->transformTermTrivial();
  return static_cast<bool>(Term::readText(member->termToText()));
}

void KeyboardController::updateMainView() {
  _updatePending = false;
  World::updateFromInputLine(isExpressionEmpty() ? Term::initWildcard() : getTermFromInputLine());
}

void KeyboardController::enDisableKeys() {
  const bool postFkt = isPostFkt();
  // "1.0" counts as the integer 1 but has its point already.
  const bool postPoint =
      isPostDecimal() || (isPostNumber() && before()->_variable.find('.') != std::string::npos);
  bool digits = !postFkt;
  // The limits are on the text: an integer may grow to 9 characters, and a number with a point to
  // 13, point included. Nine digits and a point thus leave room for three decimals.
  if (digits && postPoint) {
    digits = before()->_variable.size() < 13;
  } else if (digits && isPostInteger()) {
    digits = before()->_variable.size() < 9;
  }
  _digitsEnabled = digits;
  _pointEnabled = !postFkt && !postPoint;
  _lettersEnabled = !postFkt;
  _closeEnabled = isPostTerm();
  // Delete is off where there is nothing to remove, behind a binary operator and behind "="; a
  // sign can still be deleted.
  bool del = !(isOnlyWildcard() || isStart() || (isPostOp() && !isPostNegSign()) || isPostEqual());
  // Removing the "(" of "x+(-3" would leave "+-", and findInconsistency would then drop the plus.
  if (del && isPostBracketOpen()) del = !isPreNegSign();
  _deleteEnabled = del;
  _leftEnabled = !isStart();
  _rightEnabled = !isEnd();
  _equalEnabled = !isEquation() && isEnd();
  // Behind an operator these keys stay on because handleOp replaces it, except where the operator
  // follows a "(" or starts the row and so acts as a sign.
  _opsEnabled = !postFkt && !isPreNegSign() && !isPostNegSign() &&
                (!isPostOp() || (cursor > 1 && !isOpenToken(at(cursor - 2))));
  _minusEnabled = !postFkt;
  bool disabledSome = false;
  for (Key& key : buttons) {
    const bool enabled = isKeyEnabled(key.code);
    // Records a change from enabled to disabled; keys that were already off do not count.
    disabledSome = disabledSome || (key.enabled && !enabled);
    key.enabled = enabled;
  }
  // A key that has just been disabled must not stay lit.
  if (disabledSome) unHighlightAllButtons();
}

void KeyboardController::tapLine(float x) {
  _typedLetters.clear();
  _beforeTyped.clear();
  _cursorTouchX = x - 7;
  // Stays set after this redraw, so later redraws keep using the touch position until a key or a
  // new row clears it.
  _chooseTouchCursor = true;
  updateInputLine();
}

void KeyboardController::holdLine(float x) {
  constexpr float kEdge = 20;
  constexpr float kStep = 12;
  if (inputAreaWidth > 0 && termWidth > inputAreaWidth) {
    if (x < kEdge) lineOffset = std::min(lineOffset + kStep, 0.0f);
    // Far enough to bring the end of the row in, no further.
    const float farthest = inputAreaWidth - termWidth - 5;
    // With an area of 300 and a line of 400 the limit is -105: from -100 a step of 12 would give
    // -112, and the offset stops at -105.
    if (x > inputAreaWidth - kEdge) lineOffset = std::max(lineOffset - kStep, farthest);
  }
  // Converts from the visible part to the line itself: x 50 at offset -105 is 155 on the line.
  tapLine(x - lineOffset);
}

bool KeyboardController::isKeyEnabled(int32_t code) const {
  if (code >= kDigit0 && code <= kDigit0 + 9) return _digitsEnabled;
  if ((code >= kA && code <= kA + 25) || code == kPi || code == kPi2) return _lettersEnabled;
  switch (code) {
    case kPoint:
      return _pointEnabled;
    case kBracketClose:
      return _closeEnabled;
    case kDelete:
      return _deleteEnabled;
    case kCursorLeft:
      return _leftEnabled;
    case kCursorRight:
      return _rightEnabled;
    case kEqual:
      return _equalEnabled;
    case kPlus:
    case kTimes:
    case kDivide:
    case kPower:
      return _opsEnabled;
    case kMinus:
      return _minusEnabled;
    default:
      // Codes without a rule, such as the opening bracket, the functions, clear and the panel
      // switches, stay enabled.
      return true;
  }
}

const std::vector<int32_t>& KeyboardController::allKeyCodes() {
  // Built once, on the first call. The groups are appended in ascending order, so a new code has
  // to go in at its numeric place.
  static const std::vector<int32_t> codes = [] {
    std::vector<int32_t> all = {kPlus,         kMinus, kTimes, kDivide, kPower, kBracketOpen,
                                kBracketClose, kEqual, kSqrt,  kLn,     kLn2,   kLg,
                                kTan,          kSin,   kCos,   kTan2};
    for (int32_t c = kA; c <= kA + 25; ++c) all.push_back(c);
    all.insert(all.end(), {kPi, kPi2});
    for (int32_t c = kDigit0; c <= kDigit0 + 9; ++c) all.push_back(c);
    all.insert(all.end(),
               {kPoint, kDelete, kClear, kCursorLeft, kCursorRight, kLetters, kFunctions});
    return all;
  }();
  return codes;
}

std::string KeyboardController::rowText() const {
  std::string text;
  for (int32_t i = 0; i < count(); ++i) {
    const Term* t = at(i);
    switch (t->_type) {
      case TermType::Sum:
        text += "+";
        break;
      case TermType::Subtraction:
        text += "-";
        break;
      case TermType::Product:
        text += "*";
        break;
      case TermType::Fraction:
        text += "/";
        break;
      case TermType::Power:
        text += "^";
        break;
      case TermType::Sqrt:
      case TermType::Ln:
      case TermType::Lg:
      case TermType::Sin:
      case TermType::Cos:
      case TermType::Tan:
        text += '#';
        text += functionWord(t->_type);
        break;
      case TermType::BracketOpen:
        text += "(";
        break;
      case TermType::BracketClose:
        text += ")";
        break;
      case TermType::Equation:
        text += "=";
        break;
      case TermType::Sequence:
      case TermType::Listing:
      case TermType::CalcSequence:
      case TermType::System:
      case TermType::Function:
      case TermType::Expression:
      case TermType::Integer:
      case TermType::Decimal:
      case TermType::Variable:
      case TermType::Derivation:
        // A number by its typed text, a variable by its name and index.
        text += t->_variable;
        // The index is the variable's first operand; the isEmpty test guards op(0) for a variable
        // that has none.
        if (t->isVariable() && !t->isEmpty()) text += t->op(0)->_variable;
        if (t->_derivation > 0) text += '\'';
        break;
    }
  }
  return text;
}

}  // namespace quillo

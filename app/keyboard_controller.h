// The input line editor behind the maths keyboard: a flat row of tokens with a
// cursor, edited key by key so that the row always stays well-formed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/key.h"
#include "engine/term/term.h"
#include "render/formula.h"

namespace quillo {

class KeyboardController {
 public:
  // The codes the keys carry.
  enum KeyCode : int32_t {
    kPlus = 100,
    kMinus = 101,
    kTimes = 102,
    kDivide = 103,
    kPower = 104,
    kBracketOpen = 120,
    kBracketClose = 121,
    kEqual = 122,
    kSqrt = 200,
    kLn = 209,
    kLn2 = 210,
    kLg = 211,
    kTan = 219,
    kSin = 220,
    kCos = 221,
    kTan2 = 222,
    kA = 300,
    kPi = 359,
    kPi2 = 360,
    kDigit0 = 400,
    kPoint = 420,
    kDelete = 510,
    kClear = 511,
    kCursorLeft = 520,
    kCursorRight = 521,
    kLetters = 600,
    kFunctions = 601,
  };

  KeyboardController();
  // The keys point back at their editor.
  KeyboardController(const KeyboardController&) = delete;
  KeyboardController& operator=(const KeyboardController&) = delete;

  // --- State --------------------------------------------------------------
  TermPtr expression;  // raw expression whose operands are the tokens
  int32_t cursor = 0;  // gap index
  int32_t vorne = 0;
  int32_t equalLinks = 0;
  int32_t equalRechts = 0;
  int32_t hinten = 0;
  SVGLine data;
  float termWidth = 0;
  float _cursorTouchX = -1;
  bool _chooseTouchCursor = false;
  bool lettersShown = false;
  bool functionsShown = false;
  // The visible part of the line, and how far the line is shifted left inside it.
  float inputAreaWidth = 0;
  float lineOffset = 0;

  // --- Keys -----------------------------------------------------------------
  std::vector<Key> buttons;
  std::vector<PanelArea> panelAreas;
  double keyboardWidth = 0;
  double keyboardHeight = 0;
  int32_t selectedButton = -1;
  int32_t subKeysShown = -1;
  // Timers the host runs: report holdKey() after 0.5 s, releaseHighlights() after 0.05 s.
  bool holdPending = false;
  bool releasePending = false;

  // --- Position predicates --------------------------------------------------
  bool isStart() const;
  bool isEnd() const;
  bool isPostWildcard() const;
  bool isPreWildcard() const;
  bool isPostInteger() const;
  bool isPostDecimal() const;
  bool isPostNumber() const;
  bool isPoint() const;
  bool isPostTerm() const;
  bool isPreTerm() const;
  bool isPostFkt() const;
  bool isPostOp() const;
  bool isPreOp() const;
  bool isPostBracketOpen() const;
  bool isPreBracketOpen() const;
  bool isPostBracketClose() const;
  bool isPreBracketClose() const;
  bool isPostFktBracket() const;
  bool isPostEqual() const;
  bool isPreEqual() const;
  bool isExpressionStart() const;
  bool isExpressionEnd() const;
  bool isSubExpressionEmpty() const;
  bool isPreNegSign() const;
  bool isPostNegSign() const;
  bool isOnlyWildcard() const;
  bool isExpressionEmpty() const;
  int32_t getEqualIndex() const;
  bool isEquation() const;
  bool isEquationEmptyLeft(bool left) const;

  // --- Editing --------------------------------------------------------------
  // `title` is the key's caption; digits and the point use it as their text.
  void keyInput(int32_t code, const std::string& title);
  void keyInput(int32_t code);
  // A key of the computer's keyboard: as keyInput, except that letters typed one after the
  // other that spell a function's name become that function, as its key would have typed it.
  void typeKey(int32_t code);
  struct TypedWord {
    std::string_view word;
    int32_t code;
  };
  // The names typeKey knows, with the code of the function's key.
  static const std::vector<TypedWord>& typedWords();
  void handleNumVar(TermPtr t);
  void handleOp(TermPtr o);
  void handleFkt(TermPtr f);
  void handleBracketOpen();
  void handleBracketClose();
  void handleEqual();
  void handleDel();
  bool findInconsistency();
  void insertTerm(TermPtr token);
  void insertWildcard();
  void insertBracketOpen();
  void insertBracketClose();
  void replaceAtIndex(int32_t index, TermPtr token);
  void deleteSideLeft(bool left);
  void cursorToEnd();

  // --- Row level ------------------------------------------------------------
  void setInputLine(Term* term);
  void clearInputLine();
  void updateInputLine();
  void updateData();
  void genVirtualBrackets();
  TermPtr getTermFromInputLine() const;
  // The last key would have made the row unreadable when stored: the row stayed as it was.
  bool keyRefused() const { return _keyRefused; }
  // Hands the row to the workspace; clears the pending request.
  void updateMainView();
  void enDisableKeys();
  // A tap on the line at x: the next redraw puts the cursor in the nearest gap.
  void tapLine(float x);
  // A finger held on the line at x of its visible part: the cursor follows it, and near an
  // edge the line scrolls a step further each time.
  void holdLine(float x);

  // A delayed updateMainView is pending after every key; the host's timer
  // calls updateMainView after updateDelay() seconds.
  bool isUpdatePending() const { return _updatePending; }
  static double updateDelay();

  // --- Touches on the keys (points in the keyboard's units) -------------------
  // Places the keys of the layout file for a phone or a tablet.
  void loadKeys(bool tablet);
  // Which keys the open panels show and cover.
  void updateKeyVisibility();
  void checkStart(Key& key);
  void unHighlightAllButtons();
  void unHighlightAllButtonsWithout(const Key* key);
  // The key under the point, the last match winning; while sub-keys are open only they count.
  Key* checkPositionIsOnButton(double x, double y);
  // Presses the key under the point; its code, none when the point is on no key.
  std::optional<int32_t> checkPositionAndClicked(double x, double y);
  static bool isTouchPoint(double x, double y, const Key& key);
  // A finger went down (began) or moved.
  void touchDetected(double x, double y, bool began);
  // The finger went up: the key under it is pressed.
  std::optional<int32_t> touchEndDetected(double x, double y);
  void touchCancelled(double x, double y);
  // The first ln key was held: its sub-keys open if it is still highlighted.
  void holdKey();
  // The delayed end of a slide-over key's highlight.
  void releaseHighlights();
  // The first visible key with this code; none when there is none.
  Key* findButton(int32_t code);

  // Enabled state of a key code as last computed by enDisableKeys; codes
  // without a rule are always enabled.
  bool isKeyEnabled(int32_t code) const;
  // Every code of the key table, ascending.
  static const std::vector<int32_t>& allKeyCodes();

  // The row in the input syntax, tokens joined without spaces ("2*(-▯", "#si(x").
  std::string rowText() const;

 private:
  int32_t count() const { return expression->opCount(); }
  const Term* at(int32_t index) const;  // null outside the row
  const Term* before() const { return at(cursor - 1); }
  const Term* after() const { return at(cursor); }
  void removeAt(int32_t index);
  // Whether the row's term, stored in the documents file, reads back: not when the row is
  // longer or deeper than the reader allows.
  bool handsOverReadably();

  // The letters typed last on the computer's keyboard, one after the other, each with the
  // row and cursor from before it; any other input forgets them.
  std::string _typedLetters;
  std::vector<std::pair<TermPtr, int32_t>> _beforeTyped;

  bool _updatePending = false;
  bool _keyRefused = false;
  int32_t _touchKey = -1;  // index in buttons of the key a touch began on
  // Enabled state by code offset; only the codes with rules are stored.
  bool _digitsEnabled = true, _pointEnabled = true, _lettersEnabled = true, _closeEnabled = false,
       _deleteEnabled = false, _leftEnabled = false, _rightEnabled = false, _equalEnabled = true,
       _opsEnabled = true, _minusEnabled = true;
};

}  // namespace quillo

// What the app draws with the render layer: the page of a document, a formula alone, the
// input line and the definitions page. Here and only here the app hands render its display
// sizes, texts and engine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/term/term.h"
#include "render/formula.h"

namespace quillo {

class Model;

// The complete solution page of the document.
std::string drawPage(const Model& model);
// The formula block of a term without a page around it, in black (a documents row).
FormulaBlocks drawFormula(const Term& term);
// The graph view's formula overlay: the term in white at the small text size, with steps.
FormulaBlocks drawFormulaForGraphView(const Term& term);
// The input line of the expression with the cursor, its brackets depths as the keyboard
// counted them.
SVGLine drawInputLine(const Term& expression, int32_t cursor, float cursorTouchX,
                      bool chooseTouchCursor, int32_t vorne, int32_t equalLinks,
                      int32_t equalRechts, int32_t hinten);
// What a screen reader says for the input line: the term its row reads as, and where the
// cursor stands in the row of tokens (a gap index, 0 before the first token).
struct SpokenLine {
  std::string text;
  std::string cursor;
  // The token before the cursor alone: what was typed, or passed by an arrow key.
  std::string before;
};
SpokenLine speakInputLine(const Term& term, const Term& row, int32_t cursor);
// A page of the definitions browser: the headline and a text with links.
std::string drawDefinitionPage(std::string_view headline, std::string_view body);

}  // namespace quillo

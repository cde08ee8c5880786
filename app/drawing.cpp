// The app's calls into the render layer, with the app's display sizes, texts and engine.
#include "app/drawing.h"

#include "app/world.h"
#include "engine/rules/model.h"
#include "render/html.h"
#include "render/page.h"
#include "render/speech.h"

namespace quillo {

namespace {

// Formulas outside a page (the documents list) show the current document's unknown.
RenderContext renderContext() {
  return RenderContext{World::display(), World::texts(), World::getUnknown(), World::getDecimals()};
}

}  // namespace

std::string drawPage(const Model& model) {
  return modelToHTML(
      model, PageContext{World::display(), World::texts(), World::engine(), World::getTermIndex()});
}

FormulaBlocks drawFormula(const Term& term) {
  return toSVG(term, std::nullopt, false, true, LayoutStyle{"#000000", "#000000"}, renderContext());
}

FormulaBlocks drawFormulaForGraphView(const Term& term) {
  // A copy of the sizes: the user's text size stays as it is.
  Display small = World::display();
  small.textSize = Display::kTextSizes[1];
  const RenderContext ctx{small, World::texts(), World::getUnknown(), World::getDecimals()};
  return toSVG(term, std::nullopt, false, true, LayoutStyle{"#FFFFFF", "#FFFFFF"}, ctx);
}

SVGLine drawInputLine(const Term& expression, int32_t cursor, float cursorTouchX,
                      bool chooseTouchCursor, int32_t vorne, int32_t equalLinks,
                      int32_t equalRechts, int32_t hinten) {
  return toSVGLine(expression, cursor, cursorTouchX, chooseTouchCursor, vorne, equalLinks,
                   equalRechts, hinten, RenderContext{World::display(), World::texts()});
}

SpokenLine speakInputLine(const Term& term, const Term& row, int32_t cursor) {
  const RenderContext ctx = renderContext();
  const int32_t tokens = row.opCount();
  const Term* before = cursor >= 1 && cursor <= tokens ? row.op(cursor - 1).get() : nullptr;
  // An empty line says what its picture shows.
  std::string text =
      term.isWildcard() ? ctx.texts.getText("NEW_TERM_FIRST") : spokenTerm(term, ctx);
  return {std::move(text), spokenCursor(cursor, tokens, before, ctx),
          before ? spokenToken(*before, ctx) : spokenCursor(0, tokens, nullptr, ctx)};
}

std::string drawDefinitionPage(std::string_view headline, std::string_view body) {
  const HTML html(renderContext());
  return html.css(HTML::h1(headline) + html.textLine(body, false, "", true, 0, 0));
}

}  // namespace quillo

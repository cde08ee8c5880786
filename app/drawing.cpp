// The app's calls into the render layer. Until render takes the display sizes and the texts
// as arguments (World::display(), World::texts()) it reads the same state through World.
#include "app/drawing.h"

#include "engine/rules/model.h"
#include "render/html.h"

namespace quillo {

std::string drawPage(const Model& model) {
  return model.modelToHTML();
}

std::string drawFormula(Term& term) {
  return term.toSVG(std::nullopt, false, true, "#000000", "#000000", std::nullopt, false,
                    std::nullopt);
}

Term::SVGLine drawInputLine(Term& expression, int32_t cursor, float cursorTouchX,
                            bool chooseTouchCursor, int32_t vorne, int32_t equalLinks,
                            int32_t equalRechts, int32_t hinten) {
  return Term::toSVGLine(expression, cursor, cursorTouchX, chooseTouchCursor, vorne, equalLinks,
                         equalRechts, hinten);
}

std::string drawDefinitionPage(std::string_view headline, std::string_view body) {
  return HTML::css(HTML::h1(headline) + HTML::textLine(body, false, "", true, 0, 0));
}

}  // namespace quillo

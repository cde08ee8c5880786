// Formula pictures of terms, as the pages, the documents list and the CLI
// show them: one SVG block per system member, with error and problem texts
// below, and the input line being typed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/context.h"
#include "render/layout.h"

namespace quillo {

class Term;

// One term's picture: its SVG content and its size (a 4-pixel margin on the
// left and 2 on the right, the top at y = 0).
struct FormulaPicture {
  std::string svg;
  // What a screen reader says for the picture: the term in words, then its texts.
  std::string label;
  double width = 0;
  double height = 0;
  float getWidth() const { return static_cast<float>(width); }
  float getHeight() const { return static_cast<float>(height); }
};

// The formula blocks of a term as page lines, and their sizes: one block
// each, or all members stacked.
struct FormulaBlocks {
  std::string html;
  std::vector<FormulaPicture> members;  // without their SVG
  double width = 0;
  double height = 0;
  float getWidth() const { return static_cast<float>(width); }
  float getHeight() const { return static_cast<float>(height); }
};

// One term drawn at the context's text size; grey when it is in error (the
// error text below in red), a problem other than one solution below too.
FormulaPicture singleTermToSVG(const Term& term, const LayoutStyle& style,
                               const RenderContext& ctx);
// The members of a system (the term itself otherwise) as formula blocks.
// Without steps a wildcard member is the placeholder text and the selected
// member of several is marked; with `withSingleLinks` and no link, member k
// links to "TS__k". The pre text is drawn with a single member only.
FormulaBlocks toSVG(const Term& term, const std::optional<std::string>& link, bool withSingleLinks,
                    bool hasSteps, const LayoutStyle& style, const RenderContext& ctx);

// The input line: the HTML document, the cursor and the row's extent.
struct SVGLine {
  std::string html;
  int32_t cursor = 0;
  float cursorX = 0;
  float width = 0;
  std::optional<double> startX;  // absent when the placeholder is shown
};
// The raw token row `expression` with `vorne` "(" before it, `equalLinks`
// ")" before and `equalRechts` "(" after the "=", `hinten` ")" at the end;
// the cursor from its index or, with chooseTouchCursor, nearest the touch.
SVGLine toSVGLine(const Term& expression, int32_t cursor, float cursorTouchX,
                  bool chooseTouchCursor, int32_t vorne, int32_t equalLinks, int32_t equalRechts,
                  int32_t hinten, const RenderContext& ctx);

}  // namespace quillo

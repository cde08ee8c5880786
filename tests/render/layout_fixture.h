// Test fixture: a glyph table of round numbers (every glyph 100 units wide
// unless listed, baseline on the axis), a context of its own per case and
// helpers that lay a term out.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/geometry.h"
#include "engine/term/term.h"
#include "render/context.h"
#include "render/form.h"
#include "render/layout.h"
#include "storage/texts.h"
#include "tests/render/svg_parse.h"

namespace quillo::test {

inline std::string roundGlyphTable() {
  std::string t;
  for (char c = ' '; c <= '~'; ++c) {
    if (c == '_' || c == '-' || c == '\'' || c == '(' || c == ')') continue;
    t += std::string(1, c) + "_" + std::string(1, c) + "_" +
         ((c >= 'a' && c <= 'z') ? "italic" : "normal") + "_0_100\n";
  }
  t += "-_\u2212_normal_0_100\n'_\u2032_normal_0_40\n(_(_normal_0_60\n)_)_normal_0_60\n"
       "\u2219_\u2219_normal_0_40\n\u2794_\u2794_normal_0_100\n\u03C0_\u03C0_italic_0_100\n"
       "\u25AF_\u25AF_normal_0_100\n\u221A_\u221A_normal_0_100\nln_ln_normal_0_200\n"
       "lg_lg_normal_0_200\nsin_sin_normal_0_300\ncos_cos_normal_0_300\ntan_tan_normal_0_300\n";
  return t;
}

class RenderLayout : public ::testing::Test {
 protected:
  RenderContext ctx() const {
    return RenderContext{display, texts_, unknown, decimals, selected, glyphs};
  }

  // Measured and placed at the origin, kept in `laid`; the parsed drawing.
  Parsed lay(const Term& t, float size, const std::string& color = "#000000") {
    return lay(t, size, LayoutStyle{color, "#FF4826"});
  }
  Parsed lay(const Term& t, float size, LayoutStyle style) {
    laid = layoutFormula(t, size, std::move(style), ctx());
    std::string svg;
    appendSvg(svg, laid);
    Parsed p = parseXml(svg);
    EXPECT_TRUE(p.ok) << svg;
    return p;
  }
  // The box of operand i of the root, of operand j of that, ...
  const LayoutBox& box(std::initializer_list<int> path = {}) const {
    const LayoutBox* b = &laid.root();
    for (int i : path) b = &laid.operand(*b, i);
    return *b;
  }

  Display display;
  Texts texts_;  // no dictionary: texts drawn here are their keys
  std::string unknown = "x";
  int32_t decimals = 2;
  int32_t selected = -1;
  GlyphTable glyphs = GlyphTable::fromText(roundGlyphTable());
  FormulaLayout laid;
};

}  // namespace quillo::test

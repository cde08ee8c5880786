// The input line: the raw token row being typed, drawn glyph by glyph with
// its automatic brackets and cursor, as a complete small HTML document.
#include <cmath>
#include <vector>

#include "base/geometry.h"
#include "base/utf8.h"
#include "engine/term/term.h"
#include "render/form.h"
#include "render/formula.h"
#include "render/layout_internal.h"
#include "render/svg.h"

namespace quillo {

namespace {

// An empty result marks a type without a glyph in the row. toSVGLine handles equations, numbers
// and variables itself before asking here, and for an empty result it draws nothing but still adds
// the gap behind the token.
std::string_view tokenGlyph(const Term& t) {
  switch (t._type) {
    case TermType::BracketOpen:
      return "(";
    case TermType::BracketClose:
      return ")";
    case TermType::Sum:
      return "+";
    case TermType::Subtraction:
      return "-";
    case TermType::Product:
      return "\u2219";
    case TermType::Fraction:
      return "/";
    case TermType::Power:
      return "^";
    case TermType::Sqrt:
      return "\u221A";
    case TermType::Ln:
      return "ln";
    case TermType::Lg:
      return "lg";
    case TermType::Sin:
      return "sin";
    case TermType::Cos:
      return "cos";
    case TermType::Tan:
      return "tan";
    case TermType::Sequence:
    case TermType::Listing:
    case TermType::CalcSequence:
    case TermType::System:
    case TermType::Equation:
    case TermType::Function:
    case TermType::Expression:
    case TermType::Integer:
    case TermType::Decimal:
    case TermType::Variable:
    case TermType::Derivation:
      return {};
  }
  return {};
}

// The row's glyphs at one size: each advances the position by its width.
class Row {
 public:
  // `virtualColor`: brackets the row still has to close.
  Row(const GlyphTable& glyphs, std::string& svg, float size, std::string virtualColor)
      : glyphs_(glyphs), svg_(svg), size_(size), virtual_(std::move(virtualColor)) {}

  // The whole name is looked up first, so "ln" uses a glyph of that name if the table has one and
  // is otherwise spelt out as l and n. The recursion ends at single characters: one without a
  // glyph draws nothing and leaves the position where it was.
  void drawSVGSymbol(std::string_view name, const std::string& color, Pkt& delta) {
    const Form* f = glyphs_.getForm(name);
    if (!f) {
      const std::vector<std::string_view> chars = layout::characters(name);
      if (chars.size() > 1) {
        for (std::string_view c : chars) drawSVGSymbol(c, color, delta);
      }
      return;
    }
    const double k = size_ / Form::kDesignSize;
    // A space writes no markup but still advances the position below.
    if (f->text != " ") {
      SVG::appendGlyph(svg_, name == "(" || name == ")", f->text, delta.x, delta.y + k * f->versatz,
                       f->style, size_, color);
    }
    delta.x += k * f->box->width();
  }
  // Unlike drawSVGSymbol this splits the text at once and so never looks for a glyph of the whole
  // text: "12" is drawn as 1, then 2.
  void drawSVGText(std::string_view text, const std::string& color, Pkt& delta) {
    for (std::string_view c : layout::characters(text)) drawSVGSymbol(c, color, delta);
  }
  void drawSVGOperation(std::string_view opName, const std::string& color, Pkt& delta) {
    layout::addSpace(layout::kSpaceOp, delta, size_);
    drawSVGSymbol(opName, color, delta);
    layout::addSpace(layout::kSpaceOp, delta, size_);
  }
  // Uses the virtual colour, which sets the automatic brackets apart from typed tokens. A count of
  // zero or less draws nothing.
  void repeat(int count, std::string_view glyph, Pkt& p) {
    for (int i = 0; i < count; ++i) drawSVGSymbol(glyph, virtual_, p);
  }

 private:
  // Both references belong to the caller and must outlive the row; the glyphs are appended to the
  // caller's string.
  const GlyphTable& glyphs_;
  std::string& svg_;
  const float size_;
  const std::string virtual_;
};

}  // namespace

// The counts vorne and hinten are the automatic brackets at the two ends of the row, equalLinks
// and equalRechts those on either side of an equals sign. The cursor counts tokens: 0 stands
// before the first, i behind the i-th. It is either taken from `cursor` or, with
// chooseTouchCursor, found from cursorTouchX once all the gaps are known.
SVGLine toSVGLine(const Term& expression, int32_t cursor, float cursorTouchX,
                  bool chooseTouchCursor, int32_t vorne, int32_t equalLinks, int32_t equalRechts,
                  int32_t hinten, const RenderContext& ctx) {
  const float F = ctx.display.getFontM();
  // The start scales with the font size: F = 28.8 gives x = 14.5 and y = about 14.5.
  Pkt p(0, F * 145.0 / 288, F / 2.3 + 2, 0);
  SVGLine result;
  std::string svg;
  const Palette& palette = ctx.display.palette();
  const std::string kBlack(palette.formula);
  Row row(ctx.glyphs, svg, F, std::string(palette.text));
  // With nothing typed yet a faint localised prompt takes the place of the row. Both the requested
  // cursor and the touch are ignored, and the cursor stands at the start.
  if (!expression.containsPrimitive() || expression.isWildcard()) {
    p.y -= 2;
    const std::string text = ctx.texts.getText("NEW_TERM_FIRST");
    svg += SVG::svgText(text, p.x - 2, F * 0.33 + p.y, F * 0.85, std::string(palette.faint));
    result.cursor = 0;
    result.cursorX = static_cast<float>(p.x);
    // The prompt is written as text, not from the glyph table, so its width is estimated at half
    // the font size per character: 10 characters at F = 20 count as 100.
    p.x += static_cast<double>(utf8::length(text)) * F * 0.5;
  } else {
    row.repeat(vorne, "(", p);
    // Taken behind the leading automatic brackets, so cursor position 0 lies between them and the
    // first token.
    result.startX = p.x;
    std::vector<double> gapEnds;
    gapEnds.reserve(expression._operands.size());
    for (const TermPtr& token : expression._operands) {
      const Term& t = *token;
      if (t.isEquation()) {
        // Each side of the equation is balanced by itself: with equalLinks 2 and equalRechts 1 the
        // row reads "))=(".
        row.repeat(equalLinks, ")", p);
        row.drawSVGOperation("=", kBlack, p);
        row.repeat(equalRechts, "(", p);
      } else if (t.isNumber()) {
        row.drawSVGText(t._variable, kBlack, p);
      } else if (t.isVariable()) {
        row.drawSVGSymbol(t.isWildcard() ? "\u25AF" : t._variable, kBlack, p);
        if (!t.isEmpty()) row.drawSVGText(t.first()->_variable, kBlack, p);
        for (int i = 0; i < t._derivation; ++i) row.drawSVGSymbol("'", kBlack, p);
      } else if (const std::string_view g = tokenGlyph(t); !g.empty()) {
        row.drawSVGSymbol(g, kBlack, p);
      }
      // Runs for each token, even one that drew nothing, so gapEnds has one entry per operand and
      // cursor i belongs to gapEnds[i - 1].
      layout::addSpace(layout::kSpaceFunc, p, F);
      gapEnds.push_back(p.x);
    }
    const int n = static_cast<int>(gapEnds.size());
    if (!chooseTouchCursor) {
      // A cursor outside 1 to n, so also a negative one or one past the end, falls back to the
      // start of the row.
      if (cursor >= 1 && cursor <= n) {
        result.cursor = cursor;
        result.cursorX = static_cast<float>(gapEnds[static_cast<size_t>(cursor - 1)] - F / 18);
      } else {
        result.cursor = 0;
        result.cursorX = static_cast<float>(*result.startX);
      }
    } else {
      // The distance to beat is that from the touch to x = 0, at most 1000. With gaps ending at 25
      // and 50, a touch at 30 is 5 from the first and gives cursor 1, while a touch at 10 is 15
      // away, not nearer than 10, and keeps cursor 0. A tie keeps the earlier position.
      double best = std::min(std::fabs(static_cast<double>(cursorTouchX)), 1000.0);
      result.cursor = 0;
      result.cursorX = static_cast<float>(*result.startX);
      for (int i = 0; i < n; ++i) {
        const double d = std::fabs(cursorTouchX - gapEnds[static_cast<size_t>(i)]);
        if (d < best) {
          best = d;
          result.cursor = i + 1;
          result.cursorX = static_cast<float>(gapEnds[static_cast<size_t>(i)]);
        }
      }
    }
    // Drawn after the gaps are collected, so the cursor cannot be placed between or behind these
    // brackets.
    row.repeat(hinten, ")", p);
  }
  // The cursor line.
  svg += SVG::svgLine(result.cursorX, 0, result.cursorX, ctx.display.isIPad() ? 27 : 20,
                      std::string(palette.action), 2);
  result.width = static_cast<float>(p.x);
  result.html = SVG::cssInputLine(
      SVG::cssSVG(svg, static_cast<int>(p.x + 3), static_cast<int>(F), std::nullopt, 0));
  return result;
}

}  // namespace quillo

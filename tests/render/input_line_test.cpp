// The input line: token glyphs, automatic brackets, cursor from an index and
// from a touch, and the placeholder of an empty row.
#include <gtest/gtest.h>

#include "render/formula.h"
#include "tests/render/layout_fixture.h"

namespace quillo {
namespace {

using test::Parsed;
using test::RenderLayout;

// Lays out rows of tokens as a one-line input and checks the cursor index, its pixel position, the
// total width and the drawn SVG. line() collects the tokens of its text pieces in one Expression
// row and hands it to toSVGLine with the fixture's context; body() parses the resulting markup so
// that the cases can look up elements. Expected positions are sums of design units times k, which
// relies on the round glyph widths of the shared fixture.
class RenderInputLine : public RenderLayout {
 protected:
  // Font size 20 on a desktop: one design unit is 20/288 px.
  static constexpr double k = 20.0 / 288;
  // Left edge of the first token: 145 design units, about 10.07 px.
  static constexpr double kStart = 20.0 * 145 / 288;

  // The row of the tokens of the pieces, in order.
  SVGLine line(const std::vector<const char*>& pieces, int cursor, float touch, bool byTouch,
               int vorne = 0, int links = 0, int rechts = 0, int hinten = 0) const {
    TermPtr row = Term::initEmpty(TermType::Expression);
    for (const char* piece : pieces) {
      const TermPtr tokens = Term::textToExpression(piece);
      // The tokens go straight into one flat row, so a cursor index refers to the whole row and
      // not to a piece.
      for (const TermPtr& token : tokens->_operands) row->insert(token);
    }
    return toSVGLine(*row, cursor, touch, byTouch, vorne, links, rechts, hinten, ctx());
  }
  static Parsed body(const SVGLine& l) {
    Parsed p = test::parseXml(l.html, false);
    EXPECT_TRUE(p.ok) << l.html;
    return p;
  }
};

TEST_F(RenderInputLine, CursorFromIndex) {
  // After "2": start + 100 + 32 units; the cursor in the middle of the gap.
  const double gap1 = kStart + 132 * k;
  const double gap2 = gap1 + 132 * k;
  const struct {
    int cursor;
    int index;
    // 20/18 px is 16 units, half of the 32 unit gap. Index 0 stands at the start without this
    // shift, and index 3, past the two tokens, falls back to 0.
    double x;
  } cases[] = {{1, 1, gap1 - 20.0 / 18}, {2, 2, gap2 - 20.0 / 18}, {0, 0, kStart}, {3, 0, kStart}};
  for (const auto& c : cases) {
    const SVGLine l = line({"2", "x"}, c.cursor, 0, false);
    EXPECT_EQ(l.cursor, c.index) << c.cursor;
    EXPECT_NEAR(l.cursorX, c.x, 1e-3) << c.cursor;
    ASSERT_TRUE(l.startX);
    EXPECT_NEAR(*l.startX, kStart, 1e-4);
    EXPECT_NEAR(l.width, gap2, 1e-3);
    const Parsed p = body(l);
    EXPECT_EQ(p.texts(), (std::vector<std::string>{"2", "x"}));
    const auto cursorLine = p.named("line");
    ASSERT_EQ(cursorLine.size(), 1u);
    EXPECT_EQ(cursorLine[0].style("stroke"), "#20A0FF");
    EXPECT_EQ(cursorLine[0].intAttr("y2"), 20);
    // The drawn line has whole pixels: for cursor 1 the position 18.125 becomes 18.
    EXPECT_EQ(cursorLine[0].intAttr("x1"), static_cast<int>(static_cast<float>(c.x)));
  }
}

TEST_F(RenderInputLine, TheTabletDrawsLargerWithALongerCursor) {
  // Has to be set before line(), which builds the context from the display.
  display.tablet = true;
  const SVGLine l = line({"2"}, 1, 0, false);
  const Parsed p = body(l);
  EXPECT_EQ(p.named("line")[0].intAttr("y2"), 27);
  EXPECT_EQ(p.named("svg")[0].intAttr("height"), 26);  // 20 * 1.3
  EXPECT_EQ(p.named("text")[0].style("font-size"), "26");
}

// A touch selects the nearest candidate, and the position is the full end of the gap, without the
// half gap that the index path subtracts. Touching at 1 px is about 9 px from the start but 18 px
// from the first gap.
TEST_F(RenderInputLine, CursorFromTouch) {
  const double gap1 = kStart + 132 * k;
  const double gap2 = gap1 + 132 * k;
  const struct {
    float touch;
    int index;
    double x;
  } cases[] = {
      {static_cast<float>(gap1 + 1), 1, gap1},
      {static_cast<float>(gap2 + 50), 2, gap2},
      {1.0f, 0, kStart},     // closer to the start than to any token end
      {5000.0f, 0, kStart},  // 1000 px or more from every candidate
      {-3000.0f, 0, kStart},
  };
  for (const auto& c : cases) {
    const SVGLine l = line({"2", "x"}, 0, c.touch, true);
    EXPECT_EQ(l.cursor, c.index) << c.touch;
    EXPECT_NEAR(l.cursorX, c.x, 1e-3) << c.touch;
  }
}

TEST_F(RenderInputLine, AutomaticBracketsAndOperators) {
  // The four counts open one bracket before the row, close one before "=", open two after it and
  // close one at the end. They need not balance.
  const SVGLine l = line({"x=2"}, 0, 0, false, 1, 1, 2, 1);
  const Parsed p = body(l);
  EXPECT_EQ(p.texts(), (std::vector<std::string>{"(", "x", ")", "=", "(", "(", "2", ")"}));
  std::vector<std::string> fills;
  for (const auto& e : p.named("text")) fills.push_back(e.style("fill"));
  EXPECT_EQ(fills, (std::vector<std::string>{"#888888", "#000000", "#888888", "#000000", "#888888",
                                             "#888888", "#000000", "#888888"}));
  ASSERT_TRUE(l.startX);
  // The start lies behind the automatic bracket, which is 60 units wide.
  EXPECT_NEAR(*l.startX, kStart + 60 * k, 1e-4);
  // "=" with 52 units on each side, then the gap of 32.
  const double end = kStart + (60 + 100 + 32 + 60 + 52 + 100 + 52 + 120 + 32 + 100 + 32 + 60) * k;
  EXPECT_NEAR(l.width, end, 1e-3);
  // The sum is 800 units or 55.56 px, so the row ends at 65.63; 3 px more without the fraction
  // give 68.
  EXPECT_EQ(p.named("svg")[0].intAttr("width"), static_cast<int>(end + 3));
  EXPECT_EQ(p.named("svg")[0].intAttr("height"), 20);

  // Powers, fractions and roots stay linear here: "^" and "/" are drawn as glyphs of their own.
  const Parsed ops = body(line({"#sq(x)^2*3/y-#ln(x)"}, 0, 0, false));
  EXPECT_EQ(ops.texts(), (std::vector<std::string>{"\u221A", "(", "x", ")", "^", "2", "\u2219", "3",
                                                   "/", "y", "\u2212", "ln", "(", "x", ")"}));
}

TEST_F(RenderInputLine, VariablesWithIndexAndPrimes) {
  const Parsed p = body(line({"x1'+\u03C0"}, 0, 0, false));
  EXPECT_EQ(p.texts(), (std::vector<std::string>{"x", "1", "\u2032", "+", "\u03C0"}));
}

TEST_F(RenderInputLine, EmptyRowShowsThePlaceholder) {
  TermPtr empty = Term::initEmpty(TermType::Expression);
  const SVGLine l = toSVGLine(*empty, 3, 0, false, 0, 0, 0, 0, ctx());
  EXPECT_EQ(l.cursor, 0);
  EXPECT_NEAR(l.cursorX, kStart, 1e-4);
  // The start is optional, so a caller has to test it before reading it.
  EXPECT_FALSE(l.startX);  // four values only
  const Parsed p = body(l);
  const auto texts = p.named("text");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].style("fill"), "#BBBBBB");
  EXPECT_EQ(texts[0].intAttr("x"), static_cast<int>(kStart - 2));
  // The placeholder's width is an estimate of half the font size, 10 px, per element of its text,
  // not a sum of glyph widths.
  const double width = kStart + static_cast<double>(texts[0].text.size()) * 20 * 0.5;
  EXPECT_NEAR(l.width, width, 1e-3);
}

}  // namespace
}  // namespace quillo

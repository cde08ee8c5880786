// Formula layout: sizes, offsets and glyph positions of both passes.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/term/depth.h"
#include "tests/engine/term/deep_terms.h"
#include "tests/render/layout_fixture.h"

namespace quillo {
namespace {

using test::Parsed;
using test::RenderLayout;

// Lays out parsed or hand-built terms and checks box geometry, glyph order, colours and positions
// in the drawn SVG. lay() measures and places a term, keeps the result in the fixture's laid and
// returns the parsed drawing; box() then walks down that result by operand index. Another lay()
// replaces laid, so box references taken before it must not be used afterwards. Most cases use
// size 288, where one design unit is one pixel and expected positions are plain sums of glyph
// widths and gaps.
constexpr double kHalfRow = 331.0 / 576;  // half row height per pixel of size

// A text that does not parse is recorded as a failure, but the empty pointer is still returned and
// the caller goes on with it.
TermPtr read(const char* text) {
  TermPtr t = Term::textToTerm(text);
  EXPECT_TRUE(t) << text;
  return t;
}

TEST_F(RenderLayout, ExponentSizeAndRaise) {
  TermPtr t = read("x^2");
  lay(*t, 20);
  const LayoutBox& base = box({0});
  const LayoutBox& e = box({1});
  EXPECT_FLOAT_EQ(e.size, 15);
  // 0.75 of the base's top equals the exponent's lower half: bottom on the axis.
  const Pkt d = genExponentDelta(base, e);
  // The base's half height is 20 * 331 / 576 = 11.49 px; 0.75 of it is 8.62, which is also the
  // half height of the exponent at size 15.
  EXPECT_NEAR(d.y, -0.75 * 20 * kHalfRow, 1e-9);
  EXPECT_NEAR(d.y + e.nach.y, 0, 1e-9);
  EXPECT_NEAR(box().von.y, d.y + e.von.y, 1e-9);
  EXPECT_NEAR(box().nach.y, base.nach.y, 1e-9);
  // x at 0, the exponent right after it, 15 px at 100 units = 5.2 px wide.
  EXPECT_NEAR(box().width(), 20 * 100 / 288.0 + 15 * 100 / 288.0, 1e-4);

  // A fraction in the exponent is lifted until its bottom is on the axis.
  TermPtr tall = read("x^(1/2)");
  lay(*tall, 20);
  const LayoutBox& te = box({1});
  ASSERT_TRUE(te.term->isFraction());
  // The base is fetched again because the second lay() has replaced the boxes of the first.
  const Pkt td = genExponentDelta(box({0}), te);
  EXPECT_NEAR(td.y, -te.nach.y, 1e-9);
  EXPECT_LT(td.y, -0.75 * 20 * kHalfRow);
}

TEST_F(RenderLayout, FractionCentresTheNarrowerPartAndTheBarSpansTheWider) {
  TermPtr t = read("1/(x+2)");
  const Parsed p = lay(*t, 288);
  // Denominator x + 2: 100 + 52 + 100 + 52 + 100 units.
  const LayoutBox& z = box({0});
  const LayoutBox& n = box({1});
  EXPECT_NEAR(n.width(), 404, 1e-3);
  const Pkt zd = genZaehlerDelta(z, n);
  // The numerator is 100 wide, so centring it over 404 leaves (404 - 100) / 2 = 152 on its left.
  EXPECT_NEAR(zd.x, 152, 1e-3);
  EXPECT_NEAR(zd.y, -z.nach.y, 1e-9);
  const Pkt nd = genNennerDelta(z, n);
  EXPECT_EQ(nd.x, 0);
  EXPECT_NEAR(nd.y, -n.von.y, 1e-9);
  EXPECT_NEAR(box().width(), 404, 1e-3);

  const auto texts = p.named("text");
  ASSERT_EQ(p.texts(), (std::vector<std::string>{"1", "x", "+", "2"}));
  EXPECT_EQ(texts[0].intAttr("x"), 152);
  // The half row is 165.5 px, and the drawn coordinate drops the fraction toward zero.
  EXPECT_EQ(texts[0].intAttr("y"), -165);  // bottom of the numerator on the axis
  EXPECT_EQ(texts[1].intAttr("x"), 0);
  EXPECT_EQ(texts[1].intAttr("y"), 165);
  const auto lines = p.named("line");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].intAttr("x1"), 0);
  EXPECT_EQ(lines[0].intAttr("x2"), 404);
  EXPECT_EQ(lines[0].intAttr("y1"), 0);
}

TEST_F(RenderLayout, ProductDots) {
  // A number before a variable needs no dot, only the gap: 100 + 52 + 100 = 252. With a dot of 40
  // units the width is 100 + 52 + 40 + 52 + 100 = 344. A width of 0 in the table means that it is
  // not checked.
  const struct {
    const char* text;
    std::vector<std::string> glyphs;
    double width;  // design units at size 288
  } cases[] = {
      {"2*x", {"2", "x"}, 252},
      {"x*2", {"x", "\u2219", "2"}, 344},
      {"2*3", {"2", "\u2219", "3"}, 344},
      {"x*(1/2)", {"x", "\u2219", "1", "2"}, 344},
      {"(1/2)*x", {"1", "2", "\u2219", "x"}, 344},
      {"x*(-y)", {"x", "\u2219", "(", "\u2212", "y", ")"}, 0},
  };
  for (const auto& c : cases) {
    TermPtr t = read(c.text);
    const Parsed p = lay(*t, 288);
    EXPECT_EQ(p.texts(), c.glyphs) << c.text;
    if (c.width > 0) {
      EXPECT_NEAR(box().width(), c.width, 1e-3) << c.text;
    }
  }
}

// The sign of a later operand takes the place of the plus between the operands, while a negative
// first operand draws its own minus.
TEST_F(RenderLayout, SumSigns) {
  const struct {
    const char* text;
    std::vector<std::string> glyphs;
  } cases[] = {
      {"x-y", {"x", "\u2212", "y"}},
      {"-x+y", {"\u2212", "x", "+", "y"}},
      {"a-b-c", {"a", "\u2212", "b", "\u2212", "c"}},
  };
  for (const auto& c : cases) {
    TermPtr t = read(c.text);
    ASSERT_TRUE(t->isSum()) << c.text;
    EXPECT_EQ(lay(*t, 288).texts(), c.glyphs) << c.text;
  }
  // The separator sits 52 units after x: 100 + 52.
  TermPtr t = read("x-y");
  EXPECT_EQ(lay(*t, 288).named("text")[1].intAttr("x"), 152);
}

TEST_F(RenderLayout, Primes) {
  TermPtr x = Term::initVariable("x", 1);
  x->_derivation = 2;
  // Every prime: x'' and x' are different variables.
  EXPECT_EQ(lay(*x, 288).texts(), (std::vector<std::string>{"x", "\u2032", "\u2032"}));

  TermPtr f = Term::initOp1(TermType::Function, 1, read("x+1"));
  f->setVariableName("y");
  f->_derivation = 2;
  EXPECT_EQ(lay(*f, 288).texts(),
            (std::vector<std::string>{"y", "\u2032", "\u2032", "=", "x", "+", "1"}));
  // y, two primes, 32, then 87 around "=".
  const Parsed p = lay(*f, 288);
  EXPECT_EQ(p.named("text")[3].intAttr("x"), 100 + 80 + 32 + 87);

  // A function term named otherwise shows its unknown.
  TermPtr g = Term::initOp1(TermType::Function, 1, read("2"));
  g->setVariableName("f");
  // The context is built anew in each lay(), so the change takes effect there. The name "f" itself
  // is not drawn.
  unknown = "t";
  EXPECT_EQ(lay(*g, 288).texts(), (std::vector<std::string>{"y", "(", "t", ")", "=", "2"}));
}

// The colour follows the position in the list: 0 has the base colour, 1 is grey, 2 has the
// highlight colour and 3 the base colour again. With a wildcard at position 1, "b" is therefore
// the highlighted member.
TEST_F(RenderLayout, CalculationSequenceColours) {
  const struct {
    std::vector<const char*> members;  // "#" is a wildcard
    std::vector<std::string> glyphs;
    std::vector<std::string> fills;
  } cases[] = {
      {{"a", "b", "c"},
       {"a", "=", "b", "=", "c"},
       {"#000000", "#BBBBBB", "#BBBBBB", "#BBBBBB", "#FF4826"}},
      // The wildcard is skipped but keeps its list position.
      {{"a", "#", "b", "c"},
       {"a", "=", "b", "=", "c"},
       {"#000000", "#BBBBBB", "#FF4826", "#BBBBBB", "#000000"}},
  };
  for (const auto& c : cases) {
    TermList list;
    for (const char* m : c.members) {
      list.push_back(std::string(m) == "#" ? Term::initWildcard() : read(m));
    }
    TermPtr seq = Term::initSequenceWithList(list, TermType::CalcSequence);
    ASSERT_TRUE(seq->isCalcSequence());
    const Parsed p = lay(*seq, 288);
    EXPECT_EQ(p.texts(), c.glyphs);
    std::vector<std::string> fills;
    for (const auto& e : p.named("text")) fills.push_back(e.style("fill"));
    EXPECT_EQ(fills, c.fills);
    // 400 units before "=", 87 after.
    EXPECT_EQ(p.named("text")[1].intAttr("x"), 500);
    EXPECT_EQ(p.named("text")[2].intAttr("x"), 687);
  }
}

// Equations put 87 units on both sides of the sign and sequences 400. The comma is uneven: 52
// before it, and 397 - 252 = 145 after it.
TEST_F(RenderLayout, MetaSeparatorsAndSpaces) {
  const struct {
    TermType type;
    std::string separator;
    int separatorX, secondX;
  } cases[] = {
      {TermType::Equation, "=", 187, 374},
      {TermType::Listing, ",", 152, 397},
      {TermType::Sequence, "\u2794", 500, 1000},
  };
  for (const auto& c : cases) {
    TermPtr t = Term::initOp2(c.type, 1, read("a"), read("b"));
    const Parsed p = lay(*t, 288);
    ASSERT_EQ(p.texts(), (std::vector<std::string>{"a", c.separator, "b"}));
    EXPECT_EQ(p.named("text")[1].intAttr("x"), c.separatorX) << c.separator;
    EXPECT_EQ(p.named("text")[2].intAttr("x"), c.secondX) << c.separator;
  }
}

TEST_F(RenderLayout, FunctionsAndBracketsStretchToTheBox) {
  TermPtr t = read("#si(1/x)");
  const Parsed p = lay(*t, 288);
  EXPECT_EQ(p.texts(), (std::vector<std::string>{"sin", "(", "1", "x", ")"}));
  const auto texts = p.named("text");
  // Both brackets have the size of the whole box.
  const double expected = box().height() * 288 / 331;
  EXPECT_EQ(texts[1].style("font-size"), std::to_string(static_cast<int>(expected)));
  EXPECT_EQ(texts[4].style("font-size"), texts[1].style("font-size"));
  EXPECT_NE(texts[1].style("font-family"), "");
  EXPECT_EQ(texts[1].intAttr("x"), 332);  // 300 + 32
}

TEST_F(RenderLayout, SquareRootLines) {
  TermPtr t = read("#sq(x)");
  const Parsed p = lay(*t, 288);
  const auto lines = p.named("line");
  ASSERT_EQ(lines.size(), 4u);
  // One percent of the row height, 3.31 px. The root sign is made of lines whose points are given
  // in these percentages, so the radicand starts at 55 * 3.31 = 182.05 and is the first text.
  const double h = 331.0 / 100;
  const double top = -165.5;
  EXPECT_EQ(lines[0].intAttr("y1"), static_cast<int>(top + 35 * h));
  EXPECT_EQ(lines[1].intAttr("x2"), static_cast<int>(30 * h));
  EXPECT_EQ(lines[1].style("stroke-width"), "23.0");  // width 2 at size 288
  EXPECT_EQ(lines[3].intAttr("x2"), static_cast<int>(55 * h + 100));
  EXPECT_EQ(p.named("text")[0].intAttr("x"), static_cast<int>(55 * h));
}

TEST_F(RenderLayout, VariableIndexAndPreText) {
  TermPtr x = Term::initVariable("x", 1);
  x->insert(Term::initInteger(1));
  const Parsed p = lay(*x, 288);
  ASSERT_EQ(p.texts(), (std::vector<std::string>{"x", "1"}));
  // The index has 0.75 of the size, 216, and sits half the size, 144, lower. Its glyph is 75 wide,
  // which makes the total 175.
  EXPECT_EQ(p.named("text")[1].intAttr("y"), 144);
  EXPECT_EQ(p.named("text")[1].style("font-size"), "216");
  EXPECT_NEAR(box().width(), 175, 1e-3);

  // A reserved pre text moves the formula without drawing; a drawn one draws.
  TermPtr y = read("y");
  for (bool reserve : {true, false}) {
    const Parsed q = lay(*y, 288, LayoutStyle{"#000000", "#FF4826", "= ", reserve, "?"});
    const std::vector<std::string> want =
        reserve ? std::vector<std::string>{"y", "?"} : std::vector<std::string>{"=", "y", "?"};
    EXPECT_EQ(q.texts(), want);
    // "=" and the space take 100 units each, so y starts at 200 whether or not the pre text is
    // drawn.
    EXPECT_EQ(q.named("text")[reserve ? 0 : 1].intAttr("x"), 200);
  }
}

TEST_F(RenderLayout, HighlightColoursTheSubtree) {
  TermPtr t = read("a+b*c");
  t->op(1)->_highlight = true;
  const std::string before = t->description();
  const Parsed p = lay(*t, 288);
  std::vector<std::string> fills;
  for (const auto& e : p.named("text")) fills.push_back(e.style("fill"));
  // The plus belongs to the sum above the highlighted product and keeps the base colour.
  EXPECT_EQ(fills, (std::vector<std::string>{"#000000", "#000000", "#FF4826", "#FF4826"}));
  EXPECT_TRUE(box({1, 1}).highlight) << "the box below a highlighted node is highlighted";
  EXPECT_FALSE(box({0}).highlight);
  // A box's items are its own glyphs and its operands', in drawing order.
  EXPECT_EQ(box({1}).itemBegin, 2u);
  EXPECT_EQ(box({1}).itemEnd, 4u);
  EXPECT_EQ(box().itemEnd, laid.items.size());
  EXPECT_FALSE(t->op(1)->op(1)->_highlight) << "the term is only read";
  EXPECT_EQ(t->description(), before);
}

TEST_F(RenderLayout, NumberTexts) {
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {3.1, 4, "3.1"},     {0.0004, 2, "0.0004"}, {2.5, 2, "2.5"},
      {0.001, 2, "0.001"}, {1.23456, 2, "1.23"},  {-2.5, 2, "2.5"},
      {2.5, 0, "2.5"},     {7.25, 1, "7.2"},      {100.5, 3, "100.5"},
  };
  for (const auto& c : cases) {
    TermPtr t = Term::initDecimal(c.value);
    ASSERT_TRUE(t->isDecimal()) << c.value;
    EXPECT_EQ(genNumberText(*t, c.decimals), c.text) << c.value << " with " << c.decimals;
  }
  // This is 2^53 + 1, which a double cannot hold, so a detour through floating point would change
  // the last digit.
  TermPtr big = Term::initInteger(9007199254740993);
  EXPECT_EQ(genNumberText(*big, 2), "9007199254740993");
  TermPtr neg = Term::initInteger(42, -1);
  EXPECT_EQ(genNumberText(*neg, 2), "42");
  EXPECT_EQ(lay(*neg, 288).texts(), (std::vector<std::string>{"\u2212", "4", "2"}));
  // The layout shows the decimals of its context.
  TermPtr d = Term::initDecimal(1.23456);
  decimals = 3;
  EXPECT_EQ(lay(*d, 288).texts(), (std::vector<std::string>{"1", ".", "2", "3", "5"}));
}

// Recursion with one call per level could exhaust the stack on such chains, so the main check is
// that layout and drawing finish at all.
TEST_F(RenderLayout, BothPassesRunOnTheDeepestTrees) {
  for (const testing::DeepChain& chain : testing::deepChains()) {
    for (int levels : {kMaxBuiltDepth - 1, 20000}) {
      // Names the chain and its depth in a failure message, since the checks below are the same
      // for each combination.
      SCOPED_TRACE(std::string(chain.name) + " " + std::to_string(levels));
      TermPtr t = testing::buildChain(chain, levels);
      const Parsed p = lay(*t, 20);
      EXPECT_FALSE(p.named("text").empty());
      EXPECT_GT(box().width(), 0);
    }
  }
}

}  // namespace
}  // namespace quillo

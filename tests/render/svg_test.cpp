// SVG writer: element templates, frames, formula pictures of terms and
// systems; everything produced is parsed as XML.
#include "render/svg.h"

#include <gtest/gtest.h>

#include "engine/term/depth.h"
#include "engine/term/errors.h"
#include "render/formula.h"
#include "render/html.h"
#include "storage/texts.h"
#include "tests/engine/term/deep_terms.h"
#include "tests/render/layout_fixture.h"

namespace quillo {
namespace {

using test::Parsed;
using test::parseXml;
using test::RenderLayout;

// Each row holds a template's exact output, with the leading line break and two tabs. Numbers are
// cut toward zero: x 10.7 becomes 10, y -3.2 becomes -3, and font size 24.9 becomes 24. A colour
// given as nullopt comes out as #000000.
TEST(RenderSvg, ElementTemplates) {
  const struct {
    std::string got;
    std::string want;
  } cases[] = {
      {SVG::svgNumVarOp("x", 10.7, -3.2, "italic", 24.9, std::nullopt),
       "\n\t\t<text x='10' y='-3' style='font-style:italic; font-size:24; "
       "fill:#000000;'>x</text>"},
      {SVG::svgBracket("(", 0, 5, "normal", 30, "#888888"),
       "\n\t\t<text x='0' y='5' style='font-family:TeX Gyre Termes, DejaVu Sans; "
       "font-style:normal; font-size:30; fill:#888888;'>(</text>"},
      {SVG::svgText("a<b & 'c'", 1, 2, 17, "#FF4826"),
       "\n\t\t<text x='1' y='2' style='font-family:TeX Gyre Heros Cn, DejaVu Sans Condensed; "
       "font-size:17; fill:#FF4826;'>a&#60;b &#38; &#39;c&#39;</text>"},
      {SVG::svgText("t", 1, 2, 3, -1, std::nullopt),
       "\n\t\t<text x='1' y='2' style='font-family:TeX Gyre Heros Cn, DejaVu Sans Condensed; "
       "font-size:3; text-anchor:start; fill:#000000;'>t</text>"},
      {SVG::svgLine(-1.9, 2.9, 3, 4, std::nullopt, 2),
       "\n\t\t<line x1='-1' y1='2' x2='3' y2='4' style='stroke:#000000; stroke-width:2.0' />"},
      {SVG::svgRect(1, 2, 30, 40, "#FFFFFF", 5),
       "\n\t\t<rect x='1' y='2' width='30' height='40' rx='5' ry='5' fill='#FFFFFF'/>"},
      {SVG::svgRect(1, 2, 30, 40, "#FFFFFF", 5, 1, "#BBBBBB"),
       "\n\t\t<rect x='1' y='2' width='30' height='40' rx='5' ry='5' fill='#FFFFFF' "
       "stroke='#BBBBBB' stroke-width='1'/>"},
  };
  // Comparing the text alone would accept a wanted string that is not well-formed itself, so each
  // result is parsed as well.
  for (const auto& c : cases) {
    EXPECT_EQ(c.got, c.want);
    EXPECT_TRUE(parseXml(c.got).ok) << c.got;
  }
  // An align of 7 gives the same anchor as 1, so a positive value need not be exactly 1 to mean
  // end.
  const struct {
    int align;
    const char* anchor;
  } anchors[] = {{-1, "start"}, {0, "middle"}, {1, "end"}, {7, "end"}};
  for (const auto& a : anchors) {
    const Parsed p = parseXml(SVG::svgText("t", 0, 0, 10, a.align, std::nullopt));
    EXPECT_EQ(p.named("text")[0].style("text-anchor"), a.anchor);
  }
}

TEST(RenderSvg, FormulaBlock) {
  // With no link and a last argument of 0 the block has neither an a element nor an outer div with
  // a margin. The same text serves further down as the body of the input line.
  const std::string plain = SVG::cssSVG("<line/>", 40, 20, std::nullopt, 0);
  EXPECT_EQ(plain,
            "\n\t<div class='_formula'>\n\t\t<svg xmlns='http://www.w3.org/2000/svg' "
            "xmlns:xlink='http://www.w3.org/1999/xlink' width='40' height='20'><line/>"
            "\n\t\t</svg>\n\t</div>");
  const Parsed linked = parseXml(SVG::cssSVG("<line/>", 40, 20, std::string("TS__1"), 0));
  ASSERT_TRUE(linked.ok);
  EXPECT_EQ(linked.named("a")[0].attr("xlink:href"), "TS__1");
  const std::string spaced = SVG::cssSVG("", 1, 1, std::nullopt, 15);
  // A search by rfind from position 0 can match only at the very start, so this checks a prefix:
  // the margin div must open the text.
  EXPECT_EQ(spaced.rfind("\n\n<div style='margin-top:15px;'>\n\t<div class='_formula'>", 0), 0u);
  EXPECT_TRUE(parseXml(spaced).ok);

  const Parsed doc = parseXml(SVG::cssInputLine(plain), false);
  ASSERT_TRUE(doc.ok);
  const std::string style = doc.named("style")[0].text;
  // Together these three pieces pin the blinking: an endless one-second animation whose stroke is
  // transparent at 25% and blue at 90%.
  EXPECT_NE(style.find("blink 1s linear infinite"), std::string::npos);
  EXPECT_NE(style.find("25% { stroke: transparent; }"), std::string::npos);
  EXPECT_NE(style.find("90% { stroke: blue; }"), std::string::npos);
}

// Draws terms with black as the first style colour and #FF4826 as the second, which is the one
// error texts appear in. The display settings, the selection and the context come from the base
// fixture.
class RenderSvgTerm : public RenderLayout {
 protected:
  // The size is set after the base set-up, and the numbers expected below are worked out from 24.
  // A test may still change it before drawing, because the helpers ask for ctx() at each call.
  void SetUp() override {
    RenderLayout::SetUp();
    display.textSize = 24;
  }
  FormulaPicture single(const Term& t) const {
    return singleTermToSVG(t, LayoutStyle{"#000000", "#FF4826"}, ctx());
  }
  // Returns the html alone; a test that also needs the members' boxes calls toSVG itself.
  std::string blocks(const Term& t, const std::optional<std::string>& link, bool singleLinks,
                     bool hasSteps,
                     const std::optional<std::string>& preText = std::nullopt) const {
    return toSVG(t, link, singleLinks, hasSteps, LayoutStyle{"#000000", "#FF4826", preText}, ctx())
        .html;
  }
};

TEST_F(RenderSvgTerm, SingleFormulaMarginsAndOrigin) {
  TermPtr t = Term::textToTerm("x+1");
  const FormulaPicture picture = single(*t);
  const Parsed p = parseXml(picture.svg);
  ASSERT_TRUE(p.ok);
  const auto texts = p.named("text");
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].intAttr("x"), 4);   // left margin
  // 24 * 331 / 576 is 13.79, which the attribute cuts to 13.
  EXPECT_EQ(texts[0].intAttr("y"), 13);  // the top at 0: 24 * 331 / 576
  // The row is 24 * 404 / 288 = 33.67 wide, and the margins make it 39.67. The height of 27.58 has
  // nothing added to it.
  EXPECT_NEAR(picture.getWidth(), 24.0 * 404 / 288 + 6, 1e-4);
  EXPECT_NEAR(picture.getHeight(), 24.0 * 331 / 288, 1e-4);
}

TEST_F(RenderSvgTerm, ErrorsAreGreyWithTheTextBelow) {
  TermPtr t = Term::textToTerm("1/0");
  // The error is put on the term by hand, so this test covers how an error is drawn and not how it
  // is found.
  t->addError("ERROR_DIV_0");
  const FormulaPicture picture = single(*t);
  const Parsed p = parseXml(picture.svg);
  ASSERT_TRUE(p.ok);
  const auto texts = p.named("text");
  // The fraction gives two texts, its digits, and the message is the third; the bar is a line
  // element.
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].style("fill"), "#888888");
  EXPECT_EQ(p.named("line")[0].style("stroke"), "#888888");
  const std::string message = t->errorToString(texts_);
  EXPECT_EQ(texts[2].text, message);
  EXPECT_EQ(texts[2].style("fill"), "#FF4826");
  // The product is 20.4, cut to 20. The width estimate below uses the cut value.
  EXPECT_EQ(texts[2].style("font-size"), "20");  // 24 * 0.85
  // One formula size higher, and wide enough for the text estimate.
  const double formulaHeight = 2 * 24.0 * 331 / 288;  // numerator and denominator rows
  EXPECT_NEAR(picture.getHeight(), formulaHeight + 24, 1e-3);
  // The estimate comes to 8 units for each byte of the message, so 30 bytes would give 240. It
  // sets the picture's width here because it is larger than the width of the small fraction.
  EXPECT_NEAR(picture.getWidth(), 20.0 * static_cast<double>(message.size()) / 2.5, 1e-3);

  TermPtr eq = Term::textToTerm("x=x+1");
  // A problem noted on an equation is drawn like an error on a term: the formula turns grey and
  // the text comes last.
  eq->_eqProblem = "PROBLEM_NO_LEGAL_SOLUTION";
  const auto eqTexts = parseXml(single(*eq).svg).named("text");
  EXPECT_EQ(eqTexts.front().style("fill"), "#888888");
  EXPECT_EQ(eqTexts.back().text, "PROBLEM_NO_LEGAL_SOLUTION");
}

TEST_F(RenderSvgTerm, ATermCutAtTheDepthBoundShowsItsError) {
  for (const testing::DeepChain& chain : testing::deepChains()) {
    SCOPED_TRACE(chain.name);
    // The chain is made the member of a system before checkMathDeep runs, so the error ends up on
    // that member and is read from system->first() below.
    TermPtr system = Term::initOp1(TermType::System, 1, testing::buildChain(chain, 20000));
    system->checkMathDeep("x");
    const std::string svg = blocks(*system, std::nullopt, true, false);
    const Parsed p = parseXml(svg);
    ASSERT_TRUE(p.ok);
    const auto texts = p.named("text");
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front().style("fill"), "#888888");
    EXPECT_EQ(texts.back().text, system->first()->errorToString(texts_));
    // The message must contain the text for kTooDeep, so that some other error on the member does
    // not satisfy the test.
    EXPECT_NE(texts.back().text.find(texts_.getText(errors::kTooDeep)), std::string::npos);
  }
}

TEST_F(RenderSvgTerm, FractionBarStrokeFollowsTheSize) {
  // Only two sizes are pinned, 24 with a stroke of 1.0 and 40 with 2.0. Where the stroke changes
  // between them is left open.
  for (const auto& [size, stroke] : {std::pair{24.0f, "1.0"}, std::pair{40.0f, "2.0"}}) {
    display.textSize = size;
    TermPtr t = Term::textToTerm("1/2");
    EXPECT_EQ(parseXml(single(*t).svg).named("line")[0].style("stroke-width"), stroke) << size;
  }
}

// Keeps the order of the list, which matters because the member at index i is drawn with the link
// TS__i.
TermPtr system(const std::vector<TermPtr>& members) {
  TermPtr s = Term::initEmpty(TermType::System);
  for (const TermPtr& m : members) s->insert(m);
  return s;
}

TEST_F(RenderSvgTerm, SystemMembersAreSeparateBlocks) {
  TermPtr s = system({Term::textToTerm("x=1"), Term::textToTerm("y=2"), Term::textToTerm("z=3")});
  selected = 1;
  const FormulaBlocks drawn =
      toSVG(*s, std::nullopt, true, false, LayoutStyle{"#000000", "#FF4826"}, ctx());
  const std::string& html = drawn.html;
  const Parsed p = parseXml(html);
  ASSERT_TRUE(p.ok) << html;
  std::vector<std::string> links;
  for (const auto& a : p.named("a")) links.push_back(a.attr("xlink:href"));
  EXPECT_EQ(links, (std::vector<std::string>{"TS__0", "TS__1", "TS__2"}));
  const auto svgs = p.named("svg");
  ASSERT_EQ(svgs.size(), 3u);
  const auto texts = p.named("text");
  // Each equation draws three texts, such as x, = and 1, so indexes 0, 3 and 6 are the first texts
  // of the three members. Only the middle one, selected by index 1, has the selection colour.
  EXPECT_EQ(texts[0].style("fill"), "#000000");
  EXPECT_EQ(texts[3].style("fill"), "#1878C0");
  EXPECT_EQ(texts[6].style("fill"), "#000000");
  // The system's box stacks the members.
  ASSERT_EQ(drawn.members.size(), 3u);
  EXPECT_NEAR(drawn.getHeight(), 3 * drawn.members[0].getHeight(), 1e-3);
  EXPECT_EQ(svgs[0].intAttr("width"), static_cast<int>(drawn.members[0].getWidth()));
  // Stacked members add to the height only, so the system is as wide as one of these equally wide
  // equations.
  EXPECT_EQ(drawn.getWidth(), drawn.members[0].getWidth());

  // A given link wins over the single links; with steps nothing is selected.
  const Parsed q = parseXml(blocks(*s, std::string("E"), true, true));
  for (const auto& a : q.named("a")) EXPECT_EQ(a.attr("xlink:href"), "E");
  // The selection is still 1 here, so black text in the second member comes from hasSteps alone.
  for (const auto& t : q.named("text")) EXPECT_EQ(t.style("fill"), "#000000");
}

TEST_F(RenderSvgTerm, WildcardMembers) {
  TermPtr s = system({Term::textToTerm("x=1"), Term::initWildcard()});
  const std::string editing = blocks(*s, std::nullopt, true, false);
  ASSERT_TRUE(parseXml(editing).ok);
  // While editing, a wildcard is a prompt in the selection colour; with steps it draws nothing,
  // which leaves the single svg of x=1.
  EXPECT_NE(editing.find("NEW_TERM_FIRST"), std::string::npos);
  EXPECT_NE(editing.find("color:#1878C0"), std::string::npos);
  const std::string steps = blocks(*s, std::nullopt, true, true);
  EXPECT_EQ(steps.find("NEW_TERM_FIRST"), std::string::npos);
  EXPECT_EQ(parseXml(steps).named("svg").size(), 1u);
}

TEST_F(RenderSvgTerm, PreTextOnlyForASingleMember) {
  TermPtr t = Term::textToTerm("x");
  const Parsed one = parseXml(blocks(*t, std::nullopt, false, true, "= "));
  // The blank after the equals sign in the given text does not appear in what texts() returns.
  EXPECT_EQ(one.texts(), (std::vector<std::string>{"=", "x"}));
  TermPtr s = system({Term::textToTerm("a"), Term::textToTerm("b")});
  const Parsed two = parseXml(blocks(*s, std::nullopt, false, true, "= "));
  EXPECT_EQ(two.texts(), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace quillo

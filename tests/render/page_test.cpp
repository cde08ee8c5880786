// The solution page: metrics, frames and building blocks, the document page
// with its problem, steps and recommendations, and the link codes. Every page
// is parsed as XML, and structure is checked through XPath on the result.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "base/utf8.h"
#include "engine/rules/model.h"
#include "engine/rules/rule.h"
#include "engine/rules/step.h"
#include "engine/term/depth.h"
#include "render/html.h"
#include "render/page.h"
#include "storage/texts.h"
#include "tests/engine/term/deep_terms.h"

namespace quillo {
namespace {

// A parsed page; an empty document when the text is not well-formed XML.
class Xml {
 public:
  // The file name and encoding passed here serve libxml2's messages and decoding; nothing is
  // opened. XML_PARSE_NONET keeps the parser off the network, and the two NO flags silence its own
  // output, so a malformed page shows up as a null doc_ and not as noise on stderr. doc_ owns the
  // tree and frees it with xmlFreeDoc.
  explicit Xml(const std::string& text)
      : doc_(xmlReadMemory(text.data(), static_cast<int>(text.size()), "page.xhtml", "UTF-8",
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
             xmlFreeDoc) {}

  bool ok() const { return doc_ != nullptr; }

  // The string values of the nodes the expression selects; "h" is the XHTML
  // namespace, "s" the SVG one.
  std::vector<std::string> values(const char* xpath) const {
    // Nodes come back in document order, so comparing the whole vector also checks the order in
    // which the page writes its links and labels.
    std::vector<std::string> out;
    // A page that failed to parse yields an empty list, the same as a page without a match. A test
    // that expects an absence therefore needs ok() checked as well, which page() does for whole
    // pages.
    if (!doc_) return out;
    // The context is declared before the result, so the result is freed first and the context
    // after it.
    std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> context(
        xmlXPathNewContext(doc_.get()), xmlXPathFreeContext);
    // XPath 1.0 knows no default namespace: an unprefixed name matches elements in no namespace
    // only. The page declares XHTML and SVG as namespaces, so "//div" would find nothing and
    // "//h:div" is needed.
    xmlXPathRegisterNs(context.get(), BAD_CAST "h", BAD_CAST "http://www.w3.org/1999/xhtml");
    xmlXPathRegisterNs(context.get(), BAD_CAST "s", BAD_CAST "http://www.w3.org/2000/svg");
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
        xmlXPathEvalExpression(BAD_CAST xpath, context.get()), xmlXPathFreeObject);
    // A null result means the expression itself could not be evaluated, for example after a typing
    // error. Without this check such an expression would look like one that matches nothing.
    EXPECT_NE(result, nullptr) << xpath;
    // nodesetval can be null for an empty selection, and it is null for an expression that yields
    // a number or a string.
    if (!result || !result->nodesetval) return out;
    for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
      // For an element this is the text of all its descendants joined, for an attribute its value.
      // libxml2 allocates the copy, so each one has to go back through xmlFree.
      xmlChar* content = xmlNodeGetContent(result->nodesetval->nodeTab[i]);
      out.emplace_back(content ? reinterpret_cast<const char*>(content) : "");
      xmlFree(content);
    }
    return out;
  }

  // Counts by reading the values, so the rules of values() hold here: 0 can also mean an unparsed
  // page.
  size_t count(const char* xpath) const { return values(xpath).size(); }

 private:
  // The deleter is part of the type and is passed in the constructor. unique_ptr does not call it
  // for a null document.
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc_;
};

// Building blocks are fragments; they must be well-formed inside a body.
bool fragmentOk(const std::string& fragment) {
  // The wrapper gives several sibling blocks the single root XML demands, and its xmlns puts them
  // into the XHTML namespace.
  return Xml("<div xmlns='http://www.w3.org/1999/xhtml'>" + fragment + "</div>").ok();
}

// Reports a refused text but still returns the term, because an ASSERT cannot be used in a
// function that returns a value. That also allows calls inside the tables of cases.
TermPtr read(const char* text) {
  ReadResult r = Term::readText(text);
  EXPECT_TRUE(r) << text << ": " << r.error;
  return r.term;
}

// A step built by hand, so that every flag of the tree is under test.
StepPtr makeStep(std::string choice, std::string id, bool show, bool contextChange,
                 int32_t startTermNr) {
  // The step starts without sub-steps; the caller adds terms, nested steps and notifications to
  // subSteps in the order the page is to show them.
  auto step = std::make_unique<Step>();
  step->choice = std::move(choice);
  step->stepId = std::move(id);
  step->show = show;
  step->contextChange = contextChange;
  step->startTermNr = startTermNr;
  return step;
}

// Fixture for a page drawn from hand-set state. display, texts_ and selected are the knobs: html
// and rctx see changes to the first two without being rebuilt, and page() makes a fresh context
// for each call. A test can therefore change the device, the language or the selected member
// between two drawings of the same model.
class PageTest : public ::testing::Test {
 protected:
  // Each test starts in English. The literal sentences in the expectations, such as "You cannot
  // divide by zero.", depend on it.
  void SetUp() override { setLanguage(1); }

  // 0 German, 1 English, 2 French, 4 Spanish, as the settings number them.
  void setLanguage(int32_t code) {
    // The empty entry keeps Spanish at index 4. The code is used as an index directly, so callers
    // pass 0, 1, 2 or 4.
    const char* codes[] = {"de", "en", "fr", "", "es"};
    std::optional<Texts> loaded = Texts::load(codes[code], QUILLO_BUILD_RESOURCES);
    // ASSERT leaves this helper only. From SetUp a failure keeps the test body from running; from
    // a loop inside a test the loop goes on with the texts loaded before.
    ASSERT_TRUE(loaded) << codes[code];
    // The new texts are moved into the existing member, so rctx, which was built on texts_, shows
    // the new language without being renewed.
    texts_ = std::move(*loaded);
  }

  // A document of the text with its own recommendations instead of the
  // engine's: rule name -> sub-rule names.
  ModelPtr document(
      const char* text,
      const std::vector<std::pair<std::string, std::vector<std::string>>>& recommendations) {
    // The model comes from the engine first; its errors and recommendations are then overwritten,
    // so the order of these steps matters.
    ModelPtr model = Model::initModel(engine_, read(text));
    // Problem codes make the page leave out its buttons, as ProblemsOfTheInputReplaceTheButtons
    // shows. Clearing them lets the given recommendations appear whatever the engine found in the
    // text.
    model->errors = nullptr;
    // A nameless root that only carries the list; the offered rules hang below it.
    RulePtr offered = Rule::initRule("");
    for (const auto& [name, subs] : recommendations) {
      // The rule is entered once without a sub-rule, so that a name with an empty list still gets
      // its button. The sub-rules then follow under the same name.
      offered->addRecommendation(name, std::nullopt);
      for (const std::string& sub : subs) offered->addRecommendation(name, sub);
    }
    model->setRecommendations(std::move(offered));
    return model;
  }

  // Built anew for each page, so it picks up the current values of selected and the display.
  PageContext pageContext() const { return PageContext{display, texts_, engine_, selected}; }
  // Draws the page and checks that it is well-formed, printing the whole output if not. The check
  // does not stop the test, and the text is returned for closer inspection.
  std::string page(const Model& model) const {
    const std::string out = modelToHTML(model, pageContext());
    EXPECT_TRUE(Xml(out).ok()) << out;
    return out;
  }

  // mutable lets the const methods pageContext() and page() hand the engine on as a non-const
  // object.
  mutable Engine engine_;
  // A phone with formula size 25. The pixel values expected below follow from it: one vertical
  // unit is 6px and one horizontal unit 12px.
  Display display{false, 25};
  Texts texts_;
  int32_t selected = 0;
  // Declaration order is construction order: rctx needs display and texts_, and html needs rctx.
  // Moving either one up would build it on members that do not exist yet. The texts are still
  // empty at this point; SetUp fills them in place.
  RenderContext rctx{display, texts_};
  HTML html{rctx};
};

// --- Metrics, frames, building blocks -------------------------------------------

TEST_F(PageTest, MetricsFollowTheFormulaSizeAndTheDevice) {
  // A local record of the nine metrics, so that a device's expected values can be written as one
  // row in the order of the fields.
  struct Metrics {
    int text, border, vSpace, hSpace, radius, absRadius, lrPadding, tbPadding, fixCorrection;
  };
  // Reads the metrics at the moment of the call, so the same lambda serves the phone first and the
  // tablet after display has changed.
  auto measure = [this] {
    return Metrics{
        html.getTextSize(),        html.getBorder(),          html.getVSpace(),
        html.getHSpace(),          html.getButtonRadius(),    html.getAbsButtonRadius(),
        html.getButtonLrPadding(), html.getButtonTbPadding(), html.getFixButtonCorrection()};
  };
  // Compares field by field, so a failure names the metric and the device instead of reporting two
  // unequal records.
  auto expectMetrics = [](const Metrics& got, const Metrics& want, const char* device) {
    EXPECT_EQ(got.text, want.text) << device;
    EXPECT_EQ(got.border, want.border) << device;
    EXPECT_EQ(got.vSpace, want.vSpace) << device;
    EXPECT_EQ(got.hSpace, want.hSpace) << device;
    EXPECT_EQ(got.radius, want.radius) << device;
    EXPECT_EQ(got.absRadius, want.absRadius) << device;
    EXPECT_EQ(got.lrPadding, want.lrPadding) << device;
    EXPECT_EQ(got.tbPadding, want.tbPadding) << device;
    EXPECT_EQ(got.fixCorrection, want.fixCorrection) << device;
  };
  // Phone at 25: 21.25, 6.25, 12.5, 4.17, 3.125, -10 all truncate.
  expectMetrics(measure(), {21, 8, 6, 12, 4, 3, 12, 3, -10}, "phone");
  // Tablet at 20 draws at 26: 22.1, 6.5, 13, 4.33, 3.25; -10.4 truncates
  // towards zero.
  display.tablet = true;
  display.textSize = 20;
  // The phone's ratios hold at the drawn size: 26 * 0.85 = 22.1, 26 / 4 = 6.5, 26 / 2 = 13 and 26
  // * -0.4 = -10.4. Rounding down instead of truncating would turn the last one into -11. The same
  // html object is measured again, which shows that it reads display at each call.
  expectMetrics(measure(), {22, 16, 6, 13, 4, 4, 13, 3, -10}, "tablet");
}

// Checks the full page frame in three passes: the content's place in the body, the style rules and
// their order, and the font files the sheet refers to.
TEST_F(PageTest, PageFrameHoldsTheStyleSheetAndTheContent) {
  const std::string out = html.css(HTML::h1("Title"));
  Xml xml(out);
  ASSERT_TRUE(xml.ok()) << out;
  // The path has no "//", so the content must sit directly in the body, without a wrapper around
  // it.
  EXPECT_EQ(xml.values("/h:html/h:body/h:div[@class='_h1']"), std::vector<std::string>{"Title"});
  EXPECT_EQ(xml.values("/h:html/h:body/@onload"),
            std::vector<std::string>{"document.body.style.webkitTouchCallout='none'; "
                                     "document.body.style.KhtmlUserSelect='none';"});
  EXPECT_TRUE(out.ends_with("</div>\n\n</body>\n</html>"));

  const std::vector<std::string> sheets = xml.values("/h:html/h:head/h:style");
  // Fatal, because the next line takes the first sheet.
  ASSERT_EQ(sheets.size(), 1u);
  const std::string& sheet = sheets[0];
  // The rules in their order, each declaration on its own line.
  size_t at = 0;
  // Each search starts where the previous rule was found, so a rule out of order is missed and
  // fails. The newline in front ties the selector to the start of a line.
  for (const char* selector :
       {"\nbody {\n", "\n._h1 {\n", "\n._formula {\n", "\n._text {\n", "\n._inlineLink {\n",
        "\n._pfeilDelete {\n", "\n._fixButton {\n", "\n._button {\n"}) {
    const size_t found = sheet.find(selector, at);
    ASSERT_NE(found, std::string::npos) << selector;
    at = found;
  }
  // Returns the text of a rule from its selector up to, but not including, the closing brace. The
  // selector has to exist, or substr would throw; the loop above has already asserted that for the
  // selectors used in the table.
  auto block = [&](const std::string& selector) {
    const size_t from = sheet.find("\n" + selector + " {\n");
    return sheet.substr(from, sheet.find('}', from) - from);
  };
  // The values are the phone's metrics: 8 is the border, 21 the text size, 4 the button radius,
  // -10 the button correction and 12 the side padding. The newline in front of each entry keeps
  // "color:" from matching inside "background-color:". Entries with several lines also fix that
  // these declarations follow one another.
  const struct {
    const char* selector;
    const char* declaration;
  } declarations[] = {
      {"body", "\nmargin-left:8px;\nmargin-right:8px;\n"},
      {"body", "\nbackground-color:#FFFFFF;\ncolor:#888888;\n"},
      {"._h1", "\nfont-size:21px;\ncolor:#FF4826;\n"},
      {"._formula", "\nfont-size:25px;\nfill:#000000;\n"},
      {"._text", "\nfont-size:21px;\ncolor:#888888;\n"},
      {"._inlineLink", "\nfont-style:italic;\n"},
      {"._pfeilDelete", "\ncolor:#20A0FF;\n"},
      {"._fixButton", "\nwidth:36px;\npadding-top:1px;\npadding-bottom:1px;\n"},
      {"._fixButton",
       "\nborder-radius:4px;\nborder-width:1px;\nborder-color:#BBBBBB;\n"
       "margin-top:-10px;\n"},
      {"._button", "\npadding-left:12px;\npadding-right:12px;\npadding-top:1px;\n"},
  };
  for (const auto& d : declarations) {
    EXPECT_NE(block(d.selector).find(d.declaration), std::string::npos)
        << d.selector << d.declaration << "\n"
        << block(d.selector);
  }
  EXPECT_NE(block("._text").find("Helvetica;\n"), std::string::npos);

  // Every face the page asks for is shipped with it.
  const std::regex url("url\\('fonts/([^']+)'\\)");
  // Counts the faces found. Without the final check the loop would pass on a sheet that names no
  // font file.
  int faces = 0;
  for (auto it = std::sregex_iterator(sheet.begin(), sheet.end(), url);
       it != std::sregex_iterator(); ++it, ++faces) {
    // Group 1 is the bare file name between "fonts/" and the closing quote. It is looked up in the
    // source resources.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(QUILLO_SOURCE_RESOURCES) / "fonts" /
                                        (*it)[1].str()))
        << (*it)[1].str();
  }
  EXPECT_GT(faces, 0);
}

// The transparent frames are compared by their whole body rule, closing brace included, so a
// declaration added at the end fails as well as a changed one.
TEST_F(PageTest, OtherFramesDifferInTheirBody) {
  const struct {
    std::string page;
    const char* body;
  } frames[] = {
      {html.cssNoMargin("x"),
       "body {\nbackground-color:transparent;\npadding:0px;\nmargin:0px;\n}"},
      {html.cssCentered("x"),
       "body {\nbackground-color:transparent;\npadding:4px 0px 2px 3px;\nmargin:0px;\n}"},
      {html.cssList("x"), "body {\nbackground-color:transparent;\npadding-top:2px;\n}"},
  };
  for (const auto& f : frames) {
    Xml xml(f.page);
    EXPECT_TRUE(xml.ok()) << f.page;
    EXPECT_NE(f.page.find(f.body), std::string::npos) << f.page;
    // The string value of the body is the content and the two line breaks the frame puts behind
    // it, so nothing else may write text there.
    EXPECT_EQ(xml.values("/h:html/h:body"), std::vector<std::string>{"x\n\n"});
    EXPECT_EQ(xml.count("//h:style"), 1u);
  }
}

TEST_F(PageTest, BuildingBlocksWriteTheirTemplates) {
  // In text() the first flag looks the string up as a key and the second turns its references into
  // links. Units become pixels at this size: indent(2) is 2 * 12 = 24px, line("c", 2, 1) has 2 * 6
  // = 12px above and 12px to the left, indentAll("c", 4) is 48px. Zero units drop the declaration,
  // and two zeros drop the style attribute.
  const struct {
    std::string got;
    std::string want;
  } cases[] = {
      {html.text("plain", false, false), "\n\t<div class='_text'>plain</div>"},
      {html.text("ERROR_DIV_0", true, false),
       "\n\t<div class='_text'>You cannot divide by zero.</div>"},
      {html.text("ERROR_SQRT_UNDEF", true, false),
       "\n\t<div class='_text'>The square root of a negative number is not defined.</div>"},
      {html.text("ERROR_SQRT_UNDEF", true, true),
       "\n\t<div class='_text'>The <a class='_inlineLink' href='D__DEF_SQUARE_ROOT'>square "
       "root</a> of a negative number is not defined.</div>"},
      {html.text("t", "#FF4826", false, false),
       "\n\t<div class='_text' style='color:#FF4826'>t</div>"},
      {html.buttonAlignedText("t", "#1878C0", false, false),
       "\n\t<div class='_text' "
       "style='color:#1878C0;margin-top:3px;vertical-align:middle;'>t</div>"},
      {html.indent(2),
       "\n\n<div style='display:inline-block;vertical-align:middle;margin-left:24px;'/>"},
      {HTML::h1("H"), "\n\n<div class='_h1'>H</div>"},
      {HTML::inlineLink("DEF_X", "x"), "<a class='_inlineLink' href='D__DEF_X'>x</a>"},
      {HTML::button("#20A0FF", "P__N", "Go"),
       "\n\t<a class='_button' style='color:#20A0FF' href='P__N'>Go</a> "},
      {HTML::button("#888888", "1234567", "CU__x__1234567", "Go"),
       "\n\t<a id='1234567' class='_button' style='color:#888888' href='CU__x__1234567'>Go</a> "},
      {HTML::fixButton("#888888", "L", "A"),
       "\n\t<a class='_fixButton' style='color:#888888' href='L'>A</a> "},
      {HTML::fixButton("#888888", std::nullopt, "A"),
       "\n\t<div class='_fixButton' style='color:#888888'>A</div> "},
      {html.line("c", 2, 1), "\n\n<div style='margin-top:12px;margin-left:12px;'>c\n</div>"},
      {html.line("c", 2, 0), "\n\n<div style='margin-top:12px;'>c\n</div>"},
      {html.line("c", 0, 1), "\n\n<div style='margin-left:12px;'>c\n</div>"},
      {html.line(std::vector<std::string>{"a", "b"}, 0, 0), "\n\n<div>ab\n</div>"},
      {html.indentAll("c", 4), "\n\n<div style='margin-left:48px;'>c</div>"},
      {html.textLine("in %@ s", false, "0.5", false, 2, 0),
       "\n\n<div style='margin-top:12px;'>\n\t<div class='_text'>in 0.5 s</div>\n</div>"},
      {html.textLine("t", "#FF4826", false, "", false, 0, 0),
       "\n\n<div>\n\t<div class='_text' style='color:#FF4826'>t</div>\n</div>"},
      {html.buttons({"A", "B"}, 1, 0),
       "\n\n<div style='margin-top:6px;'>A" + html.indent(1) + "B" + html.indent(1) + "\n</div>"},
  };
  for (const auto& c : cases) {
    // The exact text is compared first, then parsed, so a template that matches its expectation
    // but is not well-formed still fails.
    EXPECT_EQ(c.got, c.want);
    EXPECT_TRUE(fragmentOk(c.got)) << c.got;
  }
}

// The line has three blocks in a fixed order: the letter, a spacer and the formula. The XPath
// positions div[1] to div[3] rely on it.
TEST_F(PageTest, TutorChoiceLineLinksLetterAndFormula) {
  TermPtr term = read("b");
  // Two vertical units and no indent give the margin-top of 12px that the first path looks for.
  const std::string line = html.tutorChoiceLine(*term, "A", "TC__1", "#FF4826", 2, 0);
  Xml xml("<div xmlns='http://www.w3.org/1999/xhtml'>" + line + "</div>");
  ASSERT_TRUE(xml.ok()) << line;
  EXPECT_EQ(xml.values("/h:div/h:div[@style='margin-top:12px;']/h:div[1]/h:a[@class='_fixButton']"
                       "[@href='TC__1']"),
            std::vector<std::string>{"A"});
  EXPECT_EQ(xml.count("/h:div/h:div/h:div[2][contains(@style,'margin-left:12px')]"), 1u);
  // The formula is one link as well, in the given colour.
  EXPECT_EQ(xml.values("/h:div/h:div/h:div[3]//s:a/@*[local-name()='href']"),
            std::vector<std::string>{"TC__1"});
  // Selects the glyph by its text. The size is asserted before style[0] is read.
  const std::vector<std::string> style = xml.values("/h:div/h:div/h:div[3]//s:text[.='b']/@style");
  ASSERT_EQ(style.size(), 1u);
  EXPECT_NE(style[0].find("fill:#FF4826"), std::string::npos) << style[0];
  // Screen readers and the Tab key meet the answer once: the letter, named with the formula.
  EXPECT_EQ(xml.values("/h:div/h:div/h:div[1]/h:a/@aria-label"), std::vector<std::string>{"A, b"});
  // aria-hidden takes the formula away from screen readers but leaves its link in the Tab order,
  // which is why the tabindex of -1 is needed besides it.
  EXPECT_EQ(xml.values("/h:div/h:div/h:div[3]/@aria-hidden"), std::vector<std::string>{"true"});
  EXPECT_EQ(xml.values("/h:div/h:div/h:div[3]//s:a/@tabindex"), std::vector<std::string>{"-1"});
}

// Without a link the mark is written as a div. The colour and the blocks stay as in the linked
// form.
TEST_F(PageTest, TutorChoiceLineWithoutLinkCannotBePressed) {
  TermPtr term = read("b");
  const std::string line =
      html.tutorChoiceLine(*term, "&#10004;", std::nullopt, "#38C038", 2, 0, "Right answer");
  Xml xml("<div xmlns='http://www.w3.org/1999/xhtml'>" + line + "</div>");
  ASSERT_TRUE(xml.ok()) << line;
  // The entity &#10004; comes back from the parser as the character itself, U+2714, since 10004 is
  // 0x2714.
  EXPECT_EQ(xml.values("/h:div/h:div/h:div[1]/h:div[@class='_fixButton']"),
            std::vector<std::string>{"\u2714"});
  // HTML and SVG links live in different namespaces, so both have to be counted to show that
  // nothing can be pressed.
  EXPECT_EQ(xml.count("//h:a"), 0u);
  EXPECT_EQ(xml.count("//s:a"), 0u);
  const std::vector<std::string> style = xml.values("/h:div/h:div/h:div[3]//s:text[.='b']/@style");
  ASSERT_EQ(style.size(), 1u);
  EXPECT_NE(style[0].find("fill:#38C038"), std::string::npos) << style[0];
  // The mark is a named picture that says what it means.
  EXPECT_EQ(xml.values("/h:div/h:div/h:div[1]/h:div[@role='img']/@aria-label"),
            std::vector<std::string>{"Right answer, b"});
}

TEST_F(PageTest, ResultColourAndHexColours) {
  EXPECT_EQ(HTML::getResultColor(0.0), "#FF4826");
  EXPECT_EQ(HTML::getResultColor(0.4999), "#FF4826");
  EXPECT_EQ(HTML::getResultColor(0.5), "#FFA000");
  EXPECT_EQ(HTML::getResultColor(0.7499), "#FFA000");
  EXPECT_EQ(HTML::getResultColor(0.75), "#38C038");
  EXPECT_EQ(HTML::getTutorMainColor(), "#FF4826");

  // With three digits each channel is digit / 15, so 8 gives 0.533. With six it is high / 16 + low
  // / 240: FF gives 0.9375 + 0.0625 = 1 and 48 gives 0.25 + 0.0333 = 0.2833. Small and capital
  // digits count alike. A missing "#", a wrong length or a digit outside the hex range gives an
  // opaque mid-grey.
  const struct {
    const char* hex;
    double red, green, blue;
  } colors[] = {
      {"#F80", 1.0, 8 / 15.0, 0.0},
      {"#FF4826", 15 / 16.0 + 15 / 240.0, 4 / 16.0 + 8 / 240.0, 2 / 16.0 + 6 / 240.0},
      {"#ff4826", 15 / 16.0 + 15 / 240.0, 4 / 16.0 + 8 / 240.0, 2 / 16.0 + 6 / 240.0},
      {"FF4826", 0.5, 0.5, 0.5},
      {"#FF48", 0.5, 0.5, 0.5},
      {"#GG0000", 0.5, 0.5, 0.5},
      {"", 0.5, 0.5, 0.5},
  };
  for (const auto& c : colors) {
    const HTML::Color color = HTML::colorFromHex(c.hex);
    EXPECT_DOUBLE_EQ(color.red, c.red) << c.hex;
    EXPECT_DOUBLE_EQ(color.green, c.green) << c.hex;
    EXPECT_DOUBLE_EQ(color.blue, c.blue) << c.hex;
    EXPECT_DOUBLE_EQ(color.alpha, 1.0) << c.hex;
  }
}

// --- Step headers --------------------------------------------------------------

TEST_F(PageTest, StepHeaderHasArrowLabelsAndCross) {
  // The current unknown, which the label of solving falls back to when the step brings none of its
  // own.
  rctx.unknown = "z";
  const HTML h(rctx);
  const std::string aux = texts_.getText("AUX_CALCULATION", true);
  // The four flags after the id are, in order: foldable, unfolded, auxiliary calculation and
  // deletable. The id appears in the links only, so a header that is neither foldable nor
  // deletable has no trace of it.
  const struct {
    std::string header;
    std::vector<std::string> links, titles, texts;
  } cases[] = {
      {h.step("NORMALIZE", "17", true, true, false, true, 3, 0, std::nullopt),
       {"SF__17", "SX__17"},
       {"fold", "delete"},
       {texts_.getText("NORMALIZE")}},
      {h.step("NORMALIZE", "17", true, false, true, false, 0, 0, std::nullopt),
       {"SF__17"},
       {"unfold"},
       {texts_.getText("AUX_CALCULATION"), texts_.getText("NORMALIZE")}},
      {h.step("N_MERGE", "5", false, false, false, false, 0, 0, std::nullopt),
       {},
       {},
       {texts_.getText("N_MERGE")}},
      // The label of solving names the step's unknown, else the current one.
      {h.step("SOLVE_EQ", "5", false, false, false, false, 0, 0, "a"),
       {},
       {},
       {HTML::fill(texts_.getText("SOLVE_EQ"), {"a"})}},
      {h.step("SOLVE_EQ", "5", false, false, false, false, 0, 0, std::nullopt),
       {},
       {},
       {HTML::fill(texts_.getText("SOLVE_EQ"), {"z"})}},
      {h.stepEmail("NORMALIZE", true, 0, 0),
       {},
       {},
       {texts_.getText("AUX_CALCULATION"), texts_.getText("NORMALIZE")}},
  };
  for (const auto& c : cases) {
    Xml xml("<div xmlns='http://www.w3.org/1999/xhtml'>" + c.header + "</div>");
    ASSERT_TRUE(xml.ok()) << c.header;
    // The vectors are in document order, so {"SF__17", "SX__17"} also says that the arrow stands
    // before the cross.
    EXPECT_EQ(xml.values("//h:a[@class='_pfeilDelete']/@href"), c.links) << c.header;
    EXPECT_EQ(xml.values("//h:a[@class='_pfeilDelete']/@title"), c.titles) << c.header;
    // An auxiliary calculation has two labels, its own note first and the name of the rule second.
    EXPECT_EQ(xml.values("//h:div[@class='_text']"), c.texts) << c.header;
  }
  // The entities are searched in the raw text, because after parsing they would be plain
  // characters. The three vertical units appear as 3 * 6 = 18px.
  const std::string shown = h.step("N", "17", true, true, false, true, 3, 0, std::nullopt);
  EXPECT_NE(shown.find("title='fold'>&#9660;</a>"), std::string::npos);
  EXPECT_NE(shown.find("title='delete'>&#10005;</a>"), std::string::npos);
  EXPECT_TRUE(shown.starts_with("\n\n<div style='margin-top:18px;'>")) << shown;
  // The cross keeps its distance from the label.
  EXPECT_NE(shown.find("</div>" + h.indent(1) + "\n\t<a class='_pfeilDelete' href='SX__17'"),
            std::string::npos);
  const std::string folded = h.step("N", "17", true, false, false, false, 0, 0, std::nullopt);
  EXPECT_NE(folded.find("title='unfold'>&#9654;</a>"), std::string::npos);
  // Screen readers name the symbols by what they do, in the language shown.
  const std::vector<std::string> names = {texts_.getText("SPEECH_FOLD"),
                                          texts_.getText("SPEECH_DELETE_STEP")};
  EXPECT_EQ(Xml("<div xmlns='http://www.w3.org/1999/xhtml'>" + shown + "</div>")
                .values("//h:a[@class='_pfeilDelete']/@aria-label"),
            names);
  EXPECT_EQ(Xml("<div xmlns='http://www.w3.org/1999/xhtml'>" + folded + "</div>")
                .values("//h:a[@class='_pfeilDelete']/@aria-label"),
            std::vector<std::string>{texts_.getText("SPEECH_UNFOLD")});
}

// --- Recommendations ----------------------------------------------------------

TEST_F(PageTest, SingleEquationOffersSolvingAndAChangeOfUnknown) {
  // The unknown is x, so the other variables are y and b. Both offered rules have a sub-rule,
  // which makes the order of main and sub buttons visible.
  ModelPtr model = document("x+y+b=3", {{"NORMALIZE", {"N_MERGE"}}, {"SOLVE_EQ", {"N_SORT"}}});
  Xml xml(page(*model));
  ASSERT_TRUE(xml.ok());
  const std::vector<std::string> links = xml.values("//h:a[@class='_button']/@href");
  // One button to add a member, two rules with one sub-rule each, and the change of unknown. The
  // size is asserted because the entries are read by index below.
  ASSERT_EQ(links.size(), 6u);
  EXPECT_EQ(links[0], "TS__1");
  EXPECT_EQ(links[1], "P__NORMALIZE");
  EXPECT_EQ(links[2], "P__N_MERGE");
  EXPECT_EQ(links[3], "P__SOLVE_EQ");
  // The change of unknown shares the row of the solve button, so in document order it comes before
  // the sub-rule of solving.
  EXPECT_EQ(links[5], "P__N_SORT");
  // CU, the variables other than the unknown (sorted), the element id.
  std::smatch m;
  // The match keeps iterators into links[4] and is still read further down, so the vector has to
  // stay alive and unchanged.
  ASSERT_TRUE(std::regex_match(links[4], m, std::regex("CU__b_y__([0-9]{7})"))) << links[4];
  const int id = std::stoi(m[1].str());
  EXPECT_GE(id, 1000000);
  EXPECT_LE(id, 9999996);
  // The id at the end of the link and the id attribute of the button must be the same number.
  EXPECT_EQ(xml.values("//h:a[starts-with(@href,'CU__')]/@id"), std::vector<std::string>{m[1]});
  EXPECT_EQ(xml.values("//h:a[starts-with(@href,'CU__')]"),
            std::vector<std::string>{texts_.getText("CHANGE_UNKNOWN")});
  EXPECT_EQ(xml.values("//h:a[starts-with(@href,'CU__')]/@style"),
            std::vector<std::string>{"color:#888888"});
  // The solve button, one indent, the change-unknown button: one row.
  EXPECT_EQ(xml.count("//h:div[@style='margin-top:12px;']/h:a[@href='P__SOLVE_EQ']"
                      "/following-sibling::*[1][self::h:div and "
                      "contains(@style,'margin-left:12px')]"
                      "/following-sibling::*[1][starts-with(@href,'CU__')]"),
            1u);
  // The label is a template and is filled with the unknown of the equation.
  EXPECT_EQ(xml.values("//h:a[@href='P__SOLVE_EQ']"),
            std::vector<std::string>{HTML::fill(texts_.getText("SOLVE_EQ"), {"x"})});
  EXPECT_EQ(xml.values("//h:a[@href='P__SOLVE_EQ']/@style"),
            std::vector<std::string>{"color:#20A0FF"});
  // Sub-recommendations are lines of their own, indented by two units.
  EXPECT_EQ(xml.values("//h:div[@style='margin-top:12px;margin-left:24px;']/h:a/@href"),
            (std::vector<std::string>{"P__N_MERGE", "P__N_SORT"}));

  // Each page draws a new element id.
  std::string other;
  // Two draws may give the same number by chance, so one repetition is no failure. The loop ends
  // at the first different id and fails only when five pages in a row repeat the old one.
  for (int i = 0; i < 5 && other.empty(); ++i) {
    const std::vector<std::string> again =
        Xml(page(*model)).values("//h:a[starts-with(@href,'CU__')]/@id");
    ASSERT_EQ(again.size(), 1u);
    if (again[0] != m[1].str()) other = again[0];
  }
  EXPECT_FALSE(other.empty());
}

TEST_F(PageTest, ChangeOfUnknownOnlyForOneEquationWithOtherVariables) {
  // solve says whether the solve button appears; variables is the list in the link, sorted and
  // joined by "_", as in "a_b" for a*x+b=0 with the unknown x.
  const struct {
    const char* text;
    bool solve;
    const char* variables;  // the CU field, empty for no button
  } cases[] = {
      {"x+y=3", true, "y"},      {"a*x+b=0", true, "a_b"},
      {"x=3", true, ""},          // only the unknown: nothing to change to
      {"2=3", true, ""},          // no variables
      {"x+y", false, ""},         // not an equation: no solving at all
      {"x+y=3_x-y=1", true, ""},  // a system never changes its unknown
  };
  for (const auto& c : cases) {
    // Solving is put on offer for each text, also for x+y, so a missing solve button shows that
    // the page itself leaves the rule out.
    ModelPtr model = document(c.text, {{"SOLVE_EQ", {}}, {"CALCULATE", {}}});
    Xml xml(page(*model));
    EXPECT_EQ(xml.count("//h:a[@href='P__SOLVE_EQ']"), c.solve ? 1u : 0u) << c.text;
    const std::vector<std::string> cu = xml.values("//h:a[starts-with(@href,'CU__')]/@href");
    if (*c.variables) {
      ASSERT_EQ(cu.size(), 1u) << c.text;
      // The "__" behind the list makes sure that no further variable follows.
      EXPECT_TRUE(cu[0].starts_with(std::string("CU__") + c.variables + "__")) << cu[0];
    } else {
      EXPECT_TRUE(cu.empty()) << c.text;
    }
    // The other rule stays in each case: leaving out solving or the change of unknown must not
    // take the rest of the buttons along.
    EXPECT_EQ(xml.count("//h:a[@href='P__CALCULATE']"), 1u) << c.text;
  }
}

TEST_F(PageTest, ProblemsOfTheInputReplaceTheButtons) {
  // codes are set on the model, texts are the keys of the sentences expected for them. They differ
  // for PROBLEM_NO_LGS, which is shown through another key.
  const struct {
    std::vector<std::string> codes;
    std::vector<std::string> texts;
  } cases[] = {
      {{"PROBLEM_LGS_UNDER_DETERMINED"}, {"PROBLEM_LGS_UNDER_DETERMINED"}},
      {{"PROBLEM_LGS_OVER_DETERMINED"}, {"PROBLEM_LGS_OVER_DETERMINED"}},
      {{"PROBLEM_NO_LGS"}, {"ERROR_NO_RECOMMENDATIONS_NO_LGS"}},
      {{"PROBLEM_NO_LGS", "PROBLEM_LGS_OVER_DETERMINED"},
       {"ERROR_NO_RECOMMENDATIONS_NO_LGS", "PROBLEM_LGS_OVER_DETERMINED"}},
      {{"ERROR_DIV_0"}, {}},  // other errors: no buttons and no text
  };
  for (const auto& c : cases) {
    // A rule is on offer and the system is solvable, so it is the codes set by hand that keep the
    // buttons away.
    ModelPtr model = document("x+y=3_x-y=1", {{"SOLVE_LIN_EQ_SYS", {}}});
    model->errors = makeRef<ErrorSet>();
    model->errors->codes.insert(c.codes.begin(), c.codes.end());
    const std::string recommendations =
        recommendationsToHTML(*model, model->getInitialSystem(), pageContext());
    Xml xml("<div xmlns='http://www.w3.org/1999/xhtml'>" + recommendations + "</div>");
    ASSERT_TRUE(xml.ok()) << recommendations;
    EXPECT_EQ(xml.count("//h:a[@class='_button']"), 0u) << c.codes[0];
    std::vector<std::string> texts;
    for (const std::string& key : c.texts) texts.push_back(texts_.getText(key));
    // One vertical unit, 6px, marks these lines. The vectors are compared whole, so the order of
    // the sentences counts too, and a case without texts must show none.
    EXPECT_EQ(xml.values("//h:div[@style='margin-top:6px;']/h:div[@class='_text']"), texts)
        << c.codes[0];
    EXPECT_TRUE(Xml(page(*model)).ok());
  }
}

// The moves put the codes on the members, not on the system: the page finds
// them there after a real solution.
TEST_F(PageTest, ASystemLeftWithProblemCodesShowsTheirTexts) {
  // The first system contradicts itself, the second has a product and so only one linear equation
  // for two unknowns, the third is solved by x = 2, y = 1. Together with the table above the order
  // of the sentences is fixed: not linear, then under-determined, then over-determined.
  const struct {
    const char* system;
    std::vector<std::string> texts;
  } cases[] = {
      {"x+y=1_x+y=2", {"PROBLEM_LGS_UNDER_DETERMINED", "PROBLEM_LGS_OVER_DETERMINED"}},
      {"x*y=2_x+y=3", {"ERROR_NO_RECOMMENDATIONS_NO_LGS", "PROBLEM_LGS_UNDER_DETERMINED"}},
      {"x+y=3_x-y=1", {}},
  };
  for (const auto& c : cases) {
    // Uses the engine's own model and not document(), which would clear the errors this test is
    // about.
    ModelPtr model = Model::initModel(engine_, read(c.system));
    ASSERT_TRUE(model->prop(engine_, "SOLVE_LIN_EQ_SYS"));
    const std::string recommendations =
        recommendationsToHTML(*model, model->getInitialSystem(), pageContext());
    Xml xml("<div xmlns='http://www.w3.org/1999/xhtml'>" + recommendations + "</div>");
    ASSERT_TRUE(xml.ok()) << recommendations;
    std::vector<std::string> texts;
    for (const std::string& key : c.texts) texts.push_back(texts_.getText(key));
    EXPECT_EQ(xml.values("//h:div[@style='margin-top:6px;']/h:div[@class='_text']"), texts)
        << c.system;
    // Buttons are ruled out only where a problem is shown; for the solved system the test leaves
    // them open.
    if (!c.texts.empty()) {
      EXPECT_EQ(xml.count("//h:a[@class='_button']"), 0u) << c.system;
    }
  }
}

// --- The document page ---------------------------------------------------------

TEST_F(PageTest, AnInputInErrorShowsTheLocalisedErrorBelowIt) {
  TermPtr deep = Term::initVariable("x", 1);
  // Each pass wraps the term so far in one more root and moves it inside, so the chain grows by
  // one level at a time up to 20000.
  for (int i = 0; i < 20000; ++i) deep = Term::initOp1(TermType::Sqrt, 1, std::move(deep));
  const struct {
    const char* name;
    TermPtr input;
    const char* code;
  } cases[] = {
      {"20000 roots", deep, "ERROR_TOO_DEEP"},
      {"5/0", read("5/0"), "ERROR_DIV_0"},
      {"2+#sq(-3)", read("2+#sq(-3)"), "ERROR_SQRT_UNDEF"},
  };
  for (const auto& c : cases) {
    ModelPtr model = Model::initModel(engine_, c.input);
    // Fatal, because the checks that follow only make sense for an input with errors.
    ASSERT_TRUE(model->errors) << c.name;
    EXPECT_TRUE(model->recommendations()->subRules.empty()) << c.name;
    // One model is drawn in four languages. The error is stored as a code and turned into words on
    // drawing, so the model need not be built again.
    for (int32_t language : {0, 1, 2, 4}) {
      setLanguage(language);
      const std::string text = texts_.getText(c.code);
      // A text equal to its key counts as missing. Without this check an untranslated code would
      // be found on the page and pass.
      EXPECT_NE(text, c.code) << language;
      Xml xml(page(*model));
      // The lines of the text below the formula, as one text again.
      std::string shown;
      for (const std::string& line : xml.values("//s:text")) shown += line + " ";
      // A search and not a comparison, since the glyphs of the formula are s:text elements too and
      // stand in the same string.
      EXPECT_NE(shown.find(texts_.getText("ERROR_ERROR") + ": " + text), std::string::npos)
          << c.name << " in language " << language;
    }
  }
}

// A lone wildcard counts as an empty document: no formula, no link and not even the button that
// adds a member. problemToHTML must return nothing at all, not an empty block.
TEST_F(PageTest, NewDocumentShowsNoProblem) {
  ModelPtr model = Model::initModel(engine_, Term::initWildcard());
  ASSERT_TRUE(model->isEmpty());
  Xml xml(page(*model));
  EXPECT_EQ(xml.count("//h:div[@class='_formula']"), 0u);
  EXPECT_EQ(xml.count("//h:a"), 0u);
  EXPECT_EQ(problemToHTML(*model, model->getInitialSystem(), pageContext()), "");
}

TEST_F(PageTest, InputWithoutStepsEndsWithPlaceholderOrAddButton) {
  // No rules are offered, so a button that appears can only be the one for adding a member.
  ModelPtr model = document("x+1", {});
  selected = 0;
  Xml editing(page(*model));
  // Members are counted from 0. The document has one, so the link to the next carries the index 1.
  EXPECT_EQ(editing.values("//h:a[@class='_button']/@href"), std::vector<std::string>{"TS__1"});
  EXPECT_EQ(editing.values("//h:a[@href='TS__1']"),
            std::vector<std::string>{texts_.getText("NEW_TERM_SECOND")});
  EXPECT_EQ(editing.count("//h:div[@style='margin-top:6px;']/h:a[@href='TS__1']"), 1u);

  // The member behind the last one is being typed: its placeholder instead.
  selected = 1;
  Xml typing(page(*model));
  EXPECT_EQ(typing.count("//h:a[@class='_button']"), 0u);
  EXPECT_EQ(typing.values("//h:div[@class='_text' and starts-with(@style,'color:#1878C0;')]"),
            std::vector<std::string>{texts_.getText("NEW_TERM_FIRST")});

  // A wildcard at the end is drawn by the formulas themselves.
  model->term->_operands.push_back(Term::initWildcard());
  selected = 0;
  Xml wildcard(page(*model));
  EXPECT_EQ(wildcard.count("//h:a[@class='_button']"), 0u);
}

// While the input is typed its values get the page's budget, not the 15 s of a chosen
// recommendation. Past the budget the input is drawn as typed, with the notice below it, and
// what is left of the budget does not cut short the next computation.
TEST_F(PageTest, ValuesPastThePageBudgetLeaveTheInputAsTypedWithANotice) {
  // Every reading of this clock is 0.1 s after the one before.
  auto ticks = std::make_shared<int>(0);
  // Time advances per reading and not by the wall clock, so the result does not depend on the
  // speed of the machine. A budget of 0.5 s is used up after a few readings, one of 60 s would
  // take about 600.
  engine_.time.setClock([ticks] {
    return std::chrono::steady_clock::time_point(std::chrono::milliseconds(100 * ++*ticks));
  });
  const std::string notice = texts_.getText("INFO_PAGE_TIMEOUT", false);
  const std::string formulas = "//h:div[@class='_formula']//s:text";
  // A computed value is recognised by its colour, which sets it apart from the glyphs that were
  // typed.
  const std::string values = formulas + "[contains(@style,'fill:#FF4826')]";
  const std::string shown = "//h:div[@class='_text']";
  const struct {
    double budget;
    std::vector<std::string> values;
    std::vector<std::string> notices;
  } cases[] = {
      {0.5, {}, {notice}},
      {60.0, {"5"}, {}},
  };
  for (const auto& c : cases) {
    // Set before the model is made, so the budget covers the work of initModel as well as that of
    // drawing.
    engine_.time.pageBudget = c.budget;
    // U+25AF is the open place behind the equal sign; its value is 5 when there is time to compute
    // it.
    ModelPtr model = Model::initModel(engine_, read("2+3=\u25AF"));
    Xml xml(page(*model));
    EXPECT_EQ(xml.values(values.c_str()), c.values) << c.budget;
    EXPECT_EQ(xml.values(shown.c_str()), c.notices) << c.budget;
    if (c.values.empty()) {
      // The member as typed, still a link to edit it.
      std::string typed;
      // The glyphs are spread over several text elements and are joined again to compare them with
      // the input.
      for (const std::string& text : xml.values(formulas.c_str())) typed += text;
      EXPECT_EQ(typed, "2+3=\u25AF");
      EXPECT_EQ(xml.values("//s:a/@*[local-name()='href']"), std::vector<std::string>{"TS__0"});
      // The page has just run out of time; the chosen rule must still succeed, which it could not
      // if the spent budget applied to it.
      ASSERT_TRUE(model->prop(engine_, "CALCULATE"));
      EXPECT_TRUE(model->modelHasSteps());
      const Step::Element& last = model->step->subSteps.back();
      ASSERT_TRUE(std::holds_alternative<std::string>(last));
      // rfind with position 0 tests for a prefix. The two underscores matter: "INFO_TIMEOUT__"
      // does not begin with "INFO_TIME__", so a computation that was cut short fails here.
      EXPECT_EQ(std::get<std::string>(last).rfind("INFO_TIME__", 0), 0u)
          << std::get<std::string>(last);
    }
  }
}

// --- The step tree -------------------------------------------------------------

// The formulas of a page, named by the one variable each of them shows.
struct Formula {
  // Whether an "=" glyph stands in the same formula block as the variable.
  bool equalSign;
  std::string color;
  std::string x;  // where the variable starts
};

// Pages of step trees built by hand. The trees use one-letter variables as markers: each formula
// shows a letter of its own, so formula() can find it, and a missing letter means that the term
// was not drawn.
class PageSteps : public PageTest {
 protected:
  // A document of "a" with the given root step.
  ModelPtr withSteps(StepPtr root) {
    // The input is always "a" without recommendations or errors, so what the page shows beyond it
    // comes from the tree. The model takes over the root step.
    ModelPtr model = document("a", {});
    model->step = std::move(root);
    return model;
  }

  static void add(Step& step, const char* term) { step.subSteps.emplace_back(read(term)); }

  // Finds the formula block that holds the variable and reads its colour and position. Returns
  // nullopt if the variable is not on the page. A variable in more than one place is reported as a
  // failure, and this is how the tests notice a term that is drawn twice.
  static std::optional<Formula> formula(const Xml& xml, const std::string& variable) {
    const std::string block = "//h:div[@class='_formula'][.//s:text[.='" + variable + "']]";
    const std::vector<std::string> x =
        xml.values((block + "//s:text[.='" + variable + "']/@x").c_str());
    if (x.empty()) return std::nullopt;
    EXPECT_EQ(x.size(), 1u) << variable;
    const std::vector<std::string> style =
        xml.values((block + "//s:text[.='" + variable + "']/@style").c_str());
    // The match refers to the characters of style[0], which lives until the end of this function,
    // so it may leave the lambda. If no colour is found, m[1] is empty and the comparison in the
    // test fails.
    const std::smatch m = [&] {
      std::smatch match;
      std::regex_search(style[0], match, std::regex("fill:(#[0-9A-F]{6})"));
      return match;
    }();
    return Formula{xml.count((block + "//s:text[.='=']").c_str()) > 0, m[1].str(), x[0]};
  }
};

// Drawing recurses through the term, so the deepest forms are the ones that could exhaust it. The
// test asks for a well-formed page in which they appear.
TEST_F(PageSteps, StepsHoldingTheDeepestTermsAreDrawn) {
  StepPtr root = makeStep("GROUP_STEP", "1", true, true, -1);
  add(*root, "a");
  StepPtr inner = makeStep("NORMALIZE", "11", true, false, 0);
  for (const testing::DeepChain& chain : testing::deepChains()) {
    // Two levels below the limit leave room for the System node that is put around each chain.
    inner->subSteps.emplace_back(
        Term::initOp1(TermType::System, 1, testing::buildChain(chain, kMaxTermDepth - 2)));
  }
  root->subSteps.emplace_back(std::move(inner));
  ModelPtr model = withSteps(std::move(root));
  Xml xml(page(*model));
  ASSERT_TRUE(xml.ok());
  // The problem "a" alone would make one block, so more than one shows that the inner step was
  // drawn too.
  EXPECT_GT(xml.count("//h:div[@class='_formula']"), 1u) << "the deep forms are drawn";
}

TEST_F(PageSteps, FoldedStepShowsItsHeaderOnly) {
  for (bool shown : {false, true}) {
    // The inner step begins with the a and ends with the d of the enclosing step, as a chain of
    // rewritings does. Only b and c lie strictly inside it.
    StepPtr root = makeStep("GROUP_STEP", "1", true, true, -1);
    add(*root, "a");
    StepPtr inner = makeStep("NORMALIZE", "11", shown, false, 0);
    for (const char* t : {"a", "b", "c", "d"}) add(*inner, t);
    root->subSteps.emplace_back(std::move(inner));
    add(*root, "d");
    ModelPtr model = withSteps(std::move(root));
    Xml xml(page(*model));
    ASSERT_TRUE(xml.ok());
    // Both links are there in either state: a folded step can be deleted as well.
    EXPECT_EQ(xml.values("//h:a[@class='_pfeilDelete']/@href"),
              (std::vector<std::string>{"SF__11", "SX__11"}));
    EXPECT_EQ(xml.values("//h:a[@href='SF__11']/@title"),
              std::vector<std::string>{shown ? "fold" : "unfold"});
    EXPECT_EQ(xml.values("//h:a[@href='SF__11']"),
              std::vector<std::string>{shown ? "\u25BC" : "\u25B6"});
    // The neighbouring terms a and d belong to the enclosing step.
    ASSERT_TRUE(formula(xml, "a"));
    ASSERT_TRUE(formula(xml, "d"));
    // Open, the page has a, b, c and d once each; folded, a and d remain. A count above 4 would
    // mean that the inner step repeats its end terms.
    EXPECT_EQ(xml.count("//h:div[@class='_formula']"), shown ? 4u : 2u) << shown;
    if (shown) {
      // The body is indented by four units, each formula after "= ".
      for (const char* inside : {"b", "c"}) {
        // Four horizontal units are 4 * 12 = 48px.
        EXPECT_EQ(xml.count((std::string("//h:div[@style='margin-left:48px;']"
                                         "//h:div[@class='_formula']//s:text[.='") +
                             inside + "']")
                                .c_str()),
                  1u)
            << inside;
        EXPECT_TRUE(formula(xml, inside)->equalSign) << inside;
      }
    } else {
      EXPECT_FALSE(formula(xml, "b"));
      EXPECT_EQ(xml.count("//h:div[@style='margin-left:48px;']"), 0u);
    }
  }
}

TEST_F(PageSteps, WhatMakesAStepFoldableAndDeletable) {
  // Folding needs something to hide. Without a context change the terms a and b are both
  // neighbours, so nothing lies between them, while a, b, c leaves b. With a context change a
  // single term is enough, and no term at all is not. Deleting is decided apart from that: the
  // last case can be folded, but starts at 2 and not at 0 and has no cross.
  const struct {
    bool contextChange;
    std::vector<const char*> terms;
    int32_t startTermNr;
    bool foldable, deletable;
  } cases[] = {
      {false, {"a", "b"}, 0, false, true},  // two neighbours only
      {false, {"a", "b", "c"}, 0, true, true},
      {true, {"b"}, 0, true, true},
      {true, {}, 1, false, false},
      {false, {"a", "b", "c"}, 2, true, false},  // not from the start term
  };
  for (const auto& c : cases) {
    StepPtr root = makeStep("GROUP_STEP", "1", true, true, -1);
    add(*root, "a");
    StepPtr inner = makeStep("NORMALIZE", "11", true, c.contextChange, c.startTermNr);
    for (const char* t : c.terms) add(*inner, t);
    root->subSteps.emplace_back(std::move(inner));
    Xml xml(page(*withSteps(std::move(root))));
    EXPECT_EQ(xml.count("//h:a[@href='SF__11']"), c.foldable ? 1u : 0u) << c.terms.size();
    EXPECT_EQ(xml.count("//h:a[@href='SX__11']"), c.deletable ? 1u : 0u) << c.terms.size();
  }
}

TEST_F(PageSteps, FormulasLineUpBehindTheirEqualSigns) {
  // The order on the page is a, then b and c inside the context change, then d. It gives two pairs
  // to compare, one on each level.
  StepPtr root = makeStep("GROUP_STEP", "1", true, true, -1);
  add(*root, "a");
  StepPtr inner = makeStep("N_MERGE", "11", true, true, 0);
  add(*inner, "b");
  add(*inner, "c");
  root->subSteps.emplace_back(std::move(inner));
  add(*root, "d");
  ModelPtr model = withSteps(std::move(root));
  Xml xml(page(*model));
  ASSERT_TRUE(xml.ok());
  // The problem a reserves the width of "= "; the later formulas draw it.
  const std::optional<Formula> a = formula(xml, "a"), d = formula(xml, "d");
  ASSERT_TRUE(a && d);
  EXPECT_FALSE(a->equalSign);
  EXPECT_TRUE(d->equalSign);
  // The x attributes are compared as text, so the alignment must be exact.
  EXPECT_EQ(a->x, d->x);
  EXPECT_EQ(xml.count("/h:html/h:body/h:div[@style='margin-top:18px;']"
                      "//h:div[@class='_formula']//s:text[.='a']"),
            1u)
      << "the problem block is a line of three units";
  // Inside a context change the first formula is drawn as well, aligned.
  const std::optional<Formula> b = formula(xml, "b"), c = formula(xml, "c");
  ASSERT_TRUE(b && c);
  EXPECT_FALSE(b->equalSign);
  EXPECT_TRUE(c->equalSign);
  EXPECT_EQ(b->x, c->x);
  EXPECT_EQ(b->color, "#000000") << "one level deep is no auxiliary calculation";
}

TEST_F(PageSteps, AuxiliaryCalculationsAreGrey) {
  // The tree is a, first, h, where first holds a, aux, plain, h. aux is the context change with
  // deeper inside, plain its neighbour without one. Against the test above, aux lies one level
  // further down, and that makes it an auxiliary calculation.
  StepPtr root = makeStep("GROUP_STEP", "1", true, true, -1);
  add(*root, "a");
  StepPtr first = makeStep("NORMALIZE", "11", true, false, 0);
  add(*first, "a");
  StepPtr aux = makeStep("N_MERGE", "12", true, true, -1);
  add(*aux, "b");
  // Starts with the b that aux already shows. As a neighbouring term it is not drawn a second
  // time, which keeps b unique for formula(); the same holds for the b of plain below.
  StepPtr deeper = makeStep("N_SORT", "13", true, false, -1);
  for (const char* t : {"b", "e", "f"}) add(*deeper, t);
  aux->subSteps.emplace_back(std::move(deeper));
  StepPtr plain = makeStep("N_SORT", "14", true, false, -1);
  for (const char* t : {"b", "g", "h"}) add(*plain, t);
  first->subSteps.emplace_back(std::move(aux));
  first->subSteps.emplace_back(std::move(plain));
  add(*first, "h");
  root->subSteps.emplace_back(std::move(first));
  add(*root, "h");
  Xml xml(page(*withSteps(std::move(root))));
  ASSERT_TRUE(xml.ok());
  const struct {
    const char* variable;
    const char* color;
  } cases[] = {
      {"b", "#888888"},  // in the context change two levels deep
      {"e", "#888888"},  // below it
      {"g", "#000000"},  // beside it
  };
  for (const auto& c : cases) {
    const std::optional<Formula> f = formula(xml, c.variable);
    ASSERT_TRUE(f) << c.variable;
    EXPECT_EQ(f->color, c.color) << c.variable;
  }
  // Headers of the first two levels keep three units of space, deeper none.
  EXPECT_EQ(xml.count("//h:div[@style='margin-top:18px;'][h:a[@href='SF__11']]"), 1u);
  EXPECT_EQ(xml.count("//h:div[@style='margin-top:18px;'][h:a[@href='SF__12']]"), 1u);
  EXPECT_EQ(xml.count("//h:div[not(@style)][h:a[@href='SF__13']]"), 1u);
  EXPECT_EQ(xml.values("//h:div[h:a[@href='SF__12']]/h:div[@class='_text'][1]"),
            std::vector<std::string>{texts_.getText("AUX_CALCULATION")});
}

// Every colour a page is drawn in comes from the display's theme: a literal colour left in
// the page code would break the high-contrast theme.
TEST_F(PageSteps, PagesAreDrawnInTheColoursOfTheirTheme) {
  // Six digits are required, so entities such as &#10005; with fewer digits are not taken for
  // colours.
  const std::regex colour("#[0-9A-Fa-f]{6}");
  for (const bool high : {false, true}) {
    SCOPED_TRACE(high ? "high contrast" : "standard");
    // page() builds its context anew, so changing the display here is enough to redraw in the
    // other theme.
    display.highContrast = high;
    const Palette& palette = display.palette();
    const std::vector<std::string_view> allowed = palette.colours();
    StepPtr root = makeStep("GROUP_STEP", "1", true, true, -1);
    add(*root, "a");
    StepPtr aux = makeStep("N_MERGE", "12", true, true, -1);
    add(*aux, "b");
    StepPtr deeper = makeStep("N_SORT", "13", true, false, -1);
    for (const char* t : {"b", "e=f"}) add(*deeper, t);
    aux->subSteps.emplace_back(std::move(deeper));
    root->subSteps.emplace_back(std::move(aux));
    add(*root, "h");
    // Together the pages cover nested steps with an auxiliary calculation, main and sub buttons
    // with the change of unknown, a division by zero and a document of two members.
    const std::string pages[] = {
        page(*withSteps(std::move(root))),
        page(*document("2*x+3=5*y", {{"SOLVE_EQ", {}}, {"CALCULATE", {"C_SUB"}}})),
        page(*document("1/0", {})),
        page(*document("x_y+1", {})),
    };
    std::set<std::string> seen;
    for (const std::string& out : pages) {
      for (auto it = std::sregex_iterator(out.begin(), out.end(), colour);
           it != std::sregex_iterator(); ++it) {
        std::string c = it->str();
        // The comparison with the palette is by exact text, so the page's spelling is first
        // brought to capital letters.
        std::transform(c.begin(), c.end(), c.begin(), ::toupper);
        seen.insert(c);
      }
    }
    for (const std::string& c : seen) {
      EXPECT_NE(std::find(allowed.begin(), allowed.end(), c), allowed.end()) << c;
    }
    // The other direction: these four colours must really occur. Without it a page that is drawn
    // without any colour would pass.
    for (std::string_view used : {palette.text, palette.formula, palette.action, palette.heading}) {
      EXPECT_TRUE(seen.contains(std::string(used))) << used;
    }
  }
}

// The probe's outcome under each solution: the text of every key but the
// confirmed solution in red, and a value that is no solution in grey.
TEST_F(PageSteps, TheOutcomeOfTheProbeShowsUnderEachSolution) {
  // Each solution has a variable of its own, so the four formulas can be told apart in one system.
  // Only v, whose value is no solution, is expected in grey.
  const struct {
    const char* variable;
    const char* key;
    const char* color;
  } cases[] = {
      {"u", "PROBLEM_ONE_SOLUTION", "#000000"},
      {"v", "PROBLEM_NO_LEGAL_SOLUTION", "#888888"},
      {"w", "PROBLEM_NO_SOLUTION", "#000000"},
      {"z", "PROBLEM_MANY_SOLUTIONS", "#000000"},
  };
  for (int32_t language : {0, 1, 2, 4}) {
    setLanguage(language);
    StepPtr root = makeStep("GROUP_STEP", "1", true, true, -1);
    add(*root, "x=1");
    TermPtr solved = read("u=1_v=2_w=3_z=4");
    // The outcomes are written on the equations by hand, in the order in which the text lists
    // them, so no probe has to be run.
    for (size_t i = 0; i < std::size(cases); ++i)
      solved->op(static_cast<int>(i))->_eqProblem = cases[i].key;
    root->subSteps.emplace_back(solved);
    Xml xml(page(*withSteps(std::move(root))));
    ASSERT_TRUE(xml.ok());
    const std::vector<std::string> red = xml.values("//s:text[contains(@style,'fill:#FF4826')]");
    // A long text is broken into lines that fit a phone: a picture does not wrap.
    std::string joined;
    for (const std::string& line : red) {
      // The limit counts characters, not bytes: accented letters take two bytes in UTF-8, and a
      // German or French line would otherwise seem too long.
      EXPECT_LE(utf8::length(line), 48u) << line;
      // One space between the lines undoes the line breaks, so that each text can be found again
      // as a whole.
      joined += (joined.empty() ? "" : " ") + line;
    }
    for (const auto& c : cases) {
      const std::optional<Formula> f = formula(xml, c.variable);
      ASSERT_TRUE(f) << c.variable;
      EXPECT_EQ(f->color, c.color) << c.key;
      const std::string text = texts_.getText(c.key);
      EXPECT_NE(text, c.key) << "a text in language " << language;
      const bool shown = joined.find(text) != std::string::npos;
      // Checks both directions at once: the confirmed solution must not show its text, the other
      // three must.
      EXPECT_EQ(shown, std::string(c.key) != "PROBLEM_ONE_SOLUTION") << c.key << " " << language;
    }
  }
}

TEST_F(PageSteps, NotificationsShowTheirTexts) {
  StepPtr root = makeStep("GROUP_STEP", "1", true, true, -1);
  add(*root, "a");
  // A closed step between the problem and the notifications, with nothing but its two end terms.
  StepPtr inner = makeStep("NORMALIZE", "11", false, false, 0);
  add(*inner, "a");
  add(*inner, "b");
  root->subSteps.emplace_back(std::move(inner));
  // A notification is a plain string among the sub-steps: a key, and for some a value behind "__".
  // "INFO_TIME__0.125" fills 0.125 into the text of INFO_TIME. "OTHER__x" stands for a key the
  // page does not know and must leave no line, hence four expected texts for five strings.
  for (const char* text :
       {"INFO_TIME__0.125", "INFO_TIMEOUT__3", "INFO_FAILED", "ERROR_DIV_0", "OTHER__x"}) {
    root->subSteps.emplace_back(std::string(text));
  }
  Xml xml(page(*withSteps(std::move(root))));
  ASSERT_TRUE(xml.ok());
  EXPECT_EQ(
      xml.values("/h:html/h:body/h:div[@style='margin-top:12px;']/h:div[@class='_text']"),
      (std::vector<std::string>{HTML::fill(texts_.getText("INFO_TIME"), {"0.125"}),
                                HTML::fill(texts_.getText("INFO_TIMEOUT"), {"3"}),
                                texts_.getText("INFO_FAILED"), texts_.getText("ERROR_DIV_0")}));
}

// --- Pages of real documents -----------------------------------------------------

TEST_F(PageTest, EnginePagesAreWellFormedAndSpeakTheLinkVocabulary) {
  // The complete set of links a page may contain. regex_match compares the whole link, so an
  // addition at either end fails. The last character class forbids a trailing "_", and a change of
  // unknown needs at least one variable and exactly seven digits.
  const std::regex code(
      "P__[A-Z0-9_]*[A-Z0-9]|CU__[^_]+(_[^_]+)*__[0-9]{7}|TS__[0-9]+|SF__[0-9]+|SX__[0-9]+|"
      "D__[A-Z0-9_]*[A-Z0-9]");
  const struct {
    const char* text;
    std::vector<const char*> rules;
  } documents[] = {
      {"3*x+5*x+2*x", {"NORMALIZE"}},
      {"2*3+x", {"CALC", "N"}},
      {"x^2+5/0", {}},
      {"x+y=3_x-y=1", {}},
      {"x+y=3", {}},
      {"1/4+a<b", {}},
  };
  for (const auto& d : documents) {
    ReadResult r = Term::readText(d.text);
    if (!r) continue;  // a text the reader refuses has no page
    ModelPtr model = Model::initModel(engine_, r.term);
    // The result is not checked: the rules are there to fill the page with steps, and one that
    // does not apply leaves the page to be tested as it is.
    for (const char* rule : d.rules) model->prop(engine_, rule);
    // With one member, index 1 lies behind the last and brings up the placeholder; with two it
    // selects the second.
    for (int index : {0, 1}) {
      selected = index;
      Xml xml(page(*model));
      ASSERT_TRUE(xml.ok()) << d.text;
      // "//@href" matches attributes without a namespace. The links in the SVG are added
      // separately by their local name, so that a prefixed xlink:href is checked too.
      std::vector<std::string> links = xml.values("//@href");
      for (const std::string& link : xml.values("//s:a/@*[local-name()='href']")) {
        links.push_back(link);
      }
      // A page without links would make the loop below pass without checking anything.
      EXPECT_FALSE(links.empty()) << d.text;
      for (const std::string& link : links) {
        EXPECT_TRUE(std::regex_match(link, code)) << d.text << ": " << link;
      }
    }
  }
}

}  // namespace
}  // namespace quillo

namespace quillo {
namespace {

// Whether `part` occurs in `all` as consecutive glyphs.
bool hasGlyphs(const std::vector<std::string>& all, const std::vector<std::string>& part) {
  // Consecutive entries are needed because a picture holds its glyphs as separate elements: y, a
  // prime and a bracket are three entries. An empty part counts as found, except in an empty list.
  return std::search(all.begin(), all.end(), part.begin(), part.end()) != all.end();
}

TEST_F(PageTest, DerivativesShowTheirPrimesAndRules) {
  // A quotient whose numerator is a sum: its first derivative needs the quotient rule, and the
  // inner derivatives need the sum rule.
  ModelPtr model = Model::initModel(engine_, read("(x^2+1)/(x-1)"));
  ASSERT_TRUE(model->prop(engine_, "CURVE_SKETCHING"));
  const std::string first = page(*model);
  for (const char* key : {"CS_DERIVE_QUOTIENT_RULE", "CS_DERIVE_SUM"}) {
    EXPECT_NE(first.find(texts_.getText(key)), std::string::npos) << key;
  }
  const std::vector<std::string> once = Xml(first).values("//s:text");
  EXPECT_TRUE(hasGlyphs(once, {"y", "\u2032", "(", "x", ")", "="}));
  // Shows that the first call stops at the first derivative; otherwise the check after the second
  // call would prove nothing.
  EXPECT_FALSE(hasGlyphs(once, {"y", "\u2032", "\u2032"}));
  // The quotient rule's inner derivatives: (x - 1)' in brackets, then its prime.
  EXPECT_TRUE(hasGlyphs(once, {"(", "x", "\u2212", "1", ")", "\u2032"}));
  // The same rule is applied again to the same model and now goes on to the second derivative,
  // written with two prime glyphs in a row.
  ASSERT_TRUE(model->prop(engine_, "CURVE_SKETCHING"));
  const std::vector<std::string> twice = Xml(page(*model)).values("//s:text");
  EXPECT_TRUE(hasGlyphs(twice, {"y", "\u2032", "\u2032", "(", "x", ")", "="}));
}

}  // namespace
}  // namespace quillo

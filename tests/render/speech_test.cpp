// Spoken labels of formulas: terms read out in the shipped words of each language, grouped
// where a reading in one line would otherwise be ambiguous, and the input line's cursor.
#include "render/speech.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/term/term.h"
#include "render/display.h"
#include "render/formula.h"
#include "render/layout.h"
#include "storage/texts.h"

namespace quillo {
namespace {

// Both strings are compared whole, so each comma and space in the expected label counts.
struct Case {
  const char* text;
  const char* spoken;
};

// The tests share one path: load a language into texts_, pair it with display_ in a RenderContext,
// then compare the label made from it. Tests that build their own context must load texts_ first.
// GoogleTest makes a new fixture object for each test, so a language loaded in one never reaches
// the next.
class RenderSpeech : public ::testing::Test {
 protected:
  std::string say(const char* text, const char* lang) {
    // A failed load gives a default Texts instead of an exception, and the language check below
    // compares what was really loaded with what was asked for.
    texts_ = Texts::load(lang, QUILLO_BUILD_RESOURCES).value_or(Texts());
    EXPECT_EQ(texts_.language(), lang);
    TermPtr t = Term::textToTerm(text);
    EXPECT_TRUE(t) << text;
    // ASSERT_TRUE cannot be used in a function that returns a value, so the check above only
    // records the failure and this return keeps the null term from being dereferenced.
    if (!t) return "";
    // A term alone is read as a system of one member.
    const Term& member = t->isSystem() && t->opCount() == 1 ? *t->first() : *t;
    // Only a system of exactly one member is unwrapped; a pair such as "x+y=3_x-y=1" goes in whole
    // and is read with "; " between its equations. The reference points into t, which lives until
    // the call is done.
    return spokenTerm(member, RenderContext{display_, texts_});
  }

  // Mismatches are not fatal, so one run reports every wrong label in the table, each with its
  // language and input.
  void expectAll(const char* lang, std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_EQ(say(c.text, lang), c.spoken) << lang << ": " << c.text;
  }

  Display display_;
  Texts texts_;
};

// The pairs that differ little matter most here. "#sq(x+1)" has no comma while "#sq(x)+1" ends the
// root with one, and "x^(n+1)" says "the quantity" where "x^n+1" uses a comma. A number before a
// letter drops "times", but "2*3" and "x*2" keep it. Tenths have a fraction word, while 5/12 is
// read with "over".
TEST_F(RenderSpeech, EnglishTerms) {
  expectAll("en", {
                      {"2*x^2+3*x=5", "2 x squared plus 3 x equals 5"},
                      {"1/2+1/3", "one half plus one third"},
                      {"3/2-7/10", "3 halves minus 7 tenths"},
                      {"5/12", "5 over 12"},
                      {"x/(2*y)", "x over 2 y"},
                      {"(x+1)/(x-1)", "the quantity x plus 1, over the quantity x minus 1"},
                      {"2/3*x", "2 thirds times x"},
                      {"#sq(x+1)", "the square root of x plus 1"},
                      {"#sq(x)+1", "the square root of x, plus 1"},
                      {"x1+x2", "x sub 1 plus x sub 2"},
                      {"x^3-x", "x cubed minus x"},
                      {"x^(-1)", "x to the power of minus 1"},
                      {"x^(n+1)", "x to the power of the quantity n plus 1"},
                      {"x^n+1", "x to the power of n, plus 1"},
                      {"2*(x+1)", "2 times the quantity x plus 1"},
                      {"(a+b)^2", "the quantity a plus b, squared"},
                      {"-(a+b)", "minus the quantity a plus b"},
                      {"-x^2", "minus x squared"},
                      {"2*3", "2 times 3"},
                      {"3*#sq(x)", "3 times the square root of x"},
                      {"(x+1)*(x-1)", "the quantity x plus 1, times the quantity x minus 1"},
                      {"x*2", "x times 2"},
                      {"π*r^2", "pi r squared"},
                      {"#ln(x)+#si(2*x)",
                       "the natural logarithm of x, plus the sine of the quantity 2 x"},
                      {"#lg(100)", "the common logarithm of 100"},
                      {"#co(x)*#ta(x)", "the cosine of x, times the tangent of x"},
                      {"2.5*x", "2.5 x"},
                      {"f'+x''", "f prime plus x double prime"},
                      {"▯+1", "empty box plus 1"},
                      {"x+y=3_x-y=1", "x plus y equals 3; x minus y equals 1"},
                  });
}

// Grouping differs by language: where English says "the quantity", German and Spanish speak the
// opening and closing brackets.
TEST_F(RenderSpeech, OtherLanguagesKeepTheirOwnWordOrder) {
  expectAll("de", {
                      {"2*x^2+3*x=5", "2 x Quadrat plus 3 x gleich 5"},
                      {"1/2+1/3", "ein halb plus ein Drittel"},
                      {"#sq(x+1)", "die Wurzel aus x plus 1"},
                      {"(a+b)^2", "Klammer auf a plus b Klammer zu Quadrat"},
                      {"x1", "x Index 1"},
                      {"3/4", "3 Viertel"},
                      {"5/2", "5 Halbe"},
                  });
  expectAll("fr", {
                      {"2*x^2+3*x=5", "2 x au carré plus 3 x égale 5"},
                      {"1/2+1/3", "un demi plus un tiers"},
                      {"#sq(x+1)", "la racine carrée de x plus 1"},
                      {"x1", "x indice 1"},
                      {"x^5", "x puissance 5"},
                  });
  expectAll("es", {
                      {"2*x^2+3*x=5", "2 x al cuadrado más 3 x igual a 5"},
                      {"1/2+1/3", "un medio más un tercio"},
                      {"#sq(x+1)", "la raíz cuadrada de x más 1"},
                      {"x1", "x subíndice 1"},
                      {"2*(x-1)", "2 por abre paréntesis x menos 1 cierra paréntesis"},
                  });
}

// Functions, derivatives and calculation sequences are built by the engine, not read.
TEST_F(RenderSpeech, EngineBuiltTerms) {
  texts_ = Texts::load("en", QUILLO_BUILD_RESOURCES).value_or(Texts());
  const RenderContext ctx{display_, texts_};
  TermPtr body = Term::textToTerm("x^2");
  // The function gets its own copy, so body can be copied again for the derivative below.
  TermPtr function = Term::initOp1(TermType::Function, 1, body->copyTerm());
  // The expected label says "y prime of x" even though the variable is set to "f", so this name is
  // not the one spoken.
  function->_variable = "f";
  function->_derivation = 1;
  EXPECT_EQ(spokenTerm(*function, ctx), "y prime of x equals x squared");
  TermPtr derivative = Term::initOp1(TermType::Derivation, 1, body->copyTerm());
  EXPECT_EQ(spokenTerm(*derivative, ctx), "the derivative of x squared");
  TermList chain;
  chain.push_back(Term::textToTerm("1/2+1/2"));
  // The chain has three members, yet the label has just one "equals" between the sum and the 1.
  chain.push_back(Term::initWildcard());
  chain.push_back(Term::initInteger(1));
  TermPtr sequence = Term::initSequenceWithList(std::move(chain), TermType::CalcSequence);
  EXPECT_EQ(spokenTerm(*sequence, ctx), "one half plus one half equals 1");
}

TEST_F(RenderSpeech, CursorOfTheInputLine) {
  texts_ = Texts::load("en", QUILLO_BUILD_RESOURCES).value_or(Texts());
  const RenderContext ctx{display_, texts_};
  TermPtr row = Term::textToExpression("#sq(x)+2");
  ASSERT_TRUE(row);
  const int n = row->opCount();
  // The cases below use fixed cursors up to 5, which read row->op(4), so a shorter row must stop
  // the test here.
  ASSERT_GE(n, 5);
  const struct {
    int cursor;
    std::string spoken;
  } cases[] = {
      {0, "cursor at the start"},          {1, "cursor after the square root of"},
      {2, "cursor after opening bracket"}, {3, "cursor after x"},
      {4, "cursor after closing bracket"}, {5, "cursor after plus"},
      {n, "cursor at the end, after 2"},
  };
  for (const auto& c : cases) {
    // Cursor k stands behind item k - 1: cursor 3 looks at op(2), the x. At 0 nothing precedes it,
    // hence the null pointer. The row keeps ownership of the item.
    const Term* before = c.cursor > 0 ? row->op(c.cursor - 1).get() : nullptr;
    EXPECT_EQ(spokenCursor(c.cursor, n, before, ctx), c.spoken) << c.cursor;
  }
  // In an empty row the cursor is at the start and the end at once, and the start wins.
  EXPECT_EQ(spokenCursor(0, 0, nullptr, ctx), "cursor at the start");
}

// The picture carries the label, with the texts drawn below the term.
TEST_F(RenderSpeech, PicturesAreNamedImages) {
  texts_ = Texts::load("en", QUILLO_BUILD_RESOURCES).value_or(Texts());
  const RenderContext ctx{display_, texts_};
  TermPtr t = Term::textToTerm("1/0");
  t->addError("ERROR_DIV_0");
  const FormulaPicture picture = singleTermToSVG(*t, LayoutStyle{}, ctx);
  // The error text comes from the same texts_, so rewording it in the resources does not break
  // this check.
  EXPECT_EQ(picture.label, "1 over 0. " + t->errorToString(texts_));
  const FormulaBlocks plain =
      toSVG(*Term::textToTerm("x^2"), std::nullopt, false, true, LayoutStyle{}, ctx);
  EXPECT_NE(plain.html.find("role='img' aria-label='x squared'"), std::string::npos) << plain.html;
  // A link stays a link: the image is inside it.
  const FormulaBlocks linked =
      toSVG(*Term::textToTerm("x+1_y"), std::nullopt, true, false, LayoutStyle{}, ctx);
  // The link wraps y, the second member, and its target ends in 1. The outer role is 'none'
  // because an element with role 'img' hides its children from assistive technology, which would
  // lose the link.
  EXPECT_NE(linked.html.find("role='none'><a xlink:href='TS__1'><g role='img' aria-label='y'>"),
            std::string::npos)
      << linked.html;
  // A step's "= " is said too.
  const FormulaBlocks step = toSVG(*Term::textToTerm("5"), std::nullopt, false, true,
                                   LayoutStyle{"#000000", "#000000", "= ", false}, ctx);
  // The term is a bare 5, so "equals" can only come from the "= " in the style.
  EXPECT_NE(step.html.find("aria-label='equals 5'"), std::string::npos) << step.html;
}

}  // namespace
}  // namespace quillo

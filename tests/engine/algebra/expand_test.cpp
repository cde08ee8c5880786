// Multiplying out, common factors and the binomial formulas: the results,
// the side steps, and values kept at random points for every variable.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "base/random.h"
#include "engine/algebra/expand.h"
#include "engine/rules/catalogue.h"
#include "engine/rules/driver.h"
#include "engine/rules/rule.h"
#include "engine/rules/step.h"
#include "engine/term/term.h"
#include "tests/engine/algebra/rule_support.h"
#include "tests/engine/term/term_dump.h"

namespace quillo {
namespace {

using testing::dump;
using testing::read;
using testing::RuleFns;

constexpr RuleFns kProdExpand{"ProdExpand", conditionProdExpand, actionProdExpand};
constexpr RuleFns kTutorExpand{"TutorProdExpand", conditionTutorProdExpand, actionTutorProdExpand};
constexpr RuleFns kMulNumbers{"TutorMulNumbers", conditionTutorMulNumbers, actionTutorMulNumbers};
constexpr RuleFns kFactorize{"Factorize", conditionFactorize, actionFactorize};
constexpr RuleFns kBinomial{"BinomialDecomposition", conditionBinomialDecomposition,
                            actionBinomialDecomposition};
constexpr RuleFns kAll[] = {kProdExpand, kTutorExpand, kMulNumbers, kFactorize, kBinomial};

struct Case {
  const char* text;
  const char* result;  // nullptr: the condition does not hold
};

// The value with every variable at its own random value, or NaN.
double valueAt(const Term& t, std::map<std::string, double> values) {
  Random unused(1);
  TermPtr c = t.copyTerm();
  c->replaceVarsByValues(values, unused);
  c->calculateTerm(kErrorValue, "");
  if (c->isError() || c->_value == kErrorValue || c->_value == kNoValue) return NAN;
  return c->_value;
}

class Expand : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(te.engine.bugs.count(), 0u) << te.engine.bugs.text().value_or("");
  }

  // Every variable gets its own value in [-3, 3), drawn anew for each point.
  void expectSameValue(const Term& a, const Term& b, const std::string& what) {
    int compared = 0;
    for (int i = 0; i < 20; ++i) {
      std::map<std::string, double> values;
      for (const std::string& name : a.getAllVars())
        values[name] = static_cast<double>(random.fromTo(-300000, 300000)) / 100000;
      for (const std::string& name : b.getAllVars())
        values.emplace(name, static_cast<double>(random.fromTo(-300000, 300000)) / 100000);
      const double x = valueAt(a, values);
      const double y = valueAt(b, values);
      if (!std::isfinite(x) || !std::isfinite(y)) continue;
      ++compared;
      EXPECT_NEAR(x, y, 1e-9 * std::max(1.0, std::fabs(x))) << what;
    }
    EXPECT_GT(compared, 0) << what << ": never defined";
  }

  // The text of the result, and its value against the input's.
  void expectRule(const RuleFns& rule, const Case& c) {
    testing::expectRule(rule, c.text, c.result, te.cx);
    TermPtr t = read(c.text);
    if (!c.result || !rule.condition(*t, 0, te.cx)) return;
    expectSameValue(*t, *rule.action(*t, nullptr, te.cx), std::string(rule.name) + " " + c.text);
  }

  static std::vector<std::string> stepTexts(const Step& step) {
    std::vector<std::string> texts;
    for (const Step::Element& e : step.subSteps)
      if (const TermPtr* t = std::get_if<TermPtr>(&e)) texts.push_back((*t)->termToText());
    return texts;
  }

  static std::vector<Step*> subSteps(const Step& step) {
    std::vector<Step*> steps;
    for (const Step::Element& e : step.subSteps)
      if (const StepPtr* s = std::get_if<StepPtr>(&e)) steps.push_back(s->get());
    return steps;
  }

  testing::TestEngine te;
  Random random{7};
};

TEST_F(Expand, ProductsInsideASum) {
  const Case cases[] = {
      {"x*(x+1)+1", "x^2+x+1"},
      {"(a+b)^3+c", "a^3+3*a^2*b+3*a*b^2+b^3+c"},
      {"-(x+1)*(x-1)+y", "y-x^2+1"},
      {"(a+b)*(c+d)*x+1", "b*d*x+b*c*x+a*d*x+a*c*x+1"},
      {"2*(x-1)^2+x", "2*x^2-3*x+2"},
      {"x*(-((x+1)^2))+x^3", "-2*x^2-x"},
      {"-(x*(y+1))+x*y", "-x"},
      // Alone a product is left to the tutor's word.
      {"x*(x+1)", nullptr},
      {"x+y", nullptr},
      {"(x+1)^y+1", nullptr},
      {"(x+1)^(-2)+1", nullptr},
      // Too many factors to multiply out.
      {"(x+1)^1000000+1", nullptr},
      {"(x+1)^20*(y+1)^13+1", nullptr},
      {"(a+b+c)^13+1", nullptr},
      // Coefficients past the overflow bound.
      {"(9*x+9)^12+1", nullptr},
  };
  for (const Case& c : cases) expectRule(kProdExpand, c);
}

// Multiplied out, the decimals cancel exactly: no rounding noise is left as a number, and
// the self-check finds nothing to report.
TEST_F(Expand, CancellingDecimalsLeaveNoNoise) {
  TermPtr t = read("37.44-585000*(#ta(4)-8.69)+(15625*#ta(4)-135782.25)*37.44");
  te.engine.bugs.reset();
  EXPECT_TRUE(transformTerm(*t, *getRule("N_EXPAND_1"), nullptr, 0, false, false, te.cx));
  EXPECT_EQ(t->termToText(), "0");
  EXPECT_EQ(te.engine.bugs.count(), 0u) << te.engine.bugs.text().value_or("");
}

TEST_F(Expand, TheTutorExpandsASingleProduct) {
  const Case cases[] = {
      {"x*(x+1)", "x^2+x"},
      {"-(x+1)*(x-1)", "-x^2+1"},
      {"(x+1)^2", "x^2+2*x+1"},
      {"2*(a+b)^2", "2*a^2+4*a*b+2*b^2"},
      // The minus of a power factor is not in its basis.
      {"x*(-((x+1)^2))", "-x^3-2*x^2-x"},
      {"x*y", nullptr},
      {"(x+1)^x", nullptr},
      {"(x+1)^33", nullptr},
      {"x+1", nullptr},
  };
  for (const Case& c : cases) expectRule(kTutorExpand, c);
}

TEST_F(Expand, TheTutorMultipliesTheNumbers) {
  const Case cases[] = {
      {"2*3*x", "6*x"},    {"x*0.5*4", "2*x"}, {"2*x*(-3)*y", "(-6)*x*y"},
      {"1.5*2.5", "3.75"}, {"2*x", nullptr},   {"2+3", nullptr},
  };
  for (const Case& c : cases) expectRule(kMulNumbers, c);
}

TEST_F(Expand, MultiplyingOutPairByPair) {
  TermPtr t = read("(a+b)^3");
  StepPtr step = Step::initStep(*t, "TUTOR_PROD_EXPAND", false, true, te.engine.random);
  EXPECT_EQ(expandProduct(*t, step.get(), te.cx)->termToText(), "a^3+3*a^2*b+3*a*b^2+b^3");
  const std::vector<Step*> pairs = subSteps(*step);
  ASSERT_EQ(pairs.size(), 2u);
  for (Step* s : pairs) {
    EXPECT_EQ(s->choice, "ALG_EXPAND");
    EXPECT_FALSE(s->show);
  }
  EXPECT_EQ(pairs[0]->getFirstTerm()->termToText(), "(a+b)*(a+b)");
  EXPECT_EQ(pairs[0]->getLastTerm()->termToText(), "a^2+2*a*b+b^2");
  EXPECT_EQ(pairs[1]->getFirstTerm()->termToText(), "(a^2+2*a*b+b^2)*(a+b)");
  EXPECT_EQ(pairs[1]->getLastTerm()->termToText(), "a^3+3*a^2*b+3*a*b^2+b^3");
}

TEST_F(Expand, TheTwoTermsMultipliedOut) {
  const struct {
    const char* a;
    const char* b;
    const char* product;
  } cases[] = {
      {"a+b", "c-d", "a*c-a*d+b*c-b*d"},
      {"a-b", "x", "a*x-b*x"},
      {"x", "-(a+b)", "-x*a-x*b"},
      {"x", "y", "x*y"},
  };
  for (const auto& c : cases) {
    TermPtr a = read(c.a);
    TermPtr b = read(c.b);
    TermPtr p = product(*a, *b);
    EXPECT_EQ(p->termToText(), c.product) << c.a << " times " << c.b;
    TermPtr both = Term::initOp2(TermType::Product, 1, a->copyTerm(), b->copyTerm());
    expectSameValue(*both, *p, c.a);
  }
}

TEST_F(Expand, AFractionSplitByItsNumerator) {
  TermPtr t = read("(a-b)/c");
  StepPtr step = Step::initStep(*t, "N_EXPAND", false, true, te.engine.random);
  TermPtr s = expandFraction(*t, step.get(), te.cx);
  EXPECT_EQ(s->termToText(), "a/c-b/c");
  expectSameValue(*t, *s, "(a-b)/c");
  ASSERT_EQ(subSteps(*step).size(), 1u);
  EXPECT_EQ(subSteps(*step)[0]->choice, "ALG_EXPAND");
}

// The quotient sum needs the fraction rules to reduce numbers (6x/3 -> 2x),
// so the factor and the value are checked here, the whole text where the
// bases alone reduce.
TEST_F(Expand, TheCommonFactorIsTakenOut) {
  const struct {
    const char* text;
    const char* factor;  // nullptr: none
    const char* result;  // nullptr: not compared as text
  } cases[] = {
      {"6*x^2+9*x", "3*x", nullptr},
      {"4*a*b+6*a^2", "2*a", nullptr},
      {"2*x+4", "2", nullptr},
      {"2*x^2*y+4*x*y^2", "2*x*y", nullptr},
      {"0.5*x+0.5*y", "0.5", "0.5*(y+x)"},
      {"x^2+x", "x", "x*(x+1)"},
      {"x^2-x", "x", "x*(x-1)"},
      {"-x^2-x", "x", "x*(-x-1)"},
      {"x^3*y+x^2*y^2", "x^2*y", "x^2*y*(y+x)"},
      // The denominator is no candidate: negative exponents are left out.
      {"x/2+x/4", "x", nullptr},
      {"x^(-1)+x^(-2)", nullptr, nullptr},
      {"x+1", nullptr, nullptr},
      {"2*x+3", nullptr, nullptr},
      {"x*y+x*z+y", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    TermPtr t = read(c.text);
    TermPtr g = computeGGT(*t, nullptr, true, te.cx);
    EXPECT_EQ(g ? g->termToText() : "none", c.factor ? c.factor : "none") << c.text;
    EXPECT_EQ(conditionFactorize(*t, 0, te.cx), c.factor != nullptr) << c.text;
    if (!c.factor) continue;
    if (c.result) testing::expectRule(kFactorize, c.text, c.result, te.cx);
    TermPtr r = actionFactorize(*t, nullptr, te.cx);
    ASSERT_TRUE(r->isProduct()) << c.text;
    EXPECT_TRUE(r->isOK()) << c.text;
    expectSameValue(*t, *r, c.text);
  }
}

TEST_F(Expand, CommonFactorQuestionAnswersAsTheSearch) {
  // The question builds nothing; it must agree with the search it stands for
  // wherever a candidate fails after finding partners in some summands.
  const char* texts[] = {"6*x+9",
                         "x^2+x",
                         "x^2-y^2",
                         "x*y+x*z+y",
                         "x*y+x*z+x",
                         "x^(-1)+x",
                         "x+x^(-1)",
                         "x^(-1)+x^(-2)",
                         "a^(1/2)*a+a",
                         "a*a^(1/2)+a^(1/2)",
                         "2^(1/6)*9+3*2",
                         "(-y)^(3/2)+y",
                         "0*x+x",
                         "2.5*x+x",
                         "x^a*y+x^a",
                         "x/y+x/y^2",
                         "123456789012*x+2*123456789012",
                         "x*y*z+y*z*x+z",
                         "2*x+3",
                         "x"};
  for (const char* text : texts) {
    TermPtr t = read(text);
    EXPECT_EQ(hasCommonFactor(*t, te.cx), computeGGT(*t, nullptr, false, te.cx) != nullptr) << text;
  }
}

// Taking out a factor divides an integer summand without the rules; the quotient must be the
// very term NORMALIZE makes of the fraction, sign and all.
TEST_F(Expand, AnIntegerQuotientIsTheOneNormalizeMakes) {
  const struct {
    const char* summand;
    const char* factor;
    bool divides;
  } cases[] = {
      {"10", "2", true},  {"-10", "2", true}, {"6", "-3", true},   {"-6", "-3", true},
      {"12", "12", true}, {"0", "5", true},   {"7", "2", false},   {"-9", "6", false},
      {"4", "0", false},  {"x", "2", false},  {"2.5", "5", false}, {"6", "2*x", false},
  };
  for (const auto& c : cases) {
    const TermPtr s = read(c.summand);
    const TermPtr g = read(c.factor);
    const TermPtr q = integerQuotient(*s, *g);
    ASSERT_EQ(q != nullptr, c.divides) << c.summand << " / " << c.factor;
    if (!q) continue;
    TermPtr normalized = Term::initOp2(TermType::Fraction, 1, s->copyTerm(), g->copyTerm());
    runNestedRule(*normalized, "NORMALIZE", nullptr, true, te.cx);
    EXPECT_EQ(dump(*q), dump(*normalized)) << c.summand << " / " << c.factor;
    EXPECT_TRUE(q->isOK());
  }
  // A marked summand keeps its way through the rules.
  TermPtr marked = read("10");
  marked->_highlight = true;
  EXPECT_FALSE(integerQuotient(*marked, *read("2")));
}

// Each summand over the common factor (and a common denominator over one of the
// denominators), by whichever way is cheapest, is the very term NORMALIZE makes of the
// fraction.
TEST_F(Expand, EveryQuotientIsTheOneNormalizeMakes) {
  const struct {
    const char* summand;
    const char* factor;
  } cases[] = {
      {"6*x^2", "3*x"},
      {"x*x*2*x", "x"},
      {"y*2*x", "2*x"},
      {"X*x^2", "x"},
      {"-x", "x"},
      {"-x^2", "x"},
      {"-4*a*b", "2*a"},
      {"a*b^3*a", "a*b"},
      {"1*x", "x"},
      {"x^5", "x^2"},
      {"12", "4"},
      {"-9", "3"},
      {"x^2*y", "x^2*y"},
      {"0.5*x", "0.5"},
      {"x/2", "x"},
      {"#sq(x)*x", "x"},
      {"(x+1)*x", "x"},
      {"x^a*y", "x^a"},
      {"2*π*x", "2*x"},
      {"x^(1/2)*x", "x^(1/2)"},
      {"0.5", "0.5"},
      {"0.5^2", "0.5^2"},
      {"1.2", "1.2"},
      {"0.5", "0.25"},
      // a common denominator over one of the denominators
      {"12*a*b^2", "4*b"},
      {"6*x^2*y", "3*x^2"},
      {"x*y", "y"},
      {"30", "6"},
  };
  for (const auto& c : cases) {
    const TermPtr s = read(c.summand);
    const TermPtr g = read(c.factor);
    const TermPtr q = quotientOfSummand(*s, *g, te.cx);
    TermPtr normalized = Term::initOp2(TermType::Fraction, 1, s->copyTerm(), g->copyTerm());
    runNestedRule(*normalized, "NORMALIZE", nullptr, true, te.cx);
    EXPECT_EQ(dump(*q), dump(*normalized)) << c.summand << " / " << c.factor;
    EXPECT_EQ(dump(*s), dump(*read(c.summand))) << c.summand << ": the summand changed";
  }
}

TEST_F(Expand, CoefficientsTooLargeToMultiplyAreMatchedAsFactors) {
  TermPtr t = read("123456789012*x+2*123456789012");
  TermPtr g = computeGGT(*t, nullptr, true, te.cx);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->termToText(), "123456789012");
}

TEST_F(Expand, FactorizeRecordsTheCommonFactor) {
  TermPtr t = read("6*x^2+9*x");
  StepPtr step = Step::initStep(*t, "N_FACTORIZE_1", false, true, te.engine.random);
  TermPtr r = actionFactorize(*t, step.get(), te.cx);
  expectSameValue(*t, *r, "6*x^2+9*x");
  ASSERT_EQ(subSteps(*step).size(), 1u);
  Step& sub = *subSteps(*step)[0];
  EXPECT_EQ(sub.choice, "N_FACTORIZE_1");
  const std::vector<Step*> ggt = subSteps(sub);
  ASSERT_EQ(ggt.size(), 1u);
  EXPECT_EQ(ggt[0]->choice, "ALG_GGT");
  EXPECT_EQ(ggt[0]->getFirstTerm()->termToText(), "6*x^2 , 9*x -> 3*x");
  EXPECT_EQ(sub.getLastTerm()->termToText(), r->termToText());
  EXPECT_FALSE(r->isDeepHighlight());
}

TEST_F(Expand, TheFactorsOfASummand) {
  const Case cases[] = {
      {"x*y*x", "x^2 y"},  {"x^2*x^3*y", "x^5 y"}, {"x*x^y", "x x^y"},
      {"a/b", "a b^(-1)"}, {"3*x", "3 x"},         {"x+1", "x+1"},
  };
  for (const Case& c : cases) {
    std::string texts;
    for (const TermPtr& f : genProdForm(*read(c.text), te.cx))
      texts += (texts.empty() ? "" : " ") + f->termToText();
    EXPECT_EQ(texts, c.result) << c.text;
  }
}

TEST_F(Expand, TheFactorsOfASummandLeaveItAsItIs) {
  // A clean summand is read in place; one with building artefacts (a nested
  // product, a factor 1) through a cleaned copy. Neither is changed.
  using T = TermType;
  const TermPtr clean = read("x*y*x");
  const TermPtr built = Term::initOp2(
      T::Product, 1, read("x"), Term::initOp3(T::Product, 1, Term::init1(), read("y"), read("x")));
  ASSERT_TRUE(clean->isTrivialClean());
  ASSERT_FALSE(built->isTrivialClean());
  for (const TermPtr& t : {clean, built}) {
    const std::string before = t->termToText();
    std::string texts;
    for (const TermPtr& f : genProdForm(*t, te.cx))
      texts += (texts.empty() ? "" : " ") + f->termToText();
    EXPECT_EQ(texts, "x^2 y") << before;
    EXPECT_EQ(t->termToText(), before);
  }
}

TEST_F(Expand, MergedIntegerOfFactorsAsTheEvaluation) {
  // Plain integers are read without evaluating: signs, powers and products of
  // integers among them, the bound past which nothing is told, and factors
  // that are no integers.
  const char* texts[] = {
      "6*x*5",        "-6*x*5",    "2^3*5*x", "x*y", "3*(-4)",      "1000000*1000000*x",
      "99999*100000", "(2*3)*x*7", "2.5*4",   "0*x", "-1*(-1)*(-1)"};
  for (const char* text : texts) {
    TermPtr t = read(text);
    ASSERT_TRUE(t->isProduct()) << text;
    const int64_t direct = mergedIntegerOf(t->_operands);
    EXPECT_EQ(direct, t->copyTerm()->getMergedInteger()) << text;
  }
}

TEST_F(Expand, BinomialFormulasBackwards) {
  const Case cases[] = {
      {"x^2-9", "(x+3)*(x-3)"},
      {"-x^2+4", "(2+x)*(2-x)"},
      {"x^2+6*x+9", "(x+3)^2"},
      {"4*a^2-4*a*b+b^2", "(2*a-b)^2"},
      {"-x^2-2*x-1", "-(x+1)^2"},
      {"9+6*x+x^2", "(3+x)^2"},
      {"6*x+x^2+9", "(x+3)^2"},
      {"x^4-y^2", "(x^2+y)*(x^2-y)"},
      {"x^2*y^2-1", "(x*y+1)*(x*y-1)"},
      {"x^2/4-1", "(x/2+1)*(x/2-1)"},
      // The sign of a square is the sign of its value: -4x^2-9 is no
      // difference of squares.
      {"(-4)*x^2-9", nullptr},
      {"x^2-2", nullptr},
      {"4-9", nullptr},
      {"x^2+4", nullptr},
      {"x^2+2*x+4", nullptr},
      {"x^2+y^2+z^2", nullptr},
      {"x^2", nullptr},
  };
  for (const Case& c : cases) expectRule(kBinomial, c);
}

TEST_F(Expand, ThroughNormalize) {
  const Case cases[] = {
      {"x*(x+1)+1", "x^2+x+1"},
      {"x^2-9", "(x+3)*(x-3)"},
      {"x^2+6*x+9", "(x+3)^2"},
      {"x^2+x", "x*(x+1)"},
  };
  const RulePtr normalize = getRule("NORMALIZE");
  for (const Case& c : cases) {
    TermPtr t = read(c.text);
    TermPtr before = t->copyTerm();
    transformTerm(*t, *normalize, nullptr, 0, false, false, te.cx);
    EXPECT_EQ(t->termToText(), c.result) << c.text;
    expectSameValue(*before, *t, c.text);
  }
}

TEST_F(Expand, WordsInCatalogueOrder) {
  const std::span<const RuleWord> words = kExpandWords;
  testing::expectWordTable(words, kAll, te.cx);
}

TEST_F(Expand, ResultsKeepTheValueAtRandomPoints) {
  const char* texts[] = {
      "(x+1)*(x-2)+x",   "(x-1)^3+1",         "-(2*x+1)^2*x+x", "x*(x+1)*(x+2)",
      "3*x^3-6*x^2+9*x", "x^2*(x+1)+x*(x+1)", "x^2-4*x+4",      "-9*x^2+1",
      "2*x*3*x",         "(x/2+1)*(x-1)+1",   "x^4-2*x^2+1",    "0.5*x^2+0.5*x",
  };
  testing::expectValuesKept(kAll, texts, 1313, 3, te.cx);
}

}  // namespace
}  // namespace quillo

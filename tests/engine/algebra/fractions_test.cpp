// The fraction rules: dividing by a common factor, the least common multiple
// of denominators, reducing and adding with their side steps, and zero
// denominators that must stay visible.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "base/random.h"
#include "engine/algebra/expand.h"
#include "engine/algebra/fractions.h"
#include "engine/rules/catalogue.h"
#include "engine/rules/driver.h"
#include "engine/rules/rule.h"
#include "engine/rules/step.h"
#include "engine/term/errors.h"
#include "engine/term/term.h"
#include "tests/engine/algebra/rule_support.h"
#include "tests/engine/term/term_dump.h"

namespace quillo {
namespace {

using testing::read;
using testing::RuleFns;

constexpr RuleFns kReduce{"FracReduce", conditionFracReduce, actionFracReduce};
constexpr RuleFns kAdd{"FracAdd", conditionFracAdd, actionFracAdd};

struct Case {
  const char* text;
  const char* result;  // nullptr: the condition does not hold
};

class Fractions : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(te.engine.bugs.count(), 0u) << te.engine.bugs.text().value_or("");
  }

  // The value of the term with its variables set from the shared table;
  // none where it is undefined.
  static std::optional<double> valueAt(const Term& t, std::map<std::string, double>& values,
                                       Random& random) {
    TermPtr c = t.copyTerm();
    c->replaceVarsByValues(values, random);
    if (c->checkMathDeep("").isError()) return std::nullopt;
    if (c->calculateTerm(kErrorValue, "").isError()) return std::nullopt;
    if (!std::isfinite(c->_value) || c->_value == kNoValue || c->_value == kErrorValue) {
      return std::nullopt;
    }
    return c->_value;
  }

  // a and b agree at random points, and are defined at some.
  static void expectSameValues(const Term& a, const Term& b, const std::string& what) {
    Random random(2718);
    int compared = 0;
    for (int i = 0; i < 30; ++i) {
      std::map<std::string, double> values{{"π", M_PI}, {"e", M_E}};
      const std::optional<double> va = valueAt(a, values, random);
      const std::optional<double> vb = valueAt(b, values, random);
      if (!va || !vb) continue;
      ++compared;
      EXPECT_NEAR(*va, *vb, 1e-9 * std::max(1.0, std::fabs(*va))) << what;
    }
    EXPECT_GT(compared, 0) << what << ": never defined";
  }

  void expectRule(const RuleFns& rule, const Case& c) {
    testing::expectRule(rule, c.text, c.result, te.cx);
    TermPtr t = read(c.text);
    if (!c.result || !rule.condition(*t, 0, te.cx)) return;
    expectSameValues(*t, *rule.action(*t, nullptr, te.cx), std::string(rule.name) + " " + c.text);
  }

  // The texts of the terms a step recorded, and of its nested steps' choices.
  static std::vector<std::string> stepTexts(const Step& step) {
    std::vector<std::string> texts;
    for (const Step::Element& e : step.subSteps) {
      if (const TermPtr* t = std::get_if<TermPtr>(&e)) texts.push_back((*t)->termToText());
      if (const StepPtr* s = std::get_if<StepPtr>(&e)) texts.push_back("[" + (*s)->choice + "]");
    }
    return texts;
  }

  testing::TestEngine te;
};

TEST_F(Fractions, DividingByACommonFactor) {
  struct Division {
    const char* text;
    const char* divisor;
    const char* result;
  };
  const Division cases[] = {
      {"6*x^2", "3*x", "2*x"},
      {"9*x", "3*x", "3"},
      {"x^3*y", "x^2", "x*y"},
      {"12", "4", "3"},
      {"x+1", "x+1", "1"},
      {"2*x*(x+1)", "x+1", "2*x"},
      {"-(6*x)", "2", "-3*x"},
      {"6*x", "-(2*x)", "-3"},
      // A basis of the other sign: (-x)^3 / x = -x^2.
      {"(-x)^3", "x", "-(-x)^2"},
      {"(-x)*y", "x", "-y"},
      {"x^(1/2)*x", "x^(1/2)", "x"},
      // The first factor of that basis takes the division.
      {"a^n*a", "a", "a^(n-1)*a"},
      {"x^5", "x^2", "x^3"},
      // A divisor factor without a partner is divided all the same, and
      // integers only where they divide.
      {"9*x", "6", "6^(-1)*9*x"},
      {"(-y)^(3/2)", "-y", "(-y)^(-1)*(-y)^(3/2)"},
  };
  for (const Division& c : cases) {
    TermPtr t = read(c.text);
    TermPtr d = read(c.divisor);
    const std::string before = testing::dump(*t);
    TermPtr r = computeRes(*t, *d, te.cx);
    EXPECT_EQ(r->termToText(), c.result) << c.text << " / " << c.divisor;
    EXPECT_EQ(testing::dump(*t), before) << c.text << ": the input changed";
    TermPtr product = Term::initOp2(TermType::Product, 1, d->copyTerm(), r->copyTerm());
    expectSameValues(*t, *product, std::string(c.text) + " / " + c.divisor);
  }
}

TEST_F(Fractions, LeastCommonMultipleOfDenominators) {
  const Case cases[] = {
      {"4+6", "12"},
      {"x+x^2", "x^2"},
      {"2*x+3", "6*x"},
      {"2+2", "2"},
      {"1+x", "x"},
      {"1+1", "1"},
      {"x+y", "x*y"},
      {"6*x+4*x^2", "12*x^2"},
      {"2*(x+1)+3*(x+1)", "6*(x+1)"},
      {"-x+x", "x"},
  };
  for (const Case& c : cases) {
    TermPtr list = read(c.text);
    TermPtr k = computeKGV(*list, nullptr, te.cx);
    EXPECT_EQ(k->termToText(), c.result) << c.text;
    // Every denominator divides the multiple.
    for (const TermPtr& d : list->_operands) {
      TermPtr q = Term::initOp2(TermType::Fraction, 1, k->copyTerm(), d->copyTerm());
      TermPtr rebuilt = Term::initOp2(TermType::Product, 1, d->copyTerm(), q);
      expectSameValues(*k, *rebuilt, std::string(c.text) + " by " + d->termToText());
    }
  }
}

TEST_F(Fractions, TheMultipleIsShownOnlyForSeveralDenominators) {
  TermPtr t = read("4+6+4");
  StepPtr step = Step::initStep(*t, "N_FRAC_ADD_1", false, true, te.engine.random);
  EXPECT_EQ(computeKGV(*t, step.get(), te.cx)->termToText(), "12");
  ASSERT_EQ(step->countSteps(), 1);
  const Step& kgv = *step->getLastStep();
  EXPECT_EQ(kgv.choice, "ALG_KGV");
  EXPECT_TRUE(kgv.contextChange);
  EXPECT_FALSE(kgv.show);
  // Of a repeated denominator only the last stays.
  EXPECT_EQ(stepTexts(kgv), (std::vector<std::string>{"6 , 4 -> 12"}));

  TermPtr one = read("1+x+1");
  StepPtr quiet = Step::initStep(*one, "N_FRAC_ADD_1", false, true, te.engine.random);
  EXPECT_EQ(computeKGV(*one, quiet.get(), te.cx)->termToText(), "x");
  EXPECT_EQ(quiet->countSteps(), 0);
}

TEST_F(Fractions, ListHelpers) {
  TermPtr list = read("x+2+(-x)+y");
  EXPECT_FALSE(isUnique(*list, *list->op(0), 0)) << "-x equals x, signs ignored";
  EXPECT_TRUE(isUnique(*list, *list->op(2), 2));
  EXPECT_TRUE(isUnique(*list, *list->op(1), 1));

  TermList factors = read("2*x*3^2*(2*3)*y*2^(-1)")->copyOperands();
  reduceGGTNumberOf(factors);
  std::vector<std::string> left;
  for (const TermPtr& f : factors) left.push_back(f->termToText());
  EXPECT_EQ(left, (std::vector<std::string>{"x", "y", "2^(-1)"}));
}

TEST_F(Fractions, Reduce) {
  const Case cases[] = {
      {"(6*x)/(9*x^2)", "2/(3*x)"},
      {"4/6", "2/3"},
      {"x/x", "1/1"},
      {"(x+1)/(x+1)", "1/1"},
      {"(2*x)/(4*x^2*y)", "1/(2*x*y)"},
      {"-6/9", "-2/3"},
      {"(x^3*y)/(x^2*z)", "(x*y)/z"},
      {"(2*x+2)/(x+1)", nullptr},
      {"(x*(x+1))/(x+1)^2", "x/(x+1)"},
      {"(-x)/x", "(-1)/1"},
      {"(a^n*b)/a", "(a^(n-1)*b)/1"},
      {"5/7", nullptr},
      {"x/y", nullptr},
      {"(x+1)/x", nullptr},
      {"x*y", nullptr},
  };
  for (const Case& c : cases) expectRule(kReduce, c);
}

// 2^(1/6)*9 over 3*2 lost its 9: the 2 was taken as a basis besides the
// common integer 3, and divided out with the integers.
TEST_F(Fractions, APowerOfAnIntegerIsNoSecondIntegerFactor) {
  const Case cases[] = {
      {"(2^(1/6)*9)/(3*2)", "(3*2^(1/6))/2"},
      {"(#sq(7)*2^(1/6)*y^(1/6)*9)/(3*y^3*2)", "(3*y^(-3+1/6)*#sq(7)*2^(1/6))/2"},
      // Without a common integer the power's basis is common.
      {"(2^(1/6)*y)/(2*y)", "2^(1/6-1)/1"},
  };
  for (const Case& c : cases) {
    expectRule(kReduce, c);
    TermPtr t = read(c.text);
    expectSameValues(*t, *actionFracReduce(*t, nullptr, te.cx), c.text);
  }
}

// (a^(1/2)*a*a^(1/2))/(a^(1/2)*b) became a^(1/2)/b: the one a^(1/2) below
// was the partner of both a^(1/2) and a above, so the common factor held
// an a the denominator has not. (-y)^(3/2)/(y*(y+1)) lost a -y: no -y comes
// out of (-y)^(3/2) when dividing, so it is no common factor either.
TEST_F(Fractions, EveryCommonFactorHasItsOwnPartner) {
  const Case cases[] = {
      {"(a^(1/2)*a*a^(1/2))/(a^(1/2)*b)", "(a^(-1/2+1/2+1/2)*a)/b"},
      {"(x^(1/2)*x)/(x^(1/2)*x)", "1/1"},
      {"(-y)^(3/2)/(y*(y+1))", nullptr},
      {"((-y)^2*y)/(y*(y+1))", "((-y)*y)/(-(y+1))"},
  };
  for (const Case& c : cases) {
    expectRule(kReduce, c);
    if (!c.result) continue;
    TermPtr t = read(c.text);
    expectSameValues(*t, *actionFracReduce(*t, nullptr, te.cx), c.text);
  }
}

// 5^16 is too large to merge, so the common factor 5^6 of 5^6/5^16 came as 15625, which
// found no partner below: the reduction wrote 15625^(-1)*5^16, the next rules turned it back
// into 5^6/5^16, and simplifying went round until the time-out.
TEST_F(Fractions, AnIntegerFactorDividesAPowerOfItsBasis) {
  const Case cases[] = {
      {"5^6/5^16", "1/5^10"},
      {"15625/5^16", "1/5^10"},
      {"(3*5^6)/5^16", "3/5^10"},
  };
  for (const Case& c : cases) {
    expectRule(kReduce, c);
    TermPtr t = read(c.text);
    expectSameValues(*t, *actionFracReduce(*t, nullptr, te.cx), c.text);
  }
  for (const char* text : {"5^6/5^16", "108*5^6/5^16"}) {
    TermPtr t = read(text);
    te.engine.time.resetTime();
    transformTerm(*t, *getRule("SIMPLIFY"), nullptr, 0, false, false, te.cx);
    EXPECT_TRUE(t->isOK()) << text << " gave " << t->termToText();
    EXPECT_LT(te.engine.time.getTime(), 1.0) << text << " gave " << t->termToText();
  }
}

TEST_F(Fractions, ReduceShowsTheCommonFactor) {
  TermPtr t = read("(6*x)/(9*x^2)");
  StepPtr step = Step::initStep(*t, "N_FRAC_REDUCE_1", false, true, te.engine.random);
  EXPECT_EQ(actionFracReduce(*t, step.get(), te.cx)->termToText(), "2/(3*x)");
  ASSERT_EQ(step->countSteps(), 1);
  const Step& sub = *step->getLastStep();
  EXPECT_EQ(sub.choice, "N_FRAC_REDUCE_1");
  EXPECT_FALSE(sub.show);
  EXPECT_EQ(stepTexts(sub), (std::vector<std::string>{"(6*x)/(9*x^2)", "[ALG_GGT]",
                                                      "(3*x*2)/(3*x*3*x)", "2/(3*x)"}));
  const Step& ggt = *sub.getLastStep();
  EXPECT_EQ(stepTexts(ggt), (std::vector<std::string>{"6*x , 9*x^2 -> 3*x"}));
  const Term& shown = *std::get<TermPtr>(sub.subSteps[2]);
  EXPECT_TRUE(shown.zaehler()->op(0)->_highlight) << "the common factor is marked";
  EXPECT_FALSE(shown.zaehler()->op(1)->_highlight);
  EXPECT_FALSE(t->isDeepHighlight());
}

TEST_F(Fractions, Add) {
  const Case cases[] = {
      {"1/2+1/3", "(3+2)/6"},
      {"x/4+1", "(x+4*1)/4"},
      {"a/x+b/x", "(a+b)/x"},
      {"1/x+1/x^2", "(x+1)/x^2"},
      {"1/2+1/2", "(1+1)/2"},
      {"x/2-x/3", "(3*x-2*x)/6"},
      {"1/(2*x)+1/3", "(3+2*x)/(6*x)"},
      {"-(1/2+y)", "-(1+2*y)/2"},
      {"1/(x+1)+1/x", "(x+x+1)/(x*(x+1))"},
      {"1+1/(1/x)", nullptr},
      {"1/2", nullptr},
      {"x+y", nullptr},
  };
  for (const Case& c : cases) expectRule(kAdd, c);
}

// a/0.5+a/1.5 ran into the time-out, and longer sums came out with summands
// lost: over the product 0.75 of 1.5 and 0.5 the extended numerators are
// fractions again (0.75/1.5), and adding them went on until the numbers
// wore down to 0.
TEST_F(Fractions, DecimalDenominatorsOfTwoKindsAreNotAdded) {
  const Case cases[] = {
      {"1/1.5+1/0.5", nullptr},
      {"a/0.5+a/2", nullptr},
      {"y/1.5+1", "(y+1.5*1)/1.5"},
      {"x/0.5+y/0.5", "(x+y)/0.5"},
  };
  for (const Case& c : cases) expectRule(kAdd, c);
  const Case normalized[] = {
      {"a/0.5+a/1.5", "(1/1.5+1/0.5)*a"},
      {"y^(-2)+a^2+(9*a)/0.5+a/1.5", "a^2+(9*a)/0.5+a/1.5+1/y^2"},
  };
  const RulePtr normalize = getRule("NORMALIZE");
  for (const Case& c : normalized) {
    TermPtr t = read(c.text);
    transformTerm(*t, *normalize, nullptr, 0, false, false, te.cx);
    EXPECT_EQ(t->termToText(), c.result) << c.text;
    expectSameValues(*read(c.text), *t, std::string("NORMALIZE ") + c.text);
  }
}

TEST_F(Fractions, AddShowsTheExtendedSummands) {
  TermPtr t = read("1/2+1/3");
  StepPtr step = Step::initStep(*t, "N_FRAC_ADD_1", false, true, te.engine.random);
  EXPECT_EQ(actionFracAdd(*t, step.get(), te.cx)->termToText(), "(3+2)/6");
  const Step& sub = *step->getLastStep();
  EXPECT_EQ(sub.choice, "N_FRAC_ADD_1");
  EXPECT_EQ(stepTexts(sub),
            (std::vector<std::string>{"1/2+1/3", "[ALG_KGV]", "3/(3*2)+2/(2*3)", "(3+2)/6"}));
  EXPECT_FALSE(t->isDeepHighlight());
}

TEST_F(Fractions, AddingOverTheSameDenominatorSaysSo) {
  TermPtr t = read("a/x+b/x");
  StepPtr step = Step::initStep(*t, "N_FRAC_ADD_1", false, true, te.engine.random);
  EXPECT_EQ(actionFracAdd(*t, step.get(), te.cx)->termToText(), "(a+b)/x");
  const Step& sub = *step->getLastStep();
  EXPECT_EQ(sub.choice, "N_FRAC_ADD_SAME");
  EXPECT_EQ(stepTexts(sub), (std::vector<std::string>{"a/x+b/x", "(a+b)/x"}));
}

TEST_F(Fractions, ZeroDenominatorIsNotReducedAway) {
  const char* texts[] = {"(x-x)/(x-x)", "(2*x)/(2*(x-x))", "(x*(2-2))/(x*(3-3))"};
  for (const char* text : texts) EXPECT_FALSE(conditionFracReduce(*read(text), 0, te.cx)) << text;
  const char* sums[] = {"1/(x-x)+1/2", "x/(3-3)+x/2"};
  for (const char* text : sums) EXPECT_FALSE(conditionFracAdd(*read(text), 0, te.cx)) << text;
  EXPECT_TRUE(isIdenticallyZero(*read("(x+1)^2-x^2-2*x-1")));
  EXPECT_FALSE(isIdenticallyZero(*read("x-1")));
  EXPECT_FALSE(isIdenticallyZero(*read("x^2")));
}

TEST_F(Fractions, RememberedZeroTestAnswersAsTheEvaluation) {
  const char* texts[] = {"(x+1)^2-x^2-2*x-1", "x-1",       "x^2",        "2-2",     "x*(3-3)",
                         "(x-x)^3",           "3*(y-y)*x", "#sq(x^2)-x", "a-b+b-a", "1/(x-x)"};
  // The second round answers from the computation's memo.
  for (int round = 0; round < 2; ++round) {
    for (const char* text : texts) {
      EXPECT_EQ(isIdenticallyZero(*read(text), te.cx), isIdenticallyZero(*read(text)))
          << text << " in round " << round;
    }
  }
}

TEST_F(Fractions, ThroughNormalize) {
  const Case cases[] = {
      {"(6*x)/(9*x^2)", "2/(3*x)"}, {"4/6", "2/3"},       {"x/x", "1"},
      {"1/2+1/3", "5/6"},           {"x/4+1", "(x+4)/4"}, {"a/x+b/x", "(a+b)/x"},
      {"1/x+1/x^2", "(x+1)/x^2"},   {"1/2+1/2", "1"},
  };
  const RulePtr normalize = getRule("NORMALIZE");
  for (const Case& c : cases) {
    TermPtr t = read(c.text);
    transformTerm(*t, *normalize, nullptr, 0, false, false, te.cx);
    if (c.result) {
      EXPECT_EQ(t->termToText(), c.result) << c.text;
    }
    EXPECT_TRUE(t->isOK()) << c.text;
    expectSameValues(*read(c.text), *t, std::string("NORMALIZE ") + c.text);
  }
}

TEST_F(Fractions, ZeroDenominatorEndsAsAnError) {
  const RulePtr normalize = getRule("NORMALIZE");
  const char* texts[] = {"1/2+1/(x-x)", "(2*x)/(2*(x-x))", "x/(3-3)+x/2"};
  for (const char* text : texts) {
    TermPtr t = read(text);
    transformTerm(*t, *normalize, nullptr, 0, false, false, te.cx);
    t->checkMathDeep("x");
    EXPECT_TRUE(t->isError(errors::kDiv0)) << text << " -> " << t->termToText();
  }
}

TEST_F(Fractions, WordsInCatalogueOrder) {
  const std::span<const RuleWord> words = kFractionWords;
  const RuleFns all[] = {kReduce, kAdd};
  testing::expectWordTable(words, all, te.cx);
}

}  // namespace
}  // namespace quillo

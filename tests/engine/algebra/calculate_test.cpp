// The calculation rules: one level of numeric evaluation, merging numbers,
// prime factors; their error cases and a check of values at random points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/algebra/calculate.h"
#include "engine/rules/catalogue.h"
#include "engine/rules/driver.h"
#include "engine/rules/rule.h"
#include "engine/rules/step.h"
#include "engine/term/errors.h"
#include "engine/term/math_support.h"
#include "engine/term/term.h"
#include "tests/engine/algebra/rule_support.h"
#include "tests/engine/term/term_dump.h"

namespace quillo {
namespace {

using testing::dump;
using testing::read;

using testing::RuleFns;

constexpr RuleFns kCalculate{"Calculate", conditionCalculate, actionCalculate};
constexpr RuleFns kMergeNumbers{"MergeNumbers", conditionMergeNumbers, actionMergeNumbers};
constexpr RuleFns kPrimes{"PrimeFactorization", conditionPrimeFactorization,
                          actionPrimeFactorization};

struct Case {
  const char* text;
  const char* result;  // nullptr: the condition does not hold
};

void expectRule(const RuleFns& rule, const Case& c) {
  testing::expectRule(rule, c.text, c.result);
}

TEST(Calculate, ComputableOperands) {
  EXPECT_EQ(getCalculatableOpCount(*read("2+x+π+e+1.5")), 4);
  EXPECT_EQ(getCalculatableOpCount(*read("2*x*(3+4)")), 1) << "only the first level counts";
  EXPECT_EQ(getCalculatableOpCount(*read("2^3")), 0) << "powers never count";
}

TEST(Calculate, OneLevelOfNumbers) {
  const Case cases[] = {
      {"2*3", "6"},
      {"1/3", "0.333333333333"},
      {"2^0.5", "1.414213562373"},
      {"2^10", "1024"},
      {"π", "3.14159265359"},
      {"-e", "-2.718281828459"},
      {"2+x+3", "5+x"},
      {"x+2-5", "x-3"},
      {"-(2*x*3)", "-6*x"},
      {"2*π", "6.28318530718"},
      {"1.5+2.5", "4"},
      // One number spreads over the one sum with numbers.
      {"2*(3+x)*y", "(2*3+2*x)*y"},
      {"(-2)*(3-x)", "-2*3+2*x"},
      {"x/4", "0.25*x"},
      {"x/(-4)", "(-0.25)*x"},
      {"x/(4*y)", "(0.25*x)/y"},
      {"(x+1)/(2*y*5)", "(0.1*(x+1))/y"},
      {"6/3", "2"},
      {"#sq(16)", "4"},
      {"#lg(1000)", "3"},
      {"#ln(1)", "0"},
      {"#co(0)", "1"},
      {"-#si(0)", "0"},
      {"#ta(0)", "0"},
  };
  for (const Case& c : cases) expectRule(kCalculate, c);
}

TEST(Calculate, LeavesWhatIsNotComputable) {
  const Case cases[] = {
      {"x/(x+1)", nullptr},  // a sum below the bar is no product
      {"x", nullptr},       {"2", nullptr},       {"x+3", nullptr},
      {"3*x", nullptr},     {"2*(x+y)", nullptr}, {"2*(3+x)*(4+x)", nullptr},
      {"4/x", nullptr},     {"x^2", nullptr},     {"2^x", nullptr},
      {"2^(1/2)", nullptr}, {"#sq(x)", nullptr},  {"#ln(2*x)", nullptr},
      {"x=2*3", nullptr},
  };
  for (const Case& c : cases) expectRule(kCalculate, c);
}

TEST(Calculate, FailedEvaluationsMarkTheTermItself) {
  testing::TestEngine e;
  const struct {
    const char* text;
    const char* code;
  } cases[] = {
      {"1/0", errors::kDiv0},
      {"#sq(-4)", errors::kSqrtUndef},
      {"#ln(0)", errors::kLnUndef},
      {"(-8)^0.5", errors::kPowerUndef},
      {"10^13", errors::kOverflow},
      // Inside a sum or product and when dividing out, a failure is an overflow.
      {"400000*400000*x", errors::kOverflow},
      {"x/0", errors::kOverflow},
  };
  for (const auto& c : cases) {
    TermPtr t = read(c.text);
    ASSERT_TRUE(conditionCalculate(*t, 0, e.cx)) << c.text;
    TermPtr r = actionCalculate(*t, nullptr, e.cx);
    EXPECT_EQ(r.get(), t.get()) << c.text << ": the term itself comes back";
    EXPECT_TRUE(t->isError(c.code)) << c.text << " " << t->errorToDebugString();
    EXPECT_EQ(t->termToText(), c.text) << "the content stays";
  }
}

TEST(Calculate, ResultsBeyondTheLimitAreFlaggedByTheCheck) {
  testing::TestEngine e;
  // log10(10)*12 is not above 12: the power is evaluated, the number is too
  // large for the check.
  TermPtr r = actionCalculate(*read("10^12"), nullptr, e.cx);
  EXPECT_EQ(r->termToText(), "1000000000000");
  EXPECT_TRUE(r->isOK());
  EXPECT_TRUE(r->checkMathDeep("x").isError(errors::kOverflow));
}

TEST(Calculate, Modes) {
  // With a placeholder the numbers meet where the first of them stood; the
  // sign of the whole stays with the result.
  EXPECT_EQ(dump(*calcSumProd(*read("-(x+2+y+3)"), "x")), "-(+ v:x i:5 v:y)");
  EXPECT_EQ(dump(*calcSumProd(*read("x*(-2)*y*3"), "x")), "(* v:x -i:6 v:y)");
  // Nothing computable: the term itself.
  TermPtr t = read("x+y");
  EXPECT_EQ(calcSumProd(*t, "x").get(), t.get());
  EXPECT_TRUE(t->isOK());
  // A lone number without a sum to spread over is kept.
  EXPECT_EQ(dump(*calcSumProd(*read("2*x*y"), "x")), "(* i:2 v:x v:y)");
  // The rest of the denominator keeps its sign; the number part becomes a
  // decimal factor of the numerator.
  EXPECT_EQ(dump(*calcFraction(*read("x/(-(2*y))"), "x")), "(/ (* d:0.5 v:x) -(* i:1 v:y))");
  EXPECT_EQ(dump(*calcFraction(*read("x/y"), "x")), "(/ (* i:1 v:x) (* i:1 v:y))")
      << "a denominator without numbers stays whole";
}

TEST(MergeNumbers, SumsProductsAndPowers) {
  const Case cases[] = {
      {"3+x+4", "x+7"}, {"3*x*4", "12*x"}, {"-(3*x*4)", "-12*x"},   {"2*(-3)*x", "(-6)*x"},
      {"x-2-5", "x-7"}, {"2-2+x", "x"},    {"1.5+2", "3.5"},        {"0.5*4", "2"},
      {"2^10", "1024"}, {"2^3", "8"},      {"(-2)^3", "-8"},        {"-2^2", "-4"},
      {"2^0", "1"},     {"0^5", "0"},      {"7^13", "96889010407"},
  };
  for (const Case& c : cases) expectRule(kMergeNumbers, c);
}

TEST(MergeNumbers, WhatIsNotMerged) {
  const Case cases[] = {
      {"0^0", nullptr},   {"10^13", nullptr}, {"2^x", nullptr}, {"2^(-1)", nullptr},
      {"2.5^2", nullptr}, {"2^0.5", nullptr}, {"π+3", nullptr}, {"e*2", nullptr},
      {"x+3", nullptr},   {"3", nullptr},     {"x^2", nullptr}, {"2*(3+x)", nullptr},
  };
  for (const Case& c : cases) expectRule(kMergeNumbers, c);
}

TEST(MergeNumbers, TheSideStepShowsTheMergedNumbers) {
  testing::TestEngine e;
  TermPtr t = read("3+x+4");
  StepPtr step = Step::initStep(*t, "N_MERGE", false, true, e.engine.random);
  TermPtr r = actionMergeNumbers(*t, step.get(), e.cx);
  EXPECT_EQ(r->termToText(), "x+7");
  ASSERT_EQ(step->countSteps(), 1);
  const Step& sub = *step->getLastStep();
  EXPECT_EQ(sub.choice, "N_MERGE");
  EXPECT_FALSE(sub.show);
  ASSERT_EQ(sub.countTerms(), 2);
  Term& first = *sub.getFirstTerm();
  EXPECT_EQ(first.termToText(), "3+x+4");
  EXPECT_TRUE(first.op(0)->_highlight && first.op(2)->_highlight);
  EXPECT_FALSE(first.op(1)->_highlight);
  Term& last = *sub.getLastTerm();
  EXPECT_EQ(last.termToText(), "x+7");
  EXPECT_TRUE(last.op(1)->_highlight) << "the new number is shown highlighted";
  EXPECT_FALSE(last.op(0)->_highlight);
  EXPECT_FALSE(t->isDeepHighlight()) << "the marks of the input are cleared";
  EXPECT_FALSE(r->isDeepHighlight());
}

TEST(MergeNumbers, OverflowMarksTheTermItself) {
  testing::TestEngine e;
  for (const char* text : {"600000*600000*x", "200000000000+200000000000", "10^12"}) {
    TermPtr t = read(text);
    ASSERT_TRUE(conditionMergeNumbers(*t, 0, e.cx)) << text;
    TermPtr r = actionMergeNumbers(*t, nullptr, e.cx);
    EXPECT_EQ(r.get(), t.get()) << text;
    EXPECT_TRUE(t->isError(errors::kOverflow)) << text;
    EXPECT_FALSE(t->isDeepHighlight()) << text;
  }
  // Below the marker the number is made; the check flags it later.
  TermPtr r = actionMergeNumbers(*read("400000*400000"), nullptr, e.cx);
  EXPECT_TRUE(r->isOK());
  EXPECT_TRUE(r->checkMathDeep("x").isError(errors::kOverflow));
}

TEST(PrimeFactorization, CompositeIntegersOnly) {
  testing::TestEngine e;
  const Case cases[] = {
      {"12", "2^2*3"},     {"-12", "-2^2*3"}, {"4", "2^2"},     {"360", "2^3*3^2*5"},
      {"1001", "7*11*13"}, {"13", nullptr},   {"2", nullptr},   {"1", nullptr},
      {"0", nullptr},      {"-7", nullptr},   {"1.5", nullptr}, {"x", nullptr},
  };
  for (const Case& c : cases) expectRule(kPrimes, c);
  EXPECT_EQ(dump(*actionPrimeFactorization(*read("-12"), nullptr, e.cx)), "-(* (^ i:2 i:2) i:3)")
      << "the sign belongs to the product";
}

TEST(CalculateWords, EveryExampleAppliesToItsOwnRule) {
  testing::TestEngine e;
  const std::span<const RuleWord> words = kCalculateWords;
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[0].word, "Calculate");
  EXPECT_EQ(words[1].word, "MergeNumbers");
  EXPECT_EQ(words[2].word, "PrimeFactorization");
  for (const RuleWord& w : words) {
    TermPtr t = read(std::string(w.example).c_str());
    ASSERT_TRUE(w.condition(*t, 0, e.cx)) << w.word;
    EXPECT_TRUE(w.action(*t, nullptr, e.cx)) << w.word;
  }
}

TEST(CalculateWords, TheRulesThroughTheDriver) {
  testing::TestEngine e;
  const struct {
    const char* rule;
    const char* text;
    const char* result;
  } cases[] = {
      // Sub-terms first: both sums, then the product.
      {"CALCULATE", "(2+3)*(4+5)", "45"},
      {"CALCULATE", "2*(3+x)*y", "(6+2*x)*y"},
      {"CALCULATE", "x/4+π", "0.25*x+3.14159265359"},
      {"N_MERGE_NUMBERS", "2+x+3*4*x+5", "x+12*x+7"},
      {"PRIME_FACTORIZATION", "-12", "-2^2*3"},
  };
  for (const auto& c : cases) {
    TermPtr t = read(c.text);
    EXPECT_TRUE(transformTerm(*t, *getRule(c.rule), nullptr, 0, false, false, e.cx)) << c.text;
    EXPECT_EQ(t->termToText(), c.result) << c.rule << " " << c.text;
  }
  EXPECT_EQ(e.engine.bugs.count(), 0u) << e.engine.bugs.text().value_or("");
}

// A small number was snapped to the integer 0.
TEST(CalculateWords, SmallNumbersDoNotBecomeZero) {
  const struct {
    const char* text;
    const char* result;
  } cases[] = {
      {"x/1000000/1000000", "0.000000000001*x"},
      {"1/1000000000000", "0.000000000001"},
      {"0.000000000002*3", "0.000000000006"},
      // the noise of a cancelling sum is still 0
      {"0.1+0.2-0.3", "0"},
      {"0.5*4+x", "2+x"},
  };
  for (const auto& c : cases) {
    testing::TestEngine e;
    e.engine.bugs.reset();
    TermPtr t = read(c.text);
    transformTerm(*t, *getRule("CALCULATE"), nullptr, 0, false, false, e.cx);
    EXPECT_EQ(t->termToText(), c.result) << c.text;
    EXPECT_EQ(e.engine.bugs.count(), 0u) << c.text << e.engine.bugs.text().value_or("");
  }
}

// Written decimals are not exact in binary: merged as doubles they leave noise where the
// decimal result is exact (37.44+5083650-5083687.44 is 0, not 9.31e-10).
TEST(CalculateWords, MergedDecimalsCarryNoBinaryNoise) {
  const struct {
    const char* rule;
    const char* text;
    const char* result;
  } cases[] = {
      {"N_MERGE_NUMBERS", "37.44+5083650-5083687.44", "0"},
      {"N_MERGE_NUMBERS", "15625*37.44", "585000"},
      {"N_MERGE_NUMBERS", "585000*8.69", "5083650"},
      {"N_MERGE_NUMBERS", "0.1*0.2", "0.02"},
      {"CALCULATE", "37.44+5083650-5083687.44", "0"},
      {"CALCULATE", "-(1.1*1.1*x)", "-1.21*x"},
      // 0.01^8.52 is 9e-18, which is the integer 0: a product with it is 0
      {"CALCULATE", "0.01^8.52*1260", "0"},
      {"CALCULATE", "(0.01^8.52+1)*1260", "1260"},
  };
  for (const auto& c : cases) {
    testing::TestEngine e;
    e.engine.bugs.reset();
    TermPtr t = read(c.text);
    transformTerm(*t, *getRule(c.rule), nullptr, 0, false, false, e.cx);
    EXPECT_EQ(t->termToText(), c.result) << c.rule << " " << c.text;
    EXPECT_EQ(e.engine.bugs.count(), 0u) << c.text << e.engine.bugs.text().value_or("");
  }
}

// The value of a text at x, or nothing when it has none there.
TEST(Calculate, ResultsKeepTheValueAtRandomPoints) {
  const char* texts[] = {
      "2*(3+x)*x", "(-2)*(3-x)", "x/4",   "x/(4*x)",    "(x+1)/(2*x*5)", "3+x+4", "3*x*4",
      "-(3*x*4)",  "x-2-5",      "π*x*2", "x/(-(2*x))", "2*(x+1)*(-3)",  "e+x+1", "0.5*x*4",
  };
  const RuleFns rules[] = {kCalculate, kMergeNumbers};
  testing::expectValuesKept(rules, texts, 20240611, 4);
}

}  // namespace
}  // namespace quillo

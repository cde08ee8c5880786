// The reshaping rules: negative exponents, powers of products and fractions,
// roots as powers, squares out of roots, split logarithms, cancelling
// exponentials, variable exponents and sin^2+cos^2; and that no power or root
// of a square loses the sign of its basis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/algebra/reshape.h"
#include "engine/rules/catalogue.h"
#include "engine/rules/driver.h"
#include "engine/rules/rule.h"
#include "engine/rules/step.h"
#include "engine/term/term.h"
#include "tests/engine/algebra/rule_support.h"
#include "tests/engine/term/term_dump.h"

namespace quillo {
namespace {

using testing::read;
using testing::RuleFns;

// Tests the reshaping rules at three levels. Tables run a rule's condition and action alone and
// compare the result's text, mostly through expectCases, which then also compares values at random
// points. Other tests hand the action a step and look at the side step it records, with its texts
// and marks. The rest send a term through NORMALIZE, where the rules work together, and check the
// value again. All of them share the fixture's engine, whose bug counter is checked when a test
// ends.
constexpr RuleFns kExpMinus{"ReshapeExpMinus", conditionReshapeExpMinus, actionReshapeExpMinus};
constexpr RuleFns kSqrtPow{"ReshapeSqrtPow", conditionReshapeSqrtPow, actionReshapeSqrtPow};
constexpr RuleFns kProdPow{"ReshapeProdPow", conditionReshapeProdPow, actionReshapeProdPow};
constexpr RuleFns kFracExp{"ReshapeFractionExp", conditionReshapeFractionExp,
                           actionReshapeFractionExp};
constexpr RuleFns kSqrtExclude{"ReshapeSqrtExclude", conditionReshapeSqrtExclude,
                               actionReshapeSqrtExclude};
constexpr RuleFns kLn{"ReshapeLn", conditionReshapeLn, actionReshapeLn};
constexpr RuleFns kPow{"ReshapePow", conditionReshapePow, actionReshapePow};
constexpr RuleFns kTrig{"ReshapeTrigS2C2", conditionReshapeTrigS2C2, actionReshapeTrigS2C2};
constexpr RuleFns kPowInv{"PowInv", conditionPowInv, actionPowInv};
// The order must match kReshapeWords, since the last test compares the two tables place by place.
// A new rule needs its entry here at the same position.
constexpr RuleFns kAll[] = {kExpMinus, kSqrtPow, kProdPow, kFracExp, kSqrtExclude,
                            kLn,       kPow,     kTrig,    kPowInv};

// Also used for NORMALIZE tables, where result is the final text and cannot be nullptr.
struct Case {
  const char* text;
  const char* result;  // nullptr: the condition does not hold
};

// Each test gets a fixture of its own, so the random numbers and the bug counter start afresh and
// no test depends on another.
class Reshape : public ::testing::Test {
 protected:
  void TearDown() override {
    // The nested runs check their own steps numerically.
    EXPECT_EQ(te.engine.bugs.count(), 0u) << te.engine.bugs.text().value_or("");
  }

  // Each case as a table row, and its value kept at random points.
  void expectCases(const RuleFns& rule, std::span<const Case> cases) {
    for (const Case& c : cases) {
      testing::expectRule(rule, c.text, c.result, te.cx);
      // Where the condition does not hold, the action must not be called, and there is no result
      // to compare.
      if (!c.result) continue;
      TermPtr t = read(c.text);
      // Without a step the action only returns its result; the side steps have their own tests.
      expectSameValues(*t, *rule.action(*t, nullptr, te.cx), c.text);
    }
  }

  // Equal values wherever both are defined, with one random value in
  // [-2, 2) per variable at each point; no sign may flip.
  void expectSameValues(const Term& before, const Term& after, const std::string& what) {
    // Counts the points really compared, so that a pair that is never defined together fails
    // instead of passing unchecked.
    int compared = 0;
    for (int i = 0; i < 40; ++i) {
      // Made anew for each point but shared by both terms, so that a variable has the same value
      // in each. π and e are set beforehand, or they would be drawn at random like variables.
      std::map<std::string, double> values{{"π", 3.141592653589793}, {"e", 2.718281828459045}};
      TermPtr a = before.copyTerm();
      TermPtr b = after.copyTerm();
      a->replaceVarsByValues(values, te.engine.random);
      b->replaceVarsByValues(values, te.engine.random);
      // The variables are numbers by now, so the 0 passed for x has no effect.
      const std::optional<double> va = testing::valueAt(*a, 0);
      const std::optional<double> vb = testing::valueAt(*b, 0);
      // A rule may narrow where a term is defined: #ln(x^2) has a value at x = -1, but 2*#ln(x)
      // has none. Such points are skipped, not counted as errors.
      if (!va || !vb) continue;
      ++compared;
      // Absolute below 1 and relative above: a value of 1000 may differ by 1e-6.
      EXPECT_NEAR(*va, *vb, 1e-9 * std::max(1.0, std::fabs(*va))) << what;
    }
    EXPECT_GT(compared, 0) << what << ": never defined";
  }

  // NORMALIZE's result, checked against the input at random points.
  std::string normalize(const char* text) {
    TermPtr t = read(text);
    StepPtr step = Step::initStep(*t, "NORMALIZE", false, true, te.engine.random);
    transformTerm(*t, *getRule("NORMALIZE"), step.get(), 1, false, true, te.cx);
    // Reads the text again, because transformTerm has changed t in place.
    expectSameValues(*read(text), *t, text);
    return t->termToText();
  }

  // A step's elements are terms or other kinds of entry; only the terms are collected, in their
  // order.
  static std::vector<std::string> stepTexts(const Step& step) {
    std::vector<std::string> texts;
    for (const Step::Element& e : step.subSteps)
      if (const TermPtr* t = std::get_if<TermPtr>(&e)) texts.push_back((*t)->termToText());
    return texts;
  }

  testing::TestEngine te;
};

TEST_F(Reshape, NegativeExponentsBecomeFractions) {
  // The exponent need not be a number: any leading minus is enough, as in x^(-(x+1)). The rule
  // leaves 1/x^1 as it is, and a minus before the power moves into the denominator.
  const Case cases[] = {
      {"x^(-2)", "1/x^2"},         {"x^(-1)", "1/x^1"},
      {"(-x)^(-2)", "1/(-x)^2"},   {"-(x^(-3))", "1/(-x^3)"},
      {"x^(-(x+1))", "1/x^(x+1)"}, {"x^2", nullptr},
      {"x^(1/2)", nullptr},        {"x", nullptr},
  };
  expectCases(kExpMinus, cases);
}

TEST_F(Reshape, PowersOfProductsAreDistributed) {
  // A whole exponent settles the sign: squaring drops the minus, while the third power keeps it
  // and gives -8*x^3. Powers of numbers are worked out at once, 2^3 to 8.
  const Case cases[] = {
      {"(2*x)^3", "8*x^3"},
      {"(-(x*y))^2", "x^2*y^2"},
      {"(-(2*x))^3", "-8*x^3"},
      {"(x*y)^n", "x^n*y^n"},
      // A symbolic exponent cannot carry the minus of the basis.
      {"(-(x*y))^n", nullptr},
      {"(-(x*y))^(1/2)", nullptr},
      {"(x+y)^2", nullptr},
  };
  expectCases(kProdPow, cases);
}

TEST_F(Reshape, RootsAndPowersOfRootsBecomePowers) {
  // #sq(x^4) may become x^2 because x^2 is never negative. #sq(x^3) may become x^(3/2) because
  // both exist only for x >= 0.
  const Case cases[] = {
      // The exponent's own run reduces 2/2; the power's x^1 waits for
      // the next pass.
      {"(#sq(x))^2", "x^1"},    {"(#sq(x))^3", "x^(3/2)"},   {"#sq(x^3)", "x^(3/2)"},
      {"#sq(x^4)", "x^2"},      {"#sq(x^(1/2))", "x^(1/4)"}, {"(-#sq(x))^2", nullptr},
      {"#sq(-(x^3))", nullptr},
  };
  expectCases(kSqrtPow, cases);
}

// sqrt(a^n) is |a|^(n/2): without an absolute value these stay as they are.
TEST_F(Reshape, RootsOfSquaresKeepTheSignOfTheirBasis) {
  // At x = -2 the root of x^6 is 8 but x^3 is -8. Halving an even exponent is right only if the
  // half is even too, which 2, 6 and -2 do not meet.
  const Case roots[] = {
      {"#sq(x^2)", nullptr},
      {"#sq(x^6)", nullptr},
      {"#sq((x-1)^2)", nullptr},
      {"#sq(x^(-2))", nullptr},
  };
  for (const Case& c : roots) testing::expectRule(kSqrtPow, c.text, c.result, te.cx);
  // With x = y = -1, #sq(x^3*y) is 1 but x*#sq(x*y) is -1, so a second factor that may be negative
  // blocks the rule. From 4*x^2 only the number comes out.
  const Case excluded[] = {
      {"#sq(x^2)", nullptr},
      {"#sq(x^2*y)", nullptr},
      {"#sq(x^3*y)", nullptr},
      {"#sq(4*x^2)", "2*#sq(x^2)"},
  };
  for (const Case& c : excluded) testing::expectRule(kSqrtExclude, c.text, c.result, te.cx);
  // A square stays under the exponent 1/2, but (#sq(x))^2 may become x, since the inner root
  // already requires x >= 0. The whole exponent in (x^2)^3 is harmless.
  const Case normalized[] = {
      {"(x^2)^(1/2)", "(x^2)^(1/2)"},
      {"((x-1)^2)^(1/2)", "((x-1)^2)^(1/2)"},
      {"(x^(-2))^(1/2)", "1/(x^2)^(1/2)"},
      {"#sq(x^2)", "#sq(x^2)"},
      {"#sq(x^2*y)", "#sq(x^2*y)"},
      {"(#sq(x))^2", "x"},
      {"(x^2)^3", "x^6"},
      {"(x^3)^(1/2)", "x^(3/2)"},
      {"(x^4)^(1/2)", "x^2"},
      {"((#sq(x))^2)^(1/2)", "x^(1/2)"},
  };
  for (const Case& c : normalized) EXPECT_EQ(normalize(c.text), c.result) << c.text;
}

TEST_F(Reshape, PowersAndRootsOfFractionsAreSplit) {
  // A minus in the denominator moves to the numerator: x/(-y) is squared as (-x)^2/y^2.
  const Case cases[] = {
      {"(a/b)^2", "a^2/b^2"},         {"#sq(4/9)", "#sq(4)/#sq(9)"}, {"((-a)/b)^3", "(-a)^3/b^3"},
      {"-(x/(-y))^2", "-(-x)^2/y^2"}, {"#sq(a*b)", nullptr},         {"a^2", nullptr},
  };
  expectCases(kFracExp, cases);
}

// (x^3/x)^(3/2) became x^3 and (b*b)^(1/2) became b: split under an
// exponent that is no integer, two parts that may be negative lose the sign
// of their product, and the rules after the split take x >= 0.
TEST_F(Reshape, PartsThatMayBothBeNegativeAreNotSplitUnderABrokenExponent) {
  // For b = -3 the root of b*b is 3, while b^(1/2) has no value and b has the wrong sign. A split
  // is allowed when at most one part can be negative: 4 and x^2 cannot, so x or y may stand beside
  // them.
  const Case products[] = {
      {"(b*b)^(1/2)", nullptr},
      {"(x1*x2)^(3/2)", nullptr},
      {"(2*a*9*a)^(1/2)", nullptr},
      {"(4*x)^(1/2)", "4^(1/2)*x^(1/2)"},
      {"(x^2*y)^(1/2)", "(x^2)^(1/2)*y^(1/2)"},
      {"(x*y)^(-1)", "1/(x*y)"},
  };
  expectCases(kProdPow, products);
  // The same condition holds for fractions: 4/x splits and a/b does not. Under the whole exponent
  // 3 the signs do not matter.
  const Case fractions[] = {
      {"(x^3/x)^(3/2)", nullptr},    {"#sq((4*y)/(4*y^3))", nullptr},
      {"(a/b)^(-1/2)", nullptr},     {"(4/x)^(1/2)", "4^(1/2)/x^(1/2)"},
      {"#sq(x/9)", "#sq(x)/#sq(9)"}, {"(a/b)^3", "a^3/b^3"},
  };
  expectCases(kFracExp, fractions);
  // Inside the basis x^3/x may still be reduced to x^2, but the square must then stay under the
  // broken exponent. In the third row the positive numbers 3 and 2 are split off while b^2 keeps
  // its bracket.
  const Case normalized[] = {
      {"((x^3)/x)^(3/2)", "(x^2)^(3/2)"},
      {"(b*b)^(1/2)", "(b^2)^(1/2)"},
      {"((3*b^3)/(2*b))^(-1/2)", "2^(1/2)/(3^(1/2)*(b^2)^(1/2))"},
      {"(x1*x2)^(1/2)", "(x1*x2)^(1/2)"},
  };
  for (const Case& c : normalized) EXPECT_EQ(normalize(c.text), c.result) << c.text;
}

TEST_F(Reshape, RepeatedFactors) {
  struct NCase {
    const char* text;
    int n;
    bool has;
  };
  // True if some factor occurs at least n times: 12 = 2^2*3 has a double 2, 24 = 2^3*3 a triple
  // one, and 30 = 2*3*5 only single ones. Symbolic exponents and sums do not count.
  const NCase cases[] = {
      {"x^2", 2, true},    {"x^2", 3, false}, {"(-x)^2", 2, false}, {"12", 2, true},
      {"30", 2, false},    {"24", 3, true},   {"8*x", 2, true},     {"x^3*y", 3, true},
      {"2*3*x", 2, false}, {"x^n", 2, false}, {"x^2+1", 2, false},  {"x", 2, false},
  };
  for (const NCase& c : cases)
    EXPECT_EQ(hasNTimesFactor(*read(c.text), c.n), c.has) << c.text << " " << c.n;
}

TEST_F(Reshape, SquaresComeOutOfRoots) {
  // 8*x^3 is 2^2*2*x^2*x, so 2 and x come out and 2*x stays. Taking out x needs no absolute value
  // there, since the root exists only for x >= 0. In x^4*y the part taken out is x^2, which is
  // never negative whatever the sign of y.
  const Case cases[] = {
      {"#sq(12)", "2*#sq(3)"},
      {"#sq(18)", "3*#sq(2)"},
      {"#sq(8*x^3)", "2*x*#sq(2*x)"},
      {"#sq(x^3)", "x*#sq(x)"},
      {"#sq(x^5*(x^2+1))", "x^2*#sq(x*(x^2+1))"},
      {"#sq(x^4*y)", "x^2*#sq(y)"},
      {"-#sq(50*y)", "-5*#sq(2*y)"},
      {"#sq(2*3)", nullptr},
      {"#sq(x^2+1)", nullptr},
  };
  expectCases(kSqrtExclude, cases);
}

TEST_F(Reshape, SquaresOutOfRootsWithASideStep) {
  TermPtr t = read("#sq(12)");
  StepPtr step = Step::initStep(*t, "N_RESHAPE_SQRT_EXCLUDE", false, true, te.engine.random);
  EXPECT_EQ(actionReshapeSqrtExclude(*t, step.get(), te.cx)->termToText(), "2*#sq(3)");
  // Asserted, because the lines below use the last step.
  ASSERT_EQ(step->countSteps(), 1);
  Step& sub = *step->getLastStep();
  EXPECT_EQ(sub.choice, "N_RESHAPE_SQRT_EXCLUDE");
  EXPECT_FALSE(sub.show);
  // The number is first shown split into 2^2*3, so that the reader sees which square leaves the
  // root.
  EXPECT_EQ(stepTexts(sub), (std::vector<std::string>{"#sq(2^2*3)", "2*#sq(3)"}));
  // The term under the root: its factor 0 is 2^2 and its factor 1 is 3.
  const Term& shown = *sub.getFirstTerm()->first();
  EXPECT_TRUE(shown.op(0)->_highlight) << "the square is marked";
  EXPECT_FALSE(shown.op(1)->_highlight);
  EXPECT_TRUE(sub.getLastTerm()->op(0)->_highlight) << "what came out is marked";
  // The marks belong to the terms kept in the step; the input must stay unmarked.
  EXPECT_FALSE(t->isDeepHighlight());
}

TEST_F(Reshape, LogarithmsAreSplit) {
  // The minus of a product or fraction goes to its first part, so #ln(-(a*b)) becomes
  // #ln(-a)+#ln(b). Splitting narrows the domain: for a = b = -1 the logarithm of a*b exists but
  // its parts do not.
  const Case cases[] = {
      {"#ln(a*b*c)", "#ln(a)+#ln(b)+#ln(c)"},
      {"#ln(a/b)", "#ln(a)-#ln(b)"},
      {"#ln(x^2)", "2*#ln(x)"},
      {"#lg(x^y)", "y*#lg(x)"},
      {"-#ln(-(a*b))", "-(#ln(-a)+#ln(b))"},
      {"#lg(-(x/y))", "#lg(-x)-#lg(y)"},
      {"#lg(100)", nullptr},
      {"#ln(x*(-y))", nullptr},
      {"#ln((-x)^2)", nullptr},
      // No value, and no split may give it one.
      {"#ln(-(x^2))", nullptr},
      {"#ln(x+1)", nullptr},
  };
  expectCases(kLn, cases);
}

TEST_F(Reshape, VariableExponentsGoOverE) {
  // Uses a^b = e^(#ln(a)*b), but only if the unknown x occurs in both basis and exponent. In 2^x
  // the basis lacks it and in x^y the exponent does.
  const Case cases[] = {
      {"x^x", "e^(#ln(x)*x)"},
      {"x^(2*x)", "e^(#ln(x)*2*x)"},
      {"-((x+1)^(x*y))", "-e^(#ln(x+1)*x*y)"},
      {"2^x", nullptr},
      {"x^y", nullptr},
      {"e^x", nullptr},
      {"x^2", nullptr},
  };
  expectCases(kPow, cases);
}

TEST_F(Reshape, ExponentialsAndLogarithmsCancel) {
  // The function must fit the basis, #ln with e and #lg with 10. A minus between the two blocks
  // the rule: e^(-#ln(x)) is 1/x and not x.
  const Case cases[] = {
      {"#ln(e^x)", "x"},        {"#ln(e^(-x))", "-x"},    {"-#lg(10^(x+1))", "-(x+1)"},
      {"e^(#ln(x))", "x"},      {"-(10^(#lg(x)))", "-x"}, {"10^(#ln(x))", nullptr},
      {"e^(#lg(x))", nullptr},  {"#lg(e^x)", nullptr},    {"#ln(-(e^x))", nullptr},
      {"e^(-#ln(x))", nullptr},
  };
  expectCases(kPowInv, cases);
}

TEST_F(Reshape, SineAndCosineSquaresMakeOne) {
  // Both squares need the same argument and the same sign; two minus signs give -1. The 1 takes
  // the place of the first square, and a second pair stays for a later pass.
  const Case cases[] = {
      {"3+#si(x)^2+#co(x)^2", "3+1"},
      {"-#si(2*x)^2-#co(2*x)^2+y", "-1+y"},
      {"#co(x)^2+y+#si(x)^2", "1+y"},
      {"#si(x)^2+#co(x)^2+#si(y)^2+#co(y)^2", "1+(#si(y))^2+(#co(y))^2"},
      {"#si(x)^2+#co(y)^2", nullptr},
      {"#si(x)^2-#co(x)^2", nullptr},
      {"#si(x)^2+#si(x)^2", nullptr},
      {"#si(x)^3+#co(x)^3", nullptr},
  };
  expectCases(kTrig, cases);
  // The squares stand at positions 3 and 1, counted from 0, and 3*1000 + 1 packs both into one
  // number. Two different positions cannot both be 0, so 0 is free to mean that no pair was found.
  EXPECT_EQ(findTrigS2C2(*read("y+#co(x)^2+z+#si(x)^2")), 3001);
  EXPECT_EQ(findTrigS2C2(*read("#si(x)^2*#co(x)^2")), 0);
}

TEST_F(Reshape, SideStepsOfTheirOwn) {
  struct StepCase {
    RuleFns rule;
    const char* text;
    const char* choice;
    bool contextChange;
    std::vector<std::string> texts;
  };
  // Only the sine and cosine row expects contextChange. Its pair is part of a longer sum, and the
  // step shows the whole sum before and after.
  const StepCase cases[] = {
      {kLn, "#ln(a*b)", "N_RESHAPE_LN", false, {"#ln(a*b)", "#ln(a)+#ln(b)"}},
      {kPow, "x^x", "N_RESHAPE_POW", false, {"x^x", "e^(#ln(x)*x)"}},
      {kPowInv, "#ln(e^x)", "N_POW_INV", false, {"#ln(e^x)", "x"}},
      {kTrig,
       "3+#si(x)^2+#co(x)^2",
       "N_RESHAPE_TRIG_S2C2",
       true,
       {"3+(#si(x))^2+(#co(x))^2", "3+1"}},
  };
  for (const StepCase& c : cases) {
    TermPtr t = read(c.text);
    StepPtr step = Step::initStep(*t, "NORMALIZE", false, true, te.engine.random);
    c.rule.action(*t, step.get(), te.cx);
    ASSERT_EQ(step->countSteps(), 1) << c.text;
    Step& sub = *step->getLastStep();
    EXPECT_EQ(sub.choice, c.choice);
    EXPECT_FALSE(sub.show);
    EXPECT_EQ(sub.contextChange, c.contextChange) << c.text;
    EXPECT_EQ(stepTexts(sub), c.texts) << c.text;
    EXPECT_FALSE(t->isDeepHighlight()) << c.text;
  }
  // Run once more to look at the marks, which the texts compared above do not show.
  TermPtr t = read("3+#si(x)^2+#co(x)^2");
  StepPtr step = Step::initStep(*t, "NORMALIZE", false, true, te.engine.random);
  actionReshapeTrigS2C2(*t, step.get(), te.cx);
  Step& sub = *step->getLastStep();
  const Term& first = *sub.getFirstTerm();
  // Just the two squares are marked; the 3 beside them is not.
  EXPECT_TRUE(first.op(1)->_highlight && first.op(2)->_highlight && !first.op(0)->_highlight);
  EXPECT_TRUE(sub.getLastTerm()->op(1)->_highlight) << "the 1 is marked";
}

TEST_F(Reshape, ThroughNormalize) {
  // Results can differ from the single rules. #sq(x^3) fits both root rules and ends as x^(3/2),
  // not as x*#sq(x), and the factors of #sq(18) come out in another order than from kSqrtExclude.
  const Case cases[] = {
      {"x^(-2)", "1/x^2"},     {"(2*x)^3", "8*x^3"},         {"(#sq(a))^2", "a"},
      {"#sq(x^3)", "x^(3/2)"}, {"#sq(18)", "#sq(2)*3"},      {"#ln(x^2)", "2*#ln(x)"},
      {"e^(#ln(x))", "x"},     {"3+#si(x)^2+#co(x)^2", "4"},
  };
  for (const Case& c : cases) EXPECT_EQ(normalize(c.text), c.result) << c.text;
}

// Mixed terms through NORMALIZE: every result keeps the value exactly, with
// no allowance for a flipped sign.
TEST_F(Reshape, NormalizeKeepsTheValue) {
  const char* texts[] = {
      "(x^2*y)^(1/2)",     "(x*y)^(1/2)*x",       "#sq(x^4*y^2)",         "#sq(9*x^2)",
      "(x^3)^(1/3)",       "((x+1)^4)^(1/2)",     "(x^(1/2))^4",          "#sq(x^5)",
      "#sq(x^7*y)",        "#sq(27*x^3)",         "(-(x^2))^3",           "(-(x*y))^3",
      "(x/y)^(-2)",        "#sq(x^2/y^2)",        "#sq((x-1)^2/4)",       "#ln(x^3*y)",
      "#ln((x^2+1)/x)",    "#lg(10^(x^2))",       "e^(#ln(x^2+1))",       "x^(x+1)*x",
      "#si(x)^2+#co(x)^2", "2*#si(x)^2+#co(x)^2", "(2*x*y)^2*x^(-3)",     "#sq(#sq(x)^6)",
      "(x^(-3))^(1/2)",    "#sq(x^(-3))",         "(e^x)^(1/2)",          "#sq(12*x^2*y^4)",
      "((-x)^2)^(1/2)",    "#sq((-x)^4)",         "(x^2+1)^(1/2)*x^(-1)", "#ln(e^(x^2))",
  };
  // The returned text is ignored on purpose: normalize itself compares the values, and it fails if
  // no point could be compared.
  for (const char* text : texts) normalize(text);
}

TEST_F(Reshape, WordsInCatalogueOrder) {
  // Every word's own example is tried too, so a stricter condition may call for a new example in
  // the table.
  const std::span<const RuleWord> words = kReshapeWords;
  testing::expectWordTable(words, kAll, te.cx);
}

}  // namespace
}  // namespace quillo

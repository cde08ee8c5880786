// Differentiation step by step: the rule each step names, the forms it
// shows, the normalised result, the derivative count of the function term,
// and every derivative checked against a difference quotient.
#include "engine/equations/derivation.h"

#include <gtest/gtest.h>

#include "engine/rules/catalogue.h"
#include "engine/rules/driver.h"
#include "tests/engine/equations/derivation_check.h"

namespace quillo {
namespace {

using testing::read;
namespace k = derive_keys;

// The forms the sub-step with that key recorded.
std::vector<std::string> formsOf(const Step& root, const std::string& key) {
  // Only direct sub-steps of the root are searched, and the first one with the key wins. A rule
  // used twice, such as the sum rule in (x+1)/(x-1), therefore shows its first use.
  for (const Step::Element& e : root.subSteps) {
    const StepPtr* s = std::get_if<StepPtr>(&e);
    if (!s || (*s)->choice != key) continue;
    std::vector<std::string> forms;
    for (const Step::Element& f : (*s)->subSteps)
      if (const TermPtr* t = std::get_if<TermPtr>(&f)) forms.push_back((*t)->termToText());
    return forms;
  }
  // A missing key gives an empty list, which fails the comparison with the expected forms.
  return {};
}

TermPtr bodyOf(const char* text) {
  // The text must be a function of the unknown: the result of getFunction is dereferenced without
  // a check, and it can be null for a constant.
  return read(text)->getFunction(nullptr, true)->functionTerm();
}

TEST(Derivation, TheWordTable) {
  testing::TestEngine e;
  const testing::RuleFns expected[] = {{"Derivation", conditionDerivation, actionDerivation}};
  testing::expectWordTable(kDerivationWords, expected, e.cx);
}

// The keys are compared in order, outer rule first. For (2*x+1)^3 the chain rule comes first, then
// the sum 2*x+1, then the factor in 2*x. A plain x inside a larger term gets no step of its own;
// kVariable appears only where x or -x is the whole function.
TEST(Derivation, EachStepNamesItsRule) {
  const struct {
    const char* function;
    std::vector<std::string> keys;
    const char* derivative;
  } cases[] = {
      {"x^3", {k::kExponent}, "y'=3*x^2"},
      {"(2*x+1)^3", {k::kExponentChain, k::kSum, k::kFactor}, "y'=6*(2*x+1)^2"},
      {"x*#si(x)", {k::kProduct, k::kSin}, "y'=x*#co(x)+#si(x)"},
      {"1/x", {k::kReciprocal}, "y'=-1/x^2"},
      {"2^x", {k::kCommonPowerConst}, "y'=2^x*#ln(2)"},
      {"x^x", {k::kCommonPower}, "y'=e^(x*#ln(x))*(#ln(x)+1)"},
      {"-#co(x)", {k::kCos}, "y'=#si(x)"},
      {"#lg(x)", {k::kLn}, "y'=1/(x*#ln(10))"},
      {"#ln(x^2+1)", {k::kLnChain, k::kSum, k::kExponent}, "y'=(2*x)/(x^2+1)"},
      {"x", {k::kVariable}, "y'=1"},
      {"-x", {k::kVariable}, "y'=-1"},
      {"#sq(x)", {k::kSqrt}, "y'=1/(2*#sq(x))"},
      {"#sq(#si(x))", {k::kSqrtChain, k::kSin}, "y'=#co(x)/(2*#sq(#si(x)))"},
      {"#si(2*x)", {k::kSinChain, k::kFactor}, "y'=2*#co(2*x)"},
      {"#co(x^2)", {k::kCosChain, k::kExponent}, "y'=-2*x*#si(x^2)"},
      {"#ta(x)", {k::kTan}, "y'=1/(#co(x))^2"},
      {"#ta(3*x)", {k::kTanChain, k::kFactor}, "y'=3/(#co(3*x))^2"},
      {"(x+1)/(x-1)", {k::kQuotient, k::kSum, k::kSum}, "y'=-2/(x-1)^2"},
      {"(3*x+2)/5", {k::kTrivialQuotient, k::kSum, k::kFactor}, "y'=3/5"},
      {"y=x^3-3*x", {k::kSum, k::kExponent, k::kFactor}, "y'=3*(x+1)*(x-1)"},
      // the two equal factors are differentiated one after the other
      {"x*x", {k::kProduct}, "y'=2*x"},
  };
  for (const auto& c : cases) {
    testing::TestEngine e;
    testing::Derived d = testing::derive(c.function, e.cx);
    ASSERT_TRUE(d.result) << c.function;
    EXPECT_EQ(d.keys, c.keys) << c.function;
    EXPECT_EQ(d.result->termToText(), c.derivative) << c.function;
    EXPECT_TRUE(d.result->isFunction()) << c.function;
    // The field holds how often the function was differentiated; one run of the action must give
    // 1.
    EXPECT_EQ(d.result->_derivation, 1) << c.function;
    EXPECT_FALSE(findNextDerivation(*d.result)) << c.function << ": a node is left";
    EXPECT_FALSE(d.result->isDeepHighlight()) << c.function;
    // The slope check is independent of the table: a wrong derivative typed above would agree with
    // an equally wrong result, but not with the difference quotient.
    Random random(7);
    EXPECT_GT(
        testing::expectSlopes(*bodyOf(c.function), *d.result->functionTerm(), random, c.function),
        0)
        << c.function;
  }
}

// The first form is the untouched derivative, the second the rule as applied, and a third follows
// where there is something to work out. An inner derivative keeps its prime, because it belongs to
// a later step: (2*x+1)^3 ends its own step at 3*(2*x+1)^2*(2*x+1)'.
TEST(Derivation, TheStepsShowTheRuleBeforeItIsWorkedOut) {
  const struct {
    const char* function;
    const char* key;
    std::vector<std::string> forms;
  } cases[] = {
      // the lowered exponent, then worked out
      {"x^3", k::kExponent, {"y'=(x^3)'", "y'=3*x^(3-1)", "y'=3*x^2"}},
      {"(2*x+1)^3",
       k::kExponentChain,
       {"y'=((2*x+1)^3)'", "y'=3*(2*x+1)^(3-1)*(2*x+1)'", "y'=3*(2*x+1)^2*(2*x+1)'"}},
      {"x*#si(x)", k::kProduct, {"y'=(x*#si(x))'", "y'=1*#si(x)+x*(#si(x))'"}},
      {"1/x", k::kReciprocal, {"y'=(1/x)'", "y'=-(1*1)/x^2"}},
      {"2^x", k::kCommonPowerConst, {"y'=(2^x)'", "y'=1*#ln(2)*2^x"}},
      // one minus in the numerator of the quotient rule
      {"x/(x+1)", k::kQuotient, {"y'=(x/(x+1))'", "y'=(1*(x+1)-x*(x+1)')/(x+1)^2"}},
      {"#lg(x)", k::kLn, {"y'=(#lg(x))'", "y'=1/(x*#ln(10))"}},
  };
  for (const auto& c : cases) {
    testing::TestEngine e;
    testing::Derived d = testing::derive(c.function, e.cx);
    ASSERT_TRUE(d.result) << c.function;
    // The step can be dereferenced here because derive sets it before it computes the result
    // checked above.
    EXPECT_EQ(formsOf(*d.step, c.key), c.forms) << c.function;
  }
}

TEST(Derivation, OnlyAFunctionOfTheUnknownAsAWhole) {
  testing::TestEngine e;
  // The first three hold no x at all. The last one does, but it is an equation to solve and not a
  // function.
  for (const char* text : {"5", "a+1", "y=3", "x+1=3"}) {
    EXPECT_FALSE(conditionDerivation(*read(text), 1, e.cx)) << text;
  }
  EXPECT_FALSE(conditionDerivation(*read("x^2"), 2, e.cx)) << "never on a part";
  EXPECT_TRUE(conditionDerivation(*read("x^2"), 0, e.cx));
  // The unknown comes from the engine and not from the letter x. With a as the unknown, a^2+x is a
  // function with x as a constant, and x^2 is refused.
  testing::TestEngine inA("a");
  EXPECT_TRUE(conditionDerivation(*read("a^2+x"), 1, inA.cx));
  EXPECT_FALSE(conditionDerivation(*read("x^2"), 1, inA.cx));
}

TEST(Derivation, OtherVariablesAreConstants) {
  testing::TestEngine e;
  testing::Derived d = testing::derive("a*x^2+b*x+c", e.cx);
  ASSERT_TRUE(d.result);
  // The constant c leaves no trace, and a and b stay as factors: a*x^2 gives 2*a*x and b*x gives
  // b.
  EXPECT_EQ(d.result->termToText(), "y'=2*a*x+b");
}

TEST(Derivation, TheCountRisesWithEachApplication) {
  testing::TestEngine e;
  TermPtr t = read("x^3+#si(x)");
  const RulePtr rule = e.cx.rules()->getRule("CURVE_SKETCHING");
  ASSERT_TRUE(rule);
  StepPtr root = Step::initStep(*t, "ROOT", false, false, e.cx.random());
  // transformTerm changes t in place, so the second call below differentiates the first
  // derivative: #co(x) becomes -#si(x) and 3*x^2 becomes 6*x.
  ASSERT_TRUE(transformTerm(*t, *rule, root.get(), 0, false, true, e.cx));
  ASSERT_TRUE(t->isFunction());
  EXPECT_EQ(t->_derivation, 1);
  EXPECT_EQ(t->termToText(), "y'=#co(x)+3*x^2");
  ASSERT_TRUE(transformTerm(*t, *rule, root.get(), 0, false, true, e.cx));
  // The text shows a single prime even for the second derivative, so only this field tells the two
  // apart.
  EXPECT_EQ(t->_derivation, 2);
  EXPECT_EQ(t->termToText(), "y'=-#si(x)+6*x");
  // A derivative differs in value from its function, so comparing values before and after the rule
  // would report a bug for a correct step.
  EXPECT_EQ(e.engine.bugs.count(), 0u) << "no value check on a derivative";
}

TEST(Derivation, TheInputStays) {
  testing::TestEngine e;
  TermPtr t = read("x*#si(x)");
  const std::string before = testing::dump(*t);
  // With a null step the action records nothing but still returns the result.
  ASSERT_TRUE(actionDerivation(*t, nullptr, e.cx));
  EXPECT_EQ(testing::dump(*t), before);
}

TEST(Derivation, PastTheRecordBudgetTheResultIsStillComputed) {
  testing::TestEngine e;
  const char* text = "x*#si(x)+x^2*#co(x)+#ln(x)*e^x+(x+1)/(x-1)";
  TermPtr t = read(text);
  StepPtr root = Step::initStep(*t, "CS_DERIVATION", false, false, e.cx.random());
  // The budget has to be on the root before the action runs, since it limits what is recorded
  // during the run.
  root->budget = std::make_shared<RecordBudget>(RecordBudget{40});
  TermPtr bounded = actionDerivation(*t, root.get(), e.cx);
  testing::Derived full = testing::derive(text, e.cx);
  ASSERT_TRUE(bounded && full.result);
  EXPECT_EQ(bounded->termToText(), full.result->termToText());
  // Without this check the test would also pass if the budget never took effect, as the two
  // results would be equal anyway.
  EXPECT_LT(root->countSteps(), full.step->countSteps());
}

TEST(Derivation, TheRulesOnTheirOwn) {
  // None for a fraction or power without the unknown: such a node is constant.
  EXPECT_FALSE(deriveFraction(*read("2/3"), nullptr, "x"));
  EXPECT_FALSE(derivePower(*read("2^3"), nullptr, "x"));
  // Simple terms are worked out at once: -x gives -1, and a gives 0 as a constant. The product 2*x
  // below stays a derivation node for a later step.
  EXPECT_EQ(createDerivation(*read("-x"), "x")->termToText(), "-1");
  EXPECT_EQ(createDerivation(*read("a"), "x")->termToText(), "0");
  EXPECT_TRUE(createDerivation(*read("2*x"), "x")->isDerivation());
  TermPtr nested = read("x+1");
  // A pending node is planted as the first operand of the sum. The search must return that very
  // node and not a copy, so the pointers are compared.
  nested->_operands[0] = createDerivation(*read("#si(x)"), "x");
  EXPECT_EQ(findNextDerivation(*nested), nested->first().get());
}

}  // namespace
}  // namespace quillo

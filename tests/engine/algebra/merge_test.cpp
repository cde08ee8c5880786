// The merge rules: like summands, factors with one basis and a basis shared
// by numerator and denominator; the marked group, the side step and the
// nested simplification of the new coefficient or exponent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/algebra/merge.h"
#include "engine/rules/catalogue.h"
#include "engine/rules/driver.h"
#include "engine/rules/rule.h"
#include "engine/rules/step.h"
#include "engine/term/math_support.h"
#include "engine/term/term.h"
#include "tests/engine/algebra/rule_support.h"
#include "tests/engine/term/term_dump.h"

namespace quillo {
namespace {

using testing::dump;
using testing::op;
using testing::read;
using testing::v;
using T = TermType;

using testing::RuleFns;
// Runs each merge rule as a pair of condition and action: a text is read into a term, the
// condition decides, and the action's result is compared as text or as a structural dump. Further
// tests look at the parts around this: which operands get flagged, what a recorded side step
// contains, and how the driver repeats the rules. The rules work in the fixture's engine context,
// and its teardown fails a test whose nested simplification reported a bug. A last test compares
// values instead of spelling.
constexpr RuleFns kSum{"MergeSum", conditionMergeSum, actionMergeSum};
constexpr RuleFns kProd{"MergeProd", conditionMergeProd, actionMergeProd};
constexpr RuleFns kFrac{"MergeFrac", conditionMergeFrac, actionMergeFrac};
// Shared by the word table test and the random value test, so a rule added here is covered by
// both.
constexpr RuleFns kAll[] = {kSum, kProd, kFrac};

// A null result is only for rows that go through expectRule. The tests that run NORMALIZE or the
// driver compare result directly, and the self check reads it as a second term, so there it must
// be a text.
struct Case {
  const char* text;
  const char* result;  // nullptr: the condition does not hold
};

class Merge : public ::testing::Test {
 protected:
  void TearDown() override {
    // The nested simplification checks its own steps numerically.
    EXPECT_EQ(te.engine.bugs.count(), 0u) << te.engine.bugs.text().value_or("");
  }

  void expectRule(const RuleFns& rule, const Case& c) {
    testing::expectRule(rule, c.text, c.result, te.cx);
  }

  testing::TestEngine te;

  // The texts of the terms a side step recorded.
  static std::vector<std::string> stepTexts(const Step& step) {
    std::vector<std::string> texts;
    // Elements that are not terms, such as nested steps, give null here and are left out, so the
    // lists compared below hold just the sequence of terms.
    for (const Step::Element& e : step.subSteps)
      if (const TermPtr* t = std::get_if<TermPtr>(&e)) texts.push_back((*t)->termToText());
    return texts;
  }
};

TEST_F(Merge, LikeSummands) {
  // Factor order does not matter for likeness, and the first summand sets the order of the result:
  // 3*x*y+5*y*x gives 8*x*y. A coefficient of 0 stays as 0*x, because removing it is not part of
  // this rule, and plain numbers such as 3+4 are not like summands.
  const Case cases[] = {
      {"3*x+y+5*x", "8*x+y"},
      {"x+x+x", "3*x"},
      {"3*x*y+5*y*x", "8*x*y"},
      {"x^2+3*x^2", "4*x^2"},
      {"1.5*x+x", "2.5*x"},
      {"2*a*x+3*x*a+x", "5*a*x+x"},
      {"-(2*x-3*x)", "-(-1)*x"},
      {"x-x", "0*x"},
      // One group per application; the y group waits for the next.
      {"2*x+3*y+4*x+5*y", "6*x+3*y+5*y"},
      {"3*x+5*y", nullptr},
      {"3*x^2+5*x", nullptr},
      {"3+4", nullptr},
      {"x*y", nullptr},
      {"x", nullptr},
  };
  for (const Case& c : cases) expectRule(kSum, c);
}

TEST_F(Merge, IndexedAndPrimedVariablesAreNotMerged) {
  // Different indices or numbers of primes mean different variables. The rows with equal names,
  // such as x1+x1, show that merging still happens where it should.
  const Case cases[] = {
      {"x1+x2", "x1+x2"},   {"x1/x2", "x1/x2"},
      {"x1*x2", "x1*x2"},   {"y''+y'", "y''+y'"},
      {"x'-x", "x'-x"},     {"x1+x1", "2*x1"},
      {"y''+y''", "2*y''"}, {"x1*x1", "x1^2"},
      {"x''", "x''"},       {"x1+x2=5_x1-x2=1", "x1+x2=5_x1-x2=1"},
  };
  const RulePtr normalize = getRule("NORMALIZE");
  for (const Case& c : cases) {
    TermPtr t = read(c.text);
    transformTerm(*t, *normalize, nullptr, 0, false, false, te.cx);
    EXPECT_EQ(t->termToText(), c.result) << c.text;
    // Comparing dumps shows that the printed text reads back as the same tree, which equal text
    // alone would not prove.
    EXPECT_EQ(dump(*read(t->termToText().c_str())), dump(*t)) << "read back " << c.text;
  }
}

TEST_F(Merge, SelfCheckTellsIndexedAndPrimedVariablesApart) {
  // The wrong merges must fail the numerical check; the right ones pass.
  const Case cases[] = {
      {"x1+x2", "2*x1"}, {"x1/x2", "1"}, {"y''+y'", "2*y'"}, {"x'-x", "0"}, {"x1+x1", "2*x1"},
  };
  for (const Case& c : cases) {
    // Of these pairs only x1+x1 -> 2*x1 is a true identity, so it alone is expected to pass.
    const bool sound = std::string(c.text) == "x1+x1";
    // The verdict must be right in all five runs; the first wrong one is reported and ends the
    // loop for that pair.
    for (int i = 0; i < 5; ++i) {
      TermPtr pre = read(c.text);
      TermPtr post = read(c.result);
      if (testTransformationPre(*pre, *post, te.cx) != sound) {
        ADD_FAILURE() << c.text << " -> " << c.result;
        break;
      }
    }
  }
}

// Whole coefficients and exponents are added without the rules; the sum must become the very
// term SIMPLIFY makes of it, and anything else is left to SIMPLIFY untouched.
TEST_F(Merge, WholeNumbersAddAsSimplifyAddsThem) {
  const struct {
    const char* text;
    bool added;
  } cases[] = {
      {"3+5", true},    {"1+1", true},    {"1-1", true},    {"-2-3", true},
      {"-(2+3)", true}, {"2-7+1", true},  {"4-4+0", true},  {"x+1", false},
      {"0.5+1", false}, {"1/2+1", false}, {"2*3+1", false}, {"2147483647+1", false},
  };
  for (const auto& c : cases) {
    TermPtr sum = read(c.text);
    const std::string before = dump(*sum);
    // Both ways work in place, so SIMPLIFY gets its own copy, taken before addIntegers changes the
    // sum.
    TermPtr simplified = sum->copyTerm();
    runNestedRule(*simplified, "SIMPLIFY", nullptr, true, te.cx);
    ASSERT_EQ(addIntegers(*sum), c.added) << c.text;
    // Where nothing was added, the dump must equal the one taken before the call, so a refused sum
    // may not be left half changed. An example is 2147483647+1, whose result exceeds the signed
    // 32-bit range.
    EXPECT_EQ(dump(*sum), c.added ? dump(*simplified) : before) << c.text;
  }
}

TEST_F(Merge, LikeSummandsWithASideStep) {
  TermPtr t = read("3*x+y+5*x");
  StepPtr step = Step::initStep(*t, "N_MERGE", false, true, te.engine.random);
  TermPtr r = actionMergeSum(*t, step.get(), te.cx);
  EXPECT_EQ(r->termToText(), "8*x+y");
  ASSERT_EQ(step->countSteps(), 1);
  Step& sub = *step->getLastStep();
  EXPECT_EQ(sub.choice, "N_MERGE");
  EXPECT_FALSE(sub.show);
  // The terms are the input, the merged summand with its coefficients still written as a sum, and
  // the result after the nested simplification has turned 3+5 into 8.
  EXPECT_EQ(stepTexts(sub), (std::vector<std::string>{"3*x+y+5*x", "(3+5)*x+y", "8*x+y"}));
  Term& marked = *sub.getFirstTerm();
  EXPECT_TRUE(marked.op(0)->_highlight && marked.op(2)->_highlight);
  EXPECT_FALSE(marked.op(1)->_highlight);
  EXPECT_TRUE(sub.getLastTerm()->op(0)->_highlight) << "the merged summand is shown";
  EXPECT_FALSE(sub.getLastTerm()->op(1)->_highlight);
  // The marks belong to the terms recorded in the side step; the input must come out unmarked.
  EXPECT_FALSE(t->isDeepHighlight());
}

TEST_F(Merge, TheSumGroupIsTheFirstWithPartners) {
  TermPtr t = read("y+2*x+z+3*z+4*x");
  // One split per summand, in operand order, so that an index means the same summand in both
  // lists.
  TermList splits;
  for (const TermPtr& s : t->_operands) splits.push_back(s->numVarZerlegung());
  // A stale flag on y, which has no partner, must be gone afterwards.
  t->op(0)->_flag = true;
  flagSumMergeTerms(*t, splits);
  std::string marks;
  // H stands for flagged and highlighted, F for flagged only, and a dot for neither.
  for (const TermPtr& s : t->_operands) marks += s->_flag ? (s->_highlight ? 'H' : 'F') : '.';
  // The group is chosen by its earliest member: 2*x at index 1 comes before z at index 2, although
  // the z pair is complete sooner.
  EXPECT_EQ(marks, ".H..H") << "old flags are cleared, one group is marked";
}

TEST_F(Merge, FactorsWithOneBasis) {
  // A basis includes its sign, so (-x)*(-x) merges but x*(-x) does not. A minus in front of a
  // whole power is no part of the basis and moves to the result: (-(x^2))*x^3 gives -x^5. An
  // exponent of 0 is kept, as in x^0*y.
  const Case cases[] = {
      {"x*y*x^2", "x^3*y"},      {"x*x*x", "x^3"},
      {"(-x)*(-x)", "(-x)^2"},   {"(x+1)*(x+1)^2", "(x+1)^3"},
      {"x^2*x^(-2)*y", "x^0*y"}, {"(-(x^2))*x^3", "-x^5"},
      {"x^3*(-(x^2))", "-x^5"},  {"x*y*x*y", "x^2*y*y"},
      {"x*(-x)", nullptr},       {"x*y", nullptr},
      {"x^2", nullptr},          {"x+x", nullptr},
  };
  for (const Case& c : cases) expectRule(kProd, c);
}

TEST_F(Merge, FactorsWithASideStep) {
  TermPtr t = read("x*y*x^2");
  StepPtr step = Step::initStep(*t, "N_MERGE", false, true, te.engine.random);
  EXPECT_EQ(actionMergeProd(*t, step.get(), te.cx)->termToText(), "x^3*y");
  ASSERT_EQ(step->countSteps(), 1);
  Step& sub = *step->getLastStep();
  // A bare x counts as x^1, hence the exponent 1+2.
  EXPECT_EQ(stepTexts(sub), (std::vector<std::string>{"x*y*x^2", "x^(1+2)*y", "x^3*y"}));
  EXPECT_TRUE(sub.getLastTerm()->op(0)->_highlight);
  EXPECT_FALSE(t->isDeepHighlight());
}

TEST_F(Merge, SharedBasisOfNumeratorAndDenominator) {
  // The denominator's exponent is subtracted and the power stays in the numerator, even when
  // negative: x/x^3 gives x^(1-3) = x^(-2). Number factors are left alone, so (2*x)/(4*x) keeps
  // its 2 and 4.
  const Case cases[] = {
      {"(x^5*y)/(x^2*z)", "(x^3*y)/z"},
      {"x^2/x^2", "x^0"},
      {"x/x^3", "x^(-2)"},
      {"(2*x)/(4*x)", "(2*x^0)/4"},
      // The first denominator factor with that basis is the partner.
      {"x^3/(x*x^2)", "x^2/x^2"},
      {"(-x)^5/(-x)^2", "(-x)^3"},
      {"x/y", nullptr},
      {"x/(-x)", nullptr},
      {"(x+1)/x", nullptr},
      {"x*x", nullptr},
  };
  for (const Case& c : cases) expectRule(kFrac, c);
}

TEST_F(Merge, SignsOfMergedPowerFactorsStayWithTheValue) {
  // -(x^5)/x^2 = -(x^3): the minus of a power factor is not dropped.
  TermPtr t = op(T::Fraction, {op(T::Power, {v("x"), testing::n(5)}, -1),
                               op(T::Power, {v("x"), testing::n(2)})});
  ASSERT_TRUE(conditionMergeFrac(*t, 0, te.cx));
  EXPECT_EQ(dump(*actionMergeFrac(*t, nullptr, te.cx)), "-(^ v:x i:3)");
  TermPtr u = op(T::Fraction, {v("x"), op(T::Power, {v("x"), testing::n(3)}, -1)});
  // The leading minus is the sign of the power, and the one before i:2 belongs to the exponent 1-3
  // = -2. The dump keeps the two apart.
  EXPECT_EQ(dump(*actionMergeFrac(*u, nullptr, te.cx)), "-(^ v:x -i:2)");
}

TEST_F(Merge, SharedBasisWithASideStep) {
  TermPtr t = read("(x^5*y)/(x^2*z)");
  StepPtr step = Step::initStep(*t, "N_MERGE", false, true, te.engine.random);
  EXPECT_EQ(actionMergeFrac(*t, step.get(), te.cx)->termToText(), "(x^3*y)/z");
  ASSERT_EQ(step->countSteps(), 1);
  Step& sub = *step->getLastStep();
  const std::vector<std::string> texts = stepTexts(sub);
  // The entries are indexed next, so a wrong count has to end the test here.
  ASSERT_EQ(texts.size(), 3u);
  // The rebuilt fraction keeps its one-factor denominator until the end.
  EXPECT_EQ(texts[1], "(x^(5-2)*y)/(z)");
  EXPECT_EQ(texts[2], "(x^3*y)/(z)");
  Term& marked = *sub.getFirstTerm();
  EXPECT_TRUE(marked.zaehler()->op(0)->_highlight && marked.nenner()->op(0)->_highlight);
  EXPECT_FALSE(marked.zaehler()->op(1)->_highlight || marked.nenner()->op(1)->_highlight);
  EXPECT_TRUE(sub.getLastTerm()->zaehler()->op(0)->_highlight);
  EXPECT_FALSE(t->isDeepHighlight()) << "the input is not marked";
}

TEST_F(Merge, TheFractionPairIsTheFirstMatch) {
  // The factor y has no partner, so x^3 is the first numerator factor that has one, and x^2 comes
  // before x below. The remaining x over x would match too, but only one pair may be flagged at a
  // time.
  TermPtr t = read("(y*x^3*x)/(z*x^2*x)");
  flagFracMergeTerms(*t);
  EXPECT_TRUE(t->zaehler()->op(1)->_flag);
  EXPECT_FALSE(t->zaehler()->op(2)->_flag);
  EXPECT_TRUE(t->nenner()->op(1)->_flag);
  EXPECT_FALSE(t->nenner()->op(2)->_flag);
}

TEST_F(Merge, RepeatedThroughTheDriver) {
  // One application merges a single group or pair, so these rows need several: x*y*x^2*y becomes
  // x^3*y*y and then x^3*y^2. The y^0 in the last row remains because N_MERGE alone does not
  // simplify it.
  const Case cases[] = {
      {"2*x+3*y+4*x+5*y", "6*x+8*y"},
      {"x*y*x^2*y", "x^3*y^2"},
      {"(x^3*y*x)/(x^2*y)", "x^2*y^0"},
  };
  const RulePtr merge = getRule("N_MERGE");
  for (const Case& c : cases) {
    TermPtr t = read(c.text);
    EXPECT_TRUE(transformTerm(*t, *merge, nullptr, 0, false, false, te.cx)) << c.text;
    EXPECT_EQ(t->termToText(), c.result) << c.text;
  }
}

TEST_F(Merge, WordsInCatalogueOrder) {
  const std::span<const RuleWord> words = kMergeWords;
  testing::expectWordTable(words, kAll, te.cx);
}

TEST_F(Merge, ResultsKeepTheValueAtRandomPoints) {
  // The samples mix sums, products and fractions with negated and compound bases such as -x and
  // x+1, where a lost sign or exponent would change the value.
  const char* texts[] = {
      "3*x+x^2+5*x",        "-(2*x+3*x^2-x)",      "1.5*x*x-x*x+x", "x*x^2*(x+1)",
      "(x+1)*(-x)*(x+1)^2", "(-x)*x^3*(-x)",       "x^3*(-(x^2))",  "(x^5*(x+1))/(x^2*3)",
      "(2*x*x)/(x*(x+3))",  "((x+1)^3*x)/(x+1)^2", "x/x^3",         "(x^2*x)/(x^2*x)",
  };
  testing::expectValuesKept(kAll, texts, 4242, 3, te.cx);
}

}  // namespace
}  // namespace quillo

// Reducing a product equal to 0 to its factors and applying the inverse
// function: the results, the recorded forms and the indexed branches.
#include "engine/equations/branches.h"

#include <gtest/gtest.h>

#include "engine/rules/step.h"
#include "tests/engine/algebra/rule_support.h"
#include "tests/engine/term/term_dump.h"

namespace quillo {
namespace {

using testing::dump;
using testing::read;
using testing::RuleFns;

constexpr RuleFns kReduceToFactors{"SolveEqReduceToFactors", conditionSolveEqReduceToFactors,
                                   actionSolveEqReduceToFactors};
constexpr RuleFns kApplyUF{"SolveEqApplyUF", conditionSolveEqApplyUF, actionSolveEqApplyUF};

struct Case {
  const char* input;
  const char* result;  // nullptr: the condition does not hold
};

TEST(Branches, TheWordTable) {
  testing::TestEngine e;
  const RuleFns expected[] = {kReduceToFactors, kApplyUF};
  testing::expectWordTable(kBranchWords, expected, e.cx);
}

TEST(Branches, AProductEqualToZeroBecomesOneEquationPerFactor) {
  const Case cases[] = {
      {"x*(x+4)=0", "x=0_x+4=0"},
      {"x^2=0", "x=0"},
      {"(x-1)^3=0", "x-1=0"},
      // a constant factor gives no equation, a repeated one gives one
      {"2*x*(x-3)=0", "x=0_x-3=0"},
      {"(x+1)*(x-2)*(x+1)=0", "x+1=0_x-2=0"},
      {"(x+1)^2*(x-2)=0", "x+1=0_x-2=0"},
      // the sign of a factor goes with it
      {"(-x+1)*(x-2)=0", "-x+1=0_x-2=0"},
      // not reduced: a root, a negative power, another right side, a sum
      {"x^(1/2)=0", nullptr},
      {"x^(-2)=0", nullptr},
      {"x*(x+4)=1", nullptr},
      {"x*(x+4)+1=0", nullptr},
      // no factor holds the unknown: no branch at all
      {"3*2^x=0", nullptr},
  };
  for (const Case& c : cases) testing::expectRule(kReduceToFactors, c.input, c.result);
}

TEST(Branches, TheInverseFunctionOnBothSides) {
  const Case cases[] = {
      {"x^2=4", "x1=2_x2=-2"},
      {"(x+2)^2=1", "x1+2=1_x2+2=-1"},
      // an odd exponent has one branch, an even one two
      {"x^3=8", "x=8^(1/3)"},
      // (-27)^(1/3) is undefined here: the odd root of a negative side
      {"x^3=-27", "x=-27^(1/3)"},
      {"x^4=16", "x1=16^(1/4)_x2=-16^(1/4)"},
      {"x^(-2)=4", "x1=1/4^(1/2)_x2=-1/4^(1/2)"},
      {"2^x=8", "x*#ln(2)=#ln(8)"},
      {"e^x=5", "x=#ln(5)"},
      {"#sq(x)=3", "x=9"},
      {"#sq(x+1)=-2", "x+1=4"},
      {"#ln(x)=2", "x=e^2"},
      {"#lg(x)=2", "x=100"},
      // not applied: a sum, a negative left side, the unknown on the right,
      // something to move (a constant left side)
      {"x^2+1=5", nullptr},
      {"-x^2=4", nullptr},
      {"x^2=x", nullptr},
      {"2^3=5", nullptr},
      {"x*2=4", nullptr},
  };
  for (const Case& c : cases) testing::expectRule(kApplyUF, c.input, c.result);
}

struct Recorded {
  const char* input;
  const char* shown;      // the side step's form
  const char* highlight;  // the highlighted part of the shown form
  const char* beforeSimplifying;
};

// The side step shows the inverse function applied to the whole left side
// with the part that remains highlighted; the step then records the new
// equation before and after simplifying.
TEST(Branches, TheInverseFunctionIsShownBeforeItIsApplied) {
  const Recorded cases[] = {
      {"x^2=4", "#sq(x^2)=#sq(4)", "x", "x1=#sq(4)_x2=-#sq(4)"},
      {"(x+2)^2=1", "#sq((x+2)^2)=#sq(1)", "x+2", "x1+2=#sq(1)_x2+2=-#sq(1)"},
      {"x^3=8", "(x^3)^(1/3)=8^(1/3)", "x", "x=8^(1/3)"},
      {"2^x=8", "#ln(2^x)=#ln(8)", "2^x", "#ln(2)*x=#ln(8)"},
      {"#sq(x)=3", "(#sq(x))^2=3^2", "x", "x=3^2"},
      {"#ln(x)=2", "e^(#ln(x))=e^2", "x", "x=e^2"},
      {"#lg(x)=2", "10^(#lg(x))=10^2", "x", "x=10^2"},
  };
  for (const Recorded& c : cases) {
    testing::TestEngine e;
    TermPtr t = read(c.input);
    StepPtr step = Step::initStep(*t, "SE_APPLY_U_FKT", false, false, e.engine.random);
    ASSERT_TRUE(conditionSolveEqApplyUF(*t, 1, e.cx)) << c.input;
    TermPtr result = actionSolveEqApplyUF(*t, step.get(), e.cx);
    ASSERT_TRUE(result) << c.input;
    ASSERT_GE(step->subSteps.size(), 3u) << c.input;
    const Step* side = std::get_if<StepPtr>(&step->subSteps[1])->get();
    ASSERT_TRUE(side) << c.input;
    EXPECT_EQ(side->choice, "SE_APPLY_U_FKT");
    EXPECT_EQ(side->startTermNr, 123456);
    EXPECT_TRUE(side->contextChange);
    EXPECT_FALSE(side->show);
    Term* shown = side->getFirstTerm();
    EXPECT_EQ(shown->termToText(), c.shown) << c.input;
    // the highlighted node
    std::vector<const Term*> high;
    std::vector<const Term*> todo{shown};
    while (!todo.empty()) {
      const Term* n = todo.back();
      todo.pop_back();
      if (n->_highlight) high.push_back(n);
      for (const TermPtr& o : n->_operands) todo.push_back(o.get());
    }
    ASSERT_EQ(high.size(), 1u) << c.input;
    TermPtr part = high[0]->copyTerm();
    part->resetHigh();
    EXPECT_EQ(part->termToText(), c.highlight) << c.input;
    const TermPtr* first = std::get_if<TermPtr>(&step->subSteps[2]);
    ASSERT_TRUE(first) << c.input;
    EXPECT_EQ((*first)->termToText(), c.beforeSimplifying) << c.input;
    EXPECT_EQ(step->getLastTerm()->termToText(), result->termToText()) << c.input;
  }
}

TEST(Branches, EveryOccurrenceOfTheUnknownTakesTheSameIndex) {
  TermPtr t = read("x^2+x*y=x");
  const TermPtr index = Term::initVariable("1", 1);
  setUnknownIndex(*t, index, "x");
  EXPECT_EQ(t->termToText(), "x1^2+x1*y=x1");
  EXPECT_EQ(dump(*t->right()), "v:x[1]");
  EXPECT_EQ(t->right()->first().get(), index.get());
  EXPECT_EQ(t->left()->first()->basis()->first().get(), index.get());
  EXPECT_TRUE(t->containsX("x")) << "the indexed unknown is still the unknown";
  EXPECT_EQ(dump(*t->left()->second()), "(* v:x[1] v:y)") << "other variables take no index";
}

// Each branch keeps the solutions of the equation it came from: the values
// of the original left side at the branch's solutions equal the right side.
TEST(Branches, TheBranchesKeepTheSolutions) {
  const struct {
    const char* input;
    std::vector<double> solutions;
  } cases[] = {
      {"x^2=4", {2, -2}},
      {"(x+2)^2=1", {-1, -3}},
      {"x^4=16", {2, -2}},
      {"x^3=8", {2}},
  };
  for (const auto& c : cases) {
    testing::TestEngine e;
    TermPtr t = read(c.input);
    TermPtr r = actionSolveEqApplyUF(*t, nullptr, e.cx);
    const TermList members = r->getStandardTerms(false);
    ASSERT_EQ(members.size(), c.solutions.size()) << c.input;
    for (size_t i = 0; i < members.size(); ++i) {
      TermPtr m = members[i]->copyTerm();
      m->deleteDeepIndices();
      const double s = c.solutions[i];
      const std::optional<double> left = testing::valueAt(*m->left(), s);
      const std::optional<double> right = testing::valueAt(*m->right(), s);
      ASSERT_TRUE(left && right) << c.input;
      EXPECT_NEAR(*left, *right, 1e-9) << c.input << " member " << i;
    }
  }
}

}  // namespace
}  // namespace quillo

// The solution check: substituting into the start equation, the four
// outcomes, values that make the start equation undefined, differences that
// only rounding makes 0, and the queries on solved equations.
#include "engine/equations/probe.h"

#include <gtest/gtest.h>

#include "engine/rules/catalogue.h"
#include "engine/rules/driver.h"
#include "engine/rules/rule.h"
#include "engine/rules/step.h"
#include "tests/engine/algebra/rule_support.h"
#include "tests/engine/term/term_dump.h"

namespace quillo {
namespace {

using testing::read;

std::vector<std::string> textsOf(const Step& s) {
  std::vector<std::string> texts;
  for (const Step::Element& e : s.subSteps)
    if (const std::string* t = std::get_if<std::string>(&e)) texts.push_back(*t);
  return texts;
}

struct Probed {
  TermPtr result;
  StepPtr step;
};

// The probe on `solved`, against `start`, as the driver runs it.
Probed probe(const char* start, const char* solved, EngineContext& cx) {
  if (start) setStartTerm(*read(start), cx);
  TermPtr t = read(solved);
  Probed p;
  p.step = Step::initStep(*t, "SOLVE_EQ", false, false, cx.random());
  EXPECT_TRUE(conditionSolveEqProbe(*t, 2, cx)) << solved;
  p.result = actionSolveEqProbe(*t, p.step.get(), cx);
  return p;
}

TEST(Probe, TheWordTable) {
  testing::TestEngine e;
  const testing::RuleFns expected[] = {{"SolveEqProbe", conditionSolveEqProbe, actionSolveEqProbe}};
  testing::expectWordTable(kProbeWords, expected, e.cx);
}

TEST(Probe, TheValueIsCheckedInTheStartEquation) {
  const struct {
    const char* start;
    const char* solved;
    const char* key;
  } cases[] = {
      {"x+1=3", "x=2", kOneSolution},
      {"x+1=3", "x=3", kNoLegalSolution},
      // squaring brought in a value the root does not take
      {"#sq(x)=-2", "x=4", kNoLegalSolution},
      {"#sq(x)=3", "x=9", kOneSolution},
      {"x^2=2", "x=#sq(2)", kOneSolution},
      {"x^2=2", "x=-#sq(2)", kOneSolution},
      {"2^x=8", "x=#ln(8)/#ln(2)", kOneSolution},
      {"x^3=8", "x=8^(1/3)", kOneSolution},
      {"x^2+4*x=-3", "x=-2+#sq(1)", kOneSolution},
      // the summands cancel at the other root: their size is taken with signs
      {"x^2-4*x+1=0", "x=(4-#sq(12))/2", kOneSolution},
      {"(x+1)/x=3", "x=1/2", kOneSolution},
      // an indexed branch is checked in the equation without the index
      {"x^2=4", "x1=-2", kOneSolution},
      {"x^2=4", "x2=3", kNoLegalSolution},
      // decimals of the input: their noise is no difference
      {"0.1*x=0.3", "x=3", kOneSolution},
      {"3*x=1", "x=1/3", kOneSolution},
      // the numbers pass 1e11 on the way (5^13*108), the values hold them
      {"5^13*x=108*5^3", "x=108/9765625", kOneSolution},
      {"5^13*x=108*5^3", "x=109/9765625", kNoLegalSolution},
      // exactly 2 = 2, though the doubles of the first summand leave 6e-11 over
      {"1000000*(1/3-1/5-2/15)*x+x=2", "x=2", kOneSolution},
      {"1000000*(1/3-1/5-2/15)*x+x=2", "x=3", kNoLegalSolution},
  };
  for (const auto& c : cases) {
    testing::TestEngine e;
    Probed p = probe(c.start, c.solved, e.cx);
    ASSERT_TRUE(p.result) << c.start << " " << c.solved;
    EXPECT_EQ(p.result->_eqProblem, c.key) << c.start << " " << c.solved;
    EXPECT_EQ(p.result->termToText(), read(c.solved)->termToText()) << "the equation stays";
    const Step* d = p.step->getLastStep();
    ASSERT_TRUE(d) << c.start << " " << c.solved;
    EXPECT_EQ(d->choice, "SE_PROBE");
    EXPECT_TRUE(d->show);
    EXPECT_EQ(d->startTermNr, 0);
    const std::string note = c.key == kOneSolution ? kProbeOk : kNoLegalSolution;
    EXPECT_EQ(textsOf(*d), std::vector<std::string>{note}) << c.start << " " << c.solved;
  }
}

TEST(Probe, TheStepShowsTheStartEquationWithTheValue) {
  testing::TestEngine e;
  Probed p = probe("x+1=3", "x=2", e.cx);
  const Step* d = p.step->getLastStep();
  ASSERT_TRUE(d);
  Term* first = d->getFirstTerm();
  EXPECT_EQ(first->termToText(), "2+1=3");
  EXPECT_TRUE(first->left()->first()->_highlight) << "the value is highlighted";
  const Step* normalized = d->getLastStep();
  ASSERT_TRUE(normalized);
  EXPECT_EQ(normalized->choice, "NORMALIZE");
  EXPECT_EQ(normalized->getFirstTerm()->termToText(), "0=3-(2+1)");
  EXPECT_EQ(normalized->getLastTerm()->termToText(), "0=0");
}

// A value that makes a part of the start equation undefined is no solution,
// even where the parts cancel (1/0 - 1/0) or combine (ln(-2)+ln(-3) = ln(6)).
TEST(Probe, AValueOutsideTheDomainIsNoSolution) {
  const struct {
    const char* start;
    const char* solved;
    const char* key;
  } cases[] = {
      {"x/(x-1)=1/(x-1)", "x=1", kNoLegalSolution},
      {"#ln(x)+#ln(x-1)=#ln(6)", "x=3", kOneSolution},
      {"#ln(x)+#ln(x-1)=#ln(6)", "x=-2", kNoLegalSolution},
      {"#lg(x-5)=#lg(5-x)", "x=5", kNoLegalSolution},
      {"#sq(x-3)+#sq(3-x)=0", "x=3", kOneSolution},
      {"#sq(x-4)=#sq(2-x)", "x=3", kNoLegalSolution},
      {"1/x^2=1/x^2", "x=0", kNoLegalSolution},
      {"x^(-2)*(x-1)=0", "x=0", kNoLegalSolution},
      {"x^(-2)*(x-1)=0", "x=1", kOneSolution},
      {"x^4=-16", "x=(-16)^(1/4)", kNoLegalSolution},
      {"(x+1)/(x^2-2)=1", "x=#sq(2)", kNoLegalSolution},
  };
  for (const auto& c : cases) {
    testing::TestEngine e;
    Probed p = probe(c.start, c.solved, e.cx);
    ASSERT_TRUE(p.result) << c.start << " " << c.solved;
    EXPECT_EQ(p.result->_eqProblem, c.key) << c.start << " " << c.solved;
    EXPECT_TRUE(p.result->isOK()) << "no error on the equation itself";
    EXPECT_EQ(e.engine.bugs.count(), 0u);
  }
}

// The rules merge 3*0.333333333333 into 1: that value misses 1/3 by 1e-12
// and must not be taken for a solution of 3*x = 1.
TEST(Probe, ADifferenceThatOnlyRoundingMakesZeroIsNoSolution) {
  const struct {
    const char* start;
    const char* solved;
  } cases[] = {
      {"3*x=1", "x=0.33"},           {"3*x=1", "x=0.333333333333"}, {"x^2=2", "x=1.41421356237"},
      {"x+1=1", "x=0.000000000001"}, {"2^x=8", "x=3.00000000001"},
  };
  for (const auto& c : cases) {
    testing::TestEngine e;
    Probed p = probe(c.start, c.solved, e.cx);
    ASSERT_TRUE(p.result) << c.start << " " << c.solved;
    EXPECT_EQ(p.result->_eqProblem, kNoLegalSolution) << c.start << " " << c.solved;
  }
}

TEST(Probe, AnEquationWithoutTheUnknownHasNoneOrEverySolution) {
  const struct {
    const char* equation;
    const char* key;
  } cases[] = {
      {"0=5", kNoSolution},
      {"0=0", kManySolutions},
      {"3=3", kManySolutions},
      {"0=-0", kManySolutions},
      {"π=3", kNoSolution},
      // equal in value though not in form
      {"2=#sq(4)", kManySolutions},
      // undefined on both sides alike
      {"0=1/(1-1)-1/(1-1)", kNoSolution},
  };
  for (const auto& c : cases) {
    testing::TestEngine e;
    Probed p = probe(nullptr, c.equation, e.cx);
    ASSERT_TRUE(p.result) << c.equation;
    EXPECT_EQ(p.result->_eqProblem, c.key) << c.equation;
    EXPECT_FALSE(p.step->getLastStep()) << "nothing is substituted";
  }
}

TEST(Probe, WhenTheProbeApplies) {
  const struct {
    const char* equation;
    bool applies;
  } cases[] = {
      {"x=2", true},
      {"x1=2", true},
      {"0=5", true},
      {"x=#sq(2)+1", true},
      // e and π are variable terms
      {"x=e^2", false},
      {"x=2*π", false},
      {"x=y", false},
      {"-x=3", false},
      {"2*x=4", false},
      {"x+1=3", false},
      // another variable left over says nothing about x
      {"y=5", false},
      {"x=1/0", false},
      // x=1=2 reads as x=(1=2), no value for x
      {"x=1=2", false},
  };
  for (const auto& c : cases) {
    testing::TestEngine e;
    TermPtr t = read(c.equation);
    t->checkMathDeep("x");
    EXPECT_EQ(conditionSolveEqProbe(*t, 2, e.cx), c.applies) << c.equation;
  }
  testing::TestEngine e;
  TermPtr marked = read("x=2");
  marked->_eqProblem = kOneSolution;
  EXPECT_FALSE(conditionSolveEqProbe(*marked, 2, e.cx)) << "probed already";
  EXPECT_FALSE(conditionSolveEqProbe(*read("x+1"), 2, e.cx)) << "no equation";
}

// The rule applies once: its outcome ends its condition. Without a start
// term (a document that is already solved) the equation is its own start.
TEST(Probe, TheRuleProbesOnce) {
  testing::TestEngine e;
  const RulePtr rule = getRule("SE_PROBE");
  ASSERT_TRUE(rule);
  TermPtr t = read("x=2");
  StepPtr step = Step::initStep(*t, "SOLVE_EQ", false, false, e.engine.random);
  EXPECT_TRUE(transformTerm(*t, *rule, step.get(), 0, false, true, e.cx));
  EXPECT_EQ(t->_eqProblem, kOneSolution);
  EXPECT_FALSE(transformTerm(*t, *rule, step.get(), 0, false, true, e.cx));
  EXPECT_EQ(t->_eqProblem, kOneSolution);
}

// The branches of x^2 = 4 are probed one by one against x^2 = 4; 0 = 5
// left after the unknown cancelled is no solution.
TEST(Probe, EachBranchIsProbedOnItsOwn) {
  RulePtr solve =
      Rule::initRule("TEST_SOLVE", "TS", 1, {kRuleMultiple}, {}, std::nullopt, std::nullopt, 9);
  for (const char* name : {"N_SIGN", "SE_REDUCE_TO_FACTORS", "SE_APPLY_U_FKT", "SE_PROBE"})
    solve->subRules.push_back(getRule(name));
  const struct {
    const char* input;
    const char* result;
    std::vector<std::string> keys;
  } cases[] = {
      {"x^2=4", "x1=2_x2=-2", {kOneSolution, kOneSolution}},
      {"x^4=16", "x1=16^(1/4)_x2=-16^(1/4)", {kOneSolution, kOneSolution}},
      {"x^3=8", "x=8^(1/3)", {kOneSolution}},
      // the real cube root of -27 was lost as an undefined power
      {"x^3=-27", "x=-27^(1/3)", {kOneSolution}},
      {"#sq(x)=-2", "x=4", {kNoLegalSolution}},
      {"#sq(x)=3", "x=9", {kOneSolution}},
      {"#lg(x)=2", "x=100", {kOneSolution}},
      {"#ln(x)=2", "x=e^2", {""}},
      {"x^2*(x-1)=0", "x=0_x-1=0", {kOneSolution, ""}},
      {"x=y", "x=y", {""}},
  };
  for (const auto& c : cases) {
    testing::TestEngine e;
    TermPtr t = read(c.input);
    StepPtr step = Step::initStep(*t, "GROUP_STEP", true, true, e.engine.random);
    transformTerm(*t, *solve, step.get(), 0, false, true, e.cx);
    EXPECT_EQ(t->termToText(), c.result) << c.input;
    const TermList members = t->getStandardTerms(false);
    ASSERT_EQ(members.size(), c.keys.size()) << c.input;
    for (size_t i = 0; i < members.size(); ++i)
      EXPECT_EQ(members[i]->_eqProblem, c.keys[i]) << c.input << " member " << i;
    EXPECT_EQ(e.engine.bugs.count(), 0u) << c.input;
  }
}

// The values of a solved system against the system it started from: fractions and powers of
// integers, decimals and roots, numbers beyond a common denominator's reach, and values that
// miss by little.
TEST(Probe, TheValuesOfASystemAgainstItsStart) {
  const struct {
    const char* start;
    const char* solved;
    bool fits;
  } cases[] = {
      {"2*x+4*y=5_3*x-2*y=1", "x=7/8_y=13/16", true},
      {"2*x+4*y=5_3*x-2*y=1", "x=7/8_y=13/15", false},
      {"x+y+z=1_x-y=1/2_y-z=1/3", "x=7/9_y=5/18_z=-1/18", true},
      {"x^2+y^(-1)=5_x-y=1", "x=2_y=1", true},
      {"x^2+y^(-1)=5_x-y=1", "x=2_y=-1", false},
      {"0.5*x+1.5*y=5_x+y=6", "x=2/0.5_y=2", true},
      {"0.5*x+1.5*y=5_x+y=6", "x=2/0.5_y=2.5", false},
      {"0.25*x+0.75*y=1_x-y=0", "x=1_y=1", true},
      {"1.2*x-0.4*y=2_x+y=3", "x=3.84/1.92_y=1.6/1.6", true},
      {"#sq(x)=-y-3_y=-4", "x=1_y=-4", true},
      {"#sq(x)=-y-3_y=-2", "x=1_y=-2", false},
      {"99991*x=1_99989*y=1", "x=1/99991_y=1/99989", true},
      {"99991*x=1_99989*y=1", "x=1/99991_y=1/99991", false},
      {"3*x=1_y=x", "x=0.333333333333_y=0.333333333333", false},
      {"1000000*(1/3-1/5-2/15)*x+x+y=3_x-y=1", "x=2_y=1", true},
      // not solved down to numbers: nothing to decide
      {"x+y=3_x-y=1", "x=-y+3_y=1", true},
      {"x+y=3_x-y=1", "x=#sq(y)_y=1", true},
      {"x+y=3_x-y=1", "x=2_y=#si(x)", true},
      // π is a number, and so are values that hold it
      {"x+y=3_x-y=1", "x=π_y=1", false},
      {"x+y=3_x-y=1", "x=2_y=#ln(e)", true},
      // the placeholder of unfinished input is no variable of a value
      {"x+y=3_x-y=1", "x=▯_y=1", false},
      {"x+y=3_x-y=1", "x=2*▯_y=1", false},
  };
  for (const auto& c : cases) {
    testing::TestEngine e;
    EXPECT_EQ(systemValuesFit(*read(c.start), *read(c.solved), e.cx), c.fits)
        << c.start << " " << c.solved;
    EXPECT_EQ(e.engine.bugs.count(), 0u) << c.start << " " << c.solved;
  }
}

TEST(Probe, ReplacingAVariable) {
  const struct {
    const char* term;
    const char* name;
    const char* by;
    const char* result;
  } cases[] = {
      {"x+2*x=3", "x", "5", "5+2*5=3"},
      {"-x+y", "x", "-3", "3+y"},
      {"x^2", "x", "a+1", "(a+1)^2"},
      {"y+1", "x", "2", "y+1"},
  };
  for (const auto& c : cases) {
    TermPtr t = read(c.term);
    Term& r = replaceVariable(*t, c.name, *read(c.by));
    EXPECT_EQ(&r, t.get());
    EXPECT_EQ(t->termToText(), c.result) << c.term;
  }
  TermPtr indexed = read("x+1");
  indexed->first()->insert(Term::initVariable("1", 1));
  replaceVariable(*indexed, "x", *read("4"));
  EXPECT_EQ(testing::dump(*indexed->first()), "i:4") << "the index goes with the variable";
  EXPECT_TRUE(indexed->first()->_highlight);
  EXPECT_FALSE(indexed->containsVariable("x")) << "the dependency cache was cleared";
}

TEST(Probe, SolvedEquations) {
  const struct {
    const char* equation;
    bool solved;
  } cases[] = {
      {"x=2", true},    {"x=2*y+1", true}, {"x=2*x", false}, {"-x=2", false},
      {"2*x=4", false}, {"2=x", false},    {"x1=2", true},
  };
  for (const auto& c : cases) EXPECT_EQ(isSolved(*read(c.equation)), c.solved) << c.equation;

  const struct {
    const char* system;
    const char* single;  // nullptr: none
  } systems[] = {
      {"x+y=3_2*x=4_y=1", "2*x=4"},
      {"x=2_y=1", nullptr},
      {"x+y=3_x-y=1", nullptr},
      {"y=1_x=2*x+1", "x=2*x+1"},
  };
  for (const auto& c : systems) {
    TermPtr s = read(c.system);
    TermPtr single = getSolveSingle(*s);
    if (!c.single) {
      EXPECT_FALSE(single) << c.system;
      continue;
    }
    ASSERT_TRUE(single) << c.system;
    EXPECT_EQ(single->termToText(), c.single) << c.system;
  }
}

}  // namespace
}  // namespace quillo

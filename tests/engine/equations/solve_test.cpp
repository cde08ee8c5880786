// The solving strategies: which of them an equation calls for, the forms
// each records on the way, the equation they end with, and that every
// recorded equation still holds at the start equation's solutions.
#include "engine/equations/solve.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/rules/driver.h"
#include "engine/rules/model.h"
#include "engine/rules/rule.h"
#include "engine/rules/step.h"
#include "tests/engine/algebra/rule_support.h"
#include "tests/engine/rules/test_engine.h"
#include "tests/engine/term/term_dump.h"

namespace quillo {
namespace {

using testing::read;
using testing::RuleFns;
using testing::TestEngine;
using testing::valueAt;

constexpr RuleFns kStrategies[] = {
    {"SolveEqCrossMultiply", conditionSolveEqCrossMultiply, actionSolveEqCrossMultiply},
    {"SolveEqReduceFractions", conditionSolveEqReduceFractions, actionSolveEqReduceFractions},
    {"SolveEqSeparate", conditionSolveEqSeparate, actionSolveEqSeparate},
    {"SolveEqFactorize", conditionSolveEqFactorize, actionSolveEqFactorize},
    {"SolveEqExpand", conditionSolveEqExpand, actionSolveEqExpand},
    {"SolveEqGroup", conditionSolveEqGroup, actionSolveEqGroup},
    {"SolveEqNorm", conditionSolveEqNorm, actionSolveEqNorm},
    {"SolveEqCompleteSquare", conditionSolveEqCompleteSquare, actionSolveEqCompleteSquare},
};

// The strategies that split an equation into branches, and the probe, end
// a solution; without them the tables below show where these strategies
// hand over.
const std::set<std::string> kBranchesAndProbe = {"SE_REDUCE_TO_FACTORS", "SE_APPLY_U_FKT",
                                                 "SE_PROBE"};

RulePtr strategiesOnly() {
  const RulePtr full = ruleCatalogue().getRule("SOLVE_EQ");
  RulePtr rule =
      Rule::initRule("SOLVE_EQ", "SE", 1, {kRuleMultiple}, {}, "IsEquation", std::nullopt, 9);
  for (const RulePtr& sub : full->subRules)
    if (!kBranchesAndProbe.count(sub->name)) rule->subRules.push_back(sub);
  return rule;
}

struct Solution {
  TermPtr result;
  std::vector<std::string> strategies;  // the steps directly under SOLVE_EQ
  std::vector<TermPtr> forms;           // every recorded term, in order
};

void collect(const Step& s, bool top, Solution& run) {
  for (const Step::Element& e : s.subSteps) {
    if (const TermPtr* t = std::get_if<TermPtr>(&e)) run.forms.push_back(*t);
    if (const StepPtr* sub = std::get_if<StepPtr>(&e)) {
      const bool solve = (*sub)->choice == "SOLVE_EQ";
      if (top && !solve) run.strategies.push_back((*sub)->choice);
      collect(**sub, solve, run);
    }
  }
}

Solution solve(const char* text) {
  TestEngine te;
  Solution run;
  run.result = read(text);
  StepPtr root = Step::initStep(*run.result, "GROUP_STEP", true, true, te.engine.random);
  te.engine.bugs.reset();
  transformTerm(*run.result, *strategiesOnly(), root.get(), 0, false, true, te.cx);
  EXPECT_EQ(te.engine.bugs.count(), 0u) << text << "\n" << te.engine.bugs.text().value_or("");
  collect(*root, true, run);
  return run;
}

// Whether both sides agree at x, relative to their size.
bool holdsAt(const Term& eq, double x) {
  const std::optional<double> l = valueAt(*eq.left(), x);
  const std::optional<double> r = valueAt(*eq.right(), x);
  if (!l || !r) return false;
  return std::fabs(*l - *r) <= 1e-9 * std::max({1.0, std::fabs(*l), std::fabs(*r)});
}

// Every recorded equation (every form shown on the way) keeps the solutions.
void expectSolutionsKept(const char* text, const Solution& run, const std::vector<double>& roots) {
  TermPtr start = read(text);
  for (double x : roots) {
    ASSERT_TRUE(holdsAt(*start, x)) << text << ": " << x << " is no solution of the case";
    EXPECT_TRUE(holdsAt(*run.result, x))
        << text << " -> " << run.result->termToText() << " at " << x;
    for (const TermPtr& f : run.forms) {
      if (!f->isEquation()) continue;
      EXPECT_TRUE(holdsAt(*f, x)) << text << ": recorded " << f->termToText() << " at " << x;
    }
  }
}

// Whether `expected` occurs in `forms` in this order.
bool recordsInOrder(const std::vector<TermPtr>& forms, const std::vector<std::string>& expected) {
  size_t next = 0;
  for (const TermPtr& f : forms)
    if (next < expected.size() && f->termToText() == expected[next]) ++next;
  return next == expected.size();
}

std::string texts(const std::vector<TermPtr>& forms) {
  std::string out;
  for (const TermPtr& f : forms) out += "\n  " + f->termToText();
  return out;
}

TEST(SolveWords, EveryExampleCallsForItsWord) {
  TestEngine te;
  EXPECT_TRUE(conditionIsEquation(*read("x=1"), 1, te.cx));
  EXPECT_FALSE(conditionIsEquation(*read("x+1"), 1, te.cx));
  EXPECT_FALSE(conditionIsEquation(*read("x=1_x=2"), 1, te.cx)) << "a system is no equation";
  EXPECT_FALSE(conditionIsEquation(*read("x=1=2"), 1, te.cx)) << "a chain is no equation";
  testing::expectWordTable(std::span(kSolveWords).subspan(1), kStrategies, te.cx);
}

// The exclusions make the strategies follow one another: each equation
// calls for exactly these (in catalogue order the first of them applies).
TEST(SolveWords, WhichStrategiesAnEquationCallsFor) {
  const struct {
    const char* text;
    std::vector<std::string> words;
  } cases[] = {
      {"(x+1)/x=x", {"SolveEqCrossMultiply"}},  // something to move, but the fraction first
      {"x=1/(x+1)", {"SolveEqCrossMultiply"}},
      {"1/x+1/(x+1)=1", {"SolveEqReduceFractions"}},
      {"1/x+2=x", {"SolveEqReduceFractions", "SolveEqSeparate"}},
      {"2*x+3=x+5", {"SolveEqSeparate"}},
      {"x^2+4*x+3=0", {"SolveEqSeparate"}},
      // The common factor before completing the square, by catalogue order.
      {"x^2+4*x=0", {"SolveEqFactorize", "SolveEqCompleteSquare"}},
      {"(x+1)*(x-2)=3", {"SolveEqExpand"}},
      // Far too many factors to multiply out: the factors alone would take minutes.
      {"x*(20-x^x)^531441=3", {}},
      // A product equal to 0 is reduced to its factors instead.
      {"(x+1)*(x-2)=0", {}},
      // The inverse function undoes a power before anything is multiplied out.
      {"(x+1)^2=4", {}},
      {"x^2+2*x+3*x=1", {"SolveEqGroup"}},
      {"2*x^2+x+3*x=1", {"SolveEqGroup"}},
      {"2*x^2+4*x=6", {"SolveEqNorm"}},
      {"-x=3", {"SolveEqNorm"}},
      {"x^2+4*x=-3", {"SolveEqCompleteSquare"}},
      {"x=5", {}},
      {"#sq(x)+#sq(x)=2", {}},
      {"x+1", {}},
  };
  TestEngine te;
  for (const auto& c : cases) {
    TermPtr t = read(c.text);
    std::vector<std::string> holding;
    for (const RuleFns& s : kStrategies)
      if (s.condition(*t, 1, te.cx)) holding.push_back(s.name);
    EXPECT_EQ(holding, c.words) << c.text;
  }
}

struct SolveCase {
  const char* text;
  std::vector<std::string> strategies;
  std::vector<std::string> forms;  // recorded in this order, among others
  const char* result;
  std::vector<double> roots;
};

TEST(SolveEq, TheStrategiesInTurn) {
  const double r5 = std::sqrt(5.0);
  const double r21 = std::sqrt(21.0);
  const double r29 = std::sqrt(29.0);
  const SolveCase cases[] = {
      {"2*x+3=x+5", {"SE_SEPARATE"}, {"2*x+3-3-x=x+5-3-x", "x=2"}, "x=2", {2}},
      {"(x+1)/x=3",
       {"SE_CROSS_MULTIPLY", "SE_SEPARATE", "SE_NORM"},
       {"(x+1)/x*x=3*x", "x+1=3*x", "x+1-1-3*x=3*x-1-3*x", "-2*x=-1", "(-2*x)*(-1/2)=(-1)*(-1/2)"},
       "x=1/2",
       {0.5}},
      {"1/x+1/(x+1)=1",
       {"SE_REDUCE_FRACTIONS", "SE_CROSS_MULTIPLY", "SE_SEPARATE", "SE_EXPAND", "SE_NORM",
        "SE_COMPLETE_SQUARE"},
       {"(x+1+x)/(x*(x+1))=1", "2*x+1=x*(x+1)", "2*x-x*(x+1)=-1", "-x^2+x=-1", "x^2-x=1"},
       "(x-1/2)^2=5/4",
       {(1 + r5) / 2, (1 - r5) / 2}},
      {"x^2+4*x=0", {"SE_FACTORIZE"}, {"x*(x+4)=0"}, "x*(x+4)=0", {0, -4}},
      {"x^2+4*x=-3",
       {"SE_COMPLETE_SQUARE"},
       {"x^2+4*x+(4/2)^2=-3+(4/2)^2", "(x+2)^2=1"},
       "(x+2)^2=1",
       {-1, -3}},
      {"2*x^2+4*x=6",
       {"SE_NORM", "SE_COMPLETE_SQUARE"},
       {"2*x^2*1/2+4*x*1/2=6*1/2", "x^2+2*x=3", "x^2+2*x+(2/2)^2=3+(2/2)^2"},
       "(x+1)^2=4",
       {1, -3}},
      {"(x+1)*(x-2)=3",
       {"SE_EXPAND", "SE_SEPARATE", "SE_COMPLETE_SQUARE"},
       {"x^2-x-2=3", "x^2-x=5"},
       "(x-1/2)^2=21/4",
       {(1 + r21) / 2, (1 - r21) / 2}},
      {"(x+1)*(x-2)=0", {}, {}, "(x+1)*(x-2)=0", {-1, 2}},
      {"x^2+2*x+3*x=1",
       {"SE_GROUP", "SE_COMPLETE_SQUARE"},
       {"x^2+2*x+3*x", "x^2+5*x", "x^2+5*x=1"},
       "(x+5/2)^2=29/4",
       {(-5 + r29) / 2, (-5 - r29) / 2}},
      // Moving the right side over leaves 0 there: the common factor comes
      // next, and what it leaves inside is multiplied out.
      {"2*(x+3)=4*(x-1)",
       {"SE_SEPARATE", "SE_FACTORIZE", "SE_EXPAND"},
       {"2*(x+3)-4*(x-1)=0", "2*(-2*(x-1)+x+3)=0"},
       "2*(-x+5)=0",
       {5}},
      {"-(x+3)=5", {"N_SIGN", "SE_SEPARATE", "SE_NORM"}, {"-x-3=5", "-x=8"}, "x=-8", {-8}},
      {"3*x+2=5*x-4", {"SE_SEPARATE", "SE_NORM"}, {"-2*x=-6"}, "x=3", {3}},
      {"x/3+x/4=7", {"SE_GROUP", "SE_CROSS_MULTIPLY", "SE_NORM"}, {}, "x=12", {12}},
      {"(x+1)/2=(x-1)/3",
       {"SE_CROSS_MULTIPLY", "SE_SEPARATE", "SE_EXPAND", "SE_SEPARATE"},
       {},
       "x=-5",
       {-5}},
      {"x*(x+1)=x^2",
       {"SE_SEPARATE", "SE_FACTORIZE"},
       {"x*(x+1)-x^2=x^2-x^2", "-x^2+x*(x+1)=0"},
       "x=0",
       {0}},
      {"3=x", {"SE_SEPARATE", "SE_NORM"}, {"-x=-3"}, "x=3", {3}},
      {"x^2=4*x-3", {"SE_SEPARATE", "SE_COMPLETE_SQUARE"}, {"x^2-4*x=-3"}, "(x-2)^2=1", {1, 3}},
  };
  for (const SolveCase& c : cases) {
    const Solution run = solve(c.text);
    EXPECT_EQ(run.result->termToText(), c.result) << c.text;
    EXPECT_EQ(run.strategies, c.strategies) << c.text;
    EXPECT_TRUE(recordsInOrder(run.forms, c.forms)) << c.text << texts(run.forms);
    EXPECT_FALSE(run.result->isDeepHighlight()) << c.text;
    expectSolutionsKept(c.text, run, c.roots);
  }
}

// A side with sign -1 counts its sign in what leaves it: moving 3 out of
// -(x+3) brings +3 to the other side. Within SOLVE_EQ the sign rules come
// first; a strategy chosen on its own meets such a side as typed.
TEST(SolveEq, ASideWithSignMinusKeepsItsValue) {
  const struct {
    RuleFns rule;
    const char* text;
    const char* result;
    double root;
  } cases[] = {
      {kStrategies[2], "-(x+3)=x", "-2*x=3", -1.5},
      {kStrategies[2], "x+1=-(x-3)", "2*x=2", 1},
      {kStrategies[2], "-(x-3)=-(2*x+1)", "x=-4", -4},
      {kStrategies[5], "-(x^2+2*x+3*x)=-6", "-(x^2+5*x)=-6", 1},
  };
  for (const auto& c : cases) {
    testing::expectRule(c.rule, c.text, c.result);
    TestEngine te;
    TermPtr t = read(c.text);
    ASSERT_TRUE(holdsAt(*t, c.root)) << c.text;
    TermPtr r = c.rule.action(*t, nullptr, te.cx);
    EXPECT_TRUE(holdsAt(*r, c.root)) << c.text << " -> " << r->termToText();
  }
}

// The coefficient -(2a+1) became the denominator -2a-1, which no longer
// cancelled against 2a+1; cross-multiplying undid the division and the two
// took turns until the time ran out.
TEST(SolveEq, NormingByASumCoefficientEnds) {
  const Solution run = solve("-x-a*x*2=-3");
  EXPECT_EQ(run.result->termToText(), "x=3/(2*a+1)");
  EXPECT_EQ(run.strategies, (std::vector<std::string>{"SE_GROUP", "SE_NORM"}));
  EXPECT_EQ(solve("-(2*a+1)*x=-3").result->termToText(), "x=3/(2*a+1)");
}

std::string lastText(const Step& s) {
  if (s.subSteps.empty()) return "";
  const std::string* t = std::get_if<std::string>(&s.subSteps.back());
  return t ? *t : "";
}

// The final member of the document's last form.
TermPtr finalMember(const Model& m) {
  Term* last = m.getLastSystem();
  if (!last) return nullptr;
  return last->isSystem() && last->opCount() == 1 ? last->first() : TermPtr(last);
}

// Linear equations need no branches: SOLVE_EQ, as a document applies it,
// ends at x = value, which satisfies the equation typed.
TEST(SolveEq, LinearEquationsEndToEnd) {
  const struct {
    const char* text;
    const char* result;
    double root;
  } cases[] = {
      {"2*x+3=x+5", "x=2", 2},
      {"3*x+2=5*x-4", "x=3", 3},
      {"-(x+3)=5", "x=-8", -8},
      {"x/3+x/4=7", "x=12", 12},
      {"(x+1)/2=(x-1)/3", "x=-5", -5},
      {"(x+1)/x=3", "x=1/2", 0.5},
      {"x*(x+1)=x^2", "x=0", 0},
      {"-x=3", "x=-3", -3},
      {"3=x", "x=3", 3},
      {"5*x-3=2*x+9", "x=4", 4},
      {"x/(x^2+1)=0", "x=0", 0},
      {"(x-2)*(x+2)=x^2+x", "x=-4", -4},
  };
  for (const auto& c : cases) {
    TestEngine te;
    ModelPtr m = Model::initModel(te.engine, read(c.text));
    ASSERT_TRUE(m->prop(te.engine, "SOLVE_EQ")) << c.text;
    EXPECT_EQ(te.engine.bugs.count(), 0u) << c.text;
    EXPECT_EQ(lastText(*m->step).rfind("INFO_TIME__", 0), 0u) << c.text;
    TermPtr last = finalMember(*m);
    ASSERT_TRUE(last) << c.text;
    EXPECT_EQ(last->termToText(), c.result) << c.text;
    // The probe may confirm the value; nothing else may mark it.
    EXPECT_TRUE(last->_eqProblem.empty() || last->_eqProblem == "PROBLEM_ONE_SOLUTION")
        << c.text << ": " << last->_eqProblem;
    const std::optional<double> value = valueAt(*last->right(), c.root);
    ASSERT_TRUE(value) << c.text;
    EXPECT_NEAR(*value, c.root, 1e-12) << c.text;
    EXPECT_TRUE(holdsAt(*read(c.text), *value)) << c.text;
  }
}

// A time-out may strike at any reading of the clock, inside any strategy:
// the application then ends with the notice and keeps no partial steps, and
// the document still solves the equation afterwards.
TEST(SolveEq, ATimeOutAnywhereLeavesTheDocumentWhole) {
  const char* texts[] = {"1/x+1/(x+1)=1", "(x+1)*(x-2)=3", "2*x^2+4*x=6", "x^2+2*x+3*x=1",
                         "2*(x+3)=4*(x-1)"};
  for (const char* text : texts) {
    TestEngine te;
    const auto start = std::chrono::steady_clock::now();
    int reads = 0;
    int limit = -1;  // the reading after which the time is up; -1: never
    te.engine.time.setClock([&] {
      ++reads;
      return limit >= 0 && reads > limit ? start + std::chrono::seconds(20) : start;
    });
    ModelPtr m = Model::initModel(te.engine, read(text));
    reads = 0;
    m->prop(te.engine, "SOLVE_EQ");
    const std::string expected = finalMember(*m)->termToText();
    const int total = reads;
    ASSERT_GT(total, 3) << text;
    for (int k = 1; k < total; k += std::max(1, total / 25)) {
      ModelPtr cut = Model::initModel(te.engine, read(text));
      reads = 0;
      limit = k;
      cut->prop(te.engine, "SOLVE_EQ");
      const std::string notice = lastText(*cut->step);
      limit = -1;
      if (notice.rfind("INFO_TIMEOUT__", 0) == 0) {
        EXPECT_FALSE(cut->modelHasSteps()) << text << " cut at " << k;
        EXPECT_EQ(finalMember(*cut)->termToText(), read(text)->termToText()) << text;
      } else {
        EXPECT_EQ(finalMember(*cut)->termToText(), expected) << text << " cut at " << k;
      }
      cut->prop(te.engine, "SOLVE_EQ");
      EXPECT_EQ(finalMember(*cut)->termToText(), expected) << text << " after a cut at " << k;
    }
  }
}

// NORMALIZE of 1/0.3 + 1/4 does not end by itself, and completing the
// square asks it for x^2 + x = 1/0.3: the clock ends it with the notice.
TEST(SolveEq, AStrategyThatDoesNotEndIsCutOffByTheClock) {
  TestEngine te;
  auto now = std::chrono::steady_clock::now();
  te.engine.time.setClock([&now] {
    now += std::chrono::milliseconds(1);
    return now;
  });
  ModelPtr m = Model::initModel(te.engine, read("x^2+x=1/0.3"));
  m->prop(te.engine, "SOLVE_EQ");
  const std::string notice = lastText(*m->step);
  EXPECT_TRUE(notice.rfind("INFO_TIMEOUT__", 0) == 0 || notice.rfind("INFO_TIME__", 0) == 0)
      << notice;
  EXPECT_EQ(te.engine.bugs.count(), 0u);
}

}  // namespace
}  // namespace quillo

// Systems solved by substitution: which moves a system takes, the members it
// ends with and the problem codes they carry, the queries that choose the
// moves, and the unknown and start term the solver works with.
#include "engine/equations/systems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/equations/probe.h"
#include "engine/rules/driver.h"
#include "engine/rules/rule.h"
#include "engine/rules/step.h"
#include "engine/rules/timeout.h"
#include "tests/engine/rules/test_engine.h"
#include "tests/engine/term/term_dump.h"

namespace quillo {
namespace {

using testing::read;
using testing::TestEngine;

// The moves in the order they were made, read from the steps before they
// are cleaned up (which merges a move into its only sub-step).
void collectMoves(const Step& step, std::vector<std::string>& moves) {
  for (const Step::Element& e : step.subSteps) {
    const StepPtr* s = std::get_if<StepPtr>(&e);
    if (!s) continue;
    if ((*s)->choice.starts_with("SLES_")) {
      moves.push_back((*s)->choice);
    } else {
      collectMoves(**s, moves);
    }
  }
}

// "x=2" for a member without codes, "x=-y+1 PROBLEM_..." with them.
std::vector<std::string> membersOf(const Term& system) {
  std::vector<std::string> out;
  for (const TermPtr& m : system._operands) {
    std::string line = m->termToText();
    if (m->_errors)
      for (const std::string& code : m->_errors->codes) line += " " + code;
    out.push_back(line);
  }
  return out;
}

// The first term recorded in each step of that name, depth first.
void firstTermsOf(const Step& step, const std::string& name, std::vector<std::string>& out) {
  for (const Step::Element& e : step.subSteps) {
    const StepPtr* s = std::get_if<StepPtr>(&e);
    if (!s) continue;
    if ((*s)->choice == name) {
      for (const Step::Element& inner : (*s)->subSteps) {
        if (const TermPtr* t = std::get_if<TermPtr>(&inner)) {
          out.push_back((*t)->termToText());
          break;
        }
      }
    }
    firstTermsOf(**s, name, out);
  }
}

struct Moves {
  TermPtr system;
  std::vector<std::string> moves;
  size_t bugs = 0;
};

Moves solve(const char* text) {
  TestEngine te;
  Moves run;
  run.system = read(text);
  StepPtr root = Step::initStep(*run.system, "GROUP_STEP", true, true, te.engine.random);
  transformTerm(*run.system, *ruleCatalogue().getRule("SOLVE_LIN_EQ_SYS"), root.get(), 0, false,
                true, te.cx);
  collectMoves(*root, run.moves);
  run.bugs = te.engine.bugs.count();
  return run;
}

constexpr const char* kReduce = "SLES_REDUCE";
constexpr const char* kReplace = "SLES_REPLACE";
constexpr const char* kSingle = "SLES_SOLVE_SINGLE";
constexpr const char* kUnder = " PROBLEM_LGS_UNDER_DETERMINED";
constexpr const char* kOver = " PROBLEM_LGS_OVER_DETERMINED";
constexpr const char* kNoLgs = " PROBLEM_NO_LGS";

TEST(Systems, MovesAndMembers) {
  const struct {
    const char* system;
    std::vector<std::string> moves;
    std::vector<std::string> members;
  } cases[] = {
      {"x+y=3_x-y=1", {kReduce, kReplace, kSingle, kReplace}, {"x=2", "y=1"}},
      {"x=1_y=2", {}, {"x=1", "y=2"}},
      {"2*x=4_x+y=5", {kSingle, kReplace, kSingle}, {"x=2", "y=3"}},
      // a before b: the first reduction is solved for a
      {"a+b=1_a-b=0", {kReduce, kReplace, kSingle, kReplace}, {"a=1/2", "b=1/2"}},
      {"x/3+y/2=2_x-y=1", {kReduce, kReplace, kSingle, kReplace}, {"x=3", "y=2"}},
      {"x+y+z=6_x-y=0_x+z=4",
       {kReduce, kReplace, kSingle, kReplace, kSingle, kReplace},
       {"x=2", "z=2", "y=2"}},
      // dependent: one member holds for every value, the other keeps two variables
      {"x+y=2_x+y=2", {kReduce, kReplace}, {std::string("x=-y+2") + kUnder, "2=2"}},
      {"x=y+1_y=x-1", {kReplace, kSingle}, {std::string("x=y+1") + kUnder, "0=0"}},
      // equal in value though written apart: no contradiction
      {"0.5*x+y=1_x+2*y=2", {kReduce, kReplace}, {std::string("x=(-y+1)/0.5") + kUnder, "1/0.5=2"}},
      // contradictory
      {"x+y=1_x+y=2",
       {kReduce, kReplace},
       {std::string("x=-y+1") + kUnder, std::string("1=2") + kOver}},
      {"x=2_x=3", {kReplace}, {"x=2", std::string("2=3") + kOver}},
      {"x+y=3_x-y=1_x+2*y=5",
       {kReduce, kReplace, kSingle, kSingle, kReplace},
       {"x=2", "y=1", std::string("1=2") + kOver}},
      // not linear: solving split a member into branches
      {"x*y=2_x+y=3",
       {kReduce, kReplace, kSingle},
       {std::string("x=2/y") + kUnder, std::string("y1=2_y2=1") + kNoLgs}},
      // not linear: the solver cannot isolate the variable, and the member
      // ends with its code rather than standing there as if open
      {"y=x_x^3+x=2", {kSingle}, {"y=x", std::string("x^3+x=2") + kNoLgs}},
  };
  for (const auto& c : cases) {
    const Moves run = solve(c.system);
    EXPECT_EQ(run.moves, c.moves) << c.system;
    EXPECT_EQ(membersOf(*run.system), c.members) << c.system;
    EXPECT_EQ(run.bugs, 0u) << c.system;
  }
}

// Solving a member for one variable may square it: √√x = -y-3 gives x = (-y-3)^4, right only
// where -y-3 is not negative. The values then miss the system it started from, and every
// member says that there is no legal solution; values that fit are left as they were.
TEST(Systems, ValuesThatMissTheStartSystemAreMarked) {
  const struct {
    const char* system;
    std::vector<std::string> members;
    std::vector<std::string> problems;
  } cases[] = {
      {"2*x+2*y-7+#sq(#sq(x))=2*x+y-10_-6*x-2*y-1=-6*x-3*y+3",
       {"x=2401", "y=4"},
       {"PROBLEM_NO_LEGAL_SOLUTION", "PROBLEM_NO_LEGAL_SOLUTION"}},
      {"#sq(x)=-y-3_y=-4", {"x=1", "y=-4"}, {"PROBLEM_ONE_SOLUTION", ""}},
      {"#sq(x)=-y-3_y=-2",
       {"x=1", "y=-2"},
       {"PROBLEM_NO_LEGAL_SOLUTION", "PROBLEM_NO_LEGAL_SOLUTION"}},
      {"x+y=3_x-y=1", {"x=2", "y=1"}, {"", "PROBLEM_ONE_SOLUTION"}},
  };
  for (const auto& c : cases) {
    const Moves run = solve(c.system);
    EXPECT_EQ(membersOf(*run.system), c.members) << c.system;
    std::vector<std::string> problems;
    for (const TermPtr& m : run.system->_operands) problems.emplace_back(m->_eqProblem);
    EXPECT_EQ(problems, c.problems) << c.system;
    EXPECT_EQ(run.bugs, 0u) << c.system;
  }
}

TEST(Systems, TheQueriesThatChooseTheMove) {
  // Two equal members are two members: each can replace into the other.
  TermPtr twins = read("x=1_x=1");
  EXPECT_TRUE(canReplace(*twins, *twins->first()));
  EXPECT_EQ(findEquationWhichCanReplace(*twins), twins->first());
  TermPtr alone = read("x=1_y=2");
  EXPECT_FALSE(canReplace(*alone, *alone->first()));
  EXPECT_FALSE(findEquationWhichCanReplace(*alone));

  const struct {
    const char* system;
    const char* common;  // nullptr: none
  } cases[] = {
      {"b+a=1_a-b=0", "a"},     {"Y+x=1_x-Y=0", "x"},  // case-insensitive: x before Y
      {"x=y+1_x+y=3", "x"},                            // a solved member that can replace is open
      {"x=2*y_y+z=1", nullptr},                        // one that cannot is not
      {"x=-y+2_2=2", nullptr},  {"x+y=1_z+w=2", nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> v = findCommonVar(*read(c.system));
    EXPECT_EQ(v.value_or("-"), c.common ? c.common : "-") << c.system;
  }

  TestEngine te;
  const struct {
    const char* term;
    bool linear;
  } shapes[] = {
      {"x+y=3", true},
      {"x+y=3_x-y=1", true},
      {"x+y=3_x", false},
      {"x_y", false},
  };
  for (const auto& c : shapes) EXPECT_EQ(conditionIsLinEqSys(*read(c.term), 1, te.cx), c.linear);
}

// The conditions of the moves find the variables of fresh members without their
// dependency maps; they must choose as the queries that read the maps do. Roots,
// logarithms and sines pass on only their argument's variables, an index is no variable,
// π and e are none.
TEST(Systems, TheConditionsChooseAsTheQueriesOnTheMaps) {
  TestEngine te;
  for (const char* text : {"x+y=3_x-y=1",    "x=1_y=2",        "2*x=4_x+y=5", "x=#sq(y)+1_y=4",
                           "#ln(x)=y_y=0",   "x1+y=3_x2-y=1",  "x1=2_x+x1=3", "π*x=y_y=1",
                           "e*x+y=1_x=2",    "x=y+1_y=x-1",    "x*y=2_x+y=3", "x+y+z=6_x-y=0_x+z=4",
                           "x=2*y_y+z=1",    "#si(x)+y=1_x=0", "x^y=2_y=1",   "2^x=y_y=3",
                           "a+b=1_a-b=0",    "x/y=2_y=1",      "x=1_x=1",     "x=x_y=1",
                           "x=-y+2_2=2",     "Y+x=1_x-Y=0",    "x+y=1_z+w=2", "x=π_y=x+e",
                           "x=2_y=#lg(x*y)", "π*x=2_y=x+1",    "e^x=3_y=1",   "2*x1=4_y=1"}) {
    const TermPtr walked = read(text);
    const TermPtr mapped = read(text);
    bool solveSingle = false;
    for (const TermPtr& m : mapped->_operands)
      if (m->isEquation() && m->opCount() == 2 && m->isOK() && m->variableCount() == 1 &&
          !isSolved(*m))
        solveSingle = true;
    const bool replace = static_cast<bool>(findEquationWhichCanReplace(*mapped));
    const bool reduce = !solveSingle && !replace && findCommonVar(*mapped);
    EXPECT_EQ(conditionSLESSolveSingle(*walked, 1, te.cx), solveSingle) << text;
    EXPECT_EQ(conditionSLESReplaceVar(*walked, 1, te.cx), replace) << text;
    EXPECT_EQ(conditionSLESReduceVar(*walked, 1, te.cx), reduce) << text;
  }
}

TEST(Systems, TheCheckCodesOnlyWhenNoMoveIsLeft) {
  const struct {
    const char* system;
    std::vector<std::string> members;
  } cases[] = {
      {"x+y=3_x-y=1", {"x+y=3", "x-y=1"}},  // a reduction is left
      {"x=-y+2_2=2", {std::string("x=-y+2") + kUnder, "2=2"}},
      {"x=1_0=2", {"x=1", std::string("0=2") + kOver}},
      {"x=1_y=2", {"x=1", "y=2"}},
      {"x=1_2=#sq(4)", {"x=1", "2=#sq(4)"}},
  };
  for (const auto& c : cases) {
    TermPtr s = read(c.system);
    actionSLESCheck(*s);
    EXPECT_EQ(membersOf(*s), c.members) << c.system;
  }
}

// The check walks members whose maps are not built yet and reads the maps of the others.
TEST(Systems, TheCheckCodesAlikeWithAndWithoutBuiltMaps) {
  for (const char* text :
       {"x+y=3_x-y=1", "x=-y+2_2=2", "x=1_0=2", "x=1_y=2", "x=1_2=#sq(4)", "x+y=1_z+w=2",
        "x*y=2_x+y=3", "x=1_▯=2", "x=▯+1_y=2", "#ln(x)=y_y=0", "x=y+1_y=x-1", "x+y+z=6_x-y=0"}) {
    const TermPtr walked = read(text);
    const TermPtr mapped = read(text);
    for (const TermPtr& m : mapped->_operands) m->variableCount();
    EXPECT_EQ(actionSLESCheck(*walked), actionSLESCheck(*mapped)) << text;
    EXPECT_EQ(membersOf(*walked), membersOf(*mapped)) << text;
  }
}

TEST(Systems, SolvingAMemberUsesItsVariableAndChecksAgainstIt) {
  TestEngine te;
  TermPtr s = read("x+y=3_2*y+1=3");
  StepPtr root = Step::initStep(*s, "GROUP_STEP", true, true, te.engine.random);
  TermPtr result = actionSLESSolveSingle(*s, root.get(), te.cx);
  ASSERT_TRUE(result);
  EXPECT_EQ(membersOf(*result), (std::vector<std::string>{"x+y=3", "y=1"}));
  EXPECT_EQ(result->op(1)->_eqProblem, "PROBLEM_ONE_SOLUTION");
  EXPECT_FALSE(te.cx.tempUnknown) << "the document's unknown is back";
  // The probe substituted into the member (2*1+1=3, tidied), and the start term is the one
  // before the move again.
  std::vector<std::string> probed;
  firstTermsOf(*root, "SE_PROBE", probed);
  EXPECT_NE(std::find(probed.begin(), probed.end(), "2+1=3"), probed.end())
      << "the probe's equation: " << ::testing::PrintToString(probed);
  EXPECT_FALSE(te.cx.startTerm) << "the start term before the move is back";
  ASSERT_TRUE(root->getLastStep());
  EXPECT_EQ(root->getLastStep()->choice, "SOLVE_EQ");
  EXPECT_EQ(root->getLastStep()->unknown.value_or(""), "y");
  EXPECT_EQ(membersOf(*s), (std::vector<std::string>{"x+y=3", "2*y+1=3"})) << "a copy changed";
}

TEST(Systems, ATimeOutLeavesTheDocumentsUnknown) {
  TestEngine te;
  TermPtr s = read("x+y=3_2*y+1=3");
  const TimeLimit::Budget none(te.engine.time, 0);
  EXPECT_THROW(actionSLESSolveSingle(*s, nullptr, te.cx), TimeoutError);
  EXPECT_FALSE(te.cx.tempUnknown);
  EXPECT_EQ(te.cx.getUnknown(), "x");
}

}  // namespace
}  // namespace quillo

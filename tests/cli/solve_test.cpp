// quillo solve: the steps, one solution line per final equation with its
// outcome, and the terms it does not solve.
#include <gtest/gtest.h>

#include <sstream>

#include "app/app_state.h"
#include "engine/rules/catalogue.h"
#include "storage/data_files.h"
#include "tests/cli/cli_run.h"

namespace quillo {
namespace {

class Solve : public FreshProcess {};

std::vector<std::string> solutionLines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("solution: ", 0) == 0) lines.push_back(line);
  return lines;
}

// The lines close the output, one per final equation, with a key or "-".
TEST_F(Solve, PrintsTheStepsThenOneLinePerSolution) {
  CliRun r = invoke({"solve", "x^2=4"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.rfind("\nv (contextChange) GROUP_STEP   -1\n\tx^2=4\n", 0), 0u) << r.out;
  const std::vector<std::string> lines = solutionLines(r.out);
  ASSERT_FALSE(lines.empty()) << r.out;
  const std::string tail = r.out.substr(r.out.find(lines.front()));
  std::string joined;
  for (const std::string& l : lines) joined += l + "\n";
  EXPECT_EQ(tail, joined) << "nothing follows the solutions";
  for (const std::string& l : lines) {
    const std::string key = l.substr(l.rfind(' ') + 1);
    EXPECT_TRUE(key == "-" || key.rfind("PROBLEM_", 0) == 0) << l;
  }
}

TEST_F(Solve, TheOutcomeOfEveryFinalEquation) {
  const struct {
    const char* equation;
    std::vector<std::string> lines;
  } cases[] = {
      {"x^2=4", {"solution: x1=2 PROBLEM_ONE_SOLUTION", "solution: x2=-2 PROBLEM_ONE_SOLUTION"}},
      {"#sq(x)=-2", {"solution: x=4 PROBLEM_NO_LEGAL_SOLUTION"}},
      {"#lg(x)=2", {"solution: x=100 PROBLEM_ONE_SOLUTION"}},
      {"0=5", {"solution: 0=5 PROBLEM_NO_SOLUTION"}},
      {"x=y", {"solution: x=y -"}},
      // 5^16 is past the bound of the numbers, its quotients are not
      {"5^16*x=108*5^6", {"solution: x=108/9765625 PROBLEM_ONE_SOLUTION"}},
      {"5^13*x=108*5^3", {"solution: x=108/9765625 PROBLEM_ONE_SOLUTION"}},
  };
  for (const auto& c : cases) {
    CliRun r = invoke({"solve", c.equation});
    EXPECT_EQ(r.status, 0) << c.equation << ": " << r.err;
    EXPECT_EQ(solutionLines(r.out), c.lines) << c.equation << "\n" << r.out;
  }
}

// A system gives one line per member as the moves left it, with the
// problem codes it carries; a member split into branches stays one line.
TEST_F(Solve, TheMembersOfASystemWithTheirCodes) {
  const struct {
    const char* system;
    std::vector<std::string> lines;
  } cases[] = {
      {"x+y=3_x-y=1", {"solution: x=2 -", "solution: y=1 -"}},
      {"x+y=1_x+y=2",
       {"solution: x=-y+1 PROBLEM_LGS_UNDER_DETERMINED",
        "solution: 1=2 PROBLEM_LGS_OVER_DETERMINED"}},
      {"x*y=2_x+y=3",
       {"solution: x=2/y PROBLEM_LGS_UNDER_DETERMINED", "solution: y1=2_y2=1 PROBLEM_NO_LGS"}},
  };
  for (const auto& c : cases) {
    CliRun r = invoke({"solve", c.system});
    EXPECT_EQ(r.status, 0) << c.system << ": " << r.err;
    EXPECT_NE(r.out.find("SOLVE_LIN_EQ_SYS"), std::string::npos) << c.system;
    EXPECT_EQ(solutionLines(r.out), c.lines) << c.system << "\n" << r.out;
  }
}

TEST_F(Solve, ATermWithNothingToSolveExitsOneWithTheReason) {
  const struct {
    const char* term;
    const char* reason;
  } cases[] = {
      {"x+y=3_x-y", "quillo: a system to solve has an equation in every member\n"},
      {"3+4", "quillo: the term is no equation and has no unknown: there is nothing to solve\n"},
      {"x=1=2", "quillo: a chain of equations is no equation to solve: write one of them\n"},
  };
  for (const auto& c : cases) {
    CliRun r = invoke({"solve", c.term});
    EXPECT_EQ(r.status, 1) << c.term;
    EXPECT_EQ(r.out, "") << c.term;
    EXPECT_EQ(r.err, c.reason) << c.term;
  }
  appState().files = DataFiles({appState().files.directories().documents, QUILLO_BUILD_RESOURCES});
  CliRun undefined = invoke({"--lang=en", "solve", "x=1/0"});
  EXPECT_EQ(undefined.status, 1);
  EXPECT_EQ(undefined.out, "");
  EXPECT_EQ(undefined.err, "quillo: nothing to solve: Error: You cannot divide by zero.\n");
  CliRun unread = invoke({"solve", "x+"});
  EXPECT_EQ(unread.status, 1);
  EXPECT_EQ(unread.err.rfind("quillo: ", 0), 0u);
}

TEST_F(Solve, UsageErrors) {
  EXPECT_EQ(invoke({"solve"}).status, 2);
  EXPECT_EQ(invoke({"solve", "x=1", "x=2"}).status, 2);
  EXPECT_EQ(invoke({"solve", "x=1", "--lang", "it"}).status, 2);
  EXPECT_NE(invoke({"--help"}).out.find("  solve TEXT [--second] [--lang de|en|fr|es]\n"),
            std::string::npos);
  // After "--" the word is the term, which does not read.
  EXPECT_EQ(invoke({"solve", "--", "--second"}).status, 1);
}

// A function is differentiated: the steps, then its derivative and the count.
TEST_F(Solve, AFunctionIsDifferentiated) {
  const struct {
    std::vector<std::string> args;
    const char* solution;
    const char* count;
  } cases[] = {
      {{"solve", "x^3"}, "solution: y'=3*x^2", "derivation: 1"},
      {{"solve", "y=x*#si(x)"}, "solution: y'=x*#co(x)+#si(x)", "derivation: 1"},
      {{"solve", "x^3", "--second"}, "solution: y'=6*x", "derivation: 2"},
      {{"solve", "--second", "(x+1)/(x-1)"}, "solution: y'=4/(x-1)^3", "derivation: 2"},
  };
  for (const auto& c : cases) {
    CliRun r = invoke(c.args);
    ASSERT_EQ(r.status, 0) << c.args[1] << ": " << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("CS_DERIVATION"), std::string::npos) << r.out;
    EXPECT_EQ(solutionLines(r.out), std::vector<std::string>{c.solution}) << r.out;
    EXPECT_NE(r.out.find(std::string("\n") + c.count + "\n"), std::string::npos) << r.out;
  }
  // The first derivative of a linear function is constant: nothing to do twice.
  CliRun linear = invoke({"solve", "2*x+1", "--second"});
  EXPECT_EQ(linear.status, 0);
  EXPECT_EQ(solutionLines(linear.out), std::vector<std::string>{"solution: y'=2"});
  EXPECT_EQ(linear.err, "quillo: the first derivative is constant: the second is 0\n");
}

}  // namespace
}  // namespace quillo

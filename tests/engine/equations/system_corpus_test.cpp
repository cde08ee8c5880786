// The systems worksheet (bench/system_corpus.tsv): its expected column holds, and
// SOLVE_LIN_EQ_SYS gives no system a wrong answer, leaves none half-solved without a code,
// passes its self-check and ends in time.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tests/engine/equations/system_check.h"
#include "tests/engine/rules/test_engine.h"
#include "tests/engine/term/term_dump.h"

namespace quillo {
namespace {

using testing::SystemExpectation;
using testing::SystemKind;
using testing::Values;
using testing::Verdict;

// The line is the 1-based position in the worksheet, kept for failure messages; the size is
// written members x variables, as in 2x2.
struct Exercise {
  int line = 0;
  std::string text;
  std::string size;
  SystemExpectation expected;
};

// NAME=VALUE;NAME=VALUE, the values as terms (7/8, -1/18, 0.5).
std::optional<Values> readValues(const std::string& text) {
  // A repeated name keeps its last value, and one unreadable item rejects the whole text.
  Values values;
  size_t from = 0;
  // The <= gives the last item its turn: for "x=1;y=2" (length 7), from goes 0, 4, 8 and the loop
  // ends. Empty text or a trailing ; yields an empty item, which has no = and is rejected.
  while (from <= text.size()) {
    const size_t to = std::min(text.find(';', from), text.size());
    const std::string item = text.substr(from, to - from);
    const size_t eq = item.find('=');
    if (eq == std::string::npos) return std::nullopt;
    TermPtr v = Term::textToTerm(item.substr(eq + 1));
    if (!v) return std::nullopt;
    v->calculateTerm(kErrorValue, "");
    values[item.substr(0, eq)] = v->_value;
    from = to + 1;
  }
  return values;
}

// A contradictory system returns with no solutions; the other two kinds end with at least one,
// which judgeSystem needs when it takes the front one of a unique system.
std::optional<SystemExpectation> readExpected(const std::string& text) {
  SystemExpectation e;
  if (text == "contradictory") {
    e.kind = SystemKind::Contradictory;
    return e;
  }
  std::string solutions = text;
  if (text.starts_with("dependent ")) {
    e.kind = SystemKind::Dependent;
    // 10 is the length of "dependent " with its space.
    solutions = text.substr(10);
  }
  size_t from = 0;
  while (from <= solutions.size()) {
    const size_t to = std::min(solutions.find('|', from), solutions.size());
    const std::optional<Values> v = readValues(solutions.substr(from, to - from));
    if (!v) return std::nullopt;
    e.solutions.push_back(*v);
    from = to + 1;
  }
  return e;
}

std::vector<Exercise> readWorksheet() {
  std::vector<Exercise> exercises;
  std::ifstream in(QUILLO_SYSTEM_CORPUS);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    // The space after # matters: a system may itself begin with #, as in #sq(x)=2.
    if (line.empty() || line.starts_with("# ")) continue;
    const size_t tab1 = line.find('\t');
    // Without a first tab the second is npos too, so one test below catches both.
    const size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) {
      ADD_FAILURE() << "line " << number << " has not three columns: " << line;
      continue;
    }
    const std::optional<SystemExpectation> e = readExpected(line.substr(tab2 + 1));
    if (!e) {
      ADD_FAILURE() << "line " << number << ": no expectation in " << line;
      continue;
    }
    // With tabs at 7 and 11 the size is the 3 characters from 8.
    exercises.push_back({number, line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1), *e});
  }
  return exercises;
}

// Checks the worksheet alone, without running the solver.
TEST(SystemCorpus, TheExpectedColumnHolds) {
  const std::vector<Exercise> exercises = readWorksheet();
  // An unopened file reads as no lines, and the loop would then pass without testing a thing.
  ASSERT_FALSE(exercises.empty());
  for (const Exercise& e : exercises) {
    TermPtr system = testing::read(e.text.c_str());
    ASSERT_TRUE(system) << e.text;
    EXPECT_EQ(std::to_string(system->opCount()) + "x" + std::to_string(system->getAllVars().size()),
              e.size)
        << "line " << e.line;
    // A contradictory system lists no solutions, so only its size is compared.
    for (const Values& s : e.expected.solutions)
      for (const TermPtr& m : system->_operands)
        EXPECT_TRUE(testing::holdsAt(*m, s)) << "line " << e.line << ": " << m->termToText();
  }
}

TEST(SystemCorpus, NoAnswerIsWrongAndNoneIsLeftWithoutACode) {
  int solved = 0;
  const std::vector<Exercise> exercises = readWorksheet();
  for (const Exercise& e : exercises) {
    // A fresh engine for each system keeps its bug count from including those of earlier ones.
    testing::TestEngine te;
    const testing::SystemRun run = testing::solveSystem(te.engine, testing::read(e.text.c_str()));
    ASSERT_TRUE(run.result) << e.text;
    const testing::SystemJudgement j = testing::judgeSystem(*run.result, e.expected);
    // Solved also covers a dependent or contradictory system that ends with its proper code.
    EXPECT_EQ(j.verdict, Verdict::Solved) << "line " << e.line << ": " << e.text << " -> "
                                          << run.result->termToText() << ": " << j.why;
    EXPECT_EQ(run.bugs, 0u) << e.text;
    EXPECT_FALSE(run.timedOut) << e.text;
    if (j.verdict == Verdict::Solved) ++solved;
  }
  std::cout << "systems solved: " << solved << " of " << exercises.size() << "\n";
}

}  // namespace
}  // namespace quillo

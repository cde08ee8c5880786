// The equation worksheet (bench/equation_corpus.tsv): its solutions column is right, and
// SOLVE_EQ, applied to every equation as `quillo apply` does, gives no member a wrong
// outcome, passes its self-check and ends in time. An equation may end unsolved; how many
// do is the report's business (bench/equation_report.cpp).
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "engine/rules/model.h"
#include "tests/engine/equations/solution_check.h"
#include "tests/engine/rules/test_engine.h"

namespace quillo {
namespace {

// The line number counts from 1 and serves the failure messages. The kind is checked while reading
// and plays no part in judging an outcome.
struct Exercise {
  int line = 0;
  std::string text;
  std::string kind;
  testing::Solutions solutions;
};

// Lines EQUATION<TAB>KIND<TAB>SOLUTIONS; "# " starts a comment.
std::vector<Exercise> readWorksheet() {
  static const std::set<std::string> kKinds = {
      "linear", "quadratic_two", "quadratic_one", "quadratic_none", "fractions",
      "roots",  "exponential",   "logarithmic",   "powers",         "higher"};
  std::vector<Exercise> exercises;
  std::ifstream in(QUILLO_EQUATION_CORPUS);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    // Only # with a space marks a comment, because an equation may start with a function such as
    // #sq(x)=3.
    if (line.empty() || line.starts_with("# ")) continue;
    const size_t tab1 = line.find('\t');
    // Without a first tab the second stays npos too, so the check below catches lines of one and
    // of two columns alike. Its second half rejects a fourth column.
    const size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos || line.find('\t', tab2 + 1) != std::string::npos) {
      ADD_FAILURE() << "line " << number << " has not three columns: " << line;
      continue;
    }
    // For x^2=4 with the kind quadratic_two the tabs are at 5 and 19, so the kind is 19 - 5 - 1 =
    // 13 characters long.
    Exercise e{number, line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1), {}};
    EXPECT_TRUE(kKinds.contains(e.kind)) << "line " << number << ": unknown kind " << e.kind;
    std::string error;
    const std::optional<testing::Solutions> s =
        testing::readSolutions(line.substr(tab2 + 1), error);
    if (!s) {
      ADD_FAILURE() << "line " << number << ": " << error;
      continue;
    }
    e.solutions = *s;
    exercises.push_back(std::move(e));
  }
  // A file that cannot be opened yields no lines. The tests would then loop over nothing and pass,
  // so an empty list is a failure.
  EXPECT_FALSE(exercises.empty()) << "no equations at " << QUILLO_EQUATION_CORPUS;
  return exercises;
}

bool timedOut(const Step& root) {
  // Calling back() on an empty list is undefined, so this test comes first. Only the last element
  // is looked at, and a step or a term there means no timeout.
  if (root.subSteps.empty()) return false;
  const std::string* text = std::get_if<std::string>(&root.subSteps.back());
  return text && text->starts_with("INFO_TIMEOUT__");
}

// A wrong solutions column would pass a wrong outcome off as right.
TEST(EquationCorpus, SolutionsColumnSolvesItsEquation) {
  for (const Exercise& ex : readWorksheet()) {
    SCOPED_TRACE("line " + std::to_string(ex.line) + ": " + ex.text);
    ReadResult read = Term::readText(ex.text);
    ASSERT_TRUE(read) << read.error;
    ASSERT_TRUE(read.term->isEquation());
    for (double v : ex.solutions.values)
      EXPECT_TRUE(testing::solves(*read.term, v, "x")) << v << " does not solve it";
    // Where every x is a solution, the two sides are compared at 81 points from -4.99 to 5.01. The
    // shift of 0.01 keeps the points off 0 and the other whole numbers, where a side may be
    // undefined.
    if (!ex.solutions.all) continue;
    int agreed = 0;
    for (int i = -40; i <= 40; ++i) {
      const double x = i / 8.0 + 0.01;
      const std::optional<double> l = testing::valueAt(*read.term->left(), x, "x");
      const std::optional<double> r = testing::valueAt(*read.term->right(), x, "x");
      if (!l || !r) continue;
      EXPECT_TRUE(testing::nearValue(*l, *r)) << "not solved by " << x;
      ++agreed;
    }
    // Points where a side is undefined were skipped, so more than 10 of the 81 must really have
    // agreed.
    EXPECT_GT(agreed, 10) << "hardly ever defined";
  }
}

TEST(EquationCorpus, SolveEqGivesNoWrongOutcome) {
  for (const Exercise& ex : readWorksheet()) {
    SCOPED_TRACE("line " + std::to_string(ex.line) + ": " + ex.text);
    testing::TestEngine e("x", 19);
    ReadResult read = Term::readText(ex.text);
    ASSERT_TRUE(read) << read.error;
    // The model works on a copy, which keeps the equation as read for the judgement at the end.
    ModelPtr m = Model::initModel(e.engine, read.term->copyTerm());
    ASSERT_FALSE(m->errors) << "the equation itself is in error";
    ASSERT_TRUE(m->prop(e.engine, "SOLVE_EQ"));
    EXPECT_EQ(e.engine.bugs.count(), 0u) << e.engine.bugs.text().value_or("");
    // An equation may end unsolved, so running out of time would go unnoticed without this check.
    EXPECT_FALSE(timedOut(*m->step));
    TermPtr last = m->getLastCleanSystem();
    ASSERT_TRUE(last);
    // The last form is judged against the original equation and the worksheet's solutions. Each
    // wrong member is reported on its own, and an empty list passes.
    const testing::Judgement j = testing::judge(*read.term, *last, ex.solutions, "x");
    for (const std::string& wrong : j.wrong) ADD_FAILURE() << last->termToText() << ": " << wrong;
  }
}

}  // namespace
}  // namespace quillo

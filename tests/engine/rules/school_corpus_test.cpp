// The school worksheet (bench/school_corpus.tsv): NORMALIZE of every exercise, computed
// by a document as `quillo apply` does, keeps the exercise's value, passes its own
// self-check and ends in time; the teacher's answer beside it reads cleanly and has the
// exercise's value too, so that a wrong answer column cannot pass for a miss of the rules.
// How close the results come to the teacher's answers is the report's business
// (bench/school_report.cpp), not a test's.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "engine/rules/model.h"
#include "tests/engine/algebra/rule_support.h"
#include "tests/engine/rules/test_engine.h"

namespace quillo {
namespace {

struct Exercise {
  int line = 0;
  std::string text;
  std::string teacher;
  std::string kind;
};

// Lines TEXT<tab>TEACHER_FORM<tab>KIND; "# " starts a comment (no term has a space).
std::vector<Exercise> readWorksheet() {
  static const std::set<std::string> kKinds = {"like_terms", "powers",        "roots", "fractions",
                                               "binomials",  "common_factor", "mixed"};
  std::vector<Exercise> exercises;
  std::ifstream in(QUILLO_SCHOOL_CORPUS);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.empty() || line.starts_with("# ")) continue;
    Exercise e{number, {}, {}, {}};
    const size_t tab1 = line.find('\t');
    const size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos || line.find('\t', tab2 + 1) != std::string::npos) {
      ADD_FAILURE() << "line " << number << " has not three columns: " << line;
      continue;
    }
    e.text = line.substr(0, tab1);
    e.teacher = line.substr(tab1 + 1, tab2 - tab1 - 1);
    e.kind = line.substr(tab2 + 1);
    EXPECT_TRUE(kKinds.contains(e.kind)) << "line " << number << ": unknown kind " << e.kind;
    exercises.push_back(std::move(e));
  }
  EXPECT_FALSE(exercises.empty()) << "no exercises at " << QUILLO_SCHOOL_CORPUS;
  return exercises;
}

bool timedOut(const Step& root) {
  if (root.subSteps.empty()) return false;
  const std::string* text = std::get_if<std::string>(&root.subSteps.back());
  return text && text->starts_with("INFO_TIMEOUT__");
}

// Equal values wherever both are defined, at 40 points with one random value in
// [-2, 2) for each variable; no sign may flip. Most exercises are defined at most
// points, a root only for half of them.
void expectSameValues(const Term& a, const Term& b, Random& random, const std::string& what) {
  int compared = 0;
  for (int i = 0; i < 40; ++i) {
    std::map<std::string, double> values{{"π", 3.141592653589793}, {"e", 2.718281828459045}};
    TermPtr x = a.copyTerm();
    TermPtr y = b.copyTerm();
    x->replaceVarsByValues(values, random);
    y->replaceVarsByValues(values, random);
    const std::optional<double> vx = testing::valueAt(*x, 0);
    const std::optional<double> vy = testing::valueAt(*y, 0);
    if (!vx || !vy) continue;
    ++compared;
    if (std::fabs(*vx - *vy) > 1e-9 * std::max(1.0, std::fabs(*vx))) {
      ADD_FAILURE() << what << ": " << *vx << " against " << *vy << " at " << x->termToText();
      return;
    }
  }
  EXPECT_GT(compared, 3) << what << ": hardly ever defined";
}

TEST(SchoolCorpus, NormalizeKeepsEveryExerciseSoundAndInTime) {
  for (const Exercise& ex : readWorksheet()) {
    SCOPED_TRACE("line " + std::to_string(ex.line) + ": " + ex.text);
    testing::TestEngine e("x", 13);
    ReadResult read = Term::readText(ex.text);
    ASSERT_TRUE(read) << read.error;
    ModelPtr m = Model::initModel(e.engine, read.term);
    ASSERT_FALSE(m->errors) << "the exercise itself is in error";
    ASSERT_TRUE(m->prop(e.engine, "NORMALIZE"));
    EXPECT_EQ(e.engine.bugs.count(), 0u) << e.engine.bugs.text().value_or("");
    EXPECT_FALSE(timedOut(*m->step));
    EXPECT_FALSE(m->errors) << "the result is in error";
    TermPtr result = m->getLastCleanSystem();
    ASSERT_TRUE(result);
    ASSERT_FALSE(result->isSystem() || result->isEquation()) << result->termToText();
    expectSameValues(*Term::readText(ex.text).term, *result, e.engine.random,
                     "became " + result->termToText());
  }
}

TEST(SchoolCorpus, TeacherFormsReadCleanlyAndEqualTheirExercise) {
  for (const Exercise& ex : readWorksheet()) {
    SCOPED_TRACE("line " + std::to_string(ex.line) + ": " + ex.text);
    testing::TestEngine e("x", 17);
    ReadResult teacher = Term::readText(ex.teacher);
    ASSERT_TRUE(teacher) << ex.teacher << ": " << teacher.error;
    EXPECT_FALSE(Model::initModel(e.engine, teacher.term->copyTerm())->errors)
        << ex.teacher << " is in error";
    ReadResult read = Term::readText(ex.text);
    ASSERT_TRUE(read) << read.error;
    expectSameValues(*read.term, *teacher.term, e.engine.random, "teacher form " + ex.teacher);
  }
}

}  // namespace
}  // namespace quillo

// Generated functions (sums, products, quotients, powers and chains of the
// school functions) and the worksheet bench/function_corpus.tsv: every
// derivative agrees with a central difference quotient of its function.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/engine/equations/derivation_check.h"

namespace quillo {
namespace {

using testing::read;

// A function of x, `depth` levels deep at most.
std::string generate(Random& r, int depth) {
  // At depth 0 the recursion has to end in a leaf, and no number is drawn for the test. Higher up,
  // a draw of 0 ends the branch early, so the texts differ in depth.
  if (depth == 0 || r.fromTo(0, 5) == 0) {
    switch (r.fromTo(0, 4)) {
      case 0:
        return std::to_string(r.fromTo(1, 6));
      case 1:
        return std::to_string(r.fromTo(2, 5)) + "*x";
      // Any draw above 1 gives the bare x, which makes the unknown likelier than a constant.
      default:
        return "x";
    }
  }
  // The operand is put in parentheses wherever it is used, so it stays whole: 2*x under the power
  // case gives (2*x)^3, not 2*x^3.
  const std::string a = generate(r, depth - 1);
  switch (r.fromTo(0, 13)) {
    case 0:
      return "(" + a + ")+(" + generate(r, depth - 1) + ")";
    case 1:
      return "(" + a + ")-(" + generate(r, depth - 1) + ")";
    case 2:
      return "(" + a + ")*(" + generate(r, depth - 1) + ")";
    case 3:
      return "(" + a + ")/(" + generate(r, depth - 1) + ")";
    case 4:
      return "(" + a + ")^" + std::to_string(r.fromTo(2, 5));
    case 5:
      return "(" + a + ")^(-" + std::to_string(r.fromTo(1, 3)) + ")";
    case 6:
      return "#si(" + a + ")";
    case 7:
      return "#co(" + a + ")";
    case 8:
      return "#ta(" + a + ")";
    case 9:
      return "#ln(" + a + ")";
    case 10:
      return "#lg(" + a + ")";
    case 11:
      return "#sq(" + a + ")";
    default:
      return "e^(" + a + ")";
  }
}

TEST(DerivationRandom, GeneratedFunctionsAgreeWithTheDifferenceQuotient) {
  // The fixed seed gives the same functions on every run. The same generator also draws the sample
  // points in expectSlopes, so changing the number of points changes the functions that follow.
  Random r(20261222);
  int compared = 0;
  for (int i = 0; i < 300; ++i) {
    const std::string text = generate(r, 3);
    // A new engine per function, so that the bug count below belongs to this text alone.
    testing::TestEngine e("x", static_cast<uint32_t>(i + 1));
    TermPtr f = read(text.c_str());
    testing::Derived d = testing::derive(text.c_str(), e.cx);
    if (!d.result) {
      // Having no result is right only for a text without x, such as (3)+(5).
      EXPECT_FALSE(f->containsX("x")) << text << ": not differentiated";
      continue;
    }
    ASSERT_TRUE(d.result->isFunction()) << text;
    if (d.result->isError()) continue;  // undefined everywhere, e.g. ln(-x^2-1)
    EXPECT_FALSE(findNextDerivation(*d.result)) << text;
    EXPECT_EQ(e.engine.bugs.count(), 0u) << text << "\n" << e.engine.bugs.text().value_or("");
    compared += testing::expectSlopes(*f, *d.result->functionTerm(), r, text, 8);
  }
  // expectSlopes also passes when it could compare nothing, so the total is checked here. At most
  // 300 * 8 = 2400 comparisons are possible.
  EXPECT_GT(compared, 1000) << "the functions are mostly undefined: the generator is off";
}

TEST(DerivationRandom, TheWorksheetHasNoWrongDerivative) {
  std::ifstream in(QUILLO_FUNCTION_CORPUS);
  ASSERT_TRUE(in) << QUILLO_FUNCTION_CORPUS;
  Random r(11);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    // The space after # matters: a function may itself start with #, as #si(x) does, and must not
    // be skipped as a comment.
    if (line.empty() || line.starts_with("# ")) continue;
    const size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << "line " << number << " has no derivative";
    const std::string text = line.substr(0, tab);
    TermPtr teacher = read(line.substr(tab + 1).c_str());
    TermPtr whole = read(text.c_str());
    TermPtr function = whole->getFunction(nullptr, true);
    // A constant is no function of x, and its derivative is the worksheet's.
    TermPtr f = function ? function->functionTerm() : whole;
    const std::string what = "line " + std::to_string(number) + " " + text;
    // The worksheet's own column is right.
    EXPECT_GT(testing::expectSlopes(*f, *teacher, r, what + " (worksheet)"), 0) << what;
    testing::TestEngine e;
    testing::Derived d = testing::derive(text.c_str(), e.cx);
    if (!d.result) {
      EXPECT_FALSE(f->containsX("x")) << what << ": not differentiated";
      continue;
    }
    EXPECT_TRUE(d.result->isOK()) << what;
    // At least one of the 12 default points must have been compared, or a derivative undefined at
    // all of them would pass.
    EXPECT_GT(testing::expectSlopes(*f, *d.result->functionTerm(), r, what), 0) << what;
  }
}

}  // namespace
}  // namespace quillo

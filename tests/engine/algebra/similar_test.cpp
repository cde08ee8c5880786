// The similar-term rules: flattening negative sums in sums, fractions in
// products and fractions, and powers of powers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/algebra/similar.h"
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
// The joined sum takes in the summands of a negative inner sum with their signs turned, so a-(b-c)
// becomes a, -b, +c.
constexpr RuleFns kSumMinus{"SimilarSumMinus", conditionSimilarSumMinus, actionSimilarSumMinus};
// Plain factors join the numerators: a*(b/c)*d gives (a*b*d)/c. A minus on an inner fraction moves
// to its numerator, while one on the whole product stays outside.
constexpr RuleFns kProdFrac{"SimilarProdFrac", conditionSimilarProdFrac, actionSimilarProdFrac};
// A fraction in the denominator is turned over and becomes a factor: a/(b/c) gives a*(c/b).
constexpr RuleFns kFracNenner{"SimilarFracNenner", conditionSimilarFracNenner,
                              actionSimilarFracNenner};
// The inner denominator joins the outer one: (a/b)/c gives a/(b*c). Minus signs on the inner and
// the outer fraction cancel.
constexpr RuleFns kFracZaehler{"SimilarFracZaehler", conditionSimilarFracZaehler,
                               actionSimilarFracZaehler};
// The exponents are multiplied but not worked out. A minus on the inner power survives an odd
// outer exponent and vanishes under an even one.
constexpr RuleFns kPow{"SimilarPow", conditionSimilarPow, actionSimilarPow};
// The order must be that of kSimilarWords, because EveryExampleAppliesToItsOwnRule pairs the two
// lists by index.
constexpr RuleFns kAll[] = {kSumMinus, kProdFrac, kFracNenner, kFracZaehler, kPow};

struct Case {
  const RuleFns& rule;
  const char* text;
  const char* result;  // the exact tree of the action's term
};

TEST(Similar, Actions) {
  testing::TestEngine e;
  // Only one level is joined per action: ((x^2)^3)^4 becomes (x^2)^(3*4), with the innermost power
  // left as the basis.
  const Case cases[] = {
      {kSumMinus, "a-(b-c)", "(+ v:a -v:b v:c)"},
      {kSumMinus, "x-(y+z)", "(+ v:x -v:y -v:z)"},
      {kSumMinus, "-(a-(b+c)+d-(e+f))", "-(+ v:a -v:b -v:c v:d -v:e -v:f)"},
      {kProdFrac, "a*(b/c)*d", "(/ (* v:a v:b v:d) (* v:c))"},
      {kProdFrac, "(x/2)*(y/3)", "(/ (* v:x v:y) (* i:2 i:3))"},
      {kProdFrac, "-(a/b)*c", "-(/ (* v:a v:c) (* v:b))"},
      {kProdFrac, "(-(a/b))*c", "(/ (* -v:a v:c) (* v:b))"},
      {kProdFrac, "((-a)/b)*c", "(/ (* -v:a v:c) (* v:b))"},
      {kFracNenner, "a/(b/c)", "(* v:a (/ v:c v:b))"},
      {kFracNenner, "1/(1/x)", "(* i:1 (/ v:x i:1))"},
      {kFracNenner, "-(a/(-(b/c)))", "-(* v:a -(/ v:c v:b))"},
      {kFracZaehler, "(a/b)/c", "(/ v:a (* v:b v:c))"},
      {kFracZaehler, "(-(a/b))/c", "-(/ v:a (* v:b v:c))"},
      {kFracZaehler, "-((-(a/b))/c)", "(/ v:a (* v:b v:c))"},
      {kPow, "(a^b)^3", "(^ v:a (* v:b i:3))"},
      {kPow, "(x^3)^c", "(^ v:x (* i:3 v:c))"},
      {kPow, "(x^4)^(1/2)", "(^ v:x (* i:4 (/ i:1 i:2)))"},
      {kPow, "(-(x^3))^3", "-(^ v:x (* i:3 i:3))"},
      {kPow, "(-(x^3))^2", "(^ v:x (* i:3 i:2))"},
      {kPow, "(x^2)^3", "(^ v:x (* i:2 i:3))"},
      {kPow, "((x^2)^3)^4", "(^ (^ v:x i:2) (* i:3 i:4))"},
  };
  for (const Case& c : cases) {
    TermPtr t = read(c.text);
    // Taken before the action runs, so that a change to the input tree shows up in the last check.
    const std::string before = dump(*t);
    ASSERT_TRUE(c.rule.condition(*t, 0, e.cx)) << c.rule.name << " " << c.text;
    TermPtr r = c.rule.action(*t, nullptr, e.cx);
    EXPECT_EQ(dump(*r), c.result) << c.rule.name << " " << c.text;
    EXPECT_EQ(dump(*t), before) << c.text << ": the input changed";
  }
}

TEST(Similar, TheTrivialPassFinishes) {
  testing::TestEngine e;
  const struct {
    const RuleFns& rule;
    const char* text;
    const char* result;
  } cases[] = {
      {kFracNenner, "1/(1/x)", "x"},
      {kSumMinus, "a-(b-c)", "a-b+c"},
      {kProdFrac, "(x/2)*(y/3)", "(x*y)/(2*3)"},
      {kPow, "(x^2)^3", "x^(2*3)"},
  };
  for (const auto& c : cases) {
    TermPtr t = read(c.text);
    // The condition is not asked here, so each text must be one its rule fits; all four also stand
    // in the Actions table.
    TermPtr r = c.rule.action(*t, nullptr, e.cx);
    // The action alone leaves 1*(x/1) for 1/(1/x), and the trivial pass reduces that to x.
    // Products of numbers such as 2*3 stay as they are.
    EXPECT_EQ(r->transformTermTrivial().termToText(), c.result) << c.text;
  }
}

TEST(Similar, WhereNothingIsNested) {
  testing::TestEngine e;
  // Many are near misses: a^(b^c) nests in the exponent instead of the basis, and -(a+b) is a
  // negative sum that stands in no other sum.
  const struct {
    const RuleFns& rule;
    const char* text;
  } cases[] = {
      {kSumMinus, "a+b"},        {kSumMinus, "a*(-(b+c))"}, {kSumMinus, "-(a+b)"},
      {kProdFrac, "a*b"},        {kProdFrac, "a/b"},        {kProdFrac, "a+b/c"},
      {kFracNenner, "(a/b)/c"},  {kFracNenner, "a/b"},      {kFracNenner, "a*(b/c)"},
      {kFracZaehler, "a/(b/c)"}, {kFracZaehler, "(a*b)/c"}, {kPow, "a^(b^c)"},
      {kPow, "#sq(x^2)^3"},      {kPow, "x^2*x^3"},
  };
  for (const auto& c : cases) {
    TermPtr t = read(c.text);
    EXPECT_FALSE(c.rule.condition(*t, 0, e.cx)) << c.rule.name << " " << c.text;
  }
  // A positive inner sum is the trivial pass's business.
  TermPtr sum = op(T::Sum, {v("x"), op(T::Sum, {v("y"), v("z")})});
  EXPECT_FALSE(conditionSimilarSumMinus(*sum, 0, e.cx));
}

// (x^2)^(1/2) is |x|: joining it to x^(2/2) dropped the sign of x.
TEST(Similar, SquareRootsOfSquaresKeepTheSign) {
  testing::TestEngine e;
  // At x = -3, (x^2)^(1/2) is 3 but x^(2*(1/2)) is -3. By contrast (x^4)^(1/2) may be joined,
  // since x^2 is never negative. With a symbolic outer exponent, as in (x^2)^c, c could be 1/2.
  const char* texts[] = {"(x^2)^(1/2)", "((x-1)^2)^(1/2)", "(x^(-2))^(1/2)", "(x^2)^c",
                         "(a^b)^c",     "(x^6)^(1/2)",     "(-(x^3))^(1/2)"};
  for (const char* text : texts) {
    TermPtr t = read(text);
    EXPECT_FALSE(conditionSimilarPow(*t, 0, e.cx)) << text;
  }
}

TEST(SimilarWords, EveryExampleAppliesToItsOwnRule) {
  testing::TestEngine e;
  const std::span<const RuleWord> words = kSimilarWords;
  // Equal sizes keep kAll[i] in range below, so a mismatch has to end the test.
  ASSERT_EQ(words.size(), std::size(kAll));
  for (size_t i = 0; i < words.size(); ++i) {
    EXPECT_EQ(words[i].word, kAll[i].name);
    TermPtr t = read(std::string(words[i].example).c_str());
    ASSERT_TRUE(words[i].condition(*t, 0, e.cx)) << words[i].word;
    // Comparing the trees catches an entry whose name is right but whose action belongs to another
    // rule.
    EXPECT_EQ(dump(*words[i].action(*t, nullptr, e.cx)), dump(*kAll[i].action(*t, nullptr, e.cx)));
    // Only one similar rule fits each example.
    for (const RuleFns& other : kAll) {
      // The pointer difference is the index of other in kAll. It holds only because the loop binds
      // references to the array's own elements; a loop by value would compare the address of a
      // copy.
      if (&other - kAll != static_cast<std::ptrdiff_t>(i)) {
        EXPECT_FALSE(other.condition(*t, 0, e.cx)) << words[i].word << " / " << other.name;
      }
    }
  }
}

TEST(Similar, ResultsKeepTheValueAtRandomPoints) {
  // These check values instead of tree shapes. For x-(x^2-3)+1 at x = 2, the source gives 2-1+1 =
  // 2 and the flattened x-x^2+3+1 also gives 2.
  const char* texts[] = {
      "x-(x^2-3)+1",       "-(x-(2*x+1))", "2*(x/3)*(-(x/5))",  "-(x/(x+1))*(x+2)",
      "(-(x/2))*(3/x)",    "(x+1)/(x/2)",  "-(3/(-(x/(x+1))))", "(x/3)/(x+2)",
      "(-((x+1)/x))/(-x)", "(x^2)^3",      "-((x^3)^2)",        "((x+1)^2)^(-1)",
  };
  testing::expectValuesKept(kAll, texts, 777, 3);
}

}  // namespace
}  // namespace quillo

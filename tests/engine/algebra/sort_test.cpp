// Sort keys, the priority between two terms, sorted insertion and the Sort
// rule on sums and products.
#include <gtest/gtest.h>

#include "engine/algebra/sort.h"
#include "engine/term/term.h"
#include "tests/engine/rules/test_engine.h"
#include "tests/engine/term/term_dump.h"

namespace quillo {
namespace {

using testing::n;
using testing::op;
using testing::read;
using testing::v;
using T = TermType;

TEST(Sort, Keys) {
  const struct {
    const char* text;
    const char* key;
  } cases[] = {
      {"0", "0.000"},
      {"1", "0.693"},
      {"2", "1.099"},
      {"3", "1.386"},
      {"-2", "1.099-"},
      {"1023", "6.931"},  // either side of the numbers whose keys are kept
      {"1024", "6.932"},
      {"9000", "9.105"},
      {"30000", "10.309"},
      {"2.5", "0.916"},  // ln of the magnitude itself, not plus one
      {"0.5", "-0.693"},
      {"-2.5", "0.916-"},
      {"x", "x|1.000"},
      {"-x", "x|1.000"},  // a variable carries no sign mark
      {"x^2", "x|1.099"},
      {"x^3", "x|1.386"},
      {"-x^2", "x|1.099-"},
      {"#sq(x)", "x|0.405"},
      {"3*x", "x|1.000|1.386"},
      {"x*3", "x|1.000|1.386"},
      {"x+1", "x|1.000|0.693"},
      {"1+x^2+x", "x|1.099|x|1.000"},  // the leader and the runner-up only
      {"a*b*c", "a|1.000|b|1.000"},    // parameters: the alphabetically first lead
      {"x/2", "x|1.000|-1.099"},       // the numerator comes first
      {"2/x", "1.099|x|1.000"},
      {"-(2/x)", "1.099|x|1.000-"},
      {"#ln(x)", "|x|1.000"},
      {"-#si(x)", "|x|1.000-"},
      {"#lg(2)", "|1.099"},
      {"x=1", ""},
  };
  for (const auto& c : cases) {
    TermPtr t = read(c.text);
    ASSERT_TRUE(t) << c.text;
    EXPECT_EQ(getPrio(*t, false), c.key) << c.text;
  }
}

TEST(Sort, KeysAreKeptUntilTheTermChanges) {
  TermPtr x = v("x");
  EXPECT_EQ(getPrio(*x, true), "x") << "asked as a basis";
  EXPECT_EQ(getPrio(*x, false), "x") << "kept whatever the flag";

  TermPtr sum = op(T::Sum, {n(2)});
  EXPECT_EQ(getPrio(*sum, false), "1.099");
  sum->insert(v("x"));
  EXPECT_EQ(getPrio(*sum, false), "x|1.000|1.099") << "a structural change clears the key";
  sortIn(*sum, n(3));
  EXPECT_EQ(getPrio(*sum, false), "x|1.000|1.386") << "so does a sorted insertion";
}

TEST(Sort, Priority) {
  const struct {
    const char* a;
    const char* b;
    bool aFirst;
  } cases[] = {
      // in a sum: higher powers, variables before numbers
      {"x^2", "x", true},
      {"x", "x^2", false},
      {"x", "1", true},
      // parameters alphabetically, the later of x, y, z first
      {"a", "b", true},
      {"b", "a", false},
      {"e", "a", false},
      {"y", "x", true},
      {"x", "y", false},
      {"x", "a", true},
      {"a", "x", false},
      // numbers: keys compared as texts, "9.105" > "10.309" > "1.386"
      {"2", "2.5", true},
      {"9000", "30000", true},
      {"30000", "3", true},
      {"2", "2", false},
  };
  for (const auto& c : cases) {
    TermPtr a = read(c.a);
    TermPtr b = read(c.b);
    EXPECT_EQ(hasPrio(*a, *b, T::Sum), c.aFirst) << c.a << " before " << c.b;
  }
  // Under a power both keys are asked as a basis: a alone, no "|1.000".
  TermPtr a = v("a");
  TermPtr a2 = read("a^2");
  EXPECT_TRUE(hasPrio(*a2, *a, T::Power));
  EXPECT_EQ(getPrio(*a, false), "a");
}

TEST(Sort, BothParameter) {
  const struct {
    const char* a;
    const char* b;
    bool both;
  } cases[] = {
      {"a|1.000", "b|1.000", true},
      {"e|1.000", "w|1.000", true},
      // the same first letter
      {"a|1.000", "a|1.099", false},
      // x, y, z, π, numbers, functions and no key are no parameters
      {"a|1.000", "x|1.000", false},
      {"y", "z", false},
      {"π|1.000", "a|1.000", false},
      {"1.099", "a", false},
      {"|x|1.000", "a", false},
      {"", "a", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isBothParameter(c.a, c.b), c.both) << c.a << c.b;
}

TEST(Sort, SortsSumsAndProducts) {
  testing::TestEngine e;
  const struct {
    const char* text;
    const char* sorted;  // nullptr when already in order
  } cases[] = {
      {"x+1+x^2", "x^2+x+1"},
      {"b+a", "a+b"},
      {"x+y", "y+x"},
      {"x*2", "2*x"},
      {"b*a", "a*b"},
      {"y*x", "x*y"},
      {"2.5+2", "2+2.5"},
      {"3+30000+9000", "9000+30000+3"},
      {"x*y*2*b*a", "2*a*b*x*y"},
      {"x^2*3", "3*x^2"},
      {"x*a", "a*x"},
      {"a+x", "x+a"},
      {"-(1+x)", "-(x+1)"},
      {"-(x*2)", "-2*x"},
      {"1-x", "-x+1"},
      {"x^2+x+1", nullptr},
      {"a+b", nullptr},
      {"y+x", nullptr},
      {"2*a*b*x*y", nullptr},
      {"3*x^2", nullptr},
      {"x+x", nullptr},
      {"x^2", nullptr},
      {"2/x", nullptr},
  };
  for (const auto& c : cases) {
    TermPtr t = read(c.text);
    ASSERT_TRUE(t) << c.text;
    const std::string before = t->termToText();
    const bool applies = conditionSort(*t, 0, e.cx);
    ASSERT_EQ(applies, c.sorted != nullptr) << c.text;
    if (!applies) continue;
    TermPtr r = actionSort(*t, nullptr, e.cx);
    EXPECT_EQ(r->termToText(), c.sorted) << c.text;
    EXPECT_EQ(t->termToText(), before) << c.text << ": the action changed its receiver";
    EXPECT_FALSE(conditionSort(*r, 0, e.cx)) << c.text << " is sorted after one action";
  }
}

TEST(Sort, ActionTakesOverTheOperandNodes) {
  testing::TestEngine e;
  TermPtr t = read("x+1+x^2");
  const Term* x = t->op(0).get();
  const Term* one = t->op(1).get();
  const Term* square = t->op(2).get();
  TermPtr r = actionSort(*t, nullptr, e.cx);
  ASSERT_EQ(r->opCount(), 3);
  EXPECT_EQ(r->op(0).get(), square);
  EXPECT_EQ(r->op(1).get(), x);
  EXPECT_EQ(r->op(2).get(), one);
  EXPECT_NE(r.get(), t.get());
  EXPECT_EQ(t->op(0).get(), x) << "the receiver keeps its list";
}

TEST(Sort, SortInKeepsEqualKeysInInsertionOrder) {
  TermPtr first = v("x");
  TermPtr second = v("x");
  TermPtr sum = op(T::Sum, {n(1)});
  sortIn(*sum, first);
  sortIn(*sum, second);
  ASSERT_EQ(sum->opCount(), 3);
  EXPECT_EQ(sum->op(0).get(), first.get());
  EXPECT_EQ(sum->op(1).get(), second.get());
  EXPECT_EQ(sum->termToText(), "x+x+1");

  TermPtr product = op(T::Product, {v("a"), v("x")});
  sortIn(*product, n(2));
  sortIn(*product, v("b"));
  sortIn(*product, read("x^2"));
  EXPECT_EQ(product->termToText(), "2*a*b*x*x^2");
}

}  // namespace
}  // namespace quillo

// Exact values of integer terms: what they are, and the terms that have none (decimals that
// doubles do not hold, variables, roots, undefined or too large numbers), so that a caller
// falls back on the rules.
#include "engine/equations/exact.h"

#include <gtest/gtest.h>

#include "tests/engine/term/term_dump.h"

namespace quillo {
namespace {

using testing::read;

TEST(Exact, ValuesOfIntegerTerms) {
  const struct {
    const char* text;
    Rational value;
  } cases[] = {
      {"2/3+1/6", {5, 6}}, {"-(2*3)+1", {-5, 1}},
      {"2^(-2)", {1, 4}},  {"(-2)^3", {-8, 1}},
      {"6/(-4)", {-3, 2}}, {"(1/2)^(-3)*3", {24, 1}},
      {"2-2", {0, 1}},     {"7*(5/12)-2*(1/12)", {11, 4}},
  };
  for (const auto& c : cases) {
    const std::optional<Rational> v = exactValue(*read(c.text));
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_EQ(*v, c.value) << c.text << " gives " << v->num << "/" << v->den;
  }
}

TEST(Exact, TermsWithoutAnExactValue) {
  for (const char* text :
       {"0.1+1", "0.5/3", "0.5+1/3", "1.2-0.2", "x+1", "1/(2-2)", "0^0", "0^(-1)", "#sq(4)",
        "2^(1/2)", "10^12", "123456*123456", "π-π", "2^100"}) {
    EXPECT_FALSE(exactValue(*read(text)).has_value()) << text;
  }
}

TEST(Exact, SidesOfEquations) {
  const struct {
    const char* text;
    std::optional<bool> equal;
  } cases[] = {
      {"2*(7/8)+4*(13/16)=5", true},
      {"1/3+1/3=2/3", true},
      {"3*(1/3)=1", true},
      {"1=2", false},
      // a tiny difference is a difference
      {"1/9999=1/10000", false},
      {"x=1", std::nullopt},
      {"0.5=1/2", true},
      {"0.5*(2/0.5)+1.5*2=5", true},
      {"0.1*3=0.3", std::nullopt},
      // each side small, but one denominator for both would be large
      {"1/99991=1/99989", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(sidesExactlyEqual(*read(c.text)), c.equal) << c.text;
}

}  // namespace
}  // namespace quillo

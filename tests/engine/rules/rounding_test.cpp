// The rounding bound must hold the exact value (computed apart at high precision) within
// reach of the calculated one, and stay small where the doubles are near it: the self-check
// only lets a difference pass that the bound allows.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/rules/rounding.h"
#include "tests/engine/term/term_dump.h"

namespace quillo {
namespace {

using testing::read;

// The common factor of a factorisation the fuzzer found: a root cancelling against a
// tangent, about 0.04.
#define CANCELLING_ROOT "(-#sq(#ta(5)*(625*#ta(5)+2))-25*#ta(5))"

TEST(RoundingBound, HoldsTheExactValueAndStaysNearTheError) {
  const struct {
    const char* text;
    double exact;
    double most;  // the bound is no larger
  } cases[] = {
      {"7*3-2", 19, 0},
      {"#sq(2)^2-2", 0, 1e-14},
      {"#si(π)", 0, 1e-14},
      {"0.1+0.2-0.3", 0, 1e-15},
      {"40000000000+0.01-40000000000", 0.01, 1e-4},
      {"#ln(1+10^(-12))-10^(-12)", -5e-25, 1e-14},
      // the rounding of 1+1e-11 grows with the power
      {"(1+10^(-11))^(10^11)", 2.7182818284454538262, 1e-3},
      // within 3e-8 of the pole a tangent's slope is 1.4e15
      {"#ta(1.5707963)", 37320539.58671654132, 1e9},
      {"1/(#sq(1+10^(-8))-1)", 200000000.49999999875, 100},
      {"2441406250*" CANCELLING_ROOT "^3+976562500*#ta(5)*" CANCELLING_ROOT
       "*5*(25*" CANCELLING_ROOT "-1)",
       0, 1e-2},
      {"2441406250*" CANCELLING_ROOT
       "*(2*#ta(5)*(-25*#sq(#ta(5)*(625*#ta(5)+2))-625*#ta(5)-1)+" CANCELLING_ROOT "^2)",
       0, 1e-2},
  };
  for (const auto& c : cases) {
    TermPtr t = read(c.text);
    t->calculateTerm(0, "x");
    const double bound = roundingBound(*t);
    EXPECT_LE(std::fabs(t->_value - c.exact), bound) << c.text << " = " << t->_value;
    EXPECT_LE(bound, c.most) << c.text;
  }
}

TEST(RoundingBound, IsInfiniteWhereTheEvaluationCannotBoundIt) {
  const char* const unbounded[] = {
      // the argument may be 0
      "#ln(#sq(2)^2-2)",
      // the tangent may be past its pole
      "#ta(10000000*π+π/2)",
      // the divisor may be 0
      "1/(100000*#sq(2)^2-200000)",
  };
  for (const char* text : unbounded) {
    TermPtr t = read(text);
    t->calculateTerm(0, "x");
    EXPECT_EQ(roundingBound(*t), INFINITY) << text << " = " << t->_value;
  }
}

}  // namespace
}  // namespace quillo

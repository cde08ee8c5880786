// Evaluation: values, the markers, the error codes of undefined operations,
// and a randomised check against an independent evaluation.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "base/random.h"
#include "base/text_utils.h"
#include "engine/term/errors.h"
#include "engine/term/term.h"
#include "tests/engine/term/term_dump.h"

namespace quillo {
namespace {

using testing::read;

class Evaluation : public ::testing::Test {};

TEST_F(Evaluation, Values) {
  const struct {
    const char* text;
    double x;
    double value;
  } cases[] = {
      {"2+3*4", kErrorValue, 14},
      {"-(2+3)", kErrorValue, -5},
      {"x^2-1", 3, 8},
      {"-x^2", 3, -9},
      {"(-x)^2", 3, 9},
      {"8/4/2", kErrorValue, 1},
      {"#sq(16)", kErrorValue, 4},
      {"#lg(1000)", kErrorValue, 3},
      {"#ln(e)", kErrorValue, 1},
      {"#si(π/2)", kErrorValue, 1},
      {"#co(0)", kErrorValue, 1},
      {"#ta(0)", kErrorValue, 0},
      {"(-8)^3", kErrorValue, -512},
      {"2^(-1)", kErrorValue, 0.5},
      {"x/(x+1)", 1, 0.5},
      {"2.5*x", -2, -5},
  };
  for (const auto& c : cases) {
    TermPtr t = read(c.text);
    // Rows without a variable pass kErrorValue for x, which must not disturb the result. In
    // "8/4/2" the division runs from the left, (8/4)/2 = 1, and in "-x^2" at 3 the minus applies
    // after the power, giving -9.
    t->calculateTerm(c.x, "x");
    EXPECT_TRUE(t->isOK()) << c.text;
    EXPECT_NEAR(t->_value, c.value, 1e-12) << c.text;
  }
}

TEST_F(Evaluation, UndefinedOperationsAddTheirCode) {
  const struct {
    const char* text;
    const char* code;
  } cases[] = {
      {"400000*400000", errors::kOverflow},
      {"10^13", errors::kOverflow},
      {"(-8)^(1/3)", errors::kPowerUndef},
      {"#sq(-4)", errors::kSqrtUndef},
      {"#ln(0)", errors::kLnUndef},
      {"#lg(-1)", errors::kLnUndef},
      {"#ta(π/2)", errors::kTanUndef},
      {"5/0", errors::kDiv0},
      {"1/(2-2)", errors::kDiv0},
      {"#sq(-4)/2", errors::kDiv0},  // a failed numerator reports a division by zero
      {"0^(-1)", errors::kDiv0},
      {"3+#sq(-1)", errors::kSqrtUndef},
  };
  for (const auto& c : cases) {
    TermPtr t = read(c.text);
    t->calculateTerm(kErrorValue, "x");
    // isError asks whether this one code is present, so further codes would not fail a row. In
    // "3+#sq(-1)" the code must have travelled from the root up to the sum.
    EXPECT_TRUE(t->isError(c.code)) << c.text;
    EXPECT_EQ(t->_value, kErrorValue) << c.text;
  }
  TermPtr t = read("400000*400000");
  t->calculateTerm(kErrorValue, "x");
  EXPECT_EQ(t->termToText(), "400000*400000") << "the term stays as it was";
}

TEST_F(Evaluation, Markers) {
  TermPtr t = read("x^2+1");
  // kErrorValue passed as the value of x means that x has none; the result is then kNoValue, and
  // the term stays OK.
  t->calculateTerm(kErrorValue, "x");
  EXPECT_EQ(t->_value, kNoValue) << "no value for the unknown is not an error";
  EXPECT_TRUE(t->isOK());
  t->calculateTerm(2, "x");
  EXPECT_EQ(t->_value, 5);

  TermPtr other = read("a+x");
  other->calculateTerm(2, "x");
  // Only the named unknown receives the value 2; a stays without one, and that is enough to leave
  // the whole sum without a value.
  EXPECT_EQ(other->_value, kNoValue);
  TermPtr fraction = read("a/2");
  fraction->calculateTerm(2, "x");
  EXPECT_EQ(fraction->_value, kNoValue) << "a fraction of an unknown-free variable";

  TermPtr failedFirst = read("#sq(-1)+a");
  failedFirst->calculateTerm(2, "x");
  // The failed root outweighs the missing value of a: the sum reports the error marker, not
  // kNoValue.
  EXPECT_EQ(failedFirst->_value, kErrorValue);

  TermPtr eq = read("x=1");
  eq->calculateTerm(1, "x");
  // An equation has no value of its own, even at x = 1 where both sides agree.
  EXPECT_EQ(eq->_value, kNoValue);

  other->calculateTerm(2, "a");
  EXPECT_EQ(other->_value, kNoValue) << "x is now another variable";
  TermPtr a = read("3*a");
  a->calculateTerm(2, "a");
  EXPECT_EQ(a->_value, 6);
}

TEST_F(Evaluation, ClearsOldErrorsFirst) {
  TermPtr t = read("x+1");
  t->addError(errors::kDiv0);
  // The division by zero added by hand must be gone after evaluation, or a term evaluated at
  // several points would carry an error from one to the next.
  t->calculateTerm(1, "x");
  EXPECT_TRUE(t->isOK());
  EXPECT_EQ(t->_value, 2);
}

TEST_F(Evaluation, ProperRationalFunctionTendsToZeroWhereBothSidesOverflow) {
  TermPtr t = read("x^2/x^5");
  t->calculateTerm(1e8, "x");
  EXPECT_TRUE(t->isOK());
  // At 1e8 the powers are 1e16 and 1e40, both past the overflow bound, while the true quotient is
  // 1e-24. The result is exactly 0, so no tolerance is needed. Turned round, the quotient would be
  // 1e24, and the error stays.
  EXPECT_EQ(t->_value, 0);
  TermPtr improper = read("x^5/x^2");
  improper->calculateTerm(1e8, "x");
  EXPECT_TRUE(improper->isError(errors::kDiv0));
}

TEST_F(Evaluation, ReplacingVariablesUsesOneValuePerName) {
  Random random(1);
  TermPtr t = read("x*y+x-π");
  std::map<std::string, double> values{{"y", 0.5}};
  // The map is read and written: y keeps its given 0.5, while x and π are drawn and entered, which
  // makes three entries.
  t->replaceVarsByValues(values, random);
  ASSERT_EQ(values.size(), 3u);
  const double x = values["x"];
  EXPECT_GE(x, -2);
  EXPECT_LT(x, 2);
  ASSERT_TRUE(values.count("π")) << "π is drawn like any name";
  EXPECT_GE(values["π"], -2);
  EXPECT_LT(values["π"], 2);
  EXPECT_FALSE(t->containsAnyVariable());
  t->calculateTerm(kErrorValue, "x");
  // Both places of x are computed with the single value from the map, so a second draw for the
  // same name would show up here.
  EXPECT_NEAR(t->_value, x * 0.5 + x - values["π"], 1e-9);
}

// Each put-in number carries the text of its value, however often that value comes
// (x twice, -x), among more values than one check usually puts in; x, x1 and x' differ.
TEST_F(Evaluation, PutInNumbersCarryTheTextOfTheirValue) {
  Random random(3);
  TermPtr t = read("x+a-x+b+c+d+e+f+g+h+k+x1+x'+x");
  std::map<std::string, double> values{{"x", 0.375},   {"x1", 1.25}, {"x'", -0.5}, {"a", 1.5},
                                       {"b", -1.0625}, {"c", 0.2},   {"d", 1.9},   {"e", 0.7},
                                       {"f", -0.3},    {"g", 1.1},   {"h", 0.9},   {"k", -1.7}};
  t->replaceVarsByValues(values, random);
  t->replaceVarsByValues(values, random);  // numbers only now: nothing changes
  const double put[] = {0.375, 1.5, -0.375, -1.0625, 0.2,  1.9,  0.7,
                        -0.3,  1.1, 0.9,    -1.7,    1.25, -0.5, 0.375};
  // Fourteen summands come from twelve names because x stands three times, once with a minus.
  ASSERT_EQ(t->opCount(), 14);
  EXPECT_EQ(values.size(), 12u) << "no name was drawn anew";
  for (int i = 0; i < t->opCount(); ++i) {
    const Term& o = *t->op(i);
    // A number is held as a sign, an integer part and a fraction; -1.0625 is -1 * (1 + 0.0625).
    EXPECT_DOUBLE_EQ(o._sign * (static_cast<double>(o._integer) + o._fraction), put[i]) << i;
    // The text is that of the magnitude, since the minus lives in _sign: -x with x = 0.375 carries
    // the text of 0.375.
    EXPECT_EQ(o._variable, TextUtils::getDecimalString(std::fabs(put[i]))) << i;
  }
}

// The check's copy with the values put in is the plain copy with its variables replaced:
// the same numbers drawn in the same order, the same nodes, the same counts of levels.
TEST_F(Evaluation, CopyingWithValuesIsCopyingThenReplacing) {
  // A std::function is used because the lambda calls itself for each operand and needs a name it
  // can capture.
  std::function<void(const Term&, const Term&, const std::string&)> same =
      [&same](const Term& a, const Term& b, const std::string& text) {
        EXPECT_EQ(a._depth, b._depth) << text;
        EXPECT_EQ(a._variable, b._variable) << text;
        // ASSERT leaves only the current call of the lambda, which is enough to keep the loop
        // below from indexing operands that b lacks.
        ASSERT_EQ(a.opCount(), b.opCount()) << text;
        for (int i = 0; i < a.opCount(); ++i) same(*a.op(i), *b.op(i), text);
      };
  for (const char* text : {"x", "-x1", "x'+x''-x", "2*a*(b+x1)^2/(a-#sq(c))", "#ln(y)+e^x-π*x",
                           "x=y_y=2*z", "((((a+b)*c)^d)/e)+3.5", "5/0+x"}) {
    TermPtr source = read(text);
    // Two generators with the same seed and two equal maps keep the ways apart, so neither can use
    // up the other's draws. Only e is given beforehand; other names must be drawn.
    Random first(11);
    Random second(11);
    std::map<std::string, double> a{{"e", 2.718281828459045}};
    std::map<std::string, double> b = a;
    TermPtr replaced = source->copyTerm();
    replaced->replaceVarsByValues(a, first);
    TermPtr copied = source->copyWithValues(b, second);
    EXPECT_TRUE(replaced->isIdentical(*copied)) << text;
    same(*replaced, *copied, text);
    EXPECT_EQ(a, b) << text;
    // Drawing one more number from each generator compares their positions: had one way drawn more
    // often, the next values would differ.
    EXPECT_EQ(first.value(), second.value()) << text << ": as many numbers drawn";
    EXPECT_EQ(source->termToText(), read(text)->termToText()) << "the source is kept";
  }
}

// An independent evaluation of random polynomials agrees with calculateTerm.
TEST_F(Evaluation, AgreesWithDirectArithmetic) {
  Random random(5);
  for (int i = 0; i < 200; ++i) {
    std::string text;
    double expected = 0;
    const double x = static_cast<double>(random.below(2001) - 1000) / 250;
    const int terms = 1 + static_cast<int>(random.below(6));
    for (int k = 0; k < terms; ++k) {
      const int64_t c = random.below(19) - 9;
      const int64_t e = random.below(5);
      // The sign is written apart from the magnitude so that no "+-" arises: c = -3, e = 2 gives
      // "-3*x^2", and c = 3 gives "+3*x^2" except in the first place, where the plus is dropped. A
      // zero coefficient stays in the text as "0*x^e".
      text +=
          (c < 0 ? "-" : (k ? "+" : "")) + std::to_string(std::abs(c)) + "*x^" + std::to_string(e);
      expected += static_cast<double>(c) * std::pow(x, static_cast<double>(e));
    }
    TermPtr t = read(text.c_str());
    t->calculateTerm(x, "x");
    // The tolerance grows with the result, about 1e-6 at 999, and the added 1 keeps it from
    // vanishing where the terms cancel to 0.
    EXPECT_NEAR(t->_value, expected, 1e-9 * (1 + std::fabs(expected))) << text << " at " << x;
  }
}

}  // namespace
}  // namespace quillo

// The error set: the structural check, how codes travel upwards, and the
// debug text.
#include <gtest/gtest.h>

#include "engine/term/errors.h"
#include "engine/term/term.h"
#include "tests/engine/term/term_dump.h"

namespace quillo {
namespace {

using testing::read;

// Tells three states apart: "ok" for a term with no error state, "{}" for one in error whose set
// is empty, and "{A,B}" with a comma before each code but the first. The set is read only after
// isOK() has ruled out the first state.
std::string codes(const Term& t) {
  if (t.isOK()) return "ok";
  std::string s;
  for (const std::string& c : t._errors->codes) s += (s.empty() ? "" : ",") + c;
  return "{" + s + "}";
}

TEST(Errors, CheckMathDeepFindsUndefinedOperations) {
  const struct {
    const char* text;
    const char* codes;
  } cases[] = {
      {"5/0", "{ERROR_DIV_0}"},
      {"x+5/0", "{ERROR_DIV_0}"},
      {"x=5/0", "{ERROR_DIV_0}"},
      {"1/(2-2)", "ok"},  // the denominator is a sum: only evaluation sees it
      {"(-2)^x", "{ERROR_POWER_UNDEF}"},
      {"(-2)^0.5", "{ERROR_POWER_UNDEF}"},
      {"(-2)^π", "{ERROR_POWER_UNDEF}"},
      {"(-2)^(1/2)", "ok"},
      {"(-2)^2", "ok"},
      {"2^x", "ok"},
      {"#sq(-3)", "{ERROR_SQRT_UNDEF}"},
      {"#sq(-x)", "ok"},
      {"#ln(0)", "{ERROR_LN_UNDEF}"},
      {"#lg(-5)", "{ERROR_LN_UNDEF}"},
      {"#ln(-π)", "{ERROR_LN_UNDEF}"},
      {"#ln(x)", "ok"},
      {"123456789012", "{ERROR_OVERFLOW}"},
      {"100000000000", "ok"},
      {"x+123456789012", "{ERROR_OVERFLOW}"},  // a number operand is checked in place
      {"2*(x-123456789012)", "{ERROR_OVERFLOW}"},
      {"#sq(-3)+5/0", "{ERROR_DIV_0,ERROR_SQRT_UNDEF}"},
      {"#ta(0)", "ok"},
  };
  // The check hands back the term it ran on, and the temporary from read lives until codes has
  // built its string.
  for (const auto& c : cases) EXPECT_EQ(codes(read(c.text)->checkMathDeep("x")), c.codes) << c.text;
}

TEST(Errors, AContainerIsMarkedWithAnEmptySet) {
  TermPtr system = read("x=1_1/0=x");
  system->checkMathDeep("x");
  // The failing equation keeps its code to itself; the system around it leaves the OK state but
  // gains no code, hence "{}" and not "ok".
  EXPECT_EQ(codes(*system), "{}");
  EXPECT_EQ(codes(*system->op(1)), "{ERROR_DIV_0}");
  EXPECT_EQ(codes(*system->op(0)), "ok");
}

TEST(Errors, ATermInErrorIsNotCheckedAgain) {
  TermPtr t = read("#sq(-3)");
  // With a code already present, the negative root must not add ERROR_SQRT_UNDEF; a lone overflow
  // afterwards shows that the check stopped at once.
  t->addError(errors::kOverflow);
  t->checkMathDeep("x");
  EXPECT_EQ(codes(*t), "{ERROR_OVERFLOW}");
}

TEST(Errors, TangentReadsTheEvaluatedArgument) {
  TermPtr t = read("#ta(π/2)");
  t->checkMathDeep("x");
  EXPECT_TRUE(t->isOK()) << "the argument was never evaluated";
  TermPtr n = Term::initOp1(TermType::Tan, 1, Term::initDecimal(3.141592653589793 / 2));
  // Only the argument is evaluated, not the tangent, so the code expected below can come from
  // checkMathDeep alone.
  n->first()->calculateTerm(kErrorValue, "x");
  n->checkMathDeep("x");
  EXPECT_EQ(codes(*n), "{ERROR_TAN_UNDEF}");
}

TEST(Errors, UnionAndIntersection) {
  TermPtr a = read("a");
  TermPtr b = read("b");
  b->addError(errors::kDiv0);
  b->addError(errors::kOverflow);
  a->intersectErrors(*b);
  EXPECT_EQ(codes(*a), "{}") << "intersecting starts from an empty set";
  a->addError(errors::kDiv0);
  a->addError(errors::kLnUndef);
  // {DIV_0, LN_UNDEF} met with {DIV_0, OVERFLOW} leaves the one shared code.
  a->intersectErrors(*b);
  EXPECT_EQ(codes(*a), "{ERROR_DIV_0}");
  TermPtr c = read("c");
  c->unionErrors(*read("d"));
  EXPECT_EQ(codes(*c), "{}") << "a union with an OK term still marks the error state";
  c->unionErrors(*b);
  EXPECT_EQ(codes(*c), "{ERROR_DIV_0,ERROR_OVERFLOW}");
  EXPECT_TRUE(c->isError(errors::kDiv0));
  EXPECT_FALSE(c->isError(errors::kLnUndef));
}

TEST(Errors, DebugStringHasAFixedOrder) {
  TermPtr t = read("1");
  EXPECT_EQ(t->errorToDebugString(), "");
  t->addError(errors::kDiv0);
  t->addError(errors::kOverflow);
  // Overflow was added second yet prints first, so the text does not follow the order of adding.
  EXPECT_EQ(t->errorToDebugString(), "!∞/!");
  t->addError(errors::kLgsUnderDetermined);
  t->addError(errors::kNoLgs);
  // The two system texts follow each other without a separator, again against the order in which
  // they were added.
  EXPECT_EQ(t->errorToDebugString(), "!∞/lgs-non-linearlgs-under-determined!");
}

}  // namespace
}  // namespace quillo

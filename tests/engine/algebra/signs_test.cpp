// Minus signs moved into sums, out of factors and fraction parts, and out of
// powers with an integer exponent.
#include <gtest/gtest.h>

#include <span>

#include "engine/algebra/signs.h"
#include "engine/term/term.h"
#include "tests/engine/rules/test_engine.h"
#include "tests/engine/term/term_dump.h"

namespace quillo {
namespace {

using testing::dump;
using testing::n;
using testing::op;
using testing::read;
using testing::v;
using T = TermType;

struct SignCase {
  const char* text;
  const char* result;  // nullptr when the rule does not apply
};

void expectRule(ConditionFn condition, ActionFn action, std::span<const SignCase> cases) {
  testing::TestEngine e;
  for (const SignCase& c : cases) {
    TermPtr t = read(c.text);
    ASSERT_TRUE(t) << c.text;
    const std::string before = dump(*t);
    const bool applies = condition(*t, 0, e.cx);
    ASSERT_EQ(applies, c.result != nullptr) << c.text;
    if (!applies) continue;
    TermPtr r = action(*t, nullptr, e.cx);
    EXPECT_EQ(dump(*t), before) << c.text << ": the action changed its receiver";
    EXPECT_EQ(r->termToText(), c.result) << c.text;
  }
}

TEST(Signs, Sum) {
  const SignCase cases[] = {
      {"-(a+b)", "-a-b"},
      {"-(a-b)", "-a+b"},
      {"-(-a-b+c)", "a+b-c"},
      // only the summands' own signs change
      {"-(x^2+(-x)*2)", "-x^2-(-x)*2"},
      // the sum itself is positive
      {"a-(b+c)", nullptr},
      {"a+b", nullptr},
      {"-a*b", nullptr},
  };
  expectRule(conditionSignSum, actionSignSum, cases);
}

TEST(Signs, ProdFrac) {
  const SignCase cases[] = {
      {"(-3)*(-x)", "3*x"},
      {"(-a)*(-b)*c", "a*b*c"},
      {"(-a)*b", "-a*b"},
      {"-(-a)*b", "a*b"},
      {"(-a)*(-b)*(-c)", "-a*b*c"},
      {"(-(a+b))*c", "-(a+b)*c"},
      {"(-a)/b", "-a/b"},
      {"a/(-b)", "-a/b"},
      {"(-a)/(-b)", "a/b"},
      // the minus is already on the product or fraction itself
      {"-a*b", nullptr},
      {"-a/b", nullptr},
      // left alone
      {"a*b", nullptr},
      {"(-a)^2", nullptr},
      {"-(a+b)", nullptr},
  };
  expectRule(conditionSignProdFrac, actionSignProdFrac, cases);
  expectRule(conditionSignProdFrac, actionSignProdFrac, cases);
}

TEST(Signs, Power) {
  const SignCase cases[] = {
      // an even exponent drops the minus, an odd one moves it out
      {"(-x)^2", "x^2"},
      {"(-2)^4", "2^4"},
      {"(-x)^0", "x^0"},
      {"(-x)^3", "-x^3"},
      {"(-(x+1))^3", "-(x+1)^3"},
      {"-(-x)^3", "x^3"},
      {"-(-x)^2", "-x^2"},
      // negative exponents count by their magnitude
      {"(-x)^(-3)", "-x^(-3)"},
      {"(-x)^(-2)", "x^(-2)"},
      // the exponent is not an integer
      {"(-x)^(1/2)", nullptr},
      {"(-x)^2.5", nullptr},
      {"(-x)^y", nullptr},
      // the basis is positive
      {"-x^3", nullptr},
      {"x^3", nullptr},
  };
  expectRule(conditionSignPower, actionSignPower, cases);
}

TEST(Signs, PowerKeepsTheExponentNode) {
  testing::TestEngine e;
  // The exponent's own sign stays with it; the basis loses only its sign.
  TermPtr t = op(T::Power, {op(T::Sum, {v("x"), n(1)}, -1), Term::initInteger(5, -1)}, -1);
  ASSERT_TRUE(conditionSignPower(*t, 0, e.cx));
  EXPECT_EQ(dump(*actionSignPower(*t, nullptr, e.cx)), "(^ (+ v:x i:1) -i:5)");
}

}  // namespace
}  // namespace quillo

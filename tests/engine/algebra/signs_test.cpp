// Minus signs moved into sums, out of factors and fraction parts, and out of
// powers with an integer exponent.
#include <gtest/gtest.h>

#include <span>

#include "engine/term/term.h"
#include "tests/engine/term/term_dump.h"

namespace quillo {
namespace {

using testing::dump;
using testing::n;
using testing::op;
using testing::read;
using testing::v;
using T = TermType;
using Condition = bool (Term::*)(int);
using Action = TermPtr (Term::*)(Step*);

struct SignCase {
  const char* text;
  const char* result;  // nullptr when the rule does not apply
};

void expectRule(Condition condition, Action action, std::span<const SignCase> cases) {
  for (const SignCase& c : cases) {
    TermPtr t = read(c.text);
    ASSERT_TRUE(t) << c.text;
    const std::string before = dump(*t);
    const bool applies = (t.get()->*condition)(0);
    ASSERT_EQ(applies, c.result != nullptr) << c.text;
    if (!applies) continue;
    TermPtr r = (t.get()->*action)(nullptr);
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
  expectRule(&Term::conditionSignSum, &Term::actionSignSum, cases);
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
  expectRule(&Term::conditionSignProdFrac, &Term::actionSignProdFrac, cases);
  expectRule(&Term::conditionSignProdFrac, &Term::actionSignProdFrac1, cases);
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
  expectRule(&Term::conditionSignPower, &Term::actionSignPower, cases);
}

TEST(Signs, PowerKeepsTheExponentNode) {
  // The exponent's own sign stays with it; the basis loses only its sign.
  TermPtr t = op(T::Power, {op(T::Sum, {v("x"), n(1)}, -1), Term::initInteger(5, -1)}, -1);
  ASSERT_TRUE(t->conditionSignPower(0));
  EXPECT_EQ(dump(*t->actionSignPower(nullptr)), "(^ (+ v:x i:1) -i:5)");
}

}  // namespace
}  // namespace quillo

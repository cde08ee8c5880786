// The polynomial rules: the long division row by row (quotient terms,
// quotient and remainder), multiplying out, grouping by degree, the normal
// form through the driver, what ANALYZE offers, and random divisions
// multiplied back.
#include "engine/algebra/poly_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "base/random.h"
#include "engine/algebra/poly.h"
#include "engine/rules/driver.h"
#include "engine/rules/rule.h"
#include "engine/rules/step.h"
#include "engine/term/errors.h"
#include "engine/term/term.h"
#include "tests/engine/algebra/rule_support.h"
#include "tests/engine/rules/test_engine.h"
#include "tests/engine/term/term_dump.h"

namespace quillo {
namespace {

using testing::read;
using testing::RuleFns;

// Condition and action come as a bare pair here, so expectRule can run a rule directly on a term,
// while apply() below sends it through the driver by its catalogue name.
constexpr RuleFns kExpand{"PolyExpand", conditionPolyExpand, actionPolyExpand};
constexpr RuleFns kGroup{"PolyGroup", conditionPolyGroup, actionPolyGroup};
constexpr RuleFns kDivision{"PolyDivision", conditionPolyDivision, actionPolyDivision};
constexpr RuleFns kAll[] = {kExpand, kGroup, kDivision};

// GoogleTest builds a new fixture for every test, so the engine, its random source and its bug
// count start fresh each time.
class PolyRules : public ::testing::Test {
 protected:
  // The bug count is checked after the test body, so a report from the engine's self-check fails a
  // test even when the resulting text was the expected one.
  void TearDown() override {
    EXPECT_EQ(te.engine.bugs.count(), 0u) << te.engine.bugs.text().value_or("");
  }

  // The rule applied by the driver as a user would, under a root step.
  TermPtr apply(const std::string& text, const char* rule, bool recorded = true) {
    TermPtr t = read(text.c_str());
    // The step is created before the transformation because transformTerm changes t in place.
    // Assigning root also drops the record of the previous call, so Step pointers taken from an
    // earlier root must not be used after calling apply() again.
    root = Step::initStep(*t, "GROUP_STEP", true, true, te.engine.random);
    const RulePtr r = te.engine.rules->getRule(rule);
    // With recorded false the driver gets no step, and root stays the fresh step made above,
    // without a trace of the rule.
    transformTerm(*t, *r, recorded ? root.get() : nullptr, 0, false, true, te.cx);
    return t;
  }

  // The results of the "POLY_DIVISION_DIVIDER" side steps, in order.
  static void dividers(const Step& step, std::vector<std::string>& out) {
    // A step's elements can be terms, texts or further steps; only steps are followed. The walk is
    // depth first, so nested rows come out in the order in which they were calculated. Results are
    // appended and out is not cleared: the caller passes an empty vector.
    for (const Step::Element& e : step.subSteps) {
      const StepPtr* sub = std::get_if<StepPtr>(&e);
      if (!sub) continue;
      if ((*sub)->choice == "POLY_DIVISION_DIVIDER") {
        out.push_back((*sub)->getLastTerm()->termToText());
      } else {
        dividers(**sub, out);
      }
    }
  }

  testing::TestEngine te;
  StepPtr root;
};

// The written form decides, not the value: x^2/x is refused although it equals x, and x/2 is
// accepted because its denominator is a constant. A term without x, such as 3 or a+b, does not
// count as a polynomial.
TEST_F(PolyRules, WhatIsAPolynomial) {
  const struct {
    const char* text;
    bool polynom;
  } cases[] = {
      {"x^2+1", true}, {"x", true},      {"(x+1)*(x-2)", true}, {"x/2", true},
      {"3", false},    {"a+b", false},   {"1/x", false},        {"#sq(x)", false},
      {"2^x", false},  {"x^2/x", false}, {"x^(1/2)", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(conditionIsPolynom(*read(c.text), 0, te.cx), c.polynom) << c.text;
  }
}

// Fraction -> the quotient term of every row -> quotient and remainder.
TEST_F(PolyRules, LongDivisionRowByRow) {
  // Traced for (x^2+1)/(x-1): x^2/x gives the row x, and x^2+1-x*(x-1) leaves x+1; x/x gives the
  // row 1 and leaves 2, hence x+1+2/(x-1). A power that cancels gets no row: in
  // (x^5+x^2)/(x^2+x+1) the second subtraction leaves 2*x^2, so 2 follows -x^2 directly.
  const struct {
    const char* fraction;
    std::vector<std::string> rows;
    const char* result;
  } cases[] = {
      {"(x^2+3*x+2)/(x+1)", {"x", "2"}, "x+2"},
      {"(x^2+1)/(x-1)", {"x", "1"}, "x+1+2/(x-1)"},
      {"x/(x+1)", {"1"}, "1+(-1)/(x+1)"},
      {"(x^3-1)/(x-1)", {"x^2", "x", "1"}, "x^2+x+1"},
      {"(x^4-16)/(x-2)", {"x^3", "2*x^2", "4*x", "8"}, "x^3+2*x^2+4*x+8"},
      {"(6*x^2+5*x+1)/(2*x+1)", {"3*x", "1"}, "3*x+1"},
      {"(2*x^3+3*x-4)/(2*x^2+1)", {"x"}, "x+(2*x-4)/(2*x^2+1)"},
      {"(x^5+x^2)/(x^2+x+1)", {"x^3", "-x^2", "2"}, "x^3-x^2+2+(-2*x-2)/(x^2+x+1)"},
      {"(x^2+1)/(2*x)", {"x/2"}, "x/2+1/(2*x)"},
      {"(3*x^2+x)/(x^2)", {"3"}, "3+x/x^2"},
      // The sign of the fraction stays outside.
      {"-(x^2+1)/(x-1)", {"x", "1"}, "-(x+1+2/(x-1))"},
      // The numerator and denominator are brought into normal form first.
      {"(x*(x+3)+2)/(1+x)", {"x", "2"}, "x+2"},
      {"((x+1)^2)/(x+1)", {"x", "1"}, "x+1"},
      // Parameters ride along in the coefficients.
      {"(a*x^2+x)/(x+1)", {"a*x", "-a+1"}, "a*x-a+1+(a-1)/(x+1)"},
      // Once in normal form the numerator is of a lower degree, or 0.
      {"(x^2-x^2+1)/(x+1)", {}, "1/(x+1)"},
      {"(x-x)/(x+1)", {}, "0"},
  };
  for (const auto& c : cases) {
    TermPtr t = apply(c.fraction, "POLY_DIVISION");
    EXPECT_EQ(t->termToText(), c.result) << c.fraction;
    std::vector<std::string> rows;
    // The rows must be read here, since the unrecorded run below replaces root with a step that
    // has none.
    dividers(*root, rows);
    EXPECT_EQ(rows, c.rows) << c.fraction;
    // Without a step the same quotient and remainder.
    EXPECT_EQ(apply(c.fraction, "POLY_DIVISION", false)->termToText(), c.result) << c.fraction;
  }
}

TEST_F(PolyRules, ARowIsRecordedWithItsSubtraction) {
  apply("(x^2+1)/(x-1)", "POLY_DIVISION");
  const Step* division = root->getLastStep();
  ASSERT_TRUE(division);
  EXPECT_EQ(division->choice, "POLY_DIVISION");
  std::vector<const Step*> rows;
  // The division and its rows share the choice "POLY_DIVISION", so only the direct children of the
  // outer step are gathered, which keeps the outer step itself out of the count.
  for (const Step::Element& e : division->subSteps)
    if (const StepPtr* s = std::get_if<StepPtr>(&e); s && (*s)->choice == "POLY_DIVISION")
      rows.push_back(s->get());
  ASSERT_EQ(rows.size(), 2u);
  std::vector<std::string> texts;
  // A row holds three terms: the fraction, the quotient term with the subtraction still written
  // out, and the same with the numerator simplified, x^2+1-x*(x-1) = x+1.
  for (const Step::Element& e : rows[0]->subSteps)
    if (const TermPtr* t = std::get_if<TermPtr>(&e)) texts.push_back((*t)->termToText());
  EXPECT_EQ(texts, (std::vector<std::string>{"(x^2+1)/(x-1)", "x+(x^2+1-x*(x-1))/(x-1)",
                                             "x+(x+1)/(x-1)"}));
  // The second row starts from the remaining fraction alone; the quotient term x, already split
  // off, reappears only in the result of the whole division.
  EXPECT_EQ(rows[1]->getFirstTerm()->termToText(), "(x+1)/(x-1)");
  EXPECT_EQ(division->getLastTerm()->termToText(), "x+1+2/(x-1)");
}

TEST_F(PolyRules, WhereDivisionDoesNotApply) {
  // The refusals cover a numerator of lower degree, a constant denominator, a numerator or
  // denominator that is no polynomial as written, and terms that are not fractions.
  for (const char* text : {"(x+1)/(x^2+1)", "x/2", "(x^2+1)/3", "#sq(x)/x", "(x^2+1)/#sq(x)",
                           "x^2+1", "3/4", "(x^3)/(x^2/x)"}) {
    testing::expectRule(kDivision, text, nullptr, te.cx);
  }
}

TEST_F(PolyRules, ADenominatorThatIsZeroIsAnError) {
  // x-x becomes 0 only when the denominator is normalised. The outcome is then an error carried by
  // the term, and TearDown still demands that no bug was reported.
  TermPtr t = apply("x^2/(x-x)", "POLY_DIVISION");
  EXPECT_TRUE(t->isError(errors::kDiv0)) << t->termToText();
}

TEST_F(PolyRules, MultiplyingOut) {
  const testing::RuleFns rule = kExpand;
  // Like powers are merged within one product but not across the summands around it: (x-1)^2
  // becomes x^2-2*x+1, while the x^2 and x from x*(x+1) stay beside it. Collecting those is left
  // to grouping.
  const struct {
    const char* text;
    const char* result;
  } cases[] = {
      {"x*(x+1)+(x-1)^2", "x^2+x+x^2-2*x+1"},
      {"(x+1)^2", "x^2+2*x+1"},
      {"-(x+1)*(x-1)", "-(x^2-1)"},
      {"(x+1)/2+x", "x/2+1/2+x"},
      {"x*(x*(x+1)+1)", "x^3+x^2+x"},
      {"2*(x+1)^2/3", "(2*x^2)/3+(4*x)/3+2/3"},
      {"x^2+1", nullptr},
      {"(a+b)*x", nullptr},
      {"1/(x+1)", nullptr},
      // Too large to multiply out.
      {"(x+1)^40+1", nullptr},
  };
  for (const auto& c : cases) testing::expectRule(rule, c.text, c.result, te.cx);
}

TEST_F(PolyRules, GroupingByDegree) {
  // One application merges one degree only: in x^2+x+4*x+x^2 the linear terms become 5*x and both
  // x^2 remain. Coefficients may hold other variables, as in (a+b)*x.
  const struct {
    const char* text;
    const char* result;
  } cases[] = {
      {"3*x+2+5*x", "8*x+2"},
      {"x^2+x+x^2", "2*x^2+x"},
      {"x^2+x+4*x+x^2", "x^2+5*x+x^2"},
      {"a*x+b*x+1", "(a+b)*x+1"},
      // The constants share the lowest degree: nothing is grouped.
      {"2+x+3+2*x", nullptr},
      {"x^2+x+1", nullptr},
      {"x*y+x", "x*(y+1)"},
  };
  for (const auto& c : cases) testing::expectRule(kGroup, c.text, c.result, te.cx);
}

TEST_F(PolyRules, TheGroupIsShownBeforeItIsMerged) {
  apply("3*x+2+5*x", "POLY_GROUP");
  const Step* group = root->getLastStep();
  ASSERT_TRUE(group);
  std::vector<Term*> terms;
  for (const Step::Element& e : group->subSteps)
    if (const TermPtr* t = std::get_if<TermPtr>(&e)) terms.push_back(t->get());
  // The three terms are the input, the reordered sum and the merged sum.
  ASSERT_EQ(terms.size(), 3u);
  // (3x + 5x) + 2, the group highlighted, then 8x + 2
  ASSERT_TRUE(terms[1]->isSum());
  // The structure is checked as well as the text, because a nested sum is written without
  // parentheses: "3*x+5*x+2" alone would not show that 3*x+5*x forms a group of its own.
  EXPECT_TRUE(terms[1]->first()->isSum());
  EXPECT_TRUE(terms[1]->first()->isDeepHighlight());
  EXPECT_EQ(terms[1]->termToText(), "3*x+5*x+2");
  EXPECT_EQ(terms[2]->termToText(), "8*x+2");
  ASSERT_TRUE(group->getLastStep());
  EXPECT_EQ(group->getLastStep()->choice, "NORMALIZE");
}

TEST_F(PolyRules, NormalForm) {
  // Here the driver carries on until nothing is left to collect, so 2+x+3+2*x, which grouping
  // alone refuses, becomes 3*x+5, and x/3+x/4 becomes 4/12+3/12 = 7/12 of x.
  const struct {
    const char* text;
    const char* result;
  } cases[] = {
      {"x*(x+1)+(x-1)^2", "2*x^2-x+1"},
      {"(x+1)^2*(x-1)", "x^3+x^2-x-1"},
      {"2+x+3+2*x", "3*x+5"},
      {"(x+a)^3", "x^3+3*a*x^2+3*a^2*x+a^3"},
      {"x/3+x/4", "(7*x)/12"},
      // A degree too large to count grade by grade.
      {"x^2000000000+x", "x^2000000000+x"},
      {"3", "3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(apply(c.text, "POLY_NORMALFORM")->termToText(), c.result) << c.text;
  }
}

TEST_F(PolyRules, AnalyzeOffersDivisionAndExpansion) {
  const struct {
    const char* text;
    std::vector<std::string> offered;
  } cases[] = {
      {"(x^3-1)/(x-1)", {"POLY_DIVISION"}},
      {"x*(x+1)+(x-1)^2", {"POLY_EXPAND"}},
      {"(x+1)^2", {"POLY_EXPAND"}},
      {"12", {"PRIME_FACTORIZATION"}},
      {"x^2+1", {}},
      {"(x+1)/(x^2+1)", {}},
  };
  for (const auto& c : cases) {
    TermPtr t = read(c.text);
    // The tree has two levels below its root: ANALYZE entries, and under them the rules offered.
    // It is dereferenced without a check, so a term with no offers must still yield a tree, merely
    // an empty one.
    const RulePtr tree = genTermRecommendations(*t, {"ANALYZE"}, 1, te.cx);
    std::vector<std::string> offered;
    for (const RulePtr& entry : tree->subRules) {
      EXPECT_EQ(entry->name, "ANALYZE");
      for (const RulePtr& sub : entry->subRules) offered.push_back(sub->name);
    }
    EXPECT_EQ(offered, c.offered) << c.text;
  }
}

TEST_F(PolyRules, ValuesAreKept) {
  static constexpr const char* kTexts[] = {
      "(x^2+1)/(x-1)",  "(x^5+x^2)/(x^2+x+1)",     "x*(x+1)+(x-1)^2",
      "3*x+2+5*x",      "-(x^3-1)/(x-1)",          "(x+1)/2+x",
      "(x^4-16)/(x-2)", "(2*x^3+3*x-4)/(2*x^2+1)", "x^2+x+4*x+x^2",
  };
  // Comparing values instead of texts makes this check independent of how a result is written.
  testing::expectValuesKept(kAll, kTexts, 15, 3, te.cx);
}

// Text of the polynomial with these coefficients, highest power first.
std::string polyText(const std::vector<int64_t>& k) {
  // k[i] is the coefficient of x^i, so {-2, 0, 1} gives "x^2-2". The spelling has to match
  // termToText, since the division test compares a denominator with this text character by
  // character.
  std::string out;
  // The index is unsigned, so it is tested before it is decremented; a condition i >= 0 would
  // never end the loop.
  for (size_t i = k.size(); i-- > 0;) {
    if (k[i] == 0) continue;
    out += k[i] < 0 ? "-" : out.empty() ? "" : "+";
    const std::string number = std::to_string(std::llabs(k[i]));
    if (i == 0) out += number;
    // A coefficient of 1 is left out before x, but the constant 1 is still written by the line
    // above.
    if (i >= 1) out += number == "1" ? "x" : number + "*x";
    if (i >= 2) out += "^" + std::to_string(i);
  }
  return out.empty() ? "0" : out;
}

std::vector<int64_t> randomPoly(Random& random, int degree, const std::vector<int64_t>& leads) {
  std::vector<int64_t> k(static_cast<size_t>(degree) + 1);
  for (int64_t& c : k) c = random.fromTo(-5, 6);
  // The leading coefficient replaces the random one. leads must be non-empty and free of 0, or the
  // degree would fall below the one asked for.
  k.back() = leads[static_cast<size_t>(random.below(static_cast<int64_t>(leads.size())))];
  return k;
}

// Random fractions divided by the rule: the quotient times the divisor plus
// the remainder gives the dividend back exactly (by the engine's own normal
// form), the remainder is of a lower degree, the values agree with the
// fraction's, and the coefficients with the numeric division's.
TEST_F(PolyRules, RandomDivisionsMultiplyBack) {
  Random random(1512);
  for (int round = 0; round < 60; ++round) {
    const std::vector<int64_t> nk =
        randomPoly(random, static_cast<int>(random.fromTo(1, 6)), {1, 2, 3, -1, -4});
    const std::vector<int64_t> dk =
        randomPoly(random, static_cast<int>(random.fromTo(1, 4)), {1, -1, 2});
    // Sizes are degrees plus one, so this skips numerators of lower degree, to which the division
    // does not apply.
    if (nk.size() < dk.size()) continue;
    const std::string n = polyText(nk);
    const std::string d = polyText(dk);
    const std::string fraction = "(" + n + ")/(" + d + ")";
    // Even rounds record steps and odd ones do not, so both ways through the rule are exercised.
    TermPtr result = apply(fraction, "POLY_DIVISION", round % 2 == 0);
    ASSERT_TRUE(result->isOK()) << fraction;

    // The quotient's summands, and the remainder fraction over the divisor.
    TermPtr quotient = Term::initEmpty(TermType::Sum, 1);
    TermPtr remainder = Term::init0();
    for (const TermPtr& s : result->getAllSumTerms()) {
      // A quotient term can be a fraction too, such as x/2; only x in the denominator marks the
      // remainder. If the division comes out even, no summand matches and the remainder stays 0.
      if (s->isFraction() && s->nenner()->containsX("x")) {
        EXPECT_EQ(s->nenner()->termToText(), d) << fraction;
        // The minus may stand on the fraction or on its numerator, as in 1+(-1)/(x+1), so both
        // signs are multiplied into the remainder.
        remainder = s->zaehler()->copyTerm(s->_sign * s->zaehler()->_sign);
      } else {
        quotient->insert(s->copyTerm());
      }
    }
    // In a result like -(x+1+2/(x-1)) the minus belongs to the whole sum and not to its summands,
    // so it is carried over to both parts.
    if (result->isMinus() && result->isSum()) {
      quotient->_sign = -quotient->_sign;
      remainder->_sign = -remainder->_sign;
    }
    quotient->transformTermTrivial();
    // A divisor with three coefficients has degree 2, so its remainder may reach degree 1 at most.
    EXPECT_LT(remainder->getPolyGrade("x"), static_cast<int32_t>(dk.size()) - 1) << fraction;

    // Exactly: quotient * divisor + remainder - dividend -> 0
    TermPtr back = Term::initEmpty(TermType::Sum, 1);
    // Copies go into the sum because the normalisation below rewrites it in place, while quotient
    // and remainder are needed again for the numeric comparison.
    back->insert(Term::initOp2(TermType::Product, 1, quotient->copyTerm(), read(d.c_str())));
    back->insert(remainder->copyTerm());
    back->insert(read(n.c_str())->copyTerm(-1));
    back->transformTermTrivial();
    const RulePtr normal = te.engine.rules->getRule("NORMALIZE");
    transformTerm(*back, *normal, nullptr, 0, false, false, te.cx);
    // The test for 0 has no tolerance, so even a small error in one coefficient shows up.
    EXPECT_TRUE(back->is0()) << fraction << " = " << result->termToText() << ": "
                             << back->termToText();

    // Numerically, against the fraction and against the numeric division.
    for (double x : {-2.3, 0.7, 3.1}) {
      const std::optional<double> a = testing::valueAt(*read(fraction.c_str()), x);
      const std::optional<double> b = testing::valueAt(*result, x);
      if (!a || !b) continue;
      EXPECT_NEAR(*a, *b, 1e-9 * std::max(1.0, std::fabs(*a))) << fraction << " at " << x;
    }
    std::optional<Poly> dividend = Poly::init(*read(n.c_str()), "x", te.cx);
    const std::optional<Poly> divisor = Poly::init(*read(d.c_str()), "x", te.cx);
    ASSERT_TRUE(dividend && divisor) << fraction;
    // divByPoly returns the quotient and leaves the remainder in dividend, which is why dividend
    // is not const and is compared with r below.
    const std::optional<Poly> numeric = dividend->divByPoly(*divisor);
    ASSERT_TRUE(numeric);
    const std::optional<Poly> q = Poly::init(*quotient, "x", te.cx);
    const std::optional<Poly> r = Poly::init(*remainder, "x", te.cx);
    ASSERT_TRUE(q && r) << fraction;
    ASSERT_EQ(q->degree(), numeric->degree()) << fraction;
    for (int i = 0; i <= numeric->degree(); ++i)
      EXPECT_NEAR(q->koeff(i), numeric->koeff(i), 1e-9) << fraction << " quotient x^" << i;
    // The loop runs to the larger degree, so a coefficient present on one side only is compared
    // with 0 instead of being passed over.
    for (int i = 0; i <= std::max(r->degree(), dividend->degree()); ++i)
      EXPECT_NEAR(r->koeff(i), dividend->koeff(i), 1e-9) << fraction << " remainder x^" << i;
  }
}

}  // namespace
}  // namespace quillo

// Absorbing elements (products and fractions with 0, powers of 0 and 1, powers
// to the 0, logarithms of 1, e and 10), the word tables of the normalisation
// rules, and a randomised check that these rules keep the value of a term.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <span>

#include "base/random.h"
#include "engine/algebra/neutral.h"
#include "engine/algebra/query_words.h"
#include "engine/algebra/signs.h"
#include "engine/algebra/sort.h"
#include "engine/rules/catalogue.h"
#include "engine/rules/driver.h"
#include "engine/rules/step.h"
#include "engine/term/errors.h"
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

struct RuleCase {
  const char* text;
  const char* result;  // nullptr when the rule does not apply
  bool trivial;        // the trivial pass runs on the result
};

// Applies condition and action to every case and checks the receiver stays.
void expectRule(ConditionFn condition, ActionFn action, std::span<const RuleCase> cases) {
  testing::TestEngine e;
  for (const RuleCase& c : cases) {
    TermPtr t = read(c.text);
    ASSERT_TRUE(t) << c.text;
    const std::string before = dump(*t);
    const bool applies = condition(*t, 0, e.cx);
    ASSERT_EQ(applies, c.result != nullptr) << c.text;
    if (!applies) continue;
    TermPtr r = action(*t, nullptr, e.cx);
    EXPECT_EQ(dump(*t), before) << c.text << ": the action changed its receiver";
    if (c.trivial) r->transformTermTrivial();
    EXPECT_EQ(r->termToText(), c.result) << c.text;
  }
}

TEST(Neutral, Prod0) {
  testing::TestEngine e;
  const RuleCase cases[] = {
      {"x*0", "0", false},
      {"2*0*#ln(x)", "0", false},
      // -0 from the product's sign, removed by the trivial pass
      {"-0*x", "0", true},
      // left alone
      {"x*y", nullptr, false},
      {"0", nullptr, false},
  };
  expectRule(conditionNeutralProd0, actionNeutralProd0, cases);

  TermPtr negative = op(T::Product, {v("x"), Term::initInteger(0, -1)}, -1);
  ASSERT_TRUE(conditionNeutralProd0(*negative, 0, e.cx)) << "a factor -0 is 0 as well";
  EXPECT_EQ(dump(*actionNeutralProd0(*negative, nullptr, e.cx)), "-i:0") << "the product's sign";
}

TEST(Neutral, Frac0) {
  testing::TestEngine e;
  const RuleCase cases[] = {
      {"0/x", "0", false},
      {"0/(x+1)", "0", false},
      {"-0/x", "0", true},
      // left alone; the last numerator is a product, not the integer 0
      {"x/0", nullptr, false},
      {"(0*x)/2", nullptr, false},
  };
  expectRule(conditionNeutralFrac0, actionNeutralFrac0, cases);
  EXPECT_EQ(dump(*actionNeutralFrac0(*op(T::Fraction, {n(0), v("x")}, -1), nullptr, e.cx)), "-i:0");
}

// A zero numerator or factor swallowed the division by zero beside it, and
// (x-x)/(x-x) cancelled to 1.
TEST(Neutral, DivisionByZeroDoesNotDisappear) {
  struct Case {
    const char* text;
    const char* result;
  };
  const Case cases[] = {
      {"0/(x-x)", "0/0"}, {"0*(1/(2-2))", "0/0"}, {"(x-x)/(x-x)", "0/0"},
      {"1/(x-x)", "1/0"}, {"x*0/(3-3)", "0/0"},
  };
  const RulePtr normalize = getRule("NORMALIZE");
  for (const Case& c : cases) {
    testing::TestEngine e;
    e.engine.bugs.reset();
    TermPtr t = read(c.text);
    transformTerm(*t, *normalize, nullptr, 0, false, false, e.cx);
    t->checkMathDeep("x");
    EXPECT_EQ(t->termToText(), c.result) << c.text;
    EXPECT_TRUE(t->isError(errors::kDiv0)) << c.text << " -> " << t->termToText();
    EXPECT_EQ(e.engine.bugs.count(), 0u) << c.text;
  }

  // Without a division by zero in the rest, 0 still absorbs it.
  testing::TestEngine e;
  EXPECT_TRUE(conditionNeutralProd0(*read("0*(1/(x+1))"), 0, e.cx));
  EXPECT_TRUE(conditionNeutralFrac0(*read("0/(x-1)"), 0, e.cx));
  EXPECT_FALSE(conditionNeutralProd0(*read("0*(1/(2-2))"), 0, e.cx));
  EXPECT_FALSE(conditionNeutralFrac0(*read("0/(x-x)"), 0, e.cx));
}

TEST(Neutral, PowB0) {
  const RuleCase cases[] = {
      {"0^2", "0", false},
      {"0^(1/2)", "0", false},
      {"0^(e-2)", "0", false},
      {"-0^2", "0", true},
      // a zero exponent gives 1
      {"0^(2-2)", "1", false},
      {"0^0", "1", false},
      {"-0^0", "-1", false},
      // a negative exponent would divide by zero
      {"0^(-1)", nullptr, false},
      {"0^(1-2)", nullptr, false},
      // the exponent is not computable or does not evaluate
      {"0^x", nullptr, false},
      {"0^(1/0)", nullptr, false},
      {"0^#ln(0)", nullptr, false},
      {"1^2", nullptr, false},
  };
  expectRule(conditionNeutralPowB0, actionNeutralPowB0, cases);
}

TEST(Neutral, PowB1) {
  const RuleCase cases[] = {
      {"1^x", "1", false},
      {"1^(x+1)", "1", false},
      // minus the power: -(1^x)
      {"-1^x", "-1", false},
      // the basis is -1
      {"(-1)^x", nullptr, false},
      {"2^x", nullptr, false},
  };
  expectRule(conditionNeutralPowB1, actionNeutralPowB1, cases);
}

TEST(Neutral, PowE0) {
  const RuleCase cases[] = {
      {"x^0", "1", false},
      {"0^0", "1", false},
      {"-x^0", "-1", false},
      {"(-x)^0", "1", false},
      {"(x+1)^0", "1", false},
      // left alone; x^1 is already x after the trivial pass
      {"x^(0*x)", nullptr, false},
      {"x^1", nullptr, false},
  };
  expectRule(conditionNeutralPowE0, actionNeutralPowE0, cases);
}

TEST(Neutral, Ln) {
  const RuleCase cases[] = {
      {"#ln(1)", "0", false},
      {"#lg(1)", "0", false},
      {"#ln(e)", "1", false},
      {"#lg(10)", "1", false},
      {"-#ln(e)", "-1", false},
      // 0 is unsigned
      {"-#ln(1)", "0", false},
      // the argument e may carry a sign; 1 and 10 must be positive
      {"#ln(-e)", "1", false},
      {"#ln(-1)", nullptr, false},
      {"#lg(-10)", nullptr, false},
      // left alone
      {"#ln(10)", nullptr, false},
      {"#lg(e)", nullptr, false},
      {"#ln(x)", nullptr, false},
      {"#si(1)", nullptr, false},
  };
  expectRule(conditionNeutralLn, actionNeutralLn, cases);
}

TEST(Neutral, LnRecordsItsOwnStep) {
  testing::TestEngine e;
  TermPtr t = read("-#ln(e)");
  StepPtr step = Step::initStep(*t, "N", false, false, e.engine.random);
  TermPtr r = actionNeutralLn(*t, step.get(), e.cx);
  EXPECT_EQ(r->termToText(), "-1");
  Step* sub = step->getLastStep();
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->choice, "N_NEUTRAL_LN");
  EXPECT_FALSE(sub->show);
  EXPECT_EQ(sub->startTermNr, -1);
  ASSERT_NE(sub->getFirstTerm(), nullptr);
  EXPECT_EQ(sub->getFirstTerm()->termToText(), "-#ln(e)");
  ASSERT_NE(sub->getLastTerm(), nullptr);
  EXPECT_EQ(sub->getLastTerm()->termToText(), "-1");
}

// Every row of a family's table binds its word, and its example satisfies the
// row's condition.
TEST(NormalisationWords, TablesBindTheirWordsInCatalogueOrder) {
  testing::TestEngine e;
  const struct {
    std::span<const RuleWord> table;
    std::vector<std::string_view> words;
  } families[] = {
      {kNeutralWords,
       {"NeutralProd0", "NeutralFrac0", "NeutralPowB0", "NeutralPowB1", "NeutralPowE0",
        "NeutralLn"}},
      {kSignWords, {"SignSum", "SignProdFrac", "SignPower"}},
      {kSortWords, {"Sort"}},
  };
  for (const auto& family : families) {
    ASSERT_EQ(family.table.size(), family.words.size());
    for (size_t i = 0; i < family.words.size(); ++i) {
      const RuleWord& w = family.table[i];
      EXPECT_EQ(w.word, family.words[i]);
      ASSERT_TRUE(w.condition && w.action) << w.word;
      TermPtr example = read(std::string(w.example).c_str());
      ASSERT_TRUE(example) << w.word;
      const std::string before = dump(*example);
      EXPECT_TRUE(w.condition(*example, 0, e.cx)) << w.word << " on " << w.example;
      TermPtr result = w.action(*example, nullptr, e.cx);
      ASSERT_TRUE(result) << w.word;
      EXPECT_NE(dump(*result), before) << w.word << " on " << w.example;
    }
  }
  // A query word has a condition only.
  for (const RuleWord& w : kQueryWords) {
    EXPECT_FALSE(w.action) << w.word;
    EXPECT_TRUE(w.condition(*read(std::string(w.example).c_str()), 0, e.cx)) << w.word;
  }
  EXPECT_TRUE(conditionIsFunctionOfX(*read("x+1"), 0, e.cx));
  EXPECT_FALSE(conditionIsFunctionOfX(*read("x^2=4"), 0, e.cx));
}

// --- Randomised: the rules keep the value ------------------------------------

class RandomTerms {
 public:
  explicit RandomTerms(uint32_t seed) : random_(seed) {}

  TermPtr term(int depth) {
    if (depth == 0 || below(4) == 0) return leaf();
    TermPtr t;
    switch (below(8)) {
      case 0:
      case 1:
        t = Term::initFunc(T::Sum, 1, operands(depth, 2 + below(2)));
        break;
      case 2:
      case 3:
        t = Term::initFunc(T::Product, 1, operands(depth, 2 + below(2)));
        break;
      case 4:
        t = Term::initOp2(T::Fraction, 1, term(depth - 1), term(depth - 1));
        break;
      case 5: {
        // Integer exponents most of the time, for the sign rules.
        TermPtr e = below(3) ? Term::initInteger(below(5), below(3) ? 1 : -1) : term(depth - 1);
        t = Term::initOp2(T::Power, 1, term(depth - 1), e);
        break;
      }
      case 6:
        t = Term::initOp1(below(2) ? T::Ln : T::Lg, 1, term(depth - 1));
        break;
      default:
        t = Term::initOp1(below(2) ? T::Sqrt : T::Sin, 1, term(depth - 1));
        break;
    }
    if (below(4) == 0) t->_sign = -1;
    return t;
  }

  int64_t below(int64_t n) { return random_.below(n); }

 private:
  Random random_;

  TermList operands(int depth, int64_t count) {
    TermList list;
    for (int64_t i = 0; i < count; ++i) list.push_back(term(depth - 1));
    return list;
  }

  TermPtr leaf() {
    static const char* const kLeaves[] = {"0", "1", "2", "3", "10", "2.5", "x", "e", "π"};
    TermPtr t = Term::textToTerm(kLeaves[below(static_cast<int64_t>(std::size(kLeaves)))]);
    if (below(4) == 0) t->_sign = -t->_sign;
    return t;
  }
};

void collectNodes(Term& t, std::vector<Term*>& nodes) {
  nodes.push_back(&t);
  for (const TermPtr& o : t._operands) collectNodes(*o, nodes);
}

// The value at x, or nothing when the evaluation fails.
std::optional<double> valueAt(const Term& t, double x) {
  TermPtr c = t.copyTerm();
  c->calculateTerm(x, "x");
  if (c->isError() || c->_value == kErrorValue || c->_value == kNoValue) return std::nullopt;
  if (!std::isfinite(c->_value)) return std::nullopt;
  return c->_value;
}

TEST(NormalisationRules, KeepTheValueOfRandomTerms) {
  testing::TestEngine e;
  RandomTerms random(20240611);
  std::vector<const RuleWord*> words;
  for (const std::span<const RuleWord>& table :
       {std::span<const RuleWord>(kNeutralWords), std::span<const RuleWord>(kSignWords),
        std::span<const RuleWord>(kSortWords)})
    for (const RuleWord& w : table) words.push_back(&w);
  std::map<std::string_view, int> compared;

  for (int round = 0; round < 1500; ++round) {
    TermPtr root = random.term(3);
    std::vector<Term*> nodes;
    collectNodes(*root, nodes);
    for (Term* node : nodes) {
      for (const RuleWord* w : words) {
        if (!w->condition(*node, 0, e.cx)) continue;
        const std::string before = dump(*node);
        TermPtr result = w->action(*node, nullptr, e.cx);
        ASSERT_TRUE(result) << w->word;
        EXPECT_EQ(dump(*node), before) << w->word << ": the action changed its receiver";
        for (const double x : {-1.75, 0.5, 1.3}) {
          const std::optional<double> a = valueAt(*node, x);
          const std::optional<double> b = valueAt(*result, x);
          if (!a || !b) continue;
          ++compared[w->word];
          EXPECT_NEAR(*a, *b, 1e-9 * (1 + std::fabs(*a)))
              << w->word << ": " << node->termToText() << " -> " << result->termToText()
              << " at x = " << x;
        }
      }
    }
  }
  // The terms must have exercised every rule, or the check proves nothing.
  for (const RuleWord* w : words) EXPECT_GT(compared[w->word], 0) << w->word;
}

}  // namespace
}  // namespace quillo

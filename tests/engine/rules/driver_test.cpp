// The driver's contract, with fake rules whose words a test rule book binds.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/rules/binding.h"
#include "engine/rules/catalogue.h"
#include "engine/rules/driver.h"
#include "engine/rules/rule.h"
#include "engine/rules/step.h"
#include "engine/rules/timeout.h"
#include "engine/term/depth.h"
#include "engine/term/errors.h"
#include "tests/engine/rules/test_engine.h"
#include "tests/engine/term/deep_terms.h"
#include "tests/engine/term/term_dump.h"

namespace quillo {
namespace {

using testing::read;

std::vector<std::string>& trace() {
  static std::vector<std::string> t;
  return t;
}

// 0 -> 1 -> 2 -> 3
bool conditionCount(const Term& t, int, EngineContext&) {
  return t.isInteger() && t._integer < 3;
}
TermPtr actionCount(Term& t, Step*, EngineContext&) {
  return Term::initInteger(t._integer + 1);
}

// 2+3 -> 5, recording where it was applied
bool conditionNumbers(const Term& t, int, EngineContext&) {
  if (!(t.isSum() || t.isProduct()) || t.isEmpty()) return false;
  for (const TermPtr& o : t._operands)
    if (!o->isNumber()) return false;
  return true;
}
TermPtr actionNumbers(Term& t, Step*, EngineContext& cx) {
  trace().push_back(t.termToText());
  return Term::initDecimal(t.copyTerm()->calculateTerm(kErrorValue, cx.getUnknown())._value);
}

// x -> x+1: a wrong transformation
bool conditionWrong(const Term& t, int, EngineContext&) {
  return t.isVariable("x");
}
TermPtr actionWrong(Term& t, Step*, EngineContext&) {
  return Term::initOp2(TermType::Sum, 1, t.copyTerm(), Term::init1());
}

// a=b -> a=b+1: wrong too, but equations are not checked numerically
bool conditionEquation(const Term& t, int, EngineContext&) {
  return t.isEquation() && t.right()->isVariable("b");
}
TermPtr actionEquation(Term& t, Step*, EngineContext&) {
  return Term::textToTerm(t.left()->termToText() + "=b+1");
}

// Always applies and gives the same term again.
bool conditionForever(const Term& t, int, EngineContext&) {
  return t.isInteger();
}
TermPtr actionForever(Term& t, Step*, EngineContext&) {
  return t.copyTerm();
}

// 1 -> 2 -> 3 -> … without end
bool conditionGrow(const Term& t, int, EngineContext&) {
  return t.isInteger();
}
TermPtr actionGrow(Term& t, Step*, EngineContext&) {
  return Term::initInteger(t._integer + 1);
}

// x -> #sq(x)^2: two levels deeper each time, the same value where defined
bool conditionDeepen(const Term& t, int, EngineContext&) {
  return t.isVariable("x") && t.isEmpty();
}
TermPtr actionDeepen(Term& t, Step*, EngineContext&) {
  return Term::initOp2(TermType::Power, 1, Term::initOp1(TermType::Sqrt, 1, t.copyTerm()),
                       Term::init2());
}

// 4 -> the branches 3 and 5; 3 -> 30: a split whose branches go on
bool conditionSplit(const Term& t, int, EngineContext&) {
  return t.isInteger() && (t._integer == 4 || t._integer == 3);
}
TermPtr actionSplit(Term& t, Step*, EngineContext&) {
  if (t._integer == 3) return Term::initInteger(30);
  return Term::initOp2(TermType::System, 1, Term::initInteger(3), Term::initInteger(5));
}

// 7 -> 8 on the start term only, and 7 -> 70 at any level
bool conditionAtStart(const Term& t, int level, EngineContext&) {
  return level <= 1 && t.isInteger() && t._integer == 7;
}
TermPtr actionAtStart(Term&, Step*, EngineContext&) {
  return Term::initInteger(8);
}
bool conditionSeven(const Term& t, int, EngineContext&) {
  return t.isInteger() && t._integer == 7;
}
TermPtr actionSeven(Term&, Step*, EngineContext&) {
  return Term::initInteger(70);
}

constexpr RuleWord kFakeWords[] = {
    {"TestCount", conditionCount, actionCount, "0 -> 1"},
    {"TestNumbers", conditionNumbers, actionNumbers, "2+3 -> 5"},
    {"TestWrong", conditionWrong, actionWrong, "x -> x+1"},
    {"TestEquation", conditionEquation, actionEquation, "a=b -> a=b+1"},
    {"TestForever", conditionForever, actionForever, "1 -> 1"},
    {"TestGrow", conditionGrow, actionGrow, "1 -> 2"},
    {"TestDeepen", conditionDeepen, actionDeepen, "x -> #sq(x)^2"},
    {"TestSplit", conditionSplit, actionSplit, "4 -> 3_5"},
    {"TestAtStart", conditionAtStart, actionAtStart, "7 -> 8", true},
    {"TestSeven", conditionSeven, actionSeven, "7 -> 70"},
};

// The fake words, then every rule and word of the catalogue.
class TestBook final : public RuleBook {
 public:
  RulePtr getRule(std::string_view nameOrShortName) const override {
    return ruleCatalogue().getRule(nameOrShortName);
  }
  ConditionFn findCondition(std::string_view word) const override {
    for (const RuleWord& w : kFakeWords)
      if (w.word == word) return w.condition;
    return ruleCatalogue().findCondition(word);
  }
  ActionFn findAction(std::string_view word) const override {
    for (const RuleWord& w : kFakeWords)
      if (w.word == word) return w.action;
    return ruleCatalogue().findAction(word);
  }
};

RulePtr fake(const char* word, int actionType, std::set<std::string> flags) {
  return Rule::initRule(std::string("TEST_") + word, word, actionType, std::move(flags), {}, word,
                        word, 5);
}

// A leaf whose words are bound as the catalogue binds its own.
RulePtr bound(const char* word, std::set<std::string> flags) {
  RulePtr r = fake(word, 1, std::move(flags));
  for (const RuleWord& w : kFakeWords) {
    if (w.word != word) continue;
    r->wordsBound = true;
    r->conditionFn = w.condition;
    r->actionFn = w.action;
    r->conditionReadsLevel = w.readsLevel;
  }
  return r;
}

RulePtr group(std::vector<RulePtr> subs) {
  RulePtr g =
      Rule::initRule("TEST_GROUP", "TG", 1, {kRuleMultiple}, {}, std::nullopt, std::nullopt, 5);
  g->subRules = std::move(subs);
  return g;
}

class Driver : public ::testing::Test {
 protected:
  void SetUp() override {
    te.engine.time.resetTime();
    te.engine.bugs.reset();
    trace().clear();
  }

  TestBook book;
  testing::TestEngine te{"x", 1, &book};
};

TEST_F(Driver, RepeatsOnlyAMultipleRule) {
  TermPtr once = read("0");
  EXPECT_TRUE(transformTerm(*once, *fake("TestCount", 1, {}), nullptr, 0, false, false, te.cx));
  EXPECT_EQ(once->termToText(), "1");
  TermPtr repeated = read("0");
  EXPECT_TRUE(transformTerm(*repeated, *fake("TestCount", 1, {kRuleMultiple}), nullptr, 0, false,
                            false, te.cx));
  EXPECT_EQ(repeated->termToText(), "3");
}

TEST_F(Driver, AppliesDeepestPlacesFirst) {
  TermPtr t = read("(2+3)*(4+5)");
  EXPECT_TRUE(transformTerm(*t, *fake("TestNumbers", 1, {kRuleCheckSubterms}), nullptr, 0, false,
                            false, te.cx));
  EXPECT_EQ(trace(), (std::vector<std::string>{"2+3", "4+5", "5*9"}));
  EXPECT_EQ(t->termToText(), "45");
  trace().clear();
  TermPtr top = read("(2+3)*(4+5)");
  EXPECT_FALSE(transformTerm(*top, *fake("TestNumbers", 1, {}), nullptr, 0, false, false, te.cx))
      << "without descent only the start term is tried";
  EXPECT_TRUE(trace().empty());
}

TEST_F(Driver, OneStepPerRuleHoldingTheForms) {
  RulePtr leaf = fake("TestCount", 2, {kRuleMultiple, kRuleCheckSubterms});
  RulePtr group =
      Rule::initRule("TEST_GROUP", "TG", 1, {kRuleMultiple}, {}, std::nullopt, std::nullopt, 5);
  group->subRules.push_back(leaf);
  TermPtr t = read("0");
  StepPtr root = Step::initStep(*t, "GROUP_STEP", true, true, te.engine.random);
  EXPECT_TRUE(transformTerm(*t, *group, root.get(), 0, false, true, te.cx));
  ASSERT_EQ(root->countSteps(), 1);
  const Step& step = *root->getLastStep();
  EXPECT_EQ(step.choice, "TEST_GROUP");
  EXPECT_EQ(step.getFirstTerm()->termToText(), "0");
  EXPECT_EQ(step.getLastTerm()->termToText(), "3");
  EXPECT_EQ(root->getLastTerm()->termToText(), "3");
}

// A group tries its sub-rules in their order, whichever of them holds
// first on the way through the tree, and its sub-rules run on the start term
// at level 1 even when the group itself runs nested.
TEST_F(Driver, AGroupRunsTheFirstSubRuleThatApplies) {
  struct Case {
    const char* name;
    bool bindWords;
    const char* text;
    int level;
    const char* result;
  };
  const Case cases[] = {
      // Counting first gives 3+3 = 6; the sum of numbers first would give 3.
      {"in order, not by place", true, "1+2", 0, "6"},
      {"in order, words looked up", false, "1+2", 0, "6"},
      {"a level-reading word on a nested group", true, "7", 2, "8"},
      {"a level-reading word looked up", false, "7", 2, "8"},
      {"a level-reading word at the top", true, "7", 0, "8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto leaf = [&c](const char* word, std::set<std::string> flags) {
      return c.bindWords ? bound(word, std::move(flags)) : fake(word, 1, std::move(flags));
    };
    const RulePtr rule =
        std::string_view(c.text) == "7"
            ? group({leaf("TestAtStart", {}), leaf("TestSeven", {kRuleCheckSubterms})})
            : group({leaf("TestCount", {kRuleMultiple, kRuleCheckSubterms}),
                     leaf("TestNumbers", {kRuleCheckSubterms})});
    TermPtr t = read(c.text);
    EXPECT_TRUE(transformTerm(*t, *rule, nullptr, c.level, false, false, te.cx));
    EXPECT_EQ(t->termToText(), c.result);
  }
}

TEST_F(Driver, NoStepWhenNothingApplies) {
  TermPtr t = read("5");
  StepPtr root = Step::initStep(*t, "GROUP_STEP", true, true, te.engine.random);
  EXPECT_FALSE(
      transformTerm(*t, *fake("TestCount", 1, {kRuleMultiple}), root.get(), 0, false, true, te.cx));
  EXPECT_EQ(root->subSteps.size(), 1u);
  EXPECT_FALSE(transformTerm(read("1/0")->checkMathDeep("x"), *fake("TestCount", 1, {}), nullptr, 0,
                             false, false, te.cx))
      << "a term in error is never transformed";
}

TEST_F(Driver, AWrongTransformationGoesToTheBugStore) {
  TermPtr t = read("x");
  EXPECT_TRUE(transformTerm(*t, *fake("TestWrong", 1, {}), nullptr, 0, false, false, te.cx));
  EXPECT_EQ(t->termToText(), "x+1") << "it stands in any case";
  const std::optional<std::string> bugs = te.engine.bugs.text();
  ASSERT_TRUE(bugs);
  EXPECT_NE(bugs->find("transformTerm"), std::string::npos);
  EXPECT_NE(bugs->find("TEST_TestWrong"), std::string::npos);
  EXPECT_NE(bugs->find("x  ≠  x+1"), std::string::npos);
}

TEST_F(Driver, EquationsAreNotCheckedNumerically) {
  TermPtr t = read("a=b");
  EXPECT_TRUE(transformTerm(*t, *fake("TestEquation", 1, {}), nullptr, 0, false, false, te.cx));
  EXPECT_EQ(t->termToText(), "a=b+1");
  EXPECT_FALSE(te.engine.bugs.text());
}

TEST_F(Driver, StopsAtTheTimeLimit) {
  // Every look at the clock is five seconds later.
  auto now = std::chrono::steady_clock::now();
  te.engine.time.setClock([&now] {
    now += std::chrono::seconds(5);
    return now;
  });
  te.engine.time.resetTime();
  TermPtr t = read("1");
  EXPECT_THROW(
      transformTerm(*t, *fake("TestGrow", 1, {kRuleMultiple}), nullptr, 0, false, false, te.cx),
      TimeoutError);
  te.engine.time.setClock(nullptr);
}

TEST_F(Driver, ARepetitionThatChangesNothingStops) {
  // Without a clock that moves, only the unchanged term can end this.
  TermPtr t = read("1");
  EXPECT_TRUE(
      transformTerm(*t, *fake("TestForever", 1, {kRuleMultiple}), nullptr, 0, false, false, te.cx))
      << "the action ran, which counts as a change";
  EXPECT_EQ(t->termToText(), "1");
  EXPECT_FALSE(te.engine.time.getTimeOut());
}

TEST_F(Driver, ARuleThatDeepensTheTermStopsAtTheDepthBound) {
  // Started close to the bound: each pass costs the square of the depth.
  TermList summands;
  summands.push_back(testing::buildChain(testing::deepChains()[0], kMaxTermDepth - 12));
  summands.push_back(Term::init1());
  TermPtr t = Term::initFunc(TermType::Sum, 1, std::move(summands));
  StepPtr root = Step::initStep(*t, "GROUP_STEP", true, true, te.engine.random);
  EXPECT_TRUE(transformTerm(*t, *fake("TestDeepen", 1, {kRuleMultiple, kRuleCheckSubterms}),
                            root.get(), 0, false, true, te.cx));
  EXPECT_FALSE(t->isDeeperThan(kMaxTermDepth - 1)) << "room is left for the system";
  EXPECT_TRUE(t->isDeeperThan(kMaxTermDepth - 4)) << "it went as deep as the bound lets it";
  EXPECT_TRUE(t->isError(errors::kTooDeep));
  // The x where it stopped is still x, carrying the error.
  const Term* node = t->first().get();
  while (!node->isVariable()) node = node->first().get();
  EXPECT_TRUE(node->isVariable("x"));
  EXPECT_TRUE(node->isError(errors::kTooDeep));
  EXPECT_TRUE(t->op(1)->isOK()) << "the 1 beside it is fine";
  EXPECT_FALSE(te.engine.bugs.text());
  EXPECT_TRUE(root->getLastTerm()->isDeeperThan(kMaxTermDepth - 4)) << "the step holds it";
}

TEST_F(Driver, RulesAndRecommendationsRunOnTheDeepestTrees) {
  for (const testing::DeepChain& chain : testing::deepChains()) {
    {
      SCOPED_TRACE(chain.name);
      TermPtr t = testing::buildChain(chain, kMaxBuiltDepth - 1);
      te.engine.time.resetTime();
      try {
        genTermRecommendations(*t, {"NORMALIZE", "SOLVE_EQ", "ANALYZE", "CALCULATE"}, 1, te.cx);
        for (const char* rule : {"NORMALIZE", "CALCULATE"}) {
          TermPtr work = t->copyTerm();
          StepPtr root = Step::initStep(*work, "GROUP_STEP", true, true, te.engine.random);
          transformTerm(*work, *getRule(rule), root.get(), 0, false, true, te.cx);
          EXPECT_FALSE(work->isDeeperThan(kMaxBuiltDepth));
        }
      } catch (const TimeoutError&) {
        // The time limit is the engine's own way out; a crash is not.
      }
    }
  }
}

TEST_F(Driver, EveryMemberOfASystemIsAStartTerm) {
  TermPtr t = read("0_1_5");
  EXPECT_TRUE(
      transformTerm(*t, *fake("TestCount", 1, {kRuleMultiple}), nullptr, 0, false, false, te.cx));
  EXPECT_EQ(t->termToText(), "3_3_5");
  EXPECT_TRUE(getStartTermsFor(*read("a_b"), *getRule("SLES")).size() == 1);
  EXPECT_TRUE(getStartTermsFor(*read("a"), *getRule("SLES")).empty());
}

// Without recorded steps the branches stopped where they were made.
TEST_F(Driver, TheBranchesOfASplitGoOnWithoutSteps) {
  const RulePtr split = fake("TestSplit", 1, {kRuleMultiple});
  TermPtr recorded = read("4");
  StepPtr root = Step::initStep(*recorded, "GROUP_STEP", true, true, te.engine.random);
  transformTerm(*recorded, *split, root.get(), 0, false, true, te.cx);
  TermPtr unrecorded = read("4");
  transformTerm(*unrecorded, *split, nullptr, 0, false, false, te.cx);
  EXPECT_EQ(recorded->termToText(), "30_5");
  EXPECT_EQ(unrecorded->termToText(), recorded->termToText());
}

TEST_F(Driver, Recommendations) {
  TermPtr bad = read("1/0");
  bad->checkMathDeep("x");
  EXPECT_TRUE(genTermRecommendations(*bad, {"NORMALIZE", "CALCULATE"}, 1, te.cx)->subRules.empty());
  TermPtr t = read("x+1");
  EXPECT_TRUE(genTermRecommendations(*t, {"SOLVE_EQ"}, 1, te.cx)->subRules.empty())
      << "no equation, no solving";
}

// A factorisation the fuzzer found: a root cancelling against a tangent, about 0.04, is the
// common factor.
#define CANCELLING_ROOT "(-#sq(#ta(5)*(625*#ta(5)+2))-25*#ta(5))"
#define FACTORED_BEFORE                                                                          \
  "2441406250*" CANCELLING_ROOT "^3+976562500*#ta(5)*" CANCELLING_ROOT "*5*(25*" CANCELLING_ROOT \
  "-1)"
#define FACTORED_AFTER          \
  "2441406250*" CANCELLING_ROOT \
  "*(2*#ta(5)*(-25*#sq(#ta(5)*(625*#ta(5)+2))-625*#ta(5)-1)+" CANCELLING_ROOT "^2)"

TEST_F(Driver, NumericalCheck) {
  const struct {
    const char* before;
    const char* after;
    bool plausible;
  } cases[] = {
      {"2*x+3*x", "5*x", true},
      {"x+1", "x+2", false},
      // a sign flip is a fault unless the evaluation itself is ambiguous
      {"#sq(4)", "-2", false},
      {"(-2)^2", "-((-2)^2)", false},
      {"1/0", "5", true},
      {"a*b", "b*a", true},
      {"100*x", "101*x", false},
      {"10000000000+1", "10000000001", true},
      // a small non-zero value is no 0; the noise of a cancelling sum is
      {"x/1000000/1000000", "0*x", false},
      // an overflowing denominator evaluates to 0, which proves nothing
      {"x/1000000/1000000", "x/(1000000*1000000)", true},
      {"0.000000000001", "0", false},
      {"0", "0.000000000001*x", false},
      {"(x+1)^2-x^2-2*x-1", "0", true},
      {"0.1+0.2-0.3", "0", true},
      // summands of 1.16e14 that cancel leave 0.03 in doubles
      {"(#sq(-26499*#ln(6)+4388613076.96)-66250)^2-702197001*#ln(6)-26500*(#sq(-26499*#ln(6)+"
       "4388613076.96)-66250)*(#sq(-26499*#ln(6)+4388613076.96)+66245)-11909261136.96",
       "0", true},
      // still a value lost out of large summands is a fault
      {"40000000000+0.01-40000000000", "0", false},
      {"40000000000*x+5-40000000000*x", "0", false},
      // sin(π) is 1.2e-16 in doubles: the rounding of its argument, not a value
      {"#si(π)", "0", true},
      {"#ta(π)*x", "0*x", true},
      {"#co(π/2)", "0", true},
      {"#si(0.001)", "0", false},
      // a number below 1e-15 is 0 itself
      {"5^(-114)", "0", true},
      {"0.00000000000001", "0", false},
      // 0 to a power that is 0 up to 1e-11 is 0^0 = 1 by the rules, not 0 as in doubles
      {"0^(9341^(-8))", "1", true},
      {"0^(1/2)", "1", false},
      // a root that cancels against a tangent to 0.04, under coefficients of 2.4e9: both
      // sides are 0, the doubles give 7e-5 and -8e-5
      {FACTORED_BEFORE, FACTORED_AFTER, true},
      // still a value of 0.01 lost beside that rounding is a fault, and a wrong coefficient
      {FACTORED_BEFORE "+1/100", FACTORED_AFTER, false},
      {FACTORED_BEFORE,
       "2441406250*" CANCELLING_ROOT
       "*(2*#ta(5)*(-25*#sq(#ta(5)*(625*#ta(5)+2))-624*#ta(5)-1)+" CANCELLING_ROOT "^2)",
       false},
  };
  for (const auto& c : cases) {
    TermPtr a = read(c.before);
    TermPtr b = read(c.after);
    EXPECT_EQ(testTransformationPre(*a, *b, te.cx), c.plausible) << c.before << " -> " << c.after;
  }
}

// 5^16*x is past the range of the numbers where |x| > 0.65: the overflow counts as 0, which
// is no value to judge the reduction by, at any of the random points.
TEST_F(Driver, SelfCheckTakesNoValueFromAnOverflow) {
  for (int i = 0; i < 20; ++i) {
    TermPtr pre = read("(5*5*5^3*5*5*x*5*5*5*5*5*5*5*5*5)/(5*5*5^3*5*5*5*5*5*5*5*5*5*5*5)");
    TermPtr post = read("x/1");
    EXPECT_TRUE(testTransformationPre(*pre, *post, te.cx)) << "point " << i;
  }
}

TEST_F(Driver, SelfCheckAllowsASignFlipWhereTheEvaluationIsAmbiguous) {
  // (-2)^(2*1): an exponent that is whole only by its value.
  TermPtr pre = Term::initOp2(TermType::Power, 1, Term::initInteger(2, -1),
                              Term::initOp2(TermType::Product, 1, Term::init2(), Term::init1()));
  TermPtr post = read("-4");
  EXPECT_TRUE(testTransformationPre(*pre, *post, te.cx));
  TermPtr plain = read("(-2)^2");
  TermPtr flipped = read("-4");
  EXPECT_FALSE(testTransformationPre(*plain, *flipped, te.cx));
}

// y-3*y+y+y -> 0*y failed the check at a negative y: the negative value
// inside 3*y took the summands' size down to the rounding noise itself.
TEST_F(Driver, SelfCheckAcceptsACancellingSumAtEveryPoint) {
  const char* const right[][2] = {
      {"y-3*y+y+y", "0*y"}, {"x-2*x+x", "0*x"}, {"(-x)*3+3*x", "0"}, {"a/(-b)+a/b", "0"}};
  for (const auto& c : right) {
    for (int i = 0; i < 40; ++i) {
      TermPtr a = read(c[0]);
      TermPtr b = read(c[1]);
      if (!testTransformationPre(*a, *b, te.cx)) {
        ADD_FAILURE() << c[0] << " -> " << c[1];
        break;
      }
    }
  }
}

TEST_F(Driver, SelfCheckCatchesASignLostAtANegativePoint) {
  // Wrong for every negative x: some of the random points must show it.
  const char* const wrong[][2] = {
      {"(x^2)^(1/2)", "x"}, {"((x-1)^2)^(1/2)", "x-1"}, {"#sq(x^2)", "x"}, {"x^3", "-(x^3)"}};
  for (const auto& c : wrong) {
    bool caught = false;
    for (int i = 0; i < 20 && !caught; ++i) {
      TermPtr a = read(c[0]);
      TermPtr b = read(c[1]);
      caught = !testTransformationPre(*a, *b, te.cx);
    }
    EXPECT_TRUE(caught) << c[0] << " -> " << c[1];
  }
}

}  // namespace
}  // namespace quillo

// The rule catalogue, its registry, the binding of its words, and
// recommendation trees.
#include "engine/rules/rule.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/rules/binding.h"

namespace quillo {
namespace {

TEST(Rule, RegistryFindsByNameAndShortName) {
  EXPECT_EQ(Rule::getRule("N"), Rule::getRule("NORMALIZE"));
  EXPECT_EQ(Rule::getRule("NMS"), Rule::getRule("N_MERGE_SUM"));
  EXPECT_FALSE(Rule::getRule("NO_SUCH_RULE"));
  EXPECT_FALSE(Rule::getRule(""));
  const std::vector<RulePtr>& all = Rule::allRules();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.front()->name, "TRIVIAL");
  EXPECT_EQ(all.back()->name, "CS_DERIVATION");
  std::set<std::string> names;
  for (const RulePtr& r : all) {
    EXPECT_TRUE(names.insert(r->name).second) << r->name;
    EXPECT_TRUE(names.insert(r->shortName).second) << r->shortName;
  }
}

TEST(Rule, SubRulesAreResolvedRules) {
  RulePtr normalize = Rule::getRule("NORMALIZE");
  ASSERT_EQ(normalize->subRules.size(), 16u);
  EXPECT_EQ(normalize->subRules[6], Rule::getRule("N_RESHAPE_POW"));
  EXPECT_EQ(normalize->subRules[6]->actionType, 1);
  EXPECT_TRUE(normalize->containsRule("N_MERGE_SUM"));
  EXPECT_FALSE(Rule::getRule("SOLVE_EQ")->containsRule("N_MERGE_SUM"));
  RulePtr solve = Rule::getRule("SE");
  EXPECT_EQ(*solve->condition, "IsEquation");
  EXPECT_FALSE(solve->action);
  EXPECT_TRUE(solve->hasFlag(kRuleMultiple));
  EXPECT_FALSE(solve->hasFlag(kRuleCheckSubterms));
  EXPECT_TRUE(Rule::getRule("SLES")->hasFlag(kRuleForSystem));
  EXPECT_EQ(Rule::getRule("CALC")->getConditionName(), "conditionCalculate:");
  EXPECT_EQ(Rule::getRule("CALC")->getActionName(), "actionCalculate:");
  EXPECT_EQ(Rule::getRule("NMN")->actionType, 2);
  EXPECT_EQ(Rule::getRule("TNS")->actionType, 3);
}

// Words of rules that later parts of the engine implement. Every other word
// must resolve; this list shrinks to nothing as those parts land.
const std::set<std::string> kNotYetBuilt = {
    "IsEquation",
    "ReshapeExpMinus",
    "ReshapeSqrtPow",
    "ReshapeProdPow",
    "ReshapeFractionExp",
    "ReshapeSqrtExclude",
    "ReshapeLn",
    "ReshapePow",
    "ReshapeTrigS2C2",
    "PowInv",
    "FracReduce",
    "FracAdd",
    "ProdExpand",
    "TutorProdExpand",
    "TutorMulNumbers",
    "Factorize",
    "BinomialDecomposition",
    "SolveEqCrossMultiply",
    "SolveEqReduceFractions",
    "SolveEqExpand",
    "SolveEqFactorize",
    "SolveEqSeparate",
    "SolveEqGroup",
    "SolveEqNorm",
    "SolveEqCompleteSquare",
    "SolveEqReduceToFactors",
    "SolveEqApplyUF",
    "SolveEqProbe",
    "SLESSolveSingle",
    "SLESReplaceVar",
    "SLESReduceVar",
    "IsPolynom",
    "PolyExpand",
    "PolyGroup",
    "PolyDivision",
    "Derivation",
};

TEST(Rule, EveryWordResolves) {
  std::set<std::string> seen;
  for (const RulePtr& r : Rule::allRules()) {
    if (r->actionType == 3) continue;  // the trivial pass calls those itself
    if (r->condition) {
      seen.insert(*r->condition);
      if (!kNotYetBuilt.count(*r->condition)) {
        EXPECT_TRUE(findCondition(*r->condition)) << r->name << ": condition" << *r->condition;
      }
    }
    if (r->action && !kNotYetBuilt.count(*r->action)) {
      EXPECT_TRUE(findAction(*r->action)) << r->name << ": action" << *r->action;
    }
  }
  for (const std::string& w : kNotYetBuilt) {
    EXPECT_TRUE(seen.count(w)) << w << " is no word of the catalogue";
    EXPECT_FALSE(findCondition(w)) << w << " is built: take it off the list";
  }
}

TEST(Rule, RecommendationsCollectUnderTheLastEntry) {
  RulePtr tree = Rule::initRule("");
  tree->addRecommendation("NORMALIZE", "N_MERGE");
  tree->addRecommendation("NORMALIZE", "N_SORT");
  tree->addRecommendation("NORMALIZE", "N_MERGE");
  tree->addRecommendation("CALCULATE", std::nullopt);
  tree->addRecommendation("NORMALIZE", "N_SIGN");
  ASSERT_EQ(tree->subRules.size(), 3u);
  EXPECT_EQ(tree->subRules[0]->name, "NORMALIZE");
  ASSERT_EQ(tree->subRules[0]->subRules.size(), 2u) << "N_MERGE once";
  EXPECT_EQ(tree->subRules[0]->subRules[1]->name, "N_SORT");
  EXPECT_EQ(tree->subRules[1]->name, "CALCULATE");
  EXPECT_TRUE(tree->subRules[1]->subRules.empty());
  EXPECT_EQ(tree->subRules[2]->subRules[0]->name, "N_SIGN");
  EXPECT_TRUE(tree->containsRule("N_SIGN"));
}

TEST(Rule, Listing) {
  const std::string listing = Rule::getRule("N_SIGN")->description();
  EXPECT_EQ(
      listing.rfind("\nN_SIGN \tNI \taType: 1 \tCheck_SubTerms \tcondition: '' \tgrade: 6", 0), 0u)
      << listing;
  EXPECT_NE(listing.find("\n\tN_SIGN_SUM \tNIS \taType: 2 \tCheck_SubTerms \taction/condition: "
                         "'SignSum' \tgrade: 6"),
            std::string::npos)
      << listing;
  EXPECT_NE(Rule::getRule("SLES")->description().find("For_System"), std::string::npos);
}

}  // namespace
}  // namespace quillo

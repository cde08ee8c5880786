// The rule catalogue, its registry, the binding of its words, and
// recommendation trees.
#include "engine/rules/rule.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/rules/catalogue.h"
#include "engine/term/trivial.h"

namespace quillo {
namespace {

// Rules compare as pointers here, so a short name must lead to the same object as the full name.
// An unknown or empty name gives a null rule, which callers have to test for.
TEST(Rule, RegistryFindsByNameAndShortName) {
  EXPECT_EQ(getRule("N"), getRule("NORMALIZE"));
  EXPECT_EQ(getRule("NMS"), getRule("N_MERGE_SUM"));
  EXPECT_FALSE(getRule("NO_SUCH_RULE"));
  EXPECT_FALSE(getRule(""));
  const std::vector<RulePtr>& all = allRules();
  ASSERT_FALSE(all.empty());
  // Both ends of the catalogue's order are pinned: a rule put before TRIVIAL or after
  // CS_DERIVATION fails here.
  EXPECT_EQ(all.front()->name, "TRIVIAL");
  EXPECT_EQ(all.back()->name, "CS_DERIVATION");
  // One set takes names and short names together, so a short name may not repeat another rule's
  // full name, nor its own.
  std::set<std::string> names;
  for (const RulePtr& r : all) {
    EXPECT_TRUE(names.insert(r->name).second) << r->name;
    EXPECT_TRUE(names.insert(r->shortName).second) << r->shortName;
  }
}

TEST(Rule, SubRulesAreResolvedRules) {
  RulePtr normalize = getRule("NORMALIZE");
  // The count and position 6 are fixed by hand; adding, removing or moving a sub-rule of NORMALIZE
  // means changing these lines too.
  ASSERT_EQ(normalize->subRules.size(), 16u);
  EXPECT_EQ(normalize->subRules[6], getRule("N_RESHAPE_POW"));
  EXPECT_EQ(normalize->subRules[6]->actionType, 1);
  EXPECT_TRUE(normalize->containsRule("N_MERGE_SUM"));
  EXPECT_FALSE(getRule("SOLVE_EQ")->containsRule("N_MERGE_SUM"));
  RulePtr solve = getRule("SE");
  EXPECT_EQ(*solve->condition, "IsEquation");
  EXPECT_FALSE(solve->action);
  EXPECT_TRUE(solve->hasFlag(kRuleMultiple));
  EXPECT_FALSE(solve->hasFlag(kRuleCheckSubterms));
  EXPECT_TRUE(getRule("SLES")->hasFlag(kRuleForSystem));
  EXPECT_EQ(getRule("CALC")->getConditionName(), "conditionCalculate:");
  EXPECT_EQ(getRule("CALC")->getActionName(), "actionCalculate:");
  EXPECT_EQ(getRule("NMN")->actionType, 2);
  EXPECT_EQ(getRule("TNS")->actionType, 3);
}

// Every word the catalogue names is bound by a family.
TEST(Rule, EveryWordResolves) {
  for (const RulePtr& r : allRules()) {
    if (r->actionType == 3) continue;  // the trivial pass calls those itself
    // A rule may lack a condition or an action, as SOLVE_EQ lacks an action, so only words that
    // are present are looked up.
    if (r->condition) {
      EXPECT_TRUE(findCondition(*r->condition)) << r->name << ": condition" << *r->condition;
    }
    if (r->action) {
      EXPECT_TRUE(findAction(*r->action)) << r->name << ": action" << *r->action;
    }
  }
}

// The pass's own table is the one list of the trivial words: TRIVIAL's
// sub-rules follow it, and each T_ rule names the word of its row.
TEST(Rule, TheTrivialRulesAreThoseOfThePass) {
  const RulePtr trivial = getRule("TRIVIAL");
  ASSERT_TRUE(trivial);
  // The loop indexes the sub-rules by the table's length, so a difference in size has to stop the
  // test before it reads past the end.
  ASSERT_EQ(trivial->subRules.size(), std::size(kTrivialWords));
  for (size_t i = 0; i < std::size(kTrivialWords); ++i) {
    const TrivialWord& w = kTrivialWords[i];
    const Rule& r = *trivial->subRules[i];
    EXPECT_EQ(r.name, w.rule);
    EXPECT_EQ(r.actionType, 3) << r.name;
    // The words are optional: an empty one compares unequal to the string and is reported, with no
    // dereference of a missing value.
    EXPECT_EQ(r.condition, std::string(w.word)) << r.name;
    EXPECT_EQ(r.action, std::string(w.word)) << r.name;
    EXPECT_FALSE(findCondition(w.word)) << w.word << ": the driver never applies it by name";
  }
  std::vector<std::string> names;
  for (const RulePtr& r : trivial->subRules) names.push_back(r->name);
  // The loop above only compares catalogue and table with each other, so reordering both alike
  // would pass it; this written list catches that.
  EXPECT_EQ(names, (std::vector<std::string>{"T_COUNT_1", "T_DELETE_EMPTY", "T_SIMILAR_SUM_PROD",
                                             "T_NEUTRAL_SUM_0", "T_NEUTRAL_PROD_1",
                                             "T_NEUTRAL_FRAC_1", "T_NEUTRAL_POW_E_1",
                                             "T_NEUTRAL_SQRT_1", "T_NEUTRAL_SQRT_0", "T_MINUS_0"}));
}

TEST(Rule, RecommendationsCollectUnderTheLastEntry) {
  RulePtr tree = Rule::initRule("");
  tree->addRecommendation("NORMALIZE", "N_MERGE");
  tree->addRecommendation("NORMALIZE", "N_SORT");
  tree->addRecommendation("NORMALIZE", "N_MERGE");
  tree->addRecommendation("CALCULATE", std::nullopt);
  // CALCULATE is the last entry by now, so the first NORMALIZE is not reopened. The tree becomes
  // NORMALIZE with N_MERGE and N_SORT, CALCULATE with nothing, and NORMALIZE with N_SIGN.
  tree->addRecommendation("NORMALIZE", "N_SIGN");
  ASSERT_EQ(tree->subRules.size(), 3u);
  EXPECT_EQ(tree->subRules[0]->name, "NORMALIZE");
  ASSERT_EQ(tree->subRules[0]->subRules.size(), 2u) << "N_MERGE once";
  EXPECT_EQ(tree->subRules[0]->subRules[1]->name, "N_SORT");
  EXPECT_EQ(tree->subRules[1]->name, "CALCULATE");
  EXPECT_TRUE(tree->subRules[1]->subRules.empty());
  EXPECT_EQ(tree->subRules[2]->subRules[0]->name, "N_SIGN");
  // N_SIGN sits two levels below the root, so the search has to go deeper than the direct
  // sub-rules.
  EXPECT_TRUE(tree->containsRule("N_SIGN"));
}

TEST(Rule, Listing) {
  const std::string listing = getRule("N_SIGN")->description();
  // Searching backwards from position 0 can only match at the start, so this asks for a prefix;
  // the sub-rule below may stand anywhere, one tab further in.
  EXPECT_EQ(
      listing.rfind("\nN_SIGN \tNI \taType: 1 \tCheck_SubTerms \tcondition: '' \tgrade: 6", 0), 0u)
      << listing;
  EXPECT_NE(listing.find("\n\tN_SIGN_SUM \tNIS \taType: 2 \tCheck_SubTerms \taction/condition: "
                         "'SignSum' \tgrade: 6"),
            std::string::npos)
      << listing;
  EXPECT_NE(getRule("SLES")->description().find("For_System"), std::string::npos);
}

}  // namespace
}  // namespace quillo

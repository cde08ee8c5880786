// The rule record: every transformation of the engine is a named rule; group
// rules list sub-rules, leaf rules name a condition and an action word. The
// rules themselves are the catalogue's (catalogue.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/rules/binding.h"
#include "engine/term/ref.h"

namespace quillo {

class Rule;
using RulePtr = Ref<Rule>;
struct GroupPlan;

inline constexpr char kRuleMultiple[] = "RULE_MULTIPLE";
inline constexpr char kRuleCheckSubterms[] = "RULE_CHECK_SUBTERMS";
inline constexpr char kRuleForSystem[] = "RULE_FOR_SYSTEM";

class Rule : public RefCounted {
 public:
  std::string name;
  std::string shortName;
  int32_t actionType = 1;
  std::set<std::string> flags;
  std::vector<RulePtr> subRules;
  std::optional<std::string> condition;
  std::optional<std::string> action;
  int32_t grade = 0;
  // The words' code, bound once by the book that made the rule, so that the
  // driver does not look words up by name for every node it visits. Rules
  // made elsewhere (tests, recommendation nodes) are looked up in the book.
  bool wordsBound = false;
  ConditionFn conditionFn = nullptr;
  ActionFn actionFn = nullptr;
  bool conditionReadsLevel = false;
  // The kinds of node at which the condition may hold (typeBit).
  uint64_t conditionKinds = kAnyKind;
  // The driver's digest of a group's sub-rules, made on first use.
  mutable std::shared_ptr<const GroupPlan> plan;

  // A full rule; sub-rules are given by name and resolved by the catalogue's
  // initRules.
  static RulePtr initRule(std::string name, std::string shortName, int32_t actionType,
                          std::set<std::string> flags, std::vector<std::string> subRules,
                          std::optional<std::string> condition, std::optional<std::string> action,
                          int32_t grade);
  // A bare rule: a name and no sub-rules; the nodes of recommendation trees.
  static RulePtr initRule(std::string name);

  // The three known flags are bits; with a constant argument the question
  // folds to one test.
  bool hasFlag(const char* flag) const {
    if (flag == kRuleMultiple) return (flagBits_ & 1) != 0;
    if (flag == kRuleCheckSubterms) return (flagBits_ & 2) != 0;
    if (flag == kRuleForSystem) return (flagBits_ & 4) != 0;
    const uint8_t bit = flagBit(std::string_view(flag));
    return bit ? (flagBits_ & bit) != 0 : flags.count(flag) > 0;
  }
  bool containsRule(std::string_view ruleName) const;
  void addRecommendation(const std::string& ruleName, const std::optional<std::string>& subRule);
  std::string getConditionName() const;
  std::string getActionName() const;
  std::string ruleToString(int depth) const;
  std::string description() const { return ruleToString(0); }

  // Names of sub-rules until the catalogue resolves them.
  std::vector<std::string> subRuleNames;

 private:
  // The driver asks for the three known flags at every node.
  static uint8_t flagBit(std::string_view flag) {
    if (flag == kRuleMultiple) return 1;
    if (flag == kRuleCheckSubterms) return 2;
    if (flag == kRuleForSystem) return 4;
    return 0;
  }
  uint8_t flagBits_ = 0;
};

}  // namespace quillo

// The rule record: every transformation of the engine is a named rule; group
// rules list sub-rules, leaf rules name a condition and an action word. The
// rules themselves are the catalogue's (catalogue.h).
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/term/ref.h"

namespace quillo {

class Rule;
using RulePtr = Ref<Rule>;

inline constexpr const char* kRuleMultiple = "RULE_MULTIPLE";
inline constexpr const char* kRuleCheckSubterms = "RULE_CHECK_SUBTERMS";
inline constexpr const char* kRuleForSystem = "RULE_FOR_SYSTEM";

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

  // A full rule; sub-rules are given by name and resolved by the catalogue's
  // initRules.
  static RulePtr initRule(std::string name, std::string shortName, int32_t actionType,
                          std::set<std::string> flags, std::vector<std::string> subRules,
                          std::optional<std::string> condition, std::optional<std::string> action,
                          int32_t grade);
  // A bare rule: a name and no sub-rules; the nodes of recommendation trees.
  static RulePtr initRule(std::string name);

  bool hasFlag(const char* flag) const { return flags.count(flag) > 0; }
  bool containsRule(std::string_view ruleName) const;
  void addRecommendation(const std::string& ruleName, const std::optional<std::string>& subRule);
  std::string getConditionName() const;
  std::string getActionName() const;
  std::string ruleToString(int depth) const;
  std::string description() const { return ruleToString(0); }

  // Names of sub-rules until the catalogue resolves them.
  std::vector<std::string> subRuleNames;
};

}  // namespace quillo

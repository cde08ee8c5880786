// The rule record: construction, recommendation trees and the listing.
#include "engine/rules/rule.h"

#include "storage/io.h"

namespace quillo {

// Builds rule records, grows the trees that hold recommendations, and searches and prints both. A
// full rule starts with the names of its sub-rules only; the search and the listing walk subRules,
// so they see no children until those names are resolved. Recommendation trees grow from bare
// rules that carry just a name.
RulePtr Rule::initRule(std::string name, std::string shortName, int32_t actionType,
                       std::set<std::string> flags, std::vector<std::string> subRules,
                       std::optional<std::string> condition, std::optional<std::string> action,
                       int32_t grade) {
  RulePtr r = makeRef<Rule>();
  r->name = std::move(name);
  r->shortName = std::move(shortName);
  r->actionType = actionType;
  r->flags = std::move(flags);
  // hasFlag answers for the three known flags from these bits, so one added to the set later would
  // go unnoticed. RULE_MULTIPLE with RULE_FOR_SYSTEM gives 1 | 4 = 5.
  for (const std::string& f : r->flags) r->flagBits_ |= flagBit(f);
  r->subRuleNames = std::move(subRules);
  r->condition = std::move(condition);
  r->action = std::move(action);
  r->grade = grade;
  return r;
}

RulePtr Rule::initRule(std::string name) {
  RulePtr r = makeRef<Rule>();
  r->name = std::move(name);
  return r;
}

bool Rule::containsRule(std::string_view ruleName) const {
  if (name == ruleName) return true;
  for (const RulePtr& sub : subRules)
    if (sub->containsRule(ruleName)) return true;
  return false;
}

void Rule::addRecommendation(const std::string& ruleName,
                             const std::optional<std::string>& subRule) {
  // Only the last entry is compared, so calls for one rule must follow each other to share an
  // entry: A/x, A/y, B/x, A/z gives A(x, y), B(x), A(z).
  if (subRules.empty() || subRules.back()->name != ruleName) subRules.push_back(initRule(ruleName));
  Rule& entry = *subRules.back();
  if (subRule && !entry.containsRule(*subRule)) entry.subRules.push_back(initRule(*subRule));
}

// A condition word "Foo" gives "conditionFoo:"; an absent one gives "condition:".
std::string Rule::getConditionName() const {
  return "condition" + condition.value_or("") + ":";
}

std::string Rule::getActionName() const {
  return "action" + action.value_or("") + ":";
}

std::string Rule::ruleToString(int depth) const {
  std::string out = "\n" + IO::indentString(depth) + name;
  out += " \t" + shortName;
  out += " \taType: " + std::to_string(actionType);
  if (hasFlag(kRuleCheckSubterms)) out += " \tCheck_SubTerms";
  if (hasFlag(kRuleForSystem)) out += " \tFor_System";
  if (condition) {
    out += " \taction/condition: '" + *condition + "'";
  } else {
    out += " \tcondition: ''";
  }
  out += " \tgrade: " + std::to_string(grade);
  for (const RulePtr& sub : subRules) out += sub->ruleToString(depth + 1);
  return out;
}

}  // namespace quillo

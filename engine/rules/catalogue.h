// The rule catalogue: every rule of the engine by name and short name, and
// the words of every rule family, as one rule book for the driver.
#pragma once

#include <string_view>
#include <vector>

#include "engine/rules/binding.h"
#include "engine/rules/rule.h"

namespace quillo {

// The catalogue as the driver's rule book; built on first use, never changed.
const RuleBook& ruleCatalogue();

// Builds the registry once; later calls do nothing.
void initRules();
// The registered rule of that name or short name, or none.
RulePtr getRule(std::string_view nameOrShortName);
// Every registered rule in catalogue order.
const std::vector<RulePtr>& allRules();
// The condition and action of a word, or null when no family binds it.
ConditionFn findCondition(std::string_view word);
ActionFn findAction(std::string_view word);

}  // namespace quillo

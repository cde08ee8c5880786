// The word tables of the rule families, joined in catalogue order by the
// registry (bindings.cpp). Each is defined in the file of its family.
#pragma once

#include <span>

#include "engine/rules/binding.h"

namespace quillo {

std::span<const RuleWord> queryWords();      // engine/term/dependency.cpp
std::span<const RuleWord> calculateWords();  // engine/algebra/calculate.cpp
std::span<const RuleWord> neutralWords();    // engine/algebra/neutral.cpp
std::span<const RuleWord> signWords();       // engine/algebra/signs.cpp
std::span<const RuleWord> similarWords();    // engine/algebra/similar.cpp
std::span<const RuleWord> mergeWords();      // engine/algebra/merge.cpp
std::span<const RuleWord> sortWords();       // engine/algebra/sort.cpp

}  // namespace quillo

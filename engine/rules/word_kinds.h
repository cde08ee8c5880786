// Where the condition of a rule word can hold at all: the driver asks dozens
// of conditions at every node of a term, and most of them look at one or two
// kinds of node only (a sum, a power) and are false at every other.
#pragma once

#include <cstdint>
#include <string_view>

namespace quillo {

// The kinds of node (typeBit) at which the word's condition may hold; every
// kind for a word that is not listed.
uint64_t conditionKinds(std::string_view word);

}  // namespace quillo

// Variable names interned as small numbers, so that the hot paths compare a
// name with the unknown by one integer comparison.
#pragma once

#include <cstdint>
#include <string_view>

namespace quillo {

// The same name always gives the same number; 0 is never a name's number.
uint32_t internSymbol(std::string_view name);

}  // namespace quillo

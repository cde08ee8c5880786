// The decimal numeral at the start of a number primitive.
#pragma once

#include <cstddef>
#include <string_view>

namespace quillo {

struct Numeral {
  double value = 0;   // 0 when no numeral could be read
  size_t length = 0;  // bytes the numeral spans
};

// Reads a decimal floating-point numeral (digits, one point, an exponent such
// as e5) from the start of the text, independent of the locale.
Numeral numeralValue(std::string_view text);

}  // namespace quillo

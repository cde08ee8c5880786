// Locale-independent reading of the numeral that starts a number primitive.
#include "engine/term/numeral.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace quillo {

Numeral numeralValue(std::string_view text) {
  Numeral n;
  // Most numerals are a few digits: below 10^15 the integer is the double exactly.
  size_t digits = 0;
  uint64_t whole = 0;
  while (digits < text.size() && digits < 15 && text[digits] >= '0' && text[digits] <= '9') {
    whole = whole * 10 + static_cast<uint64_t>(text[digits] - '0');
    ++digits;
  }
  const char next = digits < text.size() ? text[digits] : '\0';
  if (digits > 0 && !(next >= '0' && next <= '9') && next != '.' && next != 'e' && next != 'E') {
    n.length = digits;
    n.value = static_cast<double>(whole);
    return n;
  }
  const char* begin = text.data();
  const char* end = begin + text.size();
  double value = 0;
  const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
  n.length = static_cast<size_t>(ptr - begin);
  if (ec == std::errc()) {
    n.value = value;
  } else if (ec == std::errc::result_out_of_range) {
    // Beyond a double: a negative exponent means it is too small (0), any
    // other numeral too large, and the number limits deal with that.
    const std::string_view numeral = text.substr(0, n.length);
    const bool tiny = numeral.find("e-") != std::string_view::npos ||
                      numeral.find("E-") != std::string_view::npos;
    n.value = tiny ? 0 : HUGE_VAL;
  }
  return n;
}

}  // namespace quillo

// The shown text of a number in a formula: integers in full, decimals with
// the configured decimals but without trailing zeros, small values readable.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/term/term.h"
#include "render/layout.h"

namespace quillo {

namespace {

std::string fixed(double v, int decimals) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

bool isNonZeroDigit(char c) {
  return c >= '1' && c <= '9';
}

}  // namespace

std::string genNumberText(const Term& number, int32_t decimals) {
  if (number.isInteger()) {
    const int64_t integer = number._integer;
    const unsigned long long magnitude = integer < 0
                                             ? 0ULL - static_cast<unsigned long long>(integer)
                                             : static_cast<unsigned long long>(integer);
    return std::to_string(magnitude);
  }
  const double v = std::fabs(number.getDecimal());
  const int d = std::max(0, static_cast<int>(decimals));
  std::string text = fixed(v, d);
  // Without a point (no decimals) there is nothing to trim.
  for (size_t i = text.find('.') == std::string::npos ? 0 : text.size(); i-- > 0;) {
    const char c = text[i];
    if (c == '0') continue;
    if (isNonZeroDigit(c)) {
      text.resize(i + 1);
      return text;
    }
    break;  // the point
  }
  // Every shown decimal is zero: show the first significant decimal place.
  const std::string wide = fixed(v, 12);
  const size_t point = wide.find('.');
  if (point == std::string::npos) return wide;
  for (size_t j = 1; point + j < wide.size(); ++j) {
    if (static_cast<int>(j) >= d && isNonZeroDigit(wide[point + j])) {
      return fixed(v, static_cast<int>(j));
    }
  }
  return wide;
}

}  // namespace quillo

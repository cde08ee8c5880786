// The numeral at the start of a number primitive: the short path for plain digits must
// read what the general one reads, at the edges of its length and before what may follow.
#include "engine/term/numeral.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>

namespace quillo {
namespace {

TEST(NumeralTest, PlainDigitsReadAsTheGeneralReadingDoes) {
  const char* cases[] = {
      "0",
      "7",
      "42",
      "42x",
      "007",
      "9e",
      "12.5",
      "12.",
      "3e4",
      "3E4",
      "2e-5",
      "5'",
      "1.5e3y",
      "123456789012345",
      "123456789012346",
      "999999999999999",
      "1234567890123456",
      "9007199254740993",
      "99999999999999999999",
      "123456789012345.5",
      "123456789012345e2",
      "1e400",
      ".5",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    const std::string s(text);
    double expected = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), expected);
    const Numeral n = numeralValue(s);
    EXPECT_EQ(n.length, static_cast<size_t>(ptr - s.data()));
    if (ec == std::errc()) {
      EXPECT_EQ(n.value, expected);
    } else {
      EXPECT_TRUE(std::isinf(n.value)) << "too large";
    }
  }
}

}  // namespace
}  // namespace quillo

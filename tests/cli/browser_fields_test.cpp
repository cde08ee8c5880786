// Fields of browser calls: a value of the wrong kind or out of range is the fallback.
#include "cli/browser_fields.h"

#include <gtest/gtest.h>

namespace quillo::cli {
namespace {

using nlohmann::json;

// The two readers get different fallbacks, -1 for intField and -2 for numberField, so a failure
// shows which of them gave up on the value.
TEST(BrowserFields, NumbersOutOfRangeAreTheFallback) {
  struct Case {
    const char* body;
    int asInt;
    double asNumber;
  };
  // Both int limits are still read; 2147483648 is one too large and gives -1 as an int but keeps
  // its value as a number. -3.9 is cut towards zero, to -3.
  const Case cases[] = {
      {R"({"v": 7})", 7, 7},
      {R"({"v": -3.9})", -3, -3.9},
      {R"({"v": 2147483647})", 2147483647, 2147483647},
      {R"({"v": -2147483648})", -2147483648, -2147483648.0},
      {R"({"v": 2147483648})", -1, 2147483648.0},
      {R"({"v": 1e300})", -1, 1e300},
      {R"({"v": -1e300})", -1, -1e300},
      {R"({"v": 18446744073709551615})", -1, 18446744073709551615.0},
      {R"({"v": "5"})", -1, -2},
      {R"({"v": true})", -1, -2},
      {R"({"v": null})", -1, -2},
      {R"({"w": 5})", -1, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // With exceptions off, text that does not parse yields a discarded value, which the assertion
    // below catches.
    const json j = json::parse(c.body, nullptr, false);
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(intField(j, "v", -1), c.asInt);
    EXPECT_EQ(numberField(j, "v", -2), c.asNumber);
  }
}

TEST(BrowserFields, FlagsAndTextsOnlyOfTheirKind) {
  const json j = json::parse(R"({"t": true, "f": 1, "s": "ab", "n": 3})");
  EXPECT_TRUE(flagField(j, "t"));
  EXPECT_FALSE(flagField(j, "f"));
  EXPECT_FALSE(flagField(j, "missing"));
  EXPECT_EQ(textField(j, "s"), "ab");
  EXPECT_EQ(textField(j, "n"), "");
}

}  // namespace
}  // namespace quillo::cli

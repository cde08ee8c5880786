// The corpus keeps bytes, not terms: the same bytes must give the same term in the fuzzer
// (clang) and in the replay the tests build (gcc), so every part reads its bytes in the
// order it is written.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fuzz/term_generator.h"

namespace quillo::fuzz {
namespace {

TEST(TermGenerator, ReadsTheBytesOfTheLeftPartFirst) {
  const struct {
    std::vector<uint8_t> bytes;
    const char* term;
  } cases[] = {
      {{4, 0, 1, 3, 0, 2, 5}, "(3)+(5)"},
      {{8, 0, 6, 7, 0, 10, 0}, "(x)*((a)-(0))"},
      // the function's choice comes before its argument
      {{15, 1, 4, 0, 0, 9, 0, 0, 12}, "#co((9)+(12))"},
  };
  for (const auto& c : cases) {
    Bytes bytes(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(generateTerm(bytes, 3), c.term);
  }
  const std::vector<uint8_t> system = {0, 7, 8, 15, 0, 1, 9, 3, 4, 12, 1, 5, 6, 7, 8};
  Bytes bytes(system.data(), system.size());
  EXPECT_EQ(generateSystem(bytes), "1*x+2*y+5=3*x-3*y-6_-5*x-1*y-4=-10");
}

}  // namespace
}  // namespace quillo::fuzz

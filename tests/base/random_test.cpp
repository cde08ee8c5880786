// The engine's numbers are those of std::mt19937 for the same seed: the self-check's sample
// points and the step ids of a seeded run must not change with the generator's code.
#include "base/random.h"

#include <gtest/gtest.h>

#include <random>

namespace quillo {
namespace {

TEST(RandomTest, DrawsTheNumbersOfTheStandardTwister) {
  for (const uint32_t seed : {0u, 1u, 5489u, 1357911u, 4294967295u}) {
    Random random(seed);
    std::mt19937 standard(seed);
    // Past two renewals of the state, so that words renewed in this round feed the next.
    for (int i = 0; i < 1500; ++i) {
      ASSERT_EQ(random.value(), static_cast<int64_t>(standard() >> 1))
          << "seed " << seed << ", number " << i;
    }
  }
}

TEST(RandomTest, SeedingAgainStartsTheSequenceAgain) {
  Random a(7);
  const int64_t first = a.value();
  for (int i = 0; i < 700; ++i) a.value();
  Random other(8);  // another seed in between
  other.value();
  a.seed(7);
  EXPECT_EQ(a.value(), first);
  Random copy = a;
  EXPECT_EQ(copy.value(), a.value()) << "a copy goes on where its original is";
  EXPECT_EQ(a.below(0), 0);
  EXPECT_EQ(a.fromTo(5, 5), 5);
}

}  // namespace
}  // namespace quillo

// Greatest common divisor, prime factors with their cache, and the random
// source.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "base/random.h"
#include "engine/term/math_support.h"
#include "storage/io.h"

namespace quillo {
namespace {

// Checks the integer helpers and the seedable random source against small tables of inputs and
// expected results. The factor tests share one static prime cache that outlives a single test, so
// those that depend on its contents call resetPrimeCache first. Repeated factors build on the
// smallest factor, which is why both are also tried on a number whose factors lie beyond the
// candidate bound.
TEST(MathSupport, GreatestCommonDivisor) {
  const struct {
    int64_t a, b, ggt;
  } cases[] = {{12, 18, 6}, {18, 12, 6}, {7, 0, 7}, {0, 7, 7}, {17, 5, 1}, {100000000000, 75, 25}};
  for (const auto& c : cases) EXPECT_EQ(MathSupport::getGGT(c.a, c.b), c.ggt) << c.a << "," << c.b;
  // The quotient INT64_MIN / -1 does not fit into int64_t, so a plain remainder by -1 is undefined
  // here. The expected -1 also shows that the result may be negative.
  EXPECT_EQ(MathSupport::getGGT(INT64_MIN, -1), -1) << "no trap on the most negative value";
}

TEST(MathSupport, SmallestPrimeFactor) {
  MathSupport::resetPrimeCache();
  const struct {
    int64_t n, factor;
  } cases[] = {{0, 0},
               {1, 1},
               {2, 2},
               {3, 3},
               {4, 2},
               {9, 3},
               {97, 97},
               {91, 7},
               {1369, 37},
               {99999999977, 99999999977},
               {999983LL * 999983LL, 999983}};
  for (const auto& c : cases) EXPECT_EQ(MathSupport::getFactor(c.n), c.factor) << c.n;
}

TEST(MathSupport, PrimeCacheGrowsOnlyAsFarAsNeeded) {
  MathSupport::resetPrimeCache();
  EXPECT_EQ(MathSupport::primeCacheSize(), 2u);
  MathSupport::getFactor(97);
  const size_t after97 = MathSupport::primeCacheSize();
  EXPECT_GE(after97, 3u);
  // The root of 97 is just under 10, so 2, 3, 5 and 7 are needed, and 11 may be added: five at
  // most.
  EXPECT_LE(after97, 5u) << "primes up to the root of 97 and one more";
  MathSupport::getFactor(97);
  EXPECT_EQ(MathSupport::primeCacheSize(), after97) << "found once, kept";
  MathSupport::getFactor(999983LL * 999983LL);
  EXPECT_EQ(MathSupport::primeCacheSize(), 78498u) << "every prime below one million";
}

TEST(MathSupport, BeyondTheBoundReportsAndGivesOne) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quillo-math-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The log directory is a process-wide setting, so it is reset before the directory is removed.
  IO::setLogDirectory(dir);
  const int64_t p = 1000003;  // the smallest prime above the candidate bound
  EXPECT_EQ(MathSupport::getFactor(p * p), 1);
  EXPECT_TRUE(std::filesystem::exists(dir / "quillo.log"));
  EXPECT_EQ(MathSupport::getNTimesFactor(p * p, 2), -1) << "ends instead of dividing by 1";
  IO::setLogDirectory(std::nullopt);
  std::filesystem::remove_all(dir);
}

// The factor must occur at least count times: 75 = 3*5*5 passes over the single 3 and gives 5,
// while 12 = 2*2*3 has no triple and gives -1.
TEST(MathSupport, RepeatedFactor) {
  const struct {
    int64_t n;
    int count;
    int64_t factor;
  } cases[] = {{72, 2, 2}, {75, 2, 5}, {30, 2, -1}, {8, 3, 2}, {12, 3, -1}, {1, 2, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(MathSupport::getNTimesFactor(c.n, c.count), c.factor) << c.n;
}

TEST(MathSupport, RandomSourceIsSeedable) {
  Random random(42);
  const int64_t a = random.value();
  const std::string id = random.id();
  random.seed(42);
  EXPECT_EQ(random.value(), a);
  EXPECT_EQ(random.id(), id);
  EXPECT_EQ(id.size(), 7u);
  for (int i = 0; i < 1000; ++i) {
    const int64_t v = random.fromTo(3, 7);
    EXPECT_GE(v, 3);
    EXPECT_LT(v, 7);
    const int64_t b = random.below(5);
    EXPECT_GE(b, 0);
    EXPECT_LT(b, 5);
  }
  // An empty range gives its lower bound.
  EXPECT_EQ(random.fromTo(4, 4), 4);
  EXPECT_EQ(random.below(0), 0);
  EXPECT_TRUE(MathSupport::isEvenNumber(-4));
  EXPECT_FALSE(MathSupport::isEvenNumber(7));
}

}  // namespace
}  // namespace quillo

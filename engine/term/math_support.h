// Number theory: divisors and prime factors.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillo {

class MathSupport {
 public:
  MathSupport() = delete;

  // Greatest common divisor by Euclid's algorithm with the remainder.
  static int64_t getGGT(int64_t a, int64_t b);
  // The smallest prime factor of n; n itself when n is prime or below 4;
  // 1 when the search passes the bound of prime candidates (reported).
  static int64_t getFactor(int64_t n);
  // The smallest prime that occurs at least `count` times in n, or -1.
  static int64_t getNTimesFactor(int64_t n, int count);
  static bool isEvenNumber(int64_t n) { return (n & 1) == 0; }

  // Primes are found once and kept, in ascending order, for the process.
  static size_t primeCacheSize();
  static void resetPrimeCache();  // for tests
};

}  // namespace quillo

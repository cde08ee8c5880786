// Greatest common divisor and smallest prime factors, with a process-wide
// cache of primes.
#include "engine/term/math_support.h"

#include <string>
#include <vector>

#include "storage/io.h"

namespace quillo {

namespace {

constexpr int64_t kCandidateBound = 1000000;

std::vector<int64_t>& primes() {
  static std::vector<int64_t> cache{2, 3};
  return cache;
}

// j is prime when no cached prime up to its root divides it; the cache
// holds every prime below j when this is asked.
bool isPrimeByCache(int64_t j) {
  for (const int64_t p : primes()) {
    if (j < p * p) return true;
    if (j % p == 0) return false;
  }
  return true;
}

}  // namespace

int64_t MathSupport::getGGT(int64_t a, int64_t b) {
  while (b != 0) {
    // a % -1 is 0, but INT64_MIN % -1 would trap.
    const int64_t r = b == -1 ? 0 : a % b;
    a = b;
    b = r;
  }
  return a;
}

int64_t MathSupport::getFactor(int64_t n) {
  std::vector<int64_t>& cache = primes();
  for (const int64_t p : cache) {
    if (n < p * p) return n;
    if (n % p == 0) return p;
  }
  int64_t j = cache.back() + 2;
  for (; j < kCandidateBound; j += 2) {
    if (!isPrimeByCache(j)) continue;
    cache.push_back(j);
    if (n < j * j) return n;
    if (n % j == 0) return j;
  }
  IO::assertTrue(false, "MathSupport.getFactor\n\t" + std::to_string(n));
  return 1;
}

int64_t MathSupport::getNTimesFactor(int64_t n, int count) {
  int64_t previous = 1;
  int run = 1;
  while (n >= 2) {
    const int64_t f = getFactor(n);
    if (f <= 1) return -1;  // beyond the search bound
    if (f != previous) {
      run = 1;
    } else if (++run >= count) {
      return f;
    }
    n /= f;
    previous = f;
  }
  return -1;
}

size_t MathSupport::primeCacheSize() {
  return primes().size();
}

void MathSupport::resetPrimeCache() {
  primes() = {2, 3};
}

}  // namespace quillo

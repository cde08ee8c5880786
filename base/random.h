// A source of pseudo-random numbers. Each owner (the engine, the text
// preparation) has its own; a seeded one repeats its sequence exactly.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>

namespace quillo {

class Random {
 public:
  // Seeded from the system on first use unless seeded before.
  Random() = default;
  explicit Random(uint32_t seed) { this->seed(seed); }

  void seed(uint32_t seed);
  // Non-negative values below 2^31.
  int64_t value() {
    if (!seeded_) seed(std::random_device{}());
    return static_cast<int64_t>(next() >> 1);
  }
  // A 7-digit number as text, 1000000 to 9999996.
  std::string id() { return std::to_string(value() % 8999997 + 1000000); }
  // a <= result < b (a when b <= a).
  int64_t fromTo(int64_t a, int64_t b) { return b <= a ? a : a + value() % (b - a); }
  // 0 <= result < n (0 when n <= 0).
  int64_t below(int64_t n) { return n <= 0 ? 0 : value() % n; }

 private:
  // The Mersenne twister of std::mt19937, number for number. The engine is seeded
  // afresh for every item and draws a few dozen numbers from it: the state is
  // renewed one word per number drawn rather than all 624 words at once, which
  // gives the same words (each depends only on words renewed before it).
  static constexpr size_t kWords = 624;
  static constexpr size_t kShift = 397;

  uint32_t next() {
    if (index_ == kWords) index_ = 0;
    const size_t i = index_++;
    const uint32_t y =
        (state_[i] & 0x80000000u) | (state_[i + 1 == kWords ? 0 : i + 1] & 0x7fffffffu);
    const size_t j = i + kShift < kWords ? i + kShift : i + kShift - kWords;
    uint32_t z = state_[j] ^ (y >> 1) ^ ((y & 1u) ? 0x9908b0dfu : 0u);
    state_[i] = z;
    z ^= z >> 11;
    z ^= (z << 7) & 0x9d2c5680u;
    z ^= (z << 15) & 0xefc60000u;
    z ^= z >> 18;
    return z;
  }

  std::array<uint32_t, kWords> state_{};
  size_t index_ = 0;
  bool seeded_ = false;
};

inline void Random::seed(uint32_t seed) {
  // The same few seeds come again and again (one per batch line): their start is kept.
  struct Start {
    uint32_t seed = 0;
    bool made = false;
    std::array<uint32_t, kWords> state;
  };
  thread_local Start last;
  if (!last.made || last.seed != seed) {
    last.state[0] = seed;
    for (uint32_t i = 1; i < kWords; ++i) {
      const uint32_t prev = last.state[i - 1];
      last.state[i] = 1812433253u * (prev ^ (prev >> 30)) + i;
    }
    last.seed = seed;
    last.made = true;
  }
  state_ = last.state;
  index_ = 0;
  seeded_ = true;
}

}  // namespace quillo

// A source of pseudo-random numbers. Each owner (the engine, the text
// preparation) has its own; a seeded one repeats its sequence exactly.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>

namespace quillo {

class Random {
 public:
  // Seeded from the system on first use unless seeded before.
  Random() = default;
  explicit Random(uint32_t seed) : generator_(seed) {}

  void seed(uint32_t seed) { generator_.emplace(seed); }
  // Non-negative values below 2^31.
  int64_t value() {
    if (!generator_) generator_.emplace(std::random_device{}());
    return static_cast<int64_t>((*generator_)() >> 1);
  }
  // A 7-digit number as text, 1000000 to 9999996.
  std::string id() { return std::to_string(value() % 8999997 + 1000000); }
  // a <= result < b (a when b <= a).
  int64_t fromTo(int64_t a, int64_t b) { return b <= a ? a : a + value() % (b - a); }
  // 0 <= result < n (0 when n <= 0).
  int64_t below(int64_t n) { return n <= 0 ? 0 : value() % n; }

 private:
  std::optional<std::mt19937> generator_;
};

}  // namespace quillo

// How a term depends on one variable: the function type and, for a
// polynomial, its degree.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace quillo {

// Function types, lowest to highest; a higher type dominates a lower one.
enum FktType : int32_t {
  kFktConst = 0,
  kFktPolynomial = 1,
  kFktRational = 2,
  kFktRoot = 3,
  kFktLogarithmic = 4,
  kFktExponential = 5,
  kFktTrigonometric = 6,
};

struct Fkt {
  std::string name;
  int32_t type = kFktConst;
  int32_t grade = 0;

  static Fkt initFkt(std::string name, int32_t type, int32_t grade) {
    return Fkt{std::move(name), type, grade};
  }
  Fkt copyFkt() const { return *this; }
};

// Sorted by name, so the first key is the alphabetically first variable.
using FktMap = std::map<std::string, Fkt>;

}  // namespace quillo

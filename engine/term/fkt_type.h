// The function types of a term's dependency on one variable, and the map of
// its entries per variable (Fkt itself is in fkt.h, which needs Term whole).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/term/list_pool.h"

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

// The ends of the real line in a domain.
inline constexpr double kFktInfinity = 1e11;
// Two points closer than this in x are the same point.
inline constexpr double kFktSameX = 1e-4;

struct Fkt;
// Sorted by name, so the first key is the alphabetically first variable. The
// classification makes and drops a map per node all the time: the maps and
// their entries come from the free lists that the operand lists use.
struct FktMap
    : std::map<std::string, Fkt, std::less<std::string>,
               PooledAllocator<std::pair<const std::string, Fkt>>> {
  using map::map;
#ifndef QUILLO_CHECKED_REFS
  static void* operator new(std::size_t size) { return list_pool::allocate(size); }
  static void operator delete(void* p, std::size_t size) noexcept {
    list_pool::deallocate(p, size);
  }
#endif
};

// "Const", "Polynom" …: the debugging name of a function type; empty for
// another code.
const char* fktTypeName(int32_t type);
// "FKT_CONST" … "FKT_TRIG": the text key of a function type; empty for
// another code.
const char* fktTypeKey(int32_t type);

}  // namespace quillo

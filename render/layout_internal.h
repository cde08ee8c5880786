// Constants and helpers shared by the formula layout files.
#pragma once

#include <string_view>
#include <vector>

#include "base/utf8.h"

namespace quillo::layout {

// Spacing in design units of a size-288 font.
inline constexpr float kSpaceOp = 52;
inline constexpr float kSpaceFunc = 32;
inline constexpr float kSpaceEqual = 87;
inline constexpr float kSpaceCalcBefore = 400;
inline constexpr float kSpaceListBefore = 52;
inline constexpr float kSpaceListAfter = 145;
inline constexpr float kSpaceSequence = 400;
// Nominal row height of a node at the design size.
inline constexpr double kRowHeight = 331;
// Exponents and indices.
inline constexpr float kSmallFactor = 0.75f;

// The code points of a text, each as its bytes.
inline std::vector<std::string_view> characters(std::string_view text) {
  std::vector<std::string_view> out;
  for (size_t i = 0; i < text.size();) {
    const size_t n = utf8::decodeAt(text, i).size;
    if (n == 0) break;
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace quillo::layout

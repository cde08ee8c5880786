// The sizes a page and the input line are drawn at: the user's text size and
// the factor of the tablet layout; and the colours, by the user's theme. The app owns one and
// passes it down.
#pragma once

#include <array>

#include "render/palette.h"

namespace quillo {

struct Display {
  // Tiny, small, medium, large, huge.
  static constexpr std::array<float, 5> kTextSizes = {12.8f, 16.0f, 20.0f, 25.0f, 31.25f};
  static constexpr float kTabletFactor = 1.3f;
  static constexpr float kHeadlineFactor = 0.85f;

  bool tablet = false;
  float textSize = kTextSizes[2];  // without the device factor
  bool highContrast = false;

  const Palette& palette() const { return Palette::of(highContrast); }
  float factor() const { return tablet ? kTabletFactor : 1.0f; }
  bool isIPad() const { return tablet; }
  float getFontXS() const { return kTextSizes[0] * factor(); }
  float getFontS() const { return kTextSizes[1] * factor(); }
  float getFontM() const { return kTextSizes[2] * factor(); }
  float getFontXL() const { return kTextSizes[4] * factor(); }
  float getFTextSize() const { return textSize * factor(); }
  float getFTextSizeWithoutFactor() const { return textSize; }
};

}  // namespace quillo

// Layout per window: sizes, where the keys go and how tall they may be.
#include "app/window_layout.h"

#include <algorithm>

namespace quillo {

namespace {

// The phone's keys may grow to twice their size, the tablet's not at all.
constexpr double kPhoneScale = 2;
constexpr double kMargin = 16;
// Below this the keys are too small to hit; the page then shares the width instead.
constexpr double kSmallestSideScale = 0.75;
constexpr double kSmallestScale = 0.5;

}  // namespace

WindowLayout chooseLayout(const WindowSize& window, const KeyboardSizes& keys) {
  WindowLayout layout;
  const double shorter = std::min(window.width, window.height);
  layout.tablet = window.width >= 768 && (!window.touch || shorter >= 600);
  const double width = layout.tablet ? keys.tabletWidth : keys.phoneWidth;
  const double height = layout.tablet ? keys.tabletHeight : keys.phoneHeight;
  const double largest = layout.tablet ? 1 : kPhoneScale;
  const double below = std::min(largest, (window.width - kMargin) / width);
  // A window that did not say its height keeps the keys as wide as they fit.
  if (window.height <= 0) return layout;
  const double half = window.height / 2;
  if (window.height - window.chrome - height * below >= half) return layout;
  // Beside the page: the keys take at most half the width and the height below the bar.
  const double beside = std::min(
      {largest, (window.height - window.chrome) / height, (window.width / 2 - kMargin) / width});
  if (beside >= kSmallestSideScale) {
    layout.side = true;
    layout.keysHeight = height * beside;
    return layout;
  }
  layout.keysHeight = std::max(half - window.chrome, height * kSmallestScale);
  return layout;
}

void WindowLayouts::set(std::string_view id, WindowLayout layout) {
  auto it = windows_.find(id);
  if (it == windows_.end()) {
    if (windows_.size() >= kWindows) {
      windows_.erase(std::min_element(windows_.begin(), windows_.end(), [](auto& a, auto& b) {
        return a.second.used < b.second.used;
      }));
    }
    it = windows_.emplace(std::string(id), Entry{}).first;
  }
  it->second = Entry{layout, ++clock_};
}

WindowLayout WindowLayouts::of(std::string_view id) const {
  const auto it = windows_.find(id);
  return it == windows_.end() ? fallback_ : it->second.layout;
}

}  // namespace quillo

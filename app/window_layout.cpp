// Layout per window: sizes, where the keys go and how tall they may be.
#include "app/window_layout.h"

#include <algorithm>
#include <optional>

namespace quillo {

namespace {

// The phone's keys may grow to twice their size, the tablet's not at all.
constexpr double kPhoneScale = 2;
constexpr double kMargin = 16;
// Below this the keys are too small to hit; the page then shares the width instead.
constexpr double kSmallestSideScale = 0.75;
constexpr double kSmallestScale = 0.5;

}  // namespace

namespace {

// The keys of one kind below the page, or else beside it; none when neither leaves the page
// half the height.
std::optional<WindowLayout> fit(const WindowSize& window, bool tablet, const KeyboardSizes& keys) {
  WindowLayout layout;
  layout.tablet = tablet;
  const double width = tablet ? keys.tabletWidth : keys.phoneWidth;
  const double height = tablet ? keys.tabletHeight : keys.phoneHeight;
  const double largest = tablet ? 1 : kPhoneScale;
  const double below = std::min(largest, (window.width - kMargin) / width);
  if (window.height - window.chrome - height * below >= window.height / 2) return layout;
  // Beside the page: the keys take at most half the width and the height below the bar.
  const double beside = std::min(
      {largest, (window.height - window.chrome) / height, (window.width / 2 - kMargin) / width});
  if (beside < kSmallestSideScale) return std::nullopt;
  layout.side = true;
  layout.keysHeight = height * beside;
  return layout;
}

}  // namespace

WindowLayout chooseLayout(const WindowSize& window, const KeyboardSizes& keys) {
  const double shorter = std::min(window.width, window.height);
  const bool tablet = window.width >= 768 && (!window.touch || shorter >= 600);
  // A window that did not say its height keeps the keys as wide as they fit.
  if (window.height <= 0) return WindowLayout{tablet};
  if (tablet) {
    if (std::optional<WindowLayout> layout = fit(window, true, keys)) return *layout;
  }
  // The tablet's keys take too much of a short window: the phone's are smaller.
  if (std::optional<WindowLayout> layout = fit(window, false, keys)) return *layout;
  WindowLayout layout;
  layout.keysHeight =
      std::max(window.height / 2 - window.chrome, keys.phoneHeight * kSmallestScale);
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

// The layout of one browser window, chosen from that window's own size and pointer: windows
// open side by side each keep theirs.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace quillo {

// What a window says about itself, in CSS pixels.
struct WindowSize {
  double width = 0;
  double height = 0;
  bool touch = false;  // its main pointer is a finger (coarse)
  double chrome = 94;  // the bar and the input line above and beside the keys
};

struct WindowLayout {
  bool tablet = false;    // the tablet's sizes and keys
  bool side = false;      // the keys stand beside the page, which keeps the window's height
  double keysHeight = 0;  // the keys take at most this many pixels (0: as wide as they fit)
  bool operator==(const WindowLayout&) const = default;
};

// The keyboard's size in its own units, for the phone's and the tablet's keys.
struct KeyboardSizes {
  double phoneWidth = 320, phoneHeight = 230;
  double tabletWidth = 576, tabletHeight = 280;
};

// A wide window gets the tablet's sizes, unless it is a touch screen that is short too (a phone
// turned sideways) or too short for the tablet's keys. The keys never take the page below half
// the window's height: a window too short for them below the page gets them beside it, or
// smaller (down to half their size) when it is narrow as well.
WindowLayout chooseLayout(const WindowSize& window, const KeyboardSizes& keys);

// The layouts of the windows that said their size lately, by the id each window gives itself;
// the one that said it longest ago is forgotten when too many come.
class WindowLayouts {
 public:
  explicit WindowLayouts(WindowLayout fallback) : fallback_(fallback) {}
  void set(std::string_view id, WindowLayout layout);
  // A window that never said its size gets the fallback.
  WindowLayout of(std::string_view id) const;
  static constexpr size_t kWindows = 32;

 private:
  struct Entry {
    WindowLayout layout;
    uint64_t used = 0;
  };
  WindowLayout fallback_;
  std::map<std::string, Entry, std::less<>> windows_;
  uint64_t clock_ = 0;
};

}  // namespace quillo

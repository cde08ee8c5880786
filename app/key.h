// One key of the maths keyboard: its code, where it sits, its family colours and
// its highlighted (enlarged) look. The layout of all keys is read from a data file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillo {

class DataFiles;
class KeyboardController;

// A rectangle in the keyboard's own units (a phone keyboard is 320 wide).
struct KeyFrame {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  bool contains(double px, double py) const {
    return px >= x && px < x + width && py >= y && py < y + height;
  }
  double centerX() const { return x + width / 2; }
  double bottom() const { return y + height; }
  bool operator==(const KeyFrame&) const = default;
};

class Key {
 public:
  int32_t code = 0;
  std::string title;    // the caption; digits and the point type it
  std::string textKey;  // the caption is this text of the user's language instead
  std::string nameKey;  // the text that names a key drawn as a symbol
  std::string panel;    // "main", "letters" or "functions"
  KeyFrame orinialSize;
  double orinialFont = 0;
  KeyFrame frame;
  double font = 0;
  bool highlighted = false;
  bool front = false;
  bool hidden = false;
  bool enabled = true;
  bool tablet = false;
  std::vector<Key> subKeys;  // shown next to the key while its sub-keys are open
  KeyboardController* keyboardController = nullptr;

  // --- Families ---------------------------------------------------------------
  bool isNumPad() const;
  bool isSpecialKey() const;       // the panel switches
  bool isSpecialKeyRight() const;  // delete and the cursor keys
  // A key that follows the finger: on a phone every key but the two families above.
  bool isOverFlowKey() const;
  bool isToSubKey() const;

  // Colours of the key in its present state.
  std::string background() const;
  std::string titleColor() const;

  // --- Highlighting -------------------------------------------------------------
  void startHighlighting();
  void stopHighlighting();
  // The enlarged frame and font of a highlighted slide-over key.
  void updateFrame();

  // Lays the sub-keys out inside the enlarged frame.
  void placeSubKeys();
};

// Where a panel covers the main keys while it is shown.
struct PanelArea {
  std::string panel;
  KeyFrame area;
};

// The keys of the layout file, placed for a phone or a tablet.
struct KeyboardLayout {
  std::vector<Key> keys;
  std::vector<PanelArea> areas;
  double width = 0;
  double height = 0;

  // None when the file is missing or malformed; the reason is logged.
  static std::optional<KeyboardLayout> load(const DataFiles& files, bool tablet);
  // The layout of a JSON text; none when it is malformed.
  static std::optional<KeyboardLayout> read(const std::string& json, bool tablet);
};

}  // namespace quillo

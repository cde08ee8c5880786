// The keys' families, colours and enlarged look, and the layout file that places them.
#include "app/key.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/keyboard_controller.h"
#include "app/world.h"
#include "storage/data_files.h"
#include "storage/io.h"

namespace quillo {

namespace {

// "#RRGGBB" with every channel moved towards white (amount > 0) or black (amount < 0).
std::string shade(const std::string& color, double amount) {
  unsigned r = 0, g = 0, b = 0;
  // Anything that does not parse as three hex channels is returned unchanged.
  if (std::sscanf(color.c_str(), "#%02x%02x%02x", &r, &g, &b) != 3) return color;
  auto move = [amount](unsigned c) {
    // Positive amounts cover that share of the distance to 255, negative ones scale down towards
    // 0. Channel 128 becomes 198 at 0.55 and 102 at -0.2, after adding 0.5 to round.
    const double v = amount > 0 ? c + (255 - c) * amount : c * (1 + amount);
    return static_cast<unsigned>(std::clamp(v + 0.5, 0.0, 255.0));
  };
  // Exactly "#RRGGBB" and the terminating null; the clamp to 255 keeps every channel at two
  // digits.
  char out[8];
  std::snprintf(out, sizeof out, "#%02X%02X%02X", move(r), move(g), move(b));
  return out;
}

constexpr double kPaler = 0.55;
constexpr double kDarker = -0.2;

}  // namespace

// --- Families -------------------------------------------------------------------

bool Key::isNumPad() const {
  // Both ends of the range count. A number pad key with a code outside it must be added here, or
  // it gets the ordinary colours.
  return (code >= 400 && code <= 421) || code == 360 || code == 304;
}

bool Key::isSpecialKey() const {
  return code == KeyboardController::kLetters || code == KeyboardController::kFunctions;
}

bool Key::isSpecialKeyRight() const {
  return code == KeyboardController::kDelete || code == KeyboardController::kCursorLeft ||
         code == KeyboardController::kCursorRight;
}

bool Key::isOverFlowKey() const {
  // Only these keys grow into a bubble while pressed; on a tablet none do.
  return !tablet && !isSpecialKey() && !isSpecialKeyRight();
}

bool Key::isToSubKey() const {
  return code == KeyboardController::kLn;
}

std::string Key::background() const {
  const Palette& palette = World::display().palette();
  std::string color(palette.background);
  if (isNumPad()) color = palette.numPadKey;
  if (isSpecialKey()) color = palette.panelKey;
  if (isSpecialKeyRight()) color = palette.rightKey;
  // Disabled is tested first, so a disabled key looks pale even while it is highlighted.
  if (!enabled) return shade(color, kPaler);
  return highlighted ? shade(color, kDarker) : color;
}

std::string Key::titleColor() const {
  const Palette& palette = World::display().palette();
  std::string color(palette.keyTitle);
  if (isNumPad() || isSpecialKey() || isSpecialKeyRight()) color = palette.keyTitleLight;
  // Comes after the family test so that the equals key keeps its own title colour whichever family
  // it belongs to.
  if (code == KeyboardController::kEqual) color = palette.heading;
  if (!enabled) return shade(color, kPaler);
  return highlighted ? shade(color, kDarker) : color;
}

// --- Highlighting -------------------------------------------------------------------

void Key::startHighlighting() {
  highlighted = true;
  front = true;
  if (keyboardController) keyboardController->selectedButton = code;
  if (isOverFlowKey()) updateFrame();
}

void Key::stopHighlighting() {
  highlighted = false;
  front = false;
  // Cleared only if this key is still the selected one. When another key has already started
  // highlighting, its selection must survive this call.
  if (keyboardController && keyboardController->selectedButton == code) {
    keyboardController->selectedButton = -1;
  }
  font = orinialFont;
  if (!tablet) frame = orinialSize;
  // Only the flag is reset; the sub-keys keep their frames and fonts.
  for (Key& sub : subKeys) sub.highlighted = false;
}

// Computes the bubble of a pressed key from its resting frame, so repeated calls do not add up.
// `w` is the bubble's width and `c` the width used for centring; they differ only when the bubble
// should reach further right.
void Key::updateFrame() {
  const bool subsShown = keyboardController && keyboardController->subKeysShown == code;
  // Keys with sub-keys are narrower until they open; π and tan then widen to the right.
  const bool hasSubs = code == KeyboardController::kPi || code == KeyboardController::kTan ||
                       code == KeyboardController::kLn;
  double w = 112;
  double c = 112;
  if (hasSubs && !subsShown) {
    w = c = 82;
  } else if (hasSubs && code != KeyboardController::kLn) {
    // Half of 62 lies left of the key's centre and the rest right of it: a centre at 100 gives a
    // bubble from 69 to 233, whereas the closed one runs from 59 to 141.
    w = 164;
    c = 62;
  }
  frame.height = 147;
  frame.y = orinialSize.bottom() - 144;
  frame.width = w;
  frame.x = orinialSize.centerX() - c / 2;
  const double x = orinialSize.x;
  // Keys in certain columns have their bubble shifted by 15. The ranges do not overlap: a key at x
  // 320 moves right only, one just below 320 moves left only.
  if (x < 10 || (x >= 320 && x < 330)) frame.x += 15;
  if ((x >= 600 && x < 640) || (x >= 280 && x < 320)) frame.x -= 15;
  const bool trig = code == KeyboardController::kSin || code == KeyboardController::kCos ||
                    code == KeyboardController::kTan;
  font = trig ? 38 : 44;
  // Must come last, since on a phone the sub-keys are laid out inside the frame set above.
  placeSubKeys();
}

void Key::placeSubKeys() {
  // Also keeps the division by the number of sub-keys below from dividing by zero.
  if (subKeys.empty()) return;
  // Side by side across the top of the bubble (or above the key on a tablet).
  const KeyFrame around =
      tablet ? KeyFrame{orinialSize.x, orinialSize.y - orinialSize.height,
                        orinialSize.width * static_cast<double>(subKeys.size()), orinialSize.height}
             : KeyFrame{frame.x + 4, frame.y + 4, frame.width - 8, orinialSize.height};
  // On a phone, an open bubble 164 wide leaves 156 after the margins, so two sub-keys get 78 each.
  // On a tablet each sub-key is as wide as its parent.
  const double w = around.width / static_cast<double>(subKeys.size());
  for (size_t i = 0; i < subKeys.size(); ++i) {
    Key& sub = subKeys[i];
    // Resting and current frame are set together, so ending a sub-key's highlight leaves it in
    // this place.
    sub.frame =
        sub.orinialSize = {around.x + w * static_cast<double>(i), around.y, w, around.height};
    sub.font = sub.orinialFont = tablet ? orinialFont : 30;
  }
}

// --- The layout file -------------------------------------------------------------------

std::optional<KeyboardLayout> KeyboardLayout::read(const std::string& text, bool tablet) {
  using nlohmann::json;
  // With exceptions turned off, malformed text yields a discarded value, which is not an object
  // and so fails the next check.
  const json j = json::parse(text, nullptr, false);
  if (!j.is_object() || !j.contains("panels") || !j["panels"].is_array()) return std::nullopt;
  const json& unit = j.value(tablet ? "tablet" : "phone", json::object());
  const double kw = unit.value("keyWidth", 0.0);
  const double kh = unit.value("keyHeight", 0.0);
  const double fontSize = unit.value("font", 0.0);
  // A missing size defaults to 0 and is rejected here, as is a negative one; every position below
  // is a multiple of these units.
  if (kw <= 0 || kh <= 0 || fontSize <= 0) return std::nullopt;
  KeyboardLayout layout;
  layout.width = kw * j.value("columns", 0);
  layout.height = kh * j.value("rows", 0);
  auto makeKey = [&](const json& k, const std::string& panel) -> std::optional<Key> {
    if (!k.is_object() || !k.contains("code") || !k["code"].is_number_integer()) {
      return std::nullopt;
    }
    Key key;
    key.code = k["code"].get<int32_t>();
    key.title = k.value("label", std::string());
    key.textKey = k.value("text", std::string());
    key.nameKey = k.value("name", std::string());
    key.panel = panel;
    key.tablet = tablet;
    // Grid cells become points: with cells of 64 by 54, column 3, row 2 and span 2 give x 192, y
    // 108 and width 128. Span defaults to one cell.
    key.orinialSize = {kw * k.value("col", 0), kh * k.value("row", 0), kw * k.value("span", 1), kh};
    key.frame = key.orinialSize;
    key.orinialFont = key.font = fontSize;
    return key;
  };
  for (const json& p : j["panels"]) {
    if (!p.is_object() || !p.contains("keys") || !p["keys"].is_array()) return std::nullopt;
    const std::string name = p.value("name", std::string());
    if (p.contains("area")) {
      const json& a = p["area"];
      layout.areas.push_back({name,
                              {kw * a.value("col", 0), kh * a.value("row", 0),
                               kw * a.value("cols", 0), kh * a.value("rows", 0)}});
    }
    for (const json& k : p["keys"]) {
      std::optional<Key> key = makeKey(k, name);
      // One bad key or sub-key rejects the whole layout, so callers never get a keyboard with
      // gaps.
      if (!key) return std::nullopt;
      for (const json& s : k.value("subKeys", json::array())) {
        std::optional<Key> sub = makeKey(s, name);
        if (!sub) return std::nullopt;
        // Sub-keys start hidden and live inside their parent, not in layout.keys; placeSubKeys
        // later replaces the position read here.
        sub->hidden = true;
        key->subKeys.push_back(std::move(*sub));
      }
      layout.keys.push_back(std::move(*key));
    }
  }
  return layout;
}

// A missing file and a malformed one end alike: the assertion receives false and the result is
// empty, so callers must still check it.
std::optional<KeyboardLayout> KeyboardLayout::load(const DataFiles& files, bool tablet) {
  const std::optional<std::string> text = files.loadResource("keyboard_layout", "json");
  std::optional<KeyboardLayout> layout = text ? read(*text, tablet) : std::nullopt;
  IO::assertTrue(layout.has_value(), "keyboard_layout.json is missing or malformed");
  return layout;
}

}  // namespace quillo

// Between the finger and the editor: which key counts as pressed, which one is
// highlighted, the slide-over keys of the phone and the sub-keys of the ln key.
#include <algorithm>

#include "app/keyboard_controller.h"
#include "app/world.h"

namespace quillo {

// A layout that can't be loaded leaves no keys and a size of 0 by 0, so touches then hit nothing.
// The back-pointers are set once the keys sit in buttons. The touch state is reset because
// _touchKey is an index into the list just replaced.
void KeyboardController::loadKeys(bool tablet) {
  std::optional<KeyboardLayout> layout = KeyboardLayout::load(World::files(), tablet);
  buttons = layout ? std::move(layout->keys) : std::vector<Key>{};
  panelAreas = layout ? std::move(layout->areas) : std::vector<PanelArea>{};
  keyboardWidth = layout ? layout->width : 0;
  keyboardHeight = layout ? layout->height : 0;
  for (Key& key : buttons) {
    key.keyboardController = this;
    for (Key& sub : key.subKeys) sub.keyboardController = this;
  }
  selectedButton = -1;
  subKeysShown = -1;
  _touchKey = -1;
  holdPending = releasePending = false;
  updateKeyVisibility();
  enDisableKeys();
}

void KeyboardController::updateKeyVisibility() {
  auto shown = [this](const std::string& panel) {
    return (panel == "letters" && lettersShown) || (panel == "functions" && functionsShown);
  };
  for (Key& key : buttons) {
    if (key.panel == "main") {
      // A main key gives way when its centre lies in an area of a shown panel: with y 40 and
      // height 20 the tested height is 50, so an area that only grazes the key's edge leaves it
      // visible.
      const double cx = key.orinialSize.centerX();
      const double cy = key.orinialSize.y + key.orinialSize.height / 2;
      key.hidden = std::any_of(panelAreas.begin(), panelAreas.end(), [&](const PanelArea& a) {
        return shown(a.panel) && a.area.contains(cx, cy);
      });
    } else {
      key.hidden = !shown(key.panel);
    }
    for (Key& sub : key.subKeys) sub.hidden = key.hidden || subKeysShown != key.code;
  }
}

// Hidden keys are passed over, so null can also mean that the key exists but is covered at the
// moment. The pointer goes into buttons and ends with the next loadKeys().
Key* KeyboardController::findButton(int32_t code) {
  for (Key& key : buttons) {
    if (key.code == code && !key.hidden) return &key;
  }
  return nullptr;
}

void KeyboardController::checkStart(Key& key) {
  key.startHighlighting();
  // keysLook() turns this flag into a timer request, and the timer's end comes back as holdKey().
  if (key.isToSubKey()) holdPending = true;
}

void KeyboardController::unHighlightAllButtons() {
  unHighlightAllButtonsWithout(nullptr);
}

void KeyboardController::unHighlightAllButtonsWithout(const Key* keep) {
  for (Key& key : buttons) {
    if (&key != keep && key.highlighted) key.stopHighlighting();
  }
}

bool KeyboardController::isTouchPoint(double x, double y, const Key& key) {
  // The key's own place counts, not its enlarged bubble: the bubble covers the
  // neighbours, and a finger sliding back onto them must find them.
  return key.enabled && !key.hidden && key.orinialSize.contains(x, y);
}

Key* KeyboardController::checkPositionIsOnButton(double x, double y) {
  Key* found = nullptr;
  // While sub-keys are open only they can be hit; a point beside them gives null, even on their
  // owner.
  if (subKeysShown >= 0) {
    if (Key* owner = findButton(subKeysShown)) {
      for (Key& sub : owner->subKeys) {
        if (isTouchPoint(x, y, sub)) found = &sub;
      }
    }
    return found;
  }
  for (Key& key : buttons) {
    if (isTouchPoint(x, y, key)) found = &key;
  }
  return found;
}

std::optional<int32_t> KeyboardController::checkPositionAndClicked(double x, double y) {
  const Key* key = checkPositionIsOnButton(x, y);
  if (!key) return std::nullopt;
  const int32_t code = key->code;
  keyInput(code, key->title);
  return code;
}

// _touchKey is an index into buttons, while subKeysShown is a key code; both use -1 for none. A
// touch that began on no key is ignored as it moves.
void KeyboardController::touchDetected(double x, double y, bool began) {
  if (began) {
    // A new touch ends what the last one left highlighted.
    releasePending = false;
    holdPending = false;
    subKeysShown = -1;
    unHighlightAllButtons();
    updateKeyVisibility();
    const Key* start = checkPositionIsOnButton(x, y);
    // The subtraction needs an element of buttons itself. That holds because subKeysShown was
    // cleared above, so no sub-key can be the result.
    _touchKey = start ? static_cast<int32_t>(start - buttons.data()) : -1;
    if (_touchKey < 0) return;
    if (!buttons[static_cast<size_t>(_touchKey)].isOverFlowKey()) {
      checkStart(buttons[static_cast<size_t>(_touchKey)]);
      return;
    }
  }
  if (_touchKey < 0) return;
  if (subKeysShown >= 0) {
    // The open sub-keys follow the finger; their owner stays enlarged behind them.
    Key* under = checkPositionIsOnButton(x, y);
    if (Key* owner = findButton(subKeysShown)) {
      for (Key& sub : owner->subKeys) sub.highlighted = &sub == under;
    }
    return;
  }
  // Only a touch begun on a slide-over key takes the highlight along; another one stays with its
  // first key.
  if (!buttons[static_cast<size_t>(_touchKey)].isOverFlowKey()) return;
  Key* under = checkPositionIsOnButton(x, y);
  unHighlightAllButtonsWithout(under);
  if (under && !under->highlighted) checkStart(*under);
}

std::optional<int32_t> KeyboardController::touchEndDetected(double x, double y) {
  holdPending = false;
  if (_touchKey < 0) {
    unHighlightAllButtons();
    return std::nullopt;
  }
  const bool slide = buttons[static_cast<size_t>(_touchKey)].isOverFlowKey();
  _touchKey = -1;
  // The press is looked up before subKeysShown is cleared, otherwise a sub-key under the finger
  // would no longer be found.
  const std::optional<int32_t> pressed = checkPositionAndClicked(x, y);
  subKeysShown = -1;
  updateKeyVisibility();
  if (slide) {
    // The pressed key stays highlighted until the release timer ends in releaseHighlights().
    releasePending = true;
  } else {
    unHighlightAllButtons();
  }
  return pressed;
}

void KeyboardController::touchCancelled(double x, double y) {
  touchEndDetected(x, y);
  releasePending = false;
  unHighlightAllButtons();
}

void KeyboardController::holdKey() {
  holdPending = false;
  Key* key = findButton(kLn);
  // The timer may report after the finger is gone; then there is nothing to open.
  if (!key || _touchKey < 0 || subKeysShown >= 0 || selectedButton != kLn || !key->highlighted) {
    return;
  }
  subKeysShown = kLn;
  if (key->isOverFlowKey()) {
    key->updateFrame();
  } else {
    key->placeSubKeys();
  }
  updateKeyVisibility();
}

void KeyboardController::releaseHighlights() {
  releasePending = false;
  // If a new touch has begun on a key meanwhile, its highlight must stay.
  if (_touchKey < 0) unHighlightAllButtons();
}

}  // namespace quillo

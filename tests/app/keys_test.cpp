// The keys between the finger and the editor: families and colours, the enlarged
// look, the layout file, and which key a touch presses on a phone and a tablet.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/key.h"
#include "app/keyboard_controller.h"
#include "app/world.h"

namespace quillo {
namespace {

using K = KeyboardController;

class KeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes first, because the next statement takes the documents directory from the
    // state it leaves. Only the second directory is replaced, so that the keyboard layout is found
    // among the build's resources.
    resetForTests();
    appState().files =
        DataFiles({appState().files.directories().documents, QUILLO_BUILD_RESOURCES});
  }
  // Takes the replaced directories away again, so that they do not reach the next test.
  void TearDown() override { resetForTests(); }

  struct Point {
    double x, y;
  };
  // The middle of the visible key with this code, where it sits before any highlight.
  static Point at(KeyboardController& kb, int32_t code) {
    const Key* key = kb.findButton(code);
    EXPECT_TRUE(key) << "no visible key " << code;
    // A point outside the keyboard: the test goes on after the reported failure, and the touch
    // hits nothing instead of using a null key.
    if (!key) return {-100, -100};
    return {key->orinialSize.centerX(), key->orinialSize.y + key->orinialSize.height / 2};
  }
  // Returns null when the owner is not visible or has no such sub-key. The pointer leads into the
  // controller's own keys, so it shows their current state.
  static const Key* sub(KeyboardController& kb, int32_t owner, int32_t code) {
    const Key* key = kb.findButton(owner);
    if (!key) return nullptr;
    for (const Key& s : key->subKeys) {
      if (s.code == code) return &s;
    }
    return nullptr;
  }
  // The flag is true for the start of a touch and false for a move. The result is the code of the
  // pressed key, or nothing if the lift pressed none.
  static std::optional<int32_t> tap(KeyboardController& kb, Point p) {
    kb.touchDetected(p.x, p.y, true);
    return kb.touchEndDetected(p.x, p.y);
  }
  // Looks at the main keys only; a highlighted sub-key does not appear here.
  static std::vector<int32_t> highlighted(const KeyboardController& kb) {
    std::vector<int32_t> codes;
    for (const Key& key : kb.buttons) {
      if (key.highlighted) codes.push_back(key.code);
    }
    return codes;
  }
};

TEST(KeyFamilies, ColoursByFamilyAndState) {
  struct Case {
    int32_t code;
    const char* background;
    const char* title;
  };
  const std::vector<Case> cases = {
      {400, "#20A0FF", "#FFFFFF"}, {421, "#20A0FF", "#FFFFFF"}, {360, "#20A0FF", "#FFFFFF"},
      {304, "#20A0FF", "#FFFFFF"}, {600, "#38C038", "#FFFFFF"}, {601, "#38C038", "#FFFFFF"},
      {510, "#AAAAAA", "#FFFFFF"}, {520, "#AAAAAA", "#FFFFFF"}, {521, "#AAAAAA", "#FFFFFF"},
      {100, "#FFFFFF", "#000000"}, {323, "#FFFFFF", "#000000"}, {359, "#FFFFFF", "#000000"},
      {122, "#FFFFFF", "#FF4826"}, {511, "#FFFFFF", "#000000"},
  };
  for (const Case& c : cases) {
    Key key;
    key.code = c.code;
    EXPECT_EQ(key.background(), c.background) << c.code;
    EXPECT_EQ(key.titleColor(), c.title) << c.code;
    key.enabled = false;
    // A disabled key may differ in its background or in its title, so the two are compared joined
    // together. The highlight further down has to change the background itself.
    EXPECT_NE(key.background() + key.titleColor(), std::string(c.background) + c.title)
        << c.code << " looks the same disabled";
    // Enabled again first, so that the last check sees the effect of the highlight alone.
    key.enabled = true;
    key.highlighted = true;
    EXPECT_NE(key.background(), c.background) << c.code << " looks the same highlighted";
  }
}

// Sliding from key to key is a matter of the code and of the device: delete and the panel switches
// never take part, and on a tablet no key does.
TEST(KeyFamilies, SlideOverOnlyOnAPhone) {
  struct Case {
    int32_t code;
    bool overflow;
  };
  for (const Case& c : std::vector<Case>{{407, true},
                                         {209, true},
                                         {122, true},
                                         {600, false},
                                         {601, false},
                                         {510, false},
                                         {520, false}}) {
    Key key;
    key.code = c.code;
    EXPECT_EQ(key.isOverFlowKey(), c.overflow) << c.code;
    key.tablet = true;
    EXPECT_FALSE(key.isOverFlowKey()) << c.code;
  }
  Key ln;
  ln.code = 209;
  EXPECT_TRUE(ln.isToSubKey());
  ln.code = 210;
  EXPECT_FALSE(ln.isToSubKey());
}

// The enlarged key is centred on the small one: at x = 120 and 40 wide the centre is 140, so a
// width of 112 starts at 84. Near an edge it moves 15 inwards. With their sub-keys shown, 359 and
// 219 become 164 wide but start only 31 left of the centre, so they grow mostly to the right, from
// 109 to 273.
TEST(KeyFamilies, EnlargedFrame) {
  struct Case {
    int32_t code;
    double x;  // initial left edge; the key is 40 wide, 46 high, its bottom at 92
    bool subsShown;
    double left, width, font;
  };
  const std::vector<Case> cases = {
      {407, 120, false, 140 - 56, 112, 44},    // centred
      {407, 0, false, 20 - 56 + 15, 112, 44},  // left edge: moved inwards
      {407, 325, false, 345 - 56 + 15, 112, 44},
      {407, 280, false, 300 - 56 - 15, 112, 44},  // right edge
      {407, 610, false, 630 - 56 - 15, 112, 44},
      {220, 120, false, 140 - 56, 112, 38},  // trigonometric titles are smaller
      {209, 120, false, 140 - 41, 82, 44},
      {359, 120, false, 140 - 41, 82, 44},
      {219, 120, false, 140 - 41, 82, 38},
      {209, 120, true, 140 - 56, 112, 44},
      {359, 120, true, 140 - 31, 164, 44},
      {219, 120, true, 140 - 31, 164, 38},
  };
  for (const Case& c : cases) {
    KeyboardController kb;
    Key key;
    key.code = c.code;
    key.keyboardController = &kb;
    // Both frames and both fonts are set, because stopHighlighting restores the current ones from
    // the original ones.
    key.orinialSize = key.frame = {c.x, 46, 40, 46};
    key.orinialFont = key.font = 20;
    // Holds the code of the key whose sub-keys are open, or -1 for none.
    kb.subKeysShown = c.subsShown ? c.code : -1;
    key.startHighlighting();
    SCOPED_TRACE(std::to_string(c.code) + " at " + std::to_string(c.x));
    EXPECT_EQ(kb.selectedButton, c.code);
    EXPECT_DOUBLE_EQ(key.frame.x, c.left);
    EXPECT_DOUBLE_EQ(key.frame.width, c.width);
    EXPECT_DOUBLE_EQ(key.frame.height, 147);
    // The top is 144 above the small key's bottom at 92, so at -52. With a height of 147 the
    // enlarged key ends at 95, 3 below the small one.
    EXPECT_DOUBLE_EQ(key.frame.y, 92 - 144);
    EXPECT_DOUBLE_EQ(key.font, c.font);
    key.stopHighlighting();
    EXPECT_EQ(key.frame, key.orinialSize);
    EXPECT_DOUBLE_EQ(key.font, 20);
    EXPECT_EQ(kb.selectedButton, -1);
  }
}

TEST_F(KeysTest, LayoutReachesEveryCode) {
  for (const bool tablet : {false, true}) {
    const std::optional<KeyboardLayout> layout = KeyboardLayout::load(World::files(), tablet);
    ASSERT_TRUE(layout);
    std::set<int32_t> codes;
    for (const Key& key : layout->keys) {
      codes.insert(key.code);
      // A code may be reachable only by holding another key, so sub-keys count as well.
      for (const Key& s : key.subKeys) codes.insert(s.code);
      EXPECT_LE(key.orinialSize.x + key.orinialSize.width, layout->width) << key.code;
      EXPECT_LE(key.orinialSize.y + key.orinialSize.height, layout->height) << key.code;
    }
    // Goes one way only: each code the controller knows needs a key in both layouts, while a key
    // with some other code would not fail here.
    for (const int32_t code : K::allKeyCodes()) {
      EXPECT_TRUE(codes.count(code)) << "no key sends " << code << (tablet ? " on a tablet" : "");
    }
  }
}

TEST(KeyboardLayoutFile, MalformedLayoutsAreRefused) {
  const std::vector<std::string> texts = {
      "",
      "[]",
      R"({"panels": []})",  // no key sizes
      R"({"phone": {"keyWidth": 40, "keyHeight": 46, "font": 20}, "panels": [{"keys": [{}]}]})",
      R"({"phone": {"keyWidth": 40, "keyHeight": 46, "font": 20},
          "panels": [{"keys": [{"code": "7"}]}]})",
  };
  for (const std::string& text : texts) {
    EXPECT_FALSE(KeyboardLayout::read(text, false)) << text;
  }
  // The accepted counterpart: the same sizes as in the refused texts, but with a key that has a
  // number as its code. Only the phone sizes are given, as the flag asks for the phone layout.
  EXPECT_TRUE(KeyboardLayout::read(
      R"({"phone": {"keyWidth": 40, "keyHeight": 46, "font": 20}, "columns": 1, "rows": 1,
          "panels": [{"name": "main", "keys": [{"code": 407, "label": "7"}]}]})",
      false));
}

TEST_F(KeysTest, PhoneSlideOverPressesTheKeyUnderTheLiftedFinger) {
  KeyboardController kb;
  kb.loadKeys(false);
  ASSERT_FALSE(kb.buttons.empty());
  const Point seven = at(kb, 407);
  const Point eight = at(kb, 408);
  kb.touchDetected(seven.x, seven.y, true);
  EXPECT_EQ(highlighted(kb), std::vector<int32_t>{407});
  EXPECT_GT(kb.findButton(407)->frame.height, 100) << "the key under the finger is enlarged";
  // A move, not a new touch: the highlight passes to the key now under the finger and the first
  // key shrinks back.
  kb.touchDetected(eight.x, eight.y, false);
  EXPECT_EQ(highlighted(kb), std::vector<int32_t>{408});
  EXPECT_EQ(kb.findButton(407)->frame, kb.findButton(407)->orinialSize);
  // Back onto the first key: its neighbour's bubble does not hide it.
  kb.touchDetected(seven.x, seven.y, false);
  kb.touchDetected(eight.x, eight.y, false);
  // Nothing is typed until the finger is lifted, and then only the key under it, so the row holds
  // "8" and no "7".
  EXPECT_EQ(kb.touchEndDetected(eight.x, eight.y), 408);
  EXPECT_EQ(kb.rowText(), "8");
  // The bubble stays a moment after the finger is lifted.
  EXPECT_TRUE(kb.releasePending);
  EXPECT_EQ(highlighted(kb), std::vector<int32_t>{408});
  // The controller does not end the highlight by itself after a phone key; it sets releasePending
  // and waits for this call.
  kb.releaseHighlights();
  EXPECT_TRUE(highlighted(kb).empty());
}

TEST_F(KeysTest, TouchesThatPressNothing) {
  KeyboardController kb;
  kb.loadKeys(false);
  // ")" is disabled on an empty row: the touch is dead from its start.
  const Point close = at(kb, 121);
  const Point seven = at(kb, 407);
  kb.touchDetected(close.x, close.y, true);
  EXPECT_TRUE(highlighted(kb).empty());
  // Moving on to an enabled key does not revive a touch that began on a disabled one.
  kb.touchDetected(seven.x, seven.y, false);
  EXPECT_TRUE(highlighted(kb).empty());
  EXPECT_EQ(kb.touchEndDetected(seven.x, seven.y), std::nullopt);
  EXPECT_EQ(kb.rowText(), "");
  // Lifted outside every key.
  kb.touchDetected(seven.x, seven.y, true);
  kb.touchDetected(seven.x, -50, false);
  EXPECT_TRUE(highlighted(kb).empty());
  EXPECT_EQ(kb.touchEndDetected(seven.x, -50), std::nullopt);
  EXPECT_EQ(kb.rowText(), "");
}

TEST_F(KeysTest, RightHandKeysAndPanelSwitchesEndAtOnce) {
  KeyboardController kb;
  kb.loadKeys(false);
  // Puts a digit on the row, since delete is disabled while there is nothing to remove. The
  // highlight is then released, so that the checks below see only that of delete.
  tap(kb, at(kb, 407));
  kb.releaseHighlights();
  const Point del = at(kb, 510);
  kb.touchDetected(del.x, del.y, true);
  EXPECT_EQ(highlighted(kb), std::vector<int32_t>{510});
  EXPECT_EQ(kb.findButton(510)->frame, kb.findButton(510)->orinialSize) << "not enlarged";
  EXPECT_EQ(kb.touchEndDetected(del.x, del.y), 510);
  EXPECT_FALSE(kb.releasePending);
  EXPECT_TRUE(highlighted(kb).empty());
  EXPECT_EQ(kb.rowText(), "▯");
}

TEST_F(KeysTest, PanelsShowTheirKeysOverTheMainKeys) {
  KeyboardController kb;
  kb.loadKeys(false);
  // The place is taken while the digits are visible; once a panel covers them, findButton no
  // longer finds the key.
  const Point seven = at(kb, 407);
  EXPECT_EQ(tap(kb, at(kb, 600)), 600);
  EXPECT_TRUE(kb.lettersShown);
  // The letters cover the digits: the finger finds the letter where 7 was.
  EXPECT_EQ(kb.findButton(407), nullptr);
  EXPECT_EQ(tap(kb, seven), 300);
  EXPECT_EQ(tap(kb, at(kb, 359)), 359);
  EXPECT_EQ(kb.rowText(), "a*π");
  // Delete stays in reach beside the panel.
  EXPECT_EQ(tap(kb, at(kb, 510)), 510);
  EXPECT_EQ(tap(kb, at(kb, 601)), 601);
  EXPECT_FALSE(kb.lettersShown) << "one panel at a time";
  EXPECT_EQ(tap(kb, at(kb, 222)), 222);
  // A second press on the same switch closes its panel, which brings the digits back for the next
  // tap.
  EXPECT_EQ(tap(kb, at(kb, 601)), 601);
  EXPECT_EQ(tap(kb, seven), 407);
  EXPECT_EQ(kb.rowText(), "a*#ta(7");
}

TEST_F(KeysTest, HoldingTheLnKeyOpensLnAndLg) {
  for (const bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    KeyboardController kb;
    kb.loadKeys(tablet);
    const Point ln = at(kb, 209);
    kb.touchDetected(ln.x, ln.y, true);
    EXPECT_TRUE(kb.holdPending) << "the host is asked to report the hold";
    // Stops the test if the sub-key is missing, since the lines below read through the pointer.
    ASSERT_NE(sub(kb, 209, 211), nullptr);
    EXPECT_TRUE(sub(kb, 209, 211)->hidden);
    kb.holdKey();
    EXPECT_EQ(kb.subKeysShown, 209);
    const Key* lg = sub(kb, 209, 211);
    ASSERT_FALSE(lg->hidden);
    // The current frame is used, not the original one, because the finger must go where the
    // sub-key is shown after the hold.
    const double x = lg->frame.centerX();
    const double y = lg->frame.y + lg->frame.height / 2;
    kb.touchDetected(x, y, false);
    EXPECT_TRUE(sub(kb, 209, 211)->highlighted);
    // Lifting on the sub-key types lg instead of ln and closes the sub-keys again.
    EXPECT_EQ(kb.touchEndDetected(x, y), 211);
    EXPECT_EQ(kb.rowText(), "#lg(▯");
    EXPECT_EQ(kb.subKeysShown, -1);
    EXPECT_TRUE(sub(kb, 209, 211)->hidden);
  }
}

TEST_F(KeysTest, HoldCountsOnlyWhileTheLnKeyIsHighlighted) {
  KeyboardController kb;
  kb.loadKeys(false);
  const Point ln = at(kb, 209);
  const Point eq = at(kb, 122);
  kb.touchDetected(ln.x, ln.y, true);
  // The finger has left the ln key before the hold is reported, so the hold no longer applies to
  // it.
  kb.touchDetected(eq.x, eq.y, false);
  kb.holdKey();
  EXPECT_EQ(kb.subKeysShown, -1);
  // Lifting on the ln key itself, without a hold, types ln.
  kb.touchDetected(ln.x, ln.y, false);
  EXPECT_EQ(kb.touchEndDetected(ln.x, ln.y), 209);
  EXPECT_EQ(kb.rowText(), "#ln(▯");
  // A hold reported after a quick tap has ended opens nothing; the next touch finds the keys.
  kb.holdKey();
  EXPECT_EQ(kb.subKeysShown, -1);
  EXPECT_EQ(tap(kb, at(kb, 407)), 407);
}

TEST_F(KeysTest, TabletHighlightsTheKeyTheTouchStartedOn) {
  KeyboardController kb;
  kb.loadKeys(true);
  const Point seven = at(kb, 407);
  const Point eight = at(kb, 408);
  kb.touchDetected(seven.x, seven.y, true);
  EXPECT_EQ(highlighted(kb), std::vector<int32_t>{407});
  EXPECT_EQ(kb.findButton(407)->frame, kb.findButton(407)->orinialSize) << "no bubble";
  kb.touchDetected(eight.x, eight.y, false);
  EXPECT_EQ(highlighted(kb), std::vector<int32_t>{407}) << "no slide-over on a tablet";
  // Lifted where the touch began, so 7 is pressed although the finger passed over 8 on the way.
  EXPECT_EQ(kb.touchEndDetected(seven.x, seven.y), 407);
  EXPECT_TRUE(highlighted(kb).empty()) << "ends at once";
  EXPECT_FALSE(kb.releasePending);
}

TEST_F(KeysTest, DisablingKeysEndsHighlights) {
  KeyboardController kb;
  kb.loadKeys(false);
  // Types x first, so that "=" stands behind a term. Pressing it gives "x=▯", and a row takes only
  // one "=", so the key is disabled by its own press.
  tap(kb, at(kb, 323));
  const Point eq = at(kb, 122);
  // "=" is pressed; afterwards it is disabled, and its bubble must not linger.
  kb.touchDetected(eq.x, eq.y, true);
  EXPECT_EQ(kb.touchEndDetected(eq.x, eq.y), 122);
  EXPECT_FALSE(kb.findButton(122)->enabled);
  // Empty without a call to releaseHighlights, unlike after a digit, because disabling a key also
  // ends its highlight.
  EXPECT_TRUE(highlighted(kb).empty());
}

}  // namespace
}  // namespace quillo

// Layout per window: chosen from the window's own size and pointer, kept apart for windows
// open at the same time, and never leaving the page less than half the window's height.
#include "app/window_layout.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/documents_controller.h"
#include "tests/app/app_fixture.h"

namespace quillo {
namespace {

struct Window {
  const char* name;
  WindowSize size;
  bool tablet;
  bool side;
};

void PrintTo(const Window& w, std::ostream* os) {
  *os << w.name;
}

class ChooseLayoutTest : public ::testing::TestWithParam<Window> {};

// Where the keys go, and how much of the height the page keeps.
TEST_P(ChooseLayoutTest, ChoosesByItsOwnSizeAndPointer) {
  const Window& w = GetParam();
  const KeyboardSizes keys;
  const WindowLayout layout = chooseLayout(w.size, keys);
  EXPECT_EQ(layout.tablet, w.tablet);
  EXPECT_EQ(layout.side, w.side);
  const double width = layout.tablet ? keys.tabletWidth : keys.phoneWidth;
  const double height = layout.tablet ? keys.tabletHeight : keys.phoneHeight;
  // The keys as the browser scales them: as wide as they fit, at most twice (a phone's) or
  // once (a tablet's) their size, and no taller than the layout allows.
  const double room = layout.side ? w.size.width / 2 - 16 : w.size.width - 16;
  double scale = std::min(room / width, layout.tablet ? 1.0 : 2.0);
  if (layout.keysHeight > 0) scale = std::min(scale, layout.keysHeight / height);
  const double keysTall = height * scale;
  const double page = layout.side ? w.size.height - 40 : w.size.height - w.size.chrome - keysTall;
  EXPECT_GE(page, w.size.height / 2) << "the keys are " << keysTall << " high";
  if (layout.side) {
    EXPECT_LE(keysTall, w.size.height - w.size.chrome);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ChooseLayoutTest,
    ::testing::Values(Window{"Phone", {390, 844, true}, false, false},
                      Window{"LandscapePhone", {844, 390, true}, false, true},
                      Window{"Tablet", {1024, 768, true}, true, false},
                      Window{"TabletLandscapeTouch", {1180, 820, true}, true, false},
                      Window{"Desktop", {1024, 768, false}, true, false},
                      // With a mouse a wide window is a tablet however short it is.
                      Window{"ShortDesktop", {1280, 560, false}, true, true},
                      Window{"NarrowDesktop", {500, 900, false}, false, false},
                      // Too short for the tablet's keys even beside the page: the phone's.
                      Window{"ShortNarrowDesktop", {844, 390, false}, false, true},
                      // Too narrow for the keys beside the page: they get smaller below it.
                      Window{"SmallPhone", {360, 560, true}, false, false}));

TEST(ChooseLayoutTest, WindowWithoutHeightKeepsTheKeysWhole) {
  const WindowLayout layout = chooseLayout({1024, 0, false}, KeyboardSizes{});
  EXPECT_TRUE(layout.tablet);
  EXPECT_FALSE(layout.side);
  EXPECT_EQ(layout.keysHeight, 0);
}

TEST(WindowLayoutsTest, EachWindowKeepsItsOwnAndTheOldestIsForgotten) {
  WindowLayouts windows(WindowLayout{false});
  windows.set("desk", WindowLayout{true});
  windows.set("phone", WindowLayout{false, true, 200});
  EXPECT_TRUE(windows.of("desk").tablet);
  EXPECT_EQ(windows.of("phone"), (WindowLayout{false, true, 200}));
  EXPECT_EQ(windows.of("unknown"), WindowLayout{false});
  // Reported again, a window is the newest.
  windows.set("desk", WindowLayout{true});
  for (size_t i = 0; i + 1 < WindowLayouts::kWindows; ++i) {
    windows.set("w" + std::to_string(i), WindowLayout{true});
  }
  EXPECT_TRUE(windows.of("desk").tablet);
  EXPECT_EQ(windows.of("phone"), WindowLayout{false}) << "the oldest went";
}

using WindowsMainViewTest = AppTest;

// A phone window opened beside a desktop window leaves the desktop's layout alone.
TEST_F(WindowsMainViewTest, TwoWindowsKeepTheirLayouts) {
  main_->setWindow("desk", {1024, 768, false});
  ViewAction desk = main_->load();
  ASSERT_TRUE(desk.keyboard);
  EXPECT_TRUE(desk.keyboard->tablet);
  const double deskKeysWidth = desk.keyboard->width;
  const ViewAction phone = main_->setWindow("phone", {390, 844, true});
  ASSERT_TRUE(phone.keyboard);
  EXPECT_FALSE(phone.keyboard->tablet);
  EXPECT_LT(phone.keyboard->width, deskKeysWidth);
  EXPECT_EQ(DocumentsController::tableViewWidth(), 280);

  main_->useWindow("desk");
  desk = main_->keyInput(KeyboardController::kDigit0 + 7);
  ASSERT_TRUE(desk.keyboard);
  EXPECT_TRUE(desk.keyboard->tablet);
  EXPECT_EQ(desk.keyboard->width, deskKeysWidth);
  EXPECT_EQ(DocumentsController::tableViewWidth(), 550);
  // The same row in both: the documents are shared, the layouts are not.
  main_->useWindow("phone");
  const ViewAction typed = main_->keyInput(KeyboardController::kDigit0 + 1);
  ASSERT_TRUE(typed.inputLine);
  EXPECT_EQ(typed.inputLine->term, "71");
  ASSERT_TRUE(typed.keyboard);
  EXPECT_FALSE(typed.keyboard->tablet);

  // A touch on the phone's keys hits the phone's key there, not the tablet's.
  const KeyLook* seven = nullptr;
  for (const KeyLook& k : phone.keyboard->keys) {
    if (k.code == KeyboardController::kDigit0 + 7 && !k.hidden) seven = &k;
  }
  ASSERT_NE(seven, nullptr);
  main_->touch("began", seven->x + seven->width / 2, seven->y + seven->height / 2);
  const ViewAction ended =
      main_->touch("ended", seven->x + seven->width / 2, seven->y + seven->height / 2);
  ASSERT_TRUE(ended.inputLine);
  EXPECT_EQ(ended.inputLine->term, "717");
}

// The polls of a window in the background leave a touch on another window's keys alone.
TEST_F(WindowsMainViewTest, APollOfAnotherWindowKeepsATouch) {
  main_->setWindow("phone", {390, 844, true});
  main_->load();
  main_->setWindow("desk", {1024, 768, false});
  const ViewAction desk = main_->load();
  ASSERT_TRUE(desk.keyboard);
  const KeyLook* seven = nullptr;
  for (const KeyLook& k : desk.keyboard->keys) {
    if (k.code == KeyboardController::kDigit0 + 7 && !k.hidden) seven = &k;
  }
  ASSERT_NE(seven, nullptr);
  const double x = seven->x + seven->width / 2, y = seven->y + seven->height / 2;
  main_->useWindow("desk");
  main_->touch("began", x, y);
  main_->useWindow("phone");
  main_->status();
  main_->useWindow("desk");
  const ViewAction ended = main_->touch("ended", x, y);
  ASSERT_TRUE(ended.inputLine);
  EXPECT_EQ(ended.inputLine->term, "7");
}

// A window that named itself gets only the keys that changed; patched into what it has, they
// give the whole keyboard as a window without a name gets it.
TEST_F(WindowsMainViewTest, KeyAnswersCarryOnlyTheChangedKeys) {
  main_->setWindow("w", {390, 844, true});
  const ViewAction first = main_->load();
  ASSERT_TRUE(first.keyboard);
  EXPECT_FALSE(first.keyboard->partial);
  std::vector<KeyLook> keys = first.keyboard->keys;
  for (int32_t code :
       std::vector<int32_t>{KeyboardController::kDigit0 + 2, KeyboardController::kPlus,
                            KeyboardController::kSin, KeyboardController::kLetters}) {
    main_->useWindow("w");
    const ViewAction typed = main_->keyInput(code);
    ASSERT_TRUE(typed.keyboard) << code;
    EXPECT_TRUE(typed.keyboard->partial) << code;
    EXPECT_LT(typed.keyboard->keys.size(), keys.size()) << code;
    for (const KeyLook& k : typed.keyboard->keys) {
      ASSERT_GE(k.index, 0);
      ASSERT_LT(static_cast<size_t>(k.index), keys.size());
      keys[static_cast<size_t>(k.index)] = k;
      keys[static_cast<size_t>(k.index)].index = -1;
    }
    main_->useWindow("");
    const ViewAction whole = main_->touch("release", 0, 0);
    ASSERT_TRUE(whole.keyboard);
    EXPECT_FALSE(whole.keyboard->partial);
    EXPECT_EQ(keys, whole.keyboard->keys) << "after the key " << code;
  }
  // Resized, the window gets all its keys again.
  const ViewAction resized = main_->setWindow("w", {1024, 768, false});
  ASSERT_TRUE(resized.keyboard);
  EXPECT_FALSE(resized.keyboard->partial);
  EXPECT_EQ(resized.keyboard->keys.size(), keys.size());
}

TEST_F(WindowsMainViewTest, LandscapePhoneGetsTheKeysBesideThePage) {
  const ViewAction a = main_->setWindow("side", {844, 390, true});
  ASSERT_TRUE(a.keyboard);
  EXPECT_FALSE(a.keyboard->tablet);
  EXPECT_TRUE(a.keyboard->side);
  EXPECT_GT(a.keyboard->keysHeight, 0);
  EXPECT_LE(a.keyboard->keysHeight, 390 - 94);
}

}  // namespace
}  // namespace quillo

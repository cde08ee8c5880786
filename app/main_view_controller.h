// The main screen: the current document's page, the input line with its maths
// keyboard and the navigation bar. Every user action comes in as a call and goes
// out as a ViewAction.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/definitions_controller.h"
#include "app/documents_controller.h"
#include "app/graph_screen.h"
#include "app/keyboard_controller.h"
#include "app/settings_controller.h"
#include "app/status_banner.h"
#include "app/tutor_view_controller.h"
#include "app/unknowns_controller.h"
#include "app/view_action.h"
#include "app/window_layout.h"

namespace quillo {

// The texts of the share sheet.
class ShareController {
 public:
  ShareController() = delete;
  // "SHARE_TWITTER" with the product name.
  static std::string defaultText();
  static std::string twitterText() { return defaultText(); }
  static std::string facebookText();
  // The mail body with the link to the current term; empty without a document.
  static std::string mailText();
};

// The share sheet's text per target: "twitter", "facebook", "message", "mail", "copy",
// "airdrop", "print" and "camera"; none where only the picture is shared.
class ActivityProvider {
 public:
  ActivityProvider() = delete;
  static std::optional<std::string> itemForActivityType(std::string_view activityType);
  static std::string placeholderItem() { return ""; }
  static std::string subjectForActivityType(std::string_view activityType);
};

class MainViewController {
 public:
  // Registers itself as the screens of the workspace; only one exists at a time.
  MainViewController();
  ~MainViewController();
  MainViewController(const MainViewController&) = delete;
  MainViewController& operator=(const MainViewController&) = delete;

  // The first display: the page, the input field and the keyboard rule.
  ViewAction load();

  // --- Windows -----------------------------------------------------------------
  // The browser window a call comes from: the answer's page and keys are drawn in its layout.
  void useWindow(std::string_view id);
  // A window's size and pointer, at its start and whenever they change; its layout is chosen
  // again and its keys sent.
  ViewAction setWindow(std::string_view id, const WindowSize& size);
  const WindowLayout& layout() const { return layout_; }

  // A link of the page, with the page's vertical scroll position when it was followed.
  ViewAction webView(std::string_view request, int scrollY);
  // The busy text the browser shows while the link runs; none for quick links.
  static std::optional<std::string> busyText(std::string_view request);

  // --- Input line and keys -----------------------------------------------------
  // A key of the computer's keyboard (`typed`: letters may spell a function), or a key of the
  // screen pressed from it; a key that is disabled at the cursor does nothing.
  ViewAction keyInput(int32_t code, bool typed = true);
  // A touch on the maths keyboard: "began", "moved", "ended" or "cancelled" at a point in
  // the keyboard's units; "hold" and "release" when the timers the last answer asked for end.
  ViewAction touch(std::string_view phase, double x, double y);
  // The row goes to the document when its delay has passed, or at once when `now`.
  ViewAction handOver(bool now);
  // A row still waiting is handed over before another action works on the document.
  void handOverPending();
  // A tap on the line, or a finger held on it, at x of its visible part.
  ViewAction touchLine(double x, bool held);
  // The visible width of the line.
  ViewAction setInputAreaWidth(double width);
  KeyboardController& keyboard() { return keyboard_; }

  // A pinch or Ctrl-wheel: positive velocity enlarges the text.
  ViewAction handlePinch(double velocity);

  // --- Navigation bar --------------------------------------------------------
  ViewAction showDocuments();
  ViewAction addModel();
  // The choice sheet of addModel: 0 empty document, 1 from the last result.
  ViewAction actionSheet(int buttonIndex);
  ViewAction addEmptyModel();
  ViewAction addLastModel();
  // The tutor screen, in training mode.
  ViewAction showTutor();
  ViewAction showSharing();
  // The share sheet's answer for one target; completed ones get the success notice.
  ViewAction activityCompleted(std::string_view activityType, bool completed);
  ViewAction showSettings();
  // The graph of the current document in a view of that size; a plot that runs out of time
  // leaves an info line on the page instead.
  ViewAction showGraph(double width, double height);
  // An event of the open graph view: "resize", "pan", "zoom", "tap", "reset", "stretch",
  // "point", "help" or "close", with up to three numbers.
  ViewAction graphAction(std::string_view action, double a, double b, double c);
  const GraphScreen& graph() const { return graph_; }
  ViewAction showHelp();
  ViewAction showAbout();
  ViewAction showAGB();
  ViewAction showUnknowns(std::vector<std::string> names, std::string idString);
  ViewAction showMailViewWithText(std::string_view html, std::string_view subject,
                                  std::string_view to);
  // The answer to a notice: button 1 of the problem notice sends the report.
  ViewAction alertView(int tag, int buttonIndex);

  // --- Banner ------------------------------------------------------------------
  // What the browser asks for every half second: the banner, whether or not it changed,
  // and whatever else is waiting.
  ViewAction status();
  // The close button of a banner line.
  ViewAction closeBanner(std::string_view id);

  // --- Keyboard ----------------------------------------------------------------
  void showKeyboard();
  void hideKeyboard();
  // Hidden when the current document has steps, shown when it has none.
  void showHideKeyboard();
  bool isKeyboardVisible() const { return keyboardVisible_; }

  // --- For the panels ----------------------------------------------------------
  DocumentsController& documents() { return documents_; }
  AddModelController& addModelPanel() { return addModel_; }
  DefinitionsController& definitions() { return definitions_; }
  SettingsViewController& settings() { return settings_; }
  TutorViewController& tutor() { return tutor_; }
  // The chooser opened last; none before.
  UnknownsController* unknowns() { return unknowns_ ? &*unknowns_ : nullptr; }

  // Shows a definition in the viewer, recorded in the history.
  void showDefinition(std::string_view key);
  // The page must be drawn again / the input field filled again.
  void setNeedsPage() { pageDirty_ = true; }
  void setNeedsInput() { inputDirty_ = true; }
  // What is collected so far, for the panels to add to.
  ViewAction& pending() { return pending_; }
  // Hands over what was collected, with the page and the field built once, and the banner
  // when it changed.
  ViewAction finish();

  int getScrollTarget() const { return scrollTarget_; }
  // The link of the problem report waiting behind the problem notice.
  const std::optional<std::string>& getErrorMessage() const { return errorMessage_; }

 private:
  void handOverRow();
  InputLineLook lineLook() const;
  KeyboardLook keysLook() const;
  // Puts the layout of the window being answered in force: its sizes, and its keys once they
  // are used (placeKeys).
  void applyLayout();
  void placeKeys();

  // The keys a window has: only the changes are sent to it. Windows that name themselves only.
  KeyboardLook keysFor(const KeyboardLook& look);

  WindowLayouts windows_;
  WindowLayout layout_;
  std::string window_;  // the window being answered
  std::map<std::string, KeyboardLook, std::less<>> keysShown_;
  std::optional<bool> keysTablet_;  // the keys are placed for a tablet / a phone

  ViewAction pending_;
  bool pageDirty_ = false;
  bool inputDirty_ = false;  // the row is to be taken from the document again
  bool lineDirty_ = false;   // the row is to be drawn again
  bool keysDirty_ = false;
  KeyboardController keyboard_;
  bool keyboardVisible_ = false;
  int scrollTarget_ = -1;
  std::optional<std::string> errorMessage_;
  DocumentsController documents_;
  AddModelController addModel_;
  DefinitionsController definitions_;
  SettingsViewController settings_;
  std::optional<UnknownsController> unknowns_;
  GraphScreen graph_;
  TutorViewController tutor_;
  StatusBanner banner_;
  std::optional<std::vector<BannerNotice>> bannerShown_;  // none: send it with the next answer
};

}  // namespace quillo

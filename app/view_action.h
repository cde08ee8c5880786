// What a screen controller asks the browser to do after a user action: a plain
// record that the web layer sends on as JSON. Absent fields mean "leave as is".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillo {

// A small alert with localised title and message.
struct Notice {
  std::string title;
  std::string message;
  std::vector<std::string> buttons;  // shown texts, first is the cancel button
  int tag = 0;                       // 0 when the answer needs no handling
  std::optional<std::string> link;   // what the action button opens
};

// A line of the main screen's banner. It stays while its cause lasts, or until the user
// closes it when it has a close button.
struct BannerNotice {
  std::string id;    // what the browser sends back when it is closed
  std::string kind;  // "error" (something is not being saved) or "warning"
  std::string text;
  std::optional<std::string> closeButton;

  bool operator==(const BannerNotice&) const = default;
};

// The chooser of the unknown, anchored at a page element.
struct UnknownsChooser {
  std::string title;
  std::vector<std::string> names;
  std::string anchorId;
  bool popover = false;  // tablet: popover of the given size; else full screen
  int width = 0;
  int height = 0;
  std::optional<std::string> doneButton;  // phone only
};

// The choice sheet of the add button; the index of the chosen button goes back.
struct ChoiceSheet {
  std::vector<std::string> buttons;
  bool popover = false;  // tablet: hangs at the bar's add button; else a sheet at the bottom
};

// The definitions viewer: either a page to show or an address loaded in it.
struct DefinitionsView {
  std::optional<std::string> page;
  std::optional<std::string> url;
  bool canGoBack = false;
  bool canGoForward = false;
  bool canShare = false;  // the page shown came from an address
  std::optional<std::string> doneButton;
  // Tablet: a pop-over of this size in the middle of the window; else the whole window.
  bool popover = false;
  int width = 0;
  int height = 0;
};

// One row of the documents list.
struct DocumentRow {
  int modelIndex = 0;   // position in the workspace's list
  std::string formula;  // XHTML formula blocks with inline SVG
  int height = 0;       // row height
  int left = 0;         // formula position inside the row
  int top = 0;
};

// The exercises segment's bar: the tutor's current theme and level, each a button that opens
// its chooser.
struct ExercisesBar {
  std::string theme;
  std::string level;
  std::vector<std::string> themes;
  std::vector<std::string> levels;
  int themeIndex = 0;
  int levelIndex = 0;
  bool popover = false;  // tablet: a popover of `width` and `rowHeight` per entry
  int width = 320;
  int rowHeight = 44;
};

// The documents list holds one row per document, but only the rows around what the browser
// shows are drawn and sent: `rows` are the list's rows `first` on, of `total`.
struct DocumentsList {
  std::string title;
  std::vector<std::string> segments;
  int segment = 0;
  std::string editButton;
  bool editable = true;  // not in the exercises segment
  bool editing = false;
  bool helpVisible = true;
  std::string deleteButton;
  int width = 0;
  int total = 0;
  int first = 0;
  std::vector<DocumentRow> rows;
  // What a row not sent yet takes: the height of the shortest row.
  int rowHeight = 0;
  // Counts the lists drawn; rows of another list than the one shown are stale.
  int version = 0;
  // The answer adds rows to the list shown instead of replacing it.
  bool rowsOnly = false;
  std::optional<ExercisesBar> exercises;
};

struct SettingsRow {
  int section = 0;
  int row = 0;
  std::string id;  // what the browser sends back
  std::string label;
  std::optional<std::string> value;
  std::optional<double> slider;  // current position
  double sliderMin = 0;
  double sliderMax = 0;
  bool hidden = false;
  std::vector<std::string> flags;  // language buttons, in order
  std::vector<double> flagOpacity;
  std::optional<bool> toggle;  // a switch and its state
};

struct SettingsPage {
  std::string title;
  std::string doneButton;
  std::vector<SettingsRow> rows;
  bool popover = false;  // tablet: hangs at the bar's settings button
};

// The share sheet: texts per target and the screenshot of the page.
struct ShareSheet {
  std::string subject;
  std::string text;
  std::string mailUrl;
  std::string link;
  std::vector<std::string> excluded;
  // The panel's buttons: mail, save the page, copy the link, the system's share, close.
  std::string mailButton;
  std::string saveButton;
  std::string copyButton;
  std::string otherButton;
  std::string doneButton;
  bool popover = false;  // tablet: hangs at the bar's share button
};

// The input line as drawn after the last key: a small XHTML document with the row.
struct InputLineLook {
  std::string html;
  int cursor = 0;
  double cursorX = 0;
  double width = 0;
  double offset = 0;  // how far the line is shifted left to keep the cursor in sight
  std::string term;   // the text of the term the row hands over
  // What a screen reader says: the term in words, and where the cursor stands.
  std::string spoken;
  std::string spokenCursor;
  std::string spokenBefore;  // the token before the cursor, said as a key is typed
  // Seconds until the row is handed to the document; none when nothing waits.
  std::optional<double> handOverAfter;
};

// One key as the browser draws it, in the keyboard's units.
struct KeyLook {
  int code = 0;
  std::string title;
  std::string name;  // for keys drawn as a symbol
  double x = 0, y = 0, width = 0, height = 0;
  double font = 0;
  std::string background;
  std::string color;
  bool enabled = true;
  bool hidden = false;
  bool highlighted = false;
  bool front = false;
  bool sub = false;  // a sub-key of another key
  int index = -1;    // in an answer of changes only: its place among all keys
  bool operator==(const KeyLook&) const = default;
};

struct KeyboardLook {
  double width = 0;
  double height = 0;
  bool tablet = false;
  bool side = false;      // the keys stand beside the page
  double keysHeight = 0;  // the keys take at most this many pixels; 0: no limit
  // Only the keys that changed since the window's last answer, each with its index.
  bool partial = false;
  std::vector<KeyLook> keys;
  // Seconds after which the browser reports the held key / ends the highlights.
  std::optional<double> holdAfter;
  std::optional<double> releaseAfter;
};

struct ViewAction {
  std::optional<std::string> page;  // the main page to load
  // Only with a page: -1 scrolls to the end of the page, else to this y.
  std::optional<int> scrollTo;
  // The busy indicator text while the action runs; a loaded page stops it.
  std::optional<std::string> spinner;
  std::optional<bool> keyboardVisible;
  std::optional<InputLineLook> inputLine;
  std::optional<KeyboardLook> keyboard;
  std::optional<ChoiceSheet> choiceSheet;
  std::optional<UnknownsChooser> chooser;
  std::optional<DefinitionsView> definitions;
  std::optional<DocumentsList> documents;
  std::optional<SettingsPage> settings;
  std::optional<ShareSheet> share;
  std::optional<Notice> notice;
  // The whole banner when it changed; empty hides it.
  std::optional<std::vector<BannerNotice>> banner;
  std::optional<std::string> openUrl;  // in the user's browser or mail program
  // "documents" or "addModel" reveal a drawer, "none" closes drawer and panels.
  std::optional<std::string> drawer;
  bool hidePopovers = false;
  // Whether the bar's graph button works: the current document can be drawn.
  std::optional<bool> graphEnabled;
  // The graph view's state as a JSON object text; "null" closes it.
  std::optional<std::string> graph;
  // The tutor screen's state as a JSON object text; "null" closes it.
  std::optional<std::string> tutor;
  // The tutor's page of the current mode, and the page of a test just finished.
  std::optional<std::string> tutorPage;
  std::optional<std::string> tutorFinished;

  // Takes over every field that `later` sets.
  void merge(ViewAction later);
};

// The record as a JSON object text; absent fields are left out.
std::string toJSON(const ViewAction& action);

}  // namespace quillo

// Link decoding of the solution page, the navigation bar and the share texts.
#include "app/main_view_controller.h"

#include <algorithm>
#include <charconv>

#include "app/app_settings.h"
#include "app/drawing.h"
#include "app/event_log.h"
#include "app/hinweis_controller.h"
#include "app/world.h"
#include "engine/rules/model.h"
#include "render/html.h"

namespace quillo {

namespace {

// Empty parts are kept and the result has at least one part, even for empty text: "a__b" split at
// "__" gives "a" and "b", and "a__" gives "a" and "". The separator must not be empty, as the
// search would then never advance.
std::vector<std::string> splitAt(std::string_view text, std::string_view separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, at - start));
    start = at + separator.size();
  }
}

// A link is a kind followed by its arguments: "CU__x_y__5" gives "CU", "x_y" and "5". The single
// underscore stays for webView() to split. Callers may read the first field without a check.
std::vector<std::string> linkFields(std::string_view request) {
  return splitAt(lastPathComponent(request), "__");
}

std::optional<int> toInt(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole text: "12" gives 12, while "12a", an empty text and a value too
  // large for int give none.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

// --- Share texts ---------------------------------------------------------------

std::string ShareController::defaultText() {
  return HTML::fill(World::texts().getText("SHARE_TWITTER"), {AppSettings::productName()});
}

std::string ShareController::facebookText() {
  return HTML::fill(World::texts().getText("SHARE_FACEBOOK"), {AppSettings::productName()});
}

std::string ShareController::mailText() {
  // Tested first, because the link below is made from the current term.
  if (World::getModels().empty()) return "";
  const std::string& name = AppSettings::productName();
  const std::string message = HTML::fill(World::texts().getText("SHARE_MAIL_MESSAGE"), {name});
  const std::string linkText = HTML::fill(World::texts().getText("SHARE_MAIL_LINK"), {name});
  const std::string link = World::termToAddress();
  // A mail body is plain text: markup would reach the reader as it stands.
  return HTML::fill("%@\n\n%@: %@", {message, linkText, link});
}

std::optional<std::string> ActivityProvider::itemForActivityType(std::string_view type) {
  struct Target {
    std::string_view type;
    std::string_view event;
  };
  static constexpr Target kTargets[] = {
      {"twitter", "SHARE_Twitter"}, {"facebook", "SHARE_Facebook"}, {"message", "SHARE_Message"},
      {"mail", "SHARE_Mail"},       {"copy", "SHARE_Copy"},         {"airdrop", "SHARE_AirDrop"},
      {"print", "SHARE_Print"},     {"camera", "SHARE_Camera"},
  };
  // Logging is separate from the choice of text: "copy" or "print" is logged and still returns
  // none, and an unknown type is not logged at all.
  for (const Target& t : kTargets) {
    if (t.type == type) EventLog::logEvent(t.event);
  }
  if (type == "twitter") return ShareController::twitterText();
  if (type == "facebook") return ShareController::facebookText();
  if (type == "message") return ShareController::defaultText();
  if (type == "mail") return ShareController::mailText();
  return std::nullopt;
}

std::string ActivityProvider::subjectForActivityType(std::string_view) {
  return AppSettings::productName();
}

// --- Main view -----------------------------------------------------------------

MainViewController::MainViewController()
    : windows_(WindowLayout{World::isIPad()}),
      layout_{World::isIPad()},
      documents_(*this),
      addModel_(*this),
      definitions_(*this),
      settings_(*this),
      tutor_(*this) {
  Screens screens;
  // The callbacks only set flags or fill pending_, and finish() does the drawing. Several
  // refreshes within one action therefore cost one drawing.
  screens.refreshPage = [this] { pageDirty_ = true; };
  screens.refreshInputLine = [this] { inputDirty_ = true; };
  screens.hideKeyboard = [this] { hideKeyboard(); };
  screens.showKeyboard = [this] { showKeyboard(); };
  screens.showNotice = [this](const std::string& key, const std::string& link) {
    // The link is kept beyond this answer, since alertView() needs it when the user replies to the
    // notice.
    if (key == "ASSERT_ERROR") errorMessage_ = link;
    pending_.notice = HinweisController::noticeForKey(key, link);
  };
  screens.openUrl = [this](const std::string& url) { pending_.openUrl = url; };
  screens.refresh = [this] {
    pageDirty_ = true;
    inputDirty_ = true;
  };
  World::setScreens(std::move(screens));
}

MainViewController::~MainViewController() {
  // The callbacks hold this object's address, so they must be gone before it is.
  World::setScreens({});
}

// Each action ends here. The order matters: taking the row from the document marks the line and
// the keys as dirty, so that step comes before both are drawn. The flags are cleared at the end
// for the same reason.
ViewAction MainViewController::finish() {
  ViewAction out = std::move(pending_);
  // A moved-from object has no dependable content, so the next action gets a fresh one.
  pending_ = ViewAction{};
  if (pageDirty_) {
    Model& model = World::getModel();
    out.page = drawPage(model);
    out.graphEnabled = model.isModelDrawable();
    // A page without steps gets no scroll target, whatever an earlier link left in scrollTarget_.
    if (model.modelHasSteps()) out.scrollTo = scrollTarget_;
  }
  if (inputDirty_) {
    // A new member (the index past the last one) starts from an empty row.
    const TermPtr member = World::getInputLineTerm();
    keyboard_.setInputLine(member.get());
    lineDirty_ = keysDirty_ = true;
  }
  if (lineDirty_) out.inputLine = lineLook();
  if (keysDirty_) {
    // The right key set has to be in place before keysLook() reads positions and sizes from it.
    placeKeys();
    out.keyboard = keysFor(keysLook());
  }
  std::vector<BannerNotice> banner = banner_.notices();
  // After a reset bannerShown_ holds no value, which differs from every list, so even an empty
  // banner is sent once.
  if (banner != bannerShown_) {
    bannerShown_ = banner;
    out.banner = std::move(banner);
  }
  pageDirty_ = false;
  inputDirty_ = false;
  lineDirty_ = false;
  keysDirty_ = false;
  return out;
}

InputLineLook MainViewController::lineLook() const {
  InputLineLook look;
  const SVGLine& line = keyboard_.data;
  look.html = line.html;
  look.cursor = keyboard_.cursor;
  look.cursorX = line.cursorX;
  look.width = line.width;
  look.offset = keyboard_.lineOffset;
  // An empty row has no term to read, so a wildcard stands in for it in the text and the spoken
  // form.
  const TermPtr term =
      keyboard_.isExpressionEmpty() ? Term::initWildcard() : keyboard_.getTermFromInputLine();
  look.term = term->termToText();
  const SpokenLine spoken = speakInputLine(*term, *keyboard_.expression, keyboard_.cursor);
  look.spoken = spoken.text;
  look.spokenCursor = spoken.cursor;
  look.spokenBefore = spoken.before;
  // Asks for a call of handOver() after the delay; without a waiting change there is nothing to
  // time.
  if (keyboard_.isUpdatePending()) look.handOverAfter = KeyboardController::updateDelay();
  return look;
}

KeyboardLook MainViewController::keysLook() const {
  KeyboardLook look;
  look.width = keyboard_.keyboardWidth;
  look.height = keyboard_.keyboardHeight;
  look.tablet = layout_.tablet;
  look.side = layout_.side;
  look.keysHeight = layout_.keysHeight;
  auto add = [&look](const Key& key, bool sub) {
    KeyLook k;
    k.code = key.code;
    k.title = key.textKey.empty() ? key.title : World::texts().getText(key.textKey);
    if (!key.nameKey.empty()) k.name = World::texts().getText(key.nameKey);
    k.x = key.frame.x;
    k.y = key.frame.y;
    k.width = key.frame.width;
    k.height = key.frame.height;
    k.font = key.font;
    k.background = key.background();
    k.color = key.titleColor();
    k.enabled = key.enabled;
    k.hidden = key.hidden;
    k.highlighted = key.highlighted;
    k.front = key.front;
    k.sub = sub;
    look.keys.push_back(std::move(k));
  };
  // Each key is followed directly by its sub-keys. keysFor() compares by position in this list, so
  // the order must stay the same from one answer to the next.
  for (const Key& key : keyboard_.buttons) {
    add(key, false);
    for (const Key& sub : key.subKeys) add(sub, true);
  }
  // The ends of these two timers come back to touch() as the phases "hold" and "release".
  if (keyboard_.holdPending) look.holdAfter = 0.5;
  if (keyboard_.releasePending) look.releaseAfter = 0.05;
  return look;
}

namespace {

KeyboardSizes keyboardSizes() {
  // Both layouts are loaded on the first call only, and later calls reuse the sizes. A layout that
  // fails to load leaves its default sizes.
  static const KeyboardSizes sizes = [] {
    KeyboardSizes s;
    if (const std::optional<KeyboardLayout> phone = KeyboardLayout::load(World::files(), false)) {
      s.phoneWidth = phone->width;
      s.phoneHeight = phone->height;
    }
    if (const std::optional<KeyboardLayout> tablet = KeyboardLayout::load(World::files(), true)) {
      s.tabletWidth = tablet->width;
      s.tabletHeight = tablet->height;
    }
    return s;
  }();
  return sizes;
}

}  // namespace

// Takes the layout remembered for this window, whereas setWindow() chooses a new one and stores
// it.
void MainViewController::useWindow(std::string_view id) {
  window_ = id;
  layout_ = windows_.of(id);
  applyLayout();
}

ViewAction MainViewController::setWindow(std::string_view id, const WindowSize& size) {
  window_ = id;
  layout_ = chooseLayout(size, keyboardSizes());
  windows_.set(id, layout_);
  // A window (re)starting or resized gets all its keys.
  keysShown_.erase(window_);
  applyLayout();
  keysDirty_ = true;
  return finish();
}

void MainViewController::applyLayout() {
  World::setTablet(layout_.tablet);
}

// Until load() has placed the first keys, keysTablet_ has no value and nothing happens here.
void MainViewController::placeKeys() {
  // One keyboard serves every window; it is placed again when a window of the other kind uses
  // it, not for every call (the polls of a window in the background leave a touch alone).
  if (keysTablet_ && *keysTablet_ != layout_.tablet) {
    // loadKeys() also drops the running touch and closes open sub-keys, which is why it must not
    // run for an unchanged kind.
    keyboard_.loadKeys(layout_.tablet);
    keysTablet_ = layout_.tablet;
  }
}

// Sends a full set or only the differences. If a window has 40 entries and just the one at
// position 7 changed its highlight, the answer is partial and holds that one entry with index 7.
// Another size, side, kind or number of entries makes the positions incomparable, so everything is
// sent. A window without a name is not remembered and gets the full set each time.
KeyboardLook MainViewController::keysFor(const KeyboardLook& look) {
  if (window_.empty()) return look;
  auto it = keysShown_.find(window_);
  const bool same = it != keysShown_.end() && it->second.keys.size() == look.keys.size() &&
                    it->second.width == look.width && it->second.height == look.height &&
                    it->second.tablet == look.tablet && it->second.side == look.side &&
                    it->second.keysHeight == look.keysHeight;
  // The copy keeps the timer requests, so a partial answer carries them too.
  KeyboardLook out = look;
  if (same) {
    out.partial = true;
    out.keys.clear();
    for (size_t i = 0; i < look.keys.size(); ++i) {
      if (look.keys[i] == it->second.keys[i]) continue;
      out.keys.push_back(look.keys[i]);
      out.keys.back().index = static_cast<int>(i);
    }
  }
  // What is remembered is the complete look and not the partial answer, or the next comparison
  // would lack the unchanged keys. The map is sorted by name, so a full one gives up its first
  // name; that window simply gets a full set next time.
  if (it == keysShown_.end()) {
    // As many windows as the layouts remember.
    if (keysShown_.size() >= WindowLayouts::kWindows) keysShown_.erase(keysShown_.begin());
    keysShown_.emplace(window_, look);
  } else {
    it->second = look;
  }
  return out;
}

ViewAction MainViewController::load() {
  keysShown_.erase(window_);
  World::setAppModus(1);
  // The keys are loaded before showKeyboard(), which works out their visibility. The keyboard is
  // then hidden again by showHideKeyboard() if the document already has steps.
  keyboard_.loadKeys(World::isIPad());
  keysTablet_ = World::isIPad();
  showKeyboard();
  showHideKeyboard();
  pageDirty_ = true;
  inputDirty_ = true;
  pending_.keyboardVisible = keyboardVisible_;
  bannerShown_.reset();
  return finish();
}

std::optional<std::string> MainViewController::busyText(std::string_view request) {
  const std::vector<std::string> fields = linkFields(request);
  // The same condition as the "P" branch of webView(), so the busy text appears just for links
  // that run a calculation there.
  if (fields.size() >= 2 && fields[0] == "P") return World::texts().getText("SPINNER_CALCULATING");
  return std::nullopt;
}

ViewAction MainViewController::webView(std::string_view request, int scrollY) {
  const std::vector<std::string> fields = linkFields(request);
  const std::string& kind = fields[0];
  // Must live as long as field1, which refers to it when the link has no argument.
  const std::string none;
  const std::string& field1 = fields.size() > 1 ? fields[1] : none;
  if (kind == "SF") {
    EventLog::logEvent("MAIN_Fold");
    // Folding changes the page in place, so the reader's position is passed back with the new
    // page.
    scrollTarget_ = scrollY;
    World::fold(field1);
  } else if (kind == "SX") {
    EventLog::logEvent("MAIN_Delete");
    World::deleteStepFrom(field1);
    // With the last step gone the document can be edited again, and the keyboard returns.
    showHideKeyboard();
  } else if (kind == "P" && fields.size() > 1) {
    EventLog::logEvent("ACTION_" + field1);
    EventLog::logEvent("ACTION");
    scrollTarget_ = -1;
    pending_.spinner = World::texts().getText("SPINNER_CALCULATING");
    World::prop(field1);
  } else if (kind == "E") {
    EventLog::logEvent("ACTION_Edit");
    World::deleteAllSteps();
    showHideKeyboard();
  } else if (kind == "TS") {
    EventLog::logEvent("MAIN_Edit");
    const std::optional<int> index = toInt(field1);
    // The member count itself is the new empty line.
    if (index && *index >= 0 && *index <= World::getModelTerm().opCount()) {
      World::selectTerm(*index);
      showHideKeyboard();
    }
  } else if (kind == "CU") {
    EventLog::logEvent("MAIN_Change_Unknown");
    if (!field1.empty()) {
      // showUnknowns() ends in finish(), which empties pending_. Merging its answer back lets the
      // finish() below hand over everything together.
      pending_.merge(showUnknowns(splitAt(field1, "_"), fields.size() > 2 ? fields[2] : ""));
    }
  } else if (kind == "TA") {
    World::addTerm();
  } else if (kind == "D") {
    if (!field1.empty()) showDefinition(field1);
  }
  // "RT" and unknown links change nothing.
  return finish();
}

ViewAction MainViewController::keyInput(int32_t code, bool typed) {
  // Comes first, because the keyboard may still hold the keys of another window's kind, and
  // isKeyEnabled() has to ask the right set.
  placeKeys();
  // Keys reach the row only while the keyboard is there; a solved document keeps its steps.
  if (keyboardVisible_ && keyboard_.isKeyEnabled(code)) {
    if (typed) {
      keyboard_.typeKey(code);
    } else {
      keyboard_.keyInput(code);
    }
    lineDirty_ = keysDirty_ = true;
  }
  return finish();
}

ViewAction MainViewController::touch(std::string_view phase, double x, double y) {
  placeKeys();
  if (phase == "began" || phase == "moved") {
    // A touch starts or moves only on a visible keyboard, but its end is passed on regardless, so
    // a keyboard hidden in mid-touch doesn't keep an open touch.
    if (keyboardVisible_) keyboard_.touchDetected(x, y, phase == "began");
  } else if (phase == "ended") {
    // Without a pressed key the row is unchanged and needs no drawing.
    if (keyboard_.touchEndDetected(x, y)) lineDirty_ = true;
  } else if (phase == "cancelled") {
    keyboard_.touchCancelled(x, y);
    lineDirty_ = true;
  } else if (phase == "hold") {
    keyboard_.holdKey();
  } else if (phase == "release") {
    keyboard_.releaseHighlights();
  }
  // Set for every phase, since highlights may change without a key press; for a named window
  // keysFor() reduces this to the real differences.
  keysDirty_ = true;
  return finish();
}

ViewAction MainViewController::handOver(bool now) {
  // A timer that fires after the row was already handed over finds nothing pending and changes
  // nothing.
  if (now || keyboard_.isUpdatePending()) handOverRow();
  return finish();
}

// Returns no answer, so whatever it marks as dirty goes out with the action that follows.
void MainViewController::handOverPending() {
  if (keyboard_.isUpdatePending()) handOverRow();
}

void MainViewController::handOverRow() {
  // Without the keyboard the document is solved; its steps stay.
  if (!keyboardVisible_) return;
  keyboard_.updateMainView();
  lineDirty_ = true;
}

ViewAction MainViewController::touchLine(double x, bool held) {
  if (held) {
    keyboard_.holdLine(static_cast<float>(x));
  } else {
    // Turns the visible position into one within the whole line: with an offset of -30, a tap at
    // 10 means 40.
    keyboard_.tapLine(static_cast<float>(x) - keyboard_.lineOffset);
  }
  lineDirty_ = true;
  return finish();
}

ViewAction MainViewController::setInputAreaWidth(double width) {
  // A negative width counts as 0. The line is laid out again straight away, so that lineLook()
  // reads values for the new width.
  keyboard_.inputAreaWidth = static_cast<float>(std::max(width, 0.0));
  keyboard_.updateInputLine();
  lineDirty_ = true;
  return finish();
}

ViewAction MainViewController::handlePinch(double velocity) {
  if (velocity > 0) {
    World::plusFTextSize();
  } else {
    World::minusFTextSize();
  }
  // Only the page depends on the text size; the field keeps what is typed.
  pageDirty_ = true;
  // Cleared after the size change and before finish(), which would otherwise refill the row from
  // the document and lose keys not handed over yet.
  inputDirty_ = false;
  return finish();
}

// --- Keyboard --------------------------------------------------------------------

void MainViewController::showKeyboard() {
  // The keyboard opens on its main keys.
  keyboard_.lettersShown = keyboard_.functionsShown = false;
  // Has to follow the two flags above, as it derives each key's visibility from them.
  keyboard_.updateKeyVisibility();
  keysDirty_ = true;
  keyboardVisible_ = true;
  pending_.keyboardVisible = true;
  // The row is taken from the document again, because the document may have changed while the
  // keyboard was away.
  inputDirty_ = true;
}

// The row itself is left alone. From here on keyInput() and handOverRow() do nothing to it,
// because both check keyboardVisible_.
void MainViewController::hideKeyboard() {
  keyboardVisible_ = false;
  pending_.keyboardVisible = false;
}

// Acts only on a real change: a keyboard already open keeps its panel and its row, which
// showKeyboard() would reset.
void MainViewController::showHideKeyboard() {
  if (World::getModel().modelHasSteps()) {
    if (keyboardVisible_) hideKeyboard();
  } else if (!keyboardVisible_) {
    showKeyboard();
  }
}

// --- Navigation bar ----------------------------------------------------------------

ViewAction MainViewController::showDocuments() {
  EventLog::logEvent("GUI_Documents");
  pending_.hidePopovers = true;
  World::setAppModus(1);
  pending_.drawer = "documents";
  pending_.documents = documents_.reload();
  return finish();
}

// Three cases: a document with steps offers the choice between an empty start and the last result,
// one with input but no steps is followed by an empty one directly, and an empty one stays in use.
ViewAction MainViewController::addModel() {
  Model& model = World::getModel();
  if (model.modelHasSteps()) {
    ChoiceSheet sheet;
    // The order is fixed by actionSheet(), which takes button 0 as empty and 1 as last result;
    // cancel is 2 and does nothing there.
    sheet.buttons = {World::texts().getText("EMPTY_TERM"), World::texts().getText("LAST_TERM"),
                     World::texts().getText("CANCEL")};
    sheet.popover = World::isIPad();
    pending_.choiceSheet = std::move(sheet);
  } else if (!model.isEmpty()) {
    // The inner call has already finished its own answer, so it is merged back for the finish()
    // below.
    pending_.merge(addEmptyModel());
  }
  World::setAppModus(1);
  return finish();
}

ViewAction MainViewController::actionSheet(int buttonIndex) {
  if (buttonIndex == 0) return addEmptyModel();
  if (buttonIndex == 1) return addLastModel();
  return finish();
}

ViewAction MainViewController::addEmptyModel() {
  EventLog::logEvent("GUI_Add");
  pending_.hidePopovers = true;
  World::addNewModel(Term::initEmpty(TermType::System));
  showKeyboard();
  return finish();
}

ViewAction MainViewController::showTutor() {
  return tutor_.showTutor();
}

ViewAction MainViewController::addLastModel() {
  EventLog::logEvent("GUI_AddLastModel");
  pending_.hidePopovers = true;
  TermPtr last = World::getModel().getLastCleanSystem();
  // Without a usable result no document is added, and the answer still closes the popovers.
  if (!last) return finish();
  last->deleteDeepIndices();
  // Removes one outer level, so the new document starts from the first member alone; a system of
  // two equations passes on just the first. The indices are deleted beforehand so that the copy
  // has none either.
  if ((last->isFunction() || last->isSystem()) && last->opCount() > 0) {
    last = last->first()->copyTerm();
  }
  World::addNewModel(std::move(last));
  showKeyboard();
  World::setAppModus(1);
  return finish();
}

ViewAction MainViewController::showSharing() {
  EventLog::logEvent("GUI_Share");
  const std::string& name = AppSettings::productName();
  ShareSheet sheet;
  sheet.subject = name;
  sheet.text = ShareController::defaultText();
  // Recipient left empty for the user to fill in; without a document the body is empty too.
  sheet.mailUrl = mailtoURL("", name, ShareController::mailText());
  sheet.link = World::termToLink();
  sheet.excluded = {"assignToContact", "postToWeibo"};
  sheet.mailButton = World::texts().getText("SHARE_MAIL_BUTTON");
  sheet.saveButton = World::texts().getText("SHARE_SAVE_PAGE");
  sheet.copyButton = World::texts().getText("SHARE_COPY_LINK");
  sheet.otherButton = World::texts().getText("SHARE_OTHER_APPS");
  sheet.doneButton = World::texts().getText("OK");
  sheet.popover = World::isIPad();
  pending_.share = std::move(sheet);
  return finish();
}

ViewAction MainViewController::activityCompleted(std::string_view type, bool completed) {
  // Only these four targets are confirmed with a notice; "copy" or "print" end without one, as
  // does a share that was not completed.
  const bool reported =
      type == "mail" || type == "twitter" || type == "facebook" || type == "message";
  if (completed && reported) {
    Notice n;
    n.title = World::texts().getText("SHARE_SUCCESSFUL");
    n.buttons = {World::texts().getText("OK")};
    pending_.notice = std::move(n);
  }
  return finish();
}

ViewAction MainViewController::showSettings() {
  EventLog::logEvent("GUI_Settings");
  pending_.hidePopovers = true;
  pending_.settings = settings_.page();
  return finish();
}

void MainViewController::showDefinition(std::string_view key) {
  definitions_.showDefinition(key);
}

ViewAction MainViewController::showHelp() {
  EventLog::logEvent("GUI_Help");
  // Follows the same test as showHideKeyboard(), so the help text fits what the screen is showing.
  showDefinition(World::getModel().modelHasSteps() ? "HELP_SOLUTION_VIEW" : "HELP_KEYBOARD_VIEW");
  return finish();
}

ViewAction MainViewController::showAbout() {
  showDefinition("QUILLO_ABOUT");
  return finish();
}

ViewAction MainViewController::showAGB() {
  EventLog::logEvent("GUI_AGB");
  showDefinition("QUILLO_AGB");
  return finish();
}

ViewAction MainViewController::showUnknowns(std::vector<std::string> names, std::string idString) {
  if (World::isIPad()) pending_.hidePopovers = true;
  // Replaces the previous chooser, which ends pointers taken from unknowns() earlier.
  unknowns_.emplace(*this, std::move(names), std::move(idString));
  pending_.chooser = unknowns_->chooser();
  return finish();
}

ViewAction MainViewController::showMailViewWithText(std::string_view html, std::string_view subject,
                                                    std::string_view to) {
  pending_.openUrl = mailtoURL(to, subject, html);
  return finish();
}

ViewAction MainViewController::alertView(int tag, int buttonIndex) {
  // Needs all three: the problem notice, its second button (counted from 0) and a stored link. The
  // link stays stored afterwards.
  if (tag == HinweisController::kAssertTag && buttonIndex == 1 && errorMessage_) {
    pending_.openUrl = *errorMessage_;
  }
  return finish();
}

// --- Banner ----------------------------------------------------------------------

ViewAction MainViewController::status() {
  // Another window may have missed the last change.
  bannerShown_.reset();
  return finish();
}

ViewAction MainViewController::closeBanner(std::string_view id) {
  // The shorter list differs from bannerShown_, which is enough for finish() to send it.
  banner_.close(id);
  return finish();
}

}  // namespace quillo

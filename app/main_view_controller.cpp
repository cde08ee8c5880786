// Link decoding of the solution page, the navigation bar and the share texts.
#include "app/main_view_controller.h"

#include <charconv>

#include "app/app_settings.h"
#include "app/event_log.h"
#include "app/hinweis_controller.h"
#include "engine/rules/model.h"
#include "engine/rules/world.h"
#include "render/html.h"
#include "storage/texts.h"

namespace quillo {

namespace {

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

std::vector<std::string> linkFields(std::string_view request) {
  return splitAt(lastPathComponent(request), "__");
}

std::optional<int> toInt(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool isBlank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

// --- Share texts ---------------------------------------------------------------

std::string ShareController::defaultText() {
  return HTML::fill(Text::getText("SHARE_TWITTER"), {AppSettings::productName()});
}

std::string ShareController::facebookText() {
  return HTML::fill(Text::getText("SHARE_FACEBOOK"), {AppSettings::productName()});
}

std::string ShareController::mailText() {
  if (World::getModels().empty()) return "";
  const std::string& name = AppSettings::productName();
  const std::string message = HTML::fill(Text::getText("SHARE_MAIL_MESSAGE"), {name});
  const std::string linkText = HTML::fill(Text::getText("SHARE_MAIL_LINK"), {name});
  const std::string link = World::termToLink();
  const std::string linkLine = HTML::fill("<br><br>%@: %@", {linkText, link});
  return HTML::fill("<html><body><p>%@ %@</p></body></html>", {message, linkLine});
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
    : documents_(*this), addModel_(*this), definitions_(*this), settings_(*this) {
  ModelHooks hooks;
  hooks.refreshPage = [this] { pageDirty_ = true; };
  hooks.refreshInputLine = [this] { inputDirty_ = true; };
  hooks.hideKeyboard = [this] { hideKeyboard(); };
  hooks.showKeyboard = [this] { showKeyboard(); };
  hooks.showNotice = [this](const std::string& key, const std::string& link) {
    if (key == "ASSERT_ERROR") errorMessage_ = link;
    pending_.notice = HinweisController::noticeForKey(key, link);
  };
  hooks.openUrl = [this](const std::string& url) { pending_.openUrl = url; };
  Model::setHooks(std::move(hooks));
  World::setRefreshHandler([this] {
    pageDirty_ = true;
    inputDirty_ = true;
  });
}

MainViewController::~MainViewController() {
  Model::setHooks({});
  World::setRefreshHandler({});
}

ViewAction MainViewController::finish() {
  ViewAction out = std::move(pending_);
  pending_ = ViewAction{};
  if (pageDirty_) {
    Model& model = World::getModel();
    out.page = model.modelToHTML();
    if (model.modelHasSteps()) out.scrollTo = scrollTarget_;
  }
  if (inputDirty_) {
    const TermPtr member = World::getInputLineTerm();
    out.inputText = member && !member->isWildcard() ? member->termToText() : "";
  }
  pageDirty_ = false;
  inputDirty_ = false;
  return out;
}

ViewAction MainViewController::load() {
  World::setAppModus(1);
  showKeyboard();
  showHideKeyboard();
  pageDirty_ = true;
  inputDirty_ = true;
  pending_.keyboardVisible = keyboardVisible_;
  return finish();
}

std::optional<std::string> MainViewController::busyText(std::string_view request) {
  const std::vector<std::string> fields = linkFields(request);
  if (fields.size() >= 2 && fields[0] == "P") return Text::getText("SPINNER_CALCULATING");
  return std::nullopt;
}

ViewAction MainViewController::webView(std::string_view request, int scrollY) {
  const std::vector<std::string> fields = linkFields(request);
  const std::string& kind = fields[0];
  const std::string none;
  const std::string& field1 = fields.size() > 1 ? fields[1] : none;
  if (kind == "SF") {
    EventLog::logEvent("MAIN_Fold");
    scrollTarget_ = scrollY;
    World::getModel().fold(field1);
  } else if (kind == "SX") {
    EventLog::logEvent("MAIN_Delete");
    World::getModel().deleteStepFrom(field1);
    showHideKeyboard();
  } else if (kind == "P" && fields.size() > 1) {
    EventLog::logEvent("ACTION_" + field1);
    EventLog::logEvent("ACTION");
    scrollTarget_ = -1;
    pending_.spinner = Text::getText("SPINNER_CALCULATING");
    World::getModel().prop(field1);
  } else if (kind == "E") {
    EventLog::logEvent("ACTION_Edit");
    World::getModel().deleteAllSteps();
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
      pending_.merge(showUnknowns(splitAt(field1, "_"), fields.size() > 2 ? fields[2] : ""));
    }
  } else if (kind == "TA") {
    World::getModel().addTerm();
  } else if (kind == "D") {
    if (!field1.empty()) showDefinition(field1);
  }
  // "RT" and unknown links change nothing.
  return finish();
}

ViewAction MainViewController::inputLine(std::string_view text) {
  TermPtr member;
  if (isBlank(text)) {
    member = Term::initWildcard();
  } else {
    ReadResult read = Term::readText(text);
    if (!read) {
      pending_.inputError = read.error;
      return finish();
    }
    member = std::move(read.term);
  }
  World::updateFromInputLine(std::move(member));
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
  inputDirty_ = false;
  return finish();
}

// --- Keyboard --------------------------------------------------------------------

void MainViewController::showKeyboard() {
  keyboardVisible_ = true;
  pending_.keyboardVisible = true;
  inputDirty_ = true;
}

void MainViewController::hideKeyboard() {
  keyboardVisible_ = false;
  pending_.keyboardVisible = false;
}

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

ViewAction MainViewController::addModel() {
  Model& model = World::getModel();
  if (model.modelHasSteps()) {
    pending_.choiceSheet = ChoiceSheet{
        {Text::getText("EMPTY_TERM"), Text::getText("LAST_TERM"), Text::getText("CANCEL")}};
  } else if (!model.isEmpty()) {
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
  World::addModel(Model::initModel(Term::initEmpty(TermType::System)));
  showKeyboard();
  return finish();
}

ViewAction MainViewController::addLastModel() {
  EventLog::logEvent("GUI_AddLastModel");
  pending_.hidePopovers = true;
  TermPtr last = World::getModel().getLastCleanSystem();
  if (!last) return finish();
  last->deleteDeepIndices();
  if ((last->isFunction() || last->isSystem()) && last->opCount() > 0) {
    last = last->first()->copyTerm();
  }
  World::addModel(Model::initModel(std::move(last)));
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
  sheet.mailUrl = mailtoURL("", name, ShareController::mailText());
  sheet.link = World::termToLink();
  sheet.excluded = {"assignToContact", "postToWeibo"};
  pending_.share = std::move(sheet);
  return finish();
}

ViewAction MainViewController::activityCompleted(std::string_view type, bool completed) {
  const bool reported =
      type == "mail" || type == "twitter" || type == "facebook" || type == "message";
  if (completed && reported) {
    Notice n;
    n.title = Text::getText("SHARE_SUCCESSFUL");
    n.buttons = {Text::getText("OK")};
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
  if (tag == HinweisController::kAssertTag && buttonIndex == 1 && errorMessage_) {
    pending_.openUrl = *errorMessage_;
  }
  return finish();
}

}  // namespace quillo

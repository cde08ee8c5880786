// The definitions viewer over the workspace's history.
#include "app/definitions_controller.h"

#include "app/app_settings.h"
#include "app/main_view_controller.h"
#include "app/world.h"

namespace quillo {

namespace {

// Encyclopaedia links are https today; both go to the user's browser.
bool isWebAddress(std::string_view text) {
  return text.starts_with("http://") || text.starts_with("https://");
}

}  // namespace

// A web address and a page text fill different fields. An address leaves html_ alone, while a page
// text empties currentUrl_, so that view() no longer offers sharing. view() reads both fields and
// therefore comes last.
void DefinitionsController::setDefinition(std::string text) {
  if (isWebAddress(text)) {
    // Pages of the web open in the user's own browser; the viewer keeps its page.
    currentUrl_ = text;
    main_.pending().openUrl = std::move(text);
  } else {
    currentUrl_.clear();
    html_ = std::move(text);
  }
  main_.pending().definitions = view();
}

// World is asked first, and what it returns goes on to setDefinition(). A key that yields no page
// and is no web address leaves the viewer and the pending view untouched.
void DefinitionsController::showDefinition(std::string_view key) {
  std::optional<std::string> page = World::showDefinition(key, true);
  // A recorded address comes back as none: the user's browser opens it.
  if (!page && isWebAddress(key)) page = std::string(key);
  if (page) setDefinition(std::move(*page));
}

bool DefinitionsController::webView(std::string_view request) {
  if (request == "about:blank") return false;
  // Set before the key is looked for: when a definition page is found, setDefinition() empties it
  // again.
  currentUrl_ = std::string(request);
  const std::string last = lastPathComponent(request);
  const size_t at = last.find("__");
  if (at != std::string_view::npos) {
    // The key stands between the first two "__": "a__KEY__b" gives "KEY". Without a second "__"
    // find() returns npos and substr() keeps the rest, so "a__KEY" gives "KEY" too.
    std::string_view second = std::string_view(last).substr(at + 2);
    second = second.substr(0, second.find("__"));
    showDefinition(second);
    return false;
  }
  if (isWebAddress(request)) {
    World::addDefinitionURL(std::string(request));
    main_.pending().openUrl = std::string(request);
  }
  main_.pending().definitions = view();
  return true;
}

ViewAction DefinitionsController::followLink(std::string_view request) {
  webView(request);
  return main_.finish();
}

// Unlike webView() this sets no openUrl, since the address is already open in the browser and
// would otherwise open twice.
ViewAction DefinitionsController::visited(std::string_view address) {
  if (isWebAddress(address)) {
    World::addDefinitionURL(std::string(address));
    currentUrl_ = std::string(address);
  }
  main_.pending().definitions = view();
  return main_.finish();
}

// The three history steps end here. Without a page the shown one stays, yet the view is still
// sent, so its back and forward flags are current.
ViewAction DefinitionsController::show(std::optional<std::string> page) {
  if (page) {
    setDefinition(std::move(*page));
  } else {
    main_.pending().definitions = view();
  }
  return main_.finish();
}

ViewAction DefinitionsController::previousDefinition() {
  return show(World::previousDefinition());
}

ViewAction DefinitionsController::nextDefinition() {
  return show(World::nextDefinition());
}

ViewAction DefinitionsController::homeDefinition() {
  return show(World::homeDefinition());
}

ViewAction DefinitionsController::openInSafari() {
  if (isWebAddress(currentUrl_)) main_.pending().openUrl = currentUrl_;
  return main_.finish();
}

DefinitionsView DefinitionsController::view() const {
  DefinitionsView v;
  v.page = html_;
  v.canGoBack = World::isPreviousDefinition();
  v.canGoForward = World::isNextDefinition();
  v.canShare = isWebAddress(currentUrl_);
  if (v.canShare) v.url = currentUrl_;
  if (World::isIPad()) {
    v.popover = true;
    v.width = kPopoverWidth;
    v.height = kPopoverHeight;
  } else {
    v.doneButton = World::texts().getText("DONE");
  }
  return v;
}

}  // namespace quillo

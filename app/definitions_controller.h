// The definitions viewer with its history: pages of the texts, and addresses that
// open in the user's browser.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/view_action.h"

namespace quillo {

class MainViewController;

class DefinitionsController {
 public:
  // The pop-over of a tablet.
  static constexpr int kPopoverWidth = 480;
  static constexpr int kPopoverHeight = 600;

  explicit DefinitionsController(MainViewController& main) : main_(main) {}

  // A page text, or an "http://" address that goes to the user's browser.
  void setDefinition(std::string text);
  // The page of a definition key (or an address), recorded in the history.
  void showDefinition(std::string_view key);
  // A link inside a shown page: definition links open that definition; false when
  // the viewer does not load the address itself.
  bool webView(std::string_view request);
  ViewAction followLink(std::string_view request);
  // An address of the web the browser has opened in a tab of its own: it goes into the
  // history, and the viewer keeps its page.
  ViewAction visited(std::string_view address);
  ViewAction previousDefinition();
  ViewAction nextDefinition();
  ViewAction homeDefinition();
  // Opens the current address in the user's browser.
  ViewAction openInSafari();

  DefinitionsView view() const;
  const std::string& getCurrentUrl() const { return currentUrl_; }
  const std::string& getHtml() const { return html_; }

 private:
  ViewAction show(std::optional<std::string> page);

  MainViewController& main_;
  std::string currentUrl_;
  std::string html_;
};

}  // namespace quillo

// The notices (alerts) of sharing, mail and problem reports, and the small page viewer
// that shows a given page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/view_action.h"

namespace quillo {

class HinweisController {
 public:
  // The tag of the problem notice; its button 1 sends the report.
  static constexpr int kAssertTag = 553;

  // An "OK" notice of the localised title and message.
  static Notice getAlertViewWithTitle(std::string_view titleKey, std::string_view messageKey);
  static Notice getErrorView();
  static Notice getSuccessView();
  static Notice getNoAccessView();
  static Notice getPrinterError();
  static Notice getMailError();
  static Notice getFacebookLoginError();
  // "CANCEL" and "ASSERT_REPORT"; the report button opens `reportLink`.
  static Notice getAssertError(std::optional<std::string> reportLink);
  // The notice that the workspace names by its title key; the assertion notice for
  // "ASSERT_ERROR", the alert of "<key>" and "<key>_LONG" otherwise.
  static Notice noticeForKey(std::string_view key, std::string_view link);

  // The page this viewer shows.
  void setHinweis(std::string page) { page_ = std::move(page); }
  const std::string& getHinweis() const { return page_; }

 private:
  std::string page_;
};

}  // namespace quillo

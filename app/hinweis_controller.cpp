// Notices built from the localised texts.
#include "app/hinweis_controller.h"

#include "app/world.h"

namespace quillo {

// Texts are looked up while the notice is built, so it carries finished strings in the language of
// that moment. Tag and link keep their defaults; callers that need them set them afterwards.
Notice HinweisController::getAlertViewWithTitle(std::string_view titleKey,
                                                std::string_view messageKey) {
  Notice n;
  n.title = World::texts().getText(titleKey);
  n.message = World::texts().getText(messageKey);
  n.buttons = {World::texts().getText("OK")};
  return n;
}

Notice HinweisController::getErrorView() {
  return getAlertViewWithTitle("SHARE_ERROR", "SHARE_ERROR_LONG");
}
Notice HinweisController::getSuccessView() {
  return getAlertViewWithTitle("SHARE_SUCCESSFUL", "SHARE_SUCCESSFUL_LONG");
}
Notice HinweisController::getNoAccessView() {
  return getAlertViewWithTitle("SHARE_TWITTER_NO_ACCESS", "SHARE_TWITTER_NO_ACCESS_LONG");
}
// Shares its title with the general sharing error; only the message tells them apart.
Notice HinweisController::getPrinterError() {
  return getAlertViewWithTitle("SHARE_ERROR", "SHARE_PRINTER_LONG");
}
Notice HinweisController::getMailError() {
  return getAlertViewWithTitle("SHARE_ERROR", "SHARE_MAIL_LONG");
}
Notice HinweisController::getFacebookLoginError() {
  return getAlertViewWithTitle("SHARE_FACEBOOK_LOGIN_FAILED", "SHARE_FACEBOOK_LOGIN_FAILED_LONG");
}

Notice HinweisController::getAssertError(std::optional<std::string> reportLink) {
  Notice n;
  n.title = World::texts().getText("ASSERT_ERROR");
  n.message = World::texts().getText("ASSERT_ERROR_LONG");
  // The order matters: the report button must stay at index 1, the index that kAssertTag's
  // handling relies on.
  n.buttons = {World::texts().getText("CANCEL"), World::texts().getText("ASSERT_REPORT")};
  n.tag = kAssertTag;
  n.link = std::move(reportLink);
  return n;
}

Notice HinweisController::noticeForKey(std::string_view key, std::string_view link) {
  std::optional<std::string> target;
  // An empty link becomes no value at all, and a given one is copied, so the notice does not
  // depend on the caller's buffer.
  if (!link.empty()) target = std::string(link);
  if (key == "ASSERT_ERROR") return getAssertError(std::move(target));
  // "SHARE_ERROR" thus takes its message from "SHARE_ERROR_LONG"; a new key needs both texts.
  Notice n = getAlertViewWithTitle(key, std::string(key) + "_LONG");
  n.link = std::move(target);
  return n;
}

}  // namespace quillo

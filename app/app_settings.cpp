// The product settings of the application state and the URL helpers of mails.
#include "app/app_settings.h"

#include "app/app_state.h"
#include "base/text_utils.h"

namespace quillo {

const std::string& AppSettings::productName() {
  return appState().product.productName;
}
const std::string& AppSettings::reviewAddress() {
  return appState().product.reviewAddress;
}
void AppSettings::setProductName(std::string name) {
  appState().product.productName = std::move(name);
}
void AppSettings::setReviewAddress(std::string address) {
  appState().product.reviewAddress = std::move(address);
}

std::string urlEscape(std::string_view text) {
  return TextUtils::percentEncode(text, "");
}

// Link fields written by our own pages; a broken escape is taken as it stands.
std::string urlUnescape(std::string_view text) {
  return TextUtils::percentDecode(text).value_or(std::string(text));
}

std::string lastPathComponent(std::string_view address) {
  const size_t end = address.find_first_of("?#");
  if (end != std::string_view::npos) address = address.substr(0, end);
  while (!address.empty() && address.back() == '/') address.remove_suffix(1);
  const size_t slash = address.rfind('/');
  return urlUnescape(slash == std::string_view::npos ? address : address.substr(slash + 1));
}

std::string mailtoURL(std::string_view to, std::string_view subject, std::string_view body) {
  // Line breaks of a mail body are CR LF.
  std::string lines;
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n') continue;
    if (body[i] == '\n') {
      lines += "\r\n";
    } else {
      lines += body[i];
    }
  }
  // Mail programs read the recipients' "@" and "," literally.
  return "mailto:" + TextUtils::percentEncode(to, "@,") + "?subject=" + urlEscape(subject) +
         "&body=" + urlEscape(lines);
}

}  // namespace quillo

// Built-in product settings and the URL helpers of mails.
#include "app/app_settings.h"

#include "base/text_utils.h"

#ifndef QUILLO_REVIEW_ADDRESS
#define QUILLO_REVIEW_ADDRESS "https://quillo.invalid/review"
#endif

namespace quillo {

namespace {

struct Values {
  std::string productName = "Quillo";
  std::string reviewAddress = QUILLO_REVIEW_ADDRESS;
};

Values& values() {
  static Values v;
  return v;
}

}  // namespace

const std::string& AppSettings::productName() {
  return values().productName;
}
const std::string& AppSettings::reviewAddress() {
  return values().reviewAddress;
}
void AppSettings::setProductName(std::string name) {
  values().productName = std::move(name);
}
void AppSettings::setReviewAddress(std::string address) {
  values().reviewAddress = std::move(address);
}
void AppSettings::reset() {
  values() = Values{};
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
  // Mail programs read the recipients' "@" and "," literally.
  return "mailto:" + TextUtils::percentEncode(to, "@,") + "?subject=" + urlEscape(subject) +
         "&body=" + urlEscape(body);
}

}  // namespace quillo

// Built-in product settings and the URL helpers of mails.
#include "app/app_settings.h"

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

namespace {

std::string escape(std::string_view text, std::string_view keep) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                            (b >= '0' && b <= '9') || b == '-' || b == '.' || b == '_' ||
                            b == '~' || keep.find(c) != std::string_view::npos;
    if (unreserved) {
      out += c;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

}  // namespace

std::string urlEscape(std::string_view text) {
  return escape(text, "");
}

std::string urlUnescape(std::string_view text) {
  const auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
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
  return "mailto:" + escape(to, "@,") + "?subject=" + urlEscape(subject) +
         "&body=" + urlEscape(body);
}

}  // namespace quillo

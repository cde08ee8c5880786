// Settings of the product that a build or a packager may change: its shown name and the
// page asking for a review (the feedback address is the workspace's). They are part of the
// application state (app_state.h).
#pragma once

#include <string>
#include <string_view>

namespace quillo {

class AppSettings {
 public:
  AppSettings() = delete;

  static const std::string& productName();
  static const std::string& reviewAddress();
  static void setProductName(std::string name);
  static void setReviewAddress(std::string address);
};

// Percent-encoding of UTF-8 for a URL component: everything but unreserved characters.
std::string urlEscape(std::string_view text);
// Percent escapes decoded; a "%" without two hex digits stays as it is.
std::string urlUnescape(std::string_view text);
// The last path component of an address, without query or fragment, decoded.
std::string lastPathComponent(std::string_view address);
// "mailto:" with recipient, subject and a plain-text body (its line breaks sent as CR LF).
std::string mailtoURL(std::string_view to, std::string_view subject, std::string_view body);

}  // namespace quillo

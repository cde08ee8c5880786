// One-time launch codes and the page that carries one.
#include "platform/launch.h"

#include "platform/policy.h"

namespace quillo {

namespace {

// Only the newest codes are kept: each start of the browser needs one.
constexpr size_t kOpenCodes = 8;

}  // namespace

std::optional<std::string> LaunchCodes::issue() {
  std::optional<std::string> code = randomToken();
  if (!code) return std::nullopt;
  std::lock_guard lock(mutex_);
  if (open_.size() >= kOpenCodes) open_.erase(open_.begin());
  open_.push_back(*code);
  return code;
}

bool LaunchCodes::redeem(std::string_view code) {
  std::lock_guard lock(mutex_);
  // Compared with every open code, whole: the time taken says nothing about any of them.
  size_t found = open_.size();
  for (size_t i = 0; i < open_.size(); ++i) {
    if (tokenEquals(open_[i], code)) found = i;
  }
  if (found == open_.size()) return false;
  open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(found));
  return true;
}

std::string launchPage(std::string_view url) {
  std::string u = htmlEscape(url);
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
         "<meta http-equiv=\"refresh\" content=\"0;url=" +
         u + "\">\n<title>Quillo</title></head>\n<body><p><a href=\"" + u +
         "\">Quillo</a></p></body></html>\n";
}

}  // namespace quillo

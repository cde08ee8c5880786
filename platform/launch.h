// One-time launch codes: the browser is started on a file of ours that sends it to the address
// with such a code, so that the token is on no command line and in no browser history.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillo {

class LaunchCodes {
 public:
  // A new code that lets one visit in; nullopt without a random source.
  std::optional<std::string> issue();
  // True for a code that was issued and not used yet; it is used up by this.
  bool redeem(std::string_view code);

 private:
  std::mutex mutex_;
  std::vector<std::string> open_;
};

// The page that sends the browser on to url (no script: a file:// page of ours need not run
// any), with a link for a browser that does not follow.
std::string launchPage(std::string_view url);

}  // namespace quillo

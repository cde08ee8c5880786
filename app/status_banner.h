// The main screen's banner: what the user must know about the stored files for as long as it
// holds. Documents that are not being saved and a data folder that cannot be written stay
// until that ends; a damaged file that was kept aside stays until the user closes it.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/view_action.h"

namespace quillo {

class StatusBanner {
 public:
  // The lines now, in the current language.
  std::vector<BannerNotice> notices() const;
  // A line with a close button goes; other ids change nothing.
  void close(std::string_view id) { closed_.insert(std::string(id)); }

 private:
  std::set<std::string, std::less<>> closed_;
};

}  // namespace quillo

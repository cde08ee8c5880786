// Building blocks of the HTML pages: for now the definition link that the
// localised texts carry.
#pragma once

#include <string>
#include <string_view>

namespace quillo {

class HTML {
 public:
  HTML() = delete;

  // A link to the definition `target` showing `linkText`; the page acts on
  // its address "D__<target>".
  static std::string inlineLink(std::string_view target, std::string_view linkText);
};

}  // namespace quillo

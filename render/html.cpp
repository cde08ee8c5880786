// Building blocks of the HTML pages.
#include "render/html.h"

namespace quillo {

std::string HTML::inlineLink(std::string_view target, std::string_view linkText) {
  std::string link = "<a class='_inlineLink' href='D__";
  link += target;
  link += "'>";
  link += linkText;
  link += "</a>";
  return link;
}

}  // namespace quillo

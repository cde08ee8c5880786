// A name/content pair of the tag format.
#include "storage/tag.h"

#include <utility>

namespace quillo {

Tag Tag::genTag(std::string tagName, std::string tagContent) {
  return Tag{std::move(tagName), std::move(tagContent)};
}

std::string Tag::description() const {
  return "<" + name + "> '" + content + "'";
}

}  // namespace quillo

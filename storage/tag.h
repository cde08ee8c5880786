// A name/content pair of the tag format: what the scanner in IO returns for one element.
#pragma once

#include <string>

namespace quillo {

struct Tag {
  std::string name;
  std::string content;  // raw text between the opening and the closing tag

  static Tag genTag(std::string tagName, std::string tagContent);

  // "<name> 'content'", for logs and test output.
  std::string description() const;

  bool operator==(const Tag&) const = default;
};

}  // namespace quillo

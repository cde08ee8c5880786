// Tests of Tag, the name/content pair of the tag format.
#include "storage/tag.h"

#include <gtest/gtest.h>

namespace quillo {
namespace {

TEST(TagTest, GenTagKeepsNameAndContent) {
  const Tag tag = Tag::genTag("item", "<x>1</x>");
  EXPECT_EQ(tag.name, "item");
  EXPECT_EQ(tag.content, "<x>1</x>");
}

TEST(TagTest, Description) {
  struct Case {
    Tag tag;
    std::string expected;
  };
  // The content goes between the quotes as it stands: quotes, line breaks and umlauts are not
  // escaped, so a content ending in 'x' is followed by two quotes, and an empty one leaves just a
  // pair.
  const Case cases[] = {
      {{"a", "1"}, "<a> '1'"},
      {{"a", ""}, "<a> ''"},
      {{"list", "\n\t<x>1</x>\n"}, "<list> '\n\t<x>1</x>\n'"},
      {{"name", "Größe 'x'"}, "<name> 'Größe 'x''"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.tag.description(), c.expected) << c.tag.name;
  }
}

}  // namespace
}  // namespace quillo

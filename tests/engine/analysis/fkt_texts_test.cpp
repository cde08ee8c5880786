// Every point type and function type the graph view names has a text in
// each language.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/term/fkt.h"
#include "storage/texts.h"

namespace quillo {
namespace {

TEST(FktTexts, EveryTypeIsNamedInEveryLanguage) {
  std::vector<std::string> keys = {"Y_AXIS",    "ROOT",      "MIN",         "MAX",
                                   "INFLEXION", "ASYMPTOTE", "INTERSECTION"};
  for (int32_t type = kFktConst; type <= kFktTrigonometric; ++type) {
    ASSERT_STRNE(fktTypeKey(type), "") << type;
    ASSERT_STRNE(fktTypeName(type), "") << type;
    keys.push_back(fktTypeKey(type));
  }
  EXPECT_STREQ(fktTypeKey(7), "");
  EXPECT_STREQ(fktTypeName(-1), "");
  for (const char* language : {"de", "en", "fr", "es"}) {
    const std::optional<Texts> texts = Texts::load(language, QUILLO_BUILD_RESOURCES);
    ASSERT_TRUE(texts) << language;
    for (const std::string& key : keys) {
      EXPECT_TRUE(texts->hasText(key)) << key << " " << language;
      // A name, not a sentence with links.
      EXPECT_EQ(texts->getText(key, true), texts->getText(key)) << key << " " << language;
    }
  }
}

}  // namespace
}  // namespace quillo

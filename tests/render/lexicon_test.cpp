// The shipped lexicon: every definition is written in all four languages and
// reachable from the lexicon's home page, every step name leads to at least one
// definition, and no link of any text leads to a page that is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/equations/derivation.h"
#include "engine/rules/catalogue.h"
#include "storage/io.h"
#include "storage/texts.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLanguages[] = {"de", "en", "fr", "es"};
constexpr const char* kHome = "QUILLO_CONTENT";

// Labels that steps carry besides the rule names.
constexpr const char* kSideLabels[] = {"ALG_GGT",         "ALG_KGV",
                                       "ALG_EXPAND",      "POLY_DIVISION_DIVIDER",
                                       "N_FRAC_ADD_SAME", "CS_DERIVATION"};

using Dictionary = std::map<std::string, std::string>;

std::string dictionaryFile(std::string lang) {
  for (char& c : lang) c = static_cast<char>(c - 'a' + 'A');
  return "FILE_" + lang + "_TEXTS.dict";
}

const std::map<std::string, Dictionary>& dictionaries() {
  static const std::map<std::string, Dictionary> kDicts = [] {
    std::map<std::string, Dictionary> dicts;
    for (const char* lang : kLanguages) {
      const auto dict =
          IO::readDict(fs::path(QUILLO_BUILD_RESOURCES) / "texts" / dictionaryFile(lang));
      if (dict) dicts[lang] = *dict;
    }
    return dicts;
  }();
  return kDicts;
}

// The targets of the definition links in a prepared text, in order.
std::vector<std::string> linkTargets(const std::string& text) {
  std::vector<std::string> targets;
  resolveLinks(text, [&](std::string_view target, std::string_view) {
    targets.emplace_back(target);
    return std::string();
  });
  return targets;
}

// Every key a solution step can be labelled with: the rules the driver records
// (the trivial pass records none), the side calculations and the derivative rules.
std::vector<std::string> stepNames() {
  initRules();
  std::vector<std::string> names;
  for (const RulePtr& rule : allRules()) {
    if (rule->actionType != 3) names.push_back(rule->name);
  }
  names.insert(names.end(), std::begin(kSideLabels), std::end(kSideLabels));
  names.insert(names.end(), std::begin(derive_keys::kAll), std::end(derive_keys::kAll));
  return names;
}

std::vector<Text> lexiconEntries() {
  TextPreparation preparation;
  EXPECT_TRUE(
      preparation.readTexts(fs::path(QUILLO_SOURCE_RESOURCES) / "texts" / "DATA_MATH_TEXTS.xml"));
  return preparation.entries();
}

class LexiconTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(dictionaries().size(), std::size(kLanguages)); }

  static const std::string* find(const std::string& lang, const std::string& key) {
    const Dictionary& dict = dictionaries().at(lang);
    const auto found = dict.find(key);
    return found == dict.end() ? nullptr : &found->second;
  }

  // A link leads to a page with a title and a text in every language.
  static void expectPage(const std::string& target, const std::string& from) {
    for (const char* lang : kLanguages) {
      const std::string* text = find(lang, target);
      const std::string* title = find(lang, target + "-title");
      EXPECT_TRUE(text && !text->empty()) << from << " links " << target << ", no text in " << lang;
      EXPECT_TRUE(title && !title->empty())
          << from << " links " << target << ", no title in " << lang;
    }
  }
};

TEST_F(LexiconTest, EveryLinkOfEveryTextLeadsToAPage) {
  for (const char* lang : kLanguages) {
    for (const auto& [key, text] : dictionaries().at(lang)) {
      for (const std::string& target : linkTargets(text)) {
        EXPECT_NE(target, key) << lang << ": a text links to itself";
        expectPage(target, std::string(lang) + " " + key);
      }
    }
  }
}

TEST_F(LexiconTest, EveryStepNameLinksToTheLexicon) {
  const std::vector<std::string> names = stepNames();
  ASSERT_FALSE(names.empty());
  for (const char* lang : kLanguages) {
    for (const std::string& name : names) {
      const std::string* text = find(lang, name);
      ASSERT_TRUE(text) << lang << " " << name << " has no text";
      EXPECT_FALSE(linkTargets(*text).empty())
          << lang << " " << name << ": \"" << *text << "\" names no definition";
    }
  }
}

TEST_F(LexiconTest, HelpPagesLinkOnlyToDefinitions) {
  std::vector<std::string> pages = {kHome};
  for (const auto& [key, text] : dictionaries().at("en")) {
    if (key.starts_with("HELP_") && key.find('-') == std::string::npos) pages.push_back(key);
  }
  ASSERT_GT(pages.size(), 1u);
  std::set<std::string> definitions;
  for (const Text& entry : lexiconEntries()) definitions.insert(entry.textId);
  for (const char* lang : kLanguages) {
    for (const std::string& page : pages) {
      const std::string* text = find(lang, page);
      ASSERT_TRUE(text) << lang << " " << page;
      for (const std::string& target : linkTargets(*text)) {
        EXPECT_EQ(definitions.count(target), 1u) << lang << " " << page << " links " << target;
      }
    }
  }
}

// Each definition is written in every language, named by phrases so that texts
// can link to it, and listed on the home page, so that none is out of reach.
TEST_F(LexiconTest, EveryDefinitionInEveryLanguageAndOnTheHomePage) {
  const std::vector<Text> entries = lexiconEntries();
  std::map<std::string, std::set<std::string>> onHome;
  for (const char* lang : kLanguages) {
    const std::vector<std::string> targets = linkTargets(*find(lang, kHome));
    onHome[lang] = std::set<std::string>(targets.begin(), targets.end());
  }
  std::set<std::string> ids;
  for (const Text& entry : entries) {
    const std::string& id = entry.textId;
    EXPECT_TRUE(ids.insert(id).second) << id << " twice";
    const bool hasAddress = !entry.getItem("en", "wikipedia").value_or("").empty();
    for (const char* lang : kLanguages) {
      for (const char* item : {"title", "text", "phrases"}) {
        EXPECT_FALSE(entry.getItem(lang, item).value_or("").empty())
            << id << " " << lang << " " << item;
      }
      const std::string address = entry.getItem(lang, "wikipedia").value_or("");
      // An address in one language and none in another would leave a page without its notice.
      EXPECT_EQ(!address.empty(), hasAddress) << id << " " << lang;
      if (!address.empty()) {
        EXPECT_TRUE(address.starts_with("http://" + std::string(lang) + ".wikipedia.org/wiki/"))
            << id << " " << address;
      }
      EXPECT_EQ(onHome[lang].count(id), 1u)
          << id << " is not listed on the " << lang << " home page";
    }
  }
  // The home page lists only definitions.
  for (const char* lang : kLanguages) {
    for (const std::string& target : onHome[lang]) EXPECT_EQ(ids.count(target), 1u) << target;
  }
}

}  // namespace
}  // namespace quillo

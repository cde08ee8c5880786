// The localised texts: lookup of a key in the dictionary of the current
// language, and the preparation of those dictionaries from the source files,
// which links every text to the definitions whose phrases it mentions.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillo {

// One entry of a source file; the class-level operations hold the state.
class Text {
 public:
  using Dictionary = std::map<std::string, std::string>;

  std::string textId;
  // Language code -> item ("title", "text", "wikipedia", "phrases") -> text;
  // the phrases are joined by "###".
  std::map<std::string, std::map<std::string, std::string>> langTexts;

  // None when the entry has no such language or item.
  std::optional<std::string> getItem(std::string_view lang, std::string_view tag) const;
  // The id, then per language one line per non-empty item; for debugging.
  std::string description() const;

  // --- Lookup ----------------------------------------------------------------

  // Makes the prepared dictionary of World::getLanguageCode() current, from
  // the resource "texts/FILE_<LANG>_TEXTS.dict". An unsupported language
  // keeps the current dictionary; a missing file leaves none.
  static void loadTexts();
  // The text of the key without markup; the key itself when it has no entry.
  static std::string getText(std::string_view key);
  // With `withLinks` the text keeps its markup, the definition links too.
  static std::string getText(std::string_view key, bool withLinks);
  // Whether the current dictionary holds the key.
  static bool hasText(std::string_view key);
  // The text of "<key>-title", without markup.
  static std::string getTitle(std::string_view key);
  // The text with links, followed by the encyclopaedia notice when the key
  // has an address. The notice is the text of "WIKIPEDIA_COPYRIGHT", whose
  // two "%@" are filled with the address and the article name.
  static std::string getTextWikipedia(std::string_view key);

  // --- Preparation -----------------------------------------------------------
  // Sources are the resources "texts/DATA_MATH_TEXTS.xml" and
  // "texts/DATA_GUI_TEXTS.xml"; the prepared dictionaries are written to the
  // documents directory as FILE_DE_TEXTS.dict ... FILE_ES_TEXTS.dict.

  // Reads both sources and prepares the four languages; false when a source
  // could not be read (what could be read is prepared all the same).
  static bool initTexts();
  // Writes the four prepared dictionaries; false when one was not written.
  static bool saveTexts();
  // Appends the entries of the source resource "<name>.xml"; false when it
  // could not be read.
  static bool readTexts(std::string_view name);
  // Every non-empty phrase of the language over all entries in list order,
  // longest first (equal lengths keep that order), and the entry owning each;
  // a later entry with the same phrase takes it over.
  static void genSortedPhrases(std::vector<std::string>& phrases,
                               std::map<std::string, const Text*>& phraseTextDict,
                               std::string_view lang);
  // The character index of the first case-insensitive match of the phrase
  // that is not part of a longer ASCII word, or -1.
  static int findWortTreffer(std::string_view text, std::string_view phrase);
  // Whether the character at that index is an ASCII letter; false outside.
  static bool isChar(std::string_view text, int index);
  // Stores into the prepared dictionary of "de", "en", "fr" or "es"; other
  // languages are ignored.
  static void setLangEntry(std::string_view lang, std::string value, std::string key);

  // Forgets the entries, the prepared dictionaries and the current one.
  static void reset();
};

// The texts of one language, as the layers below the app receive them. Until
// the dictionaries are objects of their own it reads the current one.
class Texts {
 public:
  std::string getText(std::string_view key) const { return Text::getText(key); }
  std::string getText(std::string_view key, bool withLinks) const {
    return Text::getText(key, withLinks);
  }
  bool hasText(std::string_view key) const { return Text::hasText(key); }
  std::string getTitle(std::string_view key) const { return Text::getTitle(key); }
  std::string getTextWikipedia(std::string_view key) const { return Text::getTextWikipedia(key); }
};

}  // namespace quillo

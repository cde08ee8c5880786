// The localised texts: the dictionary of one language as a value, and the
// preparation of the dictionaries from the source files, which links every
// text to the definitions whose phrases it mentions.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/random.h"

namespace quillo {

// A prepared text marks a definition link as
//   kLinkStart <target id> kLinkLabel <label> kLinkEnd
// and stays plain text otherwise; the layer that draws turns the marks into its markup.
inline constexpr char kLinkStart = '\x01';
inline constexpr char kLinkLabel = '\x02';
inline constexpr char kLinkEnd = '\x03';

// The text with every link mark replaced by link(target, label); an unfinished mark is
// kept as it stands.
std::string resolveLinks(
    std::string_view text,
    const std::function<std::string(std::string_view target, std::string_view label)>& link);
// The mark of one link, as the preparation writes it.
std::string linkMark(std::string_view target, std::string_view label);

// The prepared texts of one language.
class Texts {
 public:
  using Dictionary = std::map<std::string, std::string, std::less<>>;

  // No texts: every key stands for itself.
  Texts() = default;
  Texts(std::string language, Dictionary entries);

  // The prepared dictionary of "de", "en", "fr" or "es" from
  // "<resources>/texts/FILE_<LANG>_TEXTS.dict"; none for another language or
  // when the file is missing or malformed.
  static std::optional<Texts> load(std::string_view language,
                                   const std::filesystem::path& resources);
  // Becomes the texts of that language, as load reads them. An unsupported
  // language keeps these texts; a missing file or directory leaves none.
  void loadTexts(std::string_view language, const std::optional<std::filesystem::path>& resources);

  // Empty for the texts of no language.
  const std::string& language() const { return language_; }
  // The text of the key without markup or link marks; the key itself when it has no entry.
  std::string getText(std::string_view key) const;
  // With `withLinks` the text keeps its markup and its link marks.
  std::string getText(std::string_view key, bool withLinks) const;
  bool hasText(std::string_view key) const;
  // The text of "<key>-title", without markup.
  std::string getTitle(std::string_view key) const;
  // The text with links, followed by the encyclopaedia notice when the key
  // has an address. The notice is the text of "WIKIPEDIA_COPYRIGHT", whose
  // two "%@" are filled with the address and the article name.
  std::string getTextWikipedia(std::string_view key) const;

 private:
  std::string language_;
  Dictionary entries_;
};

// One entry of a source file.
class Text {
 public:
  using Dictionary = std::map<std::string, std::string>;

  std::string textId;
  // False for a name that is shown as it stands ("<links>none</links>" in the
  // source): its texts get no links, though other texts may still link to it.
  bool takesLinks = true;
  // Language code -> item ("title", "text", "wikipedia", "phrases") -> text;
  // the phrases are joined by "###".
  std::map<std::string, std::map<std::string, std::string>> langTexts;

  // None when the entry has no such language or item.
  std::optional<std::string> getItem(std::string_view lang, std::string_view tag) const;
  // The id, then per language one line per non-empty item; for debugging.
  std::string description() const;
};

// The preparation of the dictionaries from the source files: the entries read
// so far and the four prepared dictionaries.
class TextPreparation {
 public:
  // Reads "<resources>/texts/DATA_MATH_TEXTS.xml" and "DATA_GUI_TEXTS.xml"
  // and prepares the four languages; false when a source could not be read
  // (what could be read is prepared all the same).
  bool initTexts(const std::filesystem::path& resources);
  // Writes FILE_DE_TEXTS.dict ... FILE_ES_TEXTS.dict into the directory;
  // false when one was not written.
  bool saveTexts(const std::filesystem::path& directory) const;
  // Appends the entries of the source file; false when it could not be read.
  bool readTexts(const std::filesystem::path& source);
  // Every non-empty phrase of the language over all entries in list order,
  // longest first (equal lengths keep that order), and the entry owning each;
  // a later entry with the same phrase takes it over.
  void genSortedPhrases(std::vector<std::string>& phrases,
                        std::map<std::string, const Text*>& phraseTextDict,
                        std::string_view lang) const;
  // The character index of the first case-insensitive match of the phrase
  // that is not part of a longer ASCII word, or -1.
  static int findWortTreffer(std::string_view text, std::string_view phrase);
  // Whether the character at that index is an ASCII letter; false outside.
  static bool isChar(std::string_view text, int index);
  // Stores into the prepared dictionary of "de", "en", "fr" or "es"; other
  // languages are ignored.
  void setLangEntry(std::string_view lang, std::string value, std::string key);
  // The entries read so far, in file order.
  const std::vector<Text>& entries() const { return entries_; }

 private:
  void prepareLanguage(std::string_view lang);

  std::vector<Text> entries_;
  std::map<std::string, Text::Dictionary, std::less<>> prepared_;
  Random random_;  // ids for entries without one
};

}  // namespace quillo

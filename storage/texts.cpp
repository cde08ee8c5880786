// The localised texts: lookup in the dictionary of one language and
// preparation of the dictionaries from the source files.
#include "storage/texts.h"

#include <algorithm>
#include <array>
#include <set>

#include "base/text_utils.h"
#include "base/utf8.h"
#include "storage/io.h"

namespace quillo {

namespace {

// Turns source entries into one dictionary per language and later answers lookups from such a
// dictionary. Preparation reads all entries first, then, for each language, sorts the phrases,
// swaps matches in each text for "###id###" placeholders, and finally turns those into link marks.
// Lookup loads a saved dictionary and either keeps the marks or reduces them to their labels. Both
// sides build file names and item keys with the same helpers, so what is saved under a name is
// found under it again.
constexpr std::array<std::string_view, 4> kLanguages = {"de", "en", "fr", "es"};
constexpr std::string_view kMathSource = "DATA_MATH_TEXTS.xml";
constexpr std::string_view kGuiSource = "DATA_GUI_TEXTS.xml";
constexpr std::string_view kSeparator = "###";

bool isLanguage(std::string_view lang) {
  return std::find(kLanguages.begin(), kLanguages.end(), lang) != kLanguages.end();
}

// "FILE_DE_TEXTS" for "de".
std::string dictionaryName(std::string_view lang) {
  std::string name = "FILE_";
  // The shift is right only for the letters a to z, which holds because callers pass a code from
  // kLanguages or one that isLanguage has accepted.
  for (char c : lang) name += static_cast<char>(c - 'a' + 'A');
  name += "_TEXTS";
  return name;
}

// "abc" and "title" give "abc-title"; preparation stores under this key and the lookups ask for
// it, so both must keep using this function.
std::string itemKey(std::string_view key, std::string_view item) {
  std::string result(key);
  result += '-';
  result += item;
  return result;
}

// Yields one part more than there are separators, so an empty text gives one empty part. The
// separator must not be empty, or start would not advance.
std::vector<std::string> split(std::string_view text, std::string_view separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::string_view::npos;
       at = text.find(separator, start)) {
    parts.emplace_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  parts.emplace_back(text.substr(start));
  return parts;
}

// Each "%@" in turn gets the next value; the search goes on behind the
// inserted text, so a value holding "%@" is left alone.
std::string fillFormat(std::string format, const std::vector<std::string_view>& values) {
  size_t at = 0;
  for (std::string_view value : values) {
    at = format.find("%@", at);
    // Surplus values are dropped; surplus "%@" stay in the text.
    if (at == std::string::npos) break;
    format.replace(at, 2, value);
    at += value.size();
  }
  return format;
}

// The text with every placeholder "###id###" turned into as many "#" as it
// has characters, so that character positions stay the same and no phrase is
// found inside an id that already stands for a link.
std::string maskPlaceholders(std::string text) {
  size_t open = text.find(kSeparator);
  while (open != std::string::npos) {
    const size_t close = text.find(kSeparator, open + kSeparator.size());
    if (close == std::string::npos) break;
    const size_t end = close + kSeparator.size();
    const size_t chars = utf8::length(std::string_view(text).substr(open, end - open));
    // Each "#" is one byte, so chars is also the byte length of the run, and the search below can
    // resume right behind it. "###x1###" becomes eight "#".
    text.replace(open, end - open, chars, '#');
    open = text.find(kSeparator, open + chars);
  }
  return text;
}

// Replaces the placeholders made for this text by the marks of their definition links.
void resolvePlaceholders(std::string& text, const std::map<std::string, std::string>& matched) {
  size_t open = text.find(kSeparator);
  while (open != std::string::npos) {
    const size_t close = text.find(kSeparator, open + kSeparator.size());
    // A separator without a partner ends the work; the rest of the text stays unchanged.
    if (close == std::string::npos) return;
    const size_t end = close + kSeparator.size();
    const std::string placeholder = text.substr(open, end - open);
    const auto found = matched.find(placeholder);
    if (found == matched.end()) {
      // Not one of ours: leave it as the source has it.
      open = text.find(kSeparator, end);
      continue;
    }
    const std::string id = text.substr(open + kSeparator.size(), close - open - kSeparator.size());
    const std::string link = linkMark(id, found->second);
    text.replace(open, end - open, link);
    // Resuming behind the mark keeps a "###" inside the label from being taken for a placeholder.
    open = text.find(kSeparator, open + link.size());
  }
}

}  // namespace

// --- Entries ---

std::optional<std::string> Text::getItem(std::string_view lang, std::string_view tag) const {
  // These maps compare plain strings without a transparent comparator, so the view has to be
  // copied into a string for the search.
  const auto language = langTexts.find(std::string(lang));
  if (language == langTexts.end()) return std::nullopt;
  const auto item = language->second.find(std::string(tag));
  if (item == language->second.end()) return std::nullopt;
  return item->second;
}

std::string Text::description() const {
  std::string result = textId + "\n";
  for (const auto& [lang, items] : langTexts) {
    result += lang + "\n";
    for (const auto& [name, value] : items) {
      if (!value.empty()) result += "\t" + name + ": '" + value + "'\n";
    }
  }
  return result;
}

// --- Link marks ---

std::string linkMark(std::string_view target, std::string_view label) {
  std::string mark(1, kLinkStart);
  mark += target;
  mark += kLinkLabel;
  mark += label;
  mark += kLinkEnd;
  return mark;
}

// Copies the text between marks and hands each complete mark to the callback. The callback's
// result goes straight to the output and is not searched for marks again.
std::string resolveLinks(
    std::string_view text,
    const std::function<std::string(std::string_view target, std::string_view label)>& link) {
  std::string out;
  out.reserve(text.size());
  size_t from = 0;
  for (size_t start = text.find(kLinkStart); start != std::string_view::npos;
       start = text.find(kLinkStart, from)) {
    const size_t label = text.find(kLinkLabel, start + 1);
    // A missing label sign counts as a missing end, so the single check below covers both kinds of
    // unfinished mark.
    const size_t end = label == std::string_view::npos ? label : text.find(kLinkEnd, label + 1);
    if (end == std::string_view::npos) break;
    out.append(text, from, start - from);
    out += link(text.substr(start + 1, label - start - 1), text.substr(label + 1, end - label - 1));
    from = end + 1;
  }
  // Appends what follows the last complete mark, including an unfinished one; from still points
  // behind that last mark.
  out.append(text, from);
  return out;
}

// --- Lookup ---

Texts::Texts(std::string language, Dictionary entries)
    : language_(std::move(language)), entries_(std::move(entries)) {}

std::optional<Texts> Texts::load(std::string_view language,
                                 const std::filesystem::path& resources) {
  // Checked before the file name is built, so only the four known codes ever reach dictionaryName.
  if (!isLanguage(language)) return std::nullopt;
  std::optional<std::map<std::string, std::string>> dict =
      IO::readDict(resources / "texts" / (dictionaryName(language) + ".dict"));
  if (!dict) return std::nullopt;
  // Copied into a map with a transparent comparator, which lets the lookups search by string_view
  // without making a string.
  return Texts(std::string(language), Dictionary(dict->begin(), dict->end()));
}

std::string Texts::getText(std::string_view key) const {
  return getText(key, false);
}

std::string Texts::getText(std::string_view key, bool withLinks) const {
  const auto found = entries_.find(key);
  // A key without an entry becomes the text itself and then goes through the same stripping as a
  // real text.
  std::string text(found != entries_.end() ? std::string_view(found->second) : key);
  if (!withLinks) {
    text = resolveLinks(
        text, [](std::string_view, std::string_view label) { return std::string(label); });
    TextUtils::removeTags(text);
  }
  return text;
}

// Tells a missing entry from a present one, which getText cannot do when a text equals its key. An
// entry with an empty text counts as present.
bool Texts::hasText(std::string_view key) const {
  return entries_.count(key) > 0;
}

// Without a title the result is the combined key, such as "abc-title", not the bare key.
std::string Texts::getTitle(std::string_view key) const {
  return getText(itemKey(key, "title"));
}

std::string Texts::getTextWikipedia(std::string_view key) const {
  const std::string addressKey = itemKey(key, "wikipedia");
  const std::string address = getText(addressKey);
  std::string text = getText(key, true);
  // getText returns the key when there is no entry, so equality with addressKey means that no
  // address is stored.
  if (address.empty() || address == addressKey) return text;
  const std::vector<std::string> parts = split(address, "/wiki/");
  std::string article = "???";
  if (parts.size() == 2) {
    article = parts[1];
    std::replace(article.begin(), article.end(), '_', ' ');
  }
  text += ' ';
  text += fillFormat(getText("WIKIPEDIA_COPYRIGHT", true), {address, article});
  return text;
}

void Texts::loadTexts(std::string_view language,
                      const std::optional<std::filesystem::path>& resources) {
  // Returning here keeps the current texts, whereas a failed load below replaces them with an
  // empty object whose language() is empty too.
  if (!isLanguage(language)) return;
  *this = resources ? load(language, *resources).value_or(Texts()) : Texts();
}

// --- Preparation ---

// One language of the preparation: titles, addresses and linked texts.
void TextPreparation::prepareLanguage(std::string_view lang) {
  std::vector<std::string> phrases;
  std::map<std::string, const Text*> owners;
  // The owners point into entries_, so entries_ must not change while this method runs;
  // setLangEntry touches only prepared_.
  genSortedPhrases(phrases, owners, lang);
  std::map<std::string, std::string> matched;  // placeholder -> the characters it replaced

  for (const Text& entry : entries_) {
    std::set<const Text*> linked = {&entry};  // a text never links to its own entry
    std::string text = entry.getItem(lang, "text").value_or("");
    const std::string title = entry.getItem(lang, "title").value_or("");
    // Empty titles are not stored, so that a lookup sees them as missing. The text itself is
    // stored even when empty.
    if (!title.empty()) setLangEntry(lang, title, itemKey(entry.textId, "title"));
    const std::string wikipedia = entry.getItem(lang, "wikipedia").value_or("");
    if (!wikipedia.empty()) {
      setLangEntry(lang, wikipedia, itemKey(entry.textId, "wikipedia"));
    }

    // Longest first, so "prime number" is linked before "prime" can claim part of it. Each owner
    // is linked at most once per text, whichever of its phrases matches first.
    for (const std::string& phrase : phrases) {
      if (!entry.takesLinks) break;
      const Text* owner = owners.at(phrase);
      if (linked.count(owner) > 0) continue;
      // Masking keeps the character count, so an index found in the masked copy also fits the real
      // text.
      const int at = findWortTreffer(maskPlaceholders(text), phrase);
      if (at < 0) continue;
      const int end = at + static_cast<int>(utf8::length(phrase));
      std::string placeholder(kSeparator);
      placeholder += owner->textId;
      placeholder += kSeparator;
      // Taken before the replacement and from the text, not the phrase, because the match ignores
      // case and the label must keep the original spelling. With phrase "sum" and id "x1", "The
      // Sum of" gives at 4, end 7, label "Sum" and then "The ###x1### of".
      matched[placeholder] = TextUtils::subStringFrom(text, at, end);
      TextUtils::replace(text, at, end, placeholder);
      linked.insert(owner);
    }
    // Marks are written only now, since a label put in earlier would be searched for the shorter
    // phrases as well.
    resolvePlaceholders(text, matched);
    setLangEntry(lang, std::move(text), entry.textId);
  }
}

bool TextPreparation::initTexts(const std::filesystem::path& resources) {
  entries_.clear();
  prepared_.clear();
  for (std::string_view lang : kLanguages) prepared_[std::string(lang)];
  const bool math = readTexts(resources / "texts" / kMathSource);
  // Read into its own variable so that the second source is read even when the first fails.
  const bool gui = readTexts(resources / "texts" / kGuiSource);
  // Runs after both sources are read, so texts of either one can link to entries of the other.
  // When two entries share an id, the later one's text replaces the earlier one's.
  for (std::string_view lang : kLanguages) prepareLanguage(lang);
  return math && gui;
}

bool TextPreparation::saveTexts(const std::filesystem::path& directory) const {
  bool saved = true;
  for (std::string_view lang : kLanguages) {
    const auto found = prepared_.find(lang);
    const Text::Dictionary empty;
    // The write stands left of the "&&", so the remaining languages are still written after one
    // has failed.
    saved = IO::writeDict(found != prepared_.end() ? found->second : empty,
                          directory / (dictionaryName(lang) + ".dict")) &&
            saved;
  }
  return saved;
}

bool TextPreparation::readTexts(const std::filesystem::path& source) {
  const std::optional<std::string> text = IO::readText(source);
  if (!text) return false;
  for (const std::string& content : IO::readTagContents(*text, "t")) {
    Text entry;
    for (const Tag& child : IO::readTags(content)) {
      if (child.name == "id") {
        entry.textId = child.content;
        continue;
      }
      if (child.name == "links") {
        entry.takesLinks = child.content != "none";
        continue;
      }
      const std::vector<Tag> items = IO::readTags(child.content);
      // Every child other than "id" and "links" is taken as a language code. Codes outside
      // kLanguages are kept in the entry but never prepared.
      auto& language = entry.langTexts[child.name];
      language["phrases"] = IO::getContent(items, "phrases", "phrase");
      language["wikipedia"] = IO::getContent(items, "wikipedia");
      language["title"] = IO::getContent(items, "title");
      language["text"] = IO::getContent(items, "text");
    }
    // Tested after all children, since the id may stand anywhere among them.
    if (entry.textId.empty()) entry.textId = random_.id();
    entries_.push_back(std::move(entry));
  }
  return true;
}

// Appends to both outputs without clearing them, so callers pass them empty. The pointers stay
// valid only until entries_ changes, for instance through another readTexts.
void TextPreparation::genSortedPhrases(std::vector<std::string>& phrases,
                                       std::map<std::string, const Text*>& phraseTextDict,
                                       std::string_view lang) const {
  for (const Text& entry : entries_) {
    const std::optional<std::string> joined = entry.getItem(lang, "phrases");
    if (!joined) continue;
    for (std::string& phrase : split(*joined, kSeparator)) {
      if (phrase.empty()) continue;
      // Must come before the move below, which leaves phrase without its content.
      phraseTextDict[phrase] = &entry;
      phrases.push_back(std::move(phrase));
    }
  }
  std::stable_sort(phrases.begin(), phrases.end(), [](const std::string& a, const std::string& b) {
    // Compares characters rather than bytes, so accented letters do not make a phrase count as
    // longer.
    return utf8::length(a) > utf8::length(b);
  });
}

int TextPreparation::findWortTreffer(std::string_view text, std::string_view phrase) {
  const int length = static_cast<int>(utf8::length(phrase));
  int start = 0;
  for (;;) {
    const int at = TextUtils::findString(text, phrase, start, false);
    if (at < 0) return -1;
    if (!isChar(text, at - 1) && !isChar(text, at + length)) return at;
    // Skips the whole rejected match. For "sum" in "summand, sum" the match at 0 is followed by
    // "m", the search resumes at 3, and the match at 9 is returned.
    start = at + length;
  }
}

bool TextPreparation::isChar(std::string_view text, int index) {
  // A match at the very start asks for index -1; like the position behind the last character, it
  // counts as a word boundary.
  if (index < 0) return false;
  const size_t offset = utf8::byteOffset(text, static_cast<size_t>(index));
  if (offset >= text.size()) return false;
  const char32_t c = utf8::decodeAt(text, offset).codePoint;
  // Digits and accented letters are not counted, so they end a word just as a space does.
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

void TextPreparation::setLangEntry(std::string_view lang, std::string value, std::string key) {
  if (!isLanguage(lang)) return;
  // A value already stored under the key is overwritten.
  prepared_[std::string(lang)][std::move(key)] = std::move(value);
}

}  // namespace quillo

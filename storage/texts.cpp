// The localised texts: lookup in the current dictionary and preparation of
// the dictionaries from the source files.
#include "storage/texts.h"

#include <algorithm>
#include <array>
#include <set>

#include "engine/rules/world.h"
#include "engine/term/text_utils.h"
#include "engine/term/utf8.h"
#include "render/html.h"
#include "storage/io.h"

namespace quillo {

namespace {

constexpr std::array<std::string_view, 4> kLanguages = {"de", "en", "fr", "es"};
constexpr std::string_view kMathSource = "texts/DATA_MATH_TEXTS";
constexpr std::string_view kGuiSource = "texts/DATA_GUI_TEXTS";
constexpr std::string_view kSeparator = "###";

struct State {
  std::vector<Text> entries;
  std::map<std::string, Text::Dictionary, std::less<>> prepared;
  std::optional<Text::Dictionary> current;
};

State& state() {
  static State s;
  return s;
}

bool isLanguage(std::string_view lang) {
  return std::find(kLanguages.begin(), kLanguages.end(), lang) != kLanguages.end();
}

// "FILE_DE_TEXTS" for "de".
std::string dictionaryName(std::string_view lang) {
  std::string name = "FILE_";
  for (char c : lang) name += static_cast<char>(c - 'a' + 'A');
  name += "_TEXTS";
  return name;
}

std::string itemKey(std::string_view key, std::string_view item) {
  std::string result(key);
  result += '-';
  result += item;
  return result;
}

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
    text.replace(open, end - open, chars, '#');
    open = text.find(kSeparator, open + chars);
  }
  return text;
}

// Replaces the placeholders made for this text by their definition links.
void resolvePlaceholders(std::string& text, const std::map<std::string, std::string>& matched) {
  size_t open = text.find(kSeparator);
  while (open != std::string::npos) {
    const size_t close = text.find(kSeparator, open + kSeparator.size());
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
    const std::string link = HTML::inlineLink(id, found->second);
    text.replace(open, end - open, link);
    open = text.find(kSeparator, open + link.size());
  }
}

// One language of the preparation: titles, addresses and linked texts.
void prepareLanguage(std::string_view lang) {
  std::vector<std::string> phrases;
  std::map<std::string, const Text*> owners;
  Text::genSortedPhrases(phrases, owners, lang);
  std::map<std::string, std::string> matched;  // placeholder -> the characters it replaced

  for (const Text& entry : state().entries) {
    std::set<const Text*> linked = {&entry};  // a text never links to its own entry
    std::string text = entry.getItem(lang, "text").value_or("");
    const std::string title = entry.getItem(lang, "title").value_or("");
    if (!title.empty()) Text::setLangEntry(lang, title, itemKey(entry.textId, "title"));
    const std::string wikipedia = entry.getItem(lang, "wikipedia").value_or("");
    if (!wikipedia.empty()) {
      Text::setLangEntry(lang, wikipedia, itemKey(entry.textId, "wikipedia"));
    }

    for (const std::string& phrase : phrases) {
      const Text* owner = owners.at(phrase);
      if (linked.count(owner) > 0) continue;
      const int at = Text::findWortTreffer(maskPlaceholders(text), phrase);
      if (at < 0) continue;
      const int end = at + static_cast<int>(utf8::length(phrase));
      std::string placeholder(kSeparator);
      placeholder += owner->textId;
      placeholder += kSeparator;
      matched[placeholder] = TextUtils::subStringFrom(text, at, end);
      TextUtils::replace(text, at, end, placeholder);
      linked.insert(owner);
    }
    resolvePlaceholders(text, matched);
    Text::setLangEntry(lang, std::move(text), entry.textId);
  }
}

}  // namespace

// --- Entries ---

std::optional<std::string> Text::getItem(std::string_view lang, std::string_view tag) const {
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

// --- Lookup ---

void Text::loadTexts() {
  const std::optional<std::string> lang = World::getLanguageCode();
  if (!lang || !isLanguage(*lang)) return;
  state().current = IO::loadDictFromBundle("texts/" + dictionaryName(*lang));
}

std::string Text::getText(std::string_view key) {
  return getText(key, false);
}

std::string Text::getText(std::string_view key, bool withLinks) {
  const std::optional<Dictionary>& current = state().current;
  std::string text(key);
  if (current) {
    const auto found = current->find(text);
    if (found != current->end()) text = found->second;
  }
  if (!withLinks) TextUtils::removeTags(text);
  return text;
}

bool Text::hasText(std::string_view key) {
  const std::optional<Dictionary>& current = state().current;
  return current && current->count(std::string(key)) > 0;
}

std::string Text::getTitle(std::string_view key) {
  return getText(itemKey(key, "title"));
}

std::string Text::getTextWikipedia(std::string_view key) {
  const std::string addressKey = itemKey(key, "wikipedia");
  const std::string address = getText(addressKey);
  std::string text = getText(key, true);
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

// --- Preparation ---

bool Text::initTexts() {
  State& s = state();
  s.entries.clear();
  s.prepared.clear();
  for (std::string_view lang : kLanguages) s.prepared[std::string(lang)];
  const bool math = readTexts(kMathSource);
  const bool gui = readTexts(kGuiSource);
  for (std::string_view lang : kLanguages) prepareLanguage(lang);
  return math && gui;
}

bool Text::saveTexts() {
  bool saved = true;
  for (std::string_view lang : kLanguages) {
    const auto found = state().prepared.find(lang);
    const Dictionary empty;
    saved = IO::storeDict(found != state().prepared.end() ? found->second : empty,
                          dictionaryName(lang)) &&
            saved;
  }
  return saved;
}

bool Text::readTexts(std::string_view name) {
  const std::optional<std::string> source = IO::loadFile(name);
  if (!source) return false;
  for (const std::string& content : IO::readTagContents(*source, "t")) {
    Text entry;
    for (const Tag& child : IO::readTags(content)) {
      if (child.name == "id") {
        entry.textId = child.content;
        continue;
      }
      const std::vector<Tag> items = IO::readTags(child.content);
      auto& language = entry.langTexts[child.name];
      language["phrases"] = IO::getContent(items, "phrases", "phrase");
      language["wikipedia"] = IO::getContent(items, "wikipedia");
      language["title"] = IO::getContent(items, "title");
      language["text"] = IO::getContent(items, "text");
    }
    if (entry.textId.empty()) entry.textId = World::engine().random.id();
    state().entries.push_back(std::move(entry));
  }
  return true;
}

void Text::genSortedPhrases(std::vector<std::string>& phrases,
                            std::map<std::string, const Text*>& phraseTextDict,
                            std::string_view lang) {
  for (const Text& entry : state().entries) {
    const std::optional<std::string> joined = entry.getItem(lang, "phrases");
    if (!joined) continue;
    for (std::string& phrase : split(*joined, kSeparator)) {
      if (phrase.empty()) continue;
      phraseTextDict[phrase] = &entry;
      phrases.push_back(std::move(phrase));
    }
  }
  std::stable_sort(phrases.begin(), phrases.end(), [](const std::string& a, const std::string& b) {
    return utf8::length(a) > utf8::length(b);
  });
}

int Text::findWortTreffer(std::string_view text, std::string_view phrase) {
  const int length = static_cast<int>(utf8::length(phrase));
  int start = 0;
  for (;;) {
    const int at = TextUtils::findString(text, phrase, start, false);
    if (at < 0) return -1;
    if (!isChar(text, at - 1) && !isChar(text, at + length)) return at;
    start = at + length;
  }
}

bool Text::isChar(std::string_view text, int index) {
  if (index < 0) return false;
  const size_t offset = utf8::byteOffset(text, static_cast<size_t>(index));
  if (offset >= text.size()) return false;
  const char32_t c = utf8::decodeAt(text, offset).codePoint;
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

void Text::setLangEntry(std::string_view lang, std::string value, std::string key) {
  if (!isLanguage(lang)) return;
  state().prepared[std::string(lang)][std::move(key)] = std::move(value);
}

void Text::reset() {
  state() = State{};
}

}  // namespace quillo

// Tests of the localised texts: lookup, the phrase links made while preparing
// the dictionaries, and the shipped dictionaries themselves.
#include "storage/texts.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "storage/io.h"
#include "storage/text_keys.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// The tests use "it" as the example of an unsupported language, so they would have to change if it
// were added here.
constexpr const char* kLanguages[] = {"de", "en", "fr", "es"};

// One language of a source entry; empty parts are left out of the file.
struct Lang {
  std::string code;
  std::string text;
  std::vector<std::string> phrases = {};
  std::string title = "";
  std::string wikipedia = "";
};

// The parts are joined without escaping, so markup such as <b> in a text reaches the source as
// markup, and the arguments have to be well-formed. The text element is written even when it is
// empty, unlike title, wikipedia and phrases; an empty id still gives an empty id element.
std::string entry(const std::string& id, const std::vector<Lang>& langs) {
  std::string xml = "<t>\n\t<id>" + id + "</id>";
  for (const Lang& lang : langs) {
    xml += "\n\t<" + lang.code + ">";
    if (!lang.title.empty()) xml += "<title>" + lang.title + "</title>";
    xml += "<text>" + lang.text + "</text>";
    if (!lang.wikipedia.empty()) xml += "<wikipedia>" + lang.wikipedia + "</wikipedia>";
    if (!lang.phrases.empty()) {
      xml += "<phrases>";
      for (const std::string& phrase : lang.phrases) xml += "<phrase>" + phrase + "</phrase>";
      xml += "</phrases>";
    }
    xml += "</" + lang.code + ">";
  }
  return xml + "\n</t>\n";
}

std::string link(const std::string& target, const std::string& text) {
  return linkMark(target, text);
}

// "FILE_DE_TEXTS" for "de".
std::string dictionaryName(const std::string& lang) {
  // The shift works for lower-case ASCII letters only: 'd' is 100, and 100 - 97 + 65 = 68 is 'D'.
  std::string name = "FILE_";
  for (char c : lang) name += static_cast<char>(c - 'a' + 'A');
  return name + "_TEXTS";
}

// Reads the bytes unchanged, for exact comparison. A file that cannot be opened gives an empty
// string, so callers check that it exists first; otherwise two missing files would compare equal.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Sources and dictionaries in a directory of their own, laid out as in the
// build: <dir>/texts holds the sources and receives the dictionaries.
class TextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quillo-texts-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "texts");
    // What goes wrong is logged here, not in the user's data directory.
    IO::setLogDirectory(dir_);
  }

  void TearDown() override {
    // The log setting is not part of the fixture and would outlast it, so it is reset before the
    // directory it points to is deleted.
    IO::setLogDirectory(std::nullopt);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  void writeSources(const std::string& math, const std::string& gui) {
    // Each stream closes at the end of its statement, so the sources are complete before they are
    // read. An empty argument still creates its file, which is not the same as a missing source.
    std::ofstream(dir_ / "texts" / "DATA_MATH_TEXTS.xml") << math;
    std::ofstream(dir_ / "texts" / "DATA_GUI_TEXTS.xml") << gui;
  }

  // Prepares and saves the dictionaries, then loads the one of `language`.
  void prepare(const std::string& math, const std::string& gui, std::string_view language = "en") {
    writeSources(math, gui);
    // Several tests call this in a loop; a new preparation keeps the entries of the previous round
    // out of the next. A failing ASSERT below leaves only this helper, and the calling test goes
    // on.
    preparation_ = TextPreparation();
    ASSERT_TRUE(preparation_.initTexts(dir_));
    ASSERT_TRUE(preparation_.saveTexts(dir_ / "texts"));
    load(language);
  }

  // When loading fails, texts_ becomes an empty object, in which every key is its own text. Tests
  // can therefore look up keys after a failed load and see that nothing of the earlier dictionary
  // is left.
  void load(std::string_view language) { texts_ = Texts::load(language, dir_).value_or(Texts()); }

  std::optional<std::map<std::string, std::string>> dictionary(const std::string& lang) {
    return IO::readDict(dir_ / "texts" / (dictionaryName(lang) + ".dict"));
  }

  fs::path dir_;
  TextPreparation preparation_;
  Texts texts_;
};

// Definitions whose phrases overlap in the ways the linking has to handle.
const std::string kDefinitions =
    entry("DEF_TERM", {{"en", "A term is part of an equation.", {"term", "terms"}, "Term"},
                       {"de", "Ein Term.", {"Term", "Terme"}}}) +
    entry("DEF_EQ", {{"en", "Two terms are equal.", {"equation", "equations"}}}) +
    entry("DEF_SYS", {{"en", "Equations together.", {"system of equations"}}}) +
    entry("DEF_SQUARE_ROOT", {{"en", "Undoes squaring.", {"square root"}}}) +
    entry("DEF_ROOT", {{"en", "A root.", {"root"}}});

TEST_F(TextsTest, WithoutADictionaryEveryKeyIsItself) {
  EXPECT_EQ(texts_.getText("GUI_Add"), "GUI_Add");
  EXPECT_EQ(texts_.getText("GUI_Add", true), "GUI_Add");
  // Titles are looked up under the key with "-title" appended, and a missing one falls back to
  // that longer key.
  EXPECT_EQ(texts_.getTitle("GUI_Add"), "GUI_Add-title");
  EXPECT_EQ(texts_.getTextWikipedia("GUI_Add"), "GUI_Add");
  EXPECT_FALSE(texts_.hasText("GUI_Add"));
}

TEST_F(TextsTest, PhraseLinks) {
  // Phrases are tried by length: "system of equations" (19 characters) before "square root" (11),
  // "equations" (9) and "equation" (8). So in "a system of equations, an equation" the long phrase
  // is linked as a whole, the "equations" inside it is left alone, and the later "equation" still
  // gets a link of its own.
  const std::pair<std::string, std::string> cases[] = {
      // Case-insensitive; the link shows the characters as they stand.
      {"A Term here.", "A " + link("DEF_TERM", "Term") + " here."},
      {"TERMS and terms", link("DEF_TERM", "TERMS") + " and terms"},
      // Whole words only, and only ASCII letters make words.
      {"Terme", "Terme"},
      {"xterm term", "xterm " + link("DEF_TERM", "term")},
      {"termü", link("DEF_TERM", "term") + "ü"},
      {"üterm", "ü" + link("DEF_TERM", "term")},
      {"a-term.", "a-" + link("DEF_TERM", "term") + "."},
      // The longest phrase first; a shorter one only outside of it.
      {"This system of equations", "This " + link("DEF_SYS", "system of equations")},
      {"a system of equations, an equation",
       "a " + link("DEF_SYS", "system of equations") + ", an " + link("DEF_EQ", "equation")},
      {"the square root", "the " + link("DEF_SQUARE_ROOT", "square root")},
      // "root" is also in the id behind the first link, which must stay whole.
      {"square root or root",
       link("DEF_SQUARE_ROOT", "square root") + " or " + link("DEF_ROOT", "root")},
      // Each other entry at most once per text.
      {"term, term", link("DEF_TERM", "term") + ", term"},
      {"Terms of an equation", link("DEF_TERM", "Terms") + " of an " + link("DEF_EQ", "equation")},
      // Markup of the source stays around the link.
      {"<b>term</b>", "<b>" + link("DEF_TERM", "term") + "</b>"},
      {"nothing to link", "nothing to link"},
  };
  for (const auto& [text, linked] : cases) {
    // Links are made while preparing and not on lookup, so each case goes through the whole
    // preparation. The definitions stand in one source and T in the other, so the links also have
    // to work across the two.
    prepare(kDefinitions, entry("T", {{"en", text}}));
    EXPECT_EQ(texts_.getText("T", true), linked) << text;
  }
}

TEST_F(TextsTest, ATextNeverLinksToItsOwnEntry) {
  prepare(kDefinitions, "");
  // The word "term" is a phrase of DEF_TERM itself and stays plain here, while the same entry is
  // the target of "terms" in the text of DEF_EQ.
  EXPECT_EQ(texts_.getText("DEF_TERM", true),
            "A term is part of an " + link("DEF_EQ", "equation") + ".");
  EXPECT_EQ(texts_.getText("DEF_EQ", true), "Two " + link("DEF_TERM", "terms") + " are equal.");
  // Other languages link with their own phrases.
  load("de");
  // DEF_TERM is the only definition with German phrases, and those are its own, so nothing is left
  // to link.
  EXPECT_EQ(texts_.getText("DEF_TERM", true), "Ein Term.");
}

// A name marked "<links>none</links>" is stored as it stands in every language, while
// other texts still link to it; any other value of the mark links as usual.
TEST_F(TextsTest, ANameCanRefuseLinks) {
  // Written by hand because entry() has no part for the mark. Both texts contain a phrase of
  // another entry, "equation" in English and "Terme" in German, so either would get a link if the
  // mark were ignored.
  const std::string root =
      "<t>\n\t<id>ROOT</id><links>none</links><en><text>Root of an "
      "equation</text><phrases><phrase>root of a function</phrase>"
      "</phrases></en><de><text>Terme</text></de>\n</t>\n";
  // The text ends in a phrase of ROOT that begins with the phrase "root" of DEF_ROOT; the longer
  // one wins, although ROOT takes no links itself.
  const std::string sum =
      "<t>\n\t<id>SUM</id><links>some</links><en><text>A term and a root "
      "of a function</text></en>\n</t>\n";
  prepare(kDefinitions, root + sum);
  EXPECT_EQ(texts_.getText("ROOT", true), "Root of an equation");
  EXPECT_EQ(texts_.getText("SUM", true),
            "A " + link("DEF_TERM", "term") + " and a " + link("ROOT", "root of a function"));
  load("de");
  EXPECT_EQ(texts_.getText("ROOT", true), "Terme");
  // The mark is no language of its own.
  const auto found = std::find_if(preparation_.entries().begin(), preparation_.entries().end(),
                                  [](const Text& t) { return t.textId == "ROOT"; });
  // The search result is dereferenced below, so the test has to stop here if the entry is missing.
  ASSERT_NE(found, preparation_.entries().end());
  EXPECT_FALSE(found->takesLinks);
  EXPECT_EQ(found->langTexts.count("links"), 0u);
}

TEST_F(TextsTest, LinksAreKeptOrRemoved) {
  prepare(kDefinitions, entry("T", {{"en", "An <i>equation</i> of terms."}}));
  EXPECT_EQ(texts_.getText("T", true),
            "An <i>" + link("DEF_EQ", "equation") + "</i> of " + link("DEF_TERM", "terms") + ".");
  // Without links more than the marks goes away: the <i> tags of the source are removed too, and
  // only the readable words remain.
  EXPECT_EQ(texts_.getText("T"), "An equation of terms.");
  EXPECT_EQ(texts_.getText("T", false), "An equation of terms.");
  EXPECT_TRUE(texts_.hasText("T"));
  EXPECT_EQ(texts_.getText("MISSING", true), "MISSING");
  EXPECT_FALSE(texts_.hasText("MISSING"));
}

TEST_F(TextsTest, TextsOfSeveralLanguagesAtOnce) {
  prepare(kDefinitions, entry("T", {{"en", "terms"}, {"de", "Terme"}}));
  // Both objects are used side by side to show that each keeps its own dictionary and language,
  // and that loading the second does not switch the first.
  const std::optional<Texts> en = Texts::load("en", dir_);
  const std::optional<Texts> de = Texts::load("de", dir_);
  ASSERT_TRUE(en && de);
  EXPECT_EQ(en->language(), "en");
  EXPECT_EQ(en->getText("T", true), link("DEF_TERM", "terms"));
  EXPECT_EQ(de->getText("T", true), link("DEF_TERM", "Terme"));
  EXPECT_EQ(de->getText("T"), "Terme");
  // Only the four languages, and only with a prepared file.
  EXPECT_FALSE(Texts::load("it", dir_));
  EXPECT_FALSE(Texts::load("", dir_));
  EXPECT_FALSE(Texts::load("en", dir_ / "elsewhere"));
  fs::remove(dir_ / "texts" / "FILE_FR_TEXTS.dict");
  EXPECT_FALSE(Texts::load("fr", dir_));
  const Texts none;
  EXPECT_EQ(none.getText("T", true), "T");
  EXPECT_FALSE(none.hasText("T"));
  EXPECT_EQ(none.language(), "");
}

TEST_F(TextsTest, SwitchingTheLanguage) {
  prepare(kDefinitions, entry("T", {{"en", "terms"}, {"de", "Terme"}}));
  // Unlike Texts::load, which returns a new object or nothing, loadTexts changes an existing
  // object in place, so what it held before matters in each step below.
  Texts current;
  EXPECT_EQ(current.getText("T"), "T");
  current.loadTexts("en", dir_);
  EXPECT_EQ(current.language(), "en");
  EXPECT_EQ(current.getText("T", true), link("DEF_TERM", "terms"));
  current.loadTexts("de", dir_);
  EXPECT_EQ(current.getText("T"), "Terme");
  // An unsupported language keeps the texts; a missing file leaves none.
  current.loadTexts("it", dir_);
  EXPECT_EQ(current.language(), "de");
  // The object holds German at this point. Removing the English file makes the next switch fail
  // for lack of a file and not because of the language, and that failure empties the object.
  fs::remove(dir_ / "texts" / "FILE_EN_TEXTS.dict");
  current.loadTexts("en", dir_);
  EXPECT_EQ(current.getText("T"), "T");
  EXPECT_FALSE(current.hasText("T"));
  current.loadTexts("de", dir_);
  EXPECT_EQ(current.language(), "de");
  current.loadTexts("de", std::nullopt);
  EXPECT_EQ(current.getText("T"), "T") << "no resource directory, no texts";
}

TEST(TextLinks, MarksResolveToTheDrawersMarkup) {
  // Stands in for a drawer. It writes the label before the target, the reverse of the argument
  // order, so swapped arguments would show up in the result.
  const auto bracket = [](std::string_view target, std::string_view label) {
    return "[" + std::string(label) + "->" + std::string(target) + "]";
  };
  const std::pair<std::string, std::string> cases[] = {
      {"no links", "no links"},
      {"", ""},
      {"a " + linkMark("DEF_X", "x") + " b", "a [x->DEF_X] b"},
      {linkMark("A", "ä") + linkMark("B", "<b>b</b>"), "[ä->A][<b>b</b>->B]"},
      {linkMark("A", ""), "[->A]"},
      // An unfinished mark stays as it stands (shown here as "{", "|" and "}").
      {"x" + std::string(1, kLinkStart) + "A" + kLinkLabel + "a", "x{A|a"},
      {"x" + std::string(1, kLinkStart) + "A", "x{A"},
      {linkMark("A", "a") + kLinkStart, "[a->A]{"},
  };
  for (const auto& [text, expected] : cases) {
    std::string shown = resolveLinks(text, bracket);
    // Marks that were resolved are gone by now, so a mark character still present belongs to an
    // unfinished one. It is replaced by a visible character to keep the expected values readable:
    // start, "A", label, "a" without an end becomes "{A|a".
    std::replace(shown.begin(), shown.end(), kLinkStart, '{');
    std::replace(shown.begin(), shown.end(), kLinkLabel, '|');
    std::replace(shown.begin(), shown.end(), kLinkEnd, '}');
    EXPECT_EQ(shown, expected) << expected;
  }
}

TEST_F(TextsTest, TitlesAndAddressesOnlyWhenGiven) {
  prepare(kDefinitions + entry("W", {{"en", "x", {}, "", "http://e.org/wiki/W"}}), "");
  EXPECT_EQ(texts_.getTitle("DEF_TERM"), "Term");
  EXPECT_EQ(texts_.getTitle("DEF_EQ"), "DEF_EQ-title");
  // getTitle gives "DEF_EQ-title" for a missing title, which a stored text could equal as well.
  // Only the dictionary itself shows that no such key was written.
  const auto dict = dictionary("en");
  ASSERT_TRUE(dict);
  EXPECT_EQ(dict->count("DEF_TERM-title"), 1u);
  EXPECT_EQ(dict->count("DEF_EQ-title"), 0u);
  EXPECT_EQ(dict->count("DEF_EQ-wikipedia"), 0u);
  EXPECT_EQ(dict->at("W-wikipedia"), "http://e.org/wiki/W");
}

TEST_F(TextsTest, EncyclopaediaNotice) {
  // The first placeholder takes the address and the second the name of the article.
  const std::string gui = entry("WIKIPEDIA_COPYRIGHT", {{"en", "(See <a href='%@'>%@</a>.)"}});
  const struct {
    std::string address;  // empty: none
    std::string text;
  } cases[] = {
      {"http://en.wikipedia.org/wiki/Quadratic_equation",
       "Body (See <a href='http://en.wikipedia.org/wiki/Quadratic_equation'>Quadratic "
       "equation</a>.)"},
      {"http://example.org/Quadratic_equation",
       "Body (See <a href='http://example.org/Quadratic_equation'>???"
       "</a>.)"},
      {"http://a.org/wiki/b/wiki/c",
       "Body (See <a href='http://a.org/wiki/b/wiki/c'>???"
       "</a>.)"},
      {"http://a.org/wiki/A_b_c", "Body (See <a href='http://a.org/wiki/A_b_c'>A b c</a>.)"},
      {"", "Body"},
  };
  for (const auto& c : cases) {
    // For the empty address entry() leaves the element out, so the key has no address at all, and
    // the body comes back without the notice and without a trailing space.
    prepare(entry("K", {{"en", "Body", {}, "", c.address}}), gui);
    EXPECT_EQ(texts_.getTextWikipedia("K"), c.text) << c.address;
  }
}

TEST_F(TextsTest, FindWortTreffer) {
  // The result is the position of the first whole-word hit, ignoring case, or -1. In "TERMterm
  // term" the hits at 0 and 4 touch another letter and are skipped; the blank is at 8, so the
  // answer is 9. "Gleichungssystem" has 16 letters, which puts the word after the blank at 17. An
  // empty phrase is never found, not even at 0.
  const struct {
    std::string text;
    std::string phrase;
    int index;
  } cases[] = {
      {"Term", "term", 0},
      {"Terme Term", "term", 6},
      {"Terme", "term", -1},
      {"xterm", "term", -1},
      {"TERMterm term", "term", 9},
      {"Termü", "term", 0},
      {"üTerm", "Term", 1},  // characters, not bytes
      {"ää Term", "term", 3},
      {"Gleichungssystem Gleichung", "Gleichung", 17},
      {"ÉQUATION", "équation", 0},
      {"a-term.", "term", 2},
      {"", "term", -1},
      {"term", "", -1},
      {"ter", "term", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextPreparation::findWortTreffer(c.text, c.phrase), c.index)
        << c.text << " / " << c.phrase;
  }
}

TEST_F(TextsTest, IsChar) {
  // The index counts characters: in "äb" index 1 is the b, whereas byte 1 would still belong to
  // the ä. An index before the start or behind the end is no letter, so callers can ask about the
  // neighbours of a hit at either edge of a text.
  const struct {
    std::string text;
    int index;
    bool letter;
  } cases[] = {
      {"aZ", 0, true}, {"aZ", 1, true},  {"aZ", 2, false},   {"aZ", -1, false},
      {"ü", 0, false}, {"1", 0, false},  {" ", 0, false},    {"äb", 1, true},
      {"", 0, false},  {"a_", 1, false}, {"@[`{", 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextPreparation::isChar(c.text, c.index), c.letter) << c.text << " " << c.index;
  }
  // These four are the direct neighbours of A to Z and a to z in ASCII, so a range that is one too
  // wide at any end fails here. The table above looks only at the first of them.
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(TextPreparation::isChar("@[`{", i)) << i;
}

TEST_F(TextsTest, SortedPhrases) {
  writeSources(entry("A", {{"en", "", {"ab", "abcd", "", "xy"}}, {"de", "", {"longest phrase"}}}) +
                   entry("B", {{"en", "", {"abc", "xy"}}}),
               "");
  // Only one source is read and nothing is linked, because the sorting needs no more than the
  // entries.
  ASSERT_TRUE(preparation_.readTexts(dir_ / "texts" / "DATA_MATH_TEXTS.xml"));
  std::vector<std::string> phrases;
  std::map<std::string, const Text*> owners;
  preparation_.genSortedPhrases(phrases, owners, "en");
  // Longest first; equal lengths in list order; empty phrases are dropped.
  EXPECT_EQ(phrases, (std::vector<std::string>{"abcd", "abc", "ab", "xy", "xy"}));
  // The list has five phrases but the map four, since "xy" belongs to both entries and can have
  // only one owner. The German phrase appears in neither, because English was asked for.
  ASSERT_EQ(owners.size(), 4u);
  EXPECT_EQ(owners.at("abcd")->textId, "A");
  EXPECT_EQ(owners.at("abc")->textId, "B");
  EXPECT_EQ(owners.at("xy")->textId, "B");  // the later entry takes the phrase over
}

TEST_F(TextsTest, SortsByCharactersNotBytes) {
  // "ääää" has four characters but eight bytes in UTF-8, and "abcde" has five of each. Sorting by
  // bytes would put the umlauts first.
  writeSources(entry("A", {{"en", "", {"ääää", "abcde"}}}), "");
  ASSERT_TRUE(preparation_.readTexts(dir_ / "texts" / "DATA_MATH_TEXTS.xml"));
  std::vector<std::string> phrases;
  std::map<std::string, const Text*> owners;
  preparation_.genSortedPhrases(phrases, owners, "en");
  EXPECT_EQ(phrases, (std::vector<std::string>{"abcde", "ääää"}));
}

TEST_F(TextsTest, AnEntryWithoutIdGetsARandomOne) {
  // Covers both forms of a missing id: an empty element and no element at all.
  prepare(entry("", {{"en", "anonymous"}}) + "<t><en><text>no id</text></en></t>", "");
  const auto dict = dictionary("en");
  ASSERT_TRUE(dict);
  // Two entries in the dictionary mean that the two generated ids differ; equal ones would have
  // left a single key.
  ASSERT_EQ(dict->size(), 2u);
  // The keys are random and so is their order, so the texts are compared as a set.
  std::set<std::string> texts;
  for (const auto& [key, text] : *dict) {
    ASSERT_EQ(key.size(), 7u) << key;
    EXPECT_GE(std::stol(key), 1000000);
    EXPECT_LE(std::stol(key), 9999996);
    texts.insert(text);
  }
  EXPECT_EQ(texts, (std::set<std::string>{"anonymous", "no id"}));
}

TEST_F(TextsTest, OnlyTheFourLanguagesArePrepared) {
  prepare(entry("K", {{"en", "english"}, {"it", "italiano"}}), "");
  // setLangEntry adds to the preparation directly, without a source. The entry reaches the files
  // only through another saveTexts, and texts_ only through another load. The Italian text may be
  // set, but no file comes of it.
  preparation_.setLangEntry("it", "ciao", "EXTRA");
  preparation_.setLangEntry("en", "hello", "EXTRA");
  ASSERT_TRUE(preparation_.saveTexts(dir_ / "texts"));
  load("en");
  EXPECT_EQ(texts_.getText("EXTRA"), "hello");
  EXPECT_EQ(texts_.getText("K"), "english");
  EXPECT_FALSE(fs::exists(dir_ / "texts" / "FILE_IT_TEXTS.dict"));
  for (const char* lang : kLanguages) {
    EXPECT_TRUE(fs::exists(dir_ / "texts" / (dictionaryName(lang) + ".dict"))) << lang;
  }
}

TEST_F(TextsTest, MissingSourcesAndDictionaries) {
  // These checks have to run before prepare(), which writes the sources whose absence is tested
  // here.
  EXPECT_FALSE(preparation_.readTexts(dir_ / "texts" / "DATA_MATH_TEXTS.xml"));
  EXPECT_FALSE(preparation_.initTexts(dir_));
  EXPECT_FALSE(preparation_.saveTexts(dir_ / "missing" / "directory"));
  // A missing dictionary leaves none, even after another one was loaded.
  prepare(entry("K", {{"en", "english"}, {"de", "deutsch"}}), "");
  EXPECT_EQ(texts_.getText("K"), "english");
  // English is loaded at this point, so without the reset the lookup below would still give
  // "english" and hide the failed load.
  fs::remove(dir_ / "texts" / "FILE_DE_TEXTS.dict");
  load("de");
  EXPECT_EQ(texts_.getText("K"), "K");
}

TEST_F(TextsTest, ItemsAndDescription) {
  Text text;
  text.textId = "DEF_X";
  // The items are given in key order, the order in which description() prints them.
  text.langTexts["de"] = {{"phrases", "x###y"}, {"text", "Ein X."}, {"title", ""}};
  text.langTexts["en"] = {{"text", "An X."}};
  EXPECT_EQ(text.getItem("de", "phrases"), "x###y");
  // An empty item is still an item: getItem returns the empty string for it, and nullopt only if
  // the language or the item is absent. description() makes no such difference and leaves the
  // empty title out.
  EXPECT_EQ(text.getItem("de", "title"), "");
  EXPECT_EQ(text.getItem("en", "title"), std::nullopt);
  EXPECT_EQ(text.getItem("fr", "text"), std::nullopt);
  EXPECT_EQ(text.description(),
            "DEF_X\nde\n\tphrases: 'x###y'\n\ttext: 'Ein X.'\nen\n\ttext: 'An X.'\n");
}

// --- The shipped texts ---

TEST_F(TextsTest, TheBuiltDictionariesAreCurrent) {
  // Prepares the dictionaries again from the shipped sources and compares them byte for byte with
  // those of the build, so a source changed without building again is noticed. This also requires
  // that the same sources give the same bytes each time.
  ASSERT_TRUE(preparation_.initTexts(QUILLO_SOURCE_RESOURCES));
  ASSERT_TRUE(preparation_.saveTexts(dir_));
  for (const char* lang : kLanguages) {
    const std::string file = dictionaryName(lang) + ".dict";
    const fs::path built = fs::path(QUILLO_BUILD_RESOURCES) / "texts" / file;
    ASSERT_TRUE(fs::exists(built)) << built;
    EXPECT_EQ(readFile(dir_ / file), readFile(built)) << lang;
  }
}

TEST_F(TextsTest, EveryKeyHasATextInEveryLanguage) {
  // Empty in the first round, which has nothing to compare with. Each later language is compared
  // with the one before it, and that is enough to make all four key sets equal.
  std::optional<std::set<std::string>> keys;
  for (const char* lang : kLanguages) {
    const auto dict =
        IO::readDict(fs::path(QUILLO_BUILD_RESOURCES) / "texts" / (dictionaryName(lang) + ".dict"));
    ASSERT_TRUE(dict) << lang;
    // These are the keys of the program's own list. A key added there without a text in one of the
    // languages fails here, with the language and the key in the message.
    for (std::string_view key : kTextKeys) {
      const auto found = dict->find(std::string(key));
      ASSERT_NE(found, dict->end()) << lang << " " << key;
      EXPECT_FALSE(found->second.empty()) << lang << " " << key;
    }
    // Every entry is written in all four languages, and nothing of the
    // preparation is left behind.
    std::set<std::string> these;
    for (const auto& [key, text] : *dict) {
      these.insert(key);
      EXPECT_FALSE(text.empty()) << lang << " " << key;
      // "###" separates the phrases of an entry in its items, as in "x###y", and must not get into
      // a finished text.
      EXPECT_EQ(text.find("###"), std::string::npos) << lang << " " << key;
    }
    if (keys) {
      EXPECT_EQ(these, *keys) << lang;
    }
    keys = these;
  }
}

TEST_F(TextsTest, ShippedTextsLinkToDefinitions) {
  // Loads what the build produced and not a dictionary of the fixture, so the expected values
  // below have to follow changes of the shipped texts.
  texts_ = Texts::load("en", QUILLO_BUILD_RESOURCES).value_or(Texts());
  EXPECT_EQ(texts_.getText("ERROR_SQRT_UNDEF", true), "The " +
                                                          link("DEF_SQUARE_ROOT", "square root") +
                                                          " of a negative number is not "
                                                          "defined.");
  EXPECT_EQ(texts_.getText("ERROR_SQRT_UNDEF"),
            "The square root of a negative number is not defined.");
  const std::string square = texts_.getTextWikipedia("DEF_SQUARE_ROOT");
  // The name of the article is derived from its address and stands between the link tags, so
  // finding it there shows that both the address and the notice were shipped.
  EXPECT_NE(square.find(">Square root</a>"), std::string::npos) << square;
  texts_ = Texts::load("de", QUILLO_BUILD_RESOURCES).value_or(Texts());
  // The phrase is linked as one whole word to the German entry for linear systems, and the
  // sentence around it stays as it is.
  EXPECT_EQ(texts_.getText("PROBLEM_NO_LGS", true),
            "Dieses " + link("DEF_LINEAR_SYSTEM", "Gleichungssystem") + " ist nicht linear.");
}

}  // namespace
}  // namespace quillo

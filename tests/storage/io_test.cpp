// Tests of IO (the tag format and its files) and of Paths, which IO's files depend on.
#include "storage/io.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "storage/data_files.h"
#include "storage/paths.h"

namespace quillo {

// GoogleTest finds this function by argument-dependent lookup, so it has to stand in the namespace
// of Tag and not in the unnamed one below. Without it a failed comparison would print the bytes of
// a Tag.
void PrintTo(const Tag& tag, std::ostream* out) {
  *out << tag.description();
}

namespace {

namespace fs = std::filesystem;
using Contents = std::vector<std::string>;

// --- Writers ---

TEST(IOWriteTest, GenTag) {
  // The third argument is the indent and the fourth asks for a single line; without them the
  // element is on one line with no indent. In the three-line form only the tags are indented, so
  // the content 1 stands at the margin in "\t<a>\n1\n\t</a>".
  struct Case {
    std::string actual;
    std::string expected;
  };
  const Case cases[] = {
      {IO::genTag("a", "1"), "<a>1</a>"},
      {IO::genTag("a", ""), "<a></a>"},
      {IO::genTag("a", "<b>x</b>"), "<a><b>x</b></a>"},  // nothing is escaped
      {IO::genTag("a", "1", "\t", true), "\t<a>1</a>"},
      {IO::genTag("a", "1", "\t", false), "\t<a>\n1\n\t</a>"},
      {IO::genTag("a", "", "\t\t", false), "\t\t<a></a>"},  // empty content stays on one line
      {IO::genTag("a", "1", "", false), "<a>\n1\n</a>"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(IOWriteTest, GenTagList) {
  // Items are set one tab deeper than the list, so an indent of one tab gives items with two. A
  // list with no items still puts its closing tag on a line of its own.
  EXPECT_EQ(IO::genTagList("list", "item", {"1", "2"}, "\t"),
            "\t<list>\n\t\t<item>1</item>\n\t\t<item>2</item>\n\t</list>");
  EXPECT_EQ(IO::genTagList("list", "item", {"1"}, ""), "<list>\n\t<item>1</item>\n</list>");
  EXPECT_EQ(IO::genTagList("list", "item", {}, "\t"), "\t<list>\n\t</list>");
  // Empty contents keep their element, so the count survives a round trip.
  EXPECT_EQ(IO::genTagList("list", "item", {""}, ""), "<list>\n\t<item></item>\n</list>");
}

TEST(IOWriteTest, IndentString) {
  // Negative depths are accepted and give no tabs, just as zero does.
  const std::pair<int, std::string> cases[] = {
      {-3, ""}, {-1, ""}, {0, ""}, {1, "\t"}, {3, "\t\t\t"}};
  for (const auto& [n, expected] : cases) EXPECT_EQ(IO::indentString(n), expected) << n;
}

// --- Readers ---

struct ScanCase {
  std::string text;
  // Without a value every top-level element is wanted; with one, only the top-level elements of
  // that name.
  std::optional<std::string> filter;
  Contents expected;
};

// Picks the overload that takes a name or the one that does not, so a single table can cover both.
std::vector<std::string> contentsOf(const ScanCase& c) {
  return c.filter ? IO::readTagContents(c.text, *c.filter) : IO::readTagContents(c.text);
}

TEST(IOReadTest, ReadTagContents) {
  // The filter looks at the top level only: in <rec><x>1</x></rec> followed by <x>9</x>, asking
  // for x gives 9, because the inner x is passed over with its parent. A lone > inside content, as
  // in 1 > 0, is ordinary text.
  const ScanCase cases[] = {
      {"<a>1</a>\n<b>2</b>\n<a>3</a>", "a", {"1", "3"}},
      {"<a>1</a>\n<b>2</b>\n<a>3</a>", std::nullopt, {"1", "2", "3"}},
      {"<a>1</a>\n<b>2</b>\n<a>3</a>", "c", {}},
      // Nested elements stay in their parent and are not returned on their own.
      {"<rec><x>1</x><y>2</y></rec>\n<x>9</x>", std::nullopt, {"<x>1</x><y>2</y>", "9"}},
      {"<rec><x>1</x></rec>\n<x>9</x>", "x", {"9"}},
      // Content comes back verbatim, indentation included.
      {"<a>\n\t1\n</a>", std::nullopt, {"\n\t1\n"}},
      {"<a></a><a>ä</a>", "a", {"", "ä"}},
      // Text without "<" between elements is skipped.
      {"junk\n<a>1</a> more junk\t<b>2</b>tail", std::nullopt, {"1", "2"}},
      {"", std::nullopt, {}},
      {"no elements at all", std::nullopt, {}},
      {"<a>1 > 0</a>", std::nullopt, {"1 > 0"}},
  };
  for (const ScanCase& c : cases) {
    EXPECT_EQ(contentsOf(c), c.expected) << c.text << " filter " << c.filter.value_or("none");
  }
}

// The first malformed element ends the scan; what came before it is kept.
TEST(IOReadTest, MalformedTextEndsTheScan) {
  // The last row traces the rule: the outer a closes at the first </a> with <a>x as its content.
  // The second </a> then opens nothing and ends the scan, so b is not returned.
  const ScanCase cases[] = {
      {"<a", std::nullopt, {}},
      {"<", std::nullopt, {}},
      {"<a>1", std::nullopt, {}},
      {"<a>1</b>", std::nullopt, {}},
      {"<a>1</a>\n<b>2", std::nullopt, {"1"}},
      {"<a>1</a>\n<b", std::nullopt, {"1"}},
      {"</a>", std::nullopt, {}},
      {"<a>1</a>", "", {}},
      {"<>x</>", std::nullopt, {"x"}},
      // A stray "<" between elements starts an element that never closes.
      {"<a>1</a> 1 < 2 <b>2</b>", std::nullopt, {"1"}},
      // A name nested in itself ends at the inner closing tag.
      {"<a><a>x</a></a><b>2</b>", std::nullopt, {"<a>x"}},
  };
  for (const ScanCase& c : cases) EXPECT_EQ(contentsOf(c), c.expected) << c.text;
}

TEST(IOReadTest, ReadTagsGivesNamesAndContents) {
  // The nested c stays as text inside the content of b; a caller that wants it has to read that
  // content again.
  EXPECT_EQ(IO::readTags("<a>1</a>\n<b><c>2</c></b>"),
            (std::vector<Tag>{{"a", "1"}, {"b", "<c>2</c>"}}));
  // Elements of the same name stay separate and keep their order in the text.
  EXPECT_EQ(IO::readTags("<a>1</a>\n<b>2</b>\n<a>3</a>", "a"),
            (std::vector<Tag>{{"a", "1"}, {"a", "3"}}));
}

TEST(IOReadTest, ReadTag) {
  struct Case {
    std::string text;
    std::string name;
    // A nullopt means that the element is missing or not closed, which a caller can tell from an
    // element that has no content.
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"<a>1</a><b>2</b>", "b", "2"},
      {"<a>1</a><a>2</a>", "a", "1"},
      {"<rec><x>1</x></rec>", "x", "1"},  // at any depth, unlike readTags
      {"<a></a>", "a", ""},
      {"<a>1</a>", "b", std::nullopt},
      {"<a>1", "a", std::nullopt},
      {"</a><a>", "a", std::nullopt},  // the closing tag must follow the opening one
      {"", "a", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(IO::readTag(c.text, c.name), c.expected) << c.text;
}

TEST(IOReadTest, GetContent) {
  // The name a occurs twice, and the first one wins, giving 1 and not 3. A name that is not there
  // gives an empty string, so unlike with readTag the caller cannot tell it from an element
  // without content.
  const std::vector<Tag> tags = {{"a", "1"}, {"b", "2"}, {"a", "3"}};
  EXPECT_EQ(IO::getContent(tags, "a"), "1");
  EXPECT_EQ(IO::getContent(tags, "b"), "2");
  EXPECT_EQ(IO::getContent(tags, "c"), "");
  EXPECT_EQ(IO::getContent({}, "a"), "");
}

TEST(IOReadTest, GetContentOfList) {
  // With an item name, the contents of the list's children are joined by ###. The separator stands
  // between items, so three items have two of them, and it is kept beside an empty item: an empty
  // one and x give ###x.
  struct Case {
    std::vector<Tag> tags;
    std::string expected;
  };
  const Case cases[] = {
      {{{"list", "\n\t<item>1</item>\n\t<item>2</item>\n\t<item>3</item>\n"}}, "1###2###3"},
      {{{"list", "<other>1</other>"}}, ""},
      {{{"list", ""}}, ""},
      {{{"other", "<item>1</item>"}}, ""},
      {{}, ""},
      {{{"list", "<item></item><item>x</item>"}}, "###x"},
      // Only the list's own children, and only the first list.
      {{{"list", "<item>1</item><group><item>x</item></group><item>2</item>"}}, "1###2"},
      {{{"list", "<item>1</item>"}, {"list", "<item>2</item>"}}, "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(IO::getContent(c.tags, "list", "item"), c.expected);
}

TEST(IOReadTest, WrittenListReadsBack) {
  // The writers add no line break after an element, so the caller puts one between the name and
  // the list.
  const std::string text = IO::genTag("name", "doc", IO::indentString(1), true) + "\n" +
                           IO::genTagList("list", "item", {"1", "x y", ""}, IO::indentString(1));
  const std::vector<Tag> tags = IO::readTags(text);
  EXPECT_EQ(IO::getContent(tags, "name"), "doc");
  // The trailing ### stands for the third item, which is empty; without it the list would seem to
  // have two items.
  EXPECT_EQ(IO::getContent(tags, "list", "item"), "1###x y###");
}

// Random documents made by the writers read back element by element.
TEST(IOReadTest, RandomDocumentsRoundTrip) {
  // The fixed seed makes the generator repeat its numbers, so a failing document comes up again in
  // the next run.
  std::mt19937 random(7);
  const std::string names[] = {"a", "b", "item", "x1"};
  // There is no < among the letters, because genTag escapes nothing and a raw < in the content
  // would be read as markup. The characters > and / are harmless there and are included on
  // purpose.
  const std::string_view letters = "xy1 \n\t>/#";
  // Gives a value from 0 to n - 1. Here n must be at least 1, since n - 1 would wrap around for 0.
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  for (int round = 0; round < 300; ++round) {
    std::vector<Tag> expected;
    std::string text;
    // The count is drawn once, from 0 to 5, so some rounds test a document with no elements.
    for (size_t count = pick(6); count > 0; --count) {
      std::string content;
      for (size_t length = pick(8); length > 0; --length) content += letters[pick(letters.size())];
      // About one content in three is wrapped in a nested element. Its name is not in the names
      // list, because an element nested in one of the same name would end at the inner closing
      // tag.
      if (pick(3) == 0) content = IO::genTag("child", content);
      const std::string& name = names[pick(std::size(names))];
      // The tabs before an element and the line break after it lie between elements, so the reader
      // has to skip them and return none of them as content.
      text += IO::genTag(name, content, IO::indentString(static_cast<int>(pick(3))), true) + "\n";
      expected.push_back({name, content});
    }
    ASSERT_EQ(IO::readTags(text), expected) << text;
  }
}

// Whatever the text, the scan ends, and each result is an element that occurs in the text.
TEST(IOReadTest, RandomGarbageTerminates) {
  std::mt19937 random(11);
  // Four of the seven characters are markup or a letter often used as a name, so short random
  // texts often come close to being elements.
  const std::string_view letters = "<>/ab1\n";
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const size_t length = std::uniform_int_distribution<size_t>(0, 24)(random);
    for (size_t i = 0; i < length; ++i) {
      text += letters[std::uniform_int_distribution<size_t>(0, letters.size() - 1)(random)];
    }
    for (const Tag& tag : IO::readTags(text)) {
      // Writing a result back must give a piece of the text, so a reader that trimmed, joined or
      // invented a name or content would fail here.
      ASSERT_NE(text.find(IO::genTag(tag.name, tag.content)), std::string::npos) << text;
    }
    // The result is not looked at, since the point is that the call returns for such text.
    IO::readTag(text, "a");
  }
}

// --- Files ---

::testing::AssertionResult contains(std::string_view text, std::string_view part) {
  if (text.find(part) != std::string_view::npos) return ::testing::AssertionSuccess();
  // The result keeps its own copy of the message, so it stays valid after the strings behind the
  // two views are gone.
  return ::testing::AssertionFailure() << "\"" << part << "\" not in \"" << text << "\"";
}

void writeFile(const fs::path& path, const std::string& text) {
  // The temporary stream closes the file at the end of the statement, so the text is on disk
  // before the code under test reads it.
  std::ofstream(path, std::ios::binary) << text;
}

std::optional<std::string> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing file gives nullopt, so comparing it with a text fails instead of passing for an
  // empty file.
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A fresh directory per test; no log directory is left set afterwards.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quillo-io-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // Tests compare paths below root_ with paths the code returns, and path equality goes by the
    // written elements, so the root is put into normal form first.
    root_ = fs::path(pattern).lexically_normal();
  }
  void TearDown() override {
    // The log directory is set by a static call and would outlive the fixture. It is unset before
    // the directory it may point to is removed.
    IO::setLogDirectory(std::nullopt);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path root_;
};

// The entries of a folder, sorted.
Contents names(const fs::path& dir) {
  Contents found;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    found.push_back(entry.path().filename().string());
  }
  // The iterator's order is unspecified. Sorting lets tests compare the whole listing, so that a
  // temporary file left behind also fails them.
  std::sort(found.begin(), found.end());
  return found;
}

class IOFileTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    docs_ = root_ / "docs";  // not there yet: created on first use
    resources_ = root_ / "resources";
    fs::create_directory(resources_);
    files_ = DataFiles({docs_, resources_});
    // The log shares the documents directory, so quillo.log appears in names(docs_) after a logged
    // failure, provided the directory exists.
    IO::setLogDirectory(docs_);
  }
  fs::path docs_;
  fs::path resources_;
  DataFiles files_;
};

TEST_F(IOFileTest, StoreAndLoadPersistent) {
  const std::string first = "<name>Größe</name>\n<list>\n\t<item>1</item>\n</list>";
  ASSERT_TRUE(files_.storePersistent("MODELS", first));
  EXPECT_EQ(readFile(docs_ / "MODELS.xml"), first);
  EXPECT_EQ(files_.loadPersistent("MODELS"), first);

  ASSERT_TRUE(files_.storePersistent("MODELS", "<a>2</a>"));
  EXPECT_EQ(files_.loadPersistent("MODELS"), "<a>2</a>");
  EXPECT_EQ(readFile(docs_ / "MODELS.xml.bak"), first);
  // The complete listing shows that two stores leave just the file and its backup, with no
  // temporary file.
  EXPECT_EQ(names(docs_), (Contents{"MODELS.xml", "MODELS.xml.bak"}));

  ASSERT_TRUE(files_.storePersistent("MODELS", ""));
  EXPECT_EQ(files_.loadPersistent("MODELS"), "");
}

TEST_F(IOFileTest, LoadPersistentWithoutReadableTextIsNone) {
  EXPECT_EQ(files_.loadPersistent("MISSING"), std::nullopt);
  // The name exists here but belongs to a directory, which also counts as having no text to load.
  fs::create_directories(docs_ / "FOLDER.xml");
  EXPECT_EQ(files_.loadPersistent("FOLDER"), std::nullopt);
  // The literal is split because a hex escape takes in every hex digit that follows: written in
  // one piece, \xdf and the e would be read as a single escape. The bytes f6 and df do not form
  // valid UTF-8 here.
  writeFile(docs_ / "LATIN1.xml",
            "<a>Gr\xf6\xdf"
            "e</a>");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(files_.loadPersistent("LATIN1"), std::nullopt);
  ::testing::internal::GetCapturedStderr();
}

// A write that fails midway, as on a full disk: a file size limit binds root too. The old file
// must survive, the temporary file must go and the failure must be logged.
TEST_F(IOFileTest, FailedStoreKeepsOldFile) {
  struct Case {
    std::string extension;
    // Held as a function so that the store runs in the child process, after the size limit has
    // been set there.
    std::function<bool()> store;
  };
  // At 64 KiB this is far above the limit of 1024 bytes, so the write fails after it has begun.
  const std::string big(64 * 1024, 'n');
  const Case cases[] = {
      {"xml", [&] { return files_.storePersistent("MODELS", big); }},
      {"dict",
       [&] {
         return files_.storeDict({{"key", big}}, "MODELS");
       }},
  };
  fs::create_directories(docs_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    const fs::path target = docs_ / ("MODELS." + c.extension);
    writeFile(target, "old");
    // The log of the round before would already contain the expected words, so each round starts
    // without one.
    fs::remove(docs_ / "quillo.log");
    // The limit goes into a child because a lowered hard limit cannot be raised again without
    // privileges, and it would hit every later test in this process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Crossing the limit raises SIGXFSZ, which ends the process by default. With the signal
      // ignored, the write returns an error that the code can handle.
      signal(SIGXFSZ, SIG_IGN);
      // The limit holds for each file the child writes, so the log entry has to fit into 1024
      // bytes too.
      const rlimit limit{1024, 1024};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
      // The expected message would clutter the test output; the log file still receives it and is
      // checked below.
      freopen("/dev/null", "w", stderr);
      // Leaving by _exit runs no exit handlers and flushes no buffers copied from the parent, so
      // output is not written twice. The status is 0 when the store fails, as it should here.
      _exit(c.store() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: stored, 3: no limit";
    EXPECT_EQ(readFile(target), "old");
    // Only the documents file keeps a backup.
    Contents expected{"MODELS." + c.extension, "quillo.log"};
    // The backup is made before the new text is written, so it is there although the store failed.
    // Inserting it at index 1 keeps the expected list sorted.
    if (c.extension == "xml") expected.insert(expected.begin() + 1, "MODELS.xml.bak");
    EXPECT_EQ(names(docs_), expected);
    EXPECT_TRUE(contains(readFile(docs_ / "quillo.log").value_or(""), "cannot write"));
    // Both files go before the next round, because that round compares the whole directory again.
    fs::remove(target);
    fs::remove(docs_ / "MODELS.xml.bak");
  }
}

TEST_F(IOFileTest, FailedReplaceRemovesTemporaryFile) {
  // A directory at the target lets the temporary file be written but makes the final replacement
  // fail, so the failure comes at the last step.
  fs::create_directories(docs_ / "MODELS.xml" / "inside");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(files_.storePersistent("MODELS", "new"));
  EXPECT_TRUE(contains(::testing::internal::GetCapturedStderr(), "MODELS.xml"));
  EXPECT_TRUE(fs::is_directory(docs_ / "MODELS.xml" / "inside"));
  // The listing has neither a temporary file nor a backup, and the log is there because docs_
  // exists.
  EXPECT_EQ(names(docs_), (Contents{"MODELS.xml", "quillo.log"}));
}

TEST_F(IOFileTest, NoDocumentsDirectory) {
  writeFile(root_ / "file", "");
  // The parent is an ordinary file, so the directory cannot be created, whatever rights the user
  // has.
  files_ = DataFiles({root_ / "file" / "docs", resources_});
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(files_.storePersistent("MODELS", "x"));
  EXPECT_FALSE(files_.storeDict({{"a", "b"}}, "de"));
  EXPECT_EQ(files_.loadPersistent("MODELS"), std::nullopt);
  // The log directory is still docs_, which nothing has created in this test, so the entry reaches
  // stderr only.
  IO::assertTrue(false, "still running");
  EXPECT_TRUE(contains(::testing::internal::GetCapturedStderr(), "still running"));
}

TEST_F(IOFileTest, StoreDictAndLoadItAsResource) {
  // The quotes, line break, tab and tags check that what the writer escapes is restored on
  // loading.
  const std::map<std::string, std::string> dict = {
      {"GUI_Add", "Hinzufügen"}, {"quote", "say \"hi\"\n\tand <b>x</b>"}, {"", ""}};
  ASSERT_TRUE(files_.storeDict(dict, "de"));
  EXPECT_EQ(names(docs_), Contents{"de.dict"});
  // Stored dictionaries go to the documents but are loaded from the resources, so a second object
  // takes docs_ as its resource directory.
  const DataFiles asResources({std::nullopt, docs_});
  EXPECT_EQ(asResources.loadDictFromBundle("de"), dict);
  EXPECT_EQ(asResources.loadDictFromBundle("en"), std::nullopt);
}

TEST_F(IOFileTest, StoreDictRejectsTextThatIsNotUtf8) {
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(files_.storeDict({{"key",
                                  "Gr\xf6\xdf"
                                  "e"}},
                                "de"));
  // The bytes c0 af are an overlong form of the slash, which UTF-8 forbids. They stand in the key,
  // so keys are checked as well as values.
  EXPECT_FALSE(files_.storeDict({{"\xc0\xaf", "overlong"}}, "de"));
  ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(fs::exists(docs_ / "de.dict"));
}

TEST_F(IOFileTest, MalformedDictResourceIsNone) {
  // A dictionary has to be one JSON object whose values are all strings. One wrong value rejects
  // the whole text: with "c" set to null, the good entry "a" is not returned either.
  const std::string texts[] = {"",
                               "{",
                               "[\"a\", \"b\"]",
                               "\"text\"",
                               "{\"a\": 1}",
                               "{\"a\": \"b\", \"c\": null}",
                               "{\"a\": {\"b\": \"c\"}}"};
  for (const std::string& text : texts) {
    writeFile(resources_ / "bad.dict", text);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(files_.loadDictFromBundle("bad"), std::nullopt) << text;
    ::testing::internal::GetCapturedStderr();
  }
  writeFile(resources_ / "good.dict", "{\"a\": \"b\", \"\\u00e4\": \"\\n\"}");
  EXPECT_EQ(files_.loadDictFromBundle("good"),
            (std::map<std::string, std::string>{{"a", "b"}, {"ä", "\n"}}));
}

TEST_F(IOFileTest, Resources) {
  writeFile(resources_ / "EXERCISES.xml", "<a>1</a>");
  writeFile(resources_ / "texts.txt", "one\ntwo");
  // The extension can be given on its own or as part of the name. If there is no such file the
  // path comes back empty, as the request for texts.xml shows.
  EXPECT_EQ(files_.getFile("texts", "txt"), (resources_ / "texts.txt").string());
  EXPECT_EQ(files_.getFile("texts.txt", ""), (resources_ / "texts.txt").string());
  EXPECT_EQ(files_.getFile("texts", "xml"), "");
  EXPECT_EQ(files_.loadFile("EXERCISES"), "<a>1</a>");
  // loadFile looks for .xml and loadTextFile for .txt, so neither finds the file of the other.
  EXPECT_EQ(files_.loadFile("texts"), std::nullopt);
  EXPECT_EQ(files_.loadTextFile("texts"), "one\ntwo");
  EXPECT_EQ(files_.loadTextFile("EXERCISES"), std::nullopt);
}

TEST_F(IOFileTest, ReadParts) {
  struct Case {
    std::string text;
    std::string separator;
    Contents expected;
  };
  // Separators are matched from left to right without overlap: aaaa split at aa has matches at 0
  // and 2, which leaves three empty parts. A separator at either end likewise gives an empty part
  // there.
  const Case cases[] = {
      {"a###b###c", "###", {"a", "b", "c"}},
      {"###a###", "###", {"", "a", ""}},
      {"a", "###", {"a"}},
      {"", "###", {""}},
      {"a\n\nb", "\n", {"a", "", "b"}},
      {"aaaa", "aa", {"", "", ""}},
      {"a#b", "", {"a#b"}},
  };
  for (const Case& c : cases) {
    writeFile(resources_ / "parts.txt", c.text);
    // The extension argument is ignored: parts always come from the .txt resource.
    EXPECT_EQ(files_.readParts("parts", "xml", c.separator), c.expected) << c.text;
  }
  // A missing resource gives no parts at all, whereas an empty one gives a single empty part.
  EXPECT_EQ(files_.readParts("missing", "txt", "#"), Contents{});
}

TEST_F(IOFileTest, AssertTrueLogsAndContinues) {
  // The log does not create its directory, so without this line the file compared at the end would
  // not exist.
  fs::create_directories(docs_);
  ::testing::internal::CaptureStderr();
  IO::assertTrue(true, "quiet");
  IO::assertTrue(false, "first");
  IO::assertTrue(1 + 1 == 3, "second");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "\nA S S E R T:\n\nfirst\n\nA S S E R T:\n\nsecond\n");
  // The second entry is appended to the first, and the file holds the same text that went to
  // stderr.
  EXPECT_EQ(readFile(docs_ / "quillo.log"), "\nA S S E R T:\n\nfirst\n\nA S S E R T:\n\nsecond\n");
}

TEST_F(IOFileTest, TheLogMovesAsideAtOneMebibyte) {
  fs::create_directories(docs_);
  // This is 1048572 bytes, four short of the limit, so the next entry cannot fit. The old log
  // moves to quillo.log.1 unchanged, and both new entries go into a fresh file.
  const std::string full((1 << 20) - 4, 'o');
  writeFile(docs_ / "quillo.log", full);
  ::testing::internal::CaptureStderr();
  IO::assertTrue(false, "next");
  IO::assertTrue(false, "then");
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(readFile(docs_ / "quillo.log.1"), full);
  EXPECT_EQ(readFile(docs_ / "quillo.log"), "\nA S S E R T:\n\nnext\n\nA S S E R T:\n\nthen\n");
}

TEST_F(IOFileTest, AssertTrueThatHoldsWritesNothing) {
  ::testing::internal::CaptureStderr();
  IO::assertTrue(true, "quiet");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(fs::exists(docs_ / "quillo.log"));
}

// The log never makes its directory, and without one only stderr has the entry.
TEST_F(IOFileTest, TheLogWritesNoFileWithoutItsDirectory) {
  ::testing::internal::CaptureStderr();
  IO::assertTrue(false, "nowhere yet");
  // The setting is removed before the directory is created, so the two entries cover separate
  // cases: a directory that is set but missing, and one that exists but is not set.
  IO::setLogDirectory(std::nullopt);
  fs::create_directories(docs_);
  IO::assertTrue(false, "no directory set");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "\nA S S E R T:\n\nnowhere yet\n\nA S S E R T:\n\nno directory set\n");
  EXPECT_EQ(names(docs_), Contents{});
}

// --- Paths ---

// Sets the variables the resolution reads, and restores them afterwards.
class PathsTest : public TempDirTest {
 protected:
  // saved_ holds the old values in this same order, and TearDown pairs the two by index.
  static constexpr const char* kVariables[] = {"QUILLO_DATA_DIR", "XDG_DATA_HOME", "HOME",
                                               "QUILLO_RESOURCE_DIR"};
  void SetUp() override {
    TempDirTest::SetUp();
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      // The value is copied before unsetenv, which may invalidate the pointer from getenv. A
      // variable that was unset is saved as nullopt, so it is removed again afterwards and not set
      // to an empty value.
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (size_t i = 0; i < std::size(kVariables); ++i) {
      if (saved_[i]) {
        setenv(kVariables[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kVariables[i]);
      }
    }
    TempDirTest::TearDown();
  }
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(PathsTest, DocumentsDirectoryFromEnvironment) {
  // The candidates are tried in the order of the fields: data is used as it stands, xdg gets
  // quillo added and home gets .local/share/quillo. With none of them there is no documents
  // directory.
  struct Case {
    std::optional<std::string> data, xdg, home;  // values below the temporary root
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"d/q", "x", "h", "d/q"},
      {std::nullopt, "x", "h", "x/quillo"},
      {"", "x", "h", "x/quillo"},  // empty counts as unset
      {std::nullopt, std::nullopt, "h", "h/.local/share/quillo"},
      {std::nullopt, "", "h", "h/.local/share/quillo"},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    auto set = [&](const char* name, const std::optional<std::string>& value) {
      if (!value) {
        unsetenv(name);
      } else {
        // Values are placed below root_, which makes them absolute and keeps created directories
        // inside the test's own. The temporary path lives until setenv has copied its text.
        setenv(name, value->empty() ? "" : (root_ / *value).c_str(), 1);
      }
    };
    set("QUILLO_DATA_DIR", c.data);
    set("XDG_DATA_HOME", c.xdg);
    set("HOME", c.home);
    // The environment is read by locateDataDirectories, so it has to be called again after the
    // variables of each case are set.
    const DataFiles files(locateDataDirectories());
    const std::optional<fs::path> dir = files.documentsDirectory();
    const std::string label = c.expected.value_or("none");
    if (!c.expected) {
      EXPECT_EQ(dir, std::nullopt) << label;
      continue;
    }
    EXPECT_EQ(dir, root_ / *c.expected) << label;
    EXPECT_TRUE(fs::is_directory(root_ / *c.expected)) << label;  // created with its parents
  }
}

TEST_F(PathsTest, RelativeXdgDataHomeIsIgnored) {
  setenv("XDG_DATA_HOME", "relative/data", 1);
  setenv("HOME", root_.c_str(), 1);
  // The relative value is passed over and the search goes on to HOME, as if XDG_DATA_HOME were
  // unset.
  EXPECT_EQ(locateDataDirectories().documents, root_ / ".local/share/quillo");
}

TEST_F(PathsTest, DataDirWinsAndIsMadeOnFirstUse) {
  setenv("QUILLO_DATA_DIR", (root_ / "env").c_str(), 1);
  EXPECT_EQ(locateDataDirectories().documents, root_ / "env");
  // A path given as an argument wins over the variable. Locating it only works out the path;
  // documentsDirectory() is what creates it, as the checks before and after that call show.
  const DataFiles files(locateDataDirectories(root_ / "first"));
  EXPECT_EQ(files.directories().documents, root_ / "first");
  EXPECT_FALSE(fs::exists(root_ / "first"));
  EXPECT_EQ(files.documentsDirectory(), root_ / "first");
  EXPECT_TRUE(fs::is_directory(root_ / "first"));
  EXPECT_FALSE(fs::exists(root_ / "env"));
  // Absolute, so that a later change of the working directory does not move the files.
  EXPECT_EQ(locateDataDirectories(fs::path("relative") / ".." / "data").documents,
            fs::current_path() / "data");
}

TEST_F(PathsTest, DocumentsDirectoryThatCannotBeCreatedIsNone) {
  writeFile(root_ / "file", "");
  // HOME offers a place that would work, so falling back to it would leave a .local directory,
  // which the last check looks for.
  setenv("HOME", root_.c_str(), 1);
  EXPECT_EQ(DataFiles(locateDataDirectories(root_ / "file" / "docs")).documentsDirectory(),
            std::nullopt);
  // Here the path itself is an ordinary file, while in the case above a file stands where its
  // parent should be.
  EXPECT_EQ(DataFiles(locateDataDirectories(root_ / "file")).documentsDirectory(), std::nullopt);
  EXPECT_FALSE(fs::exists(root_ / ".local")) << "no other candidate is tried";
}

TEST_F(PathsTest, ResourceDirectory) {
  setenv("QUILLO_RESOURCE_DIR", (root_ / "env").c_str(), 1);
  EXPECT_EQ(locateDataDirectories().resources, root_ / "env");
  EXPECT_EQ(locateDataDirectories(std::nullopt, root_ / "override").resources, root_ / "override");
  // The directory does not exist yet and its path is returned all the same, so a caller cannot
  // take the path as proof that it is there.
  EXPECT_EQ(DataFiles(locateDataDirectories()).resourceDirectory(), root_ / "env");
  fs::create_directories(root_ / "env");
  writeFile(root_ / "env" / "parts.txt", "a#b");
  EXPECT_EQ(DataFiles(locateDataDirectories()).readParts("parts", "txt", "#"),
            (Contents{"a", "b"}));
}

}  // namespace
}  // namespace quillo

// Tests of the documents held by World: the list and the current document,
// the input line, the stored documents and the delayed save, links, mails,
// the definitions history and the unknown of the current document.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "app/app_settings.h"
#include "app/app_state.h"
#include "app/world.h"
#include "base/text_utils.h"
#include "engine/rules/model.h"
#include "engine/term/depth.h"
#include "storage/file_calls.h"
#include "storage/io.h"
#include "storage/texts.h"
#include "tests/engine/term/term_dump.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;
using testing::read;
using SteadyClock = std::chrono::steady_clock;

// "" is a document whose input is a wildcard.
ModelPtr doc(std::string_view input) {
  // The view is copied into a string because it need not end in a zero byte, which c_str() must
  // provide. The document returned is not yet in World's list; the caller adds it or just compares
  // with it.
  return Model::initModel(World::engine(),
                          input.empty() ? Term::initWildcard() : read(std::string(input).c_str()));
}

// Joins the members of the document's top term with "; " and writes a wildcard as "_", so a line
// holding a and then an empty line reads "a; _". The expected values in the cases below are
// written in this form.
std::string members(const Model& m) {
  std::string out;
  for (const TermPtr& member : m.term->_operands) {
    if (!out.empty()) out += "; ";
    out += member->isWildcard() ? std::string("_") : member->termToText();
  }
  return out;
}

// One entry per document, in list order.
std::vector<std::string> documents() {
  std::vector<std::string> out;
  for (const ModelPtr& m : World::getModels()) out.push_back(members(*m));
  return out;
}

// A fresh World whose documents live in an empty directory and have been
// read, so that every change is stored; screens count what they are asked.
class WorkspaceTest : public ::testing::Test {
 protected:
  // mkdtemp puts the name it chose into the array it is given, so the pattern has to be a writable
  // array and dir_ is taken from it only after the call.
  void SetUp() override {
    char pattern[] = "/tmp/quillo-workspace-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fresh();
  }

  // A fresh start of the process on the same documents directory.
  void restart() {
    // Drops what is in memory but leaves the files, then points World at dir_ again; the resource
    // directory is the one found after the reset. Nothing has been read yet and no test clock is
    // set here: a test calls loadModels itself, and fresh sets the clock.
    resetForTests();
    appState().files = DataFiles({dir_, appState().files.resourceDirectory()});
  }

  // No documents, none stored, and the stored ones read.
  void fresh() {
    restart();
    // The file goes before loadModels, so that an empty list is read. The reading can't be left
    // out even so, as changes are not stored until it has happened.
    fs::remove(dir_ / "MODELS.xml");
    World::loadModels();
    // Time stands still until advance moves now_. fresh does not set now_ back, so time runs on
    // from one case of a table to the next.
    World::setClock([this] { return now_; });
  }

  // The reset comes first, while the fixture the callbacks point into still exists. The error code
  // keeps remove_all from throwing when a file can't be removed.
  void TearDown() override {
    resetForTests();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Replaces the screens with ones that write into the fixture. The counters are not set to zero
  // here, so a test that made changes before has to remember the old value or clear it.
  void setCountingScreens() {
    Screens screens;
    screens.refreshPage = [this] { ++pages_; };
    screens.refreshInputLine = [this] { ++inputLines_; };
    screens.hideKeyboard = [this] { keyboard_ = "hidden"; };
    screens.showKeyboard = [this] { keyboard_ = "shown"; };
    screens.showNotice = [this](const std::string& key, const std::string& link) {
      notices_.push_back(key + " " + link);
    };
    screens.openUrl = [this](const std::string& url) { opened_.push_back(url); };
    World::setScreens(std::move(screens));
  }

  // Adds in the order given, so the last input ends up as the current document.
  void fill(const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs) World::addModel(doc(input));
  }

  // No value means that the file can't be opened, which keeps a missing file apart from an empty
  // one, whose result is "".
  std::optional<std::string> storedModels() const {
    std::ifstream in(dir_ / "MODELS.xml");
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The seconds may be fractions; duration_cast cuts off what is smaller than a tick of the clock.
  void advance(double seconds) {
    now_ +=
        std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds));
  }

  fs::path dir_;
  SteadyClock::time_point now_{};
  int pages_ = 0;
  int inputLines_ = 0;
  // Empty until a screen is asked to show or hide the keyboard, which tells "not asked" from
  // "hidden".
  std::string keyboard_;
  // One entry per notice: its key, a space and its link.
  std::vector<std::string> notices_;
  std::vector<std::string> opened_;
};

// --- The list ---------------------------------------------------------------

TEST_F(WorkspaceTest, ListOperations) {
  // before is filled with "" for an empty document, while after names it "_". An operation without
  // a result of its own uses the comma operator to return true.
  struct Case {
    const char* name;
    std::vector<std::string> before;
    std::function<bool()> operation;
    bool accepted;
    std::vector<std::string> after;
  };
  // Selecting moves a document to the end, where the current one is: index 0 of a, b, c gives b,
  // c, a. An empty document is dropped only when it was the last: a, b, "" with index 0 gives b,
  // a, but an empty one at the front stays.
  const std::vector<Case> cases = {
      {"add appends",
       {"a", "b"},
       [] { return World::addModel(doc("c")), true; },
       true,
       {"a", "b", "c"}},
      {"insert at the front",
       {"a", "b"},
       [] { return World::insertModel(doc("c"), 0); },
       true,
       {"c", "a", "b"}},
      {"insert at the end",
       {"a", "b"},
       [] { return World::insertModel(doc("c"), 2); },
       true,
       {"a", "b", "c"}},
      {"insert past the end",
       {"a", "b"},
       [] { return World::insertModel(doc("c"), 3); },
       false,
       {"a", "b"}},
      {"delete in the middle",
       {"a", "b", "c"},
       [] { return World::deleteModelAtIndex(1); },
       true,
       {"a", "c"}},
      {"delete out of range",
       {"a", "b"},
       [] { return World::deleteModelAtIndex(2); },
       false,
       {"a", "b"}},
      {"delete negative",
       {"a", "b"},
       [] { return World::deleteModelAtIndex(-1); },
       false,
       {"a", "b"}},
      {"delete the last", {"a", "b"}, [] { return World::deleteLastModel(); }, true, {"a"}},
      // The workspace is never without a current document.
      {"delete the only one", {"a"}, [] { return World::deleteLastModel(); }, true, {"_"}},
      {"select the first",
       {"a", "b", "c"},
       [] { return World::selectModelById(0); },
       true,
       {"b", "c", "a"}},
      {"select drops an empty last",
       {"a", "b", ""},
       [] { return World::selectModelById(0); },
       true,
       {"b", "a"}},
      {"select keeps an empty one elsewhere",
       {"", "b", "c"},
       [] { return World::selectModelById(2); },
       true,
       {"_", "b", "c"}},
      {"select out of range",
       {"a", "b"},
       [] { return World::selectModelById(2); },
       false,
       {"a", "b"}},
      {"delete empty ones but the last",
       {"", "a", "", "b", ""},
       [] { return World::deleteEmptyModels(), true; },
       true,
       {"a", "b", "_"}},
      {"delete empty ones, a single one stays",
       {""},
       [] { return World::deleteEmptyModels(), true; },
       true,
       {"_"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // World is shared by the whole process, so each case starts from an empty list and an empty
    // store.
    fresh();
    fill(c.before);
    EXPECT_EQ(c.operation(), c.accepted);
    EXPECT_EQ(documents(), c.after);
    // The line is the first one after a refused operation too.
    EXPECT_EQ(World::getTermIndex(), 0);
    // Every change of the list is stored at once.
    restart();
    // Read back from the file, the list must be the expected one without its empty documents: _,
    // b, c comes back as b, c. For a refused operation this shows that the stored list did not
    // change either.
    World::loadModels();
    std::vector<std::string> nonEmpty;
    for (const std::string& m : c.after)
      if (m != "_") nonEmpty.push_back(m);
    EXPECT_EQ(documents(), nonEmpty);
  }
}

// Asking for the current document creates one when the list is empty. The second call must return
// the same object and not add another.
TEST_F(WorkspaceTest, GetModelOnAnEmptyListAddsAndStoresAWildcardDocument) {
  ASSERT_FALSE(storedModels());
  Model& current = World::getModel();
  EXPECT_TRUE(current.isEmpty());
  EXPECT_EQ(World::getModels().size(), 1u);
  EXPECT_EQ(&World::getModel(), &current);
  // Not written, but the file is never empty: one of no bytes is a damaged one.
  EXPECT_EQ(storedModels(), "\n");
}

// The file's text stands for documents not read yet. After restart without loadModels, adding a
// document must not write over them, and a direct storeModels is refused with false.
TEST_F(WorkspaceTest, NothingIsStoredBeforeTheDocumentsWereRead) {
  std::ofstream(dir_ / "MODELS.xml") << "kept";
  restart();
  World::addModel(doc("a"));
  EXPECT_FALSE(World::storeModels());
  EXPECT_EQ(storedModels(), "kept");
}

// After the reset the mode is 0: adding a document refreshes the input line but not the page. In
// mode 1 the same call refreshes both, hence 1 and 2 at the end.
TEST_F(WorkspaceTest, ListChangesRefreshInCalculatorModeOnly) {
  setCountingScreens();
  World::addModel(doc("a"));
  EXPECT_EQ(pages_, 0);
  EXPECT_EQ(inputLines_, 1);
  World::setAppModus(1);
  World::addModel(doc("b"));
  EXPECT_EQ(pages_, 1);
  EXPECT_EQ(inputLines_, 2);
}

// Starts in mode 2, so the mode 1 found afterwards was set by showing the solution. The page may
// be refreshed more than once on the way, so only a lower bound is checked.
TEST_F(WorkspaceTest, TutorSolutionBecomesTheCurrentDocumentInCalculatorMode) {
  setCountingScreens();
  World::setAppModus(2);
  World::TutorShowSolution(read("2+3"));
  EXPECT_EQ(World::getAppModus(), 1);
  EXPECT_EQ(documents(), std::vector<std::string>{"2+3"});
  EXPECT_GE(pages_, 1);
}

// --- The current line ---------------------------------------------------------

TEST_F(WorkspaceTest, MakeConsistent) {
  // index is where the line stands before the call and indexAfter where it must stand after it.
  struct Case {
    std::vector<std::string> input;  // "_" is a wildcard member
    int index;
    std::string after;
    int indexAfter;
    int stepMembers;  // the input's member count when re-derived
  };
  // A wildcard removed before the line pulls the line back: _, a at 1 becomes a at 0. In these
  // rows the last system loses the wildcards just where the index moved: _, a at 1 ends with one
  // member there, while a, _, b at 0 still has three although the document shows two.
  const std::vector<Case> cases = {
      {{"a", "_", "b"}, 0, "a; b", 0, 3},
      {{"a", "_"}, 1, "a; _", 1, 2},
      {{"_", "a"}, 1, "a", 0, 1},
      // Positions shift as members go: the wildcard at the line goes too.
      {{"_", "a", "_"}, 2, "a", 1, 1},
      {{"a", "b"}, 2, "a; b", 2, 2},
      {{"_", "_"}, 0, "_", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.input) + " at " + std::to_string(c.index));
    fresh();
    // Only gives World a current document to work on; its term is replaced below.
    World::addModel(doc("z"));
    TermPtr system = Term::initEmpty(TermType::System);
    for (const std::string& m : c.input)
      system->insert(m == "_" ? Term::initWildcard() : read(m.c_str()));
    Model& current = World::getModel();
    // The term is put in directly, past the editing calls, so modelChanged has to be called to
    // bring the document in line with it before makeConsistent is tried.
    current.term = system;
    current.modelChanged(World::engine(), std::nullopt);
    World::setTermIndex(c.index);
    World::makeConsistent();
    EXPECT_EQ(members(current), c.after);
    EXPECT_EQ(World::getTermIndex(), c.indexAfter);
    EXPECT_EQ(current.getLastSystem()->opCount(), c.stepMembers);
  }
}

// An index one past the last member appends: x+1 at 1 with y gives x+1; y. The unknown changes
// only if the edit takes it away and brings another variable: t^2=4 in place of x+1 gives t, while
// 2 in place of x leaves x.
TEST_F(WorkspaceTest, UpdateFromInputLine) {
  struct Case {
    std::string input;
    int index;
    std::string edited;
    std::string after;
    std::string unknown;
  };
  const std::vector<Case> cases = {
      {"a", 0, "b", "b", "b"},
      {"x+1", 1, "y", "x+1; y", "x"},
      {"x+1", 0, "t^2=4", "t^2=4", "t"},
      // Wildcards go, but an equation asking for a value stays one.
      {"x", 0, "2+▯", "2", "x"},
      {"x", 0, "3+4=▯", "3+4=▯", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edited);
    fresh();
    setCountingScreens();
    World::setAppModus(1);
    World::addModel(doc(c.input));
    World::setTermIndex(c.index);
    // Adding the document in mode 1 has refreshed the page already; only refreshes caused by the
    // edit should count.
    pages_ = 0;
    World::updateFromInputLine(read(c.edited.c_str()));
    EXPECT_EQ(members(World::getModel()), c.after);
    EXPECT_EQ(World::getUnknown(), c.unknown);
    // An edit is not written at once as a change of the list is; it waits for the delayed save.
    EXPECT_TRUE(World::isSavePending());
    EXPECT_GE(pages_, 1);
  }
}

// addTerm puts an empty member after a but leaves the line at 0, so the input line still shows a.
// Index 2 is past both members and gives no term.
TEST_F(WorkspaceTest, InputLineShowsTheMemberAtTheLine) {
  World::addModel(doc("a"));
  World::addTerm();
  ASSERT_EQ(members(World::getModel()), "a; _");
  EXPECT_EQ(World::getInputLineTerm()->termToText(), "a");
  World::setTermIndex(2);
  EXPECT_FALSE(World::getInputLineTerm());
}

// Selecting a line always drops the steps here, even when it is the line already selected; only a
// real move refreshes the input line.
TEST_F(WorkspaceTest, SelectTermDeletesStepsAndMovesTheLine) {
  setCountingScreens();
  World::addModel(doc("x+x"));
  World::addTerm();
  // Without a step made here, the check that selectTerm removes the steps would show nothing.
  ASSERT_TRUE(World::prop("NORMALIZE"));
  ASSERT_TRUE(World::getModel().modelHasSteps());
  const int inputLines = inputLines_;
  World::selectTerm(0);
  EXPECT_FALSE(World::getModel().modelHasSteps());
  EXPECT_EQ(inputLines_, inputLines);  // same line: nothing else happens
  World::selectTerm(1);
  EXPECT_EQ(World::getTermIndex(), 1);
  EXPECT_EQ(members(World::getModel()), "x+x; _");
  EXPECT_EQ(inputLines_, inputLines + 1);
}

// Making a step hides the keyboard by itself, with no second call of showHideKeyboard.
TEST_F(WorkspaceTest, KeyboardFollowsTheSteps) {
  setCountingScreens();
  World::addModel(doc("x+x"));
  World::showHideKeyboard();
  EXPECT_EQ(keyboard_, "shown");
  ASSERT_TRUE(World::prop("NORMALIZE"));
  EXPECT_EQ(keyboard_, "hidden");
}

// --- The unknown --------------------------------------------------------------

TEST_F(WorkspaceTest, GetUnknownFollowsTheCurrentDocument) {
  // The list is empty at this point: asking for the unknown gives x and leaves an empty document
  // behind, as the next check shows.
  EXPECT_EQ(World::getUnknown(), "x");
  ASSERT_EQ(documents(), std::vector<std::string>{"_"});
  World::addModel(doc("t^2=4"));
  EXPECT_EQ(World::getUnknown(), "t");
  World::addModel(doc("a+b"));
  EXPECT_EQ(World::getUnknown(), "a");
  // The choice belongs to the document a+b and must outlast the changes of the current document
  // below.
  World::changeUnknown("b");
  EXPECT_EQ(World::getUnknown(), "b");
  // The list is _, t^2=4, a+b; index 1 moves t^2=4 to the end and its own unknown t applies again.
  World::selectModelById(1);
  EXPECT_EQ(World::getUnknown(), "t");
  // A temporary unknown hides the document's own until it is taken back with nullopt. Deleting
  // t^2=4 then makes a+b current, still with the b chosen above and not the a it began with.
  World::setTempUnknown("y");
  EXPECT_EQ(World::getUnknown(), "y");
  World::setTempUnknown(std::nullopt);
  World::deleteLastModel();
  EXPECT_EQ(World::getUnknown(), "b");
}

TEST_F(WorkspaceTest, ADocumentThatIsNotCurrentComputesWithItsOwnUnknown) {
  World::addModel(doc("x^2=4"));
  // Not added: its variable t is not the current unknown x.
  ModelPtr other = doc("t^2");
  // The unknown comes from the document's own input, so t^2 can be drawn while the current one is
  // x. With a second variable, as in t^2+x, it can't.
  EXPECT_EQ(other->unknown, "t");
  EXPECT_TRUE(other->isModelDrawable());
  EXPECT_FALSE(doc("t^2+x")->isModelDrawable());
  EXPECT_EQ(World::getUnknown(), "x");
}

// --- Stored documents ---------------------------------------------------------

TEST_F(WorkspaceTest, ModelsRoundTripWithoutWildcardDocuments) {
  // The unknown of the last document is changed to t, so that the value read back can't simply be
  // the first variable, a, taken from the term again.
  fill({"x^2=4", "", "a*t+1"});
  World::changeUnknown("t");
  ASSERT_TRUE(World::storeModels());
  const std::optional<std::string> stored = storedModels();
  ASSERT_TRUE(stored);
  // Three entries, the empty one kept as its separator only.
  const std::vector<std::string> parts = [&] {
    std::vector<std::string> out;
    std::stringstream in(*stored);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }();
  // Each written document takes four lines. The empty one adds only its separator, which shows as
  // one blank line between the others: 4 + 1 + 4 = 9.
  ASSERT_EQ(parts.size(), 9u);
  EXPECT_EQ(parts[3], "</model>");
  EXPECT_EQ(parts[4], "");
  EXPECT_EQ(parts[5], "<model>");

  restart();
  World::loadModels();
  EXPECT_EQ(documents(), (std::vector<std::string>{"x^2=4", "a*t+1"}));
  EXPECT_EQ(World::getModels()[0]->unknown, "x");
  EXPECT_EQ(World::getModels()[1]->unknown, "t");
}

// Reading the documents searches no recommendations; the one shown gets those a new
// document of its input offers, also when an earlier one comes to the front.
TEST_F(WorkspaceTest, StoredDocumentsOfferTheirRecommendationsWhenShown) {
  // Follows the pointer unchecked, so it may be used only on a document that has its
  // recommendations; one that was read but not yet shown has none.
  auto names = [](const Model& m) {
    std::vector<std::string> out;
    for (const RulePtr& r : m.recommendations()->subRules) out.push_back(r->name);
    return out;
  };
  const char* inputs[] = {"x^2-4=0", "x+y=3_x-y=1"};
  // The file is written directly and holds both documents. The stream is a temporary, so it is
  // closed at the end of this statement, before loadModels reads the file.
  std::ofstream(dir_ / "MODELS.xml") << doc(inputs[0])->modelToXML() << "\n"
                                     << doc(inputs[1])->modelToXML();
  restart();
  World::loadModels();
  ASSERT_EQ(World::getModels().size(), 2u);
  EXPECT_FALSE(World::getModels()[0]->recommendations());
  EXPECT_EQ(names(World::getModel()), names(*doc(inputs[1])));
  // Brings the first document to the end of the list. Its recommendations, missing after the load,
  // must now equal those of a new document with the same input.
  World::selectModelById(0);
  EXPECT_EQ(members(World::getModel()), inputs[0]);
  EXPECT_EQ(names(World::getModel()), names(*doc(inputs[0])));
  EXPECT_FALSE(names(World::getModel()).empty());
}

// Of four entries two are kept: the second has a changed term under the old number, and the third
// repeats the first.
TEST_F(WorkspaceTest, LoadingSkipsDuplicatesAndDamagedEntries) {
  World::addModel(doc("x^2=4"));
  const std::string entry = World::getModel().modelToXML();
  std::string damaged = entry;
  damaged.replace(damaged.find("x^2"), 3, "x^3");  // the check number no longer fits
  std::ofstream(dir_ / "MODELS.xml") << entry << "\n"
                                     << damaged << "\n"
                                     << entry << "\n"
                                     << doc("y+1")->modelToXML();
  restart();
  World::loadModels();
  EXPECT_EQ(documents(), (std::vector<std::string>{"x^2=4", "y+1"}));
}

// Five documents stored, then the file damaged in each way a disk or an editor damages it:
// the others are kept, the original is kept aside, and the next save writes what was kept.
TEST_F(WorkspaceTest, ADamagedFileKeepsTheRestAndTheOriginal) {
  const std::vector<std::string> five = {"1+1", "2+2", "3+3", "4+4", "5+5"};
  fill(five);
  const std::string whole = *storedModels();
  // The position of the third document's term, and below it the start of its entry: each kind of
  // damage but the cut and the empty file is done at one of the two, so the documents on both
  // sides show whether reading went on.
  const size_t third = whole.find("3+3");
  const size_t thirdStart = whole.rfind("<model>", third);
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> kept;
  } cases[] = {
      {"a byte that is not UTF-8",
       std::string(whole).replace(third, 1, "\xff"),
       {"1+1", "2+2", "4+4", "5+5"}},
      {"truncated", whole.substr(0, whole.size() / 2), {"1+1", "2+2"}},
      {"garbage in the middle", std::string(whole).insert(thirdStart, "\x01garbage\x02"), five},
      {"no bytes at all", "", {}},
      {"an extra closing tag", std::string(whole).insert(thirdStart, "</model>\n"), five},
      {"an entry whose check number fails",
       std::string(whole).replace(third, 3, "3+4"),
       {"1+1", "2+2", "4+4", "5+5"}},
  };
  // Cutting the text in half ends inside the third of five entries, so two are left. Damage
  // between entries costs no document, damage inside one costs just that one. A file of no bytes
  // counts as damaged too, with nothing kept.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    // fresh removes only MODELS.xml; an original set aside by the case before would otherwise
    // still be in the directory.
    for (const fs::path& old : fs::directory_iterator(dir_)) fs::remove(old);
    // Binary mode keeps the bytes as they are, which the comparison with the file set aside
    // depends on.
    std::ofstream(dir_ / "MODELS.xml", std::ios::binary) << c.text;
    ::testing::internal::CaptureStderr();
    World::loadModels();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(documents(), c.kept);
    const std::vector<DataFiles::StoreReport> reports = World::files().storeReports();
    // One report for the whole file, however many entries were lost; it counts the documents kept
    // and names the file set aside.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].kept, static_cast<int>(c.kept.size()));
    ASSERT_TRUE(reports[0].aside);
    std::ifstream aside(*reports[0].aside, std::ios::binary);
    std::stringstream original;
    original << aside.rdbuf();
    EXPECT_EQ(original.str(), c.text) << "the original, byte for byte";

    ASSERT_TRUE(World::storeModels());
    restart();
    World::loadModels();
    EXPECT_EQ(documents(), c.kept) << "what was kept is what is stored";
    EXPECT_TRUE(World::files().storeReports().empty()) << "and it reads whole";
  }
}

// The disk fills up: the documents stay unsaved and are tried again, later and later, until
// the disk has room again.
TEST_F(WorkspaceTest, AFailedSaveIsTriedAgainUntilItSucceeds) {
  World::addModel(doc("a"));
  // Adding a was stored while the disk still worked; this edit is what waits to be saved when the
  // writes begin to fail.
  World::updateFromInputLine(read("b+1"));
  // From here on writes report a full disk, until clearFailures is called.
  sys::failCalls(sys::Call::write, ENOSPC);
  ::testing::internal::CaptureStderr();
  advance(2);
  // True means that a save was due and was tried, not that it succeeded; that is told by
  // isSaveFailing. The edit therefore stays pending.
  EXPECT_TRUE(World::saveIfDue());
  EXPECT_TRUE(World::isSaveFailing());
  EXPECT_TRUE(World::isSavePending());
  // Tried again 1, 2 and 4 seconds after each failure, not in between.
  for (double wait : {1.0, 2.0, 4.0}) {
    // Each round stops a tenth of a second short of the wait, where nothing may be tried, and then
    // completes it.
    advance(wait - 0.1);
    EXPECT_FALSE(World::saveIfDue()) << wait;
    advance(0.1);
    EXPECT_TRUE(World::saveIfDue()) << wait;
    EXPECT_TRUE(World::isSaveFailing());
  }
  // The earlier file can still be read after the failed saves and simply lacks the edit.
  EXPECT_EQ(storedModels()->find("b+1"), std::string::npos);
  // A change of the list is tried at once and fails the same way; the next try waits 16 s.
  World::addModel(doc("c"));
  // The waits double with each failure: 1, 2, 4, and 8 would be next. The failed try of this
  // change counts as one more, so the wait is 16 seconds from now.
  EXPECT_TRUE(World::isSaveFailing());

  sys::clearFailures();
  advance(15.9);
  EXPECT_FALSE(World::saveIfDue());
  advance(0.1);
  EXPECT_TRUE(World::saveIfDue());
  ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(World::isSaveFailing());
  EXPECT_FALSE(World::isSavePending());
  EXPECT_NE(storedModels()->find("b+1"), std::string::npos);
  // A stored term is followed by two underscores and its check number, so "c__" finds the document
  // c and not just any letter c in the file.
  EXPECT_NE(storedModels()->find("c__"), std::string::npos);
  advance(60);
  EXPECT_FALSE(World::saveIfDue()) << "nothing left to save";
}

// First there is no file at all, then one without a single document in it; both loads must end
// with an empty list.
TEST_F(WorkspaceTest, MissingOrUnreadableModelsGiveAnEmptyList) {
  World::loadModels();
  EXPECT_TRUE(World::getModels().empty());
  std::ofstream(dir_ / "MODELS.xml") << "\xff\xfe not a document";
  World::loadModels();
  EXPECT_TRUE(World::getModels().empty());
}

// initWorld does the reading itself, so the document added after it is stored and both come back
// after the second restart.
TEST_F(WorkspaceTest, InitWorldReadsTheDocumentsInCalculatorMode) {
  World::addModel(doc("2+3"));
  restart();
  World::initWorld();
  EXPECT_EQ(World::getAppModus(), 1);
  EXPECT_EQ(documents(), std::vector<std::string>{"2+3"});
  World::addModel(doc("4"));
  restart();
  World::loadModels();
  EXPECT_EQ(documents(), (std::vector<std::string>{"2+3", "4"}));
}

// The edits are at 0 and 1 second. At 2.5 the first alone would be due, but the second has started
// the wait again, so the save comes at 3.
TEST_F(WorkspaceTest, EditsAreSavedTwoSecondsAfterTheLastOne) {
  World::addModel(doc("a"));
  ASSERT_EQ(storedModels()->find("b+1"), std::string::npos);
  World::updateFromInputLine(read("b"));
  advance(1);
  World::updateFromInputLine(read("b+1"));
  advance(1.5);
  EXPECT_FALSE(World::saveIfDue());
  EXPECT_EQ(storedModels()->find("b+1"), std::string::npos);
  advance(0.5);
  EXPECT_TRUE(World::saveIfDue());
  EXPECT_NE(storedModels()->find("b+1"), std::string::npos);
  EXPECT_FALSE(World::isSavePending());
  // One save only.
  fs::remove(dir_ / "MODELS.xml");
  advance(10);
  EXPECT_FALSE(World::saveIfDue());
  EXPECT_FALSE(storedModels());
}

// Despite its name saveModelDelayed writes at once. It also ends the wait, so nothing is due five
// seconds later.
TEST_F(WorkspaceTest, SavingAtOnceCancelsTheTimer) {
  World::addModel(doc("a"));
  World::updateFromInputLine(read("c"));
  ASSERT_TRUE(World::isSavePending());
  EXPECT_TRUE(World::saveModelDelayed());
  EXPECT_NE(storedModels()->find("c__"), std::string::npos);
  advance(5);
  EXPECT_FALSE(World::saveIfDue());
}

// --- Links --------------------------------------------------------------------

std::string href(const std::string& link) {
  // Takes the text between the first two quotes, which in these links is the address. Without a
  // quote, npos + 1 wraps to 0 and the whole text is returned.
  const size_t from = link.find('"') + 1;
  return link.substr(from, link.find('"', from) - from);
}

TEST_F(WorkspaceTest, TermToLinkEscapesAllButTheEqualsSigns) {
  World::addModel(doc("x^2+1=5"));
  const std::string signedText = World::getModelTerm().termToSignedText(true);
  // The signed text is the term, two underscores and the check number; the 2 skips the
  // underscores.
  const std::string number = signedText.substr(signedText.find("__") + 2);
  // The address is escaped, ^ as %5E and + as %2B, with = left as it is, while the text shown
  // between the tags is the signed text unchanged.
  EXPECT_EQ(World::termToLink(),
            "<a href=\"quillo://?term=x%5E2%2B1=5__" + number + "\">" + signedText + "</a>");
}

TEST_F(WorkspaceTest, LinksRoundTrip) {
  for (const char* input : {"x^2+1=5", "2*(a-b)", "x+y=2_y=3", "1/2+3/4"}) {
    SCOPED_TRACE(input);
    fresh();
    World::addModel(doc(input));
    const std::string before = members(World::getModel());
    const std::string url = href(World::termToLink());
    // Another document becomes current first, so what is found afterwards must come from the link.
    // The link adds a document even though an equal one is in the list, which makes three.
    World::addModel(doc("7"));
    ASSERT_TRUE(World::addTermFromUrl(url));
    EXPECT_EQ(members(World::getModel()), before);
    EXPECT_EQ(World::getModels().size(), 3u);
    EXPECT_EQ(World::getLastUrl(), url);
  }
}

TEST_F(WorkspaceTest, RefusedLinks) {
  World::addModel(doc("x+1=2"));
  const std::string good = href(World::termToLink());
  const std::string tail = good.substr(std::string("quillo://?term=").size());
  std::string wrongNumber = good;
  // Replaces the last character by one that surely differs from it, whatever the number was.
  wrongNumber.back() = wrongNumber.back() == '1' ? '2' : '1';
  std::string manyParts = "quillo://?term=x";
  // Split at the equals signs this gives the piece ending in term and then 20 times x, 21 parts in
  // all.
  for (int i = 0; i < 19; ++i) manyParts += "=x";  // 21 parts
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"wrong check number", wrongNumber},
      {"other scheme", "http://?term=" + tail},
      {"other key", "quillo://?terms=" + tail},
      {"no query", "quillo://" + tail},
      {"no scheme", "quillo"},
      {"21 parts", manyParts},
      {"broken escape", "quillo://?term=x%2"},
      {"not hex", "quillo://?term=x%G1=2__1"},
      {"unsigned text", "quillo://?term=x+1=2"},
  };
  for (const auto& [name, url] : cases) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(World::addTermFromUrl(url));
    // A refused link must leave the list alone as well as return false.
    EXPECT_EQ(World::getModels().size(), 1u);
  }
  // The unchanged link is accepted, so the refusals above come from what was changed in each.
  EXPECT_TRUE(World::addTermFromUrl(good));
}

// A chain of `levels` random wraps around x, as text: roots, logarithms,
// exponents, bracketed quotients, differences and products.
std::string chainText(std::mt19937& random, int levels) {
  // Each pair is what goes before and after the inner term; an empty second half belongs to a wrap
  // that needs no closing text.
  static constexpr std::pair<const char*, const char*> kWraps[] = {
      {"#sq(", ")"}, {"#ln", ""}, {"x^", ""}, {"(", ")/2"}, {"1-(", ")"}, {"2*(", ")"}, {"#si", ""},
  };
  std::string front;
  std::string back;
  for (int i = 0; i < levels; ++i) {
    // The remainder is used in place of a standard distribution: the numbers of mt19937 are fixed
    // by the C++ standard, those of the distributions are not, so the seed gives the same chains
    // with every library.
    const auto& [open, close] = kWraps[random() % std::size(kWraps)];
    front += open;
    // Closing parts go to the front of back, so the innermost closes first: "(" and then "1-("
    // around x give (1-(x))/2.
    back.insert(0, close);
  }
  return front + "x" + back;
}

TEST_F(WorkspaceTest, DeepChainsInDocumentsLinksAndTheInputLineAreRefusedOrCarryTheError) {
  std::mt19937 random(20261222);
  for (int levels : {10, 150, 400, 900, 1200, 3000, 20000}) {
    for (int trial = 0; trial < 4; ++trial) {
      const std::string text = chainText(random, levels);
      SCOPED_TRACE(std::to_string(levels) + " levels: " + text.substr(0, 60));
      // The check number fits the text, so a refusal can't be blamed on a wrong number.
      const std::string signedText = text + "__" + checkNumber(text);

      // A stored document.
      const std::string stored =
          "<model>\n\t<term>" + signedText + "</term>\n\t<unknown>x</unknown>\n</model>";
      // Both outcomes are allowed: no document, or one within the depth limit that can be written
      // out again.
      if (ModelPtr m = Model::modelFromXML(World::engine(), stored, nullptr)) {
        EXPECT_FALSE(m->term->isDeeperThan(kMaxTermDepth));
        EXPECT_FALSE(m->modelToXML().empty());
      }

      // A link.
      fresh();
      const std::string url =
          "quillo://?term=" + TextUtils::percentEncode(signedText, "!$'()*,;=:@/?");
      if (World::addTermFromUrl(url)) {
        EXPECT_FALSE(World::getModelTerm().isDeeperThan(kMaxTermDepth));
      }

      // The input line, which goes through the lenient half of the reader.
      fresh();
      World::addModel(doc("y"));
      TermPtr line = Term::textToExpression(text);
      line->expressionToTerm();
      // Unlike the two ways above, an edit is not refused: the document takes it but stays within
      // the limit. If the chain had more levels than that, the document carries an error and
      // offers no recommendations.
      World::updateFromInputLine(line);
      const Model& model = World::getModel();
      EXPECT_FALSE(model.term->isDeeperThan(kMaxTermDepth));
      if (levels > kMaxTermDepth) {
        EXPECT_TRUE(model.errors) << "the cut shows";
        EXPECT_TRUE(model.recommendations()->subRules.empty());
      }
      // Saving must work even when the current document carries the error.
      EXPECT_TRUE(World::storeModels());
    }
  }
  // A document file holding a chain keeps its other documents.
  restart();
  const std::string deep = chainText(random, 20000);
  // The deep entry comes first, so y+1 is found only if reading goes on after the refused one.
  std::ofstream(dir_ / "MODELS.xml") << "<model>\n\t<term>" << deep << "__" << checkNumber(deep)
                                     << "</term>\n\t<unknown>x</unknown>\n</model>\n\n"
                                     << doc("y+1")->modelToXML();
  World::loadModels();
  EXPECT_EQ(documents(), (std::vector<std::string>{"y+1"}));
}

// --- A fresh process for every test -------------------------------------------

// What one case leaves behind is gone for the next: documents, screens, settings of the
// product and the display, texts, file reports and paths.
TEST_F(WorkspaceTest, ResetForTestsLeavesNothingBehind) {
  setCountingScreens();
  // The texts come from the build's resources, so the paths are replaced while the documents
  // directory is kept. The language is set after that, since the texts checked next depend on
  // those resources.
  appState().files = DataFiles({appState().files.directories().documents, QUILLO_BUILD_RESOURCES});
  World::setLanguage(1);
  ASSERT_TRUE(World::texts().hasText("ERROR_DIV_0"));
  World::setAppModus(1);
  fill({"a+1"});
  World::setFeedbackAddress("me@host.org");
  AppSettings::setProductName("Other");
  World::setTablet(true);
  // An entry that is never closed makes the load leave a report, which gives the reset something
  // to clear.
  std::ofstream(dir_ / "MODELS.xml") << "<model>damaged";
  World::loadModels();
  ASSERT_FALSE(World::files().storeReports().empty());
  const int pages = pages_;

  resetForTests();
  EXPECT_TRUE(World::getModels().empty());
  EXPECT_EQ(World::getAppModus(), 0);
  EXPECT_EQ(World::getFeedbackAddress(), "") << "none unless the build or the packager sets one";
  EXPECT_EQ(AppSettings::productName(), "Quillo");
  EXPECT_FALSE(World::isIPad());
  EXPECT_FALSE(World::texts().hasText("ERROR_DIV_0"));
  EXPECT_TRUE(World::files().storeReports().empty());
  // After the reset the documents directory is no longer the fixture's, so restart has to set it
  // again.
  EXPECT_NE(World::files().documentsDirectory(), dir_);
  World::setAppModus(1);
  // With the old screens still in place, these calls in mode 1 would count a page and write
  // "hidden" into keyboard_; both must stay as they were.
  World::updateModel();
  World::hideKeyboard();
  EXPECT_EQ(pages_, pages) << "the screens of the last case are gone";
  EXPECT_EQ(keyboard_, "");
}

// --- Mails --------------------------------------------------------------------

TEST_F(WorkspaceTest, MailLinksArePercentEncoded) {
  setCountingScreens();
  World::setFeedbackAddress("feedback@example.org");
  // Characters with a meaning in an address, such as & and =, are escaped so that they stay in the
  // body. A line feed becomes the pair %0D%0A, and ä its two UTF-8 bytes.
  EXPECT_EQ(World::sendFeedbackMail("a b&c=d?\nä"),
            "mailto:feedback@example.org?subject=Quillo_feedback"
            "&body=a%20b%26c%3Dd%3F%0D%0A%C3%A4");
  World::setFeedbackAddress("me+you@host.org");
  // The + in the address is escaped too, while the @ stays.
  EXPECT_EQ(World::sendFeedbackMail(""), "mailto:me%2Byou@host.org?subject=Quillo_feedback&body=");
  // Sending returns the link and also hands it to the screen that opens addresses, once per call.
  ASSERT_EQ(opened_.size(), 2u);
  EXPECT_EQ(opened_[1], "mailto:me%2Byou@host.org?subject=Quillo_feedback&body=");
}

TEST_F(WorkspaceTest, BugReportShowsTheProblemNotice) {
  setCountingScreens();
  World::setFeedbackAddress("feedback@example.org");
  // With an empty store there is nothing to report: no link is returned and no notice shown.
  World::resetBugStore();
  EXPECT_FALSE(World::sendBugReport());
  EXPECT_TRUE(notices_.empty());
  World::addToBugStore({"CHECK", "x<1"});
  const std::optional<std::string> link = World::sendBugReport();
  ASSERT_TRUE(link);
  // The entry's first text stands on a line of its own, and the second follows on the next after a
  // tab, %09.
  EXPECT_EQ(*link,
            "mailto:feedback@example.org?subject=Quillo_problem&body=CHECK%0D%0A%09x%3C1%0D%0A");
  EXPECT_EQ(notices_, std::vector<std::string>{"ASSERT_ERROR " + *link});
  // A report only offers its link in the notice and, unlike the feedback mail, does not open it.
  EXPECT_TRUE(opened_.empty());
}

// --- Definitions history ------------------------------------------------------

TEST_F(WorkspaceTest, DefinitionsHistory) {
  struct Step {
    std::string action;  // "+page", "<", ">", "init"
    std::vector<std::string> entries;
    int index;
  };
  // The steps build on each other, so their order matters. At the first entry "<" stays where it
  // is, and with B current of A, B, C, adding D drops C. After init the index is -1, and ">"
  // leaves it there.
  const std::vector<Step> steps = {
      {"+A", {"A"}, 0},
      {"+B", {"A", "B"}, 1},
      {"+B", {"A", "B"}, 1},  // the current entry is not added again
      {"+C", {"A", "B", "C"}, 2},
      {"<", {"A", "B", "C"}, 1},
      {"<", {"A", "B", "C"}, 0},
      {"<", {"A", "B", "C"}, 0},
      {">", {"A", "B", "C"}, 1},
      {"+D", {"A", "B", "D"}, 2},  // the entries after the current one go
      {"init", {}, -1},
      {">", {}, -1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.action);
    if (s.action == "init") {
      World::initDefinitions();
    } else if (s.action == "<") {
      World::previousDefinition();
    } else if (s.action == ">") {
      World::nextDefinition();
    } else {
      World::addDefinitionURL(s.action.substr(1));
    }
    EXPECT_EQ(World::getDefinitions(), s.entries);
    EXPECT_EQ(World::getDefinitionIndex(), s.index);
    // Both answers follow from the index: in A, B, C at 1 there is an entry on either side. For
    // the empty history -1 + 1 is 0, which is not below a size of 0, so neither exists.
    EXPECT_EQ(World::isPreviousDefinition(), s.index > 0);
    EXPECT_EQ(World::isNextDefinition(), s.index + 1 < static_cast<int>(s.entries.size()));
  }
}

TEST_F(WorkspaceTest, DefinitionPages) {
  // Addresses are shown as they are, unless the browser is showing them already.
  EXPECT_FALSE(World::showDefinition("http://example.org/a", true));
  // The same address a second time, now returned for showing. The history below lists it once,
  // because the current entry is not added again.
  EXPECT_EQ(World::showDefinition("http://example.org/a", false), "http://example.org/a");
  // A key becomes a page with its title as the headline.
  const std::optional<std::string> page = World::showDefinition("SOME_TERM", true);
  ASSERT_TRUE(page);
  EXPECT_NE(page->find("SOME_TERM-title"), std::string::npos);
  EXPECT_EQ(World::getDefinitions(),
            (std::vector<std::string>{"http://example.org/a", "SOME_TERM"}));
  EXPECT_EQ(World::previousDefinition(), "http://example.org/a");
  // Called after stepping back to the address, so the home page takes the place of SOME_TERM, as
  // any new entry replaces those after the current one.
  ASSERT_TRUE(World::homeDefinition());
  EXPECT_EQ(World::getDefinitions(),
            (std::vector<std::string>{"http://example.org/a", "QUILLO_CONTENT"}));
}

}  // namespace
}  // namespace quillo

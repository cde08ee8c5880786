// The side panels: documents list, add-document panel, definitions viewer with its
// history, settings stored and read back, and the event log.
#include <algorithm>
#include <cmath>

#include "app/documents_controller.h"
#include "app/drawing.h"
#include "app/settings_controller.h"
#include "tests/app/app_fixture.h"

namespace quillo {
namespace {

using AppPanelsTest = AppTest;

// Gives the inputs in the order in which the world stores them, oldest first, with the current
// document at the end. It uses the initial system, so steps do not alter the text.
std::vector<std::string> modelTexts() {
  std::vector<std::string> texts;
  for (const ModelPtr& m : World::getModels()) {
    texts.push_back(m->getInitialSystem().copyTerm()->termToText());
  }
  return texts;
}

// The list runs against the stored order: with three documents row 0 shows index 2 and row 2 shows
// index 0. Choosing a row moves its document to the end of the store, which makes it the current
// one.
TEST_F(AppPanelsTest, DocumentsAreListedNewestFirstAndSelectedByRow) {
  open("a+1");
  open("b+2");
  open("c+3");
  DocumentsController& docs = main_->documents();
  const DocumentsList list = docs.reload();
  ASSERT_EQ(list.rows.size(), 3u);
  EXPECT_EQ(list.rows[0].modelIndex, 2);
  EXPECT_EQ(list.rows[1].modelIndex, 1);
  EXPECT_EQ(list.rows[2].modelIndex, 0);
  EXPECT_EQ(list.title, World::texts().getText("FORMULAS_LABEL"));
  EXPECT_EQ(list.width, 280);
  for (const DocumentRow& row : list.rows) {
    EXPECT_NE(row.formula.find("<svg"), std::string::npos);
    EXPECT_EQ(row.formula.find("TS__"), std::string::npos) << "rows are drawn without links";
  }

  const ViewAction a = docs.didSelectRow(1);
  EXPECT_EQ(currentText(), "b+2");
  // Row 1 was b+2 at index 1. It is taken out and put last, so c+3 moves down to index 1 and the
  // chosen document is now listed in row 0.
  EXPECT_EQ(modelTexts(), (std::vector<std::string>{"a+1", "c+3", "b+2"}));
  EXPECT_EQ(a.drawer, "none");
  ASSERT_TRUE(a.documents);
  EXPECT_EQ(a.documents->rows[0].modelIndex, 2);
  EXPECT_TRUE(a.page);
}

// A long list is sent a window at a time: the rows the browser asks for as it scrolls (no more
// than the largest window), and after every change the rows of the window it asked for last.
TEST_F(AppPanelsTest, ALongListSendsTheRowsOfItsWindow) {
  // Five more documents than the largest window, so that even the greatest request cannot return
  // the whole list and the limit shows.
  constexpr int kCount = DocumentsController::kMaxWindowRows + 5;
  for (int i = 0; i < kCount; ++i) open(("x+" + std::to_string(i)).c_str());
  DocumentsController& docs = main_->documents();
  // The rows from `first` on, each showing its document: newest first.
  auto expectRows = [&](const DocumentsList& list, int first, size_t count, int total) {
    EXPECT_EQ(list.total, total);
    EXPECT_EQ(list.first, first);
    // The assertion leaves only this lambda, not the test, but it keeps the loop below from
    // reading past the rows that came.
    ASSERT_EQ(list.rows.size(), count);
    for (size_t k = 0; k < count; ++k) {
      // Row 0 is the newest document with index total - 1, and each row further down is one less.
      // A window from row 100 therefore begins at index total - 101.
      EXPECT_EQ(list.rows[k].modelIndex, total - 1 - first - static_cast<int>(k)) << k;
    }
  };

  const DocumentsList opened = docs.reload();
  expectRows(opened, 0, DocumentsController::kWindowRows, kCount);
  // Opening the panel sends the whole list with its frame, and its version is the one that later
  // windows are compared with.
  EXPECT_FALSE(opened.rowsOnly);
  EXPECT_EQ(opened.rowHeight, 44);

  // Each case gives the request and the window expected. Three rows from the end only 3 of 20 are
  // left, a start past the end falls back to the last row, -5 becomes 0, a count of 0 still gives
  // one row, and 100000 is cut to the limit.
  const struct {
    int first, count;
    int shownFirst;
    size_t shown;
  } windows[] = {
      {100, 20, 100, 20},
      {kCount - 3, 20, kCount - 3, 3},
      {kCount + 50, 20, kCount - 1, 1},
      {-5, 2, 0, 2},
      {0, 0, 0, 1},
      {0, 100000, 0, DocumentsController::kMaxWindowRows},
  };
  for (const auto& w : windows) {
    const ViewAction a = docs.showRows(w.first, w.count);
    ASSERT_TRUE(a.documents);
    EXPECT_TRUE(a.documents->rowsOnly) << w.first;
    // Scrolling does not change the list, so the version stays and the browser can add these rows
    // to those it has.
    EXPECT_EQ(a.documents->version, opened.version) << w.first;
    expectRows(*a.documents, w.shownFirst, w.shown, kCount);
    EXPECT_FALSE(a.page);
  }

  // Deleting in the window draws the list anew around it.
  docs.showRows(100, 20);
  // The last window asked for is 100 to 119. After the deletion the rows below move up, so the
  // answer still has 20 rows from 100 but a total one smaller.
  ViewAction a = docs.deleteRow(105);
  ASSERT_TRUE(a.documents);
  EXPECT_FALSE(a.documents->rowsOnly);
  // The version rises with each change of the list, which marks the rows sent earlier as out of
  // date.
  EXPECT_GT(a.documents->version, opened.version);
  expectRows(*a.documents, 100, 20, kCount - 1);
  const int afterDelete = a.documents->version;

  // A document that came while the list was shown makes its rows stale: the whole list comes.
  open("y+1");
  // The new document was opened without the panel's knowledge. The request finds the list changed
  // and answers with all of it again, at the window asked for and with the total back at kCount.
  a = docs.showRows(100, 20);
  ASSERT_TRUE(a.documents);
  EXPECT_FALSE(a.documents->rowsOnly);
  EXPECT_GT(a.documents->version, afterDelete);
  expectRows(*a.documents, 100, 20, kCount);
}

TEST_F(AppPanelsTest, RowsFitTheirFormula) {
  // The size is set explicitly because the expected heights depend on it: the nested fraction must
  // exceed 44 and the single digit must stay below.
  World::setFTextSize(15);
  open("1");
  open("((1/2)/(3/4))/((5/6)/(7/8))");
  const DocumentsList list = main_->documents().reload();
  ASSERT_EQ(list.rows.size(), 2u);
  const DocumentRow& tall = list.rows[0];
  const DocumentRow& flat = list.rows[1];
  EXPECT_GT(tall.height, 44);
  EXPECT_EQ(tall.top, 1) << "a tall formula hangs from the top";
  // Measures the formula by drawing it as the list does, but unrounded, so that the rounding in
  // the row can be checked against it.
  auto height = [](const Model& m) { return drawFormula(m.getInitialSystem()).getHeight(); };
  EXPECT_EQ(tall.height, std::lround(height(World::getModel())));
  // A row is never lower than 44 here, even though the digit needs less.
  EXPECT_EQ(flat.height, 44);
  const float h = height(*World::getModels()[0]);
  ASSERT_LT(h, 44);
  // Half of the row is 22, and half of the formula is taken off. A formula 20 high would start at
  // 22 - 10 = 12.
  EXPECT_EQ(flat.top, std::lround(22 - h / 2)) << "a flat one is centred";
  EXPECT_GT(flat.top, 1);
  EXPECT_EQ(flat.left, 10);
}

TEST_F(AppPanelsTest, AMovedDocumentKeepsItsSolution) {
  open("a+1");
  open("2*3");
  // Applies the rule to the model directly, without a page link, since only the steps matter here
  // and not the page or the events.
  World::getModel().prop(World::engine(), "CALCULATE");
  ASSERT_TRUE(World::getModel().modelHasSteps());
  DocumentsController& docs = main_->documents();
  docs.setEditing(true);
  // The solved document 2*3 is the newest, so it is in row 0. Moving it to row 1 puts it at index
  // 0 of the store.
  docs.moveRow(0, 1);
  EXPECT_EQ(modelTexts(), (std::vector<std::string>{"2*3", "a+1"}));
  // The move has to carry the whole model along. Rebuilding it from its input text would lose the
  // steps.
  EXPECT_TRUE(World::getModels()[0]->modelHasSteps());
}

TEST_F(AppPanelsTest, EditingDeletesAndMovesDocuments) {
  open("a+1");
  open("b+2");
  open("c+3");
  DocumentsController& docs = main_->documents();
  // While editing, the button reads Done and the help is hidden; leaving the mode at the end of
  // the test restores both.
  ViewAction a = docs.setEditing(true);
  ASSERT_TRUE(a.documents);
  EXPECT_EQ(a.documents->editButton, World::texts().getText("DONE"));
  EXPECT_FALSE(a.documents->helpVisible);

  // Row 0 (the newest) moves to the bottom: it becomes the oldest.
  a = docs.moveRow(0, 2);
  EXPECT_EQ(modelTexts(), (std::vector<std::string>{"c+3", "a+1", "b+2"}));
  // The rows are now b+2, a+1, c+3 from the top. Moving the last one up by one gives b+2, c+3,
  // a+1, which is a+1, c+3, b+2 in the store.
  a = docs.moveRow(2, 1);
  EXPECT_EQ(modelTexts(), (std::vector<std::string>{"a+1", "c+3", "b+2"}));
  // The first call moves a row onto itself and the second names a target beyond the three rows.
  // Neither changes the order.
  docs.moveRow(1, 1);
  docs.moveRow(0, 7);
  EXPECT_EQ(modelTexts(), (std::vector<std::string>{"a+1", "c+3", "b+2"})) << "no move";

  // Row 0 is b+2, the last in the store and thus the current document. Once it is gone the one
  // before it, c+3, becomes current.
  a = docs.deleteRow(0);
  EXPECT_EQ(modelTexts(), (std::vector<std::string>{"a+1", "c+3"}));
  ASSERT_TRUE(a.documents);
  EXPECT_EQ(a.documents->rows.size(), 2u);
  EXPECT_EQ(currentText(), "c+3");

  a = docs.setEditing(false);
  EXPECT_EQ(a.documents->editButton, World::texts().getText("EDIT"));
  EXPECT_TRUE(a.documents->helpVisible);
}

TEST_F(AppPanelsTest, ReloadDropsEmptyDocumentsButTheCurrentOne) {
  open("a+1");
  World::addModel(Model::initModel(World::engine(), Term::initWildcard()));
  open("b+2");
  World::addModel(Model::initModel(World::engine(), Term::initWildcard()));
  // Four documents exist: a+1, an empty one, b+2 and an empty current one. Only the first empty
  // one is dropped, since the last is where the user is about to type.
  const DocumentsList list = main_->documents().reload();
  EXPECT_EQ(list.rows.size(), 3u);
  EXPECT_EQ(World::getModels().size(), 3u);
  EXPECT_TRUE(World::getModelTerm().isSystemIsWildcard());
}

TEST_F(AppPanelsTest, AddButtonsStartANewDocument) {
  open("a+1");
  main_->webView("P__NORMALIZE", 0);
  // The panel's button adds the document at once, so the count goes from 1 to 2 without a further
  // answer, and the drawer closes to show it.
  ViewAction a = main_->documents().addModel();
  EXPECT_TRUE(World::getModelTerm().isSystemIsWildcard());
  EXPECT_EQ(World::getModels().size(), 2u);
  EXPECT_EQ(a.keyboardVisible, true);
  EXPECT_EQ(a.drawer, "none");
  EXPECT_TRUE(a.page);

  open("b+2");
  World::setAppModus(0);
  const size_t count = World::getModels().size();
  // Revealing the panel is itself the command to add. It depends on the mode, so the same call is
  // made once in mode 0 and once in mode 1.
  main_->addModelPanel().panelRevealed();
  EXPECT_EQ(World::getModels().size(), count) << "outside the calculator nothing is added";
  World::setAppModus(1);
  a = main_->addModelPanel().panelRevealed();
  EXPECT_EQ(World::getModels().size(), count + 1);
  EXPECT_TRUE(World::getModelTerm().isSystemIsWildcard());
  EXPECT_EQ(a.keyboardVisible, true);
  EXPECT_EQ(main_->addModelPanel().text(), World::texts().getText("NEW_TERM_FIRST"));

  main_->documents().showHelp();
  EXPECT_EQ(World::getDefinitions().back(), "HELP_PROBLEM_LIST_VIEW");
  EXPECT_EQ(events().back(), "GUI_Help");
}

TEST_F(AppPanelsTest, DefinitionsHistoryGoesBackForwardAndHome) {
  DefinitionsController& defs = main_->definitions();
  main_->webView("D__NORMALIZE", 0);
  main_->webView("D__CALCULATE", 0);
  // Both pages are read without recording them, so the history still holds just the two links
  // followed above.
  const std::string normalize = *World::showDefinition("NORMALIZE", false);
  const std::string calculate = *World::showDefinition("CALCULATE", false);

  // The history is NORMALIZE, CALCULATE with the position on the second. Going back moves the
  // position only and keeps CALCULATE as the page ahead.
  ViewAction a = defs.previousDefinition();
  ASSERT_TRUE(a.definitions);
  EXPECT_EQ(a.definitions->page, normalize);
  EXPECT_FALSE(a.definitions->canGoBack);
  EXPECT_TRUE(a.definitions->canGoForward);
  // Already at the first entry, the call still returns a view, with the same page instead of an
  // empty one.
  a = defs.previousDefinition();
  EXPECT_EQ(a.definitions->page, normalize) << "the start of the history stays";

  a = defs.nextDefinition();
  EXPECT_EQ(a.definitions->page, calculate);
  EXPECT_TRUE(a.definitions->canGoBack);
  EXPECT_FALSE(a.definitions->canGoForward);

  // Returns to NORMALIZE so that CALCULATE lies ahead again. Going home then has something to cut
  // off before it adds its own page.
  defs.previousDefinition();
  a = defs.homeDefinition();
  EXPECT_EQ(a.definitions->page, *World::showDefinition("QUILLO_CONTENT", false));
  EXPECT_EQ(World::getDefinitions(), (std::vector<std::string>{"NORMALIZE", "QUILLO_CONTENT"}))
      << "going home drops the pages ahead";
  EXPECT_FALSE(a.definitions->canGoForward);
}

TEST_F(AppPanelsTest, DefinitionPageLinks) {
  DefinitionsController& defs = main_->definitions();
  // The result tells the browser whether to load the address itself. It is false for the blank
  // page and also for a definition link, which the controller shows on its own.
  EXPECT_FALSE(defs.webView("about:blank"));

  // A definition link opens that definition instead of being loaded.
  EXPECT_FALSE(defs.webView("file:///pages/D__SIMPLIFY"));
  EXPECT_EQ(defs.getHtml(), *World::showDefinition("SIMPLIFY", false));
  EXPECT_EQ(World::getDefinitions().back(), "SIMPLIFY");

  // Pages of the web go to the user's browser and into the history.
  const ViewAction a = defs.followLink("http://example.org/wiki/Sum");
  EXPECT_EQ(a.openUrl, "http://example.org/wiki/Sum");
  EXPECT_EQ(World::getDefinitions().back(), "http://example.org/wiki/Sum");
  ASSERT_TRUE(a.definitions);
  EXPECT_TRUE(a.definitions->canShare);
  EXPECT_EQ(a.definitions->page, *World::showDefinition("SIMPLIFY", false)) << "page kept";
  EXPECT_EQ(defs.openInSafari().openUrl, "http://example.org/wiki/Sum");

  // Going back to a web page opens it again.
  defs.previousDefinition();
  // The position moves back to SIMPLIFY and forward to the web entry again. As that entry has no
  // page of its own, arriving there means opening its address.
  EXPECT_EQ(defs.nextDefinition().openUrl, "http://example.org/wiki/Sum");
  defs.previousDefinition();
  EXPECT_FALSE(defs.openInSafari().openUrl) << "a text page has no address";
}

// Encyclopaedia addresses are https: they go to the user's browser like http ones. One the
// browser opened itself is only recorded, so that it is not opened a second time.
TEST_F(AppPanelsTest, WebAddressesOfDefinitions) {
  DefinitionsController& defs = main_->definitions();
  // A page has to be on view first, so that the checks below can tell whether the web addresses
  // leave it alone.
  defs.showDefinition("SIMPLIFY");
  const std::string page = defs.getHtml();
  ViewAction a = defs.followLink("https://en.wikipedia.org/wiki/Fraction");
  EXPECT_EQ(a.openUrl, "https://en.wikipedia.org/wiki/Fraction");
  EXPECT_EQ(World::getDefinitions().back(), "https://en.wikipedia.org/wiki/Fraction");

  // Unlike followLink this returns no address to open, yet the history gets the entry and the way
  // back works as usual.
  a = defs.visited("https://de.wikipedia.org/wiki/Bruch_(Mathematik)");
  EXPECT_FALSE(a.openUrl);
  EXPECT_EQ(World::getDefinitions().back(), "https://de.wikipedia.org/wiki/Bruch_(Mathematik)");
  ASSERT_TRUE(a.definitions);
  EXPECT_EQ(a.definitions->page, page) << "the viewer keeps its page";
  EXPECT_TRUE(a.definitions->canGoBack);

  // Anything else is no address of the web and is not recorded.
  const size_t recorded = World::getDefinitions().size();
  // The address is neither opened nor recorded, so the number of entries must stay the same.
  a = defs.visited("javascript:alert(1)");
  EXPECT_FALSE(a.openUrl);
  EXPECT_EQ(World::getDefinitions().size(), recorded);

  // The tablet's viewer is a pop-over of 480 x 600 without Done; the phone's has Done.
  EXPECT_FALSE(defs.view().popover);
  EXPECT_TRUE(defs.view().doneButton);
  World::setTablet(true);
  EXPECT_TRUE(defs.view().popover);
  EXPECT_EQ(defs.view().width, 480);
  EXPECT_EQ(defs.view().height, 600);
  EXPECT_FALSE(defs.view().doneButton);
}

TEST_F(AppPanelsTest, SettingsAreStoredAtOnceAndReadBack) {
  // The system's language decides how a choice is stored. With French as the system's, choosing
  // German is a fixed choice and survives the restart as 0.
  World::setPreferredSystemLanguage("fr");
  // The slider delivers fractions and the setting takes the nearest whole number: 3.6 becomes 4,
  // and the font size index 3.2 below becomes 3.
  ViewAction a = main_->settings().setDecimals(3.6);
  EXPECT_EQ(World::getDecimals(), 4);
  EXPECT_TRUE(a.page) << "the page shows the new decimals";
  ASSERT_TRUE(a.settings);
  EXPECT_EQ(a.settings->rows[0].value, "4");
  main_->settings().setFontSize(3.2);
  main_->settings().setLangDE();

  // Nothing is saved explicitly before this, so the values can only come back if each setter
  // stored its own.
  restart();
  EXPECT_EQ(World::getDecimals(), 4);
  EXPECT_EQ(World::getFTextSizeIndex(), 3);
  EXPECT_EQ(World::getLanguage(), 0);

  // Choosing the system's language follows the system from then on.
  World::setPreferredSystemLanguage("fr");
  main_->settings().perform("lang_fr", 0);
  restart();
  // The value 100 stands for following the system. It is stored in place of the number for French
  // because the chosen language was the system's at that moment.
  EXPECT_EQ(World::getLanguage(), 100);

  World::setPreferredSystemLanguage("fr");
  a = main_->settings().perform("lang_es", 0);
  EXPECT_EQ(World::getLanguage(), 4);
  // This refers into the action a, so it must not be used after a gets its next value below.
  const SettingsRow& flags = a.settings->rows[1];
  EXPECT_EQ(flags.flags, (std::vector<std::string>{"lang_us", "lang_de", "lang_fr", "lang_es"}));
  // The opacities match the flags by position. Spanish is the last flag, so the last value is 1.0
  // and the others are dimmed to 0.4.
  EXPECT_EQ(flags.flagOpacity, (std::vector<double>{0.4, 0.4, 0.4, 1.0}));
  a = main_->settings().setLangFR();
  EXPECT_EQ(a.settings->rows[1].flagOpacity, (std::vector<double>{0.4, 0.4, 1.0, 0.4}))
      << "with 100 the system's flag is the active one";

  // The log is not cleared by the restarts, so it shows the whole test: one event for each slider
  // and none for the five language choices.
  EXPECT_EQ(events(), (std::vector<std::string>{"SETTINGS_Digits", "SETTINGS_FontSize"}))
      << "choosing a language reports no event";
}

TEST_F(AppPanelsTest, SlidersStayInTheirRange) {
  SettingsViewController& settings = main_->settings();
  // Each case gives the slider's value and both results. Decimals run from 0 to 12 and the size
  // index from 0 to 4, so 12.49 gives 12 and 4. A half rounds up, 2.5 to 3, and NaN, which fails
  // every range comparison, must end at 0.
  const struct {
    double value;
    int decimals;
    float sizeIndex;
  } cases[] = {{-3, 0, 0}, {0.4, 0, 0}, {12.49, 12, 4}, {20, 12, 4}, {2.5, 3, 3}, {NAN, 0, 0}};
  for (const auto& c : cases) {
    settings.setDecimals(c.value);
    settings.setFontSize(c.value);
    EXPECT_EQ(World::getDecimals(), c.decimals) << c.value;
    EXPECT_EQ(World::getFTextSizeIndex(), c.sizeIndex) << c.value;
  }
}

TEST_F(AppPanelsTest, SettingsLinksOpenMailTermsAndReview) {
  // Both addresses are set first, because the feedback and review rows are hidden without them and
  // the checks on hidden would fail.
  World::setFeedbackAddress("team@example.org");
  AppSettings::setReviewAddress("https://example.org/review");
  SettingsViewController& settings = main_->settings();
  const SettingsPage page = settings.page();
  ASSERT_EQ(page.rows.size(), 8u);
  // The row at index 4 of the page is the one that didSelectRow reaches as section 2, row 0. The
  // label and the action of that row have to agree on both kinds of device.
  EXPECT_EQ(page.rows[4].label, "QUILLO");
  EXPECT_FALSE(page.rows[5].hidden);
  EXPECT_FALSE(page.rows[7].hidden);
  EXPECT_FALSE(page.popover);

  ViewAction a = settings.perform("feedback", 0);
  ASSERT_TRUE(a.openUrl);
  EXPECT_TRUE(a.openUrl->starts_with("mailto:team")) << *a.openUrl;
  EXPECT_NE(a.openUrl->find("Quillo_feedback"), std::string::npos);

  a = settings.didSelectRow(2, 0);
  EXPECT_EQ(World::getDefinitions().back(), "QUILLO_ABOUT");
  a = settings.didSelectRow(2, 2);
  EXPECT_EQ(World::getDefinitions().back(), "QUILLO_AGB");
  a = settings.perform("review", 0);
  EXPECT_EQ(a.openUrl, "https://example.org/review");
  // The whole log is compared, which also shows that the feedback mail and the about page leave no
  // entry.
  EXPECT_EQ(events(), (std::vector<std::string>{"GUI_AGB", "SETTINGS_Review"}));

  // On a tablet the first row is the feedback mail and the second is hidden.
  setenv("QUILLO_TABLET", "1", 1);
  World::initDeviceSizes();
  // The page and the choice are both taken while the tablet setting holds. The checks follow after
  // it has been put back, so a failure cannot leave it switched on.
  const SettingsPage tablet = settings.page();
  a = settings.didSelectRow(2, 0);
  unsetenv("QUILLO_TABLET");
  World::initDeviceSizes();
  EXPECT_EQ(tablet.rows[4].label, World::texts().getText("PREF_FEEDBACK"));
  EXPECT_TRUE(tablet.rows[5].hidden);
  EXPECT_TRUE(a.openUrl && a.openUrl->starts_with("mailto:"));
  EXPECT_TRUE(tablet.popover) << "a popover at the bar button";
}

// Without an address the feedback and review rows would lead nowhere: they are not shown,
// and choosing them anyway opens nothing.
TEST_F(AppPanelsTest, RowsWithoutTheirAddressAreHidden) {
  SettingsViewController& settings = main_->settings();
  // Asks for the page anew at each call, so it sees the addresses set in the current pass. A row
  // that is absent counts the same as one that is hidden.
  auto shown = [&settings](std::string_view id) {
    for (const SettingsRow& row : settings.page().rows) {
      if (row.id == id && !row.hidden) return true;
    }
    return false;
  };
  // One case has neither address and the other two have one each, so that a row depending on the
  // wrong address would be noticed.
  const struct {
    const char* feedback;
    const char* review;
  } cases[] = {{"", ""}, {"team@example.org", ""}, {"", "https://example.org/review"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.feedback) + " " + c.review);
    World::setFeedbackAddress(c.feedback);
    AppSettings::setReviewAddress(c.review);
    EXPECT_EQ(shown("feedback"), *c.feedback != '\0');
    EXPECT_EQ(shown("review"), *c.review != '\0');
    // The terms are a page of the program itself and need no address, so their row stays in each
    // case.
    EXPECT_TRUE(shown("agb"));
    const ViewAction a = settings.perform("review", 0);
    // The action is called directly, past the hidden row, because hiding alone does not keep a
    // request from arriving.
    EXPECT_EQ(a.openUrl.has_value(), *c.review != '\0');
  }
}

TEST_F(AppPanelsTest, HighContrastIsStoredAndRedrawsPageAndKeys) {
  SettingsViewController& settings = main_->settings();
  // Finds the key with the code 401 and returns its background. If the key is missing the result
  // is an empty string, so the end iterator is never dereferenced.
  auto digitOne = [](const KeyboardLook& keys) {
    const auto key = std::find_if(keys.keys.begin(), keys.keys.end(),
                                  [](const KeyLook& k) { return k.code == 401; });
    return key == keys.keys.end() ? std::string() : key->background;
  };
  // The first display supplies the keys in the standard colours, which proves that the later
  // colours come from the switch.
  const ViewAction first = main_->load();
  ASSERT_TRUE(first.keyboard);
  EXPECT_EQ(digitOne(*first.keyboard), Palette::standard().numPadKey);
  // The second argument is the state of the switch, 1 for on and 0 for off. The action must bring
  // settings, page and keys together, as all three are on view.
  ViewAction a = settings.perform("contrast", 1);
  EXPECT_TRUE(World::isHighContrast());
  ASSERT_TRUE(a.settings);
  const auto row = std::find_if(a.settings->rows.begin(), a.settings->rows.end(),
                                [](const SettingsRow& r) { return r.id == "contrast"; });
  ASSERT_NE(row, a.settings->rows.end());
  EXPECT_EQ(row->label, World::texts().getText("PREF_CONTRAST"));
  EXPECT_EQ(row->toggle, true);
  EXPECT_TRUE(a.page) << "the page in the new colours";
  ASSERT_TRUE(a.keyboard) << "the keys in the new colours";
  EXPECT_EQ(digitOne(*a.keyboard), Palette::highContrast().numPadKey);

  // Every key of the high-contrast theme is drawn in its colours (or paler, when disabled).
  const std::vector<std::string_view> colours = Palette::highContrast().colours();
  for (const KeyLook& key : a.keyboard->keys) {
    // Disabled keys are paler and highlighted ones are marked, so their colours need not be among
    // those of the palette.
    if (!key.enabled || key.highlighted) continue;
    for (const std::string& c : {key.background, key.color}) {
      EXPECT_NE(std::find(colours.begin(), colours.end(), c), colours.end())
          << key.code << " " << c;
    }
  }

  restart();
  EXPECT_TRUE(World::isHighContrast()) << "stored with the preferences";
  // Switching off is tested through a restart as well, since the stored value has to be replaced
  // and not just the one in memory.
  main_->settings().perform("contrast", 0);
  restart();
  EXPECT_FALSE(World::isHighContrast());
}

TEST_F(AppPanelsTest, EventLogAppendsToTheDocumentsDirectory) {
  // The log lies in the test's own directory, so the entries compared below are those of this test
  // alone.
  EXPECT_EQ(EventLog::path(), dir_ / "events.log");
  EXPECT_TRUE(EventLog::logEvent("ONE"));
  EXPECT_TRUE(EventLog::logEvent("TWO"));
  // The controller writes to the same log as the direct calls, and its entry has to follow theirs
  // in the order of the calls.
  main_->showDocuments();
  EXPECT_EQ(events(), (std::vector<std::string>{"ONE", "TWO", "GUI_Documents"}));
}

}  // namespace
}  // namespace quillo

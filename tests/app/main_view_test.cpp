// The main screen: every kind of page link on a real document, the keyboard rule, the
// input field, the navigation bar, sharing and the problem report.
#include "app/main_view_controller.h"

#include <cstdlib>

#include "app/drawing.h"
#include "app/hinweis_controller.h"
#include "render/html.h"
#include "tests/app/app_fixture.h"

namespace quillo {
namespace {

// The current document's page as the controller draws it.
std::string currentPage() {
  // Draws the current model anew at each call, so a test has to call it after the link has done
  // its work, or it would compare the action with the earlier page.
  return drawPage(World::getModel());
}

using AppMainViewTest = AppTest;

// The link consists of a kind and an argument joined by two underscores: P is the kind here and
// CALCULATE the rule that is applied to the current document.
TEST_F(AppMainViewTest, RecommendationLinkAppliesTheRuleAndScrollsToTheEnd) {
  open("1+2*3");
  // Without this precondition the check after the link could pass on steps that were there before.
  ASSERT_FALSE(World::getModel().modelHasSteps());
  // The browser may hand over the whole address; only the last component counts.
  const ViewAction a = main_->webView("http://127.0.0.1:8384/page/P__CALCULATE", 120);
  EXPECT_TRUE(World::getModel().modelHasSteps());
  EXPECT_EQ(text(*World::getModel().getLastCleanSystem()), "7");
  ASSERT_TRUE(a.page);
  EXPECT_EQ(*a.page, currentPage());
  // A scroll target of -1 means the end of the page. The position 120 passed in is ignored here,
  // whereas a fold link gives its position back.
  EXPECT_EQ(a.scrollTo, -1);
  EXPECT_EQ(a.spinner, World::texts().getText("SPINNER_CALCULATING"));
  // Compared with false rather than tested by EXPECT_FALSE, because an action can also leave the
  // keyboard state unset, and that must not pass for hiding it.
  EXPECT_EQ(a.keyboardVisible, false) << "a document with steps hides the keyboard";
  EXPECT_FALSE(main_->isKeyboardVisible());
  // One recommendation reports two events, first the one with the rule's name and then the general
  // one. The whole log is compared, so an extra event fails the test too.
  EXPECT_EQ(events(), (std::vector<std::string>{"ACTION_CALCULATE", "ACTION"}));

  // busyText needs only the link and no controller or document, so the text can be had before the
  // work starts. It takes the last component of an address as webView does, and a fold link has no
  // text.
  EXPECT_EQ(MainViewController::busyText("x/P__CALCULATE"),
            World::texts().getText("SPINNER_CALCULATING"));
  EXPECT_FALSE(MainViewController::busyText("SF__12"));
}

TEST_F(AppMainViewTest, FoldLinkKeepsTheScrollPositionUntilTheNextRecommendation) {
  open("1+2*3");
  main_->webView("P__CALCULATE", 0);
  const std::string id = lastStepId();
  ASSERT_FALSE(id.empty());
  // The state is remembered instead of assumed, so the test holds whether a new step starts open
  // or folded. The step is looked up by its id again after each fold.
  const bool shown = World::getModel().step->findStep(id)->show;

  const ViewAction fold = main_->webView("SF__" + id, 345);
  EXPECT_NE(World::getModel().step->findStep(id)->show, shown);
  ASSERT_TRUE(fold.page);
  EXPECT_EQ(fold.scrollTo, 345);
  EXPECT_FALSE(fold.spinner);
  // The controller remembers the position as well as returning it, so the target stays at 345
  // after the action has been handed out.
  EXPECT_EQ(main_->getScrollTarget(), 345);

  main_->webView("SF__" + id, 345);
  EXPECT_EQ(World::getModel().step->findStep(id)->show, shown) << "a second fold undoes it";
  EXPECT_EQ(events().back(), "MAIN_Fold");
}

TEST_F(AppMainViewTest, DeleteLinkRemovesTheStepsAndShowsTheKeyboardAgain) {
  open("1+2*3");
  main_->webView("P__CALCULATE", 0);
  ASSERT_FALSE(main_->isKeyboardVisible());
  // The id has to be read before the link is followed, since the step it belongs to is gone
  // afterwards.
  const std::string first = World::getModel().step->getLastStep()->stepId;

  const ViewAction a = main_->webView("SX__" + first, 0);
  EXPECT_FALSE(World::getModel().modelHasSteps());
  ASSERT_TRUE(a.page);
  EXPECT_FALSE(a.scrollTo) << "a page without steps is not scrolled";
  // The keyboard follows the steps: it was hidden when the calculation added them, and the action
  // has to say that it returns now that none are left.
  EXPECT_EQ(a.keyboardVisible, true);
  EXPECT_TRUE(main_->isKeyboardVisible());
  EXPECT_EQ(events().back(), "MAIN_Delete");
}

// E takes no argument and no step id. It clears the whole solution in one go, while SX names the
// step to delete.
TEST_F(AppMainViewTest, EditLinkDeletesAllSteps) {
  open("1+2*3");
  main_->webView("P__CALCULATE", 0);
  const ViewAction a = main_->webView("E", 0);
  EXPECT_FALSE(World::getModel().modelHasSteps());
  EXPECT_EQ(a.keyboardVisible, true);
  EXPECT_EQ(currentText(), "1+2*3") << "the input stays";
  EXPECT_EQ(events().back(), "ACTION_Edit");
}

TEST_F(AppMainViewTest, AddAndSelectMemberLinks) {
  open("1+2*3");
  const ViewAction add = main_->webView("TA", 0);
  // The document starts with one member at index 0. The placeholder becomes the second at index 1,
  // which is why TS__1 is a valid link just below.
  EXPECT_EQ(World::getModelTerm().opCount(), 2) << "a placeholder member is added";
  EXPECT_TRUE(add.page);

  main_->webView("TS__1", 0);
  EXPECT_EQ(World::getTermIndex(), 1);
  // Nothing was typed into member 1, so leaving it removes it again and the count falls from 2
  // back to 1.
  const ViewAction back = main_->webView("TS__0", 0);
  EXPECT_EQ(World::getTermIndex(), 0);
  ASSERT_TRUE(back.inputLine);
  EXPECT_EQ(back.inputLine->term, "1+2*3") << "the line shows the selected member";
  EXPECT_EQ(World::getModelTerm().opCount(), 1) << "the unused placeholder goes";

  // Steps are made once more to show that selecting a member acts as an edit: the solution belongs
  // to the old input and cannot stay while that input is changed.
  main_->webView("P__CALCULATE", 0);
  ASSERT_TRUE(World::getModel().modelHasSteps());
  const ViewAction edit = main_->webView("TS__0", 0);
  EXPECT_FALSE(World::getModel().modelHasSteps()) << "editing a member drops the steps";
  EXPECT_EQ(edit.keyboardVisible, true);
  EXPECT_EQ(events().back(), "MAIN_Edit");

  // Only index 0 exists by now. A word, a negative number, a number past the end and a missing
  // number must each leave the selection where it is.
  for (const char* link : {"TS__first", "TS__-1", "TS__2", "TS__"}) {
    main_->webView(link, 0);
    EXPECT_EQ(World::getTermIndex(), 0) << link << ": no member of the document";
  }
}

TEST_F(AppMainViewTest, ChangeUnknownLinkOpensTheChooserAtTheElement) {
  open("x*y+1");
  // The link has three parts split at double underscores: the kind, the names joined by single
  // underscores, and the id of the element that the chooser is anchored to. Here x_y gives the two
  // names x and y.
  ViewAction a = main_->webView("CU__x_y__1234567", 0);
  ASSERT_TRUE(a.chooser);
  EXPECT_EQ(a.chooser->names, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(a.chooser->anchorId, "1234567");
  EXPECT_EQ(a.chooser->title, World::texts().getText("CHANGE_UNKNOWN"));
  EXPECT_FALSE(a.chooser->popover);
  EXPECT_EQ(a.chooser->doneButton, World::texts().getText("DONE"));
  EXPECT_EQ(events().back(), "MAIN_Change_Unknown");

  // Names come percent-encoded from the browser.
  EXPECT_EQ(main_->webView("CU__%CE%B1_b__7", 0).chooser->names,
            (std::vector<std::string>{"α", "b"}));

  ASSERT_NE(main_->unknowns(), nullptr);
  // The link is followed again because the previous one left α and b in the chooser. Rows count
  // from 0, so row 1 is y only after x and y have been loaded anew.
  a = main_->webView("CU__x_y__1234567", 0);
  a = main_->unknowns()->didSelectRow(1);
  EXPECT_EQ(World::getModel().unknown, "y");
  EXPECT_TRUE(a.page);
  EXPECT_TRUE(a.hidePopovers);

  // A tablet shows a popover 50 wide and 44 high per name.
  setenv("QUILLO_TABLET", "1", 1);
  // The changed variable takes effect only when the device sizes are set up again. Both are put
  // back before the first assertion that could end the test early, so later tests do not run as a
  // tablet.
  World::initDeviceSizes();
  a = main_->webView("CU__a_b_c__9", 0);
  unsetenv("QUILLO_TABLET");
  World::initDeviceSizes();
  ASSERT_TRUE(a.chooser);
  EXPECT_TRUE(a.chooser->popover);
  EXPECT_EQ(a.chooser->width, 50);
  // Three names at 44 each make 132, while the width does not depend on their number.
  EXPECT_EQ(a.chooser->height, 132);
  EXPECT_FALSE(a.chooser->doneButton);
}

TEST_F(AppMainViewTest, DefinitionLinkOpensTheViewerAndRecordsIt) {
  open("1+2");
  const ViewAction a = main_->webView("D__NORMALIZE", 0);
  ASSERT_TRUE(a.definitions);
  ASSERT_TRUE(a.definitions->page);
  // With false as its second argument showDefinition returns the page without recording it.
  // Otherwise NORMALIZE would appear twice in the exact history compared below.
  EXPECT_EQ(*a.definitions->page, *World::showDefinition("NORMALIZE", false));
  EXPECT_FALSE(a.definitions->canGoBack);
  EXPECT_FALSE(a.page) << "the document is not touched";
  main_->webView("D__CALCULATE", 0);
  EXPECT_EQ(World::getDefinitions(), (std::vector<std::string>{"NORMALIZE", "CALCULATE"}));
  EXPECT_TRUE(main_->definitions().view().canGoBack);
  EXPECT_TRUE(events().empty()) << "definition links report no event";
}

TEST_F(AppMainViewTest, OtherLinksChangeNothing) {
  open("1+2*3");
  main_->webView("P__CALCULATE", 0);
  // The whole solution is kept as text and compared after each link, so a change is reported with
  // the link that caused it.
  const std::string before = World::getModel().step->description();
  const size_t eventCount = events().size();
  // The list mixes kinds that do nothing, an empty link, a kind in lower case, a recommendation
  // without a rule and one whose rule does not exist.
  for (const char* link : {"RT", "RT__1", "XY__1__2", "", "sf__1", "P", "P__NO_SUCH_RULE"}) {
    const ViewAction a = main_->webView(link, 0);
    EXPECT_FALSE(a.page) << link;
    EXPECT_FALSE(a.chooser) << link;
    EXPECT_FALSE(a.definitions) << link;
    EXPECT_EQ(World::getModel().step->description(), before) << link;
  }
  EXPECT_EQ(World::getModels().size(), 1u);
  // Only the recommendation link reports its events, found or not.
  EXPECT_EQ(events().size(), eventCount + 2);
}

TEST_F(AppMainViewTest, LoadShowsThePageAndTheKeyboardRule) {
  open("2+3");
  ViewAction a = main_->load();
  EXPECT_EQ(a.page, currentPage());
  EXPECT_EQ(a.keyboardVisible, true);
  // Both parts are dereferenced below, so the test has to stop here if either is missing.
  ASSERT_TRUE(a.inputLine && a.keyboard);
  EXPECT_EQ(a.inputLine->term, "2+3");
  EXPECT_FALSE(a.keyboard->keys.empty()) << "the keys come with the first display";

  main_->webView("P__CALCULATE", 0);
  a = main_->load();
  EXPECT_EQ(a.keyboardVisible, false) << "a document with steps starts without keyboard";
  // Loading a solved document shows its end, just as the recommendation link does after adding
  // steps.
  EXPECT_EQ(a.scrollTo, -1);
}

TEST_F(AppMainViewTest, KeysEditTheMemberAfterTheirDelay) {
  open("1+1");
  main_->load();
  // The row is the member; a new summand is typed at its end.
  ViewAction a = main_->keyInput(KeyboardController::kPlus);
  ASSERT_TRUE(a.inputLine);
  // The action tells the host how long to wait before it calls handOver. Until then the typed text
  // lives only in the keyboard's row.
  EXPECT_EQ(a.inputLine->handOverAfter, KeyboardController::updateDelay());
  EXPECT_FALSE(a.page) << "the page waits for the pause";
  // Letters are numbered from kA, with a as 0, so 23 is x. The document still reads 1+1 after this
  // key and becomes 1+1+x only with the hand-over.
  main_->keyInput(KeyboardController::kA + 23);
  EXPECT_EQ(currentText(), "1+1");
  a = main_->handOver(false);
  EXPECT_EQ(currentText(), "1+1+x");
  EXPECT_TRUE(a.page);
  ASSERT_TRUE(a.inputLine);
  EXPECT_FALSE(a.inputLine->handOverAfter);
  EXPECT_TRUE(World::isSavePending()) << "the edit is stored a little later";
  // Nothing waits any more: a second timer changes nothing.
  EXPECT_FALSE(main_->handOver(false).page);
}

TEST_F(AppMainViewTest, KeysDisabledAtTheCursorDoNothing) {
  open("x");
  main_->load();
  // ")" has no term before it at the start of the row.
  main_->keyInput(KeyboardController::kCursorLeft);
  // The cursor now stands before x at position 0. The key is refused there, so the row and the
  // cursor stay as they were and the action carries no input line.
  const ViewAction a = main_->keyInput(KeyboardController::kBracketClose);
  EXPECT_EQ(main_->keyboard().rowText(), "x");
  EXPECT_EQ(main_->keyboard().cursor, 0);
  EXPECT_FALSE(a.inputLine) << "nothing to draw again";
}

TEST_F(AppMainViewTest, WaitingRowGoesToItsOwnDocument) {
  open("1+1");
  main_->load();
  main_->keyInput(KeyboardController::kPlus);
  // The row now reads 1+1+2 while the document still holds 1+1. The calculation below must see the
  // longer text.
  main_->keyInput(KeyboardController::kDigit0 + 2);
  // The host hands the row over before a link works on the document.
  main_->handOverPending();
  main_->webView("P__CALCULATE", 0);
  EXPECT_TRUE(World::getModel().modelHasSteps());
  // The input of the solved document is 1+1+2. Without the hand-over before the link the rule
  // would have worked on 1+1.
  EXPECT_EQ(World::getModel().term->op(0)->termToText(), "1+1+2");
  // With steps the keyboard is gone: keys and hand-overs leave the solved document alone.
  main_->keyInput(KeyboardController::kDigit0 + 3);
  // Had the 3 been accepted, this hand-over would edit the input and the solution would be lost.
  main_->handOver(true);
  EXPECT_TRUE(World::getModel().modelHasSteps());
}

TEST_F(AppMainViewTest, ChosenMemberReplacesAWaitingRow) {
  open("1+2*3");
  main_->load();
  main_->webView("TA", 0);
  main_->webView("TS__1", 0);
  // The 7 is typed into the placeholder at index 1 and still waits in the row when the link
  // selects member 0.
  main_->keyInput(KeyboardController::kDigit0 + 7);
  const ViewAction a = main_->webView("TS__0", 0);
  ASSERT_TRUE(a.inputLine);
  EXPECT_EQ(a.inputLine->term, "1+2*3");
  EXPECT_FALSE(a.inputLine->handOverAfter) << "the loaded member has nothing to hand over";
  // A timer started for the 7 may still fire after the selection has changed. It must not write
  // the 7 into member 0, which is now the selected one.
  EXPECT_FALSE(main_->handOver(false).page);
  EXPECT_EQ(World::getModelTerm().op(0)->termToText(), "1+2*3");
}

TEST_F(AppMainViewTest, EmptyRowHandsOverThePlaceholder) {
  open("1+1");
  main_->load();
  main_->keyInput(KeyboardController::kClear);
  main_->handOver(true);
  // An empty row has no term to parse, so the member becomes the wildcard that a new document
  // starts with.
  EXPECT_TRUE(World::getModelTerm().isSystemIsWildcard());
}

TEST_F(AppMainViewTest, PinchChangesTheTextSize) {
  open("1+2");
  const float size = World::getFTextSizeWithoutFactor();
  // The argument is a signed change: a positive one enlarges the text and a negative one shrinks
  // it. Here 0.8 is followed by twice -0.5, which is -0.2 in sum, so the size ends below its
  // start.
  ViewAction a = main_->handlePinch(0.8);
  EXPECT_GT(World::getFTextSizeWithoutFactor(), size);
  EXPECT_TRUE(a.page);
  main_->handlePinch(-0.5);
  main_->handlePinch(-0.5);
  EXPECT_LT(World::getFTextSizeWithoutFactor(), size);
}

TEST_F(AppMainViewTest, AddButtonOffersTheChoiceOnlyForADocumentWithSteps) {
  // Without steps and without input: nothing but the main mode.
  World::setAppModus(0);
  World::getModel();
  // Coming from mode 0 the button just switches to mode 1. The one document is still empty, so no
  // second one is needed and there is nothing to ask.
  ViewAction a = main_->addModel();
  EXPECT_EQ(World::getAppModus(), 1);
  EXPECT_EQ(World::getModels().size(), 1u);
  EXPECT_FALSE(a.choiceSheet);

  // Without steps but with input: a new empty document at once.
  open("1+2+x_1");
  // Documents from the earlier part of the test are still there, so the checks below count from
  // this number.
  const size_t count = World::getModels().size();
  a = main_->addModel();
  EXPECT_EQ(World::getModels().size(), count + 1);
  EXPECT_TRUE(World::getModel().isEmpty());
  EXPECT_EQ(a.keyboardVisible, true);
  EXPECT_EQ(events().back(), "GUI_Add");

  // With steps: the choice sheet; "from the last result" drops the indices.
  World::deleteLastModel();
  // The empty document added above is gone again, so the link works on 1+2+x_1 and the number of
  // documents is back at count.
  main_->webView("P__CALCULATE", 0);
  a = main_->addModel();
  ASSERT_TRUE(a.choiceSheet);
  EXPECT_EQ(a.choiceSheet->buttons, (std::vector<std::string>{World::texts().getText("EMPTY_TERM"),
                                                              World::texts().getText("LAST_TERM"),
                                                              World::texts().getText("CANCEL")}));
  // The argument is the button's place in the sheet: 0 for an empty term, 1 for the last result, 2
  // for cancel. Only this answer adds the document, not the sheet itself.
  a = main_->actionSheet(1);
  EXPECT_EQ(World::getModels().size(), count + 1);
  // 1+2+x_1 gives the result 3+x_1, and without the index the new document starts as 3+x. It takes
  // the result but none of the steps.
  EXPECT_EQ(currentText(), "3+x");
  EXPECT_FALSE(World::getModel().modelHasSteps());
  EXPECT_EQ(a.keyboardVisible, true);
  EXPECT_EQ(events().back(), "GUI_AddLastModel");

  a = main_->actionSheet(2);
  EXPECT_EQ(World::getModels().size(), count + 1) << "cancel adds nothing";
}

TEST_F(AppMainViewTest, BarButtonsOpenTheirPanels) {
  open("1+2");
  ViewAction a = main_->showDocuments();
  EXPECT_EQ(a.drawer, "documents");
  ASSERT_TRUE(a.documents);
  EXPECT_EQ(a.documents->rows.size(), 1u);

  a = main_->showSettings();
  ASSERT_TRUE(a.settings);
  EXPECT_EQ(a.settings->title, World::texts().getText("PREFERENCES_LABEL"));

  a = main_->showHelp();
  EXPECT_EQ(World::getDefinitions().back(), "HELP_KEYBOARD_VIEW");
  // Help depends on the state of the document: without steps it explains the keyboard, with steps
  // the solution. The calculation in between is what changes the page.
  main_->webView("P__CALCULATE", 0);
  main_->showHelp();
  EXPECT_EQ(World::getDefinitions().back(), "HELP_SOLUTION_VIEW");
  main_->showAbout();
  EXPECT_EQ(World::getDefinitions().back(), "QUILLO_ABOUT");
  a = main_->showAGB();
  EXPECT_EQ(World::getDefinitions().back(), "QUILLO_AGB");
  EXPECT_TRUE(a.definitions);

  // The names are searched for instead of comparing the whole log, because the calculation and the
  // second help call add entries of their own.
  const std::vector<std::string> log = events();
  for (const char* name : {"GUI_Documents", "GUI_Settings", "GUI_Help", "GUI_AGB"}) {
    EXPECT_NE(std::find(log.begin(), log.end(), name), log.end()) << name;
  }
}

TEST_F(AppMainViewTest, ShareTextsNameTheProductAndLinkTheTerm) {
  // This has to come before a document is opened, since it checks that the text is empty and not
  // broken when there is no term to link to.
  EXPECT_EQ(ShareController::mailText(), "") << "no document yet";
  open("x+1=2");
  AppSettings::setProductName("Quillo Test");
  const std::string link = World::termToLink();
  const std::string mail = ShareController::mailText();
  // Mail bodies are plain text: the message, an empty line, then the link.
  EXPECT_EQ(mail, HTML::fill(World::texts().getText("SHARE_MAIL_MESSAGE"), {"Quillo Test"}) +
                      "\n\n" +
                      HTML::fill(World::texts().getText("SHARE_MAIL_LINK"), {"Quillo Test"}) +
                      ": " + World::termToAddress());
  EXPECT_EQ(mail.find('<'), std::string::npos) << mail;
  // The link wraps the address in an anchor with the signed term as its text. The mail body uses
  // the bare address instead, since it carries no markup.
  EXPECT_EQ(link, "<a href=\"" + World::termToAddress() + "\">" +
                      World::getModelTerm().termToSignedText(true) + "</a>");
  EXPECT_EQ(ShareController::twitterText(), ShareController::defaultText());

  EXPECT_EQ(ActivityProvider::itemForActivityType("mail"), mail);
  EXPECT_EQ(ActivityProvider::itemForActivityType("message"), ShareController::defaultText());
  EXPECT_EQ(ActivityProvider::itemForActivityType("facebook"), ShareController::facebookText());
  EXPECT_FALSE(ActivityProvider::itemForActivityType("copy"));
  EXPECT_FALSE(ActivityProvider::itemForActivityType("print"));
  EXPECT_EQ(ActivityProvider::subjectForActivityType("mail"), "Quillo Test");
  EXPECT_EQ(ActivityProvider::placeholderItem(), "");
  // Each request for an item is logged, even for copy and print, which get no text. Asking for the
  // subject or the placeholder leaves no entry.
  EXPECT_EQ(events(), (std::vector<std::string>{"SHARE_Mail", "SHARE_Message", "SHARE_Facebook",
                                                "SHARE_Copy", "SHARE_Print"}));

  const ViewAction a = main_->showSharing();
  ASSERT_TRUE(a.share);
  EXPECT_EQ(a.share->subject, "Quillo Test");
  EXPECT_EQ(a.share->link, link);
  EXPECT_EQ(a.share->mailUrl, mailtoURL("", "Quillo Test", mail));
  EXPECT_TRUE(a.share->mailUrl.starts_with("mailto:?subject=Quillo%20Test&body="))
      << a.share->mailUrl;
  // The empty line in the mail text is two line breaks. A mailto address needs each as CR LF, so
  // \n\n turns into %0D%0A twice.
  EXPECT_NE(a.share->mailUrl.find("%0D%0A%0D%0A"), std::string::npos) << "CR LF line breaks";
  EXPECT_EQ(a.share->mailUrl.find("%3C"), std::string::npos) << "no markup";

  // The notice needs both a mail and its completion: a cancelled mail and a finished copy show
  // none.
  EXPECT_TRUE(main_->activityCompleted("mail", true).notice);
  EXPECT_FALSE(main_->activityCompleted("mail", false).notice);
  EXPECT_FALSE(main_->activityCompleted("copy", true).notice);
}

TEST_F(AppMainViewTest, BugReportShowsTheProblemNoticeAndMailsTheReport) {
  open("1+2");
  World::setFeedbackAddress("team@example.org");
  World::addToBugStore({"CALCULATE", "1+2", "4"});
  ASSERT_TRUE(World::sendBugReport());
  // The report only prepares the notice, and finish puts it into the next action for the host. The
  // report therefore has to come first.
  ViewAction a = main_->finish();
  ASSERT_TRUE(a.notice);
  EXPECT_EQ(a.notice->tag, HinweisController::kAssertTag);
  EXPECT_EQ(a.notice->title, World::texts().getText("ASSERT_ERROR"));
  EXPECT_EQ(a.notice->message, World::texts().getText("ASSERT_ERROR_LONG"));
  EXPECT_EQ(a.notice->buttons, (std::vector<std::string>{World::texts().getText("CANCEL"),
                                                         World::texts().getText("ASSERT_REPORT")}));

  // The buttons are numbered as listed, so 0 is cancel and 1 is the report. Both the tag and the
  // button must match before a mail is opened.
  EXPECT_FALSE(main_->alertView(HinweisController::kAssertTag, 0).openUrl) << "cancel";
  EXPECT_FALSE(main_->alertView(1, 1).openUrl) << "another notice";
  a = main_->alertView(HinweisController::kAssertTag, 1);
  ASSERT_TRUE(a.openUrl);
  EXPECT_TRUE(a.openUrl->starts_with("mailto:team")) << *a.openUrl;
  EXPECT_NE(a.openUrl->find("Quillo_problem"), std::string::npos);
  EXPECT_EQ(a.openUrl, main_->getErrorMessage());
}

TEST_F(AppMainViewTest, MailComposerBecomesAMailtoLink) {
  const ViewAction a = main_->showMailViewWithText("<p>a & b</p>", "Hello", "x@example.org");
  // The ampersand must be encoded as %26, because a bare one would end the body field of the
  // address. The markup is passed on encoded, not removed.
  EXPECT_EQ(a.openUrl, "mailto:x@example.org?subject=Hello&body=%3Cp%3Ea%20%26%20b%3C%2Fp%3E");
}

}  // namespace
}  // namespace quillo

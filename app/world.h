// The application's state (app_state.h), reached through class-level
// operations: the unknown, the current line, the time-out clock, the bug
// store, the user's preferences, the documents and the screens. Only the app
// and the command line use it; the layers below get what they need passed in.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "engine/rules/context.h"
#include "engine/term/ref.h"
#include "render/display.h"
#include "storage/texts.h"

namespace quillo {

class Model;
class Term;
using ModelPtr = std::unique_ptr<Model>;
using TermPtr = Ref<Term>;

class World {
 public:
  World() = delete;

  // What the app hands down to the layers below, each from here alone.
  // The process's engine: settings, clock, bug store and random source.
  static Engine& engine();
  // The sizes pages and the input line are drawn at.
  static const Display& display();
  // The texts of the current language.
  static const Texts& texts();
  // The documents and resource directories with what their reads and writes found.
  static DataFiles& files();

  // --- The unknown ---------------------------------------------------------
  static void setTempUnknown(std::optional<std::string> name);
  // The temporary unknown when set, else the unknown of the current document.
  static const std::string& getUnknown();

  // --- The current line ----------------------------------------------------
  static int32_t getTermIndex();
  // Only the workspace moves the current line.
  static void setTermIndex(int32_t index);

  // --- Device and text sizes -----------------------------------------------
  // There is no device to ask: the tablet layout is chosen with the
  // environment variable QUILLO_TABLET=1; anything else means desktop. The
  // web application sets it for every call from the layout of the window
  // that made it (MainViewController::useWindow).
  static void initDeviceSizes();
  static bool isIPad();
  static void setTablet(bool tablet);
  // The tiny, small, medium and huge sizes times the device factor.
  static float getFontXS();
  static float getFontS();
  static float getFontM();
  static float getFontXL();
  // The current size times the device factor.
  static float getFTextSize();
  static float getFTextSizeWithoutFactor();
  static void setFTextSize(float size);
  // Pinch zoom: one percent up (below 64) or down (above 10), then refresh.
  static void plusFTextSize();
  static void minusFTextSize();
  // 0 to 4 picks tiny to huge; then, for any index, stores the preferences.
  static void setFTextSizeByIndex(int index);
  // The localised name of the current size; "Unknown size" off the table.
  static std::string getFTextSizeString();
  // For the settings slider: 0 to 4 on a table entry, else 2, 2.5 or 3.5.
  static float getFTextSizeIndex();
  static float get_HEADLINE_FACTOR() { return 0.85f; }

  // --- Language --------------------------------------------------------------
  // 0 German, 1 English, 2 French, 4 Spanish, 100 the system's language.
  static void setLanguage(int32_t code);
  static int32_t getLanguage();
  // "de", "en", "fr" or "es"; none for a code outside the list above.
  static std::optional<std::string> getLanguageCode();
  // "de", "en" or "fr" when that is the system's first language, else "en".
  // The system's language is the one set with setPreferredSystemLanguage,
  // else the first of $LANGUAGE (its first entry), $LC_ALL, $LC_MESSAGES and
  // $LANG that names a language ("C", "POSIX" and empty values do not).
  static std::string getSystemLanguageCode();
  // A front end that knows the user's language (a browser's first preferred
  // language, "de-DE" or "de_DE" alike) passes it here; none goes back to
  // the environment.
  static void setPreferredSystemLanguage(std::optional<std::string> language);

  // --- Stored preferences ----------------------------------------------------
  static void setGrade(int32_t grade);
  static int32_t getGrade();
  static void setDecimals(int32_t decimals);
  // The high-contrast theme (stored with the preferences).
  static void setHighContrast(bool on);
  static bool isHighContrast();
  static int32_t getDecimals();
  static void setRadDeg(int32_t radDeg);
  static int32_t getRadDeg();
  static void setEMailAddress(std::string address);
  static const std::string& getEMailAddress();
  // The "PREFERENCES" document; false when it could not be written.
  static bool storePreferences();
  // A missing document gives all defaults; a missing element, or one whose
  // value cannot be read or lies outside what the settings offer, its own
  // default. A damaged document is kept aside (DataFiles::settleRead).
  static void loadPreferences();
  // True from a failed storePreferences until one succeeds; retryPreferences
  // stores them again once the delay after the failure has passed (true when
  // it tried).
  static bool isPreferencesSaveFailing();
  static bool retryPreferences();

  // --- Time-out clock --------------------------------------------------------
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // Replaces the monotonic clock (tests); an empty function restores it.
  static void setClock(Clock clock);
  // Now becomes the time reference; the time-out flag is cleared.
  static void resetTime();
  // Clears the time-out flag only; the clock keeps running.
  static void resetTimeOut();
  // Seconds since the time reference.
  static double getTime();
  // More than 15 seconds since the time reference; the answer is kept as the
  // time-out flag.
  static bool isTimeOut();
  // The answer of the last isTimeOut since the flag was last cleared.
  static bool getTimeOut();

  // A shorter limit for work nobody asked for and everybody waits on, such as
  // the values a page works out while the input is typed. While a Budget
  // lives, isTimeOut is also true once its seconds have passed since it
  // began, however often resetTime is called meanwhile. Budgets nest; the
  // earliest end counts.
  class Budget {
   public:
    explicit Budget(double seconds);
    ~Budget();
    Budget(const Budget&) = delete;
    Budget& operator=(const Budget&) = delete;

   private:
    TimeLimit::Budget budget_;
  };
  // The budget of the solution page's values (0.5 s unless set).
  static void setPageBudget(double seconds);
  static double getPageBudget();

  // --- Bug store -------------------------------------------------------------
  static void resetBugStore();
  static void addToBugStore(std::vector<std::string> entry);
  static size_t getBugStoreCount();
  // None when the store is empty; with `html` escaped for a page.
  static std::optional<std::string> getBugStoreText(bool html);

  // --- Refreshing ------------------------------------------------------------
  // Called when the page and the input line must be drawn again (language or
  // text size changed). Nothing is called until a front end sets a handler.
  static void setRefreshHandler(std::function<void()> handler);

  // ===== Documents (workspace.cpp) ==========================================
  // The documents with the current (last) one, the line being edited, the
  // definitions history, the mails, the links of the "quillo" scheme and the
  // start-up.

  // The front end's screens; replaces all of them, the refresh handler too.
  static void setScreens(Screens screens);

  // In this order: device sizes, preferences, fonts, rules, texts, mode 1,
  // the documents (an empty list when reading them fails).
  static void initWorld();

  // 1 is the calculator; the page is refreshed only in mode 1.
  static void setAppModus(int32_t mode);
  static int32_t getAppModus();

  static const std::vector<ModelPtr>& getModels();
  // The last document; on an empty list a document with a wildcard input is
  // added first. Recommendations still missing are computed.
  static Model& getModel();
  static Term& getModelTerm();
  static void addModel(ModelPtr model);
  // A new document of that input, added; the controllers make documents here.
  static void addNewModel(TermPtr input);
  // False, and nothing changes, when the index is past the end.
  static bool insertModel(ModelPtr model, int index);
  static bool deleteModelAtIndex(int index);
  // Moves a document, its steps included, to another place in the list.
  static bool moveModel(int from, int to);
  static bool deleteLastModel();
  // Moves that document to the end; an empty last document is dropped.
  static bool selectModelById(int index);
  // With more than one document, drops the empty ones except the last.
  static void deleteEmptyModels();
  // After every change of the list: line 0, consistent input, page, input
  // line, and the documents stored.
  static void modelExchanged();

  // The "MODELS" document. Nothing is written before loadModels has run, so
  // that a process which never read the documents cannot overwrite them.
  static bool storeModels();
  static void loadModels();

  // The delayed save, driven by the caller's loop: startSaveModelTimer sets
  // it due two seconds from now (World clock), saveIfDue saves once it is
  // due, saveModelDelayed cancels it and saves at once (shutdown). A save
  // that fails keeps the documents unsaved; saveIfDue tries again 1, 2, 4 …
  // (at most 30) seconds later, and the preferences likewise.
  static void startSaveModelTimer();
  static bool saveIfDue();
  static bool saveModelDelayed();
  // A delayed save waits, or a failed one is to be tried again.
  static bool isSavePending();
  // The documents or the preferences failed to be written and have not been
  // written since.
  static bool isSaveFailing();

  // Page and input line of the current document (in mode 1 for the page).
  static void updateModel();
  static void updateInputLine();
  // The member shown in the input line; none for a new empty line.
  static TermPtr getInputLineTerm();
  static void selectTerm(int position);
  static void updateFromInputLine(TermPtr term);
  static void makeConsistent();
  static void hideKeyboard();
  // Hidden when the current document has steps, shown otherwise.
  static void showHideKeyboard();
  static void TutorShowSolution(TermPtr term);

  // Changes of the current document, each followed by what the screens must
  // show again.
  // Applies the rule of that name or short name, hides the keyboard once there
  // are steps and sends the bug report; false when there is no such rule.
  static bool prop(std::string_view ruleName);
  static void fold(std::string_view stepId);
  static void deleteStepFrom(std::string_view stepId);
  static void deleteAllSteps();
  // A new empty member, shown in the input line.
  static void addTerm();
  static void changeUnknown(std::string name);
  // Adds a document of the signed text and shows or hides the keyboard; false
  // when the text fails its check.
  static bool addModelFromMail(std::string_view signedText);

  // The definitions history.
  static void initDefinitions();
  static void addDefinitionURL(std::string page);
  static bool isPreviousDefinition();
  static bool isNextDefinition();
  // The page to show; none at the end of the history.
  static std::optional<std::string> previousDefinition();
  static std::optional<std::string> nextDefinition();
  // The page of a definition key, or the address itself for "http://" pages;
  // none for an address being recorded (the browser shows it already).
  static std::optional<std::string> showDefinition(std::string_view page, bool isNew);
  // The contents page, recorded.
  static std::optional<std::string> homeDefinition();
  static const std::vector<std::string>& getDefinitions();
  static int getDefinitionIndex();

  // Mails are mailto: links handed to the front end. Each returns its link.
  static void setFeedbackAddress(std::string address);
  static const std::string& getFeedbackAddress();
  // None when the bug store is empty.
  static std::optional<std::string> sendBugReport();
  // Shows the problem notice ("ASSERT_ERROR") with the link to report it.
  static std::string sendProblemMail(std::string_view text);
  // Opens the feedback mail.
  static std::string sendFeedbackMail(std::string_view text);

  // The address that opens the current document's input in the application, and the same
  // as an HTML link.
  static std::string termToAddress();
  static std::string termToLink();
  // Adds a document from a link written by termToLink; false when the link
  // is refused or its signed text fails its check.
  static bool addTermFromUrl(std::string_view url);
  // The last link opened; none before the first.
  static std::optional<std::string> getLastUrl();

 private:
  // Now on the World clock (setClock).
  static std::chrono::steady_clock::time_point clockNow();
  // ===== End of documents ===================================================
};

}  // namespace quillo

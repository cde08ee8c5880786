// The documents held by World: the list with the current document, the input
// line, the stored documents and their delayed save, the definitions history,
// the mails, the links of the "quillo" scheme and the start-up.
#include <exception>
#include <map>
#include <unordered_set>

#include "app/app_state.h"
#include "app/drawing.h"
#include "app/world.h"
#include "base/text_utils.h"
#include "engine/rules/catalogue.h"
#include "engine/rules/model.h"
#include "engine/rules/rule.h"
#include "engine/term/term.h"
#include "render/html.h"
#include "storage/io.h"
#include "storage/save_retry.h"
#include "storage/texts.h"

namespace quillo {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr const char* kModelsName = "MODELS";
constexpr const char* kUserDefaultsName = "USER_DEFAULTS";
constexpr const char* kScheme = "quillo";
// The delay counts from the latest edit: edits at 0 s and 1.5 s move the deadline to 3.5 s, so a
// run of typing ends in one save.
constexpr std::chrono::seconds kSaveDelay{2};
// Counts the pieces between "=" signs. 20 pieces mean 19 signs, one of them after "?term", so the
// term itself may hold up to 18.
constexpr size_t kMaxLinkParts = 20;
// The date on which this source was compiled; a build that recompiles other sources alone leaves
// it unchanged.
constexpr const char* kBuildDate = __DATE__;

Documents& docs() {
  return appState().documents;
}

const Screens& screens() {
  return appState().screens;
}

// A screen handler may be unset, and calling an empty std::function throws, so page, input line
// and keyboard requests go through here.
void call(const std::function<void()>& f) {
  if (f) f();
}

bool validIndex(int index) {
  return index >= 0 && static_cast<size_t>(index) < docs().models.size();
}

// A mail body keeps its line breaks as CR LF.
std::string mailBody(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A CR directly before an LF is skipped because the LF adds its own: "a\r\nb" and "a\nb" both
    // become "a\r\nb". A lone CR is kept.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i] == '\n' ? std::string("\r\n") : std::string(1, text[i]);
  }
  return TextUtils::percentEncode(out, "");
}

std::string mailto(std::string_view address, std::string_view subject, std::string_view body) {
  return "mailto:" + TextUtils::percentEncode(address, "@") +
         "?subject=" + TextUtils::percentEncode(subject, "") + "&body=" + mailBody(body);
}

// The parts are views into the text, which must outlive them. Empty parts are kept: "a==b" gives
// "a", "" and "b", and a text without the separator comes back as one part.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t from = 0;
  for (size_t at = text.find(separator); at != std::string_view::npos;
       at = text.find(separator, from)) {
    parts.push_back(text.substr(from, at - from));
    from = at + 1;
  }
  parts.push_back(text.substr(from));
  return parts;
}

// A document whose term was read before is dropped, as it always was; it is not lost.
bool isDuplicate(const Tag& entry) {
  // Asked about an entry that gave no document. If its last term can still be read, the entry was
  // refused as a repeat; without a readable term the answer is false and loadModels counts the
  // entry as lost.
  if (entry.name != "model") return false;
  const std::vector<std::string> terms = IO::readTagContents(entry.content, "term");
  return !terms.empty() && Term::signedTextToTerm(terms.back(), nullptr) != nullptr;
}

// Works like a browser's history: recording D while B is current in A, B, C gives A, B, D with
// index 2. The page must not refer into the list itself, since the resize may destroy that string.
void record(const std::string& page) {
  Documents& d = docs();
  d.definitions.resize(static_cast<size_t>(d.definitionIndex + 1));
  // After the resize the last entry is the current page, so showing it again adds nothing. The
  // pages ahead of it are gone even then.
  if (d.definitionIndex >= 0 && d.definitions.back() == page) return;
  d.definitions.push_back(page);
  d.definitionIndex = static_cast<int>(d.definitions.size()) - 1;
}

}  // namespace

// Replaces the whole set of handlers, including the refresh handler that setRefreshHandler puts
// there, so that one has to be set afterwards.
void World::setScreens(Screens screens) {
  appState().screens = std::move(screens);
}

// --- Start-up ---

void World::initWorld() {
  initDeviceSizes();
  // The preferences must be read before the texts, because getLanguageCode takes the language from
  // them.
  loadPreferences();
  initRules();
  appState().texts.loadTexts(World::getLanguageCode().value_or(""), files().resourceDirectory());
  // Mode 1 has to be set before the documents are loaded, since updateModel refreshes the page in
  // that mode alone.
  setAppModus(1);
  try {
    loadModels();
  } catch (const std::exception&) {
    // Unreadable documents: start with none, and keep the file aside before it is replaced.
    docs().models.clear();
    // loadModels switched storing off before it failed. Left that way, storeModels would refuse to
    // write for the rest of the run.
    docs().loaded = true;
    // The result of the read was lost with the exception, so this one reports a file that was
    // found, one lost entry and no document kept.
    DataFiles::StoredRead failed;
    failed.found = true;
    failed.lost = 1;
    files().settleRead(kModelsName, failed, 0);
  }
}

void World::setAppModus(int32_t mode) {
  docs().appMode = mode;
}

int32_t World::getAppModus() {
  return docs().appMode;
}

// --- The list ---

const std::vector<ModelPtr>& World::getModels() {
  return docs().models;
}

// The current document is the last of the list, and an empty list gets a new one here. The
// reference stays good while the list grows or is reordered, but not once that document is
// deleted.
Model& World::getModel() {
  Documents& d = docs();
  if (d.models.empty()) {
    // The new document is current while it is derived, so the engine reads
    // its unknown and no other document is made meanwhile.
    auto model = std::make_unique<Model>();
    model->term = Term::initOp1(TermType::System, 1, Term::initWildcard());
    model->unknown = "x";  // what modelChanged gives an input of wildcards
    d.models.push_back(std::move(model));
    d.models.back()->modelChanged(engine(), std::nullopt);
    // This comes back to getModel through makeConsistent. The recursion ends there because the new
    // document is already in the list.
    modelExchanged();
  }
  Model& current = *d.models.back();
  // Recommendations are made when the document is first asked for, so code that runs during the
  // derivation must read the list instead of calling getModel.
  if (!current.recommendations()) current.genModelRecommendations(engine());
  return current;
}

Term& World::getModelTerm() {
  return *getModel().term;
}

// The added document goes to the end and so becomes the current one. A null document changes
// nothing.
void World::addModel(ModelPtr model) {
  if (!model) return;
  docs().models.push_back(std::move(model));
  modelExchanged();
}

void World::addNewModel(TermPtr input) {
  addModel(Model::initModel(engine(), std::move(input)));
}

bool World::insertModel(ModelPtr model, int index) {
  std::vector<ModelPtr>& models = docs().models;
  // An index equal to the size is allowed: it appends, which also makes the inserted document
  // current.
  if (!model || index < 0 || static_cast<size_t>(index) > models.size()) return false;
  models.insert(models.begin() + index, std::move(model));
  modelExchanged();
  return true;
}

// Deleting the sole document does not leave the list empty: modelExchanged asks for the current
// document, and getModel then makes a new one.
bool World::deleteModelAtIndex(int index) {
  if (!validIndex(index)) return false;
  docs().models.erase(docs().models.begin() + index);
  modelExchanged();
  return true;
}

// The target is the position in the finished list: moving 0 to 2 in A, B, C, D first leaves B, C,
// D and then gives B, C, A, D. Moving to the last position makes the document current.
bool World::moveModel(int from, int to) {
  if (!validIndex(from) || !validIndex(to)) return false;
  std::vector<ModelPtr>& models = docs().models;
  ModelPtr moved = std::move(models[static_cast<size_t>(from)]);
  models.erase(models.begin() + from);
  models.insert(models.begin() + to, std::move(moved));
  modelExchanged();
  return true;
}

bool World::deleteLastModel() {
  if (docs().models.empty()) return false;
  docs().models.pop_back();
  modelExchanged();
  return true;
}

// Takes a list index and makes that document current by moving it to the end.
bool World::selectModelById(int index) {
  if (!validIndex(index)) return false;
  std::vector<ModelPtr>& models = docs().models;
  ModelPtr selected = std::move(models[static_cast<size_t>(index)]);
  models.erase(models.begin() + index);
  // Checked after the selected document is taken out, so that one is kept even when empty. With A
  // and an empty B, selecting 0 leaves just A.
  if (!models.empty() && models.back()->isEmpty()) models.pop_back();
  models.push_back(std::move(selected));
  modelExchanged();
  return true;
}

void World::deleteEmptyModels() {
  const std::vector<ModelPtr>& models = docs().models;
  if (models.size() <= 1) return;
  // Starts before the last entry, so the current document stays even when empty. Going backwards
  // keeps the indices still to be visited valid after a deletion.
  for (int i = static_cast<int>(models.size()) - 2; i >= 0; --i) {
    if (models[static_cast<size_t>(i)]->isEmpty()) deleteModelAtIndex(i);
  }
}

// Follows a change of the list. The line index belonged to the former document, so it is reset
// before makeConsistent uses it; storing comes last so that the tidied document is written.
void World::modelExchanged() {
  setTermIndex(0);
  makeConsistent();
  updateModel();
  updateInputLine();
  storeModels();
}

// --- Stored documents ---

bool World::storeModels() {
  Documents& d = docs();
  // While loadModels is reading, or after it threw, the list does not stand for the file and must
  // not replace it.
  if (!d.loaded) return false;
  std::string content;
  for (size_t i = 0; i < d.models.size(); ++i) {
    if (i > 0) content += '\n';
    // An empty document leaves just its line break, so there is no entry to read back at the next
    // start.
    if (!d.models[i]->isEmpty()) content += d.models[i]->modelToXML();
  }
  // Never an empty file, so that one of no bytes is known to be damaged.
  content += '\n';
  const bool stored = files().storePersistent(kModelsName, content);
  if (stored) {
    d.saveRetry.succeeded();
  } else {
    // Notes the time of the failure, from which saveIfDue learns when to try again.
    d.saveRetry.failed(clockNow());
  }
  return stored;
}

void World::loadModels() {
  Documents& d = docs();
  // Nothing is stored while reading: a document made in between (the
  // engine asking for the unknown) must not overwrite the file.
  d.loaded = false;
  d.models.clear();
  // A retry left from before belongs to the list that is being replaced.
  d.saveRetry = {};
  // Collected apart from the shared list, which may gain a document of its own while the engine
  // derives these. The assignment below then discards it.
  std::vector<ModelPtr> loaded;
  // Shared by the whole read, so that a document can be recognised as a repeat of an earlier one.
  std::unordered_set<std::string> checkNumbers;
  DataFiles::StoredRead stored = files().readPersistent(kModelsName);
  for (const Tag& entry : stored.tags) {
    ModelPtr model = entry.name == "model"
                         ? Model::modelFromXML(engine(), entry.content, &checkNumbers)
                         : nullptr;
    if (model) {
      loaded.push_back(std::move(model));
    } else if (!isDuplicate(entry)) {
      ++stored.lost;
    }
  }
  // Settled while storing is still off, so nothing can overwrite the file before its damaged
  // entries are dealt with.
  files().settleRead(kModelsName, stored, static_cast<int>(loaded.size()));
  d.models = std::move(loaded);
  d.loaded = true;
  updateModel();
}

// Sets a deadline and starts nothing: the save happens when saveIfDue is called after it. A
// further call moves the deadline back.
void World::startSaveModelTimer() {
  docs().saveDue = clockNow() + kSaveDelay;
}

// True means that a save was tried, not that it worked. An edit at 10 s is due at 12 s: a call at
// 11.9 s leaves it, one at 12 s stores it.
bool World::saveIfDue() {
  const Documents& d = docs();
  const SteadyClock::time_point now = clockNow();
  const bool models = (d.saveDue && now >= *d.saveDue) || d.saveRetry.due(now);
  if (models) saveModelDelayed();
  // Called before the result is combined, because "||" would skip the preferences whenever the
  // documents were saved.
  const bool preferences = retryPreferences();
  return models || preferences;
}

bool World::saveModelDelayed() {
  // Cleared even if the store then fails; from there on saveRetry alone decides when to try again.
  docs().saveDue.reset();
  return storeModels();
}

// Covers the documents alone, with an edit waiting for its deadline or a failed store.
// isSaveFailing covers the preferences too.
bool World::isSavePending() {
  return docs().saveDue.has_value() || docs().saveRetry.failing();
}

bool World::isSaveFailing() {
  return docs().saveRetry.failing() || isPreferencesSaveFailing();
}

// --- Page and input line ---

void World::updateModel() {
  if (docs().appMode != 1) return;
  call(screens().refreshPage);
}

void World::updateInputLine() {
  call(screens().refreshInputLine);
}

// Null when the current line lies outside the system, which setTermIndex does not prevent.
TermPtr World::getInputLineTerm() {
  const Term& system = getModelTerm();
  const int index = getTermIndex();
  if (index < 0 || index >= system.opCount()) return nullptr;
  return system.op(index);
}

void World::selectTerm(int position) {
  // The steps go even when the same line is chosen again, so this stands before the early return.
  deleteAllSteps();
  if (position == getTermIndex()) return;
  setTermIndex(position);
  makeConsistent();
  updateInputLine();
  updateModel();
}

// Runs for changes made in the input line, so the page is refreshed but not the line itself. The
// save is delayed rather than done for each change.
void World::updateFromInputLine(TermPtr term) {
  if (!term) return;
  term->reduceWildcards(0, false);
  getModel().replaceTermAtIndex(engine(), getTermIndex(), std::move(term));
  startSaveModelTimer();
  updateModel();
}

void World::makeConsistent() {
  Model& model = getModel();
  const int index = getTermIndex();
  const int removed = model.term->removeWildcardsFromSystem(index);
  if (removed >= 0 && removed < index) {
    setTermIndex(index - 1);
    model.modelChanged(engine(), std::nullopt);
  }
}

void World::hideKeyboard() {
  call(screens().hideKeyboard);
}

void World::showHideKeyboard() {
  if (getModel().modelHasSteps()) {
    hideKeyboard();
  } else {
    call(screens().showKeyboard);
  }
}

void World::TutorShowSolution(TermPtr term) {
  if (!term) return;
  // Set before the document is added, or the refresh made by modelExchanged would be skipped in
  // another mode.
  setAppModus(1);
  addNewModel(std::move(term));
  updateModel();
}

// --- Changes of the current document ---

bool World::prop(std::string_view ruleName) {
  Model& model = getModel();
  // A rule that does not apply ends here, without a refresh or a report.
  if (!model.prop(engine(), ruleName)) return false;
  if (model.modelHasSteps()) hideKeyboard();
  updateModel();
  // Does nothing when the bug store has no text; otherwise it shows a notice with the mail link.
  sendBugReport();
  return true;
}

void World::fold(std::string_view stepId) {
  getModel().fold(stepId);
  updateModel();
}

void World::deleteStepFrom(std::string_view stepId) {
  getModel().deleteStepFrom(engine(), stepId);
  updateModel();
}

void World::deleteAllSteps() {
  Model& model = getModel();
  // Without steps there is nothing to derive again, so selectTerm can call this freely without an
  // extra refresh.
  if (!model.modelHasSteps()) return;
  model.deleteAllSteps(engine());
  updateModel();
}

void World::addTerm() {
  getModel().addTerm();
  updateInputLine();
  updateModel();
}

void World::changeUnknown(std::string name) {
  getModel().changeUnknown(engine(), std::move(name));
  updateModel();
}

// Also the last stage of addTermFromUrl. A text that cannot be read leaves the list as it was.
bool World::addModelFromMail(std::string_view signedText) {
  TermPtr input = Term::signedTextToTerm(signedText, nullptr);
  if (!input) return false;
  addNewModel(std::move(input));
  showHideKeyboard();
  return true;
}

// --- Definitions history ---

void World::initDefinitions() {
  docs().definitions.clear();
  // -1 stands for no current page; record relies on it, since -1 + 1 resizes the empty list to 0.
  docs().definitionIndex = -1;
}

void World::addDefinitionURL(std::string page) {
  record(page);
}

bool World::isPreviousDefinition() {
  return docs().definitionIndex > 0;
}

bool World::isNextDefinition() {
  const Documents& d = docs();
  return static_cast<size_t>(d.definitionIndex + 1) < d.definitions.size();
}

std::optional<std::string> World::previousDefinition() {
  if (!isPreviousDefinition()) return std::nullopt;
  Documents& d = docs();
  --d.definitionIndex;
  // Passing false keeps this out of the history; recording it would cut off the pages ahead.
  return showDefinition(d.definitions[static_cast<size_t>(d.definitionIndex)], false);
}

std::optional<std::string> World::nextDefinition() {
  if (!isNextDefinition()) return std::nullopt;
  Documents& d = docs();
  ++d.definitionIndex;
  return showDefinition(d.definitions[static_cast<size_t>(d.definitionIndex)], false);
}

// Gives a drawn page or, for a web address reached by going back or forward, the address itself. A
// new web address is recorded but returns nothing.
std::optional<std::string> World::showDefinition(std::string_view page, bool isNew) {
  const std::string key(page);
  if (isNew) record(key);
  if (key.starts_with("http://") || key.starts_with("https://")) {
    if (isNew) return std::nullopt;
    return key;
  }
  const std::string headline = texts().getText(HTML::fill("%@-%@", {key, "title"}));
  std::string body = HTML::links(texts().getTextWikipedia(key));
  if (key == "QUILLO_ABOUT") body = HTML::fill(body, {QUILLO_VERSION, kBuildDate});
  return drawDefinitionPage(headline, body);
}

std::optional<std::string> World::homeDefinition() {
  return showDefinition("QUILLO_CONTENT", true);
}

const std::vector<std::string>& World::getDefinitions() {
  return docs().definitions;
}

int World::getDefinitionIndex() {
  return docs().definitionIndex;
}

// --- Mails ---

void World::setFeedbackAddress(std::string address) {
  docs().feedbackAddress = std::move(address);
}

const std::string& World::getFeedbackAddress() {
  return docs().feedbackAddress;
}

std::optional<std::string> World::sendBugReport() {
  // A mail body is plain text, so the report is not escaped for a page.
  const std::optional<std::string> report = getBugStoreText(false);
  if (!report) return std::nullopt;
  return sendProblemMail(*report);
}

// The link goes to the notice and is not opened here, unlike feedback. It is also returned, so a
// caller without a notice handler can use it.
std::string World::sendProblemMail(std::string_view text) {
  std::string link = mailto(getFeedbackAddress(), "Quillo_problem", text);
  if (const auto& show = screens().showNotice) show("ASSERT_ERROR", link);
  return link;
}

std::string World::sendFeedbackMail(std::string_view text) {
  std::string link = mailto(getFeedbackAddress(), "Quillo_feedback", text);
  if (const auto& open = screens().openUrl) open(link);
  return link;
}

// --- Links ---

std::string World::termToAddress() {
  const std::string signedText = getModelTerm().termToSignedText(true);
  // "=" stays as it is: the reader splits the link there.
  const std::string escaped = TextUtils::percentEncode(signedText, "!$'()*,;=:@/?");
  return HTML::fill("%@://?term=%@", {kScheme, escaped});
}

std::string World::termToLink() {
  const std::string signedText = getModelTerm().termToSignedText(true);
  return HTML::fill("<a href=\"%@\">%@</a>", {termToAddress(), signedText});
}

bool World::addTermFromUrl(std::string_view url) {
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos || url.substr(0, colon) != kScheme) return false;
  const std::vector<std::string_view> parts = split(url, '=');
  if (parts.size() < 2 || parts.size() > kMaxLinkParts) return false;
  // The first part must match exactly, so a link with a host or another parameter before the term
  // is refused.
  if (parts.front() != HTML::fill("%@://?term", {kScheme})) return false;
  std::string termText(parts[1]);
  for (size_t i = 2; i < parts.size(); ++i) {
    termText += '=';
    termText += parts[i];
  }
  const std::optional<std::string> decoded = TextUtils::percentDecode(termText);
  if (!decoded) return false;
  // Remembered before the term is read, so a link whose text then proves unreadable is still the
  // last one.
  docs().lastUrl = std::string(url);
  files().storeDict({{"url", std::string(url)}}, kUserDefaultsName);
  return addModelFromMail(*decoded);
}

std::optional<std::string> World::getLastUrl() {
  return docs().lastUrl;
}

}  // namespace quillo

// World's operations on the application state: the unknown, the current line,
// text sizes, language, the stored preferences, the time-out clock and the bug
// store.
#include "app/world.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "app/app_state.h"
#include "base/text_utils.h"
#include "engine/rules/model.h"
#include "storage/io.h"
#include "storage/save_retry.h"
#include "storage/texts.h"

namespace quillo {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr const std::array<float, 5>& kTextSizes = Display::kTextSizes;
// In the order of kTextSizes, because the index found there picks the label here.
constexpr std::array<const char*, 5> kSizeLabels = {"FONTSIZE_TINY_LABEL", "FONTSIZE_SMALL_LABEL",
                                                    "FONTSIZE_MEDIUM_LABEL", "FONTSIZE_LARGE_LABEL",
                                                    "FONTSIZE_HUGE_LABEL"};
constexpr float kMaxPinchSize = 64.0f;
constexpr float kMinPinchSize = 10.0f;

constexpr int32_t kSystemLanguage = Preferences::kSystemLanguage;
// Taken from a default EngineSettings, so a missing stored value gives the same setting as an
// engine that loaded nothing.
constexpr int32_t kDefaultGrade = EngineSettings{}.grade;
constexpr int32_t kDefaultDecimals = EngineSettings{}.decimals;
constexpr int32_t kDefaultRadDeg = EngineSettings{}.radDeg;
constexpr const char* kDefaultEMail = Preferences::kDefaultEMail;
constexpr const char* kPreferencesName = "PREFERENCES";
// What the settings and the pinch can give; a stored value outside it gets its default.
constexpr std::array<int32_t, 5> kLanguages = {0, 1, 2, 4, kSystemLanguage};
constexpr int32_t kMaxDecimals = 12;
constexpr int32_t kLowestGrade = 1;
constexpr int32_t kHighestGrade = 13;
// One pinch step past either limit, and the stored text's six decimals.
constexpr float kSmallestSize = kMinPinchSize * 0.99f - 0.001f;
// The bounds come to about 9.899 and 64.641. A size reached by the last allowed pinch step is
// therefore accepted when it is read back.
constexpr float kLargestSize = kMaxPinchSize * 1.01f + 0.001f;

Preferences& prefs() {
  return appState().preferences;
}

Display& displayOf() {
  return appState().display;
}

Engine& engineOf() {
  return appState().engine;
}

// Uses the engine's clock, so setClock governs the save deadlines and retries as well as the
// time-outs.
SteadyClock::time_point now() {
  return engineOf().time.now();
}

void refresh() {
  if (const auto& handler = appState().screens.refresh) handler();
}

// The index of the table entry equal to the current size, or -1.
int sizeEntry() {
  for (size_t i = 0; i < kTextSizes.size(); ++i) {
    // Exact comparison suits sizes copied from the table. A pinched size normally lies between the
    // entries and gives -1.
    if (displayOf().textSize == kTextSizes[i]) return static_cast<int>(i);
  }
  return -1;
}

// The language part of a locale name or language tag ("de_DE.UTF-8@euro",
// "de-DE"), in lower case; none for the C locale and empty values.
std::optional<std::string> languageOf(std::string_view name) {
  // Cuts at the first separator, or keeps the whole name if there is none: "de-DE" gives "de",
  // while "C.UTF-8" gives "c", which counts as no language below.
  name = name.substr(0, name.find_first_of("_.@-"));
  std::string language;
  for (char c : name) {
    language += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  if (language.empty() || language == "c" || language == "posix") return std::nullopt;
  return language;
}

std::optional<std::string> environmentLanguage() {
  // The first variable that names a language wins, and one that does not is passed over: with
  // LC_ALL=C and LANG=fr_FR.UTF-8 the result is "fr". Of the LANGUAGE list just the first entry is
  // looked at.
  for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr) continue;
    std::string_view text(value);
    // $LANGUAGE is a list of preferences separated by colons.
    if (std::string_view(variable) == "LANGUAGE") text = text.substr(0, text.find(':'));
    if (auto language = languageOf(text)) return language;
  }
  return std::nullopt;
}

// The whole text must be the number; anything else is treated as missing.
template <typename Number>
std::optional<Number> parseNumber(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  Number value{};
  const char* end = text->data() + text->size();
  // from_chars ignores the locale and takes neither leading spaces nor a plus sign. "12 " stops
  // before the end and a number too large for the type sets an error, so both count as unreadable.
  const auto [ptr, ec] = std::from_chars(text->data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// The value of a stored element; a missing one gives the default, one that cannot be read
// or is not `valid` gives it too and is counted as lost.
template <typename Number, typename Valid>
Number storedValue(const DataFiles::StoredRead& stored, std::string_view name, Number fallback,
                   Valid valid, int& lost) {
  // The first element of that name decides; a repeat further on is ignored and not counted. The
  // type of the fallback also sets how the text is parsed, so a size needs a float there.
  const auto tag = std::find_if(stored.tags.begin(), stored.tags.end(),
                                [name](const Tag& t) { return t.name == name; });
  if (tag == stored.tags.end()) return fallback;
  const std::optional<Number> value = parseNumber<Number>(tag->content);
  if (value && valid(*value)) return *value;
  ++lost;
  return fallback;
}

// Must list the names that storePreferences writes. One missing here would be counted as lost at
// each load, even though its value was read.
bool isStoredName(std::string_view name) {
  for (std::string_view known :
       {"email", "language", "grade", "size", "raddeg", "decimals", "contrast"}) {
    if (name == known) return true;
  }
  return false;
}

std::string fixedText(float value) {
  // Large enough for any finite float: a sign, 39 digits, the point and six decimals make 47
  // characters. The point does not depend on the locale, so parseNumber can read it back.
  char buffer[64];
  const auto [ptr, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  return ec == std::errc() ? std::string(buffer, ptr) : std::string("20.000000");
}

}  // namespace

DataFiles& World::files() {
  return appState().files;
}

Engine& World::engine() {
  return engineOf();
}

// Read access; changes go through the setters below, some of which also refresh the screens.
const Display& World::display() {
  return appState().display;
}

const Texts& World::texts() {
  return appState().texts;
}

// --- The unknown ---

void World::setTempUnknown(std::optional<std::string> name) {
  // While a name is set it takes the place of the current document's unknown in getUnknown;
  // passing none ends that.
  appState().documents.tempUnknown = std::move(name);
}

const std::string& World::getUnknown() {
  if (appState().documents.tempUnknown) return *appState().documents.tempUnknown;
  // The list, not getModel(): the current document asks while it is being
  // derived, before its recommendations exist.
  const std::vector<ModelPtr>& models = getModels();
  // Called for its effect of putting a first document in the list. That document is listed before
  // it is derived, so a question from the engine meanwhile finds it and does not come here again.
  if (models.empty()) getModel();
  return getModels().back()->unknown;
}

// --- The current line ---

int32_t World::getTermIndex() {
  return appState().documents.termIndex;
}

// Neither checks the range nor refreshes anything; selectTerm is the way to change the line with
// its screens.
void World::setTermIndex(int32_t index) {
  appState().documents.termIndex = index;
}

// --- Device and text sizes ---

void World::initDeviceSizes() {
  const char* tablet = std::getenv("QUILLO_TABLET");
  // Just the exact value "1" selects the tablet; "true" or an unset variable does not.
  displayOf().tablet = tablet != nullptr && std::string_view(tablet) == "1";
}

bool World::isIPad() {
  return displayOf().tablet;
}

void World::setTablet(bool tablet) {
  displayOf().tablet = tablet;
}

float World::getFontXS() {
  return displayOf().getFontXS();
}
float World::getFontS() {
  return displayOf().getFontS();
}
float World::getFontM() {
  return displayOf().getFontM();
}
float World::getFontXL() {
  return displayOf().getFontXL();
}

float World::getFTextSize() {
  return displayOf().getFTextSize();
}

// The size as it is stored and as it is compared with the table.
float World::getFTextSizeWithoutFactor() {
  return displayOf().textSize;
}

// Takes the size unchecked. One outside kSmallestSize to kLargestSize would be written by
// storePreferences but replaced by the default at the next load.
void World::setFTextSize(float size) {
  displayOf().textSize = size;
}

void World::plusFTextSize() {
  // Tested before the step, so the size may pass the limit once: 63.9 becomes about 64.54, and the
  // next call does nothing.
  if (displayOf().textSize >= kMaxPinchSize) return;
  displayOf().textSize *= 1.01f;
  refresh();
}

void World::minusFTextSize() {
  // The same single overshoot downwards: 10.05 becomes about 9.95, where the shrinking stops.
  if (displayOf().textSize <= kMinPinchSize) return;
  displayOf().textSize *= 0.99f;
  refresh();
}

// An index outside the table leaves the size alone, but the preferences are stored all the same.
// The screens are not refreshed here.
void World::setFTextSizeByIndex(int index) {
  if (index >= 0 && index < static_cast<int>(kTextSizes.size())) {
    displayOf().textSize = kTextSizes[static_cast<size_t>(index)];
  }
  storePreferences();
}

std::string World::getFTextSizeString() {
  const int entry = sizeEntry();
  if (entry < 0) return "Unknown size";
  return texts().getText(kSizeLabels[static_cast<size_t>(entry)]);
}

// A float because a pinched size can lie between two entries: one above entry 3 gives 3.5, one
// between entries 2 and 3 gives 2.5. Other sizes off the table give 2.
float World::getFTextSizeIndex() {
  const int entry = sizeEntry();
  if (entry >= 0) return static_cast<float>(entry);
  const float size = displayOf().textSize;
  if (size > kTextSizes[3]) return 3.5f;
  if (size > kTextSizes[2]) return 2.5f;
  return 2.0f;
}

// --- Language ---

void World::setLanguage(int32_t code) {
  prefs().language = code;
  // The texts are loaded again before the refresh, so that the screens are redrawn in the new
  // language. The choice is not stored here.
  appState().texts.loadTexts(World::getLanguageCode().value_or(""), files().resourceDirectory());
  refresh();
}

int32_t World::getLanguage() {
  return prefs().language;
}

std::optional<std::string> World::getLanguageCode() {
  // The codes must agree with kLanguages. A code handled here but missing there would work until
  // the next start, when loading replaces it with the system language.
  switch (prefs().language) {
    case 0:
      return "de";
    case 1:
      return "en";
    case 2:
      return "fr";
    case 4:
      return "es";
    case kSystemLanguage:
      return getSystemLanguageCode();
    default:
      return std::nullopt;
  }
}

// Asks the preferred name first and the environment if that names no language. A language other
// than the three accepted ones, such as "it" from "it_IT", ends as "en".
std::string World::getSystemLanguageCode() {
  const std::optional<std::string>& preferred = prefs().preferredSystemLanguage;
  std::optional<std::string> language = preferred ? languageOf(*preferred) : std::nullopt;
  if (!language) language = environmentLanguage();
  if (language == "de" || language == "en" || language == "fr") return *language;
  return "en";
}

// Loads no texts, so it has to be set before initWorld or followed by setLanguage to be seen.
void World::setPreferredSystemLanguage(std::optional<std::string> language) {
  prefs().preferredSystemLanguage = std::move(language);
}

// --- Stored preferences ---

void World::setGrade(int32_t grade) {
  // Like the setters for decimals and angle unit, this neither checks nor stores. A grade outside
  // 1 to 13 would be saved by storePreferences but fall back to the default when loaded.
  engineOf().settings.grade = grade;
}
int32_t World::getGrade() {
  return engineOf().settings.grade;
}
void World::setDecimals(int32_t decimals) {
  engineOf().settings.decimals = decimals;
}
int32_t World::getDecimals() {
  return engineOf().settings.decimals;
}
void World::setRadDeg(int32_t radDeg) {
  engineOf().settings.radDeg = radDeg;
}
int32_t World::getRadDeg() {
  return engineOf().settings.radDeg;
}
void World::setHighContrast(bool on) {
  displayOf().highContrast = on;
  // Page, line and keys are drawn in the theme's colours.
  refresh();
}
bool World::isHighContrast() {
  return displayOf().highContrast;
}
void World::setEMailAddress(std::string address) {
  prefs().email = std::move(address);
}
const std::string& World::getEMailAddress() {
  return prefs().email;
}

// Writes the current values in one piece. The element names are shared with loadPreferences and
// isStoredName, so a new preference needs a change in all three.
bool World::storePreferences() {
  const Preferences& p = prefs();
  const EngineSettings& settings = engineOf().settings;
  const std::string line = IO::genTag("email", p.email) +
                           IO::genTag("language", std::to_string(p.language)) +
                           IO::genTag("grade", std::to_string(settings.grade)) +
                           IO::genTag("size", fixedText(displayOf().textSize)) +
                           IO::genTag("raddeg", std::to_string(settings.radDeg)) +
                           IO::genTag("decimals", std::to_string(settings.decimals)) +
                           IO::genTag("contrast", displayOf().highContrast ? "1" : "0");
  const bool stored = files().storePersistent(kPreferencesName, line);
  if (stored) {
    prefs().retry.succeeded();
  } else {
    // Keeps the time of the failure for retryPreferences; the values stay in memory and are
    // written afresh then.
    prefs().retry.failed(now());
  }
  return stored;
}

void World::loadPreferences() {
  DataFiles::StoredRead stored = files().readPersistent(kPreferencesName);
  Preferences& p = prefs();
  EngineSettings& settings = engineOf().settings;
  // A reference, so that what is counted below reaches settleRead inside the stored result.
  int& lost = stored.lost;
  p.email = kDefaultEMail;
  for (const Tag& tag : stored.tags) {
    if (!isStoredName(tag.name)) ++lost;
    // An address is taken while the default still stands, so the first one that differs from it
    // wins. Its text is not checked.
    if (tag.name == "email" && p.email == kDefaultEMail) p.email = tag.content;
  }
  p.language = storedValue(
      stored, "language", kSystemLanguage,
      [](int32_t v) {
        return std::find(kLanguages.begin(), kLanguages.end(), v) != kLanguages.end();
      },
      lost);
  settings.grade = storedValue(
      stored, "grade", kDefaultGrade,
      [](int32_t v) { return v >= kLowestGrade && v <= kHighestGrade; }, lost);
  // The finite test matters because from_chars also reads "inf" and "nan" as floats.
  displayOf().textSize = storedValue(
      stored, "size", kTextSizes[2],
      [](float v) { return std::isfinite(v) && v >= kSmallestSize && v <= kLargestSize; }, lost);
  settings.radDeg = storedValue(
      stored, "raddeg", kDefaultRadDeg, [](int32_t v) { return v == 0 || v == 1; }, lost);
  settings.decimals = storedValue(
      stored, "decimals", kDefaultDecimals, [](int32_t v) { return v >= 0 && v <= kMaxDecimals; },
      lost);
  // Stored as 0 or 1 and compared with 1 to get the flag; a missing or unreadable element leaves
  // high contrast off.
  displayOf().highContrast =
      storedValue(
          stored, "contrast", 0, [](int32_t v) { return v == 0 || v == 1; }, lost) == 1;
  const int elements = static_cast<int>(stored.tags.size());
  // Tells how many elements were usable: seven with a grade of 99 give one lost and six kept. The
  // maximum guards against a loss count larger than the number of elements.
  files().settleRead(kPreferencesName, stored, std::max(0, elements - lost));
  // A failure from before the load concerned values that have now been replaced, so it is not
  // tried again.
  p.retry = {};
}

bool World::isPreferencesSaveFailing() {
  return prefs().retry.failing();
}

// True means that a store was tried, whatever came of it; storePreferences itself records success
// or failure for the next time.
bool World::retryPreferences() {
  if (!prefs().retry.due(now())) return false;
  storePreferences();
  return true;
}

// --- Time-out clock ---

void World::setClock(Clock clock) {
  // Deadlines already noted keep their old time points and are then compared with the new clock,
  // so the clock is best set before work begins.
  engineOf().time.setClock(std::move(clock));
}

std::chrono::steady_clock::time_point World::clockNow() {
  return now();
}

void World::resetTime() {
  engineOf().time.resetTime();
}

void World::resetTimeOut() {
  engineOf().time.resetTimeOut();
}

double World::getTime() {
  return engineOf().time.getTime();
}

bool World::isTimeOut() {
  return engineOf().time.isTimeOut();
}

bool World::getTimeOut() {
  return engineOf().time.getTimeOut();
}

// Lives as long as the scope that holds it: budget_ is built on the engine's time with the given
// seconds and destroyed together with this object.
World::Budget::Budget(double seconds) : budget_(engineOf().time, seconds) {}

World::Budget::~Budget() = default;

// Just notes the number; a Budget has to be made for a limit to be put on the engine's time.
void World::setPageBudget(double seconds) {
  engineOf().time.pageBudget = seconds;
}

double World::getPageBudget() {
  return engineOf().time.pageBudget;
}

// --- Bug store ---

void World::resetBugStore() {
  engineOf().bugs.reset();
}

void World::addToBugStore(std::vector<std::string> entry) {
  engineOf().bugs.add(std::move(entry));
}

size_t World::getBugStoreCount() {
  return engineOf().bugs.count();
}

// The text is escaped in place for a page when html is set; sendBugReport passes false because a
// mail takes it plain. None when the store gives no text.
std::optional<std::string> World::getBugStoreText(bool html) {
  std::optional<std::string> text = engineOf().bugs.text();
  if (text && html) TextUtils::toHtml(*text);
  return text;
}

// --- Refreshing ---

void World::setRefreshHandler(std::function<void()> handler) {
  // Kept among the screens' handlers, so a later setScreens replaces it. Until one is set, refresh
  // does nothing.
  appState().screens.refresh = std::move(handler);
}

}  // namespace quillo

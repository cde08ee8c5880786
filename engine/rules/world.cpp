// The engine context held by World: the unknown, the current line, text sizes,
// language, the stored preferences, the time-out clock and the bug store.
#include "engine/rules/world.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "base/text_utils.h"
#include "engine/rules/model.h"
#include "storage/io.h"
#include "storage/save_retry.h"
#include "storage/texts.h"

namespace quillo {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Tiny, small, medium, large, huge.
constexpr std::array<float, 5> kTextSizes = {12.8f, 16.0f, 20.0f, 25.0f, 31.25f};
constexpr std::array<const char*, 5> kSizeLabels = {"FONTSIZE_TINY_LABEL", "FONTSIZE_SMALL_LABEL",
                                                    "FONTSIZE_MEDIUM_LABEL", "FONTSIZE_LARGE_LABEL",
                                                    "FONTSIZE_HUGE_LABEL"};
// Applied only when a size is read, so the stored text size does not depend on the device.
constexpr float kTabletFactor = 1.3f;
// The pinch limits are tested before a step is taken, so a size may pass either one by a single
// step.
constexpr float kMaxPinchSize = 64.0f;
constexpr float kMinPinchSize = 10.0f;

constexpr int32_t kSystemLanguage = 100;
// Read from a default-constructed EngineSettings, so that loading an empty document and starting
// afresh agree on the value.
constexpr int32_t kDefaultGrade = EngineSettings{}.grade;
constexpr int32_t kDefaultDecimals = EngineSettings{}.decimals;
constexpr int32_t kDefaultRadDeg = EngineSettings{}.radDeg;
constexpr const char* kDefaultEMail = "test";
constexpr const char* kPreferencesName = "PREFERENCES";
// What the settings and the pinch can give; a stored value outside it gets its default.
constexpr std::array<int32_t, 5> kLanguages = {0, 1, 2, 4, kSystemLanguage};
constexpr int32_t kMaxDecimals = 12;
constexpr int32_t kLowestGrade = 1;
constexpr int32_t kHighestGrade = 13;
// One pinch step past either limit, and the stored text's six decimals.
constexpr float kSmallestSize = kMinPinchSize * 0.99f - 0.001f;
// This works out at about 64.641, and the lower bound at 9.899. Sizes the pinch can reach
// therefore survive a save and a load.
constexpr float kLargestSize = kMaxPinchSize * 1.01f + 0.001f;

// Everything World keeps between calls. The initialisers are the fresh-start values, which reset()
// brings back by assigning a new State.
struct State {
  std::optional<std::string> tempUnknown;
  int32_t termIndex = 0;
  bool tablet = false;
  // Without the device factor; this raw value is what gets compared with the table and stored.
  float textSize = kTextSizes[2];
  int32_t language = kSystemLanguage;
  std::optional<std::string> preferredSystemLanguage;
  std::string email = kDefaultEMail;
  SaveRetry preferencesRetry;  // after a failed store
  Engine engine;
  std::function<void()> refresh;
};

// Built on the first call, so code running during static initialisation can already use it.
State& state() {
  static State s;
  return s;
}

// Goes through the engine's clock, so a clock given to setClock also times the retries of a failed
// save.
SteadyClock::time_point now() {
  return state().engine.time.now();
}

float deviceFactor() {
  return state().tablet ? kTabletFactor : 1.0f;
}

// Calling an empty std::function throws, hence the test while no handler is set.
void refresh() {
  if (state().refresh) state().refresh();
}

// The index of the table entry equal to the current size, or -1.
int sizeEntry() {
  for (size_t i = 0; i < kTextSizes.size(); ++i) {
    // Exact comparison works because table sizes are assigned unchanged and six decimals are
    // enough to read each one back: 12.8f is stored as 12.800000 and parses to the same float.
    if (state().textSize == kTextSizes[i]) return static_cast<int>(i);
  }
  return -1;
}

// The language part of a locale name or language tag ("de_DE.UTF-8@euro",
// "de-DE"), in lower case; none for the C locale and empty values.
std::optional<std::string> languageOf(std::string_view name) {
  // Without a separator find_first_of gives npos and the whole name is kept, so "fr" stays "fr".
  name = name.substr(0, name.find_first_of("_.@-"));
  std::string language;
  for (char c : name) {
    // Folds ASCII letters only, independently of the C locale in force.
    language += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  if (language.empty() || language == "c" || language == "posix") return std::nullopt;
  return language;
}

std::optional<std::string> environmentLanguage() {
  for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr) continue;
    std::string_view text(value);
    // $LANGUAGE is a list of preferences separated by colons.
    if (std::string_view(variable) == "LANGUAGE") text = text.substr(0, text.find(':'));
    // A value that names no language passes the question on to the next variable. With LANGUAGE
    // set to "C:fr" only "C" is looked at, so LC_ALL is tried next and the "fr" is not used.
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
  // from_chars ignores the locale and skips no leading blanks. For an integer, "12.5" stops at the
  // point and fails the end test; a number too large for the type sets ec.
  const auto [ptr, ec] = std::from_chars(text->data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// The value of a stored element; a missing one gives the default, one that cannot be read
// or is not `valid` gives it too and is counted as lost.
template <typename Number, typename Valid>
Number storedValue(const IO::StoredRead& stored, std::string_view name, Number fallback,
                   Valid valid, int& lost) {
  // The first element of that name decides; a later duplicate is neither read nor counted as lost.
  const auto tag = std::find_if(stored.tags.begin(), stored.tags.end(),
                                [name](const Tag& t) { return t.name == name; });
  if (tag == stored.tags.end()) return fallback;
  const std::optional<Number> value = parseNumber<Number>(tag->content);
  if (value && valid(*value)) return *value;
  ++lost;
  return fallback;
}

// Must list the same names that storePreferences writes: a name added only there would be counted
// as lost on every load.
bool isStoredName(std::string_view name) {
  for (std::string_view known : {"email", "language", "grade", "size", "raddeg", "decimals"}) {
    if (name == known) return true;
  }
  return false;
}

std::string fixedText(float value) {
  // Large enough for any finite float: at most 39 digits before the point, plus a sign, the point
  // and six decimals.
  char buffer[64];
  const auto [ptr, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  return ec == std::errc() ? std::string(buffer, ptr) : std::string("20.000000");
}

}  // namespace

// Also drops the refresh handler and sets the tablet flag to false without consulting the
// environment; initDeviceSizes has to run again for that.
void World::reset() {
  state() = State{};
  resetDocuments();
  IO::resetState();
}

// The reference stays good across reset(), which assigns into the same static object.
Engine& World::engine() {
  return state().engine;
}

// --- The unknown ---

void World::setTempUnknown(std::optional<std::string> name) {
  state().tempUnknown = std::move(name);
}

// The reference points into the temporary name or into the last model of the list, so copy it
// before changing either.
const std::string& World::getUnknown() {
  if (state().tempUnknown) return *state().tempUnknown;
  // The list, not getModel(): the current document asks while it is being
  // derived, before its recommendations exist.
  const std::vector<ModelPtr>& models = getModels();
  // Called for its effect on the list, not its result: back() below needs at least one model.
  if (models.empty()) getModel();
  return getModels().back()->unknown;
}

// --- The current line ---

int32_t World::getTermIndex() {
  return state().termIndex;
}

void World::setTermIndex(int32_t index) {
  state().termIndex = index;
}

// --- Device and text sizes ---

void World::initDeviceSizes() {
  const char* tablet = std::getenv("QUILLO_TABLET");
  state().tablet = tablet != nullptr && std::string_view(tablet) == "1";
}

bool World::isIPad() {
  return state().tablet;
}

void World::setTablet(bool tablet) {
  state().tablet = tablet;
}

float World::getFontXS() {
  return kTextSizes[0] * deviceFactor();
}
float World::getFontS() {
  return kTextSizes[1] * deviceFactor();
}
float World::getFontM() {
  return kTextSizes[2] * deviceFactor();
}
float World::getFontXL() {
  return kTextSizes[4] * deviceFactor();
}

float World::getFTextSize() {
  return state().textSize * deviceFactor();
}

float World::getFTextSizeWithoutFactor() {
  return state().textSize;
}

// Takes the size as it is, with no range check, redraw or save. A value outside the range
// loadPreferences accepts is replaced by the default on the next load.
void World::setFTextSize(float size) {
  state().textSize = size;
}

// Nothing is saved here; the new size reaches storage with the next storePreferences. From 63.9 a
// step gives about 64.54, and further calls do nothing.
void World::plusFTextSize() {
  if (state().textSize >= kMaxPinchSize) return;
  state().textSize *= 1.01f;
  refresh();
}

// Not the exact inverse of a step up: 20 becomes 20.2 and then 19.998, which no longer matches a
// table entry.
void World::minusFTextSize() {
  if (state().textSize <= kMinPinchSize) return;
  state().textSize *= 0.99f;
  refresh();
}

// An index outside the table leaves the size alone. Unlike the pinch steps, this does not call the
// refresh handler.
void World::setFTextSizeByIndex(int index) {
  if (index >= 0 && index < static_cast<int>(kTextSizes.size())) {
    state().textSize = kTextSizes[static_cast<size_t>(index)];
  }
  storePreferences();
}

std::string World::getFTextSizeString() {
  const int entry = sizeEntry();
  if (entry < 0) return "Unknown size";
  return Text::getText(kSizeLabels[static_cast<size_t>(entry)]);
}

float World::getFTextSizeIndex() {
  const int entry = sizeEntry();
  if (entry >= 0) return static_cast<float>(entry);
  const float size = state().textSize;
  // Off the table the slider gets a rough position: 28 gives 3.5, 22 gives 2.5, and 18 or anything
  // smaller gives 2.
  if (size > kTextSizes[3]) return 3.5f;
  if (size > kTextSizes[2]) return 2.5f;
  return 2.0f;
}

// --- Language ---

void World::setLanguage(int32_t code) {
  // The order matters: getLanguageCode reads this field, and the texts must be loaded before the
  // handler redraws with them. loadPreferences sets the field directly and does neither.
  state().language = code;
  Text::loadTexts(World::getLanguageCode().value_or(""));
  refresh();
}

int32_t World::getLanguage() {
  return state().language;
}

std::optional<std::string> World::getLanguageCode() {
  switch (state().language) {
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

std::string World::getSystemLanguageCode() {
  const std::optional<std::string>& preferred = state().preferredSystemLanguage;
  std::optional<std::string> language = preferred ? languageOf(*preferred) : std::nullopt;
  // The environment is asked only if the preferred value names no language. A preferred "es-ES"
  // does name one, so it ends in "en" below; Spanish needs the explicit code 4.
  if (!language) language = environmentLanguage();
  if (language == "de" || language == "en" || language == "fr") return *language;
  return "en";
}

void World::setPreferredSystemLanguage(std::optional<std::string> language) {
  state().preferredSystemLanguage = std::move(language);
}

// --- Stored preferences ---

void World::setGrade(int32_t grade) {
  // This setter and its neighbours neither check the range nor save; the ranges are enforced when
  // the preferences are loaded.
  state().engine.settings.grade = grade;
}
int32_t World::getGrade() {
  return state().engine.settings.grade;
}
void World::setDecimals(int32_t decimals) {
  state().engine.settings.decimals = decimals;
}
int32_t World::getDecimals() {
  return state().engine.settings.decimals;
}
void World::setRadDeg(int32_t radDeg) {
  state().engine.settings.radDeg = radDeg;
}
int32_t World::getRadDeg() {
  return state().engine.settings.radDeg;
}
void World::setEMailAddress(std::string address) {
  state().email = std::move(address);
}
const std::string& World::getEMailAddress() {
  return state().email;
}

// Writes all preferences as one line of elements. The outcome is also recorded in
// preferencesRetry, so callers that ignore the result still leave a retry pending.
bool World::storePreferences() {
  const State& s = state();
  const std::string line = IO::genTag("email", s.email) +
                           IO::genTag("language", std::to_string(s.language)) +
                           IO::genTag("grade", std::to_string(s.engine.settings.grade)) +
                           IO::genTag("size", fixedText(s.textSize)) +
                           IO::genTag("raddeg", std::to_string(s.engine.settings.radDeg)) +
                           IO::genTag("decimals", std::to_string(s.engine.settings.decimals));
  const bool stored = IO::storePersistent(kPreferencesName, line);
  if (stored) {
    state().preferencesRetry.succeeded();
  } else {
    state().preferencesRetry.failed(now());
  }
  return stored;
}

// Reads the document once, takes each field from it or from its default, and adds up what could
// not be used so that settleRead gets both the loss and the number of good elements.
void World::loadPreferences() {
  IO::StoredRead stored = IO::readPersistent(kPreferencesName);
  State& s = state();
  // A reference, not a copy: the count begins with what the read itself lost, and the additions
  // below are in `stored` when it goes to settleRead.
  int& lost = stored.lost;
  s.email = kDefaultEMail;
  for (const Tag& tag : stored.tags) {
    if (!isStoredName(tag.name)) ++lost;
    // Takes the first address that differs from the default; once one is set, later email elements
    // are ignored.
    if (tag.name == "email" && s.email == kDefaultEMail) s.email = tag.content;
  }
  s.language = storedValue(
      stored, "language", kSystemLanguage,
      [](int32_t v) {
        return std::find(kLanguages.begin(), kLanguages.end(), v) != kLanguages.end();
      },
      lost);
  s.engine.settings.grade = storedValue(
      stored, "grade", kDefaultGrade,
      [](int32_t v) { return v >= kLowestGrade && v <= kHighestGrade; }, lost);
  s.textSize = storedValue(
      stored, "size", kTextSizes[2],
      [](float v) { return std::isfinite(v) && v >= kSmallestSize && v <= kLargestSize; }, lost);
  s.engine.settings.radDeg = storedValue(
      stored, "raddeg", kDefaultRadDeg, [](int32_t v) { return v == 0 || v == 1; }, lost);
  s.engine.settings.decimals = storedValue(
      stored, "decimals", kDefaultDecimals, [](int32_t v) { return v >= 0 && v <= kMaxDecimals; },
      lost);
  const int elements = static_cast<int>(stored.tags.size());
  // Losses counted by the read need not have a tag, so the difference can be negative: two tags
  // and three losses give 0.
  IO::settleRead(kPreferencesName, stored, std::max(0, elements - lost));
  // A retry left from an earlier failed save would now write the values just loaded, so it is
  // dropped.
  s.preferencesRetry = {};
}

bool World::isPreferencesSaveFailing() {
  return state().preferencesRetry.failing();
}

// True means that an attempt was made, not that it succeeded; isPreferencesSaveFailing tells the
// outcome.
bool World::retryPreferences() {
  if (!state().preferencesRetry.due(now())) return false;
  storePreferences();
  return true;
}

// --- Time-out clock ---

void World::setClock(Clock clock) {
  state().engine.time.setClock(std::move(clock));
}

std::chrono::steady_clock::time_point World::clockNow() {
  return now();
}

void World::resetTime() {
  state().engine.time.resetTime();
}

void World::resetTimeOut() {
  state().engine.time.resetTimeOut();
}

double World::getTime() {
  return state().engine.time.getTime();
}

bool World::isTimeOut() {
  return state().engine.time.isTimeOut();
}

bool World::getTimeOut() {
  return state().engine.time.getTimeOut();
}

World::Budget::Budget(double seconds) : budget_(state().engine.time, seconds) {}

World::Budget::~Budget() = default;

void World::setPageBudget(double seconds) {
  state().engine.time.pageBudget = seconds;
}

double World::getPageBudget() {
  return state().engine.time.pageBudget;
}

// --- Bug store ---

void World::resetBugStore() {
  state().engine.bugs.reset();
}

void World::addToBugStore(std::vector<std::string> entry) {
  state().engine.bugs.add(std::move(entry));
}

size_t World::getBugStoreCount() {
  return state().engine.bugs.count();
}

std::optional<std::string> World::getBugStoreText(bool html) {
  std::optional<std::string> text = state().engine.bugs.text();
  // Escapes the local copy in place, so a later call without `html` still gets the plain text.
  if (text && html) TextUtils::toHtml(*text);
  return text;
}

// --- Refreshing ---

void World::setRefreshHandler(std::function<void()> handler) {
  state().refresh = std::move(handler);
}

}  // namespace quillo

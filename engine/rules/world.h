// Process-wide state of the engine, reached through class-level operations:
// the unknown, the current line, the time-out clock, the bug store and the
// user's preferences.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillo {

class World {
 public:
  World() = delete;

  // Back to the state of a fresh start (clock and hooks included); for tests.
  static void reset();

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
  // environment variable QUILLO_TABLET=1; anything else means desktop.
  static void initDeviceSizes();
  static bool isIPad();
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
  static int32_t getDecimals();
  static void setRadDeg(int32_t radDeg);
  static int32_t getRadDeg();
  static void setEMailAddress(std::string address);
  static const std::string& getEMailAddress();
  // The "PREFERENCES" document; false when it could not be written.
  static bool storePreferences();
  // A missing document gives all defaults, a missing or unreadable element
  // its own default.
  static void loadPreferences();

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
};

}  // namespace quillo

// Tests of World's engine context and preferences: sizes, language, the
// stored preferences, the time-out clock and the bug store.
#include "app/world.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>

#include "app/app_state.h"
#include "storage/file_calls.h"
#include "storage/io.h"
#include "storage/texts.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

// SetUp saves and clears exactly these, TearDown puts them back and setEnvironment clears them
// between cases. A variable that World starts to read has to be added here, or the value in the
// shell running the tests leaks into the results.
constexpr const char* kEnvironment[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG",
                                        "QUILLO_TABLET"};

// A fresh World with its documents in an empty directory and none of the
// variables it reads set; everything is put back afterwards.
class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kEnvironment) {
      // The value is copied into a string before unsetenv, because the pointer from getenv need
      // not stay valid after it. A variable that was set but empty is saved too, so it comes back
      // as empty and not as unset.
      if (const char* value = std::getenv(name)) saved_[name] = value;
      unsetenv(name);
    }
    // mkdtemp replaces the X's in place, so this must be a writable array, and dir_ can take the
    // name only after the call.
    char pattern[] = "/tmp/quillo-world-XXXXXX";
    // On failure this leaves SetUp with dir_ still empty. gtest runs TearDown even then, and the
    // environment is restored as usual.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    restart();
  }

  void TearDown() override {
    resetForTests();
    std::error_code ec;
    // The overload with an error code does not throw, so a directory that cannot be removed does
    // not keep the variables below from being restored.
    fs::remove_all(dir_, ec);
    // Goes through the whole list and not only saved_: a variable that was unset before the test
    // but set by it has to be removed again.
    for (const char* name : kEnvironment) {
      const auto found = saved_.find(name);
      if (found != saved_.end()) {
        setenv(name, found->second.c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
  }

  // A fresh start of the process on the same documents directory.
  void restart() {
    // The reset comes first because it replaces the state that the next line changes. Files on
    // disk and the environment are left alone, which is how a test can store something, restart
    // and load it again.
    resetForTests();
    // The right-hand side is evaluated before the assignment, so the resource directory of the
    // fresh state is carried over and only the documents directory is replaced.
    appState().files = DataFiles({dir_, appState().files.resourceDirectory()});
  }

  // Sets the variables given, clears the others.
  static void setEnvironment(const std::map<std::string, std::string>& values) {
    // Clearing first makes each call describe the whole environment, so nothing is left from the
    // previous case. An empty map means all unset; an empty string sets a variable to empty, which
    // is a different input for World.
    for (const char* name : kEnvironment) unsetenv(name);
    for (const auto& [name, value] : values) setenv(name.c_str(), value.c_str(), 1);
  }

  // Documents directory of the current test, removed with all its contents in TearDown.
  fs::path dir_;
  // Holds only the variables that were set before the test; a name missing here is one to unset
  // again.
  std::map<std::string, std::string> saved_;
};

// Each value set here differs from its default, so a setting that the reset forgot would show up
// below. The two checks before the restart prove that setters took effect at all.
TEST_F(WorldTest, ResetGivesTheStateOfAFreshStart) {
  World::setTempUnknown("y");
  World::setTermIndex(3);
  World::setFTextSize(31.25f);
  World::setLanguage(2);
  World::setGrade(11);
  World::setDecimals(5);
  World::setRadDeg(0);
  World::setEMailAddress("a@b.c");
  World::addToBugStore({"x"});
  EXPECT_EQ(World::getUnknown(), "y");
  EXPECT_EQ(World::getTermIndex(), 3);

  restart();
  EXPECT_EQ(World::getUnknown(), "x");
  EXPECT_EQ(World::getTermIndex(), 0);
  EXPECT_FALSE(World::isIPad());
  EXPECT_FLOAT_EQ(World::getFTextSizeWithoutFactor(), 20.0f);
  EXPECT_EQ(World::getLanguage(), 100);
  EXPECT_EQ(World::getGrade(), 9);
  EXPECT_EQ(World::getDecimals(), 2);
  EXPECT_EQ(World::getRadDeg(), 1);
  EXPECT_EQ(World::getEMailAddress(), "test");
  EXPECT_FALSE(World::getBugStoreText(false));
  EXPECT_FLOAT_EQ(World::get_HEADLINE_FACTOR(), 0.85f);
}

// The tablet factor is 1.3: 12.8 becomes 16.64, 20 becomes 26 and 31.25 becomes 40.625. Only the
// exact value "1" switches it on; "yes" counts as no tablet.
TEST_F(WorldTest, FontSizesCarryTheTabletFactor) {
  const struct {
    std::optional<std::string> tablet;  // QUILLO_TABLET
    bool isTablet;
    float xs, s, m, xl;
  } cases[] = {
      {std::nullopt, false, 12.8f, 16.0f, 20.0f, 31.25f},
      {"0", false, 12.8f, 16.0f, 20.0f, 31.25f},
      {"yes", false, 12.8f, 16.0f, 20.0f, 31.25f},
      {"1", true, 16.64f, 20.8f, 26.0f, 40.625f},
  };
  for (const auto& c : cases) {
    const std::string label = c.tablet.value_or("unset");
    if (c.tablet) {
      setEnvironment({{"QUILLO_TABLET", *c.tablet}});
    } else {
      setEnvironment({});
    }
    // The variable takes effect through this call, so it has to follow the change of the
    // environment in each case.
    World::initDeviceSizes();
    EXPECT_EQ(World::isIPad(), c.isTablet) << label;
    EXPECT_FLOAT_EQ(World::getFontXS(), c.xs) << label;
    EXPECT_FLOAT_EQ(World::getFontS(), c.s) << label;
    EXPECT_FLOAT_EQ(World::getFontM(), c.m) << label;
    EXPECT_FLOAT_EQ(World::getFontXL(), c.xl) << label;
  }
}

// The preferences hold the size without the factor, so the same file suits both devices. The
// stored 20 reads as 20 x 1.3 = 26 on a tablet, while the size without the factor stays 20 on
// both.
TEST_F(WorldTest, StoredSizeIsScaledOnATabletOnly) {
  World::setFTextSize(20.0f);
  ASSERT_TRUE(World::storePreferences());
  for (const bool tablet : {false, true}) {
    // The restart resets the device sizes as well, so they are set up again before the preferences
    // are loaded.
    restart();
    setEnvironment({{"QUILLO_TABLET", tablet ? "1" : "0"}});
    World::initDeviceSizes();
    World::loadPreferences();
    EXPECT_FLOAT_EQ(World::getFTextSize(), tablet ? 26.0f : 20.0f) << tablet;
    EXPECT_FLOAT_EQ(World::getFTextSizeWithoutFactor(), 20.0f) << tablet;
  }
}

TEST_F(WorldTest, SizeIndexAndLabel) {
  // No dictionary is loaded, so a label shows as its key.
  const struct {
    float size;
    // A float, because sizes between the entries are reported as half positions.
    float index;
    const char* label;
  } cases[] = {
      {12.8f, 0.0f, "FONTSIZE_TINY_LABEL"},   {16.0f, 1.0f, "FONTSIZE_SMALL_LABEL"},
      {20.0f, 2.0f, "FONTSIZE_MEDIUM_LABEL"}, {25.0f, 3.0f, "FONTSIZE_LARGE_LABEL"},
      {31.25f, 4.0f, "FONTSIZE_HUGE_LABEL"},  {22.0f, 2.5f, "Unknown size"},
      {20.2f, 2.5f, "Unknown size"},          {25.5f, 3.5f, "Unknown size"},
      {64.0f, 3.5f, "Unknown size"},          {19.9f, 2.0f, "Unknown size"},
      {14.0f, 2.0f, "Unknown size"},          {5.0f, 2.0f, "Unknown size"},
  };
  for (const auto& c : cases) {
    World::setFTextSize(c.size);
    EXPECT_FLOAT_EQ(World::getFTextSizeIndex(), c.index) << c.size;
    EXPECT_EQ(World::getFTextSizeString(), c.label) << c.size;
  }
  // The tablet factor does not change which entry the size is.
  setEnvironment({{"QUILLO_TABLET", "1"}});
  // The index is found from the size without the factor. With it, 25 would be looked up as 25 x
  // 1.3 = 32.5, which is no entry.
  World::initDeviceSizes();
  World::setFTextSize(25.0f);
  EXPECT_FLOAT_EQ(World::getFTextSizeIndex(), 3.0f);
}

TEST_F(WorldTest, SizeLabelIsLocalised) {
  // The real resources are needed for the dictionaries. The documents directory is kept as it was,
  // because choosing a size by index writes the preferences there.
  appState().files = DataFiles({appState().files.directories().documents, QUILLO_BUILD_RESOURCES});
  World::setFTextSizeByIndex(2);
  const std::pair<int32_t, const char*> cases[] = {
      {0, "Mittel"}, {1, "Medium"}, {2, "Moyenne"}, {4, "Mediano"}};
  for (const auto& [language, label] : cases) {
    // The size is set once, before the loop. The label is looked up afresh for the language in
    // use, so it changes without the size being touched.
    World::setLanguage(language);
    EXPECT_EQ(World::getFTextSizeString(), label) << language;
  }
}

// Indexes 0 to 4 pick an entry; 5 and -1 leave the size at 22. That 22 also comes back after
// loading shows that a file was written, since a missing file would give the default of 20.
TEST_F(WorldTest, SizeByIndexStoresThePreferences) {
  const struct {
    int index;
    float size;  // starting from 22
  } cases[] = {{0, 12.8f},  {1, 16.0f}, {2, 20.0f}, {3, 25.0f},
               {4, 31.25f}, {5, 22.0f}, {-1, 22.0f}};
  for (const auto& c : cases) {
    // Without this, the file of the previous case could stand in for one that was not written.
    // Removing a file that does not exist is no error.
    fs::remove(dir_ / "PREFERENCES.xml");
    World::setFTextSize(22.0f);
    World::setFTextSizeByIndex(c.index);
    EXPECT_FLOAT_EQ(World::getFTextSizeWithoutFactor(), c.size) << c.index;
    // Another index stores the preferences all the same.
    World::setFTextSize(0.0f);
    // The size in memory was just overwritten with 0, so the value checked next has to come from
    // the load.
    World::loadPreferences();
    EXPECT_FLOAT_EQ(World::getFTextSizeWithoutFactor(), c.size) << c.index;
  }
}

// One step multiplies by 1.01 or 0.99: 20 becomes 20.2 or 19.8. The limits, 64 and 10, are checked
// before the step and the result is not clamped, so 63.9 may still grow to 64.539 and 10.1 shrink
// to 9.999. At or beyond a limit the size stays and nothing is refreshed.
TEST_F(WorldTest, PinchZoomStaysWithinItsLimits) {
  int refreshes = 0;
  World::setRefreshHandler([&] { ++refreshes; });
  const struct {
    bool plus;
    float before;
    float after;
    bool refreshed;
  } cases[] = {
      {true, 20.0f, 20.2f, true},   {true, 63.9f, 64.539f, true}, {true, 64.0f, 64.0f, false},
      {true, 70.0f, 70.0f, false},  {false, 20.0f, 19.8f, true},  {false, 10.1f, 9.999f, true},
      {false, 10.0f, 10.0f, false}, {false, 8.0f, 8.0f, false},
  };
  for (const auto& c : cases) {
    // Zeroed before the size is set, so the count of 0 expected at the limits also shows that
    // setFTextSize does not refresh by itself.
    refreshes = 0;
    World::setFTextSize(c.before);
    if (c.plus) {
      World::plusFTextSize();
    } else {
      World::minusFTextSize();
    }
    EXPECT_FLOAT_EQ(World::getFTextSizeWithoutFactor(), c.after) << c.plus << " " << c.before;
    EXPECT_EQ(refreshes, c.refreshed ? 1 : 0) << c.plus << " " << c.before;
  }
}

// setLanguage keeps whatever number it is given, and a number without a language simply has no
// code. 100 stands for the system language; LANG is French here because the fallback is English,
// so "fr" can only come from the environment.
TEST_F(WorldTest, LanguageCodes) {
  setEnvironment({{"LANG", "fr_FR.UTF-8"}});
  const std::pair<int32_t, std::optional<std::string>> cases[] = {
      {0, "de"},         {1, "en"},         {2, "fr"},          {4, "es"},          {100, "fr"},
      {3, std::nullopt}, {5, std::nullopt}, {-1, std::nullopt}, {99, std::nullopt},
  };
  for (const auto& [language, code] : cases) {
    World::setLanguage(language);
    EXPECT_EQ(World::getLanguage(), language);
    EXPECT_EQ(World::getLanguageCode(), code) << language;
  }
}

// LANGUAGE is asked first, then LC_ALL, LC_MESSAGES and LANG. The first variable that names a
// language decides, even if that language is not offered: "es:de" gives English although LANG says
// German. An empty variable is passed over, but ":fr" is not empty, and its blank first entry
// leads to English, not French.
TEST_F(WorldTest, SystemLanguageFromTheEnvironment) {
  const struct {
    std::map<std::string, std::string> environment;
    // Compared without regard to case, and cut to its language part, so "de-DE" and "FR" both
    // work. An unoffered one such as "es" gives English without asking the environment; an empty
    // one counts as none.
    std::optional<std::string> preferred;
    const char* code;
  } cases[] = {
      {{}, std::nullopt, "en"},
      {{{"LANG", "de_DE.UTF-8"}}, std::nullopt, "de"},
      {{{"LANG", "fr_FR"}}, std::nullopt, "fr"},
      {{{"LANG", "de"}}, std::nullopt, "de"},
      {{{"LANG", "es_ES.UTF-8"}}, std::nullopt, "en"},  // only de, en and fr are offered
      {{{"LANG", "en_GB.UTF-8"}}, std::nullopt, "en"},
      {{{"LC_MESSAGES", "de_CH@euro"}, {"LANG", "fr_FR"}}, std::nullopt, "de"},
      {{{"LC_ALL", "fr_CA.UTF-8"}, {"LC_MESSAGES", "de_DE"}}, std::nullopt, "fr"},
      {{{"LANGUAGE", "fr:de"}, {"LANG", "de_DE.UTF-8"}}, std::nullopt, "fr"},
      {{{"LANGUAGE", "es:de"}, {"LANG", "de_DE.UTF-8"}}, std::nullopt, "en"},  // the first only
      {{{"LANGUAGE", ""}, {"LANG", "de_DE.UTF-8"}}, std::nullopt, "de"},
      {{{"LANGUAGE", ":fr"}}, std::nullopt, "en"},
      // The C locale names no language, so the next variable decides.
      {{{"LC_ALL", "C"}, {"LANG", "fr_FR.UTF-8"}}, std::nullopt, "fr"},
      {{{"LANG", "C.UTF-8"}}, std::nullopt, "en"},
      {{{"LANG", "POSIX"}}, std::nullopt, "en"},
      // A front end's language comes before the environment.
      {{{"LANG", "fr_FR.UTF-8"}}, "de-DE", "de"},
      {{{"LANG", "de_DE.UTF-8"}}, "es", "en"},
      {{{"LANG", "de_DE.UTF-8"}}, "FR", "fr"},
      {{{"LANG", "fr_FR.UTF-8"}}, "", "fr"},
  };
  // With 100 as the setting, getLanguageCode must follow the system language, so both getters are
  // expected to agree in every case.
  World::setLanguage(100);
  for (const auto& c : cases) {
    setEnvironment(c.environment);
    // Called for cases without a preferred language too, so that the one from an earlier case does
    // not stay in force.
    World::setPreferredSystemLanguage(c.preferred);
    std::string label;
    for (const auto& [name, value] : c.environment) label += name + "=" + value + " ";
    label += "preferred=" + c.preferred.value_or("none");
    EXPECT_EQ(World::getSystemLanguageCode(), c.code) << label;
    EXPECT_EQ(World::getLanguageCode(), c.code) << label;
  }
}

// The dictionary is already replaced when setLanguage returns, so the next getText sees the new
// language. Each call refreshes once, including the one with a number that has no language.
TEST_F(WorldTest, SetLanguageReloadsTheTextsAndRefreshes) {
  appState().files = DataFiles({appState().files.directories().documents, QUILLO_BUILD_RESOURCES});
  int refreshes = 0;
  World::setRefreshHandler([&] { ++refreshes; });
  World::setLanguage(2);
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(World::texts().getText("ERROR_DIV_0"), "On ne peut pas diviser par zéro.");
  // A code without a language keeps the dictionary in use.
  World::setLanguage(3);
  EXPECT_EQ(refreshes, 2);
  EXPECT_EQ(World::texts().getText("ERROR_DIV_0"), "On ne peut pas diviser par zéro.");
  World::setLanguage(0);
  EXPECT_EQ(World::texts().getText("ERROR_DIV_0"), "Durch null kann man nicht teilen.");
}

// The stored text is compared literally, which fixes the names, order and number format of the
// elements. Every value differs from its default, so after the restart none of the checks can pass
// on a value that was not read from the file.
TEST_F(WorldTest, PreferencesRoundTrip) {
  World::setEMailAddress("anna@example.org");
  World::setLanguage(2);
  World::setGrade(7);
  World::setFTextSize(25.0f);
  World::setRadDeg(0);
  World::setDecimals(4);
  World::setHighContrast(true);
  ASSERT_TRUE(World::storePreferences());
  EXPECT_EQ(World::files().loadPersistent("PREFERENCES"),
            "<email>anna@example.org</email><language>2</language><grade>7</grade>"
            "<size>25.000000</size><raddeg>0</raddeg><decimals>4</decimals><contrast>1</contrast>");

  restart();
  World::loadPreferences();
  EXPECT_EQ(World::getEMailAddress(), "anna@example.org");
  EXPECT_EQ(World::getLanguage(), 2);
  EXPECT_EQ(World::getGrade(), 7);
  EXPECT_FLOAT_EQ(World::getFTextSizeWithoutFactor(), 25.0f);
  EXPECT_EQ(World::getRadDeg(), 0);
  EXPECT_EQ(World::getDecimals(), 4);
  EXPECT_TRUE(World::isHighContrast());
}

TEST_F(WorldTest, EverySizeEntrySurvivesTheStoredForm) {
  // "%f" keeps six decimals; each entry must come back as exactly that entry.
  for (int index = 0; index < 5; ++index) {
    // Choosing by index also writes the preferences; the 0 set next clears the size in memory
    // before loading. A size that came back slightly off would not match its entry: just under
    // 12.8 would give index 2 instead of 0.
    World::setFTextSizeByIndex(index);
    World::setFTextSize(0.0f);
    World::loadPreferences();
    EXPECT_FLOAT_EQ(World::getFTextSizeIndex(), static_cast<float>(index));
  }
}

// Elements are read one by one and in any order, and each missing one gets its own default. An
// element without its end tag counts as missing, so the unfinished decimals give 2, not 4. An
// empty email is a valid value and stays empty, whereas an empty size is unreadable and becomes
// 20.
TEST_F(WorldTest, MissingPreferencesGiveDefaults) {
  const struct {
    std::optional<std::string> file;  // none: no file at all
    std::string email;
    int32_t language, grade;
    float size;
    int32_t radDeg, decimals;
  } cases[] = {
      {std::nullopt, "test", 100, 9, 20.0f, 1, 2},
      {"", "test", 100, 9, 20.0f, 1, 2},
      {"<grade>11</grade>", "test", 100, 11, 20.0f, 1, 2},
      {"<decimals>3</decimals><email>x@y.z</email>", "x@y.z", 100, 9, 20.0f, 1, 3},
      {"<size>18.5</size><raddeg>0</raddeg>", "test", 100, 9, 18.5f, 0, 2},
      // Unreadable values count as missing.
      {"<language>abc</language><grade>7x</grade><size></size>", "test", 100, 9, 20.0f, 1, 2},
      {"<language>1</language><decimals>4", "test", 1, 9, 20.0f, 1, 2},
      {"<email></email>", "", 100, 9, 20.0f, 1, 2},
  };
  for (const auto& c : cases) {
    fs::remove(dir_ / "PREFERENCES.xml");
    if (c.file) {
      ASSERT_TRUE(World::files().storePersistent("PREFERENCES", *c.file));
    }
    // Values set before loading must not survive it.
    World::setEMailAddress("old");
    // None of these values is expected in any case below, so a setting that loading left untouched
    // would be noticed.
    World::setLanguage(4);
    World::setGrade(1);
    World::setFTextSize(30.0f);
    World::setRadDeg(5);
    World::setDecimals(6);
    World::loadPreferences();
    const std::string label = c.file.value_or("no file");
    EXPECT_EQ(World::getEMailAddress(), c.email) << label;
    EXPECT_EQ(World::getLanguage(), c.language) << label;
    EXPECT_EQ(World::getGrade(), c.grade) << label;
    EXPECT_FLOAT_EQ(World::getFTextSizeWithoutFactor(), c.size) << label;
    EXPECT_EQ(World::getRadDeg(), c.radDeg) << label;
    EXPECT_EQ(World::getDecimals(), c.decimals) << label;
  }
}

// A value the settings could never have given gets its default, like an unreadable one, and
// the file that held it is kept aside. Before, a size of nan or 1e30 became a font size of
// -2147483648px, two billion decimals a page that took a minute, language 7 texts shown as
// their keys.
TEST_F(WorldTest, StoredValuesOutsideTheSettingsGetTheirDefaults) {
  // The accepted ranges are those the settings can produce: sizes from 9.9 (just above 10, times
  // 0.99) to 64.64 (just below 64, times 1.01), decimals 0 to 12, grades up to 13, and 0 or 1 for
  // angle mode and contrast. A value outside is replaced by the default and not moved to the
  // nearest limit: 13 decimals become 2, not 12. A number too big for its type is treated the same
  // way.
  const struct {
    std::string element;  // one stored element, the others missing
    std::string value;    // what it reads as: the default when it is not usable
    bool usable;
  } cases[] = {
      {"<size>nan</size>", "20", false},
      {"<size>-nan</size>", "20", false},
      {"<size>inf</size>", "20", false},
      {"<size>-inf</size>", "20", false},
      {"<size>1e30</size>", "20", false},
      {"<size>-5</size>", "20", false},
      {"<size>0.000000</size>", "20", false},
      {"<size>9.000000</size>", "20", false},
      {"<size>70.000000</size>", "20", false},
      {"<size>9.900000</size>", "9.9", true},     // the smallest a pinch gives
      {"<size>64.640000</size>", "64.64", true},  // the largest
      {"<size>31.250000</size>", "31.25", true},
      {"<decimals>2000000000</decimals>", "2", false},
      {"<decimals>-1</decimals>", "2", false},
      {"<decimals>13</decimals>", "2", false},
      {"<decimals>99999999999999999999</decimals>", "2", false},
      {"<decimals>0</decimals>", "0", true},
      {"<decimals>12</decimals>", "12", true},
      {"<language>7</language>", "100", false},
      {"<language>3</language>", "100", false},
      {"<language>-1</language>", "100", false},
      {"<language>0</language>", "0", true},
      {"<language>4</language>", "4", true},
      {"<language>100</language>", "100", true},
      {"<grade>0</grade>", "9", false},
      {"<grade>14</grade>", "9", false},
      {"<grade>13</grade>", "13", true},
      {"<raddeg>2</raddeg>", "1", false},
      {"<raddeg>0</raddeg>", "0", true},
      {"<contrast>2</contrast>", "0", false},
      {"<contrast>yes</contrast>", "0", false},
      {"<contrast>1</contrast>", "1", true},
  };
  // Picks the getter by the element's tag, so one table can cover settings of different types.
  // Whatever matches no branch is read as raddeg, so a new kind of element needs its own branch.
  auto shown = [](const std::string& element) {
    char buffer[32];
    if (element.starts_with("<size>")) {
      // "%g" prints six significant digits, which hides the rounding of a float: 9.9f shows as
      // "9.9".
      std::snprintf(buffer, sizeof buffer, "%g", World::getFTextSizeWithoutFactor());
      return std::string(buffer);
    }
    if (element.starts_with("<decimals>")) return std::to_string(World::getDecimals());
    if (element.starts_with("<language>")) return std::to_string(World::getLanguage());
    if (element.starts_with("<grade>")) return std::to_string(World::getGrade());
    if (element.starts_with("<contrast>")) return std::to_string(World::isHighContrast() ? 1 : 0);
    return std::to_string(World::getRadDeg());
  };
  ::testing::internal::CaptureStderr();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.element);
    // Gives the case a new DataFiles, so the reports counted below are those of its own load.
    restart();
    // A restart leaves the disk alone, so the files of the previous case, including a copy kept
    // aside, are removed here.
    for (const fs::path& old : fs::directory_iterator(dir_)) fs::remove(old);
    // The valid email next to the element under test shows that one unusable value does not
    // discard the others.
    ASSERT_TRUE(World::files().storePersistent("PREFERENCES", "<email>a@b.c</email>" + c.element));
    World::loadPreferences();
    EXPECT_EQ(shown(c.element), c.value);
    EXPECT_EQ(World::getEMailAddress(), "a@b.c") << "the other values stay";
    const std::vector<DataFiles::StoreReport> reports = World::files().storeReports();
    EXPECT_EQ(reports.size(), c.usable ? 0u : 1u);
    if (!reports.empty()) {
      EXPECT_EQ(reports[0].name, "PREFERENCES");
      EXPECT_EQ(reports[0].kept, 1);
      // The path is optional, so the test stops here instead of dereferencing an empty one.
      ASSERT_TRUE(reports[0].aside);
      EXPECT_TRUE(fs::exists(*reports[0].aside));
    }
  }
  ::testing::internal::GetCapturedStderr();
}

TEST_F(WorldTest, AFailedStoreOfThePreferencesIsTriedAgain) {
  SteadyClock::time_point now{std::chrono::hours(1)};
  // Retries depend on the clock. The lambda reads the local variable on each call, so moving it
  // forward is enough to make the retry due.
  World::setClock([&now] { return now; });
  World::setDecimals(5);
  // The store must not report success when fsync fails, since the data may then not have reached
  // the disk.
  sys::failCalls(sys::Call::fsync, EIO);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(World::storePreferences());
  EXPECT_TRUE(World::isPreferencesSaveFailing());
  EXPECT_TRUE(World::isSaveFailing());
  EXPECT_FALSE(World::retryPreferences()) << "not yet";
  sys::clearFailures();
  now += std::chrono::seconds(1);
  // No further storePreferences is needed: one second after the failure, saveIfDue writes the
  // pending preferences itself, and its success clears the failing state.
  EXPECT_TRUE(World::saveIfDue());
  ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(World::isSaveFailing());
  // 2 is also the default, so reading 5 afterwards proves that the retry wrote the file.
  World::setDecimals(2);
  World::loadPreferences();
  EXPECT_EQ(World::getDecimals(), 5);
}

// The clock is a settable time point, so no test has to wait.
class WorldClockTest : public WorldTest {
 protected:
  // The base SetUp resets World, so the clock is put in after it.
  void SetUp() override {
    WorldTest::SetUp();
    World::setClock([this] { return now_; });
  }
  void advance(double seconds) {
    // The clock counts whole ticks, and fractional seconds do not convert to them implicitly. The
    // cast cuts off below one tick, which is why the tests compare times with a tolerance.
    now_ +=
        std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds));
  }
  SteadyClock::time_point now_{std::chrono::hours(1)};
};

// The limit is exclusive: exactly 15 seconds is still in time, 15.1 is not.
TEST_F(WorldClockTest, TimesOutAfterFifteenSeconds) {
  const std::pair<double, bool> cases[] = {
      {0.0, false}, {14.9, false}, {15.0, false}, {15.1, true}, {100.0, true}};
  for (const auto& [seconds, timeOut] : cases) {
    World::resetTime();
    advance(seconds);
    EXPECT_NEAR(World::getTime(), seconds, 1e-6);
    EXPECT_EQ(World::isTimeOut(), timeOut) << seconds;
    // getTimeOut returns what isTimeOut last recorded and does not look at the clock, so it has to
    // be asked second.
    EXPECT_EQ(World::getTimeOut(), timeOut) << seconds;
  }
}

// resetTimeOut clears only the recorded flag: at 15.1 seconds the next isTimeOut sets it again.
// resetTime clears the flag and also starts the clock from zero.
TEST_F(WorldClockTest, ResetTimeOutKeepsTheClockRunning) {
  World::resetTime();
  advance(15.1);
  EXPECT_TRUE(World::isTimeOut());
  World::resetTimeOut();
  EXPECT_FALSE(World::getTimeOut());
  EXPECT_NEAR(World::getTime(), 15.1, 1e-6);
  EXPECT_TRUE(World::isTimeOut());
  World::resetTime();
  EXPECT_FALSE(World::getTimeOut());
  EXPECT_FALSE(World::isTimeOut());
  EXPECT_NEAR(World::getTime(), 0.0, 1e-9);
}

// A budget ends once its seconds are up however often the clock is reset meanwhile; the inner
// of two nested budgets cannot outlast the outer one, and the time-out is back at 15 s after.
TEST_F(WorldClockTest, ABudgetEndsEarlyWhateverResetTimeDoes) {
  {
    // The budget lasts as long as this object, so it needs a name; a temporary would end at once.
    const World::Budget page(0.5);
    advance(0.3);
    World::resetTime();
    EXPECT_FALSE(World::isTimeOut());
    {
      const World::Budget inner(10.0);
      advance(0.3);
      World::resetTime();
      // 0.3 + 0.3 = 0.6 seconds have passed since the outer budget began, more than its 0.5.
      // Neither the inner 10 seconds nor the two clock resets extend it.
      EXPECT_TRUE(World::isTimeOut());
    }
    EXPECT_TRUE(World::isTimeOut());
  }
  // With the budget gone only the ordinary limit counts, and the clock was last reset at the
  // current time.
  EXPECT_FALSE(World::isTimeOut());
  {
    // The other way round: the inner budget is the shorter one and ends at 0.6 seconds, although
    // the outer one has 9.4 left.
    const World::Budget outer(10.0);
    const World::Budget inner(0.5);
    advance(0.6);
    EXPECT_TRUE(World::isTimeOut());
  }
  World::resetTime();
  advance(14.9);
  EXPECT_FALSE(World::isTimeOut());
  advance(0.2);
  EXPECT_TRUE(World::isTimeOut());
}

TEST_F(WorldTest, TheRealClockIsMonotonic) {
  World::resetTime();
  const double first = World::getTime();
  const double second = World::getTime();
  EXPECT_GE(first, 0.0);
  EXPECT_GE(second, first);
  EXPECT_FALSE(World::isTimeOut());
}

// Only the very first string of the store starts at the margin; the rest get a tab, including the
// first string of a later entry, which a blank line sets off. The HTML form uses a line-break
// element for each newline and three non-breaking spaces for each tab, and writes the less-than
// sign and the ampersand as numeric references. Non-ASCII bytes and double spaces pass unchanged.
TEST_F(WorldTest, BugStoreText) {
  using Entries = std::vector<std::vector<std::string>>;
  const struct {
    Entries entries;
    bool html;
    std::optional<std::string> text;
  } cases[] = {
      {{}, false, std::nullopt},
      {{}, true, std::nullopt},
      {{{"a", "b", "c"}}, false, "a\n\tb\n\tc\n"},
      {{{"a"}}, false, "a\n"},
      {{{"a", "b"}, {"c", "d"}}, false, "a\n\tb\n\n\tc\n\td\n"},
      {{{"transformTerm", "R", "x<y  \xE2\x89\xA0  a&b"}},
       true,
       "transformTerm<br/>&nbsp;&nbsp;&nbsp;R<br/>&nbsp;&nbsp;&nbsp;x&#60;y  \xE2\x89\xA0  "
       "a&#38;b<br/>"},
  };
  for (const auto& c : cases) {
    // The store gathers entries across cases, so it is emptied first. An empty store gives no text
    // at all, not an empty string.
    World::resetBugStore();
    for (const auto& entry : c.entries) World::addToBugStore(entry);
    EXPECT_EQ(World::getBugStoreText(c.html), c.text) << c.entries.size() << " " << c.html;
  }
}

TEST_F(WorldTest, BugStoreLifecycle) {
  EXPECT_FALSE(World::getBugStoreText(false));
  // A failed check before the first reset is not lost.
  World::addToBugStore({"early"});
  EXPECT_EQ(World::getBugStoreText(false), "early\n");
  // A reset drops the earlier entries and leaves the store usable: "late" is then the first entry
  // again, without a tab or blank line before it.
  World::resetBugStore();
  EXPECT_FALSE(World::getBugStoreText(false));
  World::addToBugStore({"late"});
  EXPECT_EQ(World::getBugStoreText(false), "late\n");
}

}  // namespace
}  // namespace quillo

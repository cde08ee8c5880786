// The settings table: decimals, language, text size and the links to feedback, terms of
// use and the review page. Every change is stored at once.
#pragma once

#include <string>
#include <string_view>

#include "app/view_action.h"

namespace quillo {

class MainViewController;

class SettingsViewController {
 public:
  explicit SettingsViewController(MainViewController& main) : main_(main) {}

  SettingsPage page() const;
  // Sliders: the value is rounded and kept to 0..12 and 0..4.
  ViewAction setDecimals(double value);
  ViewAction setFontSize(double value);
  // The high-contrast theme on or off; the page and the keys are drawn again.
  ViewAction setHighContrast(bool on);
  ViewAction setLangUS() { return setLanguage("en"); }
  ViewAction setLangDE() { return setLanguage("de"); }
  ViewAction setLangFR() { return setLanguage("fr"); }
  ViewAction setLangES() { return setLanguage("es"); }
  // "de", "en", "fr" or "es"; the system's own language is stored as 100.
  ViewAction setLanguage(std::string_view code);
  // A plain row of section 2.
  ViewAction didSelectRow(int section, int row);
  // By the row id the page gave: "decimals", "fontSize" (with a value), "lang_us",
  // "lang_de", "lang_fr", "lang_es", "contrast" (value 0 or 1), "about", "feedback", "agb",
  // "review".
  ViewAction perform(std::string_view id, double value);

  // The language code a stored setting stands for.
  static std::string activeLanguageCode();

 private:
  ViewAction changed();

  MainViewController& main_;
};

}  // namespace quillo

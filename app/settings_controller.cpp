// The settings table over the stored preferences.
#include "app/settings_controller.h"

#include <algorithm>
#include <cmath>

#include "app/app_settings.h"
#include "app/event_log.h"
#include "app/main_view_controller.h"
#include "app/world.h"

namespace quillo {

namespace {

// Ties a flag's image name to its language code. The image name also serves as the row id that
// perform() accepts, so renaming one changes both.
struct Flag {
  std::string_view image;
  std::string_view code;
};
constexpr Flag kFlags[] = {
    {"lang_us", "en"}, {"lang_de", "de"}, {"lang_fr", "fr"}, {"lang_es", "es"}};

SettingsRow makeRow(int section, int index, std::string id, std::string label) {
  SettingsRow r;
  r.section = section;
  r.row = index;
  r.id = std::move(id);
  r.label = std::move(label);
  return r;
}

// The check for NaN and infinity comes first because lround has no defined result for them; they
// end at the lower bound. Halves round away from zero before the clamp: with 0..12, 2.5 becomes 3
// and 13.2 becomes 12.
int rounded(double value, int low, int high) {
  if (!std::isfinite(value)) return low;
  return std::clamp(static_cast<int>(std::lround(value)), low, high);
}

}  // namespace

// A stored 100 means "follow the system". For other settings the system's code is also the
// fallback when World has no code for the stored number.
std::string SettingsViewController::activeLanguageCode() {
  if (World::getLanguage() == 100) return World::getSystemLanguageCode();
  return World::getLanguageCode().value_or(World::getSystemLanguageCode());
}

// Section and row numbers given here are the ones didSelectRow() interprets, so a row moved in one
// place must be moved in the other.
SettingsPage SettingsViewController::page() const {
  const bool tablet = World::isIPad();
  SettingsPage p;
  p.title = World::texts().getText("PREFERENCES_LABEL");
  p.doneButton = World::texts().getText("DONE");
  p.popover = tablet;

  SettingsRow decimals = makeRow(0, 0, "decimals", World::texts().getText("DECIMALS_LABEL"));
  decimals.value = std::to_string(World::getDecimals());
  decimals.slider = World::getDecimals();
  decimals.sliderMax = 12;
  p.rows.push_back(std::move(decimals));

  SettingsRow language = makeRow(1, 0, "language", World::texts().getText("PREF_LANG_LABEL"));
  const std::string active = activeLanguageCode();
  for (const Flag& f : kFlags) {
    language.flags.emplace_back(f.image);
    // Images and opacities are parallel lists, filled together. With "fr" active the opacities are
    // 0.4, 0.4, 1.0, 0.4; a language without a flag leaves all four dimmed.
    language.flagOpacity.push_back(f.code == active ? 1.0 : 0.4);
  }
  p.rows.push_back(std::move(language));

  SettingsRow size = makeRow(1, 1, "fontSize", World::texts().getText("FONTSIZE_LABEL"));
  size.value = World::getFTextSizeString();
  size.slider = World::getFTextSizeIndex();
  size.sliderMax = 4;
  p.rows.push_back(std::move(size));

  SettingsRow contrast = makeRow(1, 2, "contrast", World::texts().getText("PREF_CONTRAST"));
  contrast.toggle = World::isHighContrast();
  p.rows.push_back(std::move(contrast));

  // Rows that would lead nowhere are not shown: no feedback address, no review page.
  const bool feedback = !World::getFeedbackAddress().empty();
  // Both layouts fill rows 0 and 1 of section 2, which keeps the numbers of the rows after them
  // equal. On a tablet row 0 is feedback and row 1 a hidden twin; elsewhere row 0 is "about" and
  // row 1 feedback.
  if (tablet) {
    SettingsRow first = makeRow(2, 0, "feedback", World::texts().getText("PREF_FEEDBACK"));
    first.hidden = !feedback;
    p.rows.push_back(std::move(first));
    SettingsRow hidden = makeRow(2, 1, "feedback", World::texts().getText("PREF_FEEDBACK"));
    hidden.hidden = true;
    p.rows.push_back(std::move(hidden));
  } else {
    p.rows.push_back(makeRow(2, 0, "about", "QUILLO"));
    SettingsRow second = makeRow(2, 1, "feedback", World::texts().getText("PREF_FEEDBACK"));
    second.hidden = !feedback;
    p.rows.push_back(std::move(second));
  }
  p.rows.push_back(makeRow(2, 2, "agb", World::texts().getText("PREF_AGB")));
  SettingsRow review = makeRow(2, 3, "review", World::texts().getText("PREF_REVIEW"));
  review.hidden = AppSettings::reviewAddress().empty();
  p.rows.push_back(std::move(review));
  return p;
}

// Common end of the setters. The page is built last, so its labels, slider values and flag
// opacities already show the new setting.
ViewAction SettingsViewController::changed() {
  World::storePreferences();
  World::updateModel();
  main_.pending().settings = page();
  return main_.finish();
}

ViewAction SettingsViewController::setDecimals(double value) {
  EventLog::logEvent("SETTINGS_Digits");
  World::setDecimals(rounded(value, 0, 12));
  return changed();
}

ViewAction SettingsViewController::setFontSize(double value) {
  EventLog::logEvent("SETTINGS_FontSize");
  World::setFTextSizeByIndex(rounded(value, 0, 4));
  return changed();
}

ViewAction SettingsViewController::setHighContrast(bool on) {
  World::setHighContrast(on);
  return changed();
}

ViewAction SettingsViewController::setLanguage(std::string_view code) {
  int32_t stored = -1;
  // Compared first, so picking German on a German system stores 100 rather than 0, and the choice
  // then follows the system if its language changes. A system language outside the four is
  // accepted here too.
  if (code == World::getSystemLanguageCode()) {
    stored = 100;
  } else if (code == "de") {
    stored = 0;
  } else if (code == "en") {
    stored = 1;
  } else if (code == "fr") {
    stored = 2;
  } else if (code == "es") {
    stored = 4;
  }
  // An unknown code leaves the stored language alone and sends no new settings page.
  if (stored < 0) return main_.finish();
  World::setLanguage(stored);
  return changed();
}

// Rows outside section 2 do nothing here, since their controls report through perform(). Row 0
// depends on the device: feedback on a tablet, "about" elsewhere.
ViewAction SettingsViewController::didSelectRow(int section, int row) {
  if (section != 2) return main_.finish();
  const bool tablet = World::isIPad();
  if ((row == 0 && tablet) || row == 1) {
    World::sendFeedbackMail("");
    return main_.finish();
  }
  if (row == 0) {
    main_.showDefinition("QUILLO_ABOUT");
    return main_.finish();
  }
  if (row == 2) return main_.showAGB();
  if (row == 3 && !AppSettings::reviewAddress().empty()) {
    EventLog::logEvent("SETTINGS_Review");
    main_.pending().openUrl = AppSettings::reviewAddress();
  }
  return main_.finish();
}

ViewAction SettingsViewController::perform(std::string_view id, double value) {
  if (id == "decimals") return setDecimals(value);
  if (id == "fontSize") return setFontSize(value);
  if (id == "contrast") return setHighContrast(value != 0);
  // Flag rows are matched by image name and passed on by code: "lang_us" becomes "en".
  for (const Flag& f : kFlags) {
    if (id == f.image) return setLanguage(f.code);
  }
  const bool tablet = World::isIPad();
  if (id == "about") return didSelectRow(2, 0);
  // Picks the visible feedback row of page(): 0 on a tablet, 1 elsewhere.
  if (id == "feedback") return didSelectRow(2, tablet ? 0 : 1);
  if (id == "agb") return didSelectRow(2, 2);
  if (id == "review") return didSelectRow(2, 3);
  return main_.finish();
}

}  // namespace quillo

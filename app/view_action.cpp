// JSON form of the view records, and merging of actions collected during one request.
#include "app/view_action.h"

#include <nlohmann/json.hpp>

namespace quillo {

namespace {

using nlohmann::json;

// Writes the key only when the optional holds something, so an unset field is missing from the
// object rather than null. A set value of false, 0 or an empty text is still written.
template <typename T>
void put(json& j, const char* name, const std::optional<T>& value) {
  if (value) j[name] = *value;
}

// An unset source leaves the target alone. A set one replaces the whole value and is moved from,
// so the source's content must not be read afterwards.
template <typename T>
void take(std::optional<T>& target, std::optional<T>& source) {
  if (source) target = std::move(source);
}

json noticeJSON(const Notice& n) {
  json j = {{"title", n.title}, {"message", n.message}, {"buttons", n.buttons}, {"tag", n.tag}};
  put(j, "link", n.link);
  return j;
}

// Starts from an explicit array because a default json value is null: an empty banner must go out
// as [] to hide the one on display.
json bannerJSON(const std::vector<BannerNotice>& notices) {
  json lines = json::array();
  for (const BannerNotice& n : notices) {
    json line = {{"id", n.id}, {"kind", n.kind}, {"text", n.text}};
    put(line, "closeButton", n.closeButton);
    lines.push_back(std::move(line));
  }
  return lines;
}

// Width and height are written even for the full-screen chooser, where they keep their default of
// 0; popover tells whether they count.
json chooserJSON(const UnknownsChooser& c) {
  json j = {{"title", c.title},     {"names", c.names}, {"anchorId", c.anchorId},
            {"popover", c.popover}, {"width", c.width}, {"height", c.height}};
  put(j, "doneButton", c.doneButton);
  return j;
}

json definitionsJSON(const DefinitionsView& d) {
  json j = {{"canGoBack", d.canGoBack}, {"canGoForward", d.canGoForward}, {"canShare", d.canShare}};
  put(j, "page", d.page);
  put(j, "url", d.url);
  put(j, "doneButton", d.doneButton);
  // Here popover is an object with the size, or missing, while the other records send it as a
  // boolean.
  if (d.popover) j["popover"] = {{"width", d.width}, {"height", d.height}};
  return j;
}

json exercisesJSON(const ExercisesBar& e) {
  return {{"theme", e.theme},     {"level", e.level},           {"themes", e.themes},
          {"levels", e.levels},   {"themeIndex", e.themeIndex}, {"levelIndex", e.levelIndex},
          {"popover", e.popover}, {"width", e.width},           {"rowHeight", e.rowHeight}};
}

json documentsJSON(const DocumentsList& d) {
  json rows = json::array();
  for (const DocumentRow& r : d.rows) {
    // A braced list of pairs that each start with a text becomes a JSON object, so every row is
    // pushed as an object and not as an array.
    rows.push_back({{"modelIndex", r.modelIndex},
                    {"formula", r.formula},
                    {"height", r.height},
                    {"left", r.left},
                    {"top", r.top}});
  }
  // All keys are present in each answer, also when only rows are added. Without an exercises bar
  // its key holds null instead of being left out, unlike the optionals written through put.
  return {{"title", d.title},
          {"segments", d.segments},
          {"segment", d.segment},
          {"editButton", d.editButton},
          {"editable", d.editable},
          {"editing", d.editing},
          {"helpVisible", d.helpVisible},
          {"deleteButton", d.deleteButton},
          {"width", d.width},
          {"total", d.total},
          {"first", d.first},
          {"rows", rows},
          {"rowHeight", d.rowHeight},
          {"version", d.version},
          {"rowsOnly", d.rowsOnly},
          {"exercises", d.exercises ? exercisesJSON(*d.exercises) : json(nullptr)}};
}

json settingsJSON(const SettingsPage& s) {
  json rows = json::array();
  for (const SettingsRow& r : s.rows) {
    json row = {{"section", r.section},
                {"row", r.row},
                {"id", r.id},
                {"label", r.label},
                {"hidden", r.hidden}};
    put(row, "value", r.value);
    put(row, "toggle", r.toggle);
    // The limits travel only with a position, so a row that is no slider has no slider key at all.
    if (r.slider) {
      row["slider"] = {{"value", *r.slider}, {"min", r.sliderMin}, {"max", r.sliderMax}};
    }
    // The opacities are sent only beside the flags they belong to; a row without flags has neither
    // key.
    if (!r.flags.empty()) {
      row["flags"] = r.flags;
      row["flagOpacity"] = r.flagOpacity;
    }
    rows.push_back(std::move(row));
  }
  return {{"title", s.title}, {"doneButton", s.doneButton}, {"rows", rows}, {"popover", s.popover}};
}

json shareJSON(const ShareSheet& s) {
  return {{"subject", s.subject},         {"text", s.text},
          {"mailUrl", s.mailUrl},         {"link", s.link},
          {"excluded", s.excluded},       {"mailButton", s.mailButton},
          {"saveButton", s.saveButton},   {"copyButton", s.copyButton},
          {"otherButton", s.otherButton}, {"doneButton", s.doneButton},
          {"popover", s.popover}};
}

json inputLineJSON(const InputLineLook& l) {
  json j = {{"html", l.html},
            {"cursor", l.cursor},
            {"cursorX", l.cursorX},
            {"width", l.width},
            {"offset", l.offset},
            {"term", l.term},
            {"spoken", l.spoken},
            {"spokenCursor", l.spokenCursor},
            {"spokenBefore", l.spokenBefore}};
  // With nothing waiting the key is missing, which differs from 0, a hand-over without delay.
  put(j, "handOverAfter", l.handOverAfter);
  return j;
}

json keyboardJSON(const KeyboardLook& k) {
  json keys = json::array();
  for (const KeyLook& key : k.keys) {
    json one = {{"code", key.code},     {"title", key.title},
                {"x", key.x},           {"y", key.y},
                {"width", key.width},   {"height", key.height},
                {"font", key.font},     {"background", key.background},
                {"color", key.color},   {"enabled", key.enabled},
                {"hidden", key.hidden}, {"highlighted", key.highlighted},
                {"front", key.front},   {"sub", key.sub}};
    if (!key.name.empty()) one["name"] = key.name;
    // Index 0 is a real place, the first key, so only the negative default is left out.
    if (key.index >= 0) one["index"] = key.index;
    keys.push_back(std::move(one));
  }
  json j = {{"width", k.width}, {"height", k.height},         {"tablet", k.tablet},
            {"side", k.side},   {"keysHeight", k.keysHeight}, {"keys", keys}};
  // Written only when true; a full keyboard is recognised by the missing key.
  if (k.partial) j["partial"] = true;
  put(j, "holdAfter", k.holdAfter);
  put(j, "releaseAfter", k.releaseAfter);
  return j;
}

}  // namespace

// Takes its argument by value so that the fields can be moved out of it. Where both actions set a
// field the later one wins: page A with a notice, merged with page B, gives page B with the
// notice. Fields are replaced whole, never combined inside, so a later partial keyboard of two
// keys displaces an earlier full one. A field added to the record needs a line here and in toJSON,
// or it is lost.
void ViewAction::merge(ViewAction later) {
  take(page, later.page);
  take(scrollTo, later.scrollTo);
  take(spinner, later.spinner);
  take(keyboardVisible, later.keyboardVisible);
  take(inputLine, later.inputLine);
  take(keyboard, later.keyboard);
  take(choiceSheet, later.choiceSheet);
  take(chooser, later.chooser);
  take(definitions, later.definitions);
  take(documents, later.documents);
  take(settings, later.settings);
  take(share, later.share);
  take(notice, later.notice);
  take(banner, later.banner);
  take(openUrl, later.openUrl);
  take(drawer, later.drawer);
  take(graphEnabled, later.graphEnabled);
  take(graph, later.graph);
  take(tutor, later.tutor);
  take(tutorPage, later.tutorPage);
  take(tutorFinished, later.tutorFinished);
  // A plain flag has no unset state, so the two are or-ed: once an action asks for hiding, a later
  // one with the default false cannot withdraw it.
  hidePopovers = hidePopovers || later.hidePopovers;
}

// Begins with an empty object so that an action with nothing set gives {} and not null. Optionals
// of plain types go through put; the records need their own functions, since the library cannot
// convert these structs by itself.
std::string toJSON(const ViewAction& a) {
  json j = json::object();
  put(j, "page", a.page);
  put(j, "scrollTo", a.scrollTo);
  put(j, "spinner", a.spinner);
  put(j, "keyboardVisible", a.keyboardVisible);
  if (a.inputLine) j["inputLine"] = inputLineJSON(*a.inputLine);
  if (a.keyboard) j["keyboard"] = keyboardJSON(*a.keyboard);
  if (a.choiceSheet) {
    j["choiceSheet"] = {{"buttons", a.choiceSheet->buttons}, {"popover", a.choiceSheet->popover}};
  }
  if (a.chooser) j["chooser"] = chooserJSON(*a.chooser);
  if (a.definitions) j["definitions"] = definitionsJSON(*a.definitions);
  if (a.documents) j["documents"] = documentsJSON(*a.documents);
  if (a.settings) j["settings"] = settingsJSON(*a.settings);
  if (a.share) j["share"] = shareJSON(*a.share);
  if (a.notice) j["notice"] = noticeJSON(*a.notice);
  if (a.banner) j["banner"] = bannerJSON(*a.banner);
  put(j, "openUrl", a.openUrl);
  put(j, "drawer", a.drawer);
  if (a.hidePopovers) j["hidePopovers"] = true;
  put(j, "graphEnabled", a.graphEnabled);
  // The field already holds JSON text, so it is parsed and nested as a value; assigned directly it
  // would arrive as a quoted string. The text "null" becomes a JSON null under a present key,
  // which closes the view, while an unset field leaves the key out. The text must be valid JSON,
  // because parse throws on anything else, an empty text included.
  if (a.graph) j["graph"] = json::parse(*a.graph);
  if (a.tutor) j["tutor"] = json::parse(*a.tutor);
  put(j, "tutorPage", a.tutorPage);
  put(j, "tutorFinished", a.tutorFinished);
  // Texts from documents may hold broken UTF-8; replace rather than throw.
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace quillo

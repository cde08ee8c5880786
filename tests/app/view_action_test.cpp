// The records sent to the browser: JSON form and merging.
#include "app/view_action.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace quillo {
namespace {

using nlohmann::json;

// Builds ViewAction records, turns them into JSON text with toJSON and reads that text back with
// nlohmann's parser, so that the checks don't depend on the order of keys. A part that was never
// set must leave no key, while false and -1 are set values and do appear. Text that is not valid
// UTF-8 still has to give JSON that parses. The last test merges one record into another, in
// place.
TEST(AppViewActionJSON, LeavesOutWhatIsNotSet) {
  EXPECT_EQ(toJSON(ViewAction{}), "{}");
  ViewAction a;
  a.keyboardVisible = false;
  a.scrollTo = -1;
  EXPECT_EQ(json::parse(toJSON(a)), json::parse(R"({"keyboardVisible":false,"scrollTo":-1})"));
}

TEST(AppViewActionJSON, CarriesEveryPart) {
  ViewAction a;
  a.page = "<svg/>";
  a.spinner = "Calculating";
  InputLineLook line;
  line.term = "x+1";
  line.handOverAfter = 0.15;
  a.inputLine = line;
  KeyboardLook keys;
  keys.width = 320;
  KeyLook key;
  key.code = 510;
  key.name = "Delete";
  keys.keys.push_back(key);
  // A default key beside the named one: its object must have no name at all, not an empty one.
  keys.keys.push_back(KeyLook{});
  keys.holdAfter = 0.5;
  a.keyboard = keys;
  ChoiceSheet sheet;
  sheet.buttons = {"Empty", "Last", "Cancel"};
  a.choiceSheet = sheet;
  // The values go in by position; 88 is read back below as height, and the closing nullopt goes
  // with the missing doneButton.
  a.chooser = UnknownsChooser{"Unknown", {"x", "y"}, "123", true, 50, 88, std::nullopt};
  DefinitionsView d;
  d.page = "<p/>";
  d.canGoBack = true;
  a.definitions = d;
  DocumentsList docs;
  // Also by position: 2 comes back as modelIndex and 12 as top, so a changed order of the row's
  // fields shows here.
  docs.rows.push_back({2, "<svg/>", 44, 10, 12});
  a.documents = docs;
  SettingsPage settings;
  SettingsRow row;
  row.id = "decimals";
  // The two flat fields become one nested object: sliderMax 12 is read back as slider.max.
  row.slider = 4;
  row.sliderMax = 12;
  settings.rows.push_back(row);
  a.settings = settings;
  ShareSheet share;
  share.subject = "Quillo";
  share.text = "Try it";
  share.mailUrl = "mailto:?subject=Quillo";
  share.link = "<a/>";
  share.excluded = {"postToWeibo"};
  a.share = share;
  a.notice = Notice{"Problem", "Long", {"Cancel", "Report"}, 553, "mailto:a@b"};
  a.openUrl = "http://example.org";
  a.drawer = "documents";
  a.hidePopovers = true;

  const json j = json::parse(toJSON(a));
  EXPECT_EQ(j["page"], "<svg/>");
  EXPECT_EQ(j["spinner"], "Calculating");
  EXPECT_EQ(j["inputLine"]["term"], "x+1");
  EXPECT_EQ(j["inputLine"]["handOverAfter"], 0.15);
  EXPECT_EQ(j["keyboard"]["keys"][0]["name"], "Delete");
  EXPECT_FALSE(j["keyboard"]["keys"][1].contains("name")) << "only symbol keys are named";
  EXPECT_EQ(j["keyboard"]["holdAfter"], 0.5);
  EXPECT_FALSE(j["keyboard"].contains("releaseAfter"));
  EXPECT_EQ(j["choiceSheet"]["buttons"][1], "Last");
  EXPECT_EQ(j["chooser"]["names"], json({"x", "y"}));
  EXPECT_EQ(j["chooser"]["anchorId"], "123");
  EXPECT_EQ(j["chooser"]["height"], 88);
  EXPECT_FALSE(j["chooser"].contains("doneButton"));
  EXPECT_EQ(j["definitions"]["canGoBack"], true);
  EXPECT_FALSE(j["definitions"].contains("url"));
  EXPECT_EQ(j["documents"]["rows"][0]["modelIndex"], 2);
  EXPECT_EQ(j["documents"]["rows"][0]["top"], 12);
  EXPECT_EQ(j["settings"]["rows"][0]["slider"]["max"], 12.0);
  EXPECT_FALSE(j["settings"]["rows"][0].contains("flags"));
  EXPECT_EQ(j["share"]["excluded"][0], "postToWeibo");
  EXPECT_EQ(j["notice"]["tag"], 553);
  EXPECT_EQ(j["notice"]["link"], "mailto:a@b");
  EXPECT_EQ(j["openUrl"], "http://example.org");
  EXPECT_EQ(j["drawer"], "documents");
  EXPECT_EQ(j["hidePopovers"], true);
}

TEST(AppViewActionJSON, BrokenUTF8IsReplacedNotThrown) {
  ViewAction a;
  a.inputLine = InputLineLook{};
  // The byte ff never occurs in UTF-8. The literal ends before the b because b is a hex digit and
  // would be taken into the escape.
  a.inputLine->term = std::string("a\xff") + "b";
  const json j = json::parse(toJSON(a));
  EXPECT_EQ(j["inputLine"]["term"],
            "a\xEF\xBF\xBD"
            "b");
}

// page is set on both sides and the later one wins; keyboardVisible is set only in first and
// stays. hidePopovers shows that a flag left alone in later does not take back a true one.
TEST(AppViewActionMerge, LaterFieldsWinAndOthersStay) {
  ViewAction first;
  first.page = "old";
  first.keyboardVisible = true;
  first.hidePopovers = true;
  ViewAction later;
  later.page = "new";
  later.openUrl = "mailto:x";
  first.merge(later);
  EXPECT_EQ(first.page, "new");
  EXPECT_EQ(first.keyboardVisible, true);
  EXPECT_EQ(first.openUrl, "mailto:x");
  EXPECT_TRUE(first.hidePopovers);
}

}  // namespace
}  // namespace quillo

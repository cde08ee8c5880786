// The main screen's banner: saves that fail stay shown until the documents are written, a
// damaged file kept aside is named until the user closes its line.
#include "app/status_banner.h"

#include <cerrno>
#include <sstream>

#include "render/html.h"
#include "storage/file_calls.h"
#include "storage/io.h"
#include "tests/app/app_fixture.h"

namespace quillo {
namespace {

using SteadyClock = std::chrono::steady_clock;

class AppBannerTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    World::setClock([this] { return now_; });
    // Failed writes and damaged files are logged; that is expected here.
    ::testing::internal::CaptureStderr();
  }
  void TearDown() override {
    ::testing::internal::GetCapturedStderr();
    sys::clearFailures();
    AppTest::TearDown();
  }
  void advance(int seconds) { now_ += std::chrono::seconds(seconds); }

  SteadyClock::time_point now_{std::chrono::hours(1)};
};

std::vector<std::string> ids(const std::vector<BannerNotice>& lines) {
  std::vector<std::string> out;
  for (const BannerNotice& n : lines) out.push_back(n.id);
  return out;
}

TEST_F(AppBannerTest, AFailedSaveIsShownUntilTheDocumentsAreWritten) {
  const struct {
    sys::Call call;
    int error;
    const char* key;
  } cases[] = {
      {sys::Call::write, ENOSPC, "SAVE_FAILED_FULL"},
      {sys::Call::fsync, EDQUOT, "SAVE_FAILED_FULL"},
      {sys::Call::open, EROFS, "SAVE_FAILED_READ_ONLY"},
      {sys::Call::rename, EIO, "SAVE_FAILED"},
      {sys::Call::close, EIO, "SAVE_FAILED"},
  };
  ViewAction a = main_->load();
  ASSERT_TRUE(a.banner);
  EXPECT_TRUE(a.banner->empty()) << "the first answer says there is none";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    sys::failCalls(c.call, c.error);
    // A new document saves the list at once; the answer to it shows the failure.
    a = main_->addEmptyModel();
    ASSERT_TRUE(a.banner);
    ASSERT_EQ(ids(*a.banner), std::vector<std::string>{"unsaved"});
    EXPECT_EQ(a.banner->front().kind, "error");
    EXPECT_EQ(a.banner->front().text, World::texts().getText(c.key));
    EXPECT_FALSE(a.banner->front().closeButton) << "it cannot be closed";
    // It stays: later answers leave it as it is, the browser's poll gets it again.
    EXPECT_FALSE(main_->keyInput(KeyboardController::kA).banner);
    advance(1);
    EXPECT_TRUE(World::saveIfDue()) << "tried again a second later";
    a = main_->status();
    ASSERT_TRUE(a.banner);
    EXPECT_EQ(ids(*a.banner), std::vector<std::string>{"unsaved"});

    sys::clearFailures();
    advance(2);
    EXPECT_TRUE(World::saveIfDue());
    a = main_->status();
    ASSERT_TRUE(a.banner);
    EXPECT_TRUE(a.banner->empty()) << "saved on the retry";
  }
}

TEST_F(AppBannerTest, AFolderThatCannotBeWrittenIsShownFromTheStart) {
  // With a document there, nothing is written before the user changes something.
  open("1+2");
  sys::failCalls(sys::Call::open, EROFS);
  ASSERT_TRUE(World::files().checkDocumentsWritable());
  ViewAction a = main_->load();
  ASSERT_TRUE(a.banner);
  ASSERT_EQ(ids(*a.banner), std::vector<std::string>{"unwritable"});
  EXPECT_EQ(a.banner->front().text,
            HTML::fill(World::texts().getText("DATA_DIR_UNWRITABLE"), {dir_.string()}));
  // Once something could be written, the folder works.
  sys::clearFailures();
  a = main_->addEmptyModel();
  ASSERT_TRUE(a.banner);
  EXPECT_TRUE(a.banner->empty());
}

TEST_F(AppBannerTest, ADamagedFileIsNamedUntilTheLineIsClosed) {
  open("1+2");
  open("3*x");
  std::string text;
  {
    std::ifstream in(dir_ / "MODELS.xml", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    text = all.str();
  }
  std::ofstream(dir_ / "MODELS.xml", std::ios::binary) << text << "<model><term>7+";
  std::ofstream(dir_ / "PREFERENCES.xml", std::ios::binary) << "<size>nan</size>";
  restart();
  World::setLanguage(1);
  ViewAction a = main_->load();
  ASSERT_TRUE(a.banner);
  const std::vector<DataFiles::StoreReport> reports = World::files().storeReports();
  ASSERT_EQ(reports.size(), 2u);
  ASSERT_TRUE(reports[0].aside && reports[1].aside);
  const std::string preferences = "stored:" + (dir_ / "PREFERENCES.xml").string();
  const std::string models = "stored:" + (dir_ / "MODELS.xml").string();
  ASSERT_EQ(ids(*a.banner), (std::vector<std::string>{preferences, models}));
  const BannerNotice line = (*a.banner)[1];
  EXPECT_EQ(line.kind, "warning");
  EXPECT_EQ(line.text,
            HTML::fill(World::texts().getText("STORE_DAMAGED_MODELS"), {"2", *reports[1].aside}));
  EXPECT_EQ(line.closeButton, World::texts().getText("OK"));
  EXPECT_EQ((*a.banner)[0].text,
            HTML::fill(World::texts().getText("STORE_DAMAGED_PREFERENCES"), {*reports[0].aside}));

  // The language changes: the lines follow it.
  World::setLanguage(0);
  a = main_->status();
  ASSERT_TRUE(a.banner);
  EXPECT_EQ((*a.banner)[1].text,
            HTML::fill(World::texts().getText("STORE_DAMAGED_MODELS"), {"2", *reports[1].aside}));
  EXPECT_NE((*a.banner)[1].text, line.text);

  a = main_->closeBanner(models);
  ASSERT_TRUE(a.banner);
  EXPECT_EQ(ids(*a.banner), std::vector<std::string>{preferences});
  a = main_->closeBanner(preferences);
  ASSERT_TRUE(a.banner);
  EXPECT_TRUE(a.banner->empty());
  EXPECT_TRUE(main_->status().banner->empty()) << "closed for good";
  EXPECT_FALSE(main_->closeBanner("unsaved").banner) << "nothing else to close";
}

TEST_F(AppBannerTest, AFileThatCannotBeReadIsLeftAsItIs) {
  std::filesystem::create_directories(dir_ / "MODELS.xml" / "not ours");
  restart();
  ViewAction a = main_->load();
  const std::string id = "stored:" + (dir_ / "MODELS.xml").string();
  ASSERT_TRUE(a.banner);
  ASSERT_EQ(ids(*a.banner), std::vector<std::string>{id});
  EXPECT_EQ(a.banner->front().kind, "error");
  EXPECT_EQ(a.banner->front().text, HTML::fill(World::texts().getText("STORE_UNREADABLE"),
                                               {(dir_ / "MODELS.xml").string()}));
  // Edits are not written over it, and no disk is blamed for that.
  a = main_->addEmptyModel();
  EXPECT_TRUE(World::isSaveFailing());
  EXPECT_FALSE(a.banner) << "still the one line";
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "MODELS.xml" / "not ours"));
}

}  // namespace
}  // namespace quillo

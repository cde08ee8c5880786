// The saved page carries its fonts: every font address of the page becomes the file's bytes.
#include "cli/saved_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace quillo::cli {
namespace {

TEST(SavedPage, Base64OfEveryRemainder) {
  const struct {
    std::string_view bytes;
    const char* text;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string_view("\0\xff\xfe", 3), "AP/+"},
  };
  for (const auto& c : cases) EXPECT_EQ(base64(c.bytes), c.text) << c.text;
}

class SavedPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    dir_ = std::filesystem::temp_directory_path() / ("quillo-saved-" + std::to_string(random()));
    std::filesystem::create_directories(dir_ / "fonts");
    std::ofstream(dir_ / "fonts" / "a.otf", std::ios::binary) << "foo";
    std::ofstream(dir_ / "fonts" / "b.ttf", std::ios::binary) << "fooba";
    std::ofstream(dir_ / "secret.otf", std::ios::binary) << "no";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(SavedPageTest, FontAddressesBecomeTheirBytes) {
  const std::string page =
      "<style>@font-face {src:url('fonts/a.otf') format('opentype');}\n"
      "@font-face {src:url('fonts/b.ttf') format('truetype');}</style><p>url('fonts/</p>";
  EXPECT_EQ(withEmbeddedFonts(page, dir_ / "fonts"),
            "<style>@font-face {src:url('data:font/otf;base64,Zm9v') format('opentype');}\n"
            "@font-face {src:url('data:font/ttf;base64,Zm9vYmE=') format('truetype');}</style>"
            "<p>url('fonts/</p>");
}

// What is not a font of the folder stays as the page wrote it: a missing file, and a name
// that would reach outside the folder.
TEST_F(SavedPageTest, OnlyFilesOfTheFolderAreTaken) {
  for (const char* name : {"missing.otf", "../secret.otf", "..", "sub/a.otf"}) {
    const std::string page = std::string("src:url('fonts/") + name + "')";
    EXPECT_EQ(withEmbeddedFonts(page, dir_ / "fonts"), page) << name;
  }
}

}  // namespace
}  // namespace quillo::cli

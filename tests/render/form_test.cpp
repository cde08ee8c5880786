// The glyph table: line format, keys, scaling, and that the shipped table is
// what the generator makes of the shipped fonts.
#include "render/form.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace quillo {
namespace {

// Checks the parser on a small literal table, then ties both the generator's output and
// shippedGlyphText() to the same DATA_FONTS.txt, byte for byte. A change that alters the generated
// text therefore needs the resource and the embedded text updated together. The last case looks up
// single keys in the shipped table.
TEST(RenderForm, LinesAreEnteredUnderNameAndText) {
  const GlyphTable table = GlyphTable::fromText(
      "a_a_italic_72.5_120\n"
      "-_\u2212_normal_70_160\n"
      "broken_line\n"
      "b_a_normal_0_99\n"  // a later entry wins for the key "a"
      "x_x_italic_72_130");
  const Form* minus = table.getForm("\u2212");
  ASSERT_NE(minus, nullptr);
  ASSERT_NE(table.getForm("-"), nullptr);
  EXPECT_EQ(table.getForm("-")->text, "\u2212");
  EXPECT_EQ(minus->name, "-");
  EXPECT_EQ(minus->style, "normal");
  EXPECT_FLOAT_EQ(minus->versatz, 70);
  EXPECT_FLOAT_EQ(minus->size, 288);
  EXPECT_FLOAT_EQ(minus->box->width(), 160);
  EXPECT_FLOAT_EQ(minus->box->height(), 330);
  EXPECT_EQ(table.getForm("a")->name, "b");
  EXPECT_EQ(table.getForm("x")->text, "x");  // the last line needs no newline
  // A line with too few fields is skipped, and the lines after it are still read.
  EXPECT_EQ(table.getForm("broken"), nullptr);

  // Half of the width 130 is 65; half of the height 330 is 165, split evenly above and below the
  // axis as -82.5 and 82.5.
  const BoxPtr scaled = table.getForm("x")->getScaledBox(0.5f);
  EXPECT_DOUBLE_EQ(scaled->von->x, 0);
  EXPECT_DOUBLE_EQ(scaled->von->y, -82.5);
  EXPECT_DOUBLE_EQ(scaled->nach->x, 65);
  EXPECT_DOUBLE_EQ(scaled->nach->y, 82.5);
}

// A file that cannot be opened gives an empty string, so the comparison in the caller fails
// instead of the read. Binary mode keeps the bytes as stored.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(RenderForm, ShippedTableMatchesTheGenerator) {
  const std::string command =
      std::string(QUILLO_GEN_GLYPH_TABLE) + " " + QUILLO_SOURCE_RESOURCES + "/fonts";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string generated;
  char buf[4096];
  // The pipe is drained until fread returns 0 before pclose waits for the exit status; closing
  // earlier could cut the generator off in the middle of its output.
  for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) generated.append(buf, n);
  EXPECT_EQ(pclose(pipe), 0) << "the generator reported missing glyphs";
  EXPECT_EQ(generated, readFile(std::string(QUILLO_SOURCE_RESOURCES) + "/DATA_FONTS.txt"))
      << "regenerate with: gen_glyph_table resources/fonts > resources/DATA_FONTS.txt";
}

TEST(RenderForm, CompiledTableIsTheShippedResource) {
  EXPECT_EQ(shippedGlyphText(), readFile(std::string(QUILLO_SOURCE_RESOURCES) + "/DATA_FONTS.txt"));
  EXPECT_NE(GlyphTable::shipped().getForm("x"), nullptr);
}

TEST(RenderForm, ShippedTableHasEveryKeyTheLayoutUses) {
  const GlyphTable& table = GlyphTable::shipped();
  std::vector<std::string> keys = {".", "π", "▯", "+", "-",  "∙",  "(",   ")",   "'",   "=", ",",
                                   "➔", "/", "^", "√", "ln", "lg", "sin", "cos", "tan", " "};
  for (char c = '0'; c <= '9'; ++c) keys.emplace_back(1, c);
  for (char c = 'a'; c <= 'z'; ++c) keys.emplace_back(1, c);
  for (char c = 'A'; c <= 'Z'; ++c) keys.emplace_back(1, c);
  for (const std::string& k : keys) {
    const Form* f = table.getForm(k);
    // Has to be an ASSERT, because the next lines dereference the pointer.
    ASSERT_NE(f, nullptr) << k;
    EXPECT_GT(f->box->width(), 0) << k;
    EXPECT_FLOAT_EQ(f->box->height(), 330) << k;
  }
  EXPECT_EQ(table.getForm("x")->style, "italic");
  EXPECT_EQ(table.getForm("2")->style, "normal");
}

}  // namespace
}  // namespace quillo

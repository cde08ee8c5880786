// Writes the glyph metrics table DATA_FONTS.txt of the formula layout from
// the shipped font files: gen_glyph_table FONT_DIR > resources/DATA_FONTS.txt
//
// One line per glyph, "name_text_style_versatz_width", in units of a font of
// size 288. Each character is measured in the first font of its style's list
// that has it, the way a browser falls back. Every glyph shares one baseline
// offset: the middle of the "+" of the first upright font lies on the axis.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double kDesignSize = 288;

struct Face {
  FT_Face face = nullptr;
};

struct Entry {
  std::string name;
  std::string text;
  std::string style;
};

// The code points of a UTF-8 text.
std::vector<unsigned> codePoints(const std::string& s) {
  std::vector<unsigned> out;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    unsigned cp = c;
    size_t n = 1;
    if (c >= 0xF0) {
      cp = c & 0x07u;
      n = 4;
    } else if (c >= 0xE0) {
      cp = c & 0x0Fu;
      n = 3;
    } else if (c >= 0xC0) {
      cp = c & 0x1Fu;
      n = 2;
    }
    for (size_t k = 1; k < n && i + k < s.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
    }
    out.push_back(cp);
    i += n;
  }
  return out;
}

// Advance in design units, or a negative value when no font has the glyph.
double advance(const std::vector<Face>& fonts, unsigned cp) {
  for (const Face& f : fonts) {
    const FT_UInt index = FT_Get_Char_Index(f.face, cp);
    if (index == 0) continue;
    if (FT_Load_Glyph(f.face, index, FT_LOAD_NO_SCALE) != 0) continue;
    return static_cast<double>(f.face->glyph->advance.x) * kDesignSize /
           static_cast<double>(f.face->units_per_EM);
  }
  return -1;
}

std::vector<Entry> entries() {
  std::vector<Entry> list;
  for (char c = '0'; c <= '9'; ++c)
    list.push_back({std::string(1, c), std::string(1, c), "normal"});
  for (char c = 'a'; c <= 'z'; ++c)
    list.push_back({std::string(1, c), std::string(1, c), "italic"});
  for (char c = 'A'; c <= 'Z'; ++c)
    list.push_back({std::string(1, c), std::string(1, c), "italic"});
  // Operators and the rest of printable ASCII (texts drawn before and after
  // a formula); "_" separates the fields and has no entry.
  for (char c = ' '; c <= '~'; ++c) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) continue;
    if (c == '_' || c == '-' || c == '\'') continue;
    list.push_back({std::string(1, c), std::string(1, c), "normal"});
  }
  list.push_back({"-", "\u2212", "normal"});
  list.push_back({"'", "\u2032", "normal"});
  list.push_back({"\u03C0", "\u03C0", "italic"});
  list.push_back({"\u25AF", "\u25AF", "normal"});
  list.push_back({"\u2219", "\u2219", "normal"});
  list.push_back({"\u2794", "\u2794", "normal"});
  list.push_back({"\u221A", "\u221A", "normal"});
  for (const char* f : {"ln", "lg", "sin", "cos", "tan"}) list.push_back({f, f, "normal"});
  return list;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_glyph_table FONT_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return 1;
  auto open = [&](const char* file) {
    Face f;
    if (FT_New_Face(lib, (dir + "/" + file).c_str(), 0, &f.face) != 0) {
      std::fprintf(stderr, "gen_glyph_table: cannot open %s/%s\n", dir.c_str(), file);
      f.face = nullptr;
    }
    return f;
  };
  const Face regular = open("texgyretermes-regular.otf");
  const Face italic = open("texgyretermes-italic.otf");
  const Face fallback = open("DejaVuSans.ttf");
  if (!regular.face || !italic.face || !fallback.face) return 1;
  const std::vector<Face> upright = {regular, fallback};
  // A browser slants the upright fallback face itself; the advances stay.
  const std::vector<Face> slanted = {italic, fallback};

  FT_Load_Glyph(regular.face, FT_Get_Char_Index(regular.face, '+'), FT_LOAD_NO_SCALE);
  const FT_BBox plus = [&] {
    FT_BBox b;
    FT_Outline_Get_CBox(&regular.face->glyph->outline, &b);
    return b;
  }();
  const double versatz = static_cast<double>(plus.yMin + plus.yMax) / 2 * kDesignSize /
                         static_cast<double>(regular.face->units_per_EM);

  int status = 0;
  for (const Entry& e : entries()) {
    const std::vector<Face>& fonts = e.style == "italic" ? slanted : upright;
    double width = 0;
    for (unsigned cp : codePoints(e.text)) {
      const double a = advance(fonts, cp);
      if (a < 0) {
        std::fprintf(stderr, "gen_glyph_table: no font has U+%04X\n", cp);
        status = 1;
        continue;
      }
      width += a;
    }
    std::printf("%s_%s_%s_%.2f_%.2f\n", e.name.c_str(), e.text.c_str(), e.style.c_str(), versatz,
                width);
  }
  FT_Done_Face(regular.face);
  FT_Done_Face(italic.face);
  FT_Done_Face(fallback.face);
  FT_Done_FreeType(lib);
  return status;
}

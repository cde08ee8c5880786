// The glyph table of the formula layout: one entry per glyph key with its
// SVG text, style, baseline offset and advance, in units of a size-288 font.
// A table never changes once built; the shipped one is compiled in.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "base/geometry.h"

namespace quillo {

class Form {
 public:
  static constexpr float kDesignSize = 288;
  static constexpr float kBoxHeight = 330;

  std::string name;
  std::string text;
  std::string style;
  float size = kDesignSize;
  float versatz = 0;
  BoxPtr box;

  static Form gen(std::string name, std::string text, std::string style, float size, float versatz,
                  BoxPtr aBox);

  // The glyph box scaled by k and centred on the axis.
  BoxPtr getScaledBox(float k) const;
  float advance() const { return box->width(); }
};

class GlyphTable {
 public:
  // The table of the shipped fonts (resources/DATA_FONTS.txt, built into the
  // program), made on first use.
  static const GlyphTable& shipped();
  // A table of lines "name_text_style_versatz_width"; lines without five
  // fields are passed over, a later line wins for a key.
  static GlyphTable fromText(std::string_view text);

  // The glyph for a key (its name or its text), or none.
  const Form* getForm(std::string_view key) const;

 private:
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  void addLine(std::string_view line);

  std::unordered_map<std::string, Form, KeyHash, std::equal_to<>> forms_;
};

// The text of resources/DATA_FONTS.txt as it was when the program was built.
std::string_view shippedGlyphText();

}  // namespace quillo

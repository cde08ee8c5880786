// The glyph table of the formula layout: one entry per glyph key with its
// SVG text, style, baseline offset and advance, in units of a size-288 font.
#pragma once

#include <string>
#include <string_view>

#include "render/geometry.h"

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

  // Builds the table from the resource DATA_FONTS.txt; false when the
  // resource is missing. Lines without five fields are passed over.
  static bool initFonts();
  // The same from the text of such a resource (tests).
  static void initFontsFromText(std::string_view text);
  // The glyph for a key, or none. The first look-up before any table was
  // built loads the resource.
  static const Form* getForm(std::string_view key);

  // The glyph box scaled by k and centred on the axis.
  BoxPtr getScaledBox(float k) const;
  float advance() const { return box->width(); }
};

}  // namespace quillo

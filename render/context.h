// What drawing a formula or a page needs besides the term: the sizes, the
// texts of the language shown, the glyph table, the decimals and the unknown
// of the document drawn. The caller owns every part; nothing is global.
#pragma once

#include <cstdint>
#include <string>

#include "render/display.h"
#include "render/form.h"
#include "storage/texts.h"

namespace quillo {

struct RenderContext {
  const Display& display;
  const Texts& texts;
  // The document's unknown: y(x) of a function and the labels naming it.
  std::string unknown = "x";
  int32_t decimals = 2;
  // The member being typed in the input line, marked while there are no steps.
  int32_t selectedMember = -1;
  const GlyphTable& glyphs = GlyphTable::shipped();
};

}  // namespace quillo

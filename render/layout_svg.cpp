// The SVG of a placed formula: its glyphs and lines in drawing order.
#include "render/layout.h"
#include "render/svg.h"

namespace quillo {

void appendSvg(std::string& out, const FormulaLayout& layout) {
  for (const LayoutItem& item : layout.items) {
    const std::string& color = layout.colorOf(item.paint);
    switch (item.kind) {
      case LayoutItem::Kind::Glyph:
        SVG::appendGlyph(out, item.bracket, item.form->text, item.x, item.y, item.form->style,
                         item.size, color);
        break;
      case LayoutItem::Kind::Line:
        SVG::appendLine(out, item.x, item.y, item.x2, item.y2, color, item.stroke);
        break;
    }
  }
}

}  // namespace quillo

// Formula layout as a tree of boxes: a read-only term is measured into one
// box per node (its extent, size and bracket decisions), then placed (every
// glyph and line at its final position, in drawing order), then written as
// SVG. Nothing is stored on the term.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "render/context.h"
#include "render/form.h"

namespace quillo {

class Term;

// The colours a formula is drawn in: the given colour and highlight colour,
// and the grey and red of the calculation sequences.
enum class Paint : uint8_t { Color, High, Grey, Red };

// One element of the drawing: a glyph or a line.
struct LayoutItem {
  enum class Kind : uint8_t { Glyph, Line };
  Kind kind = Kind::Glyph;
  bool bracket = false;  // a glyph drawn in the formula family
  Paint paint = Paint::Color;
  int stroke = 1;  // a line's width
  double x = 0;    // a glyph's position, a line's start
  double y = 0;
  double x2 = 0;  // a line's end
  double y2 = 0;
  double size = 0;  // a glyph's font size
  const Form* form = nullptr;
};

// The corners of an extent; y grows downwards.
struct Corner {
  double x = 0;
  double y = 0;
};

struct LayoutBox {
  const Term* term = nullptr;
  // The extent, relative to the node's own start.
  Corner von;
  Corner nach;
  float size = 0;
  bool first = false;
  bool innerBrackets = false;
  bool outerBrackets = false;
  // Set when placed on a highlighted node and everything below it.
  bool highlight = false;
  // The start the node was placed at.
  Corner at;
  // The boxes of the node's operands are `children`, `children` + 1, ...
  uint32_t children = 0;
  // The node's glyphs and lines and those of its operands.
  uint32_t itemBegin = 0;
  uint32_t itemEnd = 0;

  float width() const { return static_cast<float>(nach.x - von.x); }
  float height() const { return static_cast<float>(nach.y - von.y); }
};

// What is drawn besides the term: colours and texts before and after it.
struct LayoutStyle {
  LayoutStyle() = default;
  LayoutStyle(std::string aColor, std::string aHighColor,
              std::optional<std::string> aPreText = std::nullopt, bool preSpace = false,
              std::optional<std::string> aPostText = std::nullopt)
      : color(std::move(aColor)),
        highColor(std::move(aHighColor)),
        preText(std::move(aPreText)),
        isPreSpace(preSpace),
        postText(std::move(aPostText)) {}

  std::string color = "#000000";
  std::string highColor = "#FF4826";
  std::optional<std::string> preText;
  // The pre text only reserves its space.
  bool isPreSpace = false;
  std::optional<std::string> postText;
};

class FormulaLayout {
 public:
  LayoutStyle style;
  std::vector<LayoutBox> boxes;   // the root first
  std::vector<LayoutItem> items;  // in drawing order, after placing

  const LayoutBox& root() const { return boxes.front(); }
  const LayoutBox& operand(const LayoutBox& box, int index) const {
    return boxes[box.children + static_cast<uint32_t>(index)];
  }
  const std::string& colorOf(Paint paint) const;
  // Side calculations: the grey and the red part, in the theme's colours.
  std::string grey = "#BBBBBB";
  std::string red = "#FF4826";
};

// Measures the term at `size`: every box gets its extent.
FormulaLayout measureFormula(const Term& term, float size, LayoutStyle style,
                             const RenderContext& ctx);
// Places the glyphs and lines of a measured layout with the term starting at
// `origin`, in the layout's style (whose colours may have changed since).
void placeFormula(FormulaLayout& layout, const Pkt& origin, const RenderContext& ctx);
// Both at once, starting at the origin.
FormulaLayout layoutFormula(const Term& term, float size, LayoutStyle style,
                            const RenderContext& ctx);
// The SVG elements of a placed layout.
void appendSvg(std::string& out, const FormulaLayout& layout);

// Offsets of a numerator, a denominator and an exponent from the start.
Pkt genZaehlerDelta(const LayoutBox& zaehler, const LayoutBox& nenner);
Pkt genNennerDelta(const LayoutBox& zaehler, const LayoutBox& nenner);
Pkt genExponentDelta(const LayoutBox& basis, const LayoutBox& exponent);

// The shown text of a number, without its sign: integers in full, decimals
// with `decimals` places but without trailing zeros, small values readable.
std::string genNumberText(const Term& number, int32_t decimals);

}  // namespace quillo

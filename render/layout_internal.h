// Constants and the walk shared by the formula layout files: one walk
// measures (boxes) and, given the boxes, places (glyphs and lines).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"
#include "render/context.h"
#include "render/layout.h"

namespace quillo::layout {

// Spacing in design units of a size-288 font.
inline constexpr float kSpaceOp = 52;
inline constexpr float kSpaceFunc = 32;
inline constexpr float kSpaceEqual = 87;
inline constexpr float kSpaceCalcBefore = 400;
inline constexpr float kSpaceListBefore = 52;
inline constexpr float kSpaceListAfter = 145;
inline constexpr float kSpaceSequence = 400;
// Nominal row height of a node at the design size.
inline constexpr double kRowHeight = 331;
// Exponents and indices.
inline constexpr float kSmallFactor = 0.75f;

// The code points of a text, each as its bytes.
inline std::vector<std::string_view> characters(std::string_view text) {
  std::vector<std::string_view> out;
  for (size_t i = 0; i < text.size();) {
    const size_t n = utf8::decodeAt(text, i).size;
    if (n == 0) break;
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

inline void addSpace(float units, Pkt& delta, float size) {
  delta.x += static_cast<double>(units) * size / Form::kDesignSize;
}

// One node being measured or placed: its box and its drawing position, which
// advances as its glyphs and operands are laid down.
struct Node {
  uint32_t index;
  const Term& term;
  Pkt delta;
  float size;
  bool highlight;
};

class Walker {
 public:
  Walker(FormulaLayout& layout, const RenderContext& ctx, bool placing)
      : layout_(layout), ctx_(ctx), placing_(placing) {}

  // The node at `delta`; the texts before and after it only at the root.
  void drawTerm(uint32_t index, const Term& term, const Pkt& delta, float size,
                const Term* superTerm, bool first, bool superHighlight, Paint color,
                const std::optional<std::string>* preText, bool isPreSpace,
                const std::optional<std::string>* postText);

 private:
  LayoutBox& box(const Node& n) { return layout_.boxes[n.index]; }
  LayoutBox& box(uint32_t index) { return layout_.boxes[index]; }
  const LayoutBox& operandBox(const Node& n, int i) {
    return layout_.boxes[box(n).children + static_cast<uint32_t>(i)];
  }
  void computeVerticalBox(Node& n);
  // One glyph at the node's position; useNormHeight off stretches it to the box.
  void computeDraw(Node& n, std::string_view glyph, bool useNormHeight, Paint color);
  // The node's operand i at `delta`, which advances by its width.
  void subComputeDraw(Node& n, int i, Pkt& delta, float size, bool first, Paint color);
  void drawLine(Node& n, const Pkt& von, const Pkt& bis, float width, const Pkt& delta,
                Paint color);

  void handleVariable(Node& n, Paint color);
  void handleNumber(Node& n, Paint color);
  void handleSum(Node& n, Paint color);
  void handleProduct(Node& n, Paint color);
  void handleFraction(Node& n, Paint color);
  void handlePower(Node& n, Paint color);
  void handleSqrt(Node& n, Paint color);
  void handleFunc(Node& n, Paint color);
  void handleFunction(Node& n, Paint color);
  void handleDerivation(Node& n, Paint color);
  void handleMeta(Node& n, Paint color);

  FormulaLayout& layout_;
  const RenderContext& ctx_;
  const bool placing_;
};

}  // namespace quillo::layout

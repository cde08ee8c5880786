// The recursive formula layout shared by the measuring and the placing walk:
// node set-up, vertical extent, glyph and operand placement, offsets.
#include "render/layout.h"

#include <algorithm>
#include <cmath>

#include "engine/term/term.h"
#include "render/layout_internal.h"

namespace quillo {

namespace {}  // namespace

// Items store only a Paint; the actual colour is looked up here, from the style or from the
// palette colours that measureFormula copied. The last return covers a value outside the
// enumeration.
const std::string& FormulaLayout::colorOf(Paint paint) const {
  switch (paint) {
    case Paint::Color:
      return style.color;
    case Paint::High:
      return style.highColor;
    case Paint::Grey:
      return grey;
    case Paint::Red:
      return red;
  }
  return style.color;
}

namespace layout {

// Both walks run through this one function. The measuring walk fills the box at `index`, operands
// first, and the placing walk reads those boxes and emits items. Since both take the same steps in
// the same order, the advances of n.delta agree; a step added for one walk alone would shift the
// drawing against its measured size.
void Walker::drawTerm(uint32_t index, const Term& term, const Pkt& delta, float size,
                      const Term* superTerm, bool first, bool superHighlight, Paint color,
                      const std::optional<std::string>* preText, bool isPreSpace,
                      const std::optional<std::string>* postText) {
  // A highlight is inherited: a highlighted term passes it down to its operands through
  // subComputeDraw.
  Node n{index, term, delta, size, term._highlight || superHighlight};
  if (!placing_) {
    LayoutBox& b = box(n);
    b.term = &term;
    b.size = size;
    b.first = first;
    computeVerticalBox(n);
    const Term::Brackets brackets = term.genBrackets(superTerm, first, false);
    // The box is fetched again because computeVerticalBox adds boxes, which can move the storage
    // and leave the earlier reference dangling.
    LayoutBox& measured = box(n);
    measured.innerBrackets = brackets.inner;
    measured.outerBrackets = brackets.outer;
  } else {
    LayoutBox& b = box(n);
    b.highlight = n.highlight;
    b.at = {delta.x, delta.y};
    // Together with itemEnd this marks the range of items the term emits, those of its operands
    // included.
    b.itemBegin = static_cast<uint32_t>(layout_.items.size());
  }
  const bool textsApply = !term.isEquation() && !term.isFunction();
  // With isPreSpace the text is not drawn but its advance is still added, which indents the
  // formula as if the text stood there. Equations and functions skip both texts here.
  if (preText && *preText && textsApply) {
    for (std::string_view c : characters(**preText)) {
      if (isPreSpace) {
        if (const Form* f = ctx_.glyphs.getForm(c))
          n.delta.x += f->advance() * size / Form::kDesignSize;
      } else {
        computeDraw(n, c, true, color);
      }
    }
  }
  // The brackets were decided while measuring and are only read back when placing. Outer ones
  // enclose the sign and inner ones follow it, as in "(-(...))".
  const bool outer = box(n).outerBrackets;
  const bool inner = box(n).innerBrackets;
  if (outer) computeDraw(n, "(", false, color);
  // A negative summand after the first gets no sign here; a first summand, or a term outside a
  // sum, does.
  if (term.isMinus() && !(superTerm && superTerm->isSum() && !first)) {
    computeDraw(n, "-", true, color);
    addSpace(kSpaceOp, n.delta, size);
  }
  if (inner) computeDraw(n, "(", false, color);
  switch (term._type) {
    case TermType::Integer:
    case TermType::Decimal:
      handleNumber(n, color);
      break;
    case TermType::Variable:
      handleVariable(n, color);
      break;
    case TermType::Sum:
      handleSum(n, color);
      break;
    case TermType::Product:
      handleProduct(n, color);
      break;
    case TermType::Fraction:
      handleFraction(n, color);
      break;
    case TermType::Power:
      handlePower(n, color);
      break;
    case TermType::Sqrt:
      handleSqrt(n, color);
      break;
    case TermType::Ln:
    case TermType::Lg:
    case TermType::Sin:
    case TermType::Cos:
    case TermType::Tan:
      handleFunc(n, color);
      break;
    case TermType::Derivation:
      handleDerivation(n, color);
      break;
    case TermType::Sequence:
    case TermType::Listing:
    case TermType::CalcSequence:
    case TermType::Equation:
      handleMeta(n, color);
      break;
    case TermType::Function:
      handleFunction(n, color);
      break;
    // These types draw no content of their own, though their box still has at least the normal row
    // height.
    case TermType::BracketOpen:
    case TermType::BracketClose:
    case TermType::System:
    case TermType::Expression:
    case TermType::Subtraction:
      break;
  }
  if (inner) computeDraw(n, ")", false, color);
  if (outer) computeDraw(n, ")", false, color);
  // Every prime: y'' and y' are different variables.
  if (!term.isFunction()) {
    for (int i = 0; i < term._derivation; ++i) computeDraw(n, "'", true, color);
  }
  if (postText && *postText && textsApply) {
    for (std::string_view c : characters(**postText)) computeDraw(n, c, true, color);
  }
  if (placing_) box(n).itemEnd = static_cast<uint32_t>(layout_.items.size());
}

// Sets the vertical extent before any glyph is drawn, because stretched brackets take their height
// from it. y grows downwards, so von.y is the top and nach.y the bottom, starting half a row
// either side of 0.
void Walker::computeVerticalBox(Node& n) {
  const Term& t = n.term;
  const double half = n.size * kRowHeight / (2 * Form::kDesignSize);
  {
    LayoutBox& b = box(n);
    b.von = {0, -half};
    b.nach = {0, half};
    b.children = static_cast<uint32_t>(layout_.boxes.size());
  }
  // The operands get one contiguous block, reserved before any of them is measured, so operand i
  // is always at children + i. A root at 0 with two operands has them at 1 and 2, and the boxes of
  // their own operands follow from 3.
  const uint32_t children = box(n).children;
  layout_.boxes.resize(layout_.boxes.size() + t._operands.size());
  const Pkt origin;
  for (int i = 0; i < t.opCount(); ++i) {
    const Term& o = *t.op(i);
    // Exponents and indices are measured at the size they are drawn at.
    const bool smaller = i > 0 ? t.isPower() : t.isVariable();
    const uint32_t at = children + static_cast<uint32_t>(i);
    drawTerm(at, o, origin, smaller ? n.size * kSmallFactor : n.size, &t, i == 0, false,
             Paint::Color, nullptr, false, nullptr);
    // Taken only after the recursive call, which may have moved the boxes.
    const LayoutBox& ob = box(at);
    LayoutBox& b = box(n);
    b.von.y = std::min(b.von.y, ob.von.y);
    b.nach.y = std::max(b.nach.y, ob.nach.y);
  }
  LayoutBox& b = box(n);
  // Powers and fractions shift their operands vertically, so the plain union from the loop is
  // replaced by the shifted edges: a power reaches from the top of the raised exponent to the
  // bottom of its basis.
  if (t.isPower() && t.opCount() >= 2) {
    const LayoutBox& basis = box(children);
    const LayoutBox& exponent = box(children + 1);
    const Pkt d = genExponentDelta(basis, exponent);
    b.von.y = exponent.von.y + d.y;
    b.nach.y = basis.nach.y;
  } else if (t.isFraction() && t.opCount() >= 2) {
    const LayoutBox& z = box(children);
    const LayoutBox& nn = box(children + 1);
    b.von.y = z.von.y + genZaehlerDelta(z, nn).y;
    b.nach.y = nn.nach.y + genNennerDelta(z, nn).y;
  }
}

// Draws one glyph at n.delta and moves n.delta on by its width. With useNormHeight it has the
// term's size; without, as for brackets, it is stretched to the height of the term's box.
void Walker::computeDraw(Node& n, std::string_view glyph, bool useNormHeight, Paint color) {
  const Form* f = ctx_.glyphs.getForm(glyph);
  if (!f) {
    // A name without a glyph of its own is spelt out; a lone unknown
    // character draws nothing.
    const std::vector<std::string_view> chars = characters(glyph);
    if (chars.size() > 1) {
      for (std::string_view c : chars) computeDraw(n, c, useNormHeight, color);
    }
    return;
  }
  LayoutBox& b = box(n);
  double g = n.size;
  double c = 0;
  if (!useNormHeight) {
    // A box of normal row height gives back the term's own size, one twice as high doubles it. The
    // glyph is centred on the box: edges at -30 and 10 give c = -10.
    g = b.height() * Form::kDesignSize / kRowHeight;
    c = (b.von.y + b.nach.y) / 2;
  }
  const double k = g / Form::kDesignSize;
  const double width = f->box->width() * k;
  if (!placing_) {
    const double half = f->box->height() / 2.0 * k;
    b.von.x = std::min(b.von.x, n.delta.x);
    b.von.y = std::min(b.von.y, n.delta.y + c - half);
    b.nach.x = std::max(b.nach.x, n.delta.x + width);
    b.nach.y = std::max(b.nach.y, n.delta.y + c + half);
  } else if (f->text != " ") {
    LayoutItem item;
    item.kind = LayoutItem::Kind::Glyph;
    item.bracket = glyph == "(" || glyph == ")";
    // A highlight overrides whatever paint was passed in.
    item.paint = n.highlight ? Paint::High : color;
    item.x = n.delta.x;
    item.y = c + n.delta.y + k * f->versatz;
    item.size = g;
    item.form = f;
    layout_.items.push_back(item);
  }
  n.delta.x += width;
}

// When measuring, the operand's box is already known relative to its own origin, so it is only
// shifted by delta and merged into the parent's. When placing, the operand is drawn there. The
// size must be the one computeVerticalBox measured it with, or the stored width used for the
// advance would not fit the glyphs.
void Walker::subComputeDraw(Node& n, int i, Pkt& delta, float size, bool first, Paint color) {
  const uint32_t at = box(n).children + static_cast<uint32_t>(i);
  if (!placing_) {
    const LayoutBox& o = box(at);
    LayoutBox& b = box(n);
    b.von.x = std::min(b.von.x, o.von.x + delta.x);
    b.von.y = std::min(b.von.y, o.von.y + delta.y);
    b.nach.x = std::max(b.nach.x, o.nach.x + delta.x);
    b.nach.y = std::max(b.nach.y, o.nach.y + delta.y);
  } else {
    drawTerm(at, *n.term.op(i), delta, size, &n.term, first, n.highlight, color, nullptr, false,
             nullptr);
  }
  delta.x += box(at).width();
}

void Walker::drawLine(Node& n, const Pkt& von, const Pkt& bis, float width, const Pkt& delta,
                      Paint color) {
  // Lines take no part in measuring, so they do not enlarge the box by themselves.
  if (!placing_) return;
  LayoutItem item;
  item.kind = LayoutItem::Kind::Line;
  item.paint = n.highlight ? Paint::High : color;
  // Rounded to whole units and at least 1: with width 1, size 20 gives 0.8 and so 1, and size 50
  // gives 2.
  item.stroke = std::max(1, static_cast<int>(width * 0.04 * n.size + 0.5));
  item.x = std::trunc(von.x + delta.x);
  item.y = std::trunc(von.y + delta.y);
  item.x2 = std::trunc(bis.x + delta.x);
  item.y2 = std::trunc(bis.y + delta.y);
  layout_.items.push_back(item);
}

}  // namespace layout

// Centres the numerator if it is the narrower part and puts its lower edge at y = 0. Widths 20 and
// 50 give x = 15, and a lower edge at 8 gives y = -8.
Pkt genZaehlerDelta(const LayoutBox& zaehler, const LayoutBox& nenner) {
  const double zw = zaehler.width();
  const double nw = nenner.width();
  return Pkt(0, zw < nw ? (nw - zw) / 2 : 0, -zaehler.nach.y, 0);
}

// The counterpart for the denominator, whose upper edge is put at y = 0: an upper edge at -12
// gives y = 12.
Pkt genNennerDelta(const LayoutBox& zaehler, const LayoutBox& nenner) {
  const double zw = zaehler.width();
  const double nw = nenner.width();
  return Pkt(0, nw < zw ? (zw - nw) / 2 : 0, -nenner.von.y, 0);
}

// The exponent is raised by a share of the basis's height above the middle, but far enough that
// its lower edge does not fall below y = 0. If the share gives -5 and the exponent reaches down to
// 7, the sum 2 is positive and d becomes -7.
Pkt genExponentDelta(const LayoutBox& basis, const LayoutBox& exponent) {
  double d = layout::kSmallFactor * basis.von.y;
  if (d + exponent.nach.y > 0) d = -exponent.nach.y;
  return Pkt(0, 0, d, 0);
}

// The boxes keep pointers to the term and its operands, so the term must stay alive and unchanged
// until placeFormula has run.
FormulaLayout measureFormula(const Term& term, float size, LayoutStyle style,
                             const RenderContext& ctx) {
  FormulaLayout layout;
  layout.style = std::move(style);
  layout.grey = ctx.display.palette().faint;
  layout.red = ctx.display.palette().heading;
  layout.boxes.reserve(64);
  // The root box must exist before the walk: drawTerm writes to index 0 and the operands are
  // appended behind it.
  layout.boxes.emplace_back();
  layout::Walker(layout, ctx, false)
      .drawTerm(0, term, Pkt(), size, nullptr, true, false, Paint::Color, &layout.style.preText,
                layout.style.isPreSpace, &layout.style.postText);
  return layout;
}

// Needs a layout from measureFormula. Old items are dropped first, so the same measured layout can
// be placed again at another origin without measuring anew.
void placeFormula(FormulaLayout& layout, const Pkt& origin, const RenderContext& ctx) {
  layout.items.clear();
  const LayoutBox& root = layout.root();
  layout::Walker(layout, ctx, true)
      .drawTerm(0, *root.term, origin, root.size, nullptr, true, false, Paint::Color,
                &layout.style.preText, layout.style.isPreSpace, &layout.style.postText);
}

// Measures and places at the origin in one go, for callers that do not need the size before
// choosing a position.
FormulaLayout layoutFormula(const Term& term, float size, LayoutStyle style,
                            const RenderContext& ctx) {
  FormulaLayout layout = measureFormula(term, size, std::move(style), ctx);
  placeFormula(layout, Pkt(), ctx);
  return layout;
}

}  // namespace quillo

// The recursive formula layout shared by the measuring and the drawing pass:
// node set-up, vertical extent, glyph and operand placement, offsets.
#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "engine/term/term.h"
#include "render/form.h"
#include "render/geometry.h"
#include "render/layout_internal.h"
#include "render/svg.h"

namespace quillo {

// Runs in two passes: without svg it measures, so each operand gets its extent in
// computeVerticalBox and glyphs then widen the box; with svg it draws with those boxes and
// brackets. The measuring pass must therefore come first, with the same size and texts, or
// positions and stretched brackets no longer fit. _delta is the pen position and moves right with
// each glyph and operand in both passes.
void Term::drawTerm(std::string* svg, const Pkt& delta, float size, Term* superTerm, bool first,
                    bool superHighlight, const std::string& color, const std::string& highColor,
                    const std::optional<std::string>& preText, bool isPreSpace,
                    const std::optional<std::string>& postText) {
  // Nobody else holds a node's position, so refilling it equals a copy.
  if (_delta) {
    *_delta = delta;
  } else {
    _delta = std::make_shared<Pkt>(delta);
  }
  _size = size;
  _superTerm = superTerm;
  _first = first;
  _highlight = _highlight || superHighlight;
  // The box must exist before the first glyph: computeDraw extends it, and stretched brackets take
  // their size from its height.
  if (!svg) {
    computeVerticalBox(color, highColor);
    genBrackets(false);
  }
  const bool textsApply = !isEquation() && !isFunction();
  if (preText && textsApply) {
    for (std::string_view c : layout::characters(*preText)) {
      if (isPreSpace) {
        // Reserved space moves the pen by the scaled advance and draws nothing; a character
        // without a form reserves nothing.
        if (const Form* f = Form::getForm(c)) _delta->x += f->advance() * size / Form::kDesignSize;
      } else {
        computeDraw(c, svg, true, color, highColor);
      }
    }
  }
  // Outer brackets enclose the minus sign, as in (-x), while inner ones follow it, as in -(x).
  if (_outerBrackets) computeDraw("(", svg, false, color, highColor);
  // Inside a sum the parent draws the sign before each operand but the first, so drawing it here
  // too would double it: in a - b the minus belongs to the sum.
  if (isMinus() && !(superTerm && superTerm->isSum() && !first)) {
    computeDraw("-", svg, true, color, highColor);
    addSpace(layout::kSpaceOp, *_delta, size);
  }
  if (_innerBrackets) computeDraw("(", svg, false, color, highColor);
  switch (_type) {
    case TermType::Integer:
    case TermType::Decimal:
      handleNumber(svg, color, highColor);
      break;
    case TermType::Variable:
      handleVariable(svg, color, highColor);
      break;
    case TermType::Sum:
      handleSum(svg, color, highColor);
      break;
    case TermType::Product:
      handleProduct(svg, color, highColor);
      break;
    case TermType::Fraction:
      handleFraction(svg, color, highColor);
      break;
    case TermType::Power:
      handlePower(svg, color, highColor);
      break;
    case TermType::Sqrt:
      handleSqrt(svg, color, highColor);
      break;
    case TermType::Ln:
    case TermType::Lg:
    case TermType::Sin:
    case TermType::Cos:
    case TermType::Tan:
      handleFunc(svg, color, highColor);
      break;
    case TermType::Derivation:
      handleDerivation(svg, color, highColor);
      break;
    case TermType::Sequence:
    case TermType::Listing:
    case TermType::CalcSequence:
    case TermType::Equation:
      handleMeta(svg, color, highColor);
      break;
    case TermType::Function:
      handleFunction(svg, color, highColor);
      break;
    // These types add no content here, but a sign, brackets and texts around them are still drawn.
    case TermType::BracketOpen:
    case TermType::BracketClose:
    case TermType::System:
    case TermType::Expression:
    case TermType::Subtraction:
      break;
  }
  if (_innerBrackets) computeDraw(")", svg, false, color, highColor);
  if (_outerBrackets) computeDraw(")", svg, false, color, highColor);
  // A function places its primes itself, right after its y, so it is left out here.
  if (!isFunction() && _derivation >= 1) computeDraw("'", svg, true, color, highColor);
  if (postText && textsApply) {
    for (std::string_view c : layout::characters(*postText)) {
      computeDraw(c, svg, true, color, highColor);
    }
  }
}

// Starts from one nominal row centred on y = 0, which at the design size reaches from -165.5 to
// 165.5, and grows it by the operands. The width stays zero until drawTerm lays down glyphs and
// operands.
void Term::computeVerticalBox(const std::string& color, const std::string& highColor) {
  const double half = _size * layout::kRowHeight / (2 * Form::kDesignSize);
  _box = Box::gen(Pkt(0, 0, -half, 0), Pkt(0, 0, half, 0));
  const Pkt origin;
  for (int i = 0; i < opCount(); ++i) {
    Term& o = *op(i);
    // Exponents and indices are measured at the size they are drawn at.
    const bool smaller = i > 0 ? isPower() : isVariable();
    // Each operand is measured from the origin, so its box is relative to its own start and can be
    // moved to any position later.
    o.drawTerm(nullptr, origin, smaller ? _size * layout::kSmallFactor : _size, this, i == 0, false,
               color, highColor, std::nullopt, false, std::nullopt);
    _box->von->y = std::min(_box->von->y, o._box->von->y);
    _box->nach->y = std::max(_box->nach->y, o._box->nach->y);
  }
  // The loop treats the operands as if they stood in the same row. Powers and fractions shift
  // theirs, so top and bottom are set again with the same offsets that place them.
  if (isPower() && opCount() >= 2) {
    const Pkt d = genExponentDelta(*basis()->_box, *exponent()->_box);
    _box->von->y = exponent()->_box->von->y + d.y;
    _box->nach->y = basis()->_box->nach->y;
  } else if (isFraction() && opCount() >= 2) {
    // The numerator ends and the denominator begins at y = 0, where the bar runs. Two plain rows
    // at the design size give -331 to 331.
    const Box& z = *zaehler()->_box;
    const Box& n = *nenner()->_box;
    _box->von->y = z.von->y + genZaehlerDelta(z, n).y;
    _box->nach->y = n.nach->y + genNennerDelta(z, n).y;
  }
}

void Term::computeDraw(std::string_view glyph, std::string* svg, bool useNormHeight,
                       const std::string& color, const std::string& highColor) {
  const Form* f = Form::getForm(glyph);
  if (!f) {
    // A name without a glyph of its own is spelt out; a lone unknown
    // character draws nothing.
    const std::vector<std::string_view> chars = layout::characters(glyph);
    // Only texts of two or more characters are split, so the recursion ends at single characters.
    if (chars.size() > 1) {
      for (std::string_view c : chars) computeDraw(c, svg, useNormHeight, color, highColor);
    }
    return;
  }
  double g = _size;
  double c = 0;
  if (!useNormHeight) {
    // Scales the glyph so that its nominal row fills the box: a box 662 high gives twice the
    // design size. The glyph is then centred on the box, which need not be centred on y = 0.
    g = _box->height() * Form::kDesignSize / layout::kRowHeight;
    c = (_box->von->y + _box->nach->y) / 2;
  }
  const double k = g / Form::kDesignSize;
  const double width = f->box->width() * k;
  if (!svg) {
    const double half = f->box->height() / 2.0 * k;
    Box& b = *_box;
    b.von->x = std::min(b.von->x, _delta->x);
    b.von->y = std::min(b.von->y, _delta->y + c - half);
    b.nach->x = std::max(b.nach->x, _delta->x + width);
    b.nach->y = std::max(b.nach->y, _delta->y + c + half);
  } else if (f->text != " ") {
    SVG::appendGlyph(*svg, glyph == "(" || glyph == ")", f->text, _delta->x,
                     c + _delta->y + k * f->versatz, f->style, g, _highlight ? highColor : color);
  }
  _delta->x += width;
}

void Term::subComputeDraw(std::string* svg, Pkt& delta, float size, Term* superTerm, bool first,
                          const std::string& color, const std::string& highColor) {
  // The operand was already measured by computeVerticalBox, so the parent just takes in its box at
  // this position. When drawing, the operand is walked again and inherits the parent's highlight.
  if (!svg) {
    superTerm->_box->expandScreenCoordinatesBy(*_box, delta);
  } else {
    drawTerm(svg, delta, size, superTerm, first, superTerm->_highlight, color, highColor,
             std::nullopt, false, std::nullopt);
  }
  // drawTerm moves only the operand's own pen, so the caller's position is advanced here, by the
  // same width in both passes.
  delta.x += _box->width();
}

void Term::addSpace(float units, Pkt& delta, float size) {
  delta.x += static_cast<double>(units) * size / Form::kDesignSize;
}

// Centres the numerator if it is the narrower one, and puts its lower edge on the bar: widths of
// 100 and 160 shift it by 30.
Pkt Term::genZaehlerDelta(const Box& zaehlerBox, const Box& nennerBox) {
  const double zw = zaehlerBox.width();
  const double nw = nennerBox.width();
  return Pkt(0, zw < nw ? (nw - zw) / 2 : 0, -zaehlerBox.nach->y, 0);
}

// The counterpart of genZaehlerDelta: the upper edge goes on the bar, and at most one of the two
// gets a horizontal shift.
Pkt Term::genNennerDelta(const Box& zaehlerBox, const Box& nennerBox) {
  const double zw = zaehlerBox.width();
  const double nw = nennerBox.width();
  return Pkt(0, nw < zw ? (zw - nw) / 2 : 0, -nennerBox.von->y, 0);
}

// Raises the exponent by three quarters of the basis's height above the middle line, or further if
// its lower edge would fall below that line. A basis reaching up to -165.5 gives -124.125; an
// exponent reaching down to 200 is raised by 200 instead.
Pkt Term::genExponentDelta(const Box& basisBox, const Box& exponentBox) {
  double d = layout::kSmallFactor * basisBox.von->y;
  if (d + exponentBox.nach->y > 0) d = -exponentBox.nach->y;
  return Pkt(0, 0, d, 0);
}

// Follows the first operand down through products and powers, so 2x counts but the sum 2 + x does
// not.
bool Term::startsWithNumber() const {
  if (isNumber()) return true;
  if ((isProduct() || isPower()) && !isEmpty()) return first()->startsWithNumber();
  return false;
}

// Gives 0 for a term that has not been measured or whose box is empty.
float Term::getWidth() const {
  return _box && !_box->isEmpty() ? _box->width() : 0.0f;
}

float Term::getHeight() const {
  return _box && !_box->isEmpty() ? _box->height() : 0.0f;
}

// Lines leave the box untouched while measuring, so the caller must make room for them. The stroke
// scales with the font size, is rounded and is at least 1: at size 40, width 1 gives 1.6 and so 2.
void Term::drawLine(std::string* svg, const Pkt& von, const Pkt& bis, float width, const Pkt& delta,
                    bool highlight, const std::string& color, const std::string& highColor) {
  if (!svg) return;
  const int stroke = std::max(1, static_cast<int>(width * 0.04 * _size + 0.5));
  SVG::appendLine(*svg, std::trunc(von.x + delta.x), std::trunc(von.y + delta.y),
                  std::trunc(bis.x + delta.x), std::trunc(bis.y + delta.y),
                  highlight ? highColor : color, stroke);
}

}  // namespace quillo

// Placement of each node type's glyphs and operands, shared by both passes.
#include <algorithm>

#include "app/world.h"
#include "engine/term/term.h"
#include "render/geometry.h"
#include "render/layout_internal.h"

namespace quillo {

using layout::kSmallFactor;
using layout::kSpaceOp;

void Term::handleNumber(std::string* svg, const std::string& color, const std::string& highColor) {
  const std::string text = genNumberText();
  for (char c : text) computeDraw(std::string_view(&c, 1), svg, true, color, highColor);
}

void Term::handleVariable(std::string* svg, const std::string& color,
                          const std::string& highColor) {
  computeDraw(_variable, svg, true, color, highColor);
  if (isEmpty()) return;
  Term& index = *first();
  Pkt at(0, _delta->x, _delta->y + 0.5 * _size, 0);
  index.subComputeDraw(svg, at, _size * kSmallFactor, this, true, color, highColor);
  _delta->x += index._box->width();
}

void Term::handleSum(std::string* svg, const std::string& color, const std::string& highColor) {
  for (int i = 0; i < opCount(); ++i) {
    Term& o = *op(i);
    if (i > 0) {
      addSpace(kSpaceOp, *_delta, _size);
      computeDraw(o.isPlus() ? "+" : "-", svg, true, color, highColor);
      addSpace(kSpaceOp, *_delta, _size);
    }
    o.subComputeDraw(svg, *_delta, _size, this, i == 0, color, highColor);
  }
}

void Term::handleProduct(std::string* svg, const std::string& color, const std::string& highColor) {
  for (int i = 0; i < opCount(); ++i) {
    Term& o = *op(i);
    if (i > 0) {
      addSpace(kSpaceOp, *_delta, _size);
      if (o.isMinus() || o.startsWithNumber() || op(i - 1)->isFraction() || o.isFraction()) {
        computeDraw("\u2219", svg, true, color, highColor);
        addSpace(kSpaceOp, *_delta, _size);
      }
    }
    o.subComputeDraw(svg, *_delta, _size, this, i == 0, color, highColor);
  }
}

void Term::handleFraction(std::string* svg, const std::string& color,
                          const std::string& highColor) {
  if (opCount() < 2) return;
  Term& z = *zaehler();
  Term& n = *nenner();
  Pkt zd = genZaehlerDelta(*z._box, *n._box);
  zd.addPkt(*_delta);
  Pkt nd = genNennerDelta(*z._box, *n._box);
  nd.addPkt(*_delta);
  z.subComputeDraw(svg, zd, _size, this, false, color, highColor);
  n.subComputeDraw(svg, nd, _size, this, false, color, highColor);
  const double bar = std::max(z._box->nach->x, n._box->nach->x);
  drawLine(svg, Pkt(), Pkt(0, bar, 0, 0), 1, *_delta, _highlight, color, highColor);
  _delta->x += std::max(z._box->width(), n._box->width());
}

void Term::handlePower(std::string* svg, const std::string& color, const std::string& highColor) {
  if (opCount() < 2) return;
  Term& b = *basis();
  Term& e = *exponent();
  b.subComputeDraw(svg, *_delta, _size, this, false, color, highColor);
  Pkt ed = genExponentDelta(*b._box, *e._box);
  ed.addPkt(*_delta);
  e.subComputeDraw(svg, ed, _size * kSmallFactor, this, false, color, highColor);
  _delta->x += e._box->width();
}

void Term::handleSqrt(std::string* svg, const std::string& color, const std::string& highColor) {
  if (isEmpty()) return;
  Term& r = *first();
  const double h = r._box->height() / 100.0;
  const double t = r._box->von->y;
  const double w = r._box->width();
  const Pkt& p = *_delta;
  drawLine(svg, Pkt(0, 0, t + 35 * h, 0), Pkt(0, 15 * h, t + 35 * h, 0), 1, p, _highlight, color,
           highColor);
  drawLine(svg, Pkt(0, 15 * h, t + 35 * h, 0), Pkt(0, 30 * h, t + 90 * h, 0), 2, p, _highlight,
           color, highColor);
  drawLine(svg, Pkt(0, 30 * h, t + 90 * h, 0), Pkt(0, 40 * h, t + 4 * h, 0), 1, p, _highlight,
           color, highColor);
  drawLine(svg, Pkt(0, 40 * h, t + 4 * h, 0), Pkt(0, 55 * h + w, t + 4 * h, 0), 1, p, _highlight,
           color, highColor);
  _delta->x += 55 * h;
  r.subComputeDraw(svg, *_delta, _size, this, true, color, highColor);
}

void Term::handleFunc(std::string* svg, const std::string& color, const std::string& highColor) {
  std::string_view name = "ln";
  if (isLg()) name = "lg";
  if (isSin()) name = "sin";
  if (isCos()) name = "cos";
  if (isTan()) name = "tan";
  computeDraw(name, svg, true, color, highColor);
  addSpace(layout::kSpaceFunc, *_delta, _size);
  computeDraw("(", svg, false, color, highColor);
  if (!isEmpty()) first()->subComputeDraw(svg, *_delta, _size, this, true, color, highColor);
  computeDraw(")", svg, false, color, highColor);
}

void Term::handleFunction(std::string* svg, const std::string& color,
                          const std::string& highColor) {
  computeDraw("y", svg, true, color, highColor);
  for (int i = 0; i < _derivation; ++i) computeDraw("'", svg, true, color, highColor);
  addSpace(layout::kSpaceFunc, *_delta, _size);
  if (_variable != "y") {
    computeDraw("(", svg, true, color, highColor);
    computeDraw(World::getUnknown(), svg, true, color, highColor);
    computeDraw(")", svg, true, color, highColor);
  }
  addSpace(layout::kSpaceEqual, *_delta, _size);
  computeDraw("=", svg, true, color, highColor);
  addSpace(layout::kSpaceEqual, *_delta, _size);
  if (!isEmpty()) first()->subComputeDraw(svg, *_delta, _size, this, true, color, highColor);
}

void Term::handleDerivation(std::string* svg, const std::string& color,
                            const std::string& highColor) {
  if (!isEmpty()) first()->subComputeDraw(svg, *_delta, _size, this, true, color, highColor);
  computeDraw("'", svg, true, color, highColor);
}

void Term::handleMeta(std::string* svg, const std::string& color, const std::string& highColor) {
  static const std::string kGrey = "#BBBBBB";
  static const std::string kRed = "#FF4826";
  const bool calc = isCalcSequence();
  std::string_view sep = "=";
  float before = layout::kSpaceEqual;
  float after = layout::kSpaceEqual;
  if (calc) before = layout::kSpaceCalcBefore;
  if (isListing()) {
    sep = ",";
    before = layout::kSpaceListBefore;
    after = layout::kSpaceListAfter;
  }
  if (isSequence()) {
    sep = "\u2794";
    before = after = layout::kSpaceSequence;
  }
  bool drawn = false;
  for (int i = 0; i < opCount(); ++i) {
    Term& o = *op(i);
    if (calc && o.isWildcard()) continue;
    if (drawn) {
      addSpace(before, *_delta, _size);
      computeDraw(sep, svg, true, calc ? kGrey : color, highColor);
      addSpace(after, *_delta, _size);
    }
    const std::string& c = !calc ? color : i == 1 ? kGrey : i == 2 ? kRed : color;
    o.subComputeDraw(svg, *_delta, _size, this, true, c, highColor);
    drawn = true;
  }
}

}  // namespace quillo

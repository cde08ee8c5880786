// Placement of each node type's glyphs and operands, shared by both walks.
#include <algorithm>

#include "engine/term/term.h"
#include "render/layout_internal.h"

namespace quillo::layout {

namespace {

// Decides in handleProduct whether a factor needs a dot before it. Only the leading operand of
// products and powers is followed, and the empty check keeps first() from being asked for an
// operand that is not there.
bool startsWithNumber(const Term& t) {
  if (t.isNumber()) return true;
  if ((t.isProduct() || t.isPower()) && !t.isEmpty()) return startsWithNumber(*t.first());
  return false;
}

}  // namespace

// The text carries no sign. It can be split into bytes because digits and the decimal point are
// one byte each.
void Walker::handleNumber(Node& n, Paint color) {
  const std::string text = genNumberText(n.term, ctx_.decimals);
  for (char c : text) computeDraw(n, std::string_view(&c, 1), true, color);
}

void Walker::handleVariable(Node& n, Paint color) {
  computeDraw(n, n.term._variable, true, color);
  if (n.term.isEmpty()) return;
  // The index gets a position of its own, half a font size lower. subComputeDraw advances that
  // copy, so the node's position is moved separately afterwards. At size 40 the index sits 20
  // lower and is drawn at size 30.
  Pkt at(0, n.delta.x, n.delta.y + 0.5 * n.size, 0);
  subComputeDraw(n, 0, at, n.size * kSmallFactor, true, color);
  n.delta.x += operandBox(n, 0).width();
}

void Walker::handleSum(Node& n, Paint color) {
  for (int i = 0; i < n.term.opCount(); ++i) {
    const Term& o = *n.term.op(i);
    if (i > 0) {
      addSpace(kSpaceOp, n.delta, n.size);
      // The sign of every later operand is drawn here as the operator; the first operand is told
      // that it is first and has to show its own minus.
      computeDraw(n, o.isPlus() ? "+" : "-", true, color);
      addSpace(kSpaceOp, n.delta, n.size);
    }
    subComputeDraw(n, i, n.delta, n.size, i == 0, color);
  }
}

void Walker::handleProduct(Node& n, Paint color) {
  const Term& t = n.term;
  for (int i = 0; i < t.opCount(); ++i) {
    const Term& o = *t.op(i);
    if (i > 0) {
      addSpace(kSpaceOp, n.delta, n.size);
      // A dot separates factors that would be misread side by side: 2 and 3 would look like 23,
      // and a fraction would run into its neighbour. For 2 and x the space alone is enough.
      if (o.isMinus() || startsWithNumber(o) || t.op(i - 1)->isFraction() || o.isFraction()) {
        computeDraw(n, "\u2219", true, color);
        addSpace(kSpaceOp, n.delta, n.size);
      }
    }
    subComputeDraw(n, i, n.delta, n.size, i == 0, color);
  }
}

void Walker::handleFraction(Node& n, Paint color) {
  if (n.term.opCount() < 2) return;
  // Both references point into the layout's box vector, so nothing called while they are in use
  // may add boxes.
  const LayoutBox& z = operandBox(n, 0);
  const LayoutBox& nn = operandBox(n, 1);
  // Numerator and denominator start from the same point, so each gets its own position; the node
  // moves on only at the end, by the wider of the two.
  Pkt zd = genZaehlerDelta(z, nn);
  zd.addPkt(n.delta);
  Pkt nd = genNennerDelta(z, nn);
  nd.addPkt(n.delta);
  subComputeDraw(n, 0, zd, n.size, false, color);
  subComputeDraw(n, 1, nd, n.size, false, color);
  const double bar = std::max(z.nach.x, nn.nach.x);
  drawLine(n, Pkt(), Pkt(0, bar, 0, 0), 1, n.delta, color);
  n.delta.x += std::max(z.width(), nn.width());
}

void Walker::handlePower(Node& n, Paint color) {
  if (n.term.opCount() < 2) return;
  subComputeDraw(n, 0, n.delta, n.size, false, color);
  // The basis has already advanced the node, so the exponent's offset counts from the right edge
  // of the basis.
  Pkt ed = genExponentDelta(operandBox(n, 0), operandBox(n, 1));
  ed.addPkt(n.delta);
  subComputeDraw(n, 1, ed, n.size * kSmallFactor, false, color);
  n.delta.x += operandBox(n, 1).width();
}

void Walker::handleSqrt(Node& n, Paint color) {
  if (n.term.isEmpty()) return;
  const LayoutBox& r = operandBox(n, 0);
  // The root sign is laid out in hundredths of the radicand's height. At height 200 the hook
  // starts 70 below the top, falls to 180, rises to 8 and runs on as the bar over the radicand.
  const double h = r.height() / 100.0;
  const double t = r.von.y;
  const double w = r.width();
  const Pkt p = n.delta;
  drawLine(n, Pkt(0, 0, t + 35 * h, 0), Pkt(0, 15 * h, t + 35 * h, 0), 1, p, color);
  drawLine(n, Pkt(0, 15 * h, t + 35 * h, 0), Pkt(0, 30 * h, t + 90 * h, 0), 2, p, color);
  drawLine(n, Pkt(0, 30 * h, t + 90 * h, 0), Pkt(0, 40 * h, t + 4 * h, 0), 1, p, color);
  drawLine(n, Pkt(0, 40 * h, t + 4 * h, 0), Pkt(0, 55 * h + w, t + 4 * h, 0), 1, p, color);
  // The rising stroke ends at 40 hundredths, so the radicand keeps a gap of 15 before it.
  n.delta.x += 55 * h;
  subComputeDraw(n, 0, n.delta, n.size, true, color);
}

void Walker::handleFunc(Node& n, Paint color) {
  const Term& t = n.term;
  std::string_view name = "ln";
  if (t.isLg()) name = "lg";
  if (t.isSin()) name = "sin";
  if (t.isCos()) name = "cos";
  if (t.isTan()) name = "tan";
  computeDraw(n, name, true, color);
  addSpace(kSpaceFunc, n.delta, n.size);
  // The brackets belong to the function and are stretched to the node's height; they are drawn
  // even without an argument.
  computeDraw(n, "(", false, color);
  if (!t.isEmpty()) subComputeDraw(n, 0, n.delta, n.size, true, color);
  computeDraw(n, ")", false, color);
}

void Walker::handleFunction(Node& n, Paint color) {
  const Term& t = n.term;
  computeDraw(n, "y", true, color);
  for (int i = 0; i < t._derivation; ++i) computeDraw(n, "'", true, color);
  addSpace(kSpaceFunc, n.delta, n.size);
  // The drawn name is y in either case; _variable only decides whether the argument follows. With
  // two derivations and the unknown x this gives y''(x) = and otherwise y'' =.
  if (t._variable != "y") {
    computeDraw(n, "(", true, color);
    computeDraw(n, ctx_.unknown, true, color);
    computeDraw(n, ")", true, color);
  }
  addSpace(kSpaceEqual, n.delta, n.size);
  computeDraw(n, "=", true, color);
  addSpace(kSpaceEqual, n.delta, n.size);
  if (!t.isEmpty()) subComputeDraw(n, 0, n.delta, n.size, true, color);
}

void Walker::handleDerivation(Node& n, Paint color) {
  if (!n.term.isEmpty()) subComputeDraw(n, 0, n.delta, n.size, true, color);
  computeDraw(n, "'", true, color);
}

// The types differ only in separator, spacing and colour; an equation keeps the defaults set
// first.
void Walker::handleMeta(Node& n, Paint color) {
  const Term& t = n.term;
  const bool calc = t.isCalcSequence();
  std::string_view sep = "=";
  float before = kSpaceEqual;
  float after = kSpaceEqual;
  if (calc) before = kSpaceCalcBefore;
  if (t.isListing()) {
    sep = ",";
    before = kSpaceListBefore;
    after = kSpaceListAfter;
  }
  if (t.isSequence()) {
    sep = "\u2794";
    before = after = kSpaceSequence;
  }
  bool drawn = false;
  for (int i = 0; i < t.opCount(); ++i) {
    const Term& o = *t.op(i);
    // Skipped members get no separator, which is why drawn is tracked instead of testing i. If the
    // first member is a wildcard, the line begins with the second and without a leading sign.
    if (calc && o.isWildcard()) continue;
    if (drawn) {
      addSpace(before, n.delta, n.size);
      computeDraw(n, sep, true, calc ? Paint::Grey : color);
      addSpace(after, n.delta, n.size);
    }
    // The colour follows the member's index, skipped ones included: in a calculation sequence the
    // second is grey and the third red.
    const Paint c = !calc ? color : i == 1 ? Paint::Grey : i == 2 ? Paint::Red : color;
    subComputeDraw(n, i, n.delta, n.size, true, c);
    drawn = true;
  }
}

}  // namespace quillo::layout

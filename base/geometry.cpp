// Points and boxes: construction, in-place arithmetic and log texts.
#include "base/geometry.h"

#include <algorithm>
#include <cstdio>

namespace quillo {

PktPtr Pkt::gen(int32_t types, double x, double y) {
  return std::make_shared<Pkt>(types, x, y, 0.0);
}

PktPtr Pkt::gen(double x, double y) {
  return std::make_shared<Pkt>(0, x, y, 0.0);
}

PktPtr Pkt::gen(int32_t types, double x, double y, double yD1) {
  return std::make_shared<Pkt>(types, x, y, yD1);
}

PktPtr Pkt::gen(double x, double y, double yD1) {
  return std::make_shared<Pkt>(0, x, y, yD1);
}

// Moves the coordinates only; the type flags and the slope yD1 stay as they were.
void Pkt::addPkt(const Pkt& p) {
  x += p.x;
  y += p.y;
}

void Pkt::subPkt(const Pkt& p) {
  x -= p.x;
  y -= p.y;
}

PktPtr Pkt::copyPkt() const {
  return std::make_shared<Pkt>(types, x, y, yD1);
}

void Pkt::addPktTypes(int32_t t) {
  types |= t;
}

void Pkt::delPktType(int32_t t) {
  // The test keeps the subtraction from borrowing out of other flags: taking 1 from types 4 would
  // leave 3.
  if ((types & t) != 0) types -= t;
}

std::string Pkt::description() const {
  std::string s;
  if (isPktType(kSample)) s += "        ";
  if (isPktType(kAsympt)) s += "asympt ";
  if (isPktType(kStart)) s += "start  ";
  if (isPktType(kEnd)) s += "end    ";
  if (isPktType(kOver)) s += "over   ";
  if (isPktType(kYAxis)) s += "yAxsis ";
  if (isPktType(kRoot)) s += "root   ";
  // A point flagged both kMax and kMin gets one shared label instead of two.
  if (isPktType(kMax) && isPktType(kMin)) {
    s += "extrem ";
  } else {
    if (isPktType(kMax)) s += "max    ";
    if (isPktType(kMin)) s += "min    ";
  }
  if (isPktType(kInflex)) s += "inflex ";
  if (isPktType(kInters)) s += "inters ";
  char buf[96];
  // Points flagged kOver or kAsympt are logged without y. snprintf cuts very large numbers off at
  // the buffer's end.
  if (isPktOk()) {
    std::snprintf(buf, sizeof buf, "%f | %f", x, y);
  } else {
    std::snprintf(buf, sizeof buf, "%f", x);
  }
  return s + buf;
}

BoxPtr Box::gen(const Pkt& a, const Pkt& b) {
  return std::make_shared<Box>(Pkt::gen(a.x, a.y), Pkt::gen(b.x, b.y));
}

// Not empty, unlike genEmpty: both corners exist, so a box grown from here by pktToBox keeps the
// origin inside.
BoxPtr Box::gen0() {
  return std::make_shared<Box>(Pkt::gen(0.0, 0.0), Pkt::gen(0.0, 0.0));
}

BoxPtr Box::genEmpty() {
  return std::make_shared<Box>();
}

BoxPtr Box::copyBox() const {
  if (isEmpty()) return genEmpty();
  // Corners are mutable and shared by pointer, so they are copied too; otherwise moving the copy
  // would move the original.
  return std::make_shared<Box>(von->copyPkt(), nach->copyPkt());
}

void Box::pktToBox(const Pkt& p) {
  // A point without a usable y counts as lying on y = 0.
  const double y = p.isPktOk() ? p.y : 0.0;
  if (isEmpty()) {
    // Two separate points, since later growth moves each corner alone: (2, 3) then (1, 5) gives
    // von (1, 3), nach (2, 5).
    von = Pkt::gen(p.x, y);
    nach = Pkt::gen(p.x, y);
    return;
  }
  expandWorldCoordinatesBy(Pkt(0, p.x, y, 0));
}

// Needs both corners; pktToBox handles the empty box before calling this.
void Box::expandWorldCoordinatesBy(const Pkt& p) {
  von->x = std::min(von->x, p.x);
  von->y = std::min(von->y, p.y);
  nach->x = std::max(nach->x, p.x);
  nach->y = std::max(nach->y, p.y);
}

void Box::expandScreenCoordinatesBy(const Box& b, const Pkt& d) {
  expandScreenCoordinatesBy(b, d.x, d.y);
}

void Box::expandScreenCoordinatesBy(const Box& b, double dx, double dy) {
  von->x = std::min(von->x, b.von->x + dx);
  von->y = std::min(von->y, b.von->y + dy);
  nach->x = std::max(nach->x, b.nach->x + dx);
  nach->y = std::max(nach->y, b.nach->y + dy);
}

void Box::expandByBoxVertical(const Box& b) {
  von->x = std::min(von->x, b.von->x);
  von->y = std::min(von->y, b.von->y);
  nach->x = std::max(nach->x, b.nach->x);
  nach->y = std::max(nach->y, b.nach->y);
}

// Stacks b below or above by size alone, ignoring its position: (0, 0)-(10, 5) plus a box 12 wide
// and 4 high becomes (0, 0)-(12, 9).
void Box::addVerticalBox(const Box& b) {
  nach->x = std::max(nach->x, static_cast<double>(b.width()));
  nach->y += b.height();
}

// Shifts the corner objects in place, so whoever shares them sees the move.
void Box::translateBox(const Pkt& p) {
  von->addPkt(p);
  nach->addPkt(p);
}

// Swaps the y values into new points: (1, 2)-(4, 6) becomes (1, 6)-(4, 2), whose height() is -4.
BoxPtr Box::getScreenBox() const {
  return std::make_shared<Box>(Pkt::gen(von->x, nach->y), Pkt::gen(nach->x, von->y));
}

std::string Box::description() const {
  // Checks each corner by itself, so empty and half-built boxes can be logged.
  const std::string a = von ? von->description() : std::string("(none)");
  const std::string b = nach ? nach->description() : std::string("(none)");
  return "[von: " + a + " | nach: " + b + "]";
}

}  // namespace quillo

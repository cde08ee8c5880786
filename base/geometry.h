// Points and boxes: the mutable coordinates of the formula layout and the
// curve points of the function analysis, shared by reference.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace quillo {

class Pkt;
class Box;
using PktPtr = std::shared_ptr<Pkt>;
using BoxPtr = std::shared_ptr<Box>;

class Pkt {
 public:
  // Point-type flags.
  static constexpr int32_t kSample = 1;
  static constexpr int32_t kStart = 2;
  static constexpr int32_t kEnd = 4;
  static constexpr int32_t kOver = 16;
  static constexpr int32_t kYAxis = 32;
  static constexpr int32_t kAsympt = 64;
  static constexpr int32_t kRoot = 128;
  static constexpr int32_t kMax = 256;
  static constexpr int32_t kMin = 512;
  static constexpr int32_t kInflex = 1024;
  static constexpr int32_t kInters = 2048;

  int32_t types = 0;
  double x = 0;
  double y = 0;
  double yD1 = 0;

  Pkt() = default;
  Pkt(int32_t t, double px, double py, double slope) : types(t), x(px), y(py), yD1(slope) {}

  static PktPtr gen(int32_t types, double x, double y);
  static PktPtr gen(double x, double y);
  static PktPtr gen(int32_t types, double x, double y, double yD1);
  static PktPtr gen(double x, double y, double yD1);

  void addPkt(const Pkt& p);
  void subPkt(const Pkt& p);
  PktPtr copyPkt() const;
  void addPktTypes(int32_t t);
  // Meant for a single flag; a flag that is not set leaves the types alone.
  void delPktType(int32_t t);
  bool isPktType(int32_t t) const { return (types & t) > 0; }
  bool isPktStandard() const { return types == 0; }
  bool isPktNotStandard() const { return (types & kSample) == 0; }
  bool isPktOk() const { return (types & (kOver | kAsympt)) == 0; }
  bool isPktDrawOk() const { return (types & (kStart | kEnd | kOver | kAsympt)) == 0; }
  bool isPktSpecial() const { return (types & 0xFE0) != 0; }
  bool isPktExtrem() const { return (types & 0x700) != 0; }
  bool isPktIntersection() const { return (types & kInters) != 0; }
  bool isPktComputeY() const { return (types & 0xFA1) != 0; }
  std::string description() const;
};

class Box {
 public:
  // Absent corners make an empty box (see pktToBox).
  PktPtr von;
  PktPtr nach;

  Box() = default;
  Box(PktPtr a, PktPtr b) : von(std::move(a)), nach(std::move(b)) {}

  // Corners are fresh points with a's and b's coordinates only.
  static BoxPtr gen(const Pkt& a, const Pkt& b);
  static BoxPtr gen0();
  // An empty box, without corners.
  static BoxPtr genEmpty();

  bool isEmpty() const { return !von || !nach; }
  BoxPtr copyBox() const;
  void pktToBox(const Pkt& p);
  void expandWorldCoordinatesBy(const Pkt& p);
  void expandScreenCoordinatesBy(const Box& b, const Pkt& d);
  // As expandScreenCoordinatesBy with the offset given as numbers; the layout
  // calls it once per glyph.
  void expandScreenCoordinatesBy(const Box& b, double dx, double dy);
  void expandByBoxVertical(const Box& b);
  void addVerticalBox(const Box& b);
  void translateBox(const Pkt& p);
  BoxPtr getScreenBox() const;
  float width() const { return static_cast<float>(nach->x - von->x); }
  float height() const { return static_cast<float>(nach->y - von->y); }
  std::string description() const;
};

}  // namespace quillo

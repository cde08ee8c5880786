// Points and boxes: flag arithmetic, shared corners and box operations.
#include "base/geometry.h"

#include <gtest/gtest.h>

namespace quillo {
namespace {

// A point's types is a set of bits, so removing a kind clears only its own bit: taking kMin from
// kRoot | kMax leaves both bits, and taking kMax then leaves kRoot alone.
TEST(Geometry, PointFlags) {
  const PktPtr p = Pkt::gen(Pkt::kRoot | Pkt::kMax, 1, 2);
  p->delPktType(Pkt::kMin);  // not set: unchanged
  EXPECT_EQ(p->types, Pkt::kRoot | Pkt::kMax);
  p->delPktType(Pkt::kMax);
  EXPECT_EQ(p->types, Pkt::kRoot);
  // Builds on the removal above: types is now kRoot | kInters, and isPktExtrem is false only
  // because kMax has already gone.
  p->addPktTypes(Pkt::kInters);
  EXPECT_TRUE(p->isPktIntersection());
  EXPECT_TRUE(p->isPktSpecial());
  EXPECT_FALSE(p->isPktExtrem());

  // The predicates are independent and not derived from each other: a kSample point is neither
  // standard nor notStandard, and kStart is ok yet not drawOk.
  const struct {
    int32_t types;
    bool standard, notStandard, ok, drawOk, computeY;
  } cases[] = {
      {0, true, true, true, true, false},
      {Pkt::kSample, false, false, true, true, true},
      {Pkt::kOver, false, true, false, false, false},
      {Pkt::kAsympt, false, true, false, false, false},
      {Pkt::kStart, false, true, true, false, false},
      {Pkt::kEnd | Pkt::kRoot, false, true, true, false, true},
      {Pkt::kInflex, false, true, true, true, true},
  };
  for (const auto& c : cases) {
    const PktPtr q = Pkt::gen(c.types, 0, 0);
    EXPECT_EQ(q->isPktStandard(), c.standard) << c.types;
    EXPECT_EQ(q->isPktNotStandard(), c.notStandard) << c.types;
    EXPECT_EQ(q->isPktOk(), c.ok) << c.types;
    EXPECT_EQ(q->isPktDrawOk(), c.drawOk) << c.types;
    EXPECT_EQ(q->isPktComputeY(), c.computeY) << c.types;
  }
}

// Numbers have six places. The kind words keep fixed columns, so a root without an extremum is
// indented. kSample adds no word, kMax with kMin gives one "extrem", and an asymptote shows only
// its x.
TEST(Geometry, PointDescription) {
  EXPECT_EQ(Pkt::gen(1.5, -2)->description(), "1.500000 | -2.000000");
  EXPECT_EQ(Pkt::gen(Pkt::kSample | Pkt::kRoot, 1, 0)->description(),
            "        root   1.000000 | 0.000000");
  EXPECT_EQ(Pkt::gen(Pkt::kMax | Pkt::kMin | Pkt::kInflex, 0, 1)->description(),
            "extrem inflex 0.000000 | 1.000000");
  EXPECT_EQ(Pkt::gen(Pkt::kAsympt | Pkt::kStart, 3, 9)->description(), "asympt start  3.000000");
  EXPECT_EQ(Box::gen(Pkt(0, 0, 0, 0), Pkt(0, 1, 1, 0))->description(),
            "[von: 0.000000 | 0.000000 | nach: 1.000000 | 1.000000]");
}

// Copying a PktPtr shares the point, so shared sees each change: x goes 1 + 10 = 11, then 11 - 1 =
// 10, and y goes 2 + 20 - 2 = 20. Only copyPkt makes a separate point.
TEST(Geometry, PointArithmeticIsInPlaceAndCopiesAreIndependent) {
  const PktPtr p = Pkt::gen(Pkt::kRoot, 1, 2, 0.5);
  const PktPtr shared = p;
  p->addPkt(Pkt(0, 10, 20, 0));
  EXPECT_EQ(shared->x, 11);
  p->subPkt(Pkt(0, 1, 2, 0));
  EXPECT_EQ(shared->y, 20);
  const PktPtr c = p->copyPkt();
  c->x = 99;
  EXPECT_EQ(p->x, 10);
  EXPECT_EQ(c->types, Pkt::kRoot);
  EXPECT_EQ(c->yD1, 0.5);
}

TEST(Geometry, PktToBox) {
  BoxPtr b = Box::genEmpty();
  b->pktToBox(*Pkt::gen(Pkt::kOver, 2, 7));  // y unusable: starts at (2, 0)
  EXPECT_EQ(b->von->y, 0);
  EXPECT_EQ(b->nach->y, 0);
  // The first point sets both corners, which must be two objects, or widening the box at one
  // corner would move the other as well.
  EXPECT_NE(b->von.get(), b->nach.get());
  b->pktToBox(*Pkt::gen(-1, 3));
  b->pktToBox(*Pkt::gen(Pkt::kAsympt, 5, -100));  // counts as (5, 0)
  EXPECT_EQ(b->von->x, -1);
  EXPECT_EQ(b->von->y, 0);
  EXPECT_EQ(b->nach->x, 5);
  EXPECT_EQ(b->nach->y, 3);
}

TEST(Geometry, GenDoesNotShareCorners) {
  const BoxPtr a = Box::gen(Pkt(Pkt::kRoot, 1, 2, 3), Pkt(0, 4, 5, 0));
  // The corners passed in belong to a, so b needs points of its own; otherwise translating b by 10
  // would move a->von from 1 to 11 too.
  const BoxPtr b = Box::gen(*a->von, *a->nach);
  EXPECT_EQ(b->von->types, 0);  // flags and slope are not copied
  EXPECT_EQ(b->von->yD1, 0);
  b->translateBox(Pkt(0, 10, 10, 0));
  EXPECT_EQ(a->von->x, 1);
  EXPECT_EQ(b->von->x, 11);
  const BoxPtr c = a->copyBox();
  c->von->x = -5;
  EXPECT_EQ(a->von->x, 1);
}

TEST(Geometry, BoxOperations) {
  const BoxPtr b = Box::gen(Pkt(0, 0, -1, 0), Pkt(0, 2, 1, 0));
  // The other box is shifted by the point before the union: (0, -3)-(1, 0) moved by (5, 1) is (5,
  // -2)-(6, 1), which widens b to (0, -2)-(6, 1).
  b->expandScreenCoordinatesBy(*Box::gen(Pkt(0, 0, -3, 0), Pkt(0, 1, 0, 0)), Pkt(0, 5, 1, 0));
  EXPECT_EQ(b->von->y, -2);
  EXPECT_EQ(b->nach->x, 6);
  EXPECT_EQ(b->nach->y, 1);

  // Stacking adds the other box's extent, not its corner coordinates.
  const BoxPtr stack = Box::gen0();
  stack->addVerticalBox(*Box::gen(Pkt(0, 10, 20, 0), Pkt(0, 13, 24, 0)));
  EXPECT_EQ(stack->nach->x, 3);
  EXPECT_EQ(stack->nach->y, 4);
  // This box is 2 wide and 2 high: the width stays at the larger 3 while the height grows to 4 + 2
  // = 6.
  stack->addVerticalBox(*Box::gen(Pkt(0, -1, -1, 0), Pkt(0, 1, 1, 0)));
  EXPECT_EQ(stack->nach->x, 3);
  EXPECT_EQ(stack->nach->y, 6);
  EXPECT_EQ(stack->von->y, 0);

  const BoxPtr u = Box::gen(Pkt(0, 0, 0, 0), Pkt(0, 1, 1, 0));
  u->expandByBoxVertical(*Box::gen(Pkt(0, -1, 0.5, 0), Pkt(0, 0.5, 3, 0)));
  EXPECT_EQ(u->von->x, -1);
  EXPECT_EQ(u->nach->y, 3);
  u->expandWorldCoordinatesBy(Pkt(0, 4, -2, 0));
  EXPECT_EQ(u->nach->x, 4);
  EXPECT_EQ(u->von->y, -2);
  EXPECT_FLOAT_EQ(u->width(), 5);
  EXPECT_FLOAT_EQ(u->height(), 5);

  // The screen box exchanges the two y values without negating them, so von holds the larger y, 4,
  // and nach the smaller, -2.
  const BoxPtr s = Box::gen(Pkt(0, -1, -2, 0), Pkt(0, 3, 4, 0))->getScreenBox();
  EXPECT_EQ(s->von->x, -1);
  EXPECT_EQ(s->von->y, 4);
  EXPECT_EQ(s->nach->x, 3);
  EXPECT_EQ(s->nach->y, -2);
}

}  // namespace
}  // namespace quillo

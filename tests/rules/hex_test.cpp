/*
 * Fixes the hex coordinate rules. It covers distance on the offset grid, the six neighbours and
 * their directions on even and odd rows, and the row-parity step table. It also covers the
 * row-major index on the 20 x 20 board, where (3,2) maps to 2 x 20 + 3 = 43, and how extreme
 * 32-bit coordinates saturate instead of overflowing.
 */
#include <gtest/gtest.h>

#include "rules/hex.h"

namespace kel {
namespace {

TEST(Hex, DistanceExamples) {
  struct Case {
    THexCoord a, b;
    int d;
  } cases[] = {
      {{0, 0}, {1, 1}, 2}, {{0, 0}, {0, 2}, 2}, {{3, 4}, {7, 4}, 4},
      {{2, 1}, {4, 5}, 4}, {{5, 5}, {5, 5}, 0}, {{-1, -1}, {0, 0}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.Distance(c.b), c.d) << c.a.Q << "," << c.a.R << " to " << c.b.Q << "," << c.b.R;
    // Distance must be symmetric.
    EXPECT_EQ(c.b.Distance(c.a), c.d);
  }
}

TEST(Hex, NeighboursAreAtDistanceOneOnBothParities) {
  // One even and one odd row, because step offsets depend on row parity: (3,4) steps to (3,5) in
  // direction 1, but (3,5) steps to (4,6).
  for (THexCoord c : {THexCoord{4, 4}, THexCoord{4, 5}}) {
    const auto n = HexNeighbours(c);
    for (int d = 0; d < 6; ++d) {
      EXPECT_EQ(c.Distance(n[d]), 1);
      EXPECT_EQ(HexDirectionTo(c, n[d]), d);
    }
  }
}

TEST(Hex, StepsFollowTheParityTable) {
  EXPECT_EQ(THexCoord(3, 4).StepInDir(1), THexCoord(3, 5));
  EXPECT_EQ(THexCoord(3, 5).StepInDir(1), THexCoord(4, 6));
  EXPECT_EQ(THexCoord(0, 0).StepInDir(4), THexCoord(-1, -1));
  // Direction 6 wraps to 0.
  EXPECT_EQ(THexCoord(2, 2).StepInDir(6), THexCoord(2, 2).StepInDir(0));
  // Stepping does not clamp to the board: column 19 steps to 20.
  EXPECT_EQ(THexCoord(19, 5).StepInDir(0), THexCoord(20, 5));
}

TEST(Hex, ExtremeCoordinatesDoNotOverflow) {
  // Hand-made states may carry any 32-bit coordinate.
  const THexCoord far{2147483647, 2147483647}, low{-2147483647 - 1, -2147483647 - 1};
  // Distance saturates at INT_MAX rather than wrapping, and StepInDir holds the coordinate at the
  // limit.
  EXPECT_EQ(far.Distance(far), 0);
  EXPECT_EQ(far.Distance({0, 0}), 2147483647);
  EXPECT_EQ(low.Distance(far), 2147483647);
  EXPECT_EQ(far.StepInDir(0).Q, 2147483647);
  EXPECT_EQ(low.StepInDir(3).Q, -2147483647 - 1);
  // Every off-board hex, however far away, indexes to 0.
  EXPECT_EQ(HexIndex(far), 0);
}

TEST(Hex, IndexMapsOffBoardToZero) {
  EXPECT_EQ(HexIndex({19, 19}), 399);
  EXPECT_EQ(IndexToHex(399), THexCoord(19, 19));
  EXPECT_EQ(HexIndex({-1, -1}), 0);
  EXPECT_EQ(HexIndex({20, 5}), 0);
  EXPECT_EQ(HexIndex({3, 2}), 43);
}

TEST(Hex, DirectionToFarHexes) {
  struct Case {
    THexCoord from, to;
    int dir;
  } cases[] = {
      {{5, 5}, {5, 7}, 2},  // straight below: 90 degrees, a tie that goes to even
      {{5, 5}, {5, 3}, 4},  // straight above: 270 degrees
      {{4, 4}, {7, 4}, 0},
      {{4, 4}, {1, 4}, 3},
  };
  // A bearing exactly between two directions resolves to the even one: straight below (90 degrees)
  // gives 2.
  for (const Case& c : cases) EXPECT_EQ(HexDirectionTo(c.from, c.to), c.dir);
}

}  // namespace
}  // namespace kel

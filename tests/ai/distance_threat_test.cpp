// Distance maps, threat layers and the threat readings.
#include <gtest/gtest.h>

#include "ai/ai.h"
#include "ai/fleet.h"
#include "ai_fixtures.h"

namespace kel {
namespace {

using namespace kel::test;

int At(const TDistMap& m, int q, int r) {
  return m[static_cast<size_t>(HexIndex({q, r}))];
}

// A two-row strait with a rock at (2,0): the way from (0,0) to (3,0) goes round it.
TSimState Strait() {
  return Battle(5, 2, {Ship(Frigate, 1, 1, 1)}, {"..#.."});
}

TEST(DistanceMap, SourcesRockAndDetours) {
  const TSimState open = Battle(20, 20, {});
  const TDistMap m = DistanceMap(open, {{5, 5}});
  EXPECT_EQ(At(m, 5, 5), 0);
  for (const THexCoord& n : HexNeighbours({5, 5})) EXPECT_EQ(At(m, n.Q, n.R), 1);
  EXPECT_EQ(At(m, 8, 5), 3);

  const TSimState strait = Strait();
  const TDistMap s = DistanceMap(strait, {{0, 0}});
  EXPECT_EQ(At(s, 1, 0), 1);
  EXPECT_EQ(At(s, 1, 1), 2);
  EXPECT_EQ(At(s, 3, 0), 4);   // hex distance 3, one more round the rock
  EXPECT_EQ(At(s, 2, 0), -1);  // the rock itself
  EXPECT_EQ(At(s, 6, 0), -1);  // outside the used rectangle
  // A source listed twice is queued once; a source off the board is ignored; ships never
  // block (a frigate stands at (1,1)).
  EXPECT_EQ(DistanceMap(strait, {{0, 0}, {0, 0}, {-1, 0}}), s);
  EXPECT_EQ(DistanceMap(strait, {}), TDistMap(CellCount, -1));

  // Six rocks round (10,10): enclosed, never reached, read as 999.
  TSimState ring = Battle(20, 20, {});
  for (const THexCoord& n : HexNeighbours({10, 10}))
    ring.Terrain[static_cast<size_t>(HexIndex(n))] = 3;
  const TDistMap e = DistanceMap(ring, {{2, 2}});
  EXPECT_EQ(At(e, 10, 10), -1);
  EXPECT_EQ(MapDist(e, {10, 10}), 999);
}

TEST(DistanceMap, PlainHexDistanceWhenTheSearchIsOff) {
  AIDistanceSearch = false;
  const TDistMap s = DistanceMap(Strait(), {{0, 0}, {19, 19}});
  AIDistanceSearch = true;
  EXPECT_EQ(At(s, 3, 0), 3);
  EXPECT_EQ(At(s, 2, 0), 2);
  EXPECT_EQ(At(s, 18, 19), 1);
}

TEST(DistanceMap, MapDistReadsEverythingUnknownAs999) {
  const TDistMap m = DistanceMap(Battle(20, 20, {}), {{0, 0}});
  struct TCase {
    const TDistMap* Map;
    THexCoord Hex;
    int Expected;
  } const cases[] = {
      {&m, {-1, 0}, 999}, {&m, {20, 3}, 999}, {&m, {3, -1}, 999},
      {&m, {3, 20}, 999}, {&m, {0, 0}, 0},    {&m, {2, 0}, 2},
  };
  for (const TCase& c : cases) EXPECT_EQ(MapDist(*c.Map, c.Hex), c.Expected);
  EXPECT_EQ(MapDist({}, {0, 0}), 999);
  EXPECT_EQ(MapDist(TDistMap(CellCount - 1, 0), {0, 0}), 999);
  TDistMap neg(CellCount, 5);
  neg[0] = -7;
  EXPECT_EQ(MapDist(neg, {0, 0}), 999);
  EXPECT_EQ(MapDist(neg, {1, 0}), 5);
}

TEST(DistanceMap, StepMapsByObjective) {
  const auto ships = {Ship(Convoy, 1, 2, 2), Ship(Frigate, 1, 3, 2), Ship(Sloop, 2, 9, 9),
                      Ship(Frigate, 2, 12, 9)};
  struct TCase {
    TObjective Obj;
    bool T, G;
  } const cases[] = {
      {Objective(vkDestroyAll, 1), false, false},
      {Objective(vkReachHex, 1, {15, 2}, 0), true, true},
      {Objective(vkReachHex, 1, {15, 2}, 7), true, false},   // index outside the ships
      {Objective(vkReachHex, 1, {15, 2}, -1), true, false},  // no carrier
      {Objective(vkHoldHex, 1, {15, 2}, 0), true, false},
  };
  for (const TCase& c : cases) {
    const TSimState st = Battle(20, 20, ships, {}, c.Obj);
    const TAIDist d = BuildAIDist(st, 1);
    EXPECT_EQ(d.TMap.size(), c.T ? static_cast<size_t>(CellCount) : 0u);
    EXPECT_EQ(d.GMap.size(), c.G ? static_cast<size_t>(CellCount) : 0u);
    if (c.T) {
      EXPECT_EQ(MapDist(d.TMap, {15, 2}), 0);
    }
    if (c.G) {
      EXPECT_EQ(MapDist(d.GMap, {2, 2}), 0);
    }
    // The enemies of side 1 are the sources of OMap; own ships are not.
    EXPECT_EQ(MapDist(d.OMap, {9, 9}), 0);
    EXPECT_EQ(MapDist(d.OMap, {12, 9}), 0);
    EXPECT_GT(MapDist(d.OMap, {3, 2}), 0);
  }
  // A sunk carrier makes no GMap.
  TSimState st = Battle(20, 20, ships, {}, Objective(vkReachHex, 1, {15, 2}, 0));
  st.Units[0].Alive = false;
  EXPECT_TRUE(BuildAIDist(st, 1).GMap.empty());
}

TEST(ThreatLayers, ArcTableAgreesWithTheGunneryRules) {
  EXPECT_TRUE(ArcTableMatchesBoard());
}

// A pirate frigate at (10,10) heading east that cannot sail: it fires from where it is.
TSimState LoneFrigate(int maxMove, int upgrades) {
  TSimState st = Battle(20, 20, {Ship(Sloop, 1, 0, 0), Ship(Frigate, 2, 10, 10)});
  TUnit& f = st.Units[1];
  f.Facing = 0;
  f.MaxMove = f.Move = maxMove;
  f.Upgrades = upgrades;
  return st;
}

TEST(ThreatLayers, ArcsOfAFrigateAndAMortar) {
  const int here = HexIndex({10, 10});
  {
    const TThreatLayers l = BuildThreatLayers(LoneFrigate(1, 0), 1, true);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].EnemyIdx, 1);
    const TThreatCell ahead = l[0].Cells[static_cast<size_t>(HexIndex({12, 10}))];
    EXPECT_EQ(ahead.FromHex, -1);  // no bow guns
    EXPECT_EQ(ahead.Weight, 0.0f);
    for (const THexCoord beam : {THexCoord{10, 12}, THexCoord{10, 8}}) {
      const TThreatCell c = l[0].Cells[static_cast<size_t>(HexIndex(beam))];
      EXPECT_EQ(c.FromHex, here);
      EXPECT_EQ(c.Facing, 0);
      EXPECT_EQ(c.Weight, 1.0f);
    }
    EXPECT_EQ(l[0].Cells[static_cast<size_t>(HexIndex({10, 13}))].FromHex, -1);  // out of range
  }
  // Bow chasers: 0.4 straight ahead. Without arcs every shot in range counts fully.
  EXPECT_EQ(BuildThreatLayers(LoneFrigate(1, 2), 1, true)[0]
                .Cells[static_cast<size_t>(HexIndex({12, 10}))]
                .Weight,
            0.4f);
  EXPECT_EQ(BuildThreatLayers(LoneFrigate(1, 0), 1, false)[0]
                .Cells[static_cast<size_t>(HexIndex({12, 10}))]
                .Weight,
            1.0f);

  // A mortar ketch (range 2..4 with its long guns) weighs every hex in range fully.
  TSimState st = Battle(20, 20, {Ship(Sloop, 1, 0, 0), Ship(Mortar, 2, 10, 10)});
  st.Units[1].MaxMove = st.Units[1].Move = 1;
  const TThreatLayers m = BuildThreatLayers(st, 1, true);
  ASSERT_EQ(m.size(), 1u);
  for (int c = 0; c < CellCount; ++c) {
    const int d = IndexToHex(c).Distance({10, 10});
    const TThreatCell& cell = m[0].Cells[static_cast<size_t>(c)];
    if (d >= 2 && d <= 4) {
      EXPECT_EQ(cell.Weight, 1.0f) << c;
      EXPECT_EQ(cell.FromHex, here);
    } else {
      EXPECT_EQ(cell.FromHex, -1) << c;
    }
  }
}

TEST(ThreatLayers, OneApLeftFiresOnlyWithTheEndFacing) {
  // (13,10) is in range only from (11,10), reached sailing east with heading 0: straight
  // ahead, so no shot when the frigate has no AP left to turn there.
  const size_t cell = static_cast<size_t>(HexIndex({13, 10}));
  EXPECT_EQ(BuildThreatLayers(LoneFrigate(2, 0), 1, true)[0].Cells[cell].FromHex, -1);
  // With a third AP it can turn there, or sail on.
  EXPECT_GE(BuildThreatLayers(LoneFrigate(3, 0), 1, true)[0].Cells[cell].FromHex, 0);
}

TEST(ThreatLayers, OnlyLiveArmedEnemies) {
  TSimState st = Battle(20, 20,
                        {Ship(Frigate, 1, 1, 1), Ship(Convoy, 2, 5, 5), Ship(Sloop, 2, 8, 8),
                         Ship(Frigate, 2, 12, 12), Ship(Galleon, 1, 3, 3)});
  st.Units[3].Alive = false;
  const TThreatLayers l = BuildThreatLayers(st, 1, true);
  ASSERT_EQ(l.size(), 1u);  // the convoy has no guns, the frigate is sunk
  EXPECT_EQ(l[0].EnemyIdx, 2);
  EXPECT_EQ(BuildThreatLayers(st, 2, true).size(), 2u);
}

// Two mortar ketches that cannot sail, dealing 6 and 4, both in range of the frigate.
TSimState TwoMortars() {
  TSimState st =
      Battle(20, 20, {Ship(Frigate, 1, 10, 10), Ship(Mortar, 2, 10, 12), Ship(Mortar, 2, 12, 10)});
  st.Units[1].Damage = 6;
  st.Units[2].Damage = 4;
  for (int i : {1, 2}) st.Units[i].MaxMove = st.Units[i].Move = 1;
  return st;
}

TEST(ThreatAt, SumOrWorstPlusHalfOfTheRest) {
  TSimState st = TwoMortars();
  const TThreatLayers l = BuildThreatLayers(st, 1, true);
  EXPECT_EQ(ThreatAt(st, l, 0, true), 10);
  EXPECT_EQ(ThreatAt(st, l, 0, false), 8);
  // A sunk enemy (sunk by the scored action itself, say) threatens nothing.
  st.Units[1].Alive = false;
  EXPECT_EQ(ThreatAt(st, l, 0, true), 4);
  EXPECT_EQ(ThreatAt(st, l, 0, false), 4);
  // Out of every layer's reach, and off the board.
  st.Units[0].Pos = {0, 0};
  EXPECT_EQ(ThreatAt(st, l, 0, true), 0);
  st.Units[0].Pos = {-1, 4};
  EXPECT_EQ(ThreatAt(st, l, 0, true), 0);
  EXPECT_EQ(ThreatAt(st, l, 9, true), 0);
}

TEST(ThreatAt, CrudeCountUsesTheTypeRange) {
  TSimState st = Battle(20, 20,
                        {Ship(Frigate, 1, 10, 10), Ship(Frigate, 2, 12, 10), Ship(Sloop, 2, 11, 10),
                         Ship(Mortar, 2, 13, 10), Ship(Galleon, 2, 15, 10)});
  st.Units[1].Damage = 7;  // 7 x 50 % = 3.5, to even: 4
  st.Units[1].Skill = 50;
  st.Units[2].Damage = 5;  // 2.5, to even: 2
  st.Units[2].Skill = 50;
  st.Units[3].Damage = 1;  // the mortar's long guns reach, its type's range does not
  EXPECT_EQ(CrudeThreatAt(st, {10, 10}, 1), 4 + 2);
  st.Units[2].Damage = 1;
  st.Units[2].Skill = 10;  // 0.1 counts as 1
  EXPECT_EQ(CrudeThreatAt(st, {10, 10}, 1), 4 + 1);
  EXPECT_EQ(CrudeThreatAt(st, {14, 10}, 1), 4 + 1 + 11);  // the mortar now, and the galleon
}

}  // namespace
}  // namespace kel

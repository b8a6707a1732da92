#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "rules/missions.h"
#include "rules/movement.h"

namespace kel {
namespace {

TSimState Board(std::initializer_list<TUnitPlacement> ships) {
  TMissionDef m;
  m.Placements = ships;
  return CreateBattleState(m);
}

std::optional<TReachableHex> Find(const std::vector<TReachableHex>& r, THexCoord c) {
  auto it = std::find_if(r.begin(), r.end(), [&](const TReachableHex& x) { return x.Coord == c; });
  if (it == r.end()) return std::nullopt;
  return *it;
}

TEST(Reach, FrigateOnOpenSeaReachesItsDistance) {
  const TSimState s = Board({TUnitPlacement::Create(0, 1, {10, 10})});
  const auto r = ReachableHexes(s, 0);
  int within = 0;
  for (int i = 0; i < CellCount; ++i)
    if (IndexToHex(i).Distance({10, 10}) <= 5) ++within;
  EXPECT_EQ(static_cast<int>(r.size()), within);
  EXPECT_EQ(r[0].Coord, THexCoord(10, 10));
  EXPECT_EQ(r[0].CostAP, 0);
  EXPECT_EQ(r[0].EndFacing, 4);
  for (const TReachableHex& x : r) {
    EXPECT_EQ(x.CostAP, x.Coord.Distance({10, 10}));
    EXPECT_EQ(x.CostSoFar, x.CostAP);
    if (x.CostAP > 0) {
      // The heading points along the last step: one step back lies one closer.
      const THexCoord back = x.Coord.StepInDir(x.EndFacing + 3);
      EXPECT_EQ(back.Distance({10, 10}), x.CostAP - 1);
    }
  }
}

TEST(Reach, TerrainCostsAndKeel) {
  TSimState s = Board({TUnitPlacement::Create(0, 1, {5, 5}), TUnitPlacement::Create(1, 1, {5, 8})});
  s.Terrain[static_cast<size_t>(HexIndex({6, 5}))] = 1;  // shallows east of the frigate
  s.Terrain[static_cast<size_t>(HexIndex({6, 8}))] = 2;  // fort east of the sloop
  s.Terrain[static_cast<size_t>(HexIndex({7, 8}))] = 1;
  const auto f = ReachableHexes(s, 0);
  ASSERT_TRUE(Find(f, {6, 5}));
  EXPECT_EQ(Find(f, {6, 5})->CostAP, 2);
  const auto k = ReachableHexes(s, 1);
  EXPECT_EQ(Find(k, {6, 8})->CostAP, 1);
  EXPECT_EQ(Find(k, {7, 8})->CostAP, 2);
}

TEST(Reach, RockEnemiesAndFriends) {
  // A wall of enemies two hexes east; a friendly ship in between is sailed through.
  TSimState s = Board({TUnitPlacement::Create(1, 1, {5, 10}), TUnitPlacement::Create(0, 1, {6, 10}),
                       TUnitPlacement::Create(0, 2, {8, 9}), TUnitPlacement::Create(0, 2, {8, 10}),
                       TUnitPlacement::Create(0, 2, {8, 11})});
  s.Terrain[static_cast<size_t>(HexIndex({5, 9}))] = 3;
  s.Units[0].Move = 8;
  const auto r = ReachableHexes(s, 0);
  EXPECT_FALSE(Find(r, {6, 10}));  // friend's hex is not a result...
  EXPECT_TRUE(Find(r, {7, 10}));   // ...but the search went through it
  EXPECT_EQ(Find(r, {7, 10})->CostAP, 2);
  EXPECT_FALSE(Find(r, {8, 10}));
  EXPECT_FALSE(Find(r, {5, 9}));
  ASSERT_TRUE(Find(r, {9, 10}));
  EXPECT_EQ(Find(r, {9, 10})->CostAP, 7);  // only around the wall and the rock
}

TEST(Reach, ZeroApAndBadIndex) {
  TSimState s = Board({TUnitPlacement::Create(2, 1, {0, 0})});
  s.Units[0].Move = 0;
  const auto r = ReachableHexes(s, 0);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].Coord, THexCoord(0, 0));
  EXPECT_TRUE(ReachableHexes(s, 1).empty());
  EXPECT_TRUE(ReachableHexes(s, -1).empty());
  s.Units[0].Move = 0;
  s.Units[0].Upgrades = 3;  // the silk sails add one point of range
  EXPECT_EQ(ReachableHexes(s, 0).size(), 3u);
}

TEST(Reach, EqualPathsKeepTheFirstHeading) {
  // Training -2: the frigate at (7,14) reaches (9,12) for 3 and (9,11) for 4, arriving NE
  // by the first path found.
  const TSimState s = CreateBattleState(TrainingMission());
  const auto r = ReachableHexes(s, 0);
  EXPECT_EQ(Find(r, {9, 12})->CostAP, 3);
  ASSERT_TRUE(Find(r, {9, 11}));
  EXPECT_EQ(Find(r, {9, 11})->CostAP, 4);
  EXPECT_EQ(Find(r, {9, 11})->EndFacing, 5);
  // Sloop of the same mission: (13,16) for 3.
  EXPECT_EQ(Find(ReachableHexes(s, 1), {13, 16})->CostAP, 3);
}

// Costs match a plain shortest-path search on random seas, including cells whose cheap
// path has more steps than an expensive one (found only in a later layer).
TEST(Reach, CostsAreShortestPathsOnRandomSeas) {
  std::uint64_t seed = 12345;
  auto rnd = [&seed](int n) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((seed >> 33) % static_cast<std::uint64_t>(n));
  };
  for (int round = 0; round < 200; ++round) {
    TSimState s = Board({TUnitPlacement::Create(rnd(5), 1, {rnd(20), rnd(20)})});
    for (auto& t : s.Terrain) t = static_cast<Byte>(rnd(10) < 6 ? 0 : rnd(4));
    s.Terrain[static_cast<size_t>(HexIndex(s.Units[0].Pos))] = 0;
    for (int k = 0; k < 4; ++k)
      s.Units.push_back({0, static_cast<Byte>(1 + rnd(2)), 0, {rnd(20), rnd(20)}});
    for (size_t k = 1; k < s.Units.size(); ++k)
      s.Units[k].Alive = !(s.Units[k].Pos == s.Units[0].Pos);
    s.Units[0].Move = 2 + rnd(7);
    const TUnit& me = s.Units[0];
    // Dijkstra over the same passing rules.
    std::vector<int> dist(CellCount, 1 << 30);
    dist[static_cast<size_t>(HexIndex(me.Pos))] = 0;
    std::vector<bool> done(CellCount, false);
    for (;;) {
      int best = -1;
      for (int i = 0; i < CellCount; ++i)
        if (!done[static_cast<size_t>(i)] && dist[static_cast<size_t>(i)] < (1 << 30) &&
            (best < 0 || dist[static_cast<size_t>(i)] < dist[static_cast<size_t>(best)]))
          best = i;
      if (best < 0) break;
      done[static_cast<size_t>(best)] = true;
      for (const THexCoord n : HexNeighbours(IndexToHex(best))) {
        if (!CanEnterHex(s, me.Owner, n)) continue;
        const int c = dist[static_cast<size_t>(best)] +
                      StepCost(me, s.Terrain[static_cast<size_t>(HexIndex(n))]);
        if (c < dist[static_cast<size_t>(HexIndex(n))]) dist[static_cast<size_t>(HexIndex(n))] = c;
      }
    }
    const auto r = ReachableHexes(s, 0);
    size_t expected = 0;
    for (int i = 0; i < CellCount; ++i) {
      const THexCoord c = IndexToHex(i);
      const bool listed =
          dist[static_cast<size_t>(i)] <= MoveBudget(me) && (c == me.Pos || UnitIndexAt(s, c) < 0);
      const auto f = Find(r, c);
      ASSERT_EQ(listed, f.has_value()) << "round " << round << " cell " << c.Q << "," << c.R;
      if (listed) {
        ++expected;
        EXPECT_EQ(f->CostAP, dist[static_cast<size_t>(i)]);
      }
    }
    EXPECT_EQ(r.size(), expected);
  }
}

TEST(Reach, CanEnterHexAndStepCost) {
  TSimState s = Board({TUnitPlacement::Create(0, 1, {5, 5}), TUnitPlacement::Create(0, 2, {6, 5})});
  EXPECT_TRUE(CanEnterHex(s, 1, {5, 5}));
  EXPECT_FALSE(CanEnterHex(s, 1, {6, 5}));
  EXPECT_TRUE(CanEnterHex(s, 2, {6, 5}));
  EXPECT_FALSE(CanEnterHex(s, 1, {20, 5}));
  s.Units[1].Alive = false;
  EXPECT_TRUE(CanEnterHex(s, 1, {6, 5}));
  EXPECT_EQ(StepCost(s.Units[0], 1), 2);
  EXPECT_EQ(StepCost(s.Units[0], 9), 1);
  TUnit sloop;
  sloop.TypeId = 1;
  EXPECT_EQ(StepCost(sloop, 2), 1);
  EXPECT_EQ(MoveBudget(s.Units[0]), 5);
}

}  // namespace
}  // namespace kel

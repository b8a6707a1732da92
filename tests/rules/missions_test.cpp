/*
 * These tests check the built-in missions and the two training missions. Each test builds a
 * TSimState from a TMissionDef with CreateBattleState. The state is then checked through the
 * victory, movement, gunnery and action functions. Some tests edit unit positions or flags by hand
 * to set up a case before checking it.
 */
#include <gtest/gtest.h>

#include "rules/actions.h"
#include "rules/catalog.h"
#include "rules/gunnery.h"
#include "rules/missions.h"
#include "rules/movement.h"

namespace kel {
namespace {

TEST(Missions, OutOfRangeIdsAreEmpty) {
  // Ids 6 and up, and every negative id tried here, give a definition with Id -1 and no
  // placements, and the battle built from it has all-zero terrain.
  for (int id : {6, -1, -2, 100}) {
    const TMissionDef m = GetMission(id);
    EXPECT_EQ(m.Id, -1);
    EXPECT_TRUE(m.Placements.empty());
    const TSimState s = CreateBattleState(m);
    for (Byte b : s.Terrain) EXPECT_EQ(b, 0);
  }
  // MissionById keeps the negative id it was given, unlike GetMission, which reports -1.
  EXPECT_EQ(MissionById(-2).Id, -2);
  EXPECT_EQ(MissionById(-3).Id, -3);
}

TEST(Missions, EveryShipStandsOnPassableWater) {
  std::vector<TMissionDef> all;
  // Covers the BuiltInMissionCount numbered missions plus both training missions, so every one
  // must meet the same width, objective and placement rules.
  for (int i = 0; i < BuiltInMissionCount; ++i) all.push_back(GetMission(i));
  all.push_back(TrainingMission());
  all.push_back(ShipTrainingMission());
  for (const TMissionDef& m : all) {
    EXPECT_EQ(m.Width, 20);
    EXPECT_EQ(m.Objective.Timing, DefaultTiming(m.Objective.Kind));
    EXPECT_EQ(m.Objective.Side, 1);
    const TSimState s = CreateBattleState(m);
    for (size_t i = 0; i < s.Units.size(); ++i) {
      const TUnit& u = s.Units[i];
      EXPECT_TRUE(u.Pos.OnBoard()) << m.Id;
      EXPECT_TRUE(GetTerrainType(s.Terrain[static_cast<size_t>(HexIndex(u.Pos))]).Passable)
          << "mission " << m.Id << " ship " << i;
      // If two ships stood on one hex, UnitIndexAt could not return its own index for both of
      // them, so this catches shared hexes.
      EXPECT_EQ(UnitIndexAt(s, u.Pos), static_cast<int>(i)) << "two ships share a hex";
    }
  }
}

TEST(Missions, NamedFacts) {
  const TSimState m3 = CreateBattleState(GetMission(3));
  // This is the same terrain code 2 that units 9, 10 and 11 of mission 4 stand on below.
  EXPECT_EQ(m3.Terrain[static_cast<size_t>(HexIndex({7, 2}))], 2);
  EXPECT_EQ(UnitIndexAt(m3, {7, 2}), 3);
  const TSimState m4 = CreateBattleState(GetMission(4));
  EXPECT_EQ(m4.Units.size(), 17u);
  int onForts = 0;
  for (int i : {9, 10, 11})
    onForts += m4.Terrain[static_cast<size_t>(HexIndex(m4.Units[static_cast<size_t>(i)].Pos))] == 2;
  EXPECT_EQ(onForts, 3);
  EXPECT_EQ(m4.Terrain[static_cast<size_t>(HexIndex({3, 2}))], 1);  // the sloop on shallows
  const TMissionDef m5 = GetMission(5);
  EXPECT_TRUE(m5.HasWind);
  const TSimState s5 = CreateBattleState(m5);
  EXPECT_EQ(s5.WindDir, 4);
  EXPECT_EQ(s5.WindStrength, 2);
  EXPECT_EQ(MissionName(GetMission(0)), "Úžina Černovouse (Eskorta)");
  // CatalogLanguage is global state, so it is set back to 0 at once to keep later tests on the
  // default language.
  CatalogLanguage = 1;
  EXPECT_EQ(MissionName(GetMission(0)), "Blackbeard's Strait (Escort)");
  CatalogLanguage = 0;
  EXPECT_EQ(GetMission(0).Objective.GuardedUnitIdx, 0);
  EXPECT_EQ(GetMission(1).Objective.GuardedUnitIdx, -1);
}

// With unit 5 removed from (4,0), unit 1 reaching it gives no winner (0), unit 0 reaching it gives
// side 1, and losing unit 0, the guarded unit, gives side 2.
TEST(Missions, MissionZeroIsWonOnlyByTheConvoy) {
  TSimState s = CreateBattleState(GetMission(0));
  s.Units[5].Alive = false;  // the pirate frigate on the target hex
  s.Units[1].Pos = {4, 0};
  EXPECT_EQ(s.CheckVictory(vtImmediate), 0);
  s.Units[1].Pos = {3, 12};
  s.Units[0].Pos = {4, 0};
  EXPECT_EQ(s.CheckVictory(vtImmediate), 1);
  s.Units[0].Alive = false;
  EXPECT_EQ(s.CheckVictory(vtImmediate), 2);
}

TEST(Missions, MissionThreeNeedsTheKetchSunk) {
  TSimState s = CreateBattleState(GetMission(3));
  for (int u = 0; u < 3; ++u)
    for (const TReachableHex& r : ReachableHexes(s, u)) EXPECT_FALSE(r.Coord == THexCoord(7, 2));
  s.Units[3].Alive = false;
  s.Units[2].Pos = {7, 2};
  EXPECT_EQ(s.CheckVictory(vtImmediate), 1);
}

TEST(Missions, TrainingFrigateArcs) {
  // Arriving at (9,11) from (9,12) heads NE: the pirate at (9,9) lies in the bow arc.
  TSimState s = CreateBattleState(TrainingMission());
  EXPECT_TRUE(TargetsInArc(s, 0, {9, 11}, 5).empty());
  // Arriving from (8,11) heads E: the pirate lies in zone 5 of the port broadside,
  // a ship at (10,9) would lie in zone 3.
  EXPECT_EQ(THexCoord(8, 11).StepInDir(0), THexCoord(9, 11));
  // Direction 0 is east, as the StepInDir check shows, and facing east from (9,11) puts unit 2 in
  // range.
  EXPECT_EQ(TargetsInArc(s, 0, {9, 11}, 0), std::vector<int>{2});
  EXPECT_EQ(FireZone({9, 11}, 0, {9, 9}), 5);
  EXPECT_EQ(FireZone({9, 11}, 0, {10, 9}), 3);
  // The path over (7,13) and (8,12) costs 4 as well.
  s.Units[0].Pos = {8, 12};
  s.Units[0].Move = 2;
  bool found = false;
  for (const TReachableHex& r : ReachableHexes(s, 0))
    if (r.Coord == THexCoord(9, 11)) found = r.CostAP == 2;
  EXPECT_TRUE(found);
}

TEST(Missions, TrainingSloopSteps) {
  TSimState s = CreateBattleState(TrainingMission());
  std::string why;
  const TGameAction sail{akMove, 1, {13, 16}, 4, {}, 0, false, 3};
  ASSERT_TRUE(IsLegalAction(s, sail, why)) << why;
  s = ApplyAction(s, sail);
  // The move to (13,16) leaves unit 1 with 3 Move points, which sets the reach costs checked next.
  EXPECT_EQ(s.Units[1].Move, 3);
  int to1214 = -1, to1113 = -1;
  for (const TReachableHex& r : ReachableHexes(s, 1)) {
    if (r.Coord == THexCoord(12, 14)) to1214 = r.CostAP;
    if (r.Coord == THexCoord(11, 13)) to1113 = r.CostAP;
  }
  EXPECT_EQ(to1214, 2);  // one AP left for a salvo
  EXPECT_EQ(to1113, 3);  // none left
  EXPECT_EQ(FireZone({12, 14}, 4, {12, 13}), 5);
  // From (11,10) heading NW a salvo on a ship at (11,9) does 8: 10 HP take two salvos.
  s.Units[1].Pos = {11, 10};
  // The facing and SalvoDamage's third argument are both 4, matching the NW heading.
  s.Units[1].Facing = 4;
  s.Units[2].Pos = {11, 9};
  EXPECT_EQ(s.SalvoDamage(1, 2, 4), 8);
}

}  // namespace
}  // namespace kel

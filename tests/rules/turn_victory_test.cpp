#include <gtest/gtest.h>

#include "rules/missions.h"

namespace kel {
namespace {

// A small board with ships placed by hand.
TSimState Board(std::initializer_list<TUnitPlacement> ships, TObjective ob = {}) {
  TMissionDef m;
  m.Placements = ships;
  m.Objective = ob;
  return CreateBattleState(m);
}

TEST(Setup, FreshMissionZero) {
  const TSimState s = CreateBattleState(GetMission(0));
  EXPECT_EQ(s.TurnNumber, 1);
  EXPECT_EQ(s.ActivePlayer, 1);
  EXPECT_EQ(s.WindDir, 4);
  EXPECT_EQ(s.WindStrength, 2);
  EXPECT_EQ(s.Width, 20);
  for (const TUnit& u : s.Units) {
    EXPECT_EQ(u.Facing, u.Owner == 1 ? 4 : 1);
    EXPECT_EQ(u.HP, u.MaxHP);
    EXPECT_EQ(u.Move, u.MaxMove);
    EXPECT_EQ(u.Skill, 100);
    EXPECT_TRUE(u.Alive);
    EXPECT_EQ(u.Id, 0);
  }
}

TEST(Setup, NarrowMapIsWalledWithRock) {
  TMissionDef m;
  m.Width = 12;
  m.Height = 30;  // out of range: means 20
  m.TerrainLayout = {1, 2};
  const TSimState s = CreateBattleState(m);
  EXPECT_EQ(s.Width, 12);
  EXPECT_EQ(s.Height, 20);
  EXPECT_EQ(s.Terrain[0], 1);
  EXPECT_EQ(s.Terrain[1], 2);
  EXPECT_EQ(s.Terrain[2], 0);
  for (int r = 0; r < 20; ++r)
    for (int q = 0; q < 20; ++q)
      if (q >= 12) {
        EXPECT_EQ(s.Terrain[static_cast<size_t>(HexIndex({q, r}))], 3);
      }
}

TEST(Setup, UnknownTypeGivesZeroShip) {
  const TSimState s = Board({TUnitPlacement::Create(9, 2, {1, 1})});
  EXPECT_EQ(s.Units[0].MaxHP, 0);
  EXPECT_EQ(s.Units[0].Facing, 1);
  EXPECT_TRUE(s.Units[0].Alive);
}

TEST(TurnCycle, RoundsAndWind) {
  TSimState s = CreateBattleState(GetMission(1));
  s.EndTurn();
  EXPECT_EQ(s.TurnNumber, 1);
  EXPECT_EQ(s.ActivePlayer, 2);
  int turns = 0;
  while (s.TurnNumber < 12) {
    s.EndTurn();
    ++turns;
  }
  EXPECT_EQ(s.ActivePlayer, 1);
  EXPECT_EQ(s.WindDir, (4 + 3) % 6);  // turned at rounds 4, 8 and 12
  EXPECT_EQ(s.WindStrength, 2);
  s.ActivePlayer = 7;  // anything but 1 passes to side 1
  s.EndTurn();
  EXPECT_EQ(s.ActivePlayer, 1);
}

TEST(TurnCycle, NextSideIsResetSunkShipsToo) {
  TSimState s = Board({TUnitPlacement::Create(0, 1, {1, 1}), TUnitPlacement::Create(3, 2, {5, 5}),
                       TUnitPlacement::Create(0, 2, {7, 7})});
  TUnit& m = s.Units[1];
  m.Move = 0;
  m.HasActedThisTurn = true;
  m.SalvosThisTurn = 2;
  m.AbilityCooldown = 2;
  s.Units[2].Alive = false;
  s.Units[2].Move = 0;
  s.Units[0].Move = 1;
  s.EndTurn();
  EXPECT_EQ(s.Units[1].Move, 3);
  EXPECT_FALSE(s.Units[1].HasActedThisTurn);
  EXPECT_EQ(s.Units[1].SalvosThisTurn, 0);
  EXPECT_EQ(s.Units[1].AbilityCooldown, 1);
  EXPECT_EQ(s.Units[2].Move, 5);
  EXPECT_EQ(s.Units[0].Move, 1);  // the side that ended keeps its state
  s.EndTurn();
  s.EndTurn();
  EXPECT_EQ(s.Units[1].AbilityCooldown, 0);  // ready at its side's second turn after use
}

TEST(TurnCycle, HullRepair) {
  struct Case {
    int type, upgrades, maxHP, hp, after;
  } cases[] = {
      {2, 0, 38, 30, 34},  // galleon repairs 3.8 -> 4
      {2, 0, 38, 37, 38},  // never above MaxHP
      {1, 5, 14, 5, 6},    // elite crew without the ability: 1.4 -> 1
      {1, 0, 14, 5, 5},    // no repair at all
      {4, 0, 25, 10, 13},  // 25 x single 0.1 is 2.5000000372 -> 3
      {4, 0, 15, 10, 12},  // 1.5000000224 -> 2
      {2, 0, 5, 1, 2},     // at least 1
  };
  for (const Case& c : cases) {
    TSimState s = Board({TUnitPlacement::Create(c.type, 2, {3, 3})});
    s.Units[0].Upgrades = c.upgrades;
    s.Units[0].MaxHP = c.maxHP;
    s.Units[0].HP = c.hp;
    s.EndTurn();
    EXPECT_EQ(s.Units[0].HP, c.after) << "type " << c.type << " hp " << c.hp;
  }
  // Sunk ships are not repaired.
  TSimState s = Board({TUnitPlacement::Create(2, 1, {3, 3})});
  s.Units[0].HP = 0;
  s.Units[0].Alive = false;
  s.HealSide(1);
  EXPECT_EQ(s.Units[0].HP, 0);
}

TEST(Victory, TimingsAndLimits) {
  TObjective ob;
  ob.Kind = vkReachHex;
  ob.Timing = vtImmediate;
  ob.Side = 1;
  ob.TargetHex = {4, 0};
  ob.GuardedUnitIdx = 0;
  ob.TurnLimit = 16;
  TSimState s = Board({TUnitPlacement::Create(4, 1, {4, 5}), TUnitPlacement::Create(0, 1, {4, 1}),
                       TUnitPlacement::Create(0, 2, {9, 9})},
                      ob);
  EXPECT_EQ(s.CheckVictory(vtImmediate), 0);
  s.Units[1].Pos = {4, 0};  // another Royal ship on the target: play goes on
  EXPECT_EQ(s.CheckVictory(vtImmediate), 0);
  s.Units[1].Pos = {4, 1};
  s.Units[0].Pos = {4, 0};
  EXPECT_EQ(s.CheckVictory(vtImmediate), 1);
  EXPECT_EQ(s.CheckVictory(vtEndOfTurn), 0);  // not this objective's timing
  s.Units[0].Pos = {4, 5};
  s.Units[0].Alive = false;
  EXPECT_EQ(s.CheckVictory(vtImmediate), 2);
  s.Units[0].Alive = true;
  // Round limit 16: the Royal end of turn of round 16 goes on, the Pirates' one loses.
  s.TurnNumber = 16;
  EXPECT_EQ(s.CheckVictory(vtEndOfTurn), 0);
  s.ActivePlayer = 2;
  EXPECT_EQ(s.CheckVictory(vtEndOfTurn), 2);
  // The round limit comes before elimination.
  s.Units[2].Alive = false;
  EXPECT_EQ(s.CheckVictory(vtEndOfTurn), 2);
  s.TurnNumber = 3;
  EXPECT_EQ(s.CheckVictory(vtImmediate), 1);
}

TEST(Victory, ReachWithoutEscort) {
  TObjective ob;
  ob.Kind = vkReachHex;
  ob.TargetHex = {7, 2};
  ob.GuardedUnitIdx = 1;  // names a pirate ship: no escort
  TSimState s =
      Board({TUnitPlacement::Create(0, 1, {1, 1}), TUnitPlacement::Create(0, 2, {9, 9})}, ob);
  EXPECT_EQ(s.CheckVictory(vtImmediate), 0);
  s.Units[1].Pos = {7, 2};
  EXPECT_EQ(s.CheckVictory(vtImmediate), 0);
  s.Units[0].Pos = {7, 2};  // pirate still "there" but Royal is the first live ship in index order
  EXPECT_EQ(s.CheckVictory(vtImmediate), 1);
}

TEST(Victory, HoldHex) {
  TObjective ob;
  ob.Kind = vkHoldHex;
  ob.Timing = vtEndOfTurn;
  ob.Side = 1;
  ob.TargetHex = {5, 5};
  ob.TurnLimit = 2;
  EXPECT_EQ(ob.GameTurnLimit(), 6);
  ob.MaxTurns = 9;
  EXPECT_EQ(ob.GameTurnLimit(), 9);
  ob.MaxTurns = 0;
  TSimState s =
      Board({TUnitPlacement::Create(0, 1, {5, 5}), TUnitPlacement::Create(0, 2, {9, 9})}, ob);
  // Royal holds at the ends of two consecutive Royal turns...
  EXPECT_EQ(s.CheckVictory(vtEndOfTurn), 0);
  s.EndTurn();
  EXPECT_EQ(s.HoldCounter, 1);
  EXPECT_EQ(s.CheckVictory(vtEndOfTurn), 0);
  s.EndTurn();  // the pirates' end of turn leaves the counter alone
  EXPECT_EQ(s.HoldCounter, 1);
  EXPECT_EQ(s.CheckVictory(vtEndOfTurn), 0);
  s.EndTurn();
  EXPECT_EQ(s.HoldCounter, 2);
  // ...and wins at the following end-of-turn check.
  EXPECT_EQ(s.CheckVictory(vtEndOfTurn), 1);
  // Leaving the hex resets the count.
  s.Units[0].Pos = {6, 5};
  s.ActivePlayer = 1;
  s.EndTurn();
  EXPECT_EQ(s.HoldCounter, 0);
  // At the cap the holding side that failed loses.
  s.TurnNumber = 6;
  s.ActivePlayer = 2;
  EXPECT_EQ(s.CheckVictory(vtEndOfTurn), 2);
}

TEST(Victory, PiratesHolding) {
  TObjective ob;
  ob.Kind = vkHoldHex;
  ob.Timing = vtEndOfTurn;
  ob.Side = 2;
  ob.TargetHex = {5, 5};
  ob.TurnLimit = 2;
  TSimState s =
      Board({TUnitPlacement::Create(0, 1, {1, 1}), TUnitPlacement::Create(0, 2, {5, 5})}, ob);
  s.HoldCounter = 1;
  s.TurnNumber = 6;
  s.ActivePlayer = 2;
  EXPECT_EQ(s.CheckVictory(vtEndOfTurn), 2);
  s.Units[1].Pos = {6, 6};
  EXPECT_EQ(s.CheckVictory(vtEndOfTurn), 1);
}

TEST(Victory, ProtectAndSurvive) {
  TObjective ob;
  ob.Kind = vkProtectUnit;
  ob.Timing = vtEndOfTurn;
  ob.GuardedUnitIdx = 0;
  ob.TurnLimit = 5;
  TSimState s =
      Board({TUnitPlacement::Create(4, 1, {1, 1}), TUnitPlacement::Create(0, 2, {9, 9})}, ob);
  EXPECT_EQ(s.CheckVictory(vtEndOfTurn), 0);
  s.TurnNumber = 5;  // won at the end of the first half-turn of round 5
  EXPECT_EQ(s.CheckVictory(vtEndOfTurn), 1);
  s.Units[0].Alive = false;
  s.Units.push_back(s.Units[1]);
  s.Units.back().Owner = 1;
  s.Units.back().Alive = true;
  EXPECT_EQ(s.CheckVictory(vtEndOfTurn), 2);
  s.Objective.GuardedUnitIdx = 99;
  s.Units[0].Alive = true;
  EXPECT_EQ(s.CheckVictory(vtEndOfTurn), 2);

  ob.Kind = vkSurviveTurns;
  ob.TurnLimit = 4;
  TSimState v =
      Board({TUnitPlacement::Create(1, 1, {1, 1}), TUnitPlacement::Create(0, 2, {9, 9})}, ob);
  v.TurnNumber = 3;
  EXPECT_EQ(v.CheckVictory(vtEndOfTurn), 0);
  v.TurnNumber = 4;
  EXPECT_EQ(v.CheckVictory(vtEndOfTurn), 1);
  // Sinking the last pirate decides only at the end of the turn.
  v.TurnNumber = 2;
  v.Units[1].Alive = false;
  EXPECT_EQ(v.CheckVictory(vtImmediate), 0);
  EXPECT_EQ(v.CheckVictory(vtEndOfTurn), 1);
}

TEST(CaptainBonus, Levels) {
  auto fleet = [] {
    return Board({TUnitPlacement::Create(0, 1, {1, 1}), TUnitPlacement::Create(0, 1, {2, 1}),
                  TUnitPlacement::Create(1, 1, {3, 1}), TUnitPlacement::Create(1, 2, {9, 9}),
                  TUnitPlacement::Create(4, 1, {4, 1})});
  };
  TSimState s = fleet();
  const TSimState start = s;
  EXPECT_EQ(ApplyCaptainBonus(s, 1, 0), "");
  EXPECT_EQ(s, start);

  s = fleet();
  EXPECT_EQ(ApplyCaptainBonus(s, 1, 1),
            "Fregata AP 5→5, DMG 7→7, HP 22→22; Šalupa AP 6→7, DMG 8→8, HP 14→14; "
            "Obchodní konvoj AP 3→3, DMG 0→0, HP 28→28");
  EXPECT_EQ(s.Units[2].Move, 7);
  EXPECT_EQ(s.Units[3].MaxMove, 6);  // the other side is untouched

  s = fleet();
  EXPECT_EQ(ApplyCaptainBonus(s, 1, 5).rfind("Fregata AP 5→6, DMG 7→9, HP 22→24; Šalupa", 0), 0u);
  EXPECT_EQ(s.Units[1].Damage, 9);
  EXPECT_EQ(s.Units[1].HP, 24);
  EXPECT_EQ(s.Units[2].MaxMove, 8);  // sloop +2
  EXPECT_EQ(s.Units[2].Damage, 10);  // 8 + ceil(1.2)
  EXPECT_EQ(s.Units[4].Damage, 0);   // no guns, no bonus

  s = fleet();
  ApplyCaptainBonus(s, 1, 2);
  EXPECT_EQ(s.Units[0].Damage, 8);  // 7 + ceil(0.7)
  EXPECT_EQ(s.Units[0].MaxHP, 22);
  s = fleet();
  s.Units[0].Alive = false;
  ApplyCaptainBonus(s, 1, 3);
  EXPECT_EQ(s.Units[0].MaxHP, 22);  // sunk ships get nothing
  EXPECT_EQ(s.Units[1].MaxHP, 24);
}

}  // namespace
}  // namespace kel

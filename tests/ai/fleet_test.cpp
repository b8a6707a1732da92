// The fleet planner: strengths, carriers, focus, choke points and the orders.
#include <gtest/gtest.h>

#include "ai/fleet.h"
#include "ai_fixtures.h"

namespace kel {
namespace {

using namespace kel::test;

TFleetPlan Plan(const TSimState& st, Byte side, int level) {
  return BuildFleetPlan(st, side, GetLevelProfile(level), BuildAIDist(st, side));
}

TShipOrder Order(TShipOrderKind k, int unit = -1, THexCoord hex = {-1, -1}) {
  return {k, unit, hex};
}

// Two frigates a side far apart, the second Royal frigate has fired this turn.
TSimState EvenDuel() {
  TSimState st = Battle(20, 20,
                        {Ship(Frigate, 1, 3, 5), Ship(Frigate, 1, 4, 5), Ship(Frigate, 2, 14, 5),
                         Ship(Frigate, 2, 15, 5)});
  st.Units[1].SalvosThisTurn = 1;
  return st;
}

TEST(FleetPlan, DestroyAllEvenFleetsRegroupOnlyShipsThatFired) {
  const TSimState st = EvenDuel();
  const TFleetPlan p4 = Plan(st, 1, 4);
  EXPECT_TRUE(p4.Valid);
  EXPECT_EQ(p4.Mode, 3);
  EXPECT_EQ(p4.Tier, 0);
  EXPECT_EQ(p4.Centroid, (THexCoord{3, 5}));  // equal sums: the first ship
  EXPECT_EQ(p4.Orders, (std::vector<TShipOrder>{Order(soEngage), Order(soRegroup, -1, {3, 5}),
                                                Order(soNone), Order(soNone)}));
  EXPECT_EQ(PlanText(p4),
            "síla 462 : 462 (1.00 vyrovnaní), cíl zničit vše, nositel -1 / soupeře -1, focus -1 "
            "(0 lodí), blok [-1,-1], těžiště [3,5]; Engage 1, Regroup 1");
  const TFleetPlan p2 = Plan(st, 1, 2);
  EXPECT_EQ(p2.Orders, (std::vector<TShipOrder>{Order(soEngage), Order(soEngage), Order(soNone),
                                                Order(soNone)}));
}

TEST(FleetPlan, WeakerSideRegroupsOnTheCentroid) {
  // Two sloops (140 each) against two frigates (231 each): ratio 0.61.
  const TSimState st =
      Battle(20, 20,
             {Ship(Sloop, 1, 3, 5), Ship(Sloop, 1, 5, 5), Ship(Sloop, 1, 4, 5),
              Ship(Frigate, 2, 14, 5), Ship(Frigate, 2, 15, 5), Ship(Frigate, 2, 16, 5)});
  const TFleetPlan p = Plan(st, 1, 4);
  EXPECT_EQ(p.Tier, -1);
  EXPECT_NEAR(p.Ratio, 420.0 / 693.0, 1e-12);
  EXPECT_EQ(p.Centroid, (THexCoord{4, 5}));
  for (int i : {0, 1, 2}) EXPECT_EQ(p.Orders[static_cast<size_t>(i)], Order(soRegroup, -1, {4, 5}));
  EXPECT_EQ(p.Orders[3], Order(soNone));
}

TEST(FleetPlan, NoArmedEnemyMeansRatio99) {
  const TSimState st = Battle(20, 20, {Ship(Frigate, 1, 3, 5), Ship(Convoy, 2, 14, 5)});
  const TFleetPlan p = Plan(st, 1, 4);
  EXPECT_EQ(p.EnemyStrength, 0.0);
  EXPECT_EQ(p.Ratio, 99.0);
  EXPECT_EQ(p.Tier, 1);
}

// A Royal convoy to escort to (18,10), three Royal frigates, and the pirates.
TSimState ConvoyRun(int pirateFrigates) {
  TSimState st = Battle(20, 20,
                        {Ship(Convoy, 1, 3, 10), Ship(Frigate, 1, 4, 10), Ship(Frigate, 1, 3, 13),
                         Ship(Frigate, 1, 2, 9), Ship(Sloop, 2, 16, 2), Ship(Frigate, 2, 16, 3),
                         Ship(Frigate, 2, 16, 4), Ship(Frigate, 2, 16, 5)},
                        {}, Objective(vkReachHex, 1, {18, 10}, 0));
  for (int i = 5; i < 5 + 3 - pirateFrigates; ++i) st.Units[static_cast<size_t>(i)].Alive = false;
  return st;
}

TEST(FleetPlan, OwnConvoyRunsWithEscorts) {
  {
    const TFleetPlan p = Plan(ConvoyRun(0), 1, 4);  // a lone sloop: far stronger
    EXPECT_EQ(p.Tier, 1);
    EXPECT_TRUE(p.GoalMine);
    EXPECT_FALSE(p.TimePressure);
    EXPECT_EQ(p.Carrier, 0);
    EXPECT_EQ(p.Orders[0], Order(soRun, -1, {18, 10}));
    // The two frigates nearest the convoy escort it, the third engages.
    EXPECT_EQ(p.Orders[1], Order(soEscort, 0));
    EXPECT_EQ(p.Orders[3], Order(soEscort, 0));
    EXPECT_EQ(p.Orders[2], Order(soEngage));
  }
  {
    const TFleetPlan p = Plan(ConvoyRun(3), 1, 4);  // even: everyone escorts
    EXPECT_EQ(p.Tier, 0);
    for (int i : {1, 2, 3}) EXPECT_EQ(p.Orders[static_cast<size_t>(i)], Order(soEscort, 0));
  }
}

TEST(FleetPlan, ConvoyUnderTimePressureRunsWithOneEscort) {
  TSimState st = ConvoyRun(3);
  st.Objective.TurnLimit = 6;  // 15 hexes at 3 AP: ETA 5, one round to spare
  const TFleetPlan p = Plan(st, 1, 4);
  EXPECT_TRUE(p.TimePressure);
  EXPECT_EQ(p.Orders[0], Order(soRun, -1, {18, 10}));
  // The frigates can make it too (ETA 3) and run, but the unarmed convoy keeps the one
  // nearest the enemy as its escort.
  EXPECT_EQ(p.Orders[1], Order(soEscort, 0));
  EXPECT_EQ(p.Orders[2], Order(soRun, -1, {18, 10}));
  EXPECT_EQ(p.Orders[3], Order(soRun, -1, {18, 10}));
}

// A wall at column 10 with one gap at (10,10); the Royal convoy must pass it to (17,10).
TSimState Strait() {
  std::initializer_list<std::string> rows = {
      "..........#", "..........#", "..........#", "..........#", "..........#",
      "..........#", "..........#", "..........#", "..........#", "..........#",
      "...........", "..........#", "..........#", "..........#", "..........#",
      "..........#", "..........#", "..........#", "..........#", "..........#"};
  return Battle(20, 20,
                {Ship(Convoy, 1, 3, 10), Ship(Frigate, 1, 4, 8), Ship(Frigate, 1, 4, 12),
                 Ship(Frigate, 2, 15, 5), Ship(Frigate, 2, 16, 5)},
                rows, Objective(vkReachHex, 1, {17, 10}, 0, 20));
}

TEST(FleetPlan, HuntTheEnemyConvoyAndBlockItsStrait) {
  const TSimState st = Strait();
  const TFleetPlan p = Plan(st, 2, 4);
  EXPECT_TRUE(p.GoalTheirs);
  EXPECT_EQ(p.Tier, 0);
  EXPECT_EQ(p.EnemyCarrier, 0);
  // The narrow hexes of the path are either side of the gap; the pirates' side wins.
  EXPECT_EQ(p.BlockHex, (THexCoord{11, 10}));
  EXPECT_EQ(ChooseBlockHex(st, BuildAIDist(st, 2).TMap, {3, 10}, {5, 10}), (THexCoord{10, 10}));
  // Half the fleet (one of two) blocks; the rest hunts.
  EXPECT_EQ(p.Orders[3], Order(soBlock, -1, {11, 10}));
  EXPECT_EQ(p.Orders[4], Order(soHunt, 0));
  EXPECT_EQ(MapDist(p.HuntMap, {3, 10}), 0);
  EXPECT_EQ(MapDist(p.BlockMap, {11, 10}), 0);
  // The basic plan has no hunting: those ships just engage.
  const TFleetPlan p2 = Plan(st, 2, 2);
  EXPECT_EQ(p2.Orders[3], Order(soBlock, -1, {11, 10}));
  EXPECT_EQ(p2.Orders[4], Order(soEngage));
}

TEST(FleetPlan, FocusPrefersATargetTwoShipsCanReach) {
  // The sloop (14 HP) is weaker but only one frigate reaches it; both reach the galleon.
  const TSimState st = Battle(20, 20,
                              {Ship(Frigate, 1, 5, 5), Ship(Frigate, 1, 5, 9),
                               Ship(Sloop, 2, 11, 5), Ship(Galleon, 2, 8, 7)});
  EXPECT_EQ(ChooseFocusTarget(st, 1, 2), (std::pair<int, int>{3, 2}));
  EXPECT_EQ(ChooseFocusTarget(st, 1, 3), (std::pair<int, int>{3, 2}));
  // Ships that acted do not count; nobody in reach gives none.
  TSimState acted = st;
  acted.Units[1].HasActedThisTurn = true;
  EXPECT_EQ(ChooseFocusTarget(acted, 1, 3), (std::pair<int, int>{2, 1}));
  acted.Units[0].HasActedThisTurn = true;
  EXPECT_EQ(ChooseFocusTarget(acted, 1, 3), (std::pair<int, int>{-1, 0}));
  // Of two targets in the same class, the lower remaining value: the galleon's 38 HP less
  // two salvos of 7 is still more than the sloop's 14.
  const TSimState two = Battle(20, 20,
                               {Ship(Frigate, 1, 5, 5), Ship(Frigate, 1, 5, 6),
                                Ship(Galleon, 2, 8, 5), Ship(Sloop, 2, 8, 6)});
  EXPECT_EQ(ChooseFocusTarget(two, 1, 3), (std::pair<int, int>{3, 2}));
}

TEST(FleetPlan, HelpersOnSmallCases) {
  const TSimState st = Battle(20, 20,
                              {Ship(Galleon, 1, 2, 10), Ship(Frigate, 1, 4, 10),
                               Ship(Sloop, 1, 6, 10), Ship(Frigate, 2, 15, 10)},
                              {}, Objective(vkReachHex, 1, {9, 10}));
  const TAIDist d = BuildAIDist(st, 1);
  EXPECT_EQ(CarrierETA(st, 0, d.TMap), 3);  // 7 hexes at 3 AP
  EXPECT_EQ(CarrierETA(st, 2, d.TMap), 1);
  EXPECT_EQ(CarrierETA(st, 9, d.TMap), 999);
  EXPECT_EQ(CarrierETA(st, 0, {}), 999);
  EXPECT_EQ(FleetCentroid(st, 1), (THexCoord{4, 10}));
  EXPECT_EQ(FleetCentroid(Battle(20, 20, {Ship(Frigate, 2, 1, 1)}), 1), (THexCoord{-1, -1}));
  // Own carrier: the strongest that arrives in time, else the fastest.
  EXPECT_EQ(ChooseCarrier(st, 1, d.TMap, true, -1), 0);
  EXPECT_EQ(ChooseCarrier(st, 1, d.TMap, true, 3), 1);  // galleon needs 3 rounds, has 2
  EXPECT_EQ(ChooseCarrier(st, 1, d.TMap, true, 0), 2);  // nobody in time: the sloop is fastest
  // The enemy's guessed carrier: nearest the target.
  EXPECT_EQ(ChooseCarrier(st, 2, d.TMap, false, -1), 3);
  EXPECT_EQ(ChooseCarrier(Battle(20, 20, {Ship(Frigate, 1, 1, 1)}), 1, d.TMap, true, -1), -1);
}

TEST(FleetPlan, PlanlessCasesAndSamePlan) {
  const TSimState st = EvenDuel();
  const TFleetPlan none = Plan(st, 1, 1);
  EXPECT_TRUE(none.Valid);
  EXPECT_EQ(none.Mode, 0);
  EXPECT_EQ(PlanText(none), "bez plánu");
  for (const TShipOrder& o : none.Orders) EXPECT_EQ(o, Order(soNone));
  TSimState sunk = st;
  sunk.Units[0].Alive = sunk.Units[1].Alive = false;
  EXPECT_EQ(Plan(sunk, 1, 5).Mode, 0);
  EXPECT_EQ(PlanText(TFleetPlan{}), "bez plánu");

  const TFleetPlan a = Plan(st, 1, 4);
  TFleetPlan b = Plan(st, 1, 4);
  EXPECT_TRUE(SamePlan(a, b));
  b.EscortMap.assign(CellCount, 0);  // maps are not compared
  EXPECT_TRUE(SamePlan(a, b));
  b.Orders[0].TargetHex = {1, 1};
  EXPECT_FALSE(SamePlan(a, b));
}

}  // namespace
}  // namespace kel

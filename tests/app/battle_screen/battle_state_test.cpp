// The battle screen's shared state: side colours, the cost of a plan, burning hexes, the
// enemy preview; and background jobs handing results back through a pumped queue.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/battle_screen/battle_state.h"
#include "app/shell/background_jobs.h"
#include "rules/catalog.h"
#include "rules/gunnery.h"
#include "rules/missions.h"

namespace kel {
namespace {

class BattleState : public ::testing::Test {
 protected:
  void SetUp() override {
    FSaved = CurrentShipLook();
    CurrentShipLook() = BuiltInShipLook();
    St.FLookBase = BuiltInShipLook();
    St.FState = CreateBattleState(GetMission(0));
  }
  void TearDown() override { CurrentShipLook() = FSaved; }
  TBattleScreenState St;

 private:
  TShipLook FSaved;
};

TEST_F(BattleState, SideColoursForTheCaptainAndTheOpponent) {
  const TColor white = 0xFFFFFFFF, mint = 0xFF34E8A8, red = 0xFFFF3B3B, gold = 0xFFFFD166,
               sky = 0xFF38BDF8, grey = 0xFF64748B;
  const struct {
    int Flag;
    Byte Local;
    bool Net;
    TColor NetColour;
    TShipColors Royal, Pirate;
    const char* Why;
  } cases[] = {
      {-1,
       1,
       false,
       0,
       {white, white, DimColor(white), grey},
       {0, red, DimColor(red), red},
       "no captain: white, finished ships grey"},
      {0,
       1,
       false,
       0,
       {white, white, DimColor(white), grey},
       {0, red, DimColor(red), red},
       "white captain: the pirates keep their look"},
      {2,
       1,
       false,
       0,
       {mint, mint, DimColor(mint), mint},
       {0, red, DimColor(red), red},
       "mint captain"},
      {0,
       2,
       false,
       0,
       {0, mint, DimColor(mint), mint},
       {white, white, DimColor(white), grey},
       "playing the pirates in white"},
      {2,
       2,
       false,
       0,
       {gold, gold, DimColor(gold), gold},
       {mint, mint, DimColor(mint), mint},
       "mint pirates: the royal mint would clash, so gold"},
      {0,
       1,
       true,
       0x0038BDF8,
       {white, white, DimColor(white), grey},
       {sky, sky, DimColor(sky), sky},
       "a network opponent's colour, alpha made opaque"},
      {0,
       1,
       true,
       0xFFFFFFFF,
       {white, white, DimColor(white), grey},
       {gold, gold, DimColor(gold), gold},
       "an opponent in our colour gets the first free one"},
  };
  for (const auto& c : cases) {
    St.FLocalSide = c.Local;
    St.FNetGame = c.Net;
    St.ApplySideColours(c.Flag, c.NetColour);
    EXPECT_EQ(SideLook(1), c.Royal) << c.Why;
    EXPECT_EQ(SideLook(2), c.Pirate) << c.Why;
    EXPECT_EQ(St.FPlayerColor, c.Royal.Ring) << c.Why;
    EXPECT_EQ(St.FAIColor, c.Pirate.Ring) << c.Why;
  }
  // The ship laboratory keeps whatever look it is editing.
  St.FShipLab = true;
  St.FLocalSide = 1;
  St.ApplySideColours(4);
  EXPECT_NE(SideLook(1).Ring, 0xFFF472B6);
}

TEST_F(BattleState, PlannedCostCountsStepsAndTheTurnAtTheEnd) {
  // The frigate at (3,12) heading north-west; the sloop (flat keel) at (5,12).
  St.FSelected = 1;
  const TUnit& f = *St.SelectedUnit();
  ASSERT_EQ(f.TypeId, 0);
  const THexCoord a = f.Pos.StepInDir(4), b = a.StepInDir(4), off{-1, 9};
  const Byte offArrival = HexDirectionTo(a, off);
  const int shallows = GetTerrainType(1).MoveCost;
  const struct {
    std::vector<THexCoord> Route;
    Byte Facing;
    int Cost;
  } cases[] = {
      {{}, 0, 0},
      {{f.Pos}, f.Facing, 0},                               // no turn
      {{f.Pos}, static_cast<Byte>((f.Facing + 1) % 6), 1},  // a turn in place
      {{f.Pos, a, b}, 4, 2},                                // straight on
      {{f.Pos, a, b}, 5, 3},                                // turning at the end costs one more
      {{f.Pos, a, off}, offArrival, 1},                     // off-board hexes cost nothing
  };
  for (const auto& c : cases) {
    St.FPlannedPath = c.Route;
    St.FPlannedEndFacing = c.Facing;
    EXPECT_EQ(St.PlannedCost(), c.Cost) << c.Route.size() << " hexes, facing " << int(c.Facing);
  }
  // Through shallows at (4,7): the terrain's cost, unless the keel ignores it.
  const std::vector<THexCoord> shoal = {{4, 8}, {4, 7}};
  EXPECT_EQ(St.RouteStepCost(shoal), shallows);
  St.FSelected = 2;
  ASSERT_EQ(St.SelectedUnit()->TypeId, 1);
  EXPECT_EQ(St.RouteStepCost(shoal), 1);
  St.FSelected = -1;
  EXPECT_EQ(St.RouteStepCost(shoal), 0);
}

TEST_F(BattleState, FlamesLastUntilTheBurningSideMovesAgain) {
  St.FState.ActivePlayer = 2;
  const int n = St.FState.TurnNumber;
  St.AddBurn({0, 0}, 2);  // a corner: off-board neighbours are kept too
  ASSERT_EQ(St.FBurns.size(), 7u);
  EXPECT_EQ(St.FBurns[0].Hex, (THexCoord{0, 0}));
  EXPECT_EQ(St.FBurns[0].Turn, n);
  St.FState.EndTurn();  // side 1, turn n + 1
  St.DropOldBurns();
  EXPECT_EQ(St.FBurns.size(), 7u);
  St.FState.EndTurn();  // side 2, turn n + 1
  St.DropOldBurns();
  EXPECT_TRUE(St.FBurns.empty());

  St.AddBurn({5, 5}, 2);  // set now, in side 2's own turn: stays through it
  St.DropOldBurns();
  EXPECT_EQ(St.FBurns.size(), 7u);
}

TEST_F(BattleState, EnemyPreviewShowsWhereTheInspectedEnemyCanSailAndFire) {
  // The pirate mortar ketch at (5,0): fires in every direction within its range band.
  St.FInspectedUnitIdx = 6;
  const TUnit& k = St.FState.Units[6];
  ASSERT_EQ(k.TypeId, 3);
  St.FState.Units[6].Move = 0;  // the preview assumes a fresh ship
  St.FState.Units[6].HasActedThisTurn = true;
  const auto flags = St.EnemyPreview();
  int reach = 0;
  for (int i = 0; i < CellCount; ++i) {
    const THexCoord h = IndexToHex(i);
    const Byte f = flags[static_cast<size_t>(i)];
    const int d = h.Distance(k.Pos);
    EXPECT_EQ((f & pvFire) != 0, d >= MinAttackRange(k) && d <= EffectiveAttackRange(k))
        << h.Q << "," << h.R;
    if (f & pvReach) ++reach;
    if (f & pvReachAP) {
      EXPECT_TRUE(f & pvReach);
    }
  }
  EXPECT_GT(reach, 3);
  EXPECT_TRUE(flags[static_cast<size_t>(HexIndex(k.Pos))] & pvReachAP);

  // No preview for an own ship, a sunk one, with a selection or during an animation; the
  // guide's ship is shown whoever owns it.
  const struct {
    int Inspected, Selected, Guide;
    bool Animating, Sunk, Shown;
  } cases[] = {{6, -1, -1, false, false, true},  {1, -1, -1, false, false, false},
               {6, 2, -1, false, false, false},  {6, -1, -1, true, false, false},
               {6, -1, -1, false, true, false},  {-1, -1, 1, false, false, true},
               {99, -1, -1, false, false, false}};
  for (const auto& c : cases) {
    St.FInspectedUnitIdx = c.Inspected;
    St.FSelected = c.Selected;
    St.FGuideShowUnit = c.Guide;
    St.FAnimating = c.Animating;
    St.FState.Units[6].Alive = !c.Sunk;
    EXPECT_EQ(St.PreviewUnit() >= 0, c.Shown) << c.Inspected << " " << c.Selected;
    const auto f = St.EnemyPreview();
    bool any = false;
    for (Byte b : f) any |= b != 0;
    EXPECT_EQ(any, c.Shown);
  }
}

TEST_F(BattleState, RefreshAndClearSelection) {
  St.FSelected = 1;
  St.FLockedTargetIdx = 5;
  St.FPlannedPath = {{1, 1}};
  St.RefreshReach();
  EXPECT_FALSE(St.FReach.empty());
  EXPECT_EQ(St.FReach.front().Coord, St.SelectedUnit()->Pos);
  EXPECT_EQ(St.FLockedTargetIdx, -1);
  EXPECT_TRUE(St.FPlannedPath.empty());
  St.FInspectedUnitIdx = 4;
  St.ClearSelection();
  EXPECT_EQ(St.FSelected, -1);
  EXPECT_EQ(St.FInspectedUnitIdx, -1);
  EXPECT_TRUE(St.FReach.empty());
  EXPECT_TRUE(St.FTargets.empty());
}

TEST(DirectionNames, AllSixAndCalm) {
  EXPECT_EQ(DirectionName(0), "→ V (Východní)");
  EXPECT_EQ(DirectionName(4), "↖ SZ (Severozápadní)");
  EXPECT_EQ(DirectionName(6), "Bezvětří");
  EXPECT_EQ(DirectionShortName(5), "↗ SV");
  EXPECT_EQ(DirectionShortName(-1), "Bezvětří");
}

TEST(BackgroundJobs, ResultsArriveWhenPumpedAndNotAfterAStop) {
  TPumpedUiQueue queue;
  std::vector<int> got;
  {
    TBackgroundJobs jobs(queue);
    jobs.Run<int>([](std::stop_token) { return 7; }, [&](int v) { got.push_back(v); });
    while (jobs.Running() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(got.empty());  // only on the UI thread, when it pumps
    queue.Pump();
    EXPECT_EQ(got, std::vector<int>{7});

    // Finished and queued, then stopped: the result must not land.
    jobs.Run<int>([](std::stop_token) { return 8; }, [&](int v) { got.push_back(v); });
    while (jobs.Running() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    jobs.StopAll();
    queue.Pump();
    EXPECT_EQ(got, std::vector<int>{7});

    // Running when the owner goes: asked to stop, joined, nothing delivered.
    std::atomic<bool> running{false};
    jobs.Run<int>(
        [&](std::stop_token st) {
          running = true;
          while (!st.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          return 9;
        },
        [&](int v) { got.push_back(v); });
    while (!running) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  queue.Pump();
  EXPECT_EQ(got, std::vector<int>{7});
}

}  // namespace
}  // namespace kel

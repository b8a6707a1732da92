// Fleet command: the plan for every ship of the side, then the order played on the screen.
#include <gtest/gtest.h>

#include "app/battle_screen/fleet_command.h"
#include "app/board/board_view.h"
#include "app/shell/main_window.h"
#include "app_fixture.h"
#include "rules/actions.h"
#include "rules/missions.h"
#include "rules/movement.h"

namespace kel {
namespace {

using testing::Pump;

// Beam() is two steps from kShip in direction 1; the first plan case shows a frigate at kShip
// facing direction 0 can fire on it without moving.
const THexCoord kShip{10, 10};
THexCoord Beam() {
  return kShip.StepInDir(1).StepInDir(1);
}

// Royal ships heading east, pirates heading west; open sea everywhere.
TSimState Sea(std::initializer_list<TUnitPlacement> AShips) {
  // Terrain stays as CreateBattleState makes it; tests that need rock overwrite Terrain
  // afterwards.
  TMissionDef m;
  m.Placements = AShips;
  TSimState st = CreateBattleState(m);
  st.ActivePlayer = 1;
  for (TUnit& u : st.Units) u.Facing = u.Owner == 1 ? 0 : 3;
  return st;
}

// No reach entry is closer to the hex than where the ship ends.
bool NoneCloser(const TSimState& AState, int AShip, const THexCoord& AEnd, const THexCoord& AHex) {
  for (const TReachableHex& r : ReachableHexes(AState, AShip))
    if (r.Coord.Distance(AHex) < AEnd.Distance(AHex)) return false;
  return true;
}

// Each plan is replayed action by action on a working copy, so every later action is checked for
// legality against the state the earlier ones left behind.
TEST(FleetPlan, OrdersPerCase) {
  struct Case {
    const char* What;
    TSimState St;
    THexCoord Hex;
    bool Attack;
    // Per action: ship index and kind.
    std::vector<std::pair<int, TActionKind>> Acts;
  };
  // The target has 1 HP, so the nearer frigate at kShip sinks it with the first salvo. The frigate
  // at (2,10) then has no target left and only sails.
  TSimState sunk = Sea({TUnitPlacement::Create(0, 1, {2, 10}), TUnitPlacement::Create(0, 1, kShip),
                        TUnitPlacement::Create(1, 2, Beam())});
  sunk.Units[2].HP = 1;
  TSimState boxed = Sea({TUnitPlacement::Create(0, 1, kShip)});
  // Terrain 3 on all six neighbours of kShip walls the frigate in, so the plan gives it no order.
  for (int d = 0; d < 6; ++d) boxed.Terrain[static_cast<size_t>(HexIndex(kShip.StepInDir(d)))] = 3;
  TSimState done = Sea({TUnitPlacement::Create(0, 1, kShip), TUnitPlacement::Create(0, 1, {3, 3})});
  // Ship 0 has acted and ship 1 has no AP, so neither gets an action.
  done.Units[0].HasActedThisTurn = true;
  done.Units[1].Move = 0;
  const Case cases[] = {
      {"a target in the broadside is fired at from the spot",
       Sea({TUnitPlacement::Create(0, 1, kShip), TUnitPlacement::Create(1, 2, Beam())}),
       Beam(),
       true,
       {{0, akAttack}}},
      {"a target out of reach makes the ship sail toward it",
       Sea({TUnitPlacement::Create(0, 1, {1, 10}), TUnitPlacement::Create(1, 2, {18, 10})}),
       {18, 10},
       true,
       {{0, akMove}}},
      {"the nearer ship goes first; the target it sinks leaves the other one sailing",
       sunk,
       Beam(),
       true,
       {{1, akAttack}, {0, akMove}}},
      {"open water: every ship sails, the nearer one first",
       Sea({TUnitPlacement::Create(0, 1, {2, 4}), TUnitPlacement::Create(1, 1, {8, 4})}),
       {14, 4},
       false,
       {{1, akMove}, {0, akMove}}},
      {"a ship boxed in by rock cannot come closer", boxed, {18, 18}, false, {}},
      {"ships that acted or have no AP left", done, {18, 18}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const TFleetOrder plan = PlanFleetOrder(c.St, 1, c.Hex);
    EXPECT_EQ(plan.Attack, c.Attack);
    // The size is asserted before the loop indexes c.Acts by the plan's positions.
    ASSERT_EQ(plan.Actions.size(), c.Acts.size());
    TSimState w = c.St;
    for (size_t i = 0; i < plan.Actions.size(); ++i) {
      const TGameAction& a = plan.Actions[i];
      EXPECT_EQ(a.UnitIndex, c.Acts[i].first) << i;
      EXPECT_EQ(a.Kind, c.Acts[i].second) << i;
      std::string why;
      EXPECT_TRUE(IsLegalAction(w, a, why)) << i << " " << why;
      if (a.Kind == akMove) {
        // A move must end strictly nearer the clicked hex than the ship started, and no reachable
        // hex may be nearer still.
        EXPECT_LT(a.MoveTo.Distance(c.Hex),
                  w.Units[static_cast<size_t>(a.UnitIndex)].Pos.Distance(c.Hex));
        EXPECT_TRUE(NoneCloser(w, a.UnitIndex, a.MoveTo, c.Hex)) << i;
      }
      w = ApplyAction(w, a);
    }
  }
  // From the spot, heading kept: the cheapest firing position costs nothing.
  const TFleetOrder spot = PlanFleetOrder(cases[0].St, 1, Beam());
  EXPECT_EQ(spot.Actions[0].MoveTo, kShip);
  EXPECT_EQ(spot.Actions[0].Cost, 0);
  EXPECT_EQ(spot.Actions[0].AttackTarget, Beam());
}

class FleetScreen : public testing::TAppTest {
 protected:
  void SetUp() override {
    TAppTest::SetUp();
    // Replays go under the test's document directory, so Replay().ActionCount() counts what each
    // order played.
    SetReplayDir(Docs + "/replays");
    W = std::make_unique<TFormMain>();
    W->resize(800, 600);
    W->show();
    Pump();
  }
  void TearDown() override {
    // The window is destroyed first, while the replay directory and the fixture it was built under
    // still exist.
    W.reset();
    SetReplayDir("");
    TAppTest::TearDown();
  }
  void Start(const TSimState& AState) {
    TBattleScreenState& b = W->Battle();
    testing::InstantActions(b);
    b.FAutoNextShip = false;
    b.FState = AState;
    // Clears any selection left from the window's own start, so fleet mode begins on the new state
    // alone.
    b.ClearSelection();
  }
  bool Played() {
    // Returns false if the fleet order is still running when PumpUntil gives up.
    return testing::PumpUntil([&] { return !W->Battle().FFleetRunning; });
  }
  std::unique_ptr<TFormMain> W;
};

TEST_F(FleetScreen, TheAnchorArmsOneOrderThatSailsTheWholeFleet) {
  Start(Sea({TUnitPlacement::Create(0, 1, {2, 2}), TUnitPlacement::Create(1, 1, {2, 6}),
             TUnitPlacement::Create(1, 2, {18, 18})}));
  TBattleScreenState& b = W->Battle();
  // FleetTopClick toggles fleet mode, and the status line reports each change.
  W->FleetTopClick();
  EXPECT_TRUE(b.FFleetMode);
  EXPECT_EQ(W->Status(),
            "⚓ Velíš flotile — klikni na moře (plavba) nebo na loď soupeře (útok všemi)");
  W->FleetTopClick();  // and off again
  EXPECT_FALSE(b.FFleetMode);
  EXPECT_EQ(W->Status(), "Velení flotile vypnuto — lodě řídíš po jedné");

  W->FleetTopClick();
  // The plan is computed from the same state before the click, so its MoveTo hexes can be compared
  // with where the ships end.
  const TFleetOrder plan = PlanFleetOrder(b.FState, 1, {12, 4});
  W->Board()->OnHexClick({12, 4}, Qt::LeftButton);
  EXPECT_FALSE(b.FFleetMode);
  EXPECT_TRUE(testing::PumpUntil([&] { return !b.FFleetRunning; }));
  for (const TGameAction& a : plan.Actions)
    EXPECT_EQ(b.FState.Units[static_cast<size_t>(a.UnitIndex)].Pos, a.MoveTo);
  // Two actions are recorded, one move per royal ship; the pirate at (18,18) is not involved.
  EXPECT_EQ(W->Replay().ActionCount(), 2);
  EXPECT_EQ(W->Status(), "⚓ Flotila doplula — lodě se zbylými AP můžou ještě pálit");
  bool logged = false;
  for (const std::string& l : W->Log().Lines())
    logged |=
        l.find("Tah 1 [Hráč]: ⚓ Velení flotile — plavba k [12,4] (2 lodí)") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(FleetScreen, AnOrderNobodyCanFollowLeavesFleetMode) {
  TSimState st = Sea({TUnitPlacement::Create(0, 1, kShip), TUnitPlacement::Create(1, 2, {18, 18})});
  for (int d = 0; d < 6; ++d) st.Terrain[static_cast<size_t>(HexIndex(kShip.StepInDir(d)))] = 3;
  Start(st);
  W->FleetTopClick();
  // The only royal ship is boxed in, so the order has no actions. Fleet mode ends, nothing runs
  // and nothing is recorded.
  W->Board()->OnHexClick({18, 18}, Qt::LeftButton);
  EXPECT_FALSE(W->Battle().FFleetMode);
  EXPECT_FALSE(W->Battle().FFleetRunning);
  EXPECT_EQ(W->Status(), "⚓ Flotila: k cíli se už nikdo nepřiblíží");
  EXPECT_EQ(W->Replay().ActionCount(), 0);
}

TEST_F(FleetScreen, TheOrderStopsWhenTheBattleEnds) {
  // The nearer frigate sinks the last pirate; the other one never sails.
  Start(Sea({TUnitPlacement::Create(0, 1, {2, 10}), TUnitPlacement::Create(0, 1, kShip),
             TUnitPlacement::Create(1, 2, Beam())}));
  TBattleScreenState& b = W->Battle();
  b.FState.Units[2].HP = 1;
  W->FleetTopClick();
  // The plan holds two actions: the salvo that sinks the 1 HP pirate and a move for the far
  // frigate. Once the battle ends, the move is never played.
  W->FleetCommand(Beam());
  ASSERT_EQ(W->FleetActions().size(), 2u);
  EXPECT_TRUE(Played());
  EXPECT_TRUE(b.FGameOver);
  EXPECT_FALSE(b.FState.Units[2].Alive);
  EXPECT_EQ(b.FState.Units[0].Pos, (THexCoord{2, 10}));
  EXPECT_EQ(W->Replay().ActionCount(), 1);
}

TEST_F(FleetScreen, ALaterShipWhoseTargetIsGoneStillSailsToItsHex) {
  // Both frigates are planned to fire; the target goes down before the second one's turn
  // (as when the first salvo sinks it against the plan's expectation).
  const THexCoord far = kShip.StepInDir(3).StepInDir(3).StepInDir(3);
  Start(Sea({TUnitPlacement::Create(0, 1, kShip), TUnitPlacement::Create(0, 1, far),
             TUnitPlacement::Create(1, 2, Beam()), TUnitPlacement::Create(1, 2, {18, 2})}));
  TBattleScreenState& b = W->Battle();
  // With 100 HP the plan expects the target to survive the first salvo, so both frigates are
  // planned to fire.
  b.FState.Units[2].HP = 100;
  W->FleetCommand(Beam());
  const std::vector<TGameAction> plan = W->FleetActions();
  ASSERT_EQ(plan.size(), 2u);
  ASSERT_EQ(plan[1].Kind, akAttack);
  ASSERT_NE(plan[1].MoveTo, far);
  ASSERT_EQ(W->Replay().ActionCount(), 1);  // the first salvo is fired at once
  // The target is sunk by hand between actions. The second frigate's attack then plays as a plain
  // move to its planned hex, and it is still recorded as a second action.
  b.FState.Units[2].HP = 0;
  b.FState.Units[2].Alive = false;
  EXPECT_TRUE(Played());
  EXPECT_FALSE(b.FState.Units[2].Alive);
  EXPECT_FALSE(b.FGameOver);  // one pirate is left
  EXPECT_EQ(b.FState.Units[1].Pos, plan[1].MoveTo);
  EXPECT_EQ(W->Replay().ActionCount(), 2);
}

}  // namespace
}  // namespace kel

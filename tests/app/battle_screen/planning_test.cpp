// The screen's route finder, the target lock and the actions a plan becomes: small boards
// with a few ships and a rock or two, no window.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/battle_screen/planning.h"
#include "rules/actions.h"
#include "rules/catalog.h"
#include "rules/gunnery.h"
#include "rules/missions.h"
#include "rules/movement.h"

namespace kel {
namespace {

// Terrain values written straight into the board's terrain bytes by Put; the FindPath test checks
// that kShallows costs two AP to enter before relying on it.
constexpr int kRock = 3, kShallows = 1;
// Our ship's hex in every fixture case: every route under test starts here and the helpers Walk
// from it.
const THexCoord kShip{10, 10};

// Fixture whose St is rebuilt by Start and has ship 0 selected by Select; the cases call Start,
// then edit terrain with Put or WallIn, then Select, so the reach that Select refreshes is worked
// out on the finished board.
class Planning : public ::testing::Test {
 public:  // the case tables arrange through these
  // Ship 0 is ours (a frigate unless told), heading east; the rest as placed.
  void Start(std::initializer_list<TUnitPlacement> AOthers, int AType = 0) {
    TMissionDef m;
    // Placed first, so our ship is always unit index 0 and the others follow in the order given,
    // from index 1.
    m.Placements = {TUnitPlacement::Create(AType, 1, kShip)};
    m.Placements.insert(m.Placements.end(), AOthers.begin(), AOthers.end());
    // Replaces the whole simulated state, terrain included, so any Put made before a Start is
    // lost.
    St.FState = CreateBattleState(m);
    St.FState.ActivePlayer = 1;
    // Owner 1 faces direction 0, east, and every other owner faces 3.
    for (TUnit& u : St.FState.Units) u.Facing = u.Owner == 1 ? 0 : 3;
  }
  void Select() {
    St.FSelected = 0;
    St.RefreshReach();
  }
  void Put(const THexCoord& AHex, int ATerrain) {
    // The terrain vector is indexed by the hex's HexIndex, and the value is stored as a single
    // Byte.
    St.FState.Terrain[static_cast<size_t>(HexIndex(AHex))] = static_cast<Byte>(ATerrain);
  }
  // Rock on every neighbour of AHex but the listed ones.
  void WallIn(const THexCoord& AHex, std::initializer_list<THexCoord> AOpen = {}) {
    // AHex itself is left as it was; only those of its neighbours not found in AOpen turn to rock.
    for (const THexCoord& n : HexNeighbours(AHex))
      if (std::find(AOpen.begin(), AOpen.end(), n) == AOpen.end()) Put(n, kRock);
  }
  // Cost comes from the screen state's own RouteStepCost, so it depends on which ship is selected,
  // as with the sloop whose shallows cost less.
  int Cost(const std::vector<THexCoord>& ARoute) const { return St.RouteStepCost(ARoute); }

  TBattleScreenState St;
};

// Steps once per listed direction, in order: Walk(kShip, {0, 0}) is the hex two steps east, and
// Walk(kShip, {5, 0}) is one step in direction 5 and then one east.
THexCoord Walk(THexCoord AFrom, std::initializer_list<int> ADirs) {
  for (int d : ADirs) AFrom = AFrom.StepInDir(d);
  return AFrom;
}

// Empty and one-hex routes count as connected; a repeated hex, a jump of two or a hex off the
// board breaks the chain.
TEST(PlanningRoutes, ConnectedMeansAdjacentStepsOnTheBoard) {
  const THexCoord a{5, 5};
  const struct {
    std::vector<THexCoord> Route;
    bool Connected;
  } cases[] = {
      {{}, true},
      {{a}, true},
      {{a, a.StepInDir(0), a.StepInDir(0).StepInDir(1)}, true},
      {{a, Walk(a, {0, 0})}, false},   // a gap: what FindPath gives when it finds no route
      {{a, a}, false},                 // standing still is not a step
      {{{0, 0}, {-1, 0}}, false},      // off the board
      {{a, a.StepInDir(2), a}, true},  // there and back is still a route
  };
  for (const auto& c : cases)
    EXPECT_EQ(RouteIsConnected(c.Route), c.Connected) << c.Route.size() << " hexes";
}

// Each case gives the route length, whether RouteIsSailable accepts the route and, only if it
// does, its step cost; a failed search shows up as the two-hex gap from start to goal.
TEST_F(Planning, FindPathTakesTheCheapestRouteAndNeverJumps) {
  const THexCoord e1 = kShip.StepInDir(0), e2 = Walk(kShip, {0, 0}), e3 = Walk(kShip, {0, 0, 0});
  // Worked tie: straight through shallows on e1 costs 2 + 1 = 3 in three hexes, and the detour
  // round it takes three open steps, also 3, in four hexes; FindPath must pick the shorter one.
  const int shallows = GetTerrainType(kShallows).MoveCost;
  ASSERT_EQ(shallows, 2);  // the tie below needs a detour of the same cost
  const struct {
    const char* Why;
    std::function<void(Planning&)> Arrange;
    THexCoord To;
    int Ship;
    size_t Hexes;  // 2 with Sailable false: no route, the gap
    bool Sailable;
    int Cost;
  } cases[] = {
      {"standing still", [](Planning&) {}, kShip, 0, 1, true, 0},
      {"open water", [](Planning&) {}, e3, 0, 4, true, 3},
      {"through our own ship", [&](Planning& p) { p.Start({TUnitPlacement::Create(1, 1, e1)}); },
       e2, 0, 3, true, 2},
      {"never onto a ship", [&](Planning& p) { p.Start({TUnitPlacement::Create(1, 1, e2)}); }, e2,
       0, 2, false, 0},
      {"shallows cost two, a detour three: the fewer steps win",
       [&](Planning& p) { p.Put(e1, kShallows); }, e2, 0, 3, true, 3},
      {"deeper shallows: round them",
       [&](Planning& p) {
         // With e1 and e2 both shallows, the straight line to e3 costs 2 + 2 + 1 = 5, while four
         // open steps round them cost 4 in five hexes.
         p.Put(e1, kShallows);
         p.Put(e2, kShallows);
       },
       e3, 0, 5, true, 4},
      {"onto a neighbouring rock: the gap looks like a step",
       [&](Planning& p) { p.Put(e1, kRock); }, e1, 0, 2, false, 0},
      {"rock all round the goal", [&](Planning& p) { p.WallIn(e3); }, e3, 0, 2, false, 0},
      {"no way past an enemy in the only gap",
       [&](Planning& p) {
         // The only open neighbour of e3 is the hex west of it, and a ship of owner 2 stands
         // there.
         p.Start({TUnitPlacement::Create(0, 2, e3.StepInDir(3))});
         p.WallIn(e3, {e3.StepInDir(3)});
       },
       e3, 0, 2, false, 0},
      {"without an index the ship on the start hex decides: the flat keel",
       [&](Planning& p) {
         // Our ship becomes type 1, the sloop; with Ship -1 FindPath takes the ship on kShip, so
         // the straight route through the shallows costs 1 + 1 = 2.
         p.Start({}, 1);
         p.Put(e1, kShallows);
       },
       e2, -1, 3, true, 2},
  };
  for (const auto& c : cases) {
    // Every case starts from a clean board; an Arrange that needs more ships calls Start again,
    // which wipes the terrain, so its Puts come after that Start.
    Start({});
    c.Arrange(*this);
    Select();
    const std::vector<THexCoord> route = FindPath(St.FState, kShip, c.To, c.Ship);
    // The ASSERT stops the test before front and back are read from a route of the wrong size, and
    // every case expects at least one hex.
    ASSERT_EQ(route.size(), c.Hexes) << c.Why;
    EXPECT_EQ(route.front(), kShip) << c.Why;
    EXPECT_EQ(route.back(), c.To) << c.Why;
    // Sailability is judged for unit 0, our ship, whatever index FindPath was given.
    EXPECT_EQ(RouteIsSailable(St.FState, route, 0), c.Sailable) << c.Why;
    if (c.Sailable) {
      EXPECT_EQ(Cost(route), c.Cost) << c.Why;
    }
    // Only sailable routes are walked, and the start hex is not checked with CanEnterHex.
    for (size_t i = 1; c.Sailable && i < route.size(); ++i)
      EXPECT_TRUE(CanEnterHex(St.FState, 1, route[i])) << c.Why << " hex " << i;
  }
}

// Type 1 pays one AP per shallows hex: two shallows steps cost 2, where the terrain's MoveCost is
// 2 each.
TEST_F(Planning, TheFlatKeelSailsShallowsAtOneAP) {
  Start({}, 1);  // the sloop
  const THexCoord e2 = Walk(kShip, {0, 0});
  Put(kShip.StepInDir(0), kShallows);
  Put(e2, kShallows);
  Select();
  const std::vector<THexCoord> route = PathFromSelected(St, e2);
  ASSERT_EQ(route.size(), 3u);
  EXPECT_EQ(Cost(route), 2);
  // With no ship selected, PathFromSelected has no start and returns an empty route.
  St.FSelected = -1;
  EXPECT_TRUE(PathFromSelected(St, e2).empty());
}

TEST_F(Planning, AWaypointBendsTheRouteOrIsIgnored) {
  // bend lies one step in direction 5 and then one east, off the straight line to end.
  const THexCoord end = Walk(kShip, {0, 0, 0}), bend = Walk(kShip, {5, 0});
  Start({});
  Select();
  // PathViaWaypoint is given only the waypoint; the route's end comes from the planned path set
  // here.
  St.FPlannedPath = PathFromSelected(St, end);
  const std::vector<THexCoord> via = PathViaWaypoint(St, bend);
  EXPECT_TRUE(RouteIsConnected(via));
  EXPECT_EQ(via.front(), kShip);
  EXPECT_EQ(via.back(), end);
  // The waypoint appears exactly once, so the two legs are joined without repeating it.
  EXPECT_EQ(std::count(via.begin(), via.end(), bend), 1);
  // A waypoint on rock cannot be joined: the plain route to the end instead, never a gap.
  Put(bend, kRock);
  EXPECT_EQ(PathViaWaypoint(St, bend), PathFromSelected(St, end));
}

// Dragging a waypoint never makes a route the ship cannot sail or pay for: a refused drag
// gives nothing and the caller keeps the route it had.
TEST_F(Planning, ADraggedWaypointIsTakenOnlyWhenSailableAndAffordable) {
  // Each case drags one hex of the planned route {kShip, inner, end}: index 0 is the ship's own
  // hex and index 3 lies past the end, and both are refused.
  const THexCoord end = Walk(kShip, {0, 0}), inner = Walk(kShip, {0});
  const THexCoord enemy = Walk(kShip, {1, 1, 1});
  const struct {
    const char* Name;
    int Idx;
    THexCoord To;
    bool Taken;
  } cases[] = {
      {"last waypoint to open sea", 2, Walk(kShip, {5, 5}), true},
      {"inner waypoint bends the route", 1, Walk(kShip, {5}), true},
      {"onto rock", 2, Walk(kShip, {2, 2}), false},
      {"onto an enemy ship", 2, enemy, false},
      {"beyond the AP", 2, Walk(kShip, {0, 0, 0, 0, 0, 0, 0, 0, 0}), false},
      {"the same hex", 2, end, false},
      {"the ship's own hex is no waypoint", 0, Walk(kShip, {5}), false},
      {"past the route's end", 3, Walk(kShip, {5}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Every case gets the same board: an enemy three steps in direction 1 and rock two steps in
    // direction 2, the targets of two of the refused drags.
    Start({TUnitPlacement::Create(0, 2, enemy)});
    Put(Walk(kShip, {2, 2}), kRock);
    Select();
    St.FPlannedPath = {kShip, inner, end};
    // A refused drag returns an empty route.
    const std::vector<THexCoord> r = DragWaypoint(St, c.Idx, c.To);
    EXPECT_EQ(!r.empty(), c.Taken);
    if (r.empty()) continue;
    EXPECT_TRUE(RouteIsSailable(St.FState, r, 0));
    // An accepted route never costs more than our ship's remaining Move.
    EXPECT_LE(Cost(r), St.FState.Units[0].Move);
    EXPECT_EQ(r.front(), kShip);
    EXPECT_NE(std::find(r.begin(), r.end(), c.To), r.end());
    // Dragging the inner waypoint keeps the route's original end.
    if (c.Idx == 1) {
      EXPECT_EQ(r.back(), end);
    }
  }
}

// Each stage of the lock on ship 1, the enemy; every lock must give a salvo the rules take.
TEST_F(Planning, TheTargetLockFindsAPlaceToFireFrom) {
  const THexCoord beam = Walk(kShip, {1, 1});  // two hexes off the starboard side
  const THexCoord ahead4 = Walk(kShip, {0, 0, 0, 0});
  // Used where the lock is expected to give only a route toward the target, or nothing at all once
  // our ship is walled in.
  const THexCoord far{10, 19};
  const struct {
    const char* Why;
    std::function<void(Planning&)> Arrange;
    TLockStage Stage;
  } cases[] = {
      {"in the broadside now", [&](Planning& p) { p.Start({TUnitPlacement::Create(0, 2, beam)}); },
       lsFromSpot},
      {"from the end of the plan",
       [&](Planning& p) {
         p.Start({TUnitPlacement::Create(0, 2, Walk(kShip, {0, 0, 0, 1, 1}))});
         p.Select();
         p.St.FPlannedPath = PathFromSelected(p.St, Walk(kShip, {0, 0, 0}));
         p.St.FPlannedEndFacing = 0;
       },
       lsFromDestination},
      {"sail and fire", [&](Planning& p) { p.Start({TUnitPlacement::Create(0, 2, ahead4)}); },
       lsBestApproach},
      {"too far: a route toward it",
       [&](Planning& p) { p.Start({TUnitPlacement::Create(0, 2, far)}); }, lsApproachRoute},
      {"fired once: only from the spot, so only a route toward it",
       [&](Planning& p) {
         p.Start({TUnitPlacement::Create(0, 2, ahead4)});
         // After one salvo this turn, the lock gives only an approach route where the same board
         // without it gives lsBestApproach.
         p.St.FState.Units[0].SalvosThisTurn = 1;
       },
       lsApproachRoute},
      {"walled in",
       [&](Planning& p) {
         p.Start({TUnitPlacement::Create(0, 2, far)});
         // Rock on all six neighbours of our hex leaves no route at all, so the stage is
         // lsOutOfReach.
         p.WallIn(kShip);
       },
       lsOutOfReach},
      {"a convoy has no guns",
       [&](Planning& p) { p.Start({TUnitPlacement::Create(0, 2, beam)}, 4); }, lsUnarmed},
      {"no AP left",
       [&](Planning& p) {
         p.Start({TUnitPlacement::Create(0, 2, beam)});
         // With no Move left, the stage is lsNoAP even though the target already lies in the
         // broadside.
         p.St.FState.Units[0].Move = 0;
       },
       lsNoAP},
  };
  for (const auto& c : cases) {
    // Resets the whole screen state, selection and plan included, so no case sees the previous
    // case's lock or route.
    St = {};
    c.Arrange(*this);
    // Only the end-of-plan case selects inside Arrange, because it needs PathFromSelected; the
    // others are selected here.
    if (St.FSelected < 0) Select();
    const TTargetLock lock = LockTarget(St, 1);
    ASSERT_EQ(lock.Stage, c.Stage) << c.Why;
    // These three stages lock ship 1; every other stage leaves Target at -1.
    const bool locked =
        c.Stage == lsFromSpot || c.Stage == lsFromDestination || c.Stage == lsBestApproach;
    EXPECT_EQ(lock.Target, locked ? 1 : -1) << c.Why;
    // An approach route must be a connected route of at least two hexes that ends nearer to the
    // target than our ship's start.
    if (lock.Stage == lsApproachRoute) {
      EXPECT_GE(lock.Route.size(), 2u) << c.Why;
      EXPECT_TRUE(RouteIsConnected(lock.Route)) << c.Why;
      const THexCoord t = St.FState.Units[1].Pos;
      EXPECT_LT(lock.Route.back().Distance(t), kShip.Distance(t)) << c.Why;
    }
    if (!locked) continue;
    // A lock holds only if its route's last hex and end facing put the target in the firing arc
    // and promise some damage.
    EXPECT_TRUE(IsTargetInArc(St.FState, 0, lock.Route.back(), lock.EndFacing, 1)) << c.Why;
    EXPECT_GT(lock.Damage, 0) << c.Why;
    // The lock is copied into the plan, and FireAction must turn it into a salvo that, once
    // applied, lowers the target's HP.
    St.FPlannedPath = lock.Route;
    St.FPlannedEndFacing = lock.EndFacing;
    St.FLockedTargetIdx = lock.Target;
    const TPlannedAction fire = FireAction(St);
    ASSERT_TRUE(fire.Ok) << c.Why << ": " << fire.Reason;
    const TSimState after = ApplyAction(St.FState, fire.Action);
    EXPECT_LT(after.Units[1].HP, St.FState.Units[1].HP) << c.Why;
  }
  // Not an enemy, or nothing selected: nothing to lock.
  Start({TUnitPlacement::Create(0, 1, beam)});
  Select();
  EXPECT_EQ(LockTarget(St, 1).Stage, lsNone);
  St.FSelected = -1;
  EXPECT_EQ(LockTarget(St, 1).Stage, lsNone);
}

// SailAction must refuse a plan that is empty, jumps, leaves a gap, does not start on our ship or
// costs more than its Move; a one-hex plan with a new facing becomes a rotation.
TEST_F(Planning, OnlyAConnectedAffordablePlanBecomesAnAction) {
  const THexCoord e3 = Walk(kShip, {0, 0, 0});
  const struct {
    const char* Why;
    std::function<void(Planning&)> Arrange;
    bool Ok;
    TActionKind Kind;
  } cases[] = {
      {"three hexes east", [&](Planning& p) { p.St.FPlannedPath = PathFromSelected(p.St, e3); },
       true, akMove},
      {"a turn in place",
       [&](Planning& p) {
         p.St.FPlannedPath = {kShip};
         p.St.FPlannedEndFacing = 2;
       },
       true, akRotate},
      {"the gap of a route not found",
       [&](Planning& p) {
         p.WallIn(e3);
         p.St.FPlannedPath = PathFromSelected(p.St, e3);
       },
       false, akMove},
      {"a hand-made jump",
       [&](Planning& p) {
         p.St.FPlannedPath = {kShip, e3};
       },
       false, akMove},
      {"not from the ship's hex",
       [&](Planning& p) {
         p.St.FPlannedPath = {kShip.StepInDir(0), Walk(kShip, {0, 0})};
       },
       false, akMove},
      {"one AP short",
       [&](Planning& p) {
         p.St.FPlannedPath = PathFromSelected(p.St, e3);
         // The three-hex route east costs 3, one more than the 2 left.
         p.St.FState.Units[0].Move = 2;
       },
       false, akMove},
      {"nothing planned", [](Planning&) {}, false, akMove},
  };
  for (const auto& c : cases) {
    Start({});
    Select();
    // Facing east by default; the turn-in-place case overrides it to 2.
    St.FPlannedEndFacing = 0;
    c.Arrange(*this);
    const TPlannedAction a = SailAction(St);
    EXPECT_EQ(a.Ok, c.Ok) << c.Why << ": " << a.Reason;
    // Reason is filled exactly when the plan is refused.
    EXPECT_EQ(a.Reason.empty(), c.Ok) << c.Why;
    if (!a.Ok) continue;
    EXPECT_EQ(a.Action.Kind, c.Kind) << c.Why;
    const TSimState after = ApplyAction(St.FState, a.Action);
    EXPECT_EQ(after.Units[0].Pos, St.FPlannedPath.back()) << c.Why;
    EXPECT_EQ(after.Units[0].Facing, St.FPlannedEndFacing) << c.Why;
    // Move drops by exactly the planned cost, so the action charges what the screen showed.
    EXPECT_EQ(after.Units[0].Move, St.FState.Units[0].Move - St.PlannedCost()) << c.Why;
  }
}

TEST_F(Planning, ASalvoNeedsALockAndTheAP) {
  const THexCoord e3 = Walk(kShip, {0, 0, 0});
  Start({TUnitPlacement::Create(0, 2, Walk(e3, {1, 1}))});
  Select();
  EXPECT_FALSE(FireAction(St).Ok);  // nothing locked
  St.FPlannedPath = PathFromSelected(St, e3);
  St.FPlannedEndFacing = 0;
  St.FLockedTargetIdx = 1;
  St.FState.Units[0].Move = 3;  // the route takes all three: no AP for the salvo
  const TPlannedAction shortOfAP = FireAction(St);
  EXPECT_FALSE(shortOfAP.Ok);
  // The refusal must carry the rules' message text about the shortage of AP.
  EXPECT_NE(shortOfAP.Reason.find("Nedostatek AP"), std::string::npos) << shortOfAP.Reason;
  // One AP beyond the route's three is enough for the salvo here.
  St.FState.Units[0].Move = 4;
  EXPECT_TRUE(FireAction(St).Ok) << FireAction(St).Reason;
}

}  // namespace
}  // namespace kel

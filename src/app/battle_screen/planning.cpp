/*
 * Finds routes for the selected ship, checks that a route is contiguous and sailable, picks how a
 * click on an enemy locks it, and turns the confirmed plan into a game action. Search is a
 * cost-first, then step-count, shortest-route scan over every board cell, and FindPath,
 * PathViaWaypoint, DragWaypoint and LockTarget all build on it. LockTarget tries its stages in a
 * fixed order (route end, current spot, best reachable hex, approach) and returns at the first
 * that succeeds. SailAction and FireAction re-check the plan with RouteFromShip and then hand the
 * action to IsLegalAction, whose reason becomes the refusal text.
 */
#include "app/battle_screen/planning.h"

#include <algorithm>
#include <array>
#include <climits>

#include "rules/actions.h"
#include "rules/catalog.h"
#include "rules/format.h"
#include "rules/gunnery.h"
#include "rules/hex.h"
#include "rules/movement.h"

namespace kel {

namespace {

bool IndexOk(const TSimState& AState, int AIndex) {
  return AIndex >= 0 && AIndex < static_cast<int>(AState.Units.size());
}

// The shortest-route search. AGoalOpen lets the goal be entered whoever stands there (the
// approach toward an enemy); otherwise a goal with a ship on it is never entered.
// Empty when ATo is never reached.
std::vector<THexCoord> Search(const TSimState& AState, const THexCoord& AFrom, const THexCoord& ATo,
                              int AShipIndex, bool AGoalOpen) {
  // Returns before the board check, so a one-hex route comes back even for an off-board hex.
  if (AFrom == ATo) return {ATo};
  if (!AFrom.OnBoard() || !ATo.OnBoard()) return {};
  int ship = AShipIndex;
  // An invalid index falls back to the ship on AFrom; with no ship there either, u stays null and
  // the search uses the active player's side and plain terrain cost.
  if (!IndexOk(AState, ship)) ship = UnitIndexAt(AState, AFrom);
  const TUnit* u = IndexOk(AState, ship) ? &AState.Units[static_cast<size_t>(ship)] : nullptr;
  const Byte side = u ? u->Owner : AState.ActivePlayer;
  auto stepCost = [&](int ACell) {
    const int terrain = AState.Terrain[static_cast<size_t>(ACell)];
    return u ? StepCost(*u, terrain) : GetTerrainType(terrain).MoveCost;
  };

  constexpr int kInf = INT_MAX;
  // Per-cell tables over the whole board; each round rescans every cell for the cheapest unvisited
  // one instead of using a heap.
  std::array<int, CellCount> cost, steps, prev;
  std::array<bool, CellCount> visited{};
  cost.fill(kInf);
  steps.fill(kInf);
  prev.fill(-1);
  const int start = HexIndex(AFrom), goal = HexIndex(ATo);
  cost[static_cast<size_t>(start)] = 0;
  steps[static_cast<size_t>(start)] = 0;
  for (;;) {
    int best = -1;
    for (int i = 0; i < CellCount; ++i) {
      const size_t k = static_cast<size_t>(i);
      if (visited[k] || cost[k] == kInf) continue;
      const size_t b = static_cast<size_t>(best);
      if (best < 0 || cost[k] < cost[b] || (cost[k] == cost[b] && steps[k] < steps[b]))
        best = i;  // ties to the lower index: the scan goes upward
    }
    // Stops as soon as the goal is picked: its cost and predecessor are final then.
    if (best < 0 || best == goal) break;
    visited[static_cast<size_t>(best)] = true;
    for (const THexCoord& n : HexNeighbours(IndexToHex(best))) {
      if (!n.OnBoard()) continue;
      const int ni = HexIndex(n);
      const size_t nk = static_cast<size_t>(ni);
      if (visited[nk]) continue;
      // With AGoalOpen the goal needs only passable terrain, so a hex held by an enemy can end an
      // approach route; every other hex must pass CanEnterHex, and a closed goal must also be
      // empty.
      if (ni == goal && AGoalOpen) {
        if (!GetTerrainType(AState.Terrain[nk]).Passable) continue;
      } else {
        if (!CanEnterHex(AState, side, n)) continue;
        if (ni == goal && UnitIndexAt(AState, n) >= 0) continue;
      }
      const int c = cost[static_cast<size_t>(best)] + stepCost(ni);
      const int s = steps[static_cast<size_t>(best)] + 1;
      // Equal AP cost is broken by fewer hexes: of two 4 AP routes with 3 and 4 steps, the 3-step
      // one is kept.
      if (c < cost[nk] || (c == cost[nk] && s < steps[nk])) {
        cost[nk] = c;
        steps[nk] = s;
        prev[nk] = best;
      }
    }
  }
  // An unreached goal gives an empty route, which FindPath turns into the gapped [AFrom, ATo].
  if (cost[static_cast<size_t>(goal)] == kInf) return {};
  std::vector<THexCoord> route;
  // Follows prev from the goal back to the start, whose prev is -1, then reverses.
  for (int at = goal; at >= 0; at = prev[static_cast<size_t>(at)]) route.push_back(IndexToHex(at));
  std::reverse(route.begin(), route.end());
  return route;
}

bool InReach(const TBattleScreenState& ASt, const THexCoord& AHex) {
  return std::any_of(ASt.FReach.begin(), ASt.FReach.end(),
                     [&](const TReachableHex& r) { return r.Coord == AHex; });
}

bool Contains(const std::vector<int>& AList, int AValue) {
  return std::find(AList.begin(), AList.end(), AValue) != AList.end();
}

Byte ArrivalFacing(const std::vector<THexCoord>& ARoute, Byte AStandFacing) {
  const size_t n = ARoute.size();
  // The direction of the last step; a route of zero or one hex keeps the standing facing.
  return n < 2 ? AStandFacing : HexDirectionTo(ARoute[n - 2], ARoute[n - 1]);
}

// The refusal of the rules engine, or the action.
TPlannedAction Checked(const TSimState& AState, const TGameAction& AAction) {
  TPlannedAction r;
  r.Action = AAction;
  // IsLegalAction fills Reason when it refuses, so Ok and Reason come from one call.
  r.Ok = IsLegalAction(AState, AAction, r.Reason);
  return r;
}

TPlannedAction Refused(std::string AReason) {
  TPlannedAction r;
  r.Reason = std::move(AReason);
  return r;
}

// A sailable route of two or more hexes from the ship's hex.
bool RouteFromShip(const TSimState& AState, const std::vector<THexCoord>& ARoute, int AShip) {
  // Also requires the route to start on the ship's own hex, so a plan left over from another ship
  // fails.
  return ARoute.size() >= 2 && ARoute.front() == AState.Units[static_cast<size_t>(AShip)].Pos &&
         RouteIsSailable(AState, ARoute, AShip);
}

const char* const kGapReason = "Trasa není souvislá";

}  // namespace

// Only zones 0, 1, 3 and 5 have their own text; any other zone reads as a plain salvo.
const char* HitText(int AZone) {
  switch (AZone) {
    case 0:
      return "Zásah příďovými děly";
    case 1:
      return "Okrajový zásah Z1";
    case 3:
      return "Přímý zásah Z3";
    case 5:
      return "Plný středový zásah Z5";
    default:
      return "Zásah salvou";
  }
}

std::string HexDescription(const TSimState& AState, const THexCoord& AHex, Byte ALocalSide) {
  if (!AHex.OnBoard()) return {};
  const TTerrainType& t = GetTerrainType(AState.Terrain[static_cast<size_t>(HexIndex(AHex))]);
  // A passable terrain with a move cost of 99 or more is also shown as impassable.
  std::string s =
      t.Passable && t.MoveCost < 99
          ? Fmt("Hex [%d,%d] — %s (cena %d AP)", AHex.Q, AHex.R, TerrainName(t), t.MoveCost)
          : Fmt("Hex [%d,%d] — %s (neprůjezdné)", AHex.Q, AHex.R, TerrainName(t));
  const int u = UnitIndexAt(AState, AHex);
  if (u < 0) return s;
  const TUnit& ship = AState.Units[static_cast<size_t>(u)];
  // Owner 1 and 2 are the two fleets; any other owner is neutral and never gets "(Ty)".
  std::string side = ship.Owner == 1   ? "Královská flotila"
                     : ship.Owner == 2 ? "Piráti"
                                       : "Neutrální";
  if ((ship.Owner == 1 || ship.Owner == 2) && ship.Owner == ALocalSide) side += " (Ty)";
  return s + Fmt(" | Loď: %s (%s, %d/%d HP, kurz %s)", UnitTypeName(GetUnitType(ship.TypeId)), side,
                 ship.HP, ship.MaxHP, DirectionName(ship.Facing));
}

std::vector<THexCoord> FindPath(const TSimState& AState, const THexCoord& AFrom,
                                const THexCoord& ATo, int AShipIndex) {
  std::vector<THexCoord> route = Search(AState, AFrom, ATo, AShipIndex, false);
  if (route.empty()) return {AFrom, ATo};
  return route;
}

std::vector<THexCoord> PathFromSelected(const TBattleScreenState& ASt, const THexCoord& ATo) {
  const TUnit* u = ASt.SelectedUnit();
  if (!u) return {};
  return FindPath(ASt.FState, u->Pos, ATo, ASt.FSelected);
}

std::vector<THexCoord> PathViaWaypoint(const TBattleScreenState& ASt, const THexCoord& AWaypoint) {
  const TUnit* u = ASt.SelectedUnit();
  if (!u || ASt.FPlannedPath.empty()) return {};
  const THexCoord end = ASt.FPlannedPath.back();
  // The raw search: a half FindPath could not find must not be joined as a gap.
  std::vector<THexCoord> head = Search(ASt.FState, u->Pos, AWaypoint, ASt.FSelected, false);
  const std::vector<THexCoord> tail = Search(ASt.FState, AWaypoint, end, ASt.FSelected, false);
  if (head.empty() || tail.empty()) return PathFromSelected(ASt, end);
  // The tail starts at the waypoint, so its first hex is skipped: head [A,B,W] and tail [W,C,E]
  // give [A,B,W,C,E].
  head.insert(head.end(), tail.begin() + 1, tail.end());
  return head;
}

std::vector<THexCoord> DragWaypoint(const TBattleScreenState& ASt, int AIdx,
                                    const THexCoord& AHex) {
  const TUnit* u = ASt.SelectedUnit();
  const std::vector<THexCoord>& plan = ASt.FPlannedPath;
  // Index 0 is the ship's own hex and cannot be dragged.
  if (!u || plan.size() < 2 || AIdx < 1 || AIdx >= static_cast<int>(plan.size())) return {};
  if (plan[static_cast<size_t>(AIdx)] == AHex || !CanEnterHex(ASt.FState, u->Owner, AHex))
    return {};
  std::vector<THexCoord> route = AIdx == static_cast<int>(plan.size()) - 1
                                     ? PathFromSelected(ASt, AHex)
                                     : PathViaWaypoint(ASt, AHex);
  // A route the search gave up on, or one through a ship, is never taken.
  if (route.size() < 2 || !RouteIsSailable(ASt.FState, route, ASt.FSelected)) return {};
  // The dragged route must fit in the ship's remaining AP, turning cost included by RouteStepCost.
  if (ASt.RouteStepCost(route) > u->Move) return {};
  return route;
}

bool RouteIsConnected(const std::vector<THexCoord>& ARoute) {
  for (size_t i = 0; i < ARoute.size(); ++i) {
    if (!ARoute[i].OnBoard()) return false;
    // A distance of 0 fails too, so a hex repeated back to back breaks the route; an empty route
    // counts as connected.
    if (i > 0 && ARoute[i - 1].Distance(ARoute[i]) != 1) return false;
  }
  return true;
}

bool RouteIsSailable(const TSimState& AState, const std::vector<THexCoord>& ARoute,
                     int AShipIndex) {
  if (!IndexOk(AState, AShipIndex) || !RouteIsConnected(ARoute)) return false;
  const Byte side = AState.Units[static_cast<size_t>(AShipIndex)].Owner;
  for (size_t i = 1; i < ARoute.size(); ++i)
    if (!CanEnterHex(AState, side, ARoute[i])) return false;
  // A one-hex route is the ship's own hex, so only a longer route needs its last hex empty.
  return ARoute.size() < 2 || UnitIndexAt(AState, ARoute.back()) < 0;
}

TTargetLock LockTarget(const TBattleScreenState& ASt, int ATarget) {
  TTargetLock r;
  const TUnit* u = ASt.SelectedUnit();
  const TSimState& st = ASt.FState;
  if (!u || !IndexOk(st, ATarget)) return r;
  const TUnit& t = st.Units[static_cast<size_t>(ATarget)];
  if (!t.Alive || t.Owner == u->Owner) return r;
  // Every early return below keeps the current plan and end facing, with Target left at -1.
  r.Route = ASt.FPlannedPath;
  r.EndFacing = ASt.FPlannedEndFacing;
  if (EffectiveAttackRange(*u) < 1) {
    r.Stage = lsUnarmed;
    return r;
  }
  if (u->Move < 1) {
    r.Stage = lsNoAP;
    return r;
  }
  const int self = ASt.FSelected;
  // A ship that has fired this turn is not moved: stage 1 is skipped and stage 3 allows only its
  // own hex.
  const bool fired = u->SalvosThisTurn > 0;
  auto lockAt = [&](TLockStage AStage, std::vector<THexCoord> ARoute, const THexCoord& AFrom,
                    Byte AFacing) {
    r.Stage = AStage;
    r.Target = ATarget;
    r.Route = std::move(ARoute);
    r.EndFacing = AFacing;
    r.Damage = ComputeDamage(st, self, ATarget, AFrom, AFacing);
    r.Zone = FireZone(AFrom, AFacing, t.Pos);
    return r;
  };

  // 1. From the end of the planned route, turning there when the AP allow it.
  const std::vector<THexCoord>& plan = ASt.FPlannedPath;
  if (plan.size() >= 2 && !fired && RouteFromShip(ASt.FState, plan, ASt.FSelected)) {
    const THexCoord end = plan.back();
    const Byte arrival = ArrivalFacing(plan, u->Facing);
    const int left = u->Move - ASt.RouteStepCost(plan);
    if (left >= 1) {
      // The planned end facing is tried first, then all six in order; the first facing with the
      // target in arc wins.
      std::array<int, 7> order = {ASt.FPlannedEndFacing, 0, 1, 2, 3, 4, 5};
      for (int f : order) {
        // A facing other than the arrival facing needs 2 AP left and the arrival facing 1,
        // matching FireAction's turn plus salvo: with 1 AP left only the arrival facing passes.
        if (left + (f == arrival ? 1 : 0) < 2) continue;
        if (IsTargetInArc(st, self, end, f, ATarget))
          return lockAt(lsFromDestination, plan, end, static_cast<Byte>(f));
      }
    }
  }

  // 2. From where the ship stands.
  if (Contains(ASt.FTargets, ATarget)) return lockAt(lsFromSpot, {u->Pos}, u->Pos, u->Facing);

  // 3. The best hex in reach to fire from.
  int bestScore = INT_MIN;
  std::vector<THexCoord> bestRoute;
  THexCoord bestHex;
  Byte bestFacing = 0;
  for (const TReachableHex& reach : ASt.FReach) {
    const bool home = reach.Coord == u->Pos;
    if (!home && UnitIndexAt(st, reach.Coord) >= 0) continue;
    if (fired && !home) continue;
    std::vector<THexCoord> route = PathFromSelected(ASt, reach.Coord);
    // The home hex skips this check because its route is the single hex the ship stands on.
    if (!home && !RouteFromShip(st, route, self)) continue;
    const int m = ASt.RouteStepCost(route);
    const int left = u->Move - m;
    if (left < 1) continue;
    const Byte arrival = ArrivalFacing(route, u->Facing);
    for (int f = 0; f < 6; ++f) {
      if (left + (f == arrival ? 1 : 0) < 2) continue;
      if (!IsTargetInArc(st, self, reach.Coord, f, ATarget)) continue;
      const int dmg = ComputeDamage(st, self, ATarget, reach.Coord, f);
      // Damage dominates; then keeping the arrival facing, fewer AP and fewer hexes. Damage 3, no
      // turn, 2 AP, 2 hexes away: 3000+20-40-2-20 = 2958, or 3038 in zone 5. Ties keep the earlier
      // hex and lower facing.
      int score = dmg * 1000 + (f == arrival ? 20 : 0) - 20 * m - reach.Coord.Distance(u->Pos) - 20;
      if (FireZone(reach.Coord, f, t.Pos) == 5) score += 80;
      if (score > bestScore) {
        bestScore = score;
        bestRoute = route;
        bestHex = reach.Coord;
        bestFacing = static_cast<Byte>(f);
      }
    }
  }
  if (!bestRoute.empty()) return lockAt(lsBestApproach, bestRoute, bestHex, bestFacing);

  // 4. Out of reach this turn: head toward it as far as the AP go, nothing locked.
  const std::vector<THexCoord> toward = Search(st, u->Pos, t.Pos, self, true);
  // Walks back from the hex before the enemy, so the first usable hex is the farthest one along
  // the route that is in reach, empty and sailable.
  for (int i = static_cast<int>(toward.size()) - 2; i >= 1; --i) {
    const THexCoord& h = toward[static_cast<size_t>(i)];
    if (!InReach(ASt, h) || UnitIndexAt(st, h) >= 0) continue;
    std::vector<THexCoord> route = PathFromSelected(ASt, h);
    if (!RouteFromShip(st, route, self)) continue;
    r.Stage = lsApproachRoute;
    r.EndFacing = ArrivalFacing(route, u->Facing);
    r.Route = std::move(route);
    return r;
  }
  // Route and EndFacing still hold the plan set at the start.
  r.Stage = lsOutOfReach;
  return r;
}

TPlannedAction SailAction(const TBattleScreenState& ASt) {
  const TUnit* u = ASt.SelectedUnit();
  const std::vector<THexCoord>& plan = ASt.FPlannedPath;
  if (!u || plan.empty()) return Refused("Žádná naplánovaná plavba");
  TGameAction a;
  a.UnitIndex = ASt.FSelected;
  a.NewFacing = ASt.FPlannedEndFacing;
  a.Cost = ASt.PlannedCost();
  // A one-hex plan is a turn in place, valid only on the ship's own hex.
  if (plan.size() == 1) {
    if (plan.front() != u->Pos) return Refused(kGapReason);
    a.Kind = akRotate;
    a.MoveTo = u->Pos;
  } else {
    if (!RouteFromShip(ASt.FState, plan, ASt.FSelected)) return Refused(kGapReason);
    // PlannedCost includes the turn at the destination, as the refusal text says.
    if (u->Move < a.Cost)
      return Refused(
          Fmt("Nedostatek AP: plavba %d AP vč. natočení v cíli, loď má %d.", a.Cost, u->Move));
    a.Kind = akMove;
    a.MoveTo = plan.back();
  }
  return Checked(ASt.FState, a);
}

TPlannedAction FireAction(const TBattleScreenState& ASt) {
  const TUnit* u = ASt.SelectedUnit();
  const TSimState& st = ASt.FState;
  if (!u || !IndexOk(st, ASt.FLockedTargetIdx)) return Refused("Žádný zaměřený cíl");
  const std::vector<THexCoord>& plan = ASt.FPlannedPath;
  TGameAction a;
  a.Kind = akAttack;
  a.UnitIndex = ASt.FSelected;
  a.AttackTarget = st.Units[static_cast<size_t>(ASt.FLockedTargetIdx)].Pos;
  a.HasAttack = true;
  // Without a route the salvo is fired from the spot; Cost counts only a turn, which costs 1 AP.
  if (plan.size() < 2) {
    if (plan.size() == 1 && plan.front() != u->Pos) return Refused(kGapReason);
    a.MoveTo = u->Pos;
    a.NewFacing = plan.size() == 1 ? ASt.FPlannedEndFacing : u->Facing;
    a.Cost = a.NewFacing != u->Facing ? 1 : 0;
  } else {
    if (!RouteFromShip(ASt.FState, plan, ASt.FSelected)) return Refused(kGapReason);
    const int c = ASt.PlannedCost();
    // One AP beyond the route cost is required for the salvo itself.
    if (u->Move < c + 1)
      return Refused(Fmt("Nedostatek AP: plavba %d AP + salva 1 AP, loď má %d.", c, u->Move));
    a.MoveTo = plan.back();
    a.NewFacing = ASt.FPlannedEndFacing;
    a.Cost = c;
  }
  return Checked(st, a);
}

}  // namespace kel

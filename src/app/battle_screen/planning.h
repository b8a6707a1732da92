// The battle screen's route finder, target lock and the actions a confirmed plan becomes.
// Plain calculators without Qt: they read the battle and the selection, change nothing.
#pragma once

#include <string>
#include <vector>

#include "app/battle_screen/battle_state.h"
#include "rules/types.h"

namespace kel {

// "Hex [q,r] — terrain (cena n AP)" and the ship standing there; empty off the board.
std::string HexDescription(const TSimState& AState, const THexCoord& AHex, Byte ALocalSide);

// The log's name of a hit in fire zone AZone ("Přímý zásah Z3").
const char* HitText(int AZone);

// Cheapest route from AFrom to ATo for the ship AShipIndex (-1: the ship on AFrom, or the
// active side at terrain cost without one). Never enters a goal a ship stands on. When
// ATo cannot be reached the result is [AFrom, ATo], a route with a gap.
std::vector<THexCoord> FindPath(const TSimState& AState, const THexCoord& AFrom,
                                const THexCoord& ATo, int AShipIndex);
// FindPath from the selected ship's hex; empty without a selection.
std::vector<THexCoord> PathFromSelected(const TBattleScreenState& ASt, const THexCoord& ATo);
// The route bent through AWaypoint to the planned route's last hex; PathFromSelected of
// that hex when either half cannot be found.
std::vector<THexCoord> PathViaWaypoint(const TBattleScreenState& ASt, const THexCoord& AWaypoint);

// Dragging waypoint AIdx (1..route length - 1) of the planned route onto AHex: the new
// route, or empty when the drag is refused (same hex, a hex the ship may not enter, no
// sailable route, or more AP than the ship has). The last waypoint re-plans the whole
// route; an inner one bends it through AHex.
std::vector<THexCoord> DragWaypoint(const TBattleScreenState& ASt, int AIdx, const THexCoord& AHex);

// Every hex of the route next to the one before it, on the board, no hex repeated
// back-to-back.
bool RouteIsConnected(const std::vector<THexCoord>& ARoute);
// Connected, and the ship's side may enter every hex after the first, the last one empty.
// A route FindPath gave up on fails this (also the two-hex one onto a neighbouring rock),
// so it never becomes a plan or an action.
bool RouteIsSailable(const TSimState& AState, const std::vector<THexCoord>& ARoute, int AShipIndex);

// How the first click on an enemy locked it, or why it did not.
enum TLockStage {
  lsNone = 0,         // no ship selected or not an enemy
  lsFromDestination,  // fired at from the planned route's end
  lsFromSpot,         // fired at from where the ship stands
  lsBestApproach,     // a route chosen so the salva can follow
  lsApproachRoute,    // out of reach this turn: the route leads toward it, nothing locked
  lsOutOfReach,       // out of reach and no route toward it
  lsUnarmed,          // the selected ship has no guns
  lsNoAP,             // the selected ship has no AP left
};

struct TTargetLock {
  TLockStage Stage = lsNone;
  int Target = -1;               // the locked ship, -1 when nothing is locked
  std::vector<THexCoord> Route;  // the plan after the click
  Byte EndFacing = 0;            // its end facing
  int Damage = 0;                // expected damage of the salvo
  int Zone = -1;                 // fire zone of the salvo
};

// The first click on the enemy ship ATarget with the current plan (FPlannedPath,
// FPlannedEndFacing) and reach. The caller takes Route, EndFacing and Target into the state.
TTargetLock LockTarget(const TBattleScreenState& ASt, int ATarget);

// A confirmed plan as an action, or the refusal phrase. Both check the route hangs
// together and IsLegalAction accepts the result.
struct TPlannedAction {
  bool Ok = false;
  TGameAction Action;
  std::string Reason;  // Czech, for the status line
};
// Sailing the planned route (a route of one hex: turning in place).
TPlannedAction SailAction(const TBattleScreenState& ASt);
// The second click on the locked target: a salvo from the spot, or sailing the route and
// firing from its end.
TPlannedAction FireAction(const TBattleScreenState& ASt);

}  // namespace kel

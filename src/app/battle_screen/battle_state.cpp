/*
 * Holds the battle screen's helpers that work on its shared state. They derive the selected ship,
 * its reach and targets and the AP of the planned route. They also decide whether the local side
 * is done for the turn, and keep the burning hexes with their turn of setting. The enemy preview
 * runs on a copy of the battle, so the live state is never touched. ApplySideColours rewrites the
 * process-wide ship look from FLookBase on each call, so earlier colour changes do not pile up.
 */
#include "app/battle_screen/battle_state.h"

#include <algorithm>

#include "rules/catalog.h"
#include "rules/format.h"
#include "rules/gunnery.h"
#include "rules/missions.h"
#include "rules/movement.h"

namespace kel {

namespace {

// Ship type whose fire the preview does not limit to its firing arcs.
constexpr int kMortarType = 3;

bool IndexOk(const TSimState& AState, int AIndex) {
  return AIndex >= 0 && AIndex < static_cast<int>(AState.Units.size());
}

// Compares only the low 24 colour bits and ignores alpha, so 0xFF34E8A8 equals 0x8034E8A8.
bool SameRgb(TColor a, TColor b) {
  return (a & 0x00FFFFFFu) == (b & 0x00FFFFFFu);
}

// Sail, ring and finished colour take the colour itself, and the fill a dimmed copy.
void GiveSlot(TShipColors& ASlot, TColor AColor) {
  ASlot.Sail = AColor;
  ASlot.Ring = AColor;
  ASlot.Done = AColor;
  ASlot.Fill = DimColor(AColor);
}

}  // namespace

bool TBattleScreenState::HasSelection() const {
  return SelectedUnit() != nullptr;
}

const TUnit* TBattleScreenState::SelectedUnit() const {
  // Validity comes only from the index range. An index of -1 or one past the list means no
  // selection.
  if (!IndexOk(FState, FSelected)) return nullptr;
  return &FState.Units[static_cast<size_t>(FSelected)];
}

void TBattleScreenState::ClearSelection() {
  FSelected = -1;
  FInspectedUnitIdx = -1;
  FLockedTargetIdx = -1;
  FReach.clear();
  FTargets.clear();
  FPlannedPath.clear();
  FPlannedEndFacing = 0;
}

void TBattleScreenState::RefreshReach() {
  // A locked target is always dropped, and so is any planned route.
  FLockedTargetIdx = -1;
  if (HasSelection()) {
    FReach = ReachableHexes(FState, FSelected);
    FTargets = TargetsNow(FState, FSelected);
  } else {
    FReach.clear();
    FTargets.clear();
  }
  FPlannedPath.clear();
  FPlannedEndFacing = 0;
}

int TBattleScreenState::RouteStepCost(const std::vector<THexCoord>& ARoute) const {
  const TUnit* u = SelectedUnit();
  // A route of fewer than two hexes costs nothing. Its first hex is the start and is never
  // charged.
  if (!u || ARoute.size() < 2) return 0;
  const bool keel = HasPassiveEffect(*u, aeIgnoreTerrain);
  int cost = 0;
  for (size_t i = 1; i < ARoute.size(); ++i) {
    const THexCoord& h = ARoute[i];
    if (!h.OnBoard()) continue;
    // A ship with the aeIgnoreTerrain passive pays 1 per step. Example: a 4-hex route costs 3.
    // Off-board hexes add nothing.
    cost += keel ? 1 : StepCost(*u, FState.Terrain[static_cast<size_t>(HexIndex(h))]);
  }
  return cost;
}

int TBattleScreenState::PlannedCost() const {
  const TUnit* u = SelectedUnit();
  if (!u || FPlannedPath.empty()) return 0;
  // A one-hex plan is a turn in place, costing 1 AP only if the facing changes.
  if (FPlannedPath.size() == 1) return FPlannedEndFacing != u->Facing ? 1 : 0;
  const size_t n = FPlannedPath.size();
  const Byte arrival = HexDirectionTo(FPlannedPath[n - 2], FPlannedPath[n - 1]);
  // The heading of arrival comes from the last step. Ending in another heading costs 1 more AP.
  // Example: 3 steps of 1 AP plus a turn at the end cost 4.
  return RouteStepCost(FPlannedPath) + (FPlannedEndFacing != arrival ? 1 : 0);
}

bool TBattleScreenState::AllShipsActed() const {
  return std::all_of(FState.Units.begin(), FState.Units.end(), [&](const TUnit& u) {
    // Dead ships and the other side's ships count as done, so an empty unit list also gives true.
    return !u.Alive || u.Owner != FLocalSide || u.HasActedThisTurn;
  });
}

bool TBattleScreenState::NoShipCanAct() const {
  return std::all_of(FState.Units.begin(), FState.Units.end(), [&](const TUnit& u) {
    // Same as AllShipsActed, except that a ship with Move 0 or less also counts as done.
    return !u.Alive || u.Owner != FLocalSide || u.HasActedThisTurn || u.Move <= 0;
  });
}

void TBattleScreenState::AddBurn(const THexCoord& AHex, Byte ASide) {
  // Nothing is deduplicated, so overlapping fires list a hex several times.
  FBurns.push_back({AHex, ASide, FState.TurnNumber});
  for (const THexCoord& n : HexNeighbours(AHex)) FBurns.push_back({n, ASide, FState.TurnNumber});
}

void TBattleScreenState::DropOldBurns() {
  const std::int32_t turn = FState.TurnNumber;
  const Byte active = FState.ActivePlayer;
  // Drops only fires set in an earlier turn by the side that is now active. A fire set this turn,
  // or by the other side, stays.
  std::erase_if(FBurns, [&](const TBurn& b) { return b.Turn < turn && b.Side == active; });
}

int TBattleScreenState::PreviewUnit() const {
  // Nothing is previewed while a ship is selected or animated.
  if (FSelected >= 0 || FAnimating) return -1;
  // The guide's ship comes first and may belong to either side. An inspected ship must be a live
  // enemy.
  if (FGuideShowUnit >= 0 && IndexOk(FState, FGuideShowUnit) &&
      FState.Units[static_cast<size_t>(FGuideShowUnit)].Alive)
    return FGuideShowUnit;
  if (!IndexOk(FState, FInspectedUnitIdx)) return -1;
  const TUnit& u = FState.Units[static_cast<size_t>(FInspectedUnitIdx)];
  if (!u.Alive || u.Owner == FLocalSide) return -1;
  return FInspectedUnitIdx;
}

std::array<Byte, CellCount> TBattleScreenState::EnemyPreview() const {
  std::array<Byte, CellCount> flags{};
  const int idx = PreviewUnit();
  if (idx < 0) return flags;
  // As if the ship were fresh this turn: full AP, not yet acted.
  TSimState copy = FState;
  TUnit& u = copy.Units[static_cast<size_t>(idx)];
  // Move is now MaxMove, so the reach below is a full turn's reach.
  u.Move = u.MaxMove;
  u.HasActedThisTurn = false;
  u.SalvosThisTurn = 0;
  for (const TReachableHex& h : ReachableHexes(copy, idx)) {
    Byte& f = flags[static_cast<size_t>(HexIndex(h.Coord))];
    f |= pvReach;
    // Example: MaxMove 4 and a hex costing 3 give pvReach and pvReachAP. A hex costing 4 gives
    // pvReach alone.
    if (u.Move - h.CostAP > 0) f |= pvReachAP;
  }
  const int maxR = EffectiveAttackRange(u);
  // The minimum range is at least 1, so the ship's own hex is never marked for fire.
  const int minR = std::max(1, MinAttackRange(u));
  const bool mortar = u.TypeId == kMortarType;
  const bool bow = CanFireBow(u);
  for (int i = 0; i < CellCount; ++i) {
    const THexCoord h = IndexToHex(i);
    const int d = u.Pos.Distance(h);
    // Range and arc are measured from where the ship stands, not from the hexes it could reach.
    if (d < minR || d > maxR) continue;
    // The mortar type marks every hex in range, whatever its facing.
    if (mortar || InFiringArc(RelativeBearing(u.Pos, u.Facing, h), bow))
      flags[static_cast<size_t>(i)] |= pvFire;
  }
  return flags;
}

void TBattleScreenState::ApplySideColours(int APrefFlag, TColor ANetOppColor) {
  // In the ship lab the look is left as it is.
  if (FShipLab) return;
  TShipLook& look = CurrentShipLook();
  look = FLookBase;
  // -1 takes the first captain colour, and any other value is clamped to 0..4.
  const TColor own = APrefFlag < 0
                         ? CaptainColors[0]
                         : CaptainColors[static_cast<size_t>(std::clamp(APrefFlag, 0, 4))];
  const bool royal = FLocalSide != 2;
  auto slotOf = [&](std::int32_t s) -> TShipColors& {
    // Slot numbers outside 1..4 fall back to slot 1.
    return look.Sides[static_cast<size_t>((s >= 1 && s <= 4 ? s : 1) - 1)];
  };
  // The local side counts as royal unless FLocalSide is 2.
  TShipColors& mine = slotOf(royal ? look.RoyalSlot : look.PirateSlot);
  TShipColors& other = slotOf(royal ? look.PirateSlot : look.RoyalSlot);
  GiveSlot(mine, own);
  // Finished own ships must still differ from ships that may act.
  if (SameRgb(own, look.CanMove)) mine.Done = 0xFF64748B;

  TColor g = other.Ring;
  // A networked opponent's colour is forced fully opaque.
  if (FNetGame && ANetOppColor > 0) g = ANetOppColor | 0xFF000000u;
  TColor opp = g;
  // On a clash, the first captain colour that differs from both is taken. If there is none, the
  // clashing colour stays.
  if (SameRgb(g, own) || SameRgb(g, look.CanMove)) {
    for (TColor c : CaptainColors) {
      if (c != own && !SameRgb(c, look.CanMove)) {
        opp = c;
        break;
      }
    }
  }
  // The other slot is rewritten only when its colour actually changed.
  if (opp != other.Ring) GiveSlot(other, opp);

  // Read back by side number, so FPlayerColor is always side 1's ring and FAIColor side 2's,
  // whichever side is local.
  FPlayerColor = SideLook(look, 1).Ring;
  FAIColor = SideLook(look, 2).Ring;
}

std::string DirectionShortName(int ADir) {
  std::string s = DirectionName(ADir);
  const size_t p = s.find(" (");
  return p == std::string::npos ? s : s.substr(0, p);
}

std::string BattleMapNumber(const TBattleScreenState& AB, bool ALower) {
  if (AB.FCustomActive) return ALower ? "mapa" : "Mapa";
  // Mission ids count from 0, so id 0 shows as "Mise 1".
  return Fmt(ALower ? "mise %d" : "Mise %d", AB.FCurrentMissionId + 1);
}

std::string BattleMapName(const TBattleScreenState& AB) {
  // The player's own map takes its name from FCustomMission. A built-in mission is looked up by
  // its id.
  return MissionName(AB.FCustomActive ? AB.FCustomMission : GetMission(AB.FCurrentMissionId));
}

}  // namespace kel

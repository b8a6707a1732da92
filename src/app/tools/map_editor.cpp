/*
 * Implements the editor's model operations, which build a TMapEditor from nothing or from a map
 * that was read, switch the tool bar's brush and objective settings, apply board clicks and drags
 * to the battle state, and undo. Edits of State push the previous State onto Undo, which is capped
 * at EditorUndoDepth. UndoEdit recomputes Extent from the restored terrain, because Extent is not
 * part of the snapshot. Deleting ships and shrinking the map both end in DropDeadShips, which
 * compacts the ship list and keeps the guarded index on the same ship. Checking writes the map
 * with EditorMapText and reads it back with ReadMapText, so it reports what the file reader
 * reports.
 */
#include "app/tools/map_editor.h"

#include <algorithm>
#include <iterator>

#include "battle/action_text.h"
#include "rules/board.h"
#include "rules/catalog.h"
#include "rules/format.h"
#include "rules/missions.h"
#include "rules/user_maps.h"

namespace kel {

namespace {

constexpr int kTerrainRock = 3;

// Patterns 10..15 count as ship brushes, while PatternDelete itself is excluded, so deleting is
// never treated as placing a ship.
bool IsShipPattern(int APattern) {
  return APattern >= PatternShip && APattern < PatternDelete;
}

std::string SideName(Byte AOwner) {
  return AOwner == SideRoyal ? "Královští" : "Piráti";
}

std::string TypeName(int ATypeId) {
  return UnitTypeName(GetUnitType(ATypeId));
}

// Any coordinate may be passed, because off-board hexes count as impassable before the terrain
// array is indexed.
bool Passable(const TSimState& AState, const THexCoord& AHex) {
  return AHex.OnBoard() &&
         GetTerrainType(AState.Terrain[static_cast<size_t>(HexIndex(AHex))]).Passable;
}

// The snapshot is the whole State. When a push makes 101 entries, the oldest is erased so the
// stack stays at EditorUndoDepth.
void PushUndo(TMapEditor& AEd) {
  AEd.Undo.push_back(AEd.State);
  if (AEd.Undo.size() > EditorUndoDepth) AEd.Undo.erase(AEd.Undo.begin());
}

// Sunk (deleted) ships leave the list so that ship indexes stay those of the file; the
// protected ship's index follows its ship.
void DropDeadShips(TSimState& AState) {
  // Walking from the back keeps the indexes not yet visited valid after each erase. Example:
  // guarded 3 with dead unit 1 erased gives guarded 2, and if unit 3 itself is dead the objective
  // loses its ship (-1).
  int& guarded = AState.Objective.GuardedUnitIdx;
  for (int i = static_cast<int>(AState.Units.size()) - 1; i >= 0; --i) {
    if (AState.Units[static_cast<size_t>(i)].Alive) continue;
    AState.Units.erase(AState.Units.begin() + i);
    if (guarded == i)
      guarded = -1;
    else if (guarded > i)
      --guarded;
  }
}

// The passable hex nearest the middle of the open area; (0, 0) when there is none.
THexCoord MiddleHex(const TMapEditor& AEd) {
  // The centre is measured within the open Extent, not the whole board. The strict < keeps the
  // lowest-index hex on ties.
  const THexCoord mid{AEd.Extent / 2, AEd.Extent / 2};
  THexCoord best{0, 0};
  int bestDist = -1;
  for (int i = 0; i < CellCount; ++i) {
    const THexCoord h = IndexToHex(i);
    if (!Passable(AEd.State, h)) continue;
    const int d = h.Distance(mid);
    if (bestDist < 0 || d < bestDist) {
      bestDist = d;
      best = h;
    }
  }
  return best;
}

// The Royal ship a protect objective guards by default: the first convoy, else the first ship.
int DefaultEscort(const TSimState& AState) {
  // Dead and Pirate ships are skipped. The result is -1 when no living Royal ship exists, which
  // leaves a protect objective without a ship.
  int first = -1;
  for (size_t i = 0; i < AState.Units.size(); ++i) {
    const TUnit& u = AState.Units[i];
    if (!u.Alive || u.Owner != SideRoyal) continue;
    if (u.TypeId == 4) return static_cast<int>(i);
    if (first < 0) first = static_cast<int>(i);
  }
  return first;
}

// Turn values offered per kind; the first is the default.
std::vector<int> TurnChoices(TVictoryKind AKind) {
  // NextTurns steps through these in order and wraps to the first. A value of 0 for the other
  // kinds makes ObjectiveSummary omit the limit.
  switch (AKind) {
    case vkReachHex:
      return {16, 20, 25, 30, 8, 12};
    case vkHoldHex:
      return {3, 4, 5, 6, 2};
    case vkProtectUnit:
    case vkSurviveTurns:
      return {12, 15, 20, 6, 8, 10};
    default:
      return {0, 20, 30, 40};
  }
}

// The smallest size whose rows and columns beyond are all rock.
int OpenExtent(const TSimState& AState) {
  // Sizes are tried as 10, 15, 20. Example: a non-rock hex at Q=12 fails 10 and passes 15.
  // Deriving the size from terrain lets undo and loaded maps recover it.
  for (int n : EditorExtents) {
    bool closed = true;
    for (int i = 0; i < CellCount && closed; ++i) {
      const THexCoord h = IndexToHex(i);
      if ((h.Q >= n || h.R >= n) && AState.Terrain[static_cast<size_t>(i)] != kTerrainRock)
        closed = false;
    }
    if (closed) return n;
  }
  return BoardSize;
}

}  // namespace

// Starts from mission 0 with placements, terrain and objective cleared: all terrain 0, wind from
// direction 4 at strength 2, computer level 2, and Extent left at BoardSize.
TMapEditor NewEditorMap() {
  TMissionDef m = GetMission(0);
  m.Placements.clear();
  m.TerrainLayout.assign(CellCount, 0);
  m.Objective = TObjective{};
  m.Objective.Kind = vkDestroyAll;
  m.Objective.Timing = DefaultTiming(vkDestroyAll);
  m.Objective.Side = SideRoyal;
  m.Objective.GuardedUnitIdx = -1;
  m.HasWind = true;
  m.WindDir = 4;
  m.WindStrength = 2;
  TMapEditor ed;
  ed.State = CreateBattleState(m);
  ed.Meta.AILevel = 2;
  return ed;
}

// Dead ships are dropped first so ship indexes match the editor's list. Meta is copied whole, then
// its level is normalised through MapAILevel and the size is derived from terrain.
TMapEditor EditorFromMap(const TMapV2& AMap) {
  TMapEditor ed;
  ed.State = CreateMapBattleState(AMap.Mission, AMap.Facings);
  DropDeadShips(ed.State);
  ed.Meta = AMap;
  ed.Meta.AILevel = MapAILevel(AMap);
  ed.Extent = OpenExtent(ed.State);
  return ed;
}

std::string BrushLabel(const TMapEditor& AEd) {
  if (IsShipPattern(AEd.Pattern))
    return Fmt("Loď: %s · %s", TypeName(AEd.ShipType), SideName(AEd.ShipOwner));
  return BrushName(AEd.Pattern);
}

std::string SeaButton(TMapEditor& AEd) {
  AEd.TargetTool = false;
  AEd.Pattern = 0;
  return "🌊 Moře / Guma [0] aktivní (vzor 1/17: Hluboké moře). Kliknutím přemažeš hex zpět na "
         "vodu. [ESC] konec";
}

std::string TerrainButton(TMapEditor& AEd) {
  // Only when a terrain brush 0..3 is already active does it advance, wrapping 3 to 0 (pattern 2
  // becomes 3 and shows "4/4"). Any other tool starts at 0.
  const bool terrain = !AEd.TargetTool && AEd.Pattern >= 0 && AEd.Pattern <= 3;
  AEd.TargetTool = false;
  AEd.Pattern = terrain ? (AEd.Pattern + 1) % 4 : 0;
  return Fmt("🖌️ Terén [1]: %s (%d/4). [ESC] konec", BrushName(AEd.Pattern), AEd.Pattern + 1);
}

std::string ClusterButton(TMapEditor& AEd) {
  // Clusters cycle 4..9 with 9 wrapping to 4, and the label shows Pattern - 3, so pattern 4 reads
  // "1/6".
  const bool cluster = !AEd.TargetTool && AEd.Pattern >= 4 && AEd.Pattern <= 9;
  AEd.TargetTool = false;
  AEd.Pattern = cluster ? (AEd.Pattern == 9 ? 4 : AEd.Pattern + 1) : 4;
  return Fmt("🎨 Shluk 7 hexů [2]: %s (%d/6). [R] otočit, [ESC] konec", BrushName(AEd.Pattern),
             AEd.Pattern - 3);
}

std::string ShipButton(TMapEditor& AEd) {
  static constexpr int kOrder[] = {1, 0, 2, 3, 4};  // sloop, frigate, galleon, mortar, convoy
  // The first press from a non-ship brush or the target tool selects PatternShip and keeps
  // ShipType. Later presses move ShipType along kOrder, after type 4 or an unlisted type they
  // switch to delete, and from delete they return to type 1.
  const bool was = !AEd.TargetTool;
  AEd.TargetTool = false;
  if (!was || AEd.Pattern < PatternShip) {
    AEd.Pattern = PatternShip;
  } else if (AEd.Pattern == PatternDelete) {
    AEd.Pattern = PatternShip;
    AEd.ShipType = 1;
  } else {
    const auto* at = std::find(std::begin(kOrder), std::end(kOrder), AEd.ShipType);
    if (at == std::end(kOrder) || at + 1 == std::end(kOrder))
      AEd.Pattern = PatternDelete;
    else
      AEd.ShipType = *(at + 1);
  }
  return Fmt("🚢 Loď [3]: %s. [R] kurz přídě, Strana = Královští / Piráti, [ESC] konec",
             BrushLabel(AEd));
}

std::string RotateButton(TMapEditor& AEd) {
  // Facing cycles 0..5 and leaves TargetTool as it is, so a ship's heading can be turned while
  // either tool is active.
  AEd.Facing = (AEd.Facing + 1) % 6;
  return Fmt("Makro-štětec rotace: %s (směr %d)", DirectionName(AEd.Facing), AEd.Facing);
}

std::string PatternButton(TMapEditor& AEd) {
  // Patterns 11..15 are skipped: from 10 the next step is 16. Any other pattern advances by one,
  // wrapping at BrushCount.
  const int next = (AEd.Pattern + 1) % BrushCount;
  AEd.TargetTool = false;
  AEd.Pattern = next > PatternShip && next < PatternDelete ? PatternDelete : next;
  return Fmt("Makro-štětec vzor [%d/%d]: \"%s\"", AEd.Pattern + 1, BrushCount, BrushLabel(AEd));
}

std::string SideButton(TMapEditor& AEd) {
  // Toggling the side also selects the ship brush unless a ship brush is already active; delete
  // (16) is not one, so it becomes PatternShip.
  AEd.ShipOwner = AEd.ShipOwner == SideRoyal ? SidePirates : SideRoyal;
  AEd.TargetTool = false;
  if (!IsShipPattern(AEd.Pattern)) AEd.Pattern = PatternShip;
  return "🚢 " + BrushLabel(AEd);
}

std::string TargetButton(TMapEditor& AEd) {
  // The target tool is set even for kinds with nothing to target; EditorClick then answers with
  // the explanation and changes nothing.
  AEd.TargetTool = true;
  switch (AEd.State.Objective.Kind) {
    case vkReachHex:
    case vkHoldHex:
      return "🎯 Klikni na hex, kam mají Královští doplout.";
    case vkProtectUnit:
      return "🎯 Klikni na loď Královských, kterou je třeba chránit.";
    default:
      return Fmt("🎯 Cíl „%s“ nepotřebuje hex ani loď.",
                 ObjectiveKindName(AEd.State.Objective.Kind));
  }
}

// In target mode a click never paints. An off-board hex returns an empty result with Changed
// false.
TEditResult EditorClick(TMapEditor& AEd, const THexCoord& AHex) {
  TEditResult r;
  if (!AHex.OnBoard()) return r;
  const int q = AHex.Q, row = AHex.R;
  TObjective& o = AEd.State.Objective;
  if (AEd.TargetTool) {
    if (o.Kind == vkReachHex || o.Kind == vkHoldHex) {
      if (!Passable(AEd.State, AHex)) {
        r.Desc = Fmt("Na [%d,%d] cíl nepoložíš (neprůjezdný hex)", q, row);
        r.Action = "Cíl jen na moře, mělčinu nebo přístav";
        return r;
      }
      // Re-clicking the current target returns an empty result, so there is no undo step and no
      // log line.
      if (o.TargetHex == AHex) return r;
      PushUndo(AEd);
      o.TargetHex = AHex;
      r = {true, Fmt("Cíl na [%d,%d]", q, row), ObjectiveSummary(o),
           Fmt("Editor: cíl na [%d,%d]", q, row)};
      return r;
    }
    if (o.Kind == vkProtectUnit) {
      // Only a Royal ship can be guarded; an empty hex or a Pirate ship is refused with a message.
      const int u = UnitIndexAt(AEd.State, AHex);
      if (u < 0 || AEd.State.Units[static_cast<size_t>(u)].Owner != SideRoyal) {
        r.Desc = Fmt("Na [%d,%d] není loď Královských", q, row);
        r.Action = "Chránit jde jen loď Královských";
        return r;
      }
      if (o.GuardedUnitIdx == u) return r;
      PushUndo(AEd);
      o.GuardedUnitIdx = u;
      const std::string name = TypeName(AEd.State.Units[static_cast<size_t>(u)].TypeId);
      r = {true, Fmt("Chráněná loď: %s na [%d,%d]", name, q, row), ObjectiveSummary(o),
           Fmt("Editor: chráněná loď %s na [%d,%d]", name, q, row)};
      return r;
    }
    r.Desc = Fmt("Cíl „%s“ nepotřebuje hex ani loď", ObjectiveKindName(o.Kind));
    r.Action = ObjectiveSummary(o);
    return r;
  }

  // The pre-click snapshot goes onto Undo only when r.Changed, so a click that changes nothing
  // adds no step. The terrain branches judge this by comparing State with the snapshot.
  const TSimState before = AEd.State;
  if (AEd.Pattern == PatternDelete) {
    // Deleting needs a ship on the hex. After the brush, DropDeadShips removes the ships that are
    // no longer alive, so indexes stay compact.
    if (UnitIndexAt(AEd.State, AHex) < 0) {
      r.Desc = Fmt("Na [%d,%d] žádná loď není", q, row);
      r.Action = "Nic ke smazání";
      return r;
    }
    AEd.State.ApplyBrush(AHex, AEd.Facing, PatternDelete);
    DropDeadShips(AEd.State);
    r = {true, Fmt("Loď na [%d,%d] byla odstraněna", q, row), "Smazána loď",
         Fmt("Editor: Loď na [%d,%d] byla smazána", q, row)};
  } else if (IsShipPattern(AEd.Pattern)) {
    // Placing a ship reports a change whenever PlaceShip succeeds; only an impassable hex makes it
    // refuse.
    if (!PlaceShip(AEd.State, AHex, AEd.Facing, AEd.ShipType, AEd.ShipOwner)) {
      r.Desc = Fmt("Na [%d,%d] loď nepoložíš (neprůjezdný hex)", q, row);
      r.Action = "Loď jen na moře, mělčinu nebo přístav";
      return r;
    }
    const std::string label = BrushLabel(AEd);
    r = {true, Fmt("Loď umístěna na [%d,%d]", q, row),
         Fmt("%s (příď %d - %s)", label, AEd.Facing, DirectionName(AEd.Facing)),
         Fmt("Editor: Umístěna \"%s\" na [%d,%d] (kurz %s)", label, q, row,
             DirectionName(AEd.Facing))};
  } else if (BrushIsSingleHex(AEd.Pattern)) {
    AEd.State.ApplyBrush(AHex, AEd.Facing, AEd.Pattern);
    const std::string name = BrushName(AEd.Pattern);
    r = {AEd.State != before, Fmt("Změněn terén hexu [%d,%d]", q, row),
         Fmt("Položen terén: %s", name),
         Fmt("Editor: Aplikován 1-hex terén \"%s\" na [%d,%d]", name, q, row)};
  } else {
    AEd.State.ApplyBrush(AHex, AEd.Facing, AEd.Pattern);
    const std::string name = BrushName(AEd.Pattern), dir = DirectionName(AEd.Facing);
    r = {AEd.State != before, Fmt("Makro-dílec aplikován na [%d,%d]", q, row),
         Fmt("Položen vzor: %s (natočení %d - %s)", name, AEd.Facing, dir),
         Fmt("Editor: Aplikován vzor \"%s\" na [%d,%d] (natočení %d - %s)", name, q, row,
             AEd.Facing, dir)};
  }
  // The undo cap here is the same as in PushUndo, but it uses the snapshot taken before the click.
  if (r.Changed) {
    AEd.Undo.push_back(before);
    if (AEd.Undo.size() > EditorUndoDepth) AEd.Undo.erase(AEd.Undo.begin());
  }
  return r;
}

bool DragPaints(const TMapEditor& AEd) {
  // Drag painting applies only to terrain brushes 0..3, the same range TerrainButton cycles, and
  // never while the target tool is active.
  return !AEd.TargetTool && AEd.Pattern >= 0 && AEd.Pattern <= 3;
}

// No undo step is pushed here. The result is true only when the hex's terrain byte actually
// changed.
bool EditorDrag(TMapEditor& AEd, const THexCoord& AHex) {
  if (!DragPaints(AEd) || !AHex.OnBoard()) return false;
  const Byte old = AEd.State.Terrain[static_cast<size_t>(HexIndex(AHex))];
  AEd.State.ApplyBrush(AHex, AEd.Facing, AEd.Pattern);
  return AEd.State.Terrain[static_cast<size_t>(HexIndex(AHex))] != old;
}

std::string ObjectiveKindName(TVictoryKind AKind) {
  switch (AKind) {
    case vkReachHex:
      return "Doplout do cíle";
    case vkHoldHex:
      return "Držet pozici";
    case vkProtectUnit:
      return "Chránit loď";
    case vkSurviveTurns:
      return "Přežít";
    default:
      return "Zničit flotilu";
  }
}

// The guarded ship is shown 1-based, so index 0 reads "loď 1". Hold also shows the game-wide limit
// from GameTurnLimit.
std::string ObjectiveSummary(const TObjective& o) {
  switch (o.Kind) {
    case vkReachHex:
      return Fmt("Doplout na [%d,%d] do %d kol", o.TargetHex.Q, o.TargetHex.R, o.TurnLimit);
    case vkHoldHex:
      return Fmt("Držet [%d,%d] %d kol v řadě (limit %d)", o.TargetHex.Q, o.TargetHex.R,
                 o.TurnLimit, o.GameTurnLimit());
    case vkProtectUnit:
      return o.GuardedUnitIdx >= 0
                 ? Fmt("Chránit loď %d po %d kol", o.GuardedUnitIdx + 1, o.TurnLimit)
                 : Fmt("Chránit loď (vyber ji) po %d kol", o.TurnLimit);
    case vkSurviveTurns:
      return Fmt("Přežít %d kol", o.TurnLimit);
    default:
      return o.TurnLimit > 0 ? Fmt("Zničit flotilu do %d kol", o.TurnLimit)
                             : std::string("Zničit flotilu");
  }
}

// The undo push comes before any field changes, so one undo restores the whole previous objective,
// including its turns and target.
std::string NextObjective(TMapEditor& AEd) {
  PushUndo(AEd);
  TObjective& o = AEd.State.Objective;
  const bool hadHex = o.Kind == vkReachHex || o.Kind == vkHoldHex;
  // Kinds step through 0..4 and wrap from 4 to 0. Each switch resets the timing, side, turn limit
  // and MaxTurns, and picks a default escort for protect.
  const auto kind = static_cast<TVictoryKind>((static_cast<int>(o.Kind) + 1) % 5);
  o.Kind = kind;
  o.Timing = DefaultTiming(kind);
  o.Side = SideRoyal;
  o.TurnLimit = TurnChoices(kind).front();
  o.MaxTurns = 0;
  o.GuardedUnitIdx = kind == vkProtectUnit ? DefaultEscort(AEd.State) : -1;
  // A new target starts in the middle of the sea; hold keeps the hex chosen for reach.
  if ((kind == vkReachHex || kind == vkHoldHex) && (!hadHex || !Passable(AEd.State, o.TargetHex)))
    o.TargetHex = MiddleHex(AEd);
  return "🎯 Cíl: " + ObjectiveSummary(o);
}

// A turn limit that is not among the choices, such as 7 read from a file, restarts at the first
// choice. For hold the sequence runs 3, 4, 5, 6, 2, 3.
std::string NextTurns(TMapEditor& AEd) {
  PushUndo(AEd);
  TObjective& o = AEd.State.Objective;
  const std::vector<int> choices = TurnChoices(o.Kind);
  const auto at = std::find(choices.begin(), choices.end(), o.TurnLimit);
  o.TurnLimit = at == choices.end() || at + 1 == choices.end() ? choices.front() : *(at + 1);
  // A hold MaxTurns that is not greater than the new TurnLimit is cleared to 0.
  if (o.Kind == vkHoldHex && o.MaxTurns > 0 && o.MaxTurns <= o.TurnLimit) o.MaxTurns = 0;
  return "🎯 Cíl: " + ObjectiveSummary(o);
}

std::string TurnWind(TMapEditor& AEd) {
  PushUndo(AEd);
  // Direction wraps 5 to 0. A calm wind gets strength 2 so that turning it has a visible effect.
  AEd.State.WindDir = static_cast<Byte>((AEd.State.WindDir + 1) % 6);
  if (AEd.State.WindStrength == 0) AEd.State.WindStrength = 2;
  return "💨 Vítr: " + DirectionName(AEd.State.WindDir);
}

std::string ExtentName(int AExtent) {
  // Up to 10 is S, up to 15 is M, anything larger is L; 15 gives "M (15 × 15)".
  const char* letter = AExtent <= 10 ? "S" : (AExtent <= 15 ? "M" : "L");
  return Fmt("%s (%d × %d)", letter, AExtent, AExtent);
}

std::string NextExtent(TMapEditor& AEd) {
  // An Extent not in EditorExtents, or the last one (20), wraps to 10.
  const auto* at = std::find(std::begin(EditorExtents), std::end(EditorExtents), AEd.Extent);
  const int next = at == std::end(EditorExtents) || at + 1 == std::end(EditorExtents)
                       ? EditorExtents[0]
                       : *(at + 1);
  PushUndo(AEd);
  TSimState& s = AEd.State;
  // Hexes outside the new size become rock, and hexes newly opened become terrain 0. Hexes open in
  // both sizes keep their terrain, so going from 10 to 15 turns (12,3) from rock to 0.
  for (int i = 0; i < CellCount; ++i) {
    const THexCoord h = IndexToHex(i);
    const bool open = h.Q < next && h.R < next, wasOpen = h.Q < AEd.Extent && h.R < AEd.Extent;
    if (!open)
      s.Terrain[static_cast<size_t>(i)] = kTerrainRock;
    else if (!wasOpen)
      s.Terrain[static_cast<size_t>(i)] = 0;
  }
  // Ships standing on hexes that became rock are killed and then dropped. A reach or hold target
  // that became impassable moves to the middle hex.
  for (TUnit& u : s.Units)
    if (u.Alive && !Passable(s, u.Pos)) u.Alive = false;
  DropDeadShips(s);
  AEd.Extent = next;
  TObjective& o = s.Objective;
  if ((o.Kind == vkReachHex || o.Kind == vkHoldHex) && !Passable(s, o.TargetHex))
    o.TargetHex = MiddleHex(AEd);
  return "📐 Velikost mapy: " + ExtentName(next);
}

std::string NextLevel(TMapEditor& AEd) {
  // Levels cycle 1..5, and 5 or any value out of range goes to 1. No undo step is pushed, since
  // only Meta changes.
  AEd.Meta.AILevel = AEd.Meta.AILevel >= 1 && AEd.Meta.AILevel < 5 ? AEd.Meta.AILevel + 1 : 1;
  return Fmt("🤖 Soupeř: úroveň %d", AEd.Meta.AILevel);
}

bool UndoEdit(TMapEditor& AEd) {
  if (AEd.Undo.empty()) return false;
  // Extent is not stored in the snapshot, so it is recomputed from the restored terrain.
  AEd.State = std::move(AEd.Undo.back());
  AEd.Undo.pop_back();
  AEd.Extent = OpenExtent(AEd.State);
  return true;
}

std::string EditorMapText(const TMapEditor& AEd, const std::string& AName) {
  // Meta is copied so that AName sets the written name without touching the editor's own Meta.
  TMapV2 meta = AEd.Meta;
  meta.NameCZ = AName;
  return StateToCampaignJsonWithMeta(AEd.State, AName, meta);
}

bool TEditorCheck::HasWarnings() const {
  // A message counts as a warning only when it starts with "Varování".
  return std::any_of(Messages.begin(), Messages.end(),
                     [](const std::string& m) { return m.starts_with("Varování"); });
}

TEditorCheck CheckEditorMap(const TMapEditor& AEd, const std::string& AName) {
  TEditorCheck c;
  // The map must make a full round trip through the writer and the reader. Ok also requires
  // exactly one map in the result.
  const TMapFileRead r = ReadMapText(EditorMapText(AEd, AName));
  c.Ok = r.Ok && r.Campaign.Maps.size() == 1;
  c.Messages = r.Messages;
  if (c.Ok) c.Map = r.Campaign.Maps.front();
  return c;
}

// With 8 messages and AMax 6 the result is six lines plus the note. With AMax 0 it is only the
// note, when there are any messages.
std::string CheckSummary(const std::vector<std::string>& AMessages, size_t AMax) {
  std::string s;
  for (size_t i = 0; i < AMessages.size() && i < AMax; ++i) {
    if (!s.empty()) s += "\n";
    s += AMessages[i];
  }
  if (AMessages.size() > AMax) s += "\n(vše v Deníku)";
  return s;
}

std::vector<TEditorEntry> EditorMapList(const std::vector<TUserMapFile>& AFiles,
                                        const std::vector<TCampaignV2>& ACampaigns) {
  std::vector<TEditorEntry> list;
  for (const TUserMapFile& f : AFiles) {
    const auto& maps = f.Read.Campaign.Maps;
    // A file becomes several entries only when it is a campaign read without errors holding more
    // than one map. Otherwise it gives one entry, which has Ok false when no map was read.
    const bool several = f.Read.IsCampaign && f.Read.Ok && maps.size() > 1;
    const size_t count = several ? maps.size() : 1;
    for (size_t i = 0; i < count; ++i) {
      TEditorEntry e;
      e.Path = f.Path;
      e.MapIndex = static_cast<int>(i);
      e.Ok = f.Read.Ok && i < maps.size();
      e.Messages = f.Read.Messages;
      if (i < maps.size()) e.Map = maps[i];
      // Indexing maps[i] is guarded by `several`, which implies i < maps.size().
      e.Title = several ? Fmt("%s · %d: %s", f.Name, i + 1, maps[i].NameCZ) : f.Name;
      e.SaveName = several ? maps[i].NameCZ : f.Name;
      if (!e.Ok)
        e.Sub = "⚠ chyby: " +
                (f.Read.Messages.empty() ? std::string("nejde přečíst") : f.Read.Messages.front());
      else
        e.Sub = Fmt("%s · %s · %s", e.Map.NameCZ, SizeClassName(e.Map.SizeClass),
                    ObjectiveSummary(e.Map.Mission.Objective));
      list.push_back(std::move(e));
    }
  }
  // Built-in campaign entries have no Path, keep the default Ok true and carry no messages.
  for (const TCampaignV2& c : ACampaigns)
    for (size_t i = 0; i < c.Maps.size(); ++i) {
      TEditorEntry e;
      e.MapIndex = static_cast<int>(i);
      e.Map = c.Maps[i];
      e.Title = Fmt("🗺 %s · %d: %s", c.NameCZ, i + 1, e.Map.NameCZ);
      e.Sub =
          Fmt("%s · %s", SizeClassName(e.Map.SizeClass), ObjectiveSummary(e.Map.Mission.Objective));
      e.SaveName = "Kopie " + e.Map.NameCZ;
      list.push_back(std::move(e));
    }
  // The six built-in missions 0..5 follow, with MapIndex holding the mission id and the size class
  // computed from the terrain.
  for (int id = 0; id < 6; ++id) {
    TEditorEntry e;
    e.MapIndex = id;
    e.Map.Mission = GetMission(id);
    e.Map.NameCZ = MissionName(e.Map.Mission);
    e.Map.SizeClass = ComputeSizeClass(e.Map.Mission.TerrainLayout);
    e.Title = Fmt("⚓ Mise %d: %s", id + 1, e.Map.NameCZ);
    e.Sub = ObjectiveSummary(e.Map.Mission.Objective);
    e.SaveName = "Kopie " + e.Map.NameCZ;
    list.push_back(std::move(e));
  }
  return list;
}

// Each command takes a digit and the character on the same key of the Czech keyboard; r and m work
// in either case.
TEditorKey EditorKeyOf(char32_t c) {
  switch (c) {
    case U'0':
    case U'é':
      return ekSea;
    case U'1':
    case U'+':
      return ekTerrain;
    case U'2':
    case U'ě':
      return ekCluster;
    case U'3':
    case U'š':
      return ekShip;
    case U'r':
    case U'R':
      return ekRotate;
    case U'm':
    case U'M':
      return ekClose;
    default:
      return ekNone;
  }
}

}  // namespace kel

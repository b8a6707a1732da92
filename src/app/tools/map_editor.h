// The map editor's model without Qt: the map being edited (a battle state and the map's
// texts), the brush of the tool bar, the objective, wind and size tools, undo, and the map
// text the editor saves, shares and plays. Every edit returns what the screen tells the
// player; checking a map goes through the one map reader, so the editor reports what
// `keelwright-cli map check` reports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rules/map_v2.h"
#include "rules/types.h"
#include "rules/user_maps.h"

namespace kel {

// Ship brushes 10..15 place the editor's own type and side; 16 deletes.
inline constexpr int PatternShip = 10;
inline constexpr int PatternDelete = 16;
// Open rows and columns of the size tool: small, medium, large.
inline constexpr int EditorExtents[] = {10, 15, 20};
// Edits kept for undo; older ones are dropped.
inline constexpr size_t EditorUndoDepth = 100;

struct TMapEditor {
  TSimState State;
  // The map's texts, computer level and flags (its name is given when saving).
  TMapV2 Meta;
  int Pattern = 0;   // brush kind 0..16
  int Facing = 0;    // macro brush rotation or a placed ship's heading, 0..5
  int ShipType = 1;  // placed by the ship brush
  Byte ShipOwner = SideRoyal;
  // Clicks set the objective's hex or protected ship instead of painting.
  bool TargetTool = false;
  // Open rows and columns from hex (0, 0); the size tool fills the rest with rock.
  int Extent = BoardSize;
  std::vector<TSimState> Undo;
};

// What an edit tells the player: the status panel's line and short text, the log line
// (empty: nothing to log) and whether the map changed.
struct TEditResult {
  bool Changed = false;
  std::string Desc;
  std::string Action;
  std::string Log;
};

// Open sea, no ships, destroy-all, the default wind.
TMapEditor NewEditorMap();
// A map read from a file, a campaign or a built-in mission, ready to edit.
TMapEditor EditorFromMap(const TMapV2& AMap);

// The brush name, or "Loď: type · side" for the ship brushes.
std::string BrushLabel(const TMapEditor& AEd);

// Tool bar buttons; each returns the status text.
std::string SeaButton(TMapEditor& AEd);
std::string TerrainButton(TMapEditor& AEd);
std::string ClusterButton(TMapEditor& AEd);
std::string ShipButton(TMapEditor& AEd);
std::string RotateButton(TMapEditor& AEd);
std::string PatternButton(TMapEditor& AEd);
std::string SideButton(TMapEditor& AEd);
std::string TargetButton(TMapEditor& AEd);

// A press on a board hex with the current tool (undo keeps the map before it).
TEditResult EditorClick(TMapEditor& AEd, const THexCoord& AHex);
// Single-hex terrain brushes paint every hex a held pointer enters.
bool DragPaints(const TMapEditor& AEd);
// A further hex of the same stroke: painted, no new undo step, nothing logged.
bool EditorDrag(TMapEditor& AEd, const THexCoord& AHex);

// The objective's kind in turn (with defaults that read without errors where the map
// allows), its turns through the values that suit the kind, the wind one step clockwise
// and the size S, M, L in turn. Each returns the status text.
std::string NextObjective(TMapEditor& AEd);
std::string NextTurns(TMapEditor& AEd);
std::string TurnWind(TMapEditor& AEd);
std::string NextExtent(TMapEditor& AEd);
// The computer level 1..5 the map is played against and saved with.
std::string NextLevel(TMapEditor& AEd);

// Puts the map back as it was before the last edit; false with nothing to undo.
bool UndoEdit(TMapEditor& AEd);

// Short texts for the tool bar.
std::string ObjectiveKindName(TVictoryKind AKind);
std::string ObjectiveSummary(const TObjective& AObjective);
std::string ExtentName(int AExtent);

// The map as a one-map campaign file named AName.
std::string EditorMapText(const TMapEditor& AEd, const std::string& AName);

// The map read back as every reader of map files reads it.
struct TEditorCheck {
  bool Ok = false;
  std::vector<std::string> Messages;  // errors and warnings in the reader's words
  TMapV2 Map;                         // the playable map when Ok
  bool HasWarnings() const;
};
TEditorCheck CheckEditorMap(const TMapEditor& AEd, const std::string& AName);
// The check's first lines for a message box: at most AMax, then "(vše v Deníku)".
std::string CheckSummary(const std::vector<std::string>& AMessages, size_t AMax = 6);

// One entry of the editor's map list: a map of a user file, a built-in campaign map or a
// built-in mission.
struct TEditorEntry {
  std::string Title;
  std::string Sub;
  std::string Path;  // the user file; empty for built-in maps
  int MapIndex = 0;  // the map inside its file
  bool Ok = true;    // the map reads without errors
  std::vector<std::string> Messages;
  TMapV2 Map;
  // The name saving proposes: the map's own for a user file, "Kopie " + name otherwise.
  std::string SaveName;
};
// User files first (one entry per map of a file that holds several), then the maps of the
// built-in campaigns, then the built-in missions.
std::vector<TEditorEntry> EditorMapList(const std::vector<TUserMapFile>& AFiles,
                                        const std::vector<TCampaignV2>& ACampaigns);

// Editor commands of the keys (the Czech keyboard's characters of the same keys too).
enum TEditorKey { ekNone, ekSea, ekTerrain, ekCluster, ekShip, ekRotate, ekClose };
TEditorKey EditorKeyOf(char32_t AChar);

}  // namespace kel

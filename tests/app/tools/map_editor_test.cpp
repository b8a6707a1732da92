/*
 * Tests the map editor: tool buttons and keys that step the brush, clicks and drags that edit the
 * map, the undo history, the size tool, and the check that turns an edited map into a saved map.
 * Each test builds an editor with NewEditorMap or Fixture and sets the brush fields (Pattern,
 * ShipType, ShipOwner, Facing, TargetTool) directly. It then calls the editor's free functions and
 * compares the map, the undo depth and the returned status or log text. Table-driven tests rebuild
 * the editor for every row, so no row sees another row's edits. The check tests also play the
 * saved map back and load it into a fresh editor to confirm a round trip.
 */
#include "app/tools/map_editor.h"

#include <gtest/gtest.h>

#include "rules/board.h"
#include "rules/missions.h"
#include "rules/user_maps.h"

namespace kel {
namespace {

// Where a brush stands after pressing a tool bar button from a given brush.
TEST(MapEditorTools, ButtonsStepTheBrush) {
  using TButton = std::string (*)(TMapEditor&);
  // Each row gives the brush before a press (pattern, ship type, owner, target tool flag), the
  // button as a function pointer, and the brush expected after. Going by the row names, pattern 0
  // is sea, 0–3 are terrain, 4–9 are clusters, 10–15 are ship brushes and 16 is delete. Example:
  // "ship: galleon to mortar" starts at pattern 10 with type 2 and expects type 3 with the pattern
  // unchanged.
  struct Case {
    const char* what;
    int pattern, type;
    Byte owner;
    bool target;
    TButton button;
    int wantPattern, wantType;
    Byte wantOwner;
  } cases[] = {
      {"sea from a ship brush", 12, 2, 2, false, SeaButton, 0, 2, 2},
      {"terrain from sea", 0, 1, 1, false, TerrainButton, 1, 1, 1},
      {"terrain wraps after the fort", 3, 1, 1, false, TerrainButton, 0, 1, 1},
      {"terrain from a cluster starts at sea", 6, 1, 1, false, TerrainButton, 0, 1, 1},
      {"terrain from the target tool starts at sea", 2, 1, 1, true, TerrainButton, 0, 1, 1},
      {"cluster from terrain", 2, 1, 1, false, ClusterButton, 4, 1, 1},
      {"cluster steps", 4, 1, 1, false, ClusterButton, 5, 1, 1},
      {"cluster wraps", 9, 1, 1, false, ClusterButton, 4, 1, 1},
      {"ship from terrain keeps the type", 1, 2, 1, false, ShipButton, 10, 2, 1},
      {"ship: sloop to frigate", 10, 1, 1, false, ShipButton, 10, 0, 1},
      {"ship: frigate to galleon", 10, 0, 1, false, ShipButton, 10, 2, 1},
      {"ship: galleon to mortar", 10, 2, 1, false, ShipButton, 10, 3, 1},
      {"ship: mortar to convoy", 10, 3, 1, false, ShipButton, 10, 4, 1},
      {"ship: convoy to delete", 10, 4, 1, false, ShipButton, 16, 4, 1},
      {"ship: delete to sloop", 16, 4, 1, false, ShipButton, 10, 1, 1},
      {"ship from the target tool", 10, 0, 1, true, ShipButton, 10, 0, 1},
      {"next from a ship brush jumps to delete", 10, 1, 1, false, PatternButton, 16, 1, 1},
      {"next from the last ship brush", 15, 1, 1, false, PatternButton, 16, 1, 1},
      {"next from delete wraps to sea", 16, 1, 1, false, PatternButton, 0, 1, 1},
      {"next from a cluster", 9, 1, 1, false, PatternButton, 10, 1, 1},
      {"side: Royal to Pirates, terrain becomes ship", 2, 3, 1, false, SideButton, 10, 3, 2},
      {"side: Pirates to Royal keeps a ship brush", 10, 0, 2, false, SideButton, 10, 0, 1},
      {"side from delete places again", 16, 1, 1, false, SideButton, 10, 1, 2},
  };
  for (const Case& c : cases) {
    // A fresh editor for each row, so one press cannot leak into the next row.
    TMapEditor ed = NewEditorMap();
    ed.Pattern = c.pattern;
    ed.ShipType = c.type;
    ed.ShipOwner = c.owner;
    ed.TargetTool = c.target;
    const std::string status = c.button(ed);
    EXPECT_EQ(ed.Pattern, c.wantPattern) << c.what;
    EXPECT_EQ(ed.ShipType, c.wantType) << c.what;
    EXPECT_EQ(ed.ShipOwner, c.wantOwner) << c.what;
    // Every button leaves the target tool. The rows that start with it on prove it is cleared:
    // "ship from the target tool" only switches the tool off and keeps pattern 10 and type 0.
    EXPECT_FALSE(ed.TargetTool) << c.what;
    // Each press must return some status text.
    EXPECT_FALSE(status.empty()) << c.what;
  }
}

// Eight presses from a fresh editor walk the five ship types, then the delete brush (pattern 16,
// labelled by BrushName(16)), then start over. The type ids in that walk are 1, 0, 2, 3, 4, so the
// order of the cycle is not numeric.
TEST(MapEditorTools, ShipButtonWalksEveryTypeThenDeleteThenStartsOver) {
  TMapEditor ed = NewEditorMap();
  std::vector<std::string> labels;
  for (int i = 0; i < 8; ++i) {
    ShipButton(ed);
    labels.push_back(BrushLabel(ed));
  }
  EXPECT_EQ(labels, (std::vector<std::string>{
                        "Loď: Šalupa · Královští", "Loď: Fregata · Královští",
                        "Loď: Řadová galeona · Královští", "Loď: Bombarda · Královští",
                        "Loď: Obchodní konvoj · Královští", BrushName(16),
                        "Loď: Šalupa · Královští", "Loď: Fregata · Královští"}));
  // The terrain button also starts at sea from a ship brush and reports it as the first of four
  // terrain brushes.
  EXPECT_EQ(TerrainButton(ed), "🖌️ Terén [1]: " + BrushName(0) + " (1/4). [ESC] konec");
}

// Each tool has a digit key and a second character from the other keyboard layout. Rotate and
// close accept both letter cases. Every other key maps to ekNone.
TEST(MapEditorTools, KeysOfBothKeyboards) {
  struct Case {
    char32_t key;
    TEditorKey want;
  } cases[] = {{U'0', ekSea},     {U'é', ekSea},     {U'1', ekTerrain}, {U'+', ekTerrain},
               {U'2', ekCluster}, {U'ě', ekCluster}, {U'3', ekShip},    {U'š', ekShip},
               {U'r', ekRotate},  {U'R', ekRotate},  {U'm', ekClose},   {U'M', ekClose},
               {U'4', ekNone},    {U'x', ekNone}};
  // The key is streamed as its code point number, so a failure names the key that failed.
  for (const Case& c : cases) EXPECT_EQ(EditorKeyOf(c.key), c.want) << static_cast<int>(c.key);
}

// A small map: open sea with a rock at (5,5), a Royal frigate at (2,2) and a Pirate sloop at
// (8,8).
TMapEditor Fixture() {
  TMapEditor ed = NewEditorMap();
  // Terrain value 3 is the rock that the comment above describes.
  ed.State.Terrain[static_cast<size_t>(HexIndex({5, 5}))] = 3;
  // The fourth argument is the ship type, and the fixture's comment names type 0 as the frigate
  // and type 1 as the sloop. The ships land at unit indices 0 and 1, and later rows rely on that
  // order.
  PlaceShip(ed.State, {2, 2}, 0, 0, SideRoyal);
  PlaceShip(ed.State, {8, 8}, 3, 1, SidePirates);
  return ed;
}

// Each row sets the brush in prep, clicks one hex, and checks Changed, Desc, the Log line when one
// is given, and the growth of the undo history, then runs the optional verify.
TEST(MapEditorEdits, ClicksChangeTheMapAndSaySo) {
  struct Case {
    const char* what;
    void (*prep)(TMapEditor&);
    THexCoord hex;
    bool changed;
    const char* desc;
    const char* log;
    void (*verify)(const TMapEditor&);
  } cases[] = {
      {"shallows on sea",
       [](TMapEditor& e) { e.Pattern = 1; },
       {3, 4},
       true,
       "Změněn terén hexu [3,4]",
       "Editor: Aplikován 1-hex terén \"Jednotlivý hex: Mělčina / Písčina (1 hex)\" na [3,4]",
       [](const TMapEditor& e) {
         EXPECT_EQ(e.State.Terrain[HexIndex({3, 4})], 1);
       }},
      {"rock brush writes terrain 3",
       [](TMapEditor& e) { e.Pattern = 2; },
       {6, 6},
       true,
       "Změněn terén hexu [6,6]",
       nullptr,
       [](const TMapEditor& e) {
         // The brush index and the terrain value differ: rock brush 2 writes terrain 3.
         EXPECT_EQ(e.State.Terrain[HexIndex({6, 6})], 3);
       }},
      {"sea over sea changes nothing",
       [](TMapEditor& e) { e.Pattern = 0; },
       {3, 4},
       false,
       "Změněn terén hexu [3,4]",
       nullptr,
       nullptr},
      {"macro brush with its ring turned",
       [](TMapEditor& e) {
         // Cluster 4 with Facing 1 rotates the ring of six neighbours by one direction.
         e.Pattern = 4;
         e.Facing = 1;
       },
       {10, 10},
       true,
       "Makro-dílec aplikován na [10,10]",
       "Editor: Aplikován vzor \"Makro: Ostrov se zátokou a pláží (7 hexů)\" na [10,10] "
       "(natočení 1 - ↘ JV (Jihovýchodní))",
       [](const TMapEditor& e) {
         EXPECT_EQ(e.State.Terrain[HexIndex({10, 10})], 2);
         // Ring entry 0 (sea) goes to direction 1 when turned once.
         EXPECT_EQ(e.State.Terrain[HexIndex(THexCoord{10, 10}.StepInDir(1))], 0);
         // Ring entry k lands at direction k plus Facing. Traced here: entry 0 goes to direction 1
         // and entry 1 to direction 2.
         EXPECT_EQ(e.State.Terrain[HexIndex(THexCoord{10, 10}.StepInDir(2))], 1);
       }},
      {"ship placed with the editor's type, side and heading",
       [](TMapEditor& e) {
         e.Pattern = 13;  // the kind's own type and side are not used
         e.ShipType = 3;
         e.ShipOwner = SideRoyal;
         e.Facing = 2;
       },
       {4, 4},
       true,
       "Loď umístěna na [4,4]",
       nullptr,
       [](const TMapEditor& e) {
         // The new ship is appended after the fixture's two ships, so it sits at index 2.
         ASSERT_EQ(e.State.Units.size(), 3u);
         const TUnit& u = e.State.Units[2];
         EXPECT_EQ(u.TypeId, 3);
         EXPECT_EQ(u.Owner, SideRoyal);
         EXPECT_EQ(u.Facing, 2);
         EXPECT_EQ(u.Pos, (THexCoord{4, 4}));
       }},
      {"ship on rock refused",
       [](TMapEditor& e) { e.Pattern = 10; },
       {5, 5},
       false,
       "Na [5,5] loď nepoložíš (neprůjezdný hex)",
       nullptr,
       [](const TMapEditor& e) { EXPECT_EQ(e.State.Units.size(), 2u); }},
      {"ship on a ship replaces it in its slot",
       [](TMapEditor& e) {
         e.Pattern = 10;
         e.ShipType = 2;
         e.ShipOwner = SidePirates;
       },
       {2, 2},
       true,
       "Loď umístěna na [2,2]",
       nullptr,
       [](const TMapEditor& e) {
         // A ship placed on a ship is not appended. Slot 0 is overwritten in place and keeps Id 1,
         // while its type and owner take the editor's values.
         ASSERT_EQ(e.State.Units.size(), 2u);
         EXPECT_EQ(e.State.Units[0].TypeId, 2);
         EXPECT_EQ(e.State.Units[0].Owner, SidePirates);
         EXPECT_EQ(e.State.Units[0].Id, 1);
       }},
      {"delete removes the ship from the list",
       [](TMapEditor& e) { e.Pattern = 16; },
       {2, 2},
       true,
       "Loď na [2,2] byla odstraněna",
       "Editor: Loď na [2,2] byla smazána",
       [](const TMapEditor& e) {
         // Deleting erases the unit from the vector, so the Pirate sloop moves from index 1 to
         // index 0.
         ASSERT_EQ(e.State.Units.size(), 1u);
         EXPECT_EQ(e.State.Units[0].Pos, (THexCoord{8, 8}));
       }},
      {"delete on empty sea",
       [](TMapEditor& e) { e.Pattern = 16; },
       {3, 3},
       false,
       "Na [3,3] žádná loď není",
       nullptr,
       nullptr},
      {"off the board", [](TMapEditor& e) { e.Pattern = 1; }, {20, 3}, false, "", nullptr, nullptr},
      {"target of a reach objective",
       [](TMapEditor& e) {
         // The default objective is destroy-all, as the last row shows, and one press of
         // NextObjective switches to reach-hex.
         NextObjective(e);
         e.TargetTool = true;
       },
       {12, 3},
       true,
       "Cíl na [12,3]",
       "Editor: cíl na [12,3]",
       [](const TMapEditor& e) {
         EXPECT_EQ(e.State.Objective.Kind, vkReachHex);
         EXPECT_EQ(e.State.Objective.TargetHex, (THexCoord{12, 3}));
       }},
      {"target on rock refused",
       [](TMapEditor& e) {
         NextObjective(e);
         e.TargetTool = true;
       },
       {5, 5},
       false,
       "Na [5,5] cíl nepoložíš (neprůjezdný hex)",
       nullptr,
       nullptr},
      {"protected ship must be Royal",
       [](TMapEditor& e) {
         // Three presses reach the protect objective. The click on the Pirate sloop is refused,
         // and GuardedUnitIdx stays 0, which is the Royal frigate.
         for (int i = 0; i < 3; ++i) NextObjective(e);
         e.TargetTool = true;
       },
       {8, 8},
       false,
       "Na [8,8] není loď Královských",
       nullptr,
       [](const TMapEditor& e) { EXPECT_EQ(e.State.Objective.GuardedUnitIdx, 0); }},
      {"destroy-all needs no target",
       [](TMapEditor& e) { e.TargetTool = true; },
       {3, 3},
       false,
       "Cíl „Zničit flotilu“ nepotřebuje hex ani loď",
       nullptr,
       nullptr},
  };
  for (const Case& c : cases) {
    TMapEditor ed = Fixture();
    c.prep(ed);
    // The undo depth is taken before the click: a changing click must add exactly one snapshot,
    // and a refused or no-op click must add none.
    const size_t undo = ed.Undo.size();
    const TEditResult r = EditorClick(ed, c.hex);
    EXPECT_EQ(r.Changed, c.changed) << c.what;
    EXPECT_EQ(r.Desc, c.desc) << c.what;
    if (c.log) {
      EXPECT_EQ(r.Log, c.log) << c.what;
    }
    EXPECT_EQ(ed.Undo.size(), undo + (c.changed ? 1 : 0)) << c.what;
    if (c.verify) c.verify(ed);
  }
}

// A drag extends the stroke begun by the click, so a whole stroke is one undo step. Only
// single-hex terrain brushes paint by dragging.
TEST(MapEditorEdits, DragPaintsOnlyWithSingleHexTerrain) {
  TMapEditor ed = Fixture();
  ed.Pattern = 1;
  ASSERT_TRUE(DragPaints(ed));
  // The click starts the stroke and pushes its single undo snapshot; the drags that follow paint
  // without adding any.
  EditorClick(ed, {3, 3});
  for (int q = 4; q <= 6; ++q) EXPECT_TRUE(EditorDrag(ed, {q, 3}));
  // A drag over a hex that already holds the brush's terrain reports no change.
  EXPECT_FALSE(EditorDrag(ed, {6, 3}));  // already shallows
  for (int q = 3; q <= 6; ++q) EXPECT_EQ(ed.State.Terrain[HexIndex({q, 3})], 1);
  EXPECT_EQ(ed.Undo.size(), 1u);  // one stroke, one undo step
  ed.Pattern = 4;
  // A cluster brush does not drag-paint, so the drag to (12,12) leaves that hex as sea.
  EXPECT_FALSE(DragPaints(ed));
  EXPECT_FALSE(EditorDrag(ed, {12, 12}));
  EXPECT_EQ(ed.State.Terrain[HexIndex({12, 12})], 0);
}

// Four edits push four snapshots: a cluster click, the objective, the wind and the map size. Undo
// pops them newest first and restores the size as well as the state.
TEST(MapEditorEdits, UndoStepsBackThroughEveryKindOfEdit) {
  TMapEditor ed = Fixture();
  const TSimState start = ed.State;
  ed.Pattern = 8;
  EditorClick(ed, {10, 10});
  NextObjective(ed);
  TurnWind(ed);
  NextExtent(ed);  // 20 -> 10
  EXPECT_EQ(ed.Extent, 10);
  // Undo[1] is the snapshot taken before the second edit, which is the map right after the paint.
  const TSimState painted = ed.Undo[1];
  ASSERT_TRUE(UndoEdit(ed));
  EXPECT_EQ(ed.Extent, 20);
  ASSERT_TRUE(UndoEdit(ed));
  ASSERT_TRUE(UndoEdit(ed));
  // After undoing size, wind and objective, the painted map is back.
  EXPECT_EQ(ed.State, painted);
  ASSERT_TRUE(UndoEdit(ed));
  EXPECT_EQ(ed.State, start);
  // With the history empty, undo reports false.
  EXPECT_FALSE(UndoEdit(ed));
}

// Only the newest EditorUndoDepth snapshots are kept. Example: after Depth + 5 clicks, the oldest
// snapshot kept is the one taken before click 5. Undoing everything therefore leaves hexes 0–4
// painted and hex 5 back at sea.
TEST(MapEditorEdits, UndoKeepsOnlyTheNewestEdits) {
  TMapEditor ed = NewEditorMap();
  ed.Pattern = 1;
  // IndexToHex walks the board's hexes in index order, so every click paints a different hex.
  for (size_t i = 0; i < EditorUndoDepth + 5; ++i) EditorClick(ed, IndexToHex(static_cast<int>(i)));
  EXPECT_EQ(ed.Undo.size(), EditorUndoDepth);
  while (UndoEdit(ed)) {
  }
  EXPECT_EQ(ed.State.Terrain[0], 1);  // the oldest strokes stay
  EXPECT_EQ(ed.State.Terrain[HexIndex(IndexToHex(5))], 0);
}

TEST(MapEditorEdits, SizeToolWallsOffAndOpensTheBoard) {
  TMapEditor ed = Fixture();
  PlaceShip(ed.State, {12, 3}, 0, 4, SideRoyal);  // convoy, the protected ship
  // Three presses select protect, which guards index 2, the convoy at (12,3).
  for (int i = 0; i < 3; ++i) NextObjective(ed);
  ASSERT_EQ(ed.State.Objective.GuardedUnitIdx, 2);
  // A second Royal ship, at index 3, also stands outside the 10 × 10 area.
  PlaceShip(ed.State, {1, 14}, 0, 1, SideRoyal);

  // Shrinking from 20 to 10 walls off the board: column 10 becomes rock (3), and hexes inside,
  // such as (9,9), stay sea.
  EXPECT_EQ(NextExtent(ed), "📐 Velikost mapy: S (10 × 10)");
  EXPECT_EQ(ed.State.Terrain[HexIndex({10, 0})], 3);
  EXPECT_EQ(ed.State.Terrain[HexIndex({9, 9})], 0);
  // Both ships beyond the wall are removed, and the guard index falls to -1 because the guarded
  // convoy is gone.
  ASSERT_EQ(ed.State.Units.size(), 2u);  // the ships beyond the wall are gone
  EXPECT_EQ(ed.State.Objective.GuardedUnitIdx, -1);

  // Growing to 15 turns the old wall back into sea up to (14,14) and puts a new wall at column 15.
  EXPECT_EQ(NextExtent(ed), "📐 Velikost mapy: M (15 × 15)");
  EXPECT_EQ(ed.State.Terrain[HexIndex({14, 14})], 0);
  EXPECT_EQ(ed.State.Terrain[HexIndex({15, 2})], 3);
  EXPECT_EQ(ed.State.Terrain[HexIndex({5, 5})], 3);  // the map's own rock stays
  EXPECT_EQ(NextExtent(ed), "📐 Velikost mapy: L (20 × 20)");
  EXPECT_EQ(ed.State.Terrain[HexIndex({19, 19})], 0);

  // The size cycle observed here is 20 → 10 → 15 → 20, so this press goes back to 10. That matches
  // SizeClass 0 below.
  NextExtent(ed);
  NextObjective(ed);  // survive, then destroy-all: the protected ship went with the wall
  NextObjective(ed);
  const TEditorCheck c = CheckEditorMap(ed, "Malá");
  ASSERT_TRUE(c.Ok) << CheckSummary(c.Messages);
  EXPECT_EQ(c.Map.SizeClass, 0);
}

// Covers the five objective kinds, each under seven turn settings. Every pairing must pass the
// check with no warnings and read back the same kind and turn limit.
TEST(MapEditorEdits, ObjectiveKindsAndTurnsReadBackWithoutErrors) {
  TMapEditor ed = Fixture();
  // A Royal convoy (type 4) is added at (3,2) next to the fixture's frigate.
  PlaceShip(ed.State, {3, 2}, 0, 4, SideRoyal);
  for (int k = 0; k < 5; ++k) {
    const TVictoryKind kind = ed.State.Objective.Kind;
    for (int t = 0; t < 7; ++t) {
      const TEditorCheck c = CheckEditorMap(ed, "Cíle");
      ASSERT_TRUE(c.Ok) << ObjectiveKindName(kind) << ": " << CheckSummary(c.Messages);
      EXPECT_FALSE(c.HasWarnings()) << CheckSummary(c.Messages);
      EXPECT_EQ(c.Map.Mission.Objective.Kind, kind);
      EXPECT_EQ(c.Map.Mission.Objective.TurnLimit, ed.State.Objective.TurnLimit);
      NextTurns(ed);
    }
    NextObjective(ed);
  }
  // Five presses wrap the cycle back to destroy-all.
  EXPECT_EQ(ed.State.Objective.Kind, vkDestroyAll);
}

// Builds a map with every kind of edit: a turned cluster, a reach target, wind, AI level and
// story. It checks that the saved map carries each of them.
TEST(MapEditorCheck, BuiltMapReadsBackAsBuilt) {
  TMapEditor ed = Fixture();
  ed.Pattern = 5;
  ed.Facing = 2;
  EditorClick(ed, {14, 12});
  NextObjective(ed);  // reach
  ed.TargetTool = true;
  EditorClick(ed, {15, 2});
  TurnWind(ed);
  NextLevel(ed);
  ed.Meta.StoryCZ = "Za úsvitu.";

  const TEditorCheck c = CheckEditorMap(ed, "Skalní brána");
  ASSERT_TRUE(c.Ok) << CheckSummary(c.Messages);
  // A fully built map passes with not even a warning.
  EXPECT_TRUE(c.Messages.empty()) << CheckSummary(c.Messages);
  const TMapV2& m = c.Map;
  EXPECT_EQ(m.NameCZ, "Skalní brána");
  EXPECT_EQ(m.StoryCZ, "Za úsvitu.");
  EXPECT_EQ(m.AILevel, 3);
  EXPECT_TRUE(std::equal(ed.State.Terrain.begin(), ed.State.Terrain.end(),
                         m.Mission.TerrainLayout.begin(), m.Mission.TerrainLayout.end()));
  EXPECT_EQ(m.Mission.Objective.TargetHex, (THexCoord{15, 2}));
  // One TurnWind from a fresh editor yields wind direction 5.
  EXPECT_EQ(m.Mission.WindDir, 5);
  // Playing the saved mission rebuilds the units with the saved facings, and each unit must match
  // the editor's unit at the same index.
  const TSimState played = CreateMapBattleState(m.Mission, m.Facings);
  ASSERT_EQ(played.Units.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(played.Units[i].Pos, ed.State.Units[i].Pos);
    EXPECT_EQ(played.Units[i].Facing, ed.State.Units[i].Facing);
    EXPECT_EQ(played.Units[i].Owner, ed.State.Units[i].Owner);
    EXPECT_EQ(played.Units[i].TypeId, ed.State.Units[i].TypeId);
  }
  // Loaded back into the editor, the map is the same map.
  const TMapEditor again = EditorFromMap(m);
  // Loading the saved map back into an editor gives the same map text.
  EXPECT_EQ(EditorMapText(again, "Skalní brána"), EditorMapText(ed, "Skalní brána"));
}

// Each row breaks the fixture in one way and looks for the checker's exact message among all it
// returns.
TEST(MapEditorCheck, ProblemsInTheReadersWords) {
  struct Case {
    const char* what;
    void (*prep)(TMapEditor&);
    bool ok;
    const char* message;
  } cases[] = {
      {"an empty sea", [](TMapEditor& e) { e = NewEditorMap(); }, false,
       "CHYBA mapa 1: chybí units"},
      {"rock painted under a ship",
       [](TMapEditor& e) {
         // The editor lets rock be painted under the frigate at (2,2), and the checker reports it
         // as ship 0.
         e.Pattern = 2;
         EditorClick(e, {2, 2});
       },
       false, "CHYBA mapa 1: loď 0 stojí na neprůjezdném hexu [2,2]"},
      {"Pirates walled off from a destroy-all map",
       [](TMapEditor& e) {
         e.Pattern = 8;
         // Cluster 8 rings (8,8) with rock, and painting sea back at the centre leaves the sloop
         // afloat but enclosed.
         EditorClick(e, {8, 8});  // rock over the Pirates' ring...
         e.Pattern = 0;
         EditorClick(e, {8, 8});  // ...and sea back under the sloop
       },
       false, "CHYBA mapa 1: Piráti nemají průjezdnou cestu ke Královským (zničení nejde splnit)"},
      {"walled off on a survive map only warns",
       [](TMapEditor& e) {
         // Four presses select survive, where the same enclosure is only a warning and the map
         // still passes.
         for (int i = 0; i < 4; ++i) NextObjective(e);
         e.Pattern = 8;
         EditorClick(e, {8, 8});
         e.Pattern = 0;
         EditorClick(e, {8, 8});
       },
       true, "Varování mapa 1: Piráti nemají průjezdnou cestu ke Královským (AI nebude útočit)"},
      {"protect without a Royal ship",
       [](TMapEditor& e) {
         for (int i = 0; i < 3; ++i) NextObjective(e);
         // Deleting the frigate leaves protect with no guarded ship. Placing a new Royal sloop at
         // (3,3) afterwards still fails the check with the escort message.
         e.Pattern = 16;
         EditorClick(e, {2, 2});
         e.Pattern = 10;
         e.ShipOwner = SideRoyal;
         EditorClick(e, {3, 3});
       },
       false, "CHYBA mapa 1: protect_unit potřebuje escort (index lodi)"},
  };
  for (const Case& c : cases) {
    TMapEditor ed = Fixture();
    c.prep(ed);
    const TEditorCheck r = CheckEditorMap(ed, "Zkouška");
    EXPECT_EQ(r.Ok, c.ok) << c.what;
    // On failure, up to 20 lines of the messages are printed.
    EXPECT_NE(std::find(r.Messages.begin(), r.Messages.end(), c.message), r.Messages.end())
        << c.what << ":\n"
        << CheckSummary(r.Messages, 20);
  }
}

// CheckSummary keeps the first six lines and then adds one closing line; an empty list gives an
// empty string.
TEST(MapEditorCheck, SummaryCutsAfterSixLines) {
  const std::vector<std::string> seven(7, "CHYBA x");
  const std::string s = CheckSummary(seven);
  EXPECT_EQ(s, "CHYBA x\nCHYBA x\nCHYBA x\nCHYBA x\nCHYBA x\nCHYBA x\n(vše v Deníku)");
  EXPECT_EQ(CheckSummary({}), "");
}

}  // namespace
}  // namespace kel

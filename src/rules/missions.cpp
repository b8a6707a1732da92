/*
 * Builds the built-in and training missions from compact tables and turns a mission into the start
 * state of a battle. Each map is written as character rows that Build turns into terrain bytes,
 * together with a ship list and an objective. GetMission, the two training functions and
 * MissionById choose a mission by id. CreateBattleState fills a TSimState from it.
 * ApplyCaptainBonus can then strengthen one side of that state in place, and it reports what
 * changed.
 */
#include "rules/missions.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "rules/catalog.h"
#include "rules/rounding.h"

namespace kel {

namespace {

// One board row of a table: R is the row, and Cells is read from column 0 up to its end or to
// BoardSize characters, whichever comes first.
struct TRow {
  int R;
  const char* Cells;
};

// One ship of a table: a type id, the owning side, and its hex as column Q and row R.
struct TShip {
  int TypeId;
  Byte Owner;
  int Q, R;
};

// ':' gives terrain 1, 'P' gives 2 and '#' gives 3; '.' and any other character give 0. Terrain 3
// is also what CreateBattleState puts outside the board.
Byte TerrainOfChar(char c) {
  switch (c) {
    case ':':
      return 1;
    case 'P':
      return 2;
    case '#':
      return 3;
    default:
      return 0;
  }
}

// Starts from a full BoardSize square of terrain 0 and overwrites only the listed rows, so any row
// missing from the table stays terrain 0. The objective always belongs to side 1, has no MaxTurns
// limit and takes its timing from DefaultTiming of the given kind.
TMissionDef Build(int id, const char* cz, const char* en, std::initializer_list<TRow> rows,
                  std::initializer_list<TShip> ships, TVictoryKind kind, THexCoord target,
                  int guarded, int turnLimit, int scaleStep) {
  TMissionDef m;
  m.Id = id;
  m.NameCZ = cz;
  m.NameEN = en;
  m.Width = m.Height = BoardSize;
  m.TerrainLayout.assign(CellCount, 0);
  // Cell (q, R) goes to index q + BoardSize * R. For example, column 2 of row 6 is cell 2 + 6 *
  // BoardSize.
  for (const TRow& row : rows)
    for (int q = 0; q < BoardSize && row.Cells[q] != 0; ++q)
      m.TerrainLayout[static_cast<size_t>(q + BoardSize * row.R)] = TerrainOfChar(row.Cells[q]);
  for (const TShip& s : ships)
    m.Placements.push_back(TUnitPlacement::Create(s.TypeId, s.Owner, {s.Q, s.R}));
  m.Objective.Kind = kind;
  m.Objective.Timing = DefaultTiming(kind);
  m.Objective.Side = 1;
  m.Objective.TargetHex = target;
  m.Objective.GuardedUnitIdx = guarded;
  m.Objective.TurnLimit = turnLimit;
  m.Objective.MaxTurns = 0;
  m.EnemyScaleStep = scaleStep;
  return m;
}

// Type ids used in the ship tables below. GetUnitType resolves them to the catalog's types when
// the battle is created.
constexpr int F = 0, S = 1, G = 2, M = 3, C = 4;

}  // namespace

TMissionDef GetMission(int id) {
  switch (id) {
    case 0:
      return Build(0, "Úžina Černovouse (Eskorta)", "Blackbeard's Strait (Escort)",
                   {{6, ".:##:.P............."}, {7, "..P.:##:............"}},
                   {{C, 1, 4, 13},
                    {F, 1, 3, 12},
                    {S, 1, 5, 12},
                    {G, 1, 2, 13},
                    {S, 2, 2, 1},
                    {F, 2, 4, 0},
                    {M, 2, 5, 0}},
                   vkReachHex, {4, 0}, 0, 16, 3);
    case 1:
      return Build(1, "Zátoka pašeráků (Fjord)", "Smuggler's Cove (Fjord)",
                   {{2, "##:...:##..........."},
                    {3, "##:...:##..........."},
                    {4, "##:...:##..........."},
                    {5, "##:..#:##..........."},
                    {6, "##:...:##..........."},
                    {7, "##:...:##..........."},
                    {8, "##:#..:##..........."},
                    {9, "##:...:##..........."},
                    {10, "##:...:##..........."},
                    {11, "##:...:##..........."}},
                   {{F, 1, 4, 13}, {S, 1, 3, 13}, {S, 2, 3, 2}, {S, 2, 5, 2}, {F, 2, 4, 1}},
                   vkDestroyAll, {4, 1}, -1, 14, 2);
    case 2:
      return Build(
          2, "Bariéra sirén (Atoly)", "The Atoll Gauntlet (Atolls)",
          {{2, "......:............."},
           {3, ".....:#:............"},
           {4, "...:..:............."},
           {5, "..:#:..............."},
           {6, "...:................"},
           {8, "....:..............."},
           {9, "...:#:.............."},
           {10, "....:..............."}},
          {{G, 1, 1, 13}, {S, 1, 2, 13}, {F, 1, 0, 12}, {S, 2, 4, 6}, {S, 2, 7, 5}, {F, 2, 5, 1}},
          vkReachHex, {7, 0}, 0, 18, 3);
    case 3:
      return Build(
          3, "Pád Citadely (Útok na pevnost)", "Assault on the Fortress",
          {{1, ".......#............"}, {2, ".....:#P#..........."}, {3, "......::............"}},
          {{G, 1, 1, 13}, {F, 1, 2, 12}, {S, 1, 3, 13}, {M, 2, 7, 2}, {G, 2, 6, 4}, {F, 2, 4, 2}},
          vkReachHex, {7, 2}, -1, 16, 4);
    case 4:
      return Build(4, "Velká námořní bitva (Poklad v zátoce)",
                   "The Great Sea Battle (Treasure Cove)",
                   {{0, ".............#......"},
                    {1, ".............#P:...."},
                    {2, "...::....##..##P...."},
                    {3, "..::....:PP..#P:...."},
                    {4, "...::.....:..#......"},
                    {5, "..............###..#"},
                    {6, "...P..P......P..P..."},
                    {7, "####..########..####"},
                    {8, "####..########..####"},
                    {9, "....:..........:#:.."},
                    {10, "...........:#...##.."},
                    {11, "..:.....##.P#...:..."},
                    {12, "...:....###:P......."},
                    {13, "......::##.:........"},
                    {14, "......::...##...::.."},
                    {15, "......::...#:..::..."},
                    {16, "................::.."}},
                   {{G, 1, 2, 18},
                    {F, 1, 3, 17},
                    {F, 1, 1, 17},
                    {S, 1, 4, 18},
                    {S, 1, 2, 16},
                    {M, 1, 1, 19},
                    {G, 1, 3, 19},
                    {F, 1, 5, 17},
                    {S, 1, 0, 16},
                    {M, 2, 6, 6},
                    {M, 2, 13, 6},
                    {M, 2, 15, 2},
                    {F, 2, 5, 5},
                    {S, 2, 10, 6},
                    {S, 2, 3, 2},
                    {G, 2, 17, 3},
                    {F, 2, 18, 2}},
                   vkReachHex, {18, 1}, -1, 30, 3);
    case 5: {
      TMissionDef m = Build(
          5, "Mořský vír", "Maelstrom",
          {{0, ".........##########."},  {1, "........###:P:PP####"},  {2, "........##:..:.::::#"},
           {3, "........#:....:..:.#"},  {4, "....PP...#:.......:#"},  {5, "..##P...##:......:##"},
           {6, "...###..##:.......##"},  {7, "...###..##:.......##"},  {8, "....###..###:.....##"},
           {9, "...:##:..:####::..##"},  {10, ".....##:..:#:###:.##"}, {11, ".....##:..#:####:.##"},
           {12, ".....:###..:####:..#"}, {13, "....::##...:.::...##"}, {14, ".....::###.......:##"},
           {15, ".....::##.##.....:##"}, {16, "........#:###....:##"}, {17, "........#:##::..::##"},
           {18, "........:#::::#:::##"}, {19, "......:::#######P..#"}},
          {{G, 1, 1, 18},
           {S, 1, 2, 18},
           {S, 1, 3, 18},
           {F, 1, 1, 17},
           {F, 1, 2, 17},
           {F, 2, 12, 3},
           {S, 2, 12, 4},
           {F, 2, 15, 3},
           {G, 1, 1, 19},
           {S, 2, 14, 5},
           {S, 2, 6, 2},
           {S, 2, 4, 3},
           {G, 2, 15, 16},
           {G, 2, 14, 16}},
          vkReachHex, {14, 2}, -1, 16, 2);
      // Only this mission sets wind. Its direction and strength equal the values CreateBattleState
      // uses when HasWind is false.
      m.HasWind = true;
      m.WindDir = 4;
      m.WindStrength = 2;
      return m;
    }
    default: {
      TMissionDef m;
      m.Id = -1;
      // Keeps the timing consistent with the default objective kind, so the empty mission with Id
      // -1 still has a matching objective.
      m.Objective.Timing = DefaultTiming(m.Objective.Kind);
      return m;
    }
  }
}

TMissionDef TrainingMission() {
  return Build(
      TrainingMissionId, "Výcvik s Fešákem", "Training with Pip",
      {{10, ".....:.............."}, {11, "....:##:............"}, {12, "....:#:............."}},
      {{F, 1, 7, 14}, {S, 1, 10, 16}, {S, 2, 9, 9}}, vkDestroyAll, {9, 9}, -1, 20, 0);
}

TMissionDef ShipTrainingMission() {
  return Build(ShipTrainingMissionId, "Výcvik lodí s Fešákem", "Ship training with Pip",
               {{13, "....::::::::........"}, {14, ".....:.:.:.:........"}},
               {{F, 1, 5, 15},
                {S, 1, 7, 15},
                {G, 1, 9, 15},
                {M, 1, 11, 15},
                {C, 1, 13, 16},
                {F, 2, 6, 7},
                {S, 2, 8, 7},
                {G, 2, 10, 7},
                {M, 2, 12, 7}},
               vkDestroyAll, {9, 7}, -1, 30, 0);
}

// The training ids are negative, so they are checked first; GetMission would give the empty
// mission with Id -1 for them.
TMissionDef MissionById(int id) {
  if (id == TrainingMissionId) return TrainingMission();
  if (id == ShipTrainingMissionId) return ShipTrainingMission();
  return GetMission(id);
}

std::string MissionName(const TMissionDef& m) {
  // A CatalogLanguage of 1 prefers the English name, and any other value prefers the Czech one.
  // Either way, an empty name falls back to the other language.
  if (CatalogLanguage == 1) return m.NameEN.empty() ? m.NameCZ : m.NameEN;
  return m.NameCZ.empty() ? m.NameEN : m.NameCZ;
}

// Copies at most CellCount terrain bytes, so a short layout leaves the rest at the state's own
// terrain. A width or height outside 1..BoardSize falls back to BoardSize. Each ship starts with
// the full HP and moves of its type and a skill of 100.
TSimState CreateBattleState(const TMissionDef& m) {
  TSimState st;
  for (size_t i = 0; i < CellCount && i < m.TerrainLayout.size(); ++i)
    st.Terrain[i] = m.TerrainLayout[i];
  st.Width = (m.Width >= 1 && m.Width <= BoardSize) ? m.Width : BoardSize;
  st.Height = (m.Height >= 1 && m.Height <= BoardSize) ? m.Height : BoardSize;
  // Cells past the board's width or height become terrain 3, the same byte as '#'. For example, a
  // Width of 12 turns columns 12 up to BoardSize - 1 of every row into terrain 3.
  for (int r = 0; r < BoardSize; ++r)
    for (int q = 0; q < BoardSize; ++q)
      if (q >= st.Width || r >= st.Height) st.Terrain[static_cast<size_t>(q + BoardSize * r)] = 3;
  st.Units.reserve(m.Placements.size());
  for (const TUnitPlacement& p : m.Placements) {
    const TUnitType& t = GetUnitType(p.TypeId);
    TUnit u;
    u.TypeId = p.TypeId;
    u.Owner = p.Owner;
    u.Pos = p.Pos;
    // Side 1 faces direction 4 and every other owner faces direction 1. Per the map header,
    // CreateMapBattleState afterwards puts a map's own facings on the first ships.
    u.Facing = p.Owner == 1 ? 4 : 1;
    u.HP = u.MaxHP = t.MaxHP;
    u.Move = u.MaxMove = t.MoveRange;
    u.Damage = t.BaseWeaponDamage;
    u.Skill = 100;
    u.Alive = true;
    st.Units.push_back(u);
  }
  st.TurnNumber = 1;
  st.ActivePlayer = 1;
  st.WindDir = 4;
  st.WindStrength = 2;
  if (m.HasWind) {
    // The direction is taken modulo 6 so it stays one of the six hex directions. For example, a
    // WindDir of 7 becomes 1.
    st.WindDir = static_cast<Byte>(m.WindDir % 6);
    st.WindStrength = m.WindStrength;
  }
  st.Objective = m.Objective;
  st.HoldCounter = 0;
  return st;
}

// A level of 0 or below changes nothing and returns an empty report. Ships of type 1 gain 1 AP at
// any positive level. Level 3 or above adds 2 to both MaxHP and HP, and level 4 or above adds 1
// more AP. Dead ships and the ships of other sides are skipped.
std::string ApplyCaptainBonus(TSimState& st, Byte side, int level) {
  if (level <= 0) return {};
  // The damage bonus is 0 percent at level 1, 10 percent at levels 2 to 4, and 15 percent from
  // level 5 up.
  const int p = level >= 5 ? 15 : (level >= 2 ? 10 : 0);
  std::string report;
  std::vector<int> seen;
  for (TUnit& u : st.Units) {
    if (!u.Alive || u.Owner != side) continue;
    const int oldMove = u.MaxMove, oldDmg = u.Damage, oldHP = u.MaxHP;
    if (u.TypeId == 1) {
      u.MaxMove = SatAdd(u.MaxMove, 1);
      u.Move = SatAdd(u.Move, 1);
    }
    if (level >= 4) {
      u.MaxMove = SatAdd(u.MaxMove, 1);
      u.Move = SatAdd(u.Move, 1);
    }
    if (p > 0 && u.Damage > 0)
      u.Damage = SatAdd(u.Damage, (static_cast<long long>(u.Damage) * p + 99) / 100);
    if (level >= 3) {
      u.MaxHP = SatAdd(u.MaxHP, 2);
      u.HP = SatAdd(u.HP, 2);
    }
    // The report gets one entry per type id, and its before and after values come from the first
    // live ship of that type. Later ships of the same type are changed too, but they are not
    // listed. Entries are joined by "; ".
    if (std::find(seen.begin(), seen.end(), u.TypeId) == seen.end()) {
      seen.push_back(u.TypeId);
      if (!report.empty()) report += "; ";
      report += UnitTypeName(GetUnitType(u.TypeId)) + " AP " + std::to_string(oldMove) + "→" +
                std::to_string(u.MaxMove) + ", DMG " + std::to_string(oldDmg) + "→" +
                std::to_string(u.Damage) + ", HP " + std::to_string(oldHP) + "→" +
                std::to_string(u.MaxHP);
    }
  }
  return report;
}

}  // namespace kel

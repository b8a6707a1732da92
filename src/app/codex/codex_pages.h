// The codex's pages without Qt: ships, terrain, rules and map objects. Every figure on a
// page is worked out from the catalog and the rules (a fresh ship on open sea, a salvo, a
// turn end), so a change of the ship table shows up here by itself. Diagrams are SVG text.
#pragma once

#include <string>
#include <vector>

#include "rules/types.h"

namespace kel {

enum TCodexTab { ctShips = 0, ctTerrain = 1, ctRules = 2, ctObjects = 3 };
constexpr int CodexTabCount = 4;

// Where an item's picture comes from: a resource name, a ship type, a ship picture number
// or a terrain tile (the window knows the names of the last three).
enum TCodexPic { cpRes = 0, cpShipType = 1, cpShipPicture = 2, cpTile = 3 };

// One hex of a ship's chart. Reach: 0 not reachable, 1 reachable with AP left for a salvo,
// 2 reachable with none left. Zone: 1, 3 or 5 when the ship at the centre (heading east)
// fires there, else 0. Dead: within the guns' reach but closer than the minimum range.
struct TCodexHex {
  int Q = 0;
  int R = 0;
  int Reach = 0;
  int Zone = 0;
  bool Dead = false;
};

struct TCodexTable {
  std::vector<std::string> Head;
  std::vector<std::vector<std::string>> Rows;
};

struct TCodexItem {
  int Tab = ctShips;
  std::string Key;  // "ship.0", "ship.x7", "terr.1", "rule.zones", "obj.3"
  int PicKind = cpRes;
  std::string Res;
  int PicId = -1;
  std::string Name;
  std::string Stats;        // the page's line of key figures under the name
  std::string Info;         // the explanation
  TCodexTable Table;        // figures by case; empty Head: none
  std::string Diagram;      // SVG text; empty: none
  double DiagramScale = 2;  // the diagram is never drawn larger than this many times its size
  int TypeId = -1;          // ship pages: the ship type
  bool HasMap = false;
  int MapQ = 10;
  int MapR = 10;
  int MapFacing = 0;
  std::vector<TCodexHex> MapHexes;
};

struct TCodexChart {
  std::vector<TCodexHex> Hexes;
  int MinRange = 0;  // the type's minimum range, at least 1
  int MaxRange = 0;  // effective range, 0 for a ship without guns
};

// A fresh ship of the type alone at (10, 10) on open sea, heading east: where it sails this
// turn and where its guns reach. The chart's radius is the larger of both plus one, at least 3.
TCodexChart CodexShipChart(int ATypeId);
// "—" without guns, "min–max" when they differ, else the maximum.
std::string CodexRangeText(int AMin, int AMax);
// A salvo of a fresh ship of the type at a target on the terrain, in a zone (5, 3, 1, or 0 for
// the bow); 0 when the ship cannot fire there.
int CodexSalvo(int ATypeId, int AZone, int ATerrainId);
// Percent of a salvo's strength in a zone (5, 3, 1, 0 the bow).
int CodexZoneEfficiency(int AZone);
// Rounds between two turns of the wind.
int CodexWindPeriod();

// Every page, in tab order: ships (the five types, then those to come), terrain, rules and
// map objects. Texts in the current language.
std::vector<TCodexItem> BuildCodexItems();
// The index of a ship type's page; -1 when there is none.
int CodexShipItem(const std::vector<TCodexItem>& AItems, int ATypeId);
// The items of one tab, as indices, in order.
std::vector<int> CodexTabItems(const std::vector<TCodexItem>& AItems, int ATab);

// The battle line over a ship's page opened from the battle; a second line with the type's
// figures when the ship's own differ (a captain's or computer level's bonus).
std::string CodexUnitText(const TUnit& AUnit);

// The chart as an SVG picture: hexes, zones, reach and the ship at the centre.
std::string CodexChartSvg(const std::vector<TCodexHex>& AHexes, int ACenterQ, int ACenterR);

}  // namespace kel

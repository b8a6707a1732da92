// The guide's anchor keys read into records, and a key list turned into board hexes.
// Plain calculators without Qt: the window draws and pans, these only read the battle.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rules/types.h"

namespace kel {

enum TGuideKeyKind {
  gkNone = 0,  // not a key the guide knows
  gkCtl,       // "ctl:" + control name
  gkSet,       // "set:" + settings row key
  gkTile,      // "tile:" + menu tile number
  gkShip,      // "ship:" + ship index
  gkUnit,      // "unit:" + ship index, as a member of a hex set
  gkHex,       // "hex:" + q + "," + r
  gkArea,      // "area:" + ship index + "," + radius
  gkShipsAll,  // "ships:all"
  gkPlan,      // "plan"
  gkDrag,      // "drag:" + q + "," + r, optionally ">" and more
  gkZoom,      // "zoom:" + level 1..10
};

struct TGuideKey {
  TGuideKeyKind Kind = gkNone;
  std::string Name;  // the control or settings row
  int A = -1;        // tile, ship index, q or zoom level; -1 when unreadable
  int B = -1;        // r or radius; -1 when unreadable
};

// A number the whole text spells, or -1 (also when out of range).
int GuideNumber(std::string_view AText);
TGuideKey ReadGuideKey(std::string_view AKey);
// The "|"-separated keys of a list, empty ones included.
std::vector<std::string_view> SplitGuideKeys(std::string_view AList);

// The hexes a key list names, in the order its keys give them, duplicates kept. ASelected
// is the selected ship (-1 none), ARoute its planned route.
std::vector<THexCoord> GuideHexes(const TSimState& AState, int ASelected,
                                  const std::vector<THexCoord>& ARoute, std::string_view AList);

// The first "zoom:" level of a frame with 1 <= level, or 0 when it has none.
int GuideFrameZoom(std::string_view AFrame);

}  // namespace kel

// Map brushes and ship placement, for the editor and the mission builder.
#pragma once

#include <string>

#include "rules/types.h"

namespace kel {

constexpr int BrushCount = 17;

std::string BrushName(int AKind);
bool BrushIsSingleHex(int AKind);
bool BrushIsShip(int AKind);
// Terrain of a single-hex terrain brush; -1 for every other kind.
int PatternTerrain(int AKind);

// Puts a fresh ship on the hex (replacing a live one there, keeping its Id).
// False when the hex is off the board or not passable.
bool PlaceShip(TSimState& AState, const THexCoord& AHex, int AFacing, int ATypeId, Byte AOwner);

}  // namespace kel

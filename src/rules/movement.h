// Sailing, turning and the reachability search.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "rules/types.h"

namespace kel {

bool CanEnterHex(const TSimState& AState, Byte AOwner, const THexCoord& AHex);
int StepCost(const TUnit& AShip, int ATerrainId);
int MoveBudget(const TUnit& AShip);

// The search's node table: cost and arrival heading per cell (cost -1 where never
// reached), and the cells in the order their node was first made.
struct TReachTable {
  std::array<std::int16_t, CellCount> Cost;
  std::array<Byte, CellCount> Facing;
  std::array<bool, CellCount> Occupied;
  std::array<std::int16_t, CellCount> Order;
  int OrderLen = 0;
  int Start = -1;  // start cell, -1 when the ship stands off the board

  // The entry a result would list for the cell: reached, and the start or not occupied.
  bool Listed(int ACell) const {
    return Cost[static_cast<size_t>(ACell)] >= 0 &&
           (ACell == Start || !Occupied[static_cast<size_t>(ACell)]);
  }
};

// Runs the search without allocating. False when the index is outside the ship array.
bool BuildReachTable(const TSimState& AState, int AUnitIndex, TReachTable& ATable);

// Every hex the ship can reach this turn, the start hex first, then in the order the
// search first reached them. Empty when the index is outside the ship array.
std::vector<TReachableHex> ReachableHexes(const TSimState& AState, int AUnitIndex);

// The same search into a caller's buffer, for callers that search many times.
void ReachableHexesInto(const TSimState& AState, int AUnitIndex, std::vector<TReachableHex>& AOut);

}  // namespace kel

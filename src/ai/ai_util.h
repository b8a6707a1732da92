// Small cell tables the computer opponent shares between its maps and its threat layers.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "rules/types.h"

namespace kel {

// Neighbour cell of every cell in direction order 0..5, -1 off the board.
struct TCellNeighbours {
  std::array<std::array<std::int16_t, 6>, CellCount> N;
};
const TCellNeighbours& CellNeighbours();

using TPassableCells = std::array<bool, CellCount>;
TPassableCells PassableCells(const TSimState& AState);

// First AMax UTF-8 characters of a text (type and order names in trace lines).
std::string Utf8Prefix(const std::string& AText, int AMax);

}  // namespace kel

// The 64-bit state hash that peers, the service and replays compare after every action.
#pragma once

#include <cstdint>

#include "rules/types.h"

namespace kel {

// Covers each ship's Alive, Pos, Facing, HP and Move, then TurnNumber, Width, Height,
// WindDir and HoldCounter. Nothing else may enter it: peers on older builds compare it.
std::int64_t StateHash(const TSimState& AState);

}  // namespace kel

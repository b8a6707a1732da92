// The end of a battle on the screen: the decisions come from the battle session's
// game-over rules (battle/game_over.h); the window (battle_end.cpp) shows them.
#pragma once

#include <optional>
#include <string>

#include "battle/game_over.h"
#include "records/replay.h"

namespace kel {

// The battle's figures for the result screen, one per line: the turn and the survivors,
// the damage each fleet dealt, the salvos each fired and, for a rated battle
// (AEloBefore set), the rating's change ("ELO 1200 → 1216 (+16)").
std::string ResultFigures(const TSimState& AState, const TReplay& AReplay,
                          std::optional<int> AEloBefore, int AEloAfter);

}  // namespace kel

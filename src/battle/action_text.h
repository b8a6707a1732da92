// Texts of a battle that every driver writes the same way: headings and the log line of an
// action played by the computer or a peer.
#pragma once

#include <string>

#include "rules/types.h"

namespace kel {

// The text of a wind or heading as the battle log writes it: "→ V (Východní)" ...
std::string DirectionName(int ADir);

// The log line of an opponent's action, written before it lands (AState is the battle then):
// "Tah 3 [Piráti]: Fregata pluje na [4,5] (kurz …)".
std::string ActionLogLine(const TSimState& AState, const TGameAction& AAction);

}  // namespace kel

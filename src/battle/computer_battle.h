// A whole battle between two computer levels on the battle session, as the command line
// plays one: the captain and level ship bonuses of each side, then the session plays both
// computer seats to the end (or the round cap) with the battle log written as the screen
// writes it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "records/replay.h"
#include "rules/types.h"

namespace kel {

struct TAIVsAISetup {
  TSimState Start;                 // the battle as built from its map, before any bonus
  std::int32_t MissionId = 0;      // written into the replay
  std::int32_t MissionNumber = 1;  // shown in the log
  std::string MissionName;
  int RoyalLevel = 3;
  int PirateLevel = 3;
  int RoyalCaptainBonus = 0;  // captain bonus levels; the computer-versus-computer pick uses 0
  int PirateCaptainBonus = 0;
  // Off, the Royal fleet is a captain's fleet as in a single battle or campaign map: it gets
  // no level ship bonus, only its captain bonus, while the computer steers it.
  bool RoyalShipBonus = true;
  // A battle without a round limit could sail on forever; after this many rounds it ends
  // without a winner.
  int MaxRounds = 200;
};

struct TAIVsAIResult {
  Byte Winner = 0;  // 0 when the round cap ended it
  TSimState Final;
  TReplay Replay;  // mode "aivsai", not yet saved
  std::string Summary;
  // Wall time of each computer turn search in milliseconds, per side (index 1 and 2).
  std::vector<double> TurnMs[3];
};

// Runs the battle; every battle-log text goes to ALog (without the time stamp).
TAIVsAIResult RunAIVsAI(const TAIVsAISetup& ASetup,
                        const std::function<void(const std::string&)>& ALog);

}  // namespace kel

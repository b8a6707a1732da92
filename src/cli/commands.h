// The commands of keelwright-cli, one function each.
#pragma once

#include "ai/aivsai.h"
#include "cli/cli_common.h"
#include "rules/map_v2.h"

namespace kel::cli {

int CmdNew(const Args& AArgs);
int CmdHash(const Args& AArgs);
int CmdReach(const Args& AArgs);
int CmdTargets(const Args& AArgs);
int CmdLegal(const Args& AArgs);
int CmdApply(const Args& AArgs);
int CmdEndTurn(const Args& AArgs);
int CmdPlay(const Args& AArgs);
int CmdReplay(const Args& AArgs);
int CmdMap(const Args& AArgs);
int CmdBattle(const Args& AArgs);
int CmdLeague(const Args& AArgs);
int CmdBench(const Args& AArgs);

// A campaign map given as "CAMP_02:3" or "FILE:INDEX" (1-based), and its start state.
std::optional<TMapV2> CampaignMap(const std::string& ASpec, std::string& AError);
std::optional<TSimState> CampaignMapState(const std::string& ASpec, std::string& AError);

// Battles between computer levels: the setup of a map given as for "new", a level 0..5, a
// seed of the opponent's generator (1..2^32-1), and the summary line of a finished battle.
std::optional<TAIVsAISetup> BattleSetup(const std::string& AMap, std::string& AError);
std::optional<int> ParseLevel(const std::string& AText);
std::optional<std::uint32_t> ParseSeed(const std::string& AText);
Json BattleSummaryJson(const TAIVsAIResult& AResult);

}  // namespace kel::cli

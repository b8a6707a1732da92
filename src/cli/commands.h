// The commands of keelwright-cli, one function each.
#pragma once

#include "cli/cli_common.h"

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

// The start state of a campaign map given as "CAMP_02:3" or "FILE:INDEX" (1-based).
std::optional<TSimState> CampaignMapState(const std::string& ASpec, std::string& AError);

}  // namespace kel::cli

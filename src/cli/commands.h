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

}  // namespace kel::cli

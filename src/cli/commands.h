// The commands of keelwright-cli, one function each.
#pragma once

#include <functional>
#include <vector>

#include "battle/computer_battle.h"
#include "cli/cli_app.h"
#include "cli/cli_common.h"
#include "rules/map_v2.h"

namespace kel::cli {

// A command of keelwright-cli: its place on the command line and what runs when it is chosen.
struct TCommand {
  CLI::App* App = nullptr;
  std::function<int()> Run;
};

// The rules engine: new, hash, reach, targets, legal, apply, endturn.
std::vector<TCommand> AddRulesCommands(CLI::App& AApp);
TCommand AddPlay(CLI::App& AApp);
TCommand AddReplay(CLI::App& AApp);
TCommand AddMap(CLI::App& AApp);
TCommand AddBattle(CLI::App& AApp);
TCommand AddLeague(CLI::App& AApp);
TCommand AddBench(CLI::App& AApp);
// LAN play: host and join.
TCommand AddLan(CLI::App& AApp);
// Sparring bots in the service's lobby, until a stop signal.
TCommand AddBots(CLI::App& AApp);
// Online play through the service: play.
TCommand AddOnline(CLI::App& AApp);

// Checks of option values, in Czech: a level 0..5 and a seed 1..2^32-1.
CLI::Validator LevelCheck(const std::string& AOption, const std::string& AWhat = "úroveň");
CLI::Validator SeedCheck(const std::string& AOption);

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

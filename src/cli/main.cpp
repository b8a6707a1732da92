// keelwright-cli: headless tools for players, map makers, bot writers and tests.
#include <cstring>
#include <iostream>
#include <string>

#include "cli/commands.h"
#include "rules/catalog.h"

namespace {

struct TCommand {
  const char* Name;
  int (*Run)(const kel::cli::Args&);
  const char* Usage;
};

const TCommand kCommands[] = {
    {"new", kel::cli::CmdNew,
     "new MISSION | CAMP_02:3 | FILE:INDEX  start state of a built-in mission (0..5, -2, -3) "
     "or of a campaign map (1-based)"},
    {"hash", kel::cli::CmdHash, "hash STATE                  state hash"},
    {"reach", kel::cli::CmdReach, "reach STATE UNIT            reachable hexes"},
    {"targets", kel::cli::CmdTargets,
     "targets STATE UNIT [Q R F]  targets in arc with zone and damage"},
    {"legal", kel::cli::CmdLegal, "legal STATE UNIT            legal actions, one per line"},
    {"apply", kel::cli::CmdApply, "apply STATE ACTION          apply a legal action"},
    {"endturn", kel::cli::CmdEndTurn, "endturn STATE               end the side's turn"},
    {"play", kel::cli::CmdPlay,
     "play [MISSION] [SEED] [--replay FILE]  a battle of random legal actions, recorded"},
    {"replay", kel::cli::CmdReplay,
     "replay verify FILE... | show FILE | pack FILE | unpack   check and share recordings"},
    {"map", kel::cli::CmdMap,
     "map check FILE... | list | export STATE NAME [--dir DIR] [--force]  campaign map files"},
    {"battle", kel::cli::CmdBattle,
     "battle --map MAP --royal LEVEL --pirates LEVEL [--seed N] [--no-budget] [--replay FILE] "
     "[--quiet] [--trace] [--captain LEVEL]  two computer levels fight a whole battle"},
    {"league", kel::cli::CmdLeague,
     "league --levels 1,3,5 --maps 0-5 --games N [--seed N] [--jobs J] [--no-budget] "
     "[--replays DIR]  every pair of levels on every map, both sides"},
    {"bench", kel::cli::CmdBench,
     "bench                       behaviour signature of seeded computer battles, and the time"},
};

int Usage() {
  std::cerr << "usage: keelwright-cli COMMAND ...\n"
               "STATE is a state JSON file, '-' for stdin, or JSON text; ACTION likewise.\n\n";
  for (const TCommand& c : kCommands) std::cerr << "  " << c.Usage << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  kel::LoadShipTable();
  const std::string name = argv[1];
  kel::cli::Args args(argv + 2, argv + argc);
  for (const TCommand& c : kCommands)
    if (name == c.Name) {
      try {
        return c.Run(args);
      } catch (const std::exception& e) {
        return kel::cli::Fail(std::string("vnitřní chyba: ") + e.what());
      }
    }
  return Usage();
}

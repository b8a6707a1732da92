// keelwright-cli: headless tools for players, map makers, bot writers and tests.
#include <iostream>
#include <string>

#include "cli/commands.h"
#include "records/replay.h"
#include "rules/catalog.h"

int main(int argc, char** argv) {
  using namespace kel::cli;
  CLI::App app("Keelwright na příkazové řádce: pravidla, bitvy počítače, záznamy a mapy.",
               "keelwright-cli");
  SetupProgram(app, std::string(kel::kAppVersion));
  std::vector<TCommand> commands = AddRulesCommands(app);
  for (auto add :
       {AddPlay, AddReplay, AddMap, AddBattle, AddLeague, AddBench, AddLan, AddBots, AddOnline})
    commands.push_back(add(app));
  // Set after the commands, so that it shows on the program's help only.
  app.footer(
      "STAV je soubor se stavem bitvy v JSON, '-' pro standardní vstup, nebo přímo text JSON;\n"
      "AKCE stejně. Chybný vstup: jeden řádek na standardní chybový výstup a kód 2.\n"
      "Nápověda příkazu: keelwright-cli PŘÍKAZ --help");
  if (const auto stop = StartProgram(app, argc, argv)) return *stop;

  kel::LoadShipTable();
  for (const TCommand& c : commands)
    if (c.App->parsed()) {
      try {
        return c.Run();
      } catch (const std::exception& e) {
        return Fail(std::string("vnitřní chyba: ") + e.what());
      }
    }
  return kBadCommandLine;
}

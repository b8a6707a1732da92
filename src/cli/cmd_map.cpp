// Tools for map makers: check campaign and map files, list the built-in campaigns, export a
// battle state as a campaign map, and start a battle on a campaign map.
#include <iostream>

#include "cli/commands.h"
#include "records/state_json.h"
#include "records/user_dirs.h"
#include "rules/format.h"
#include "rules/map_v2.h"
#include "rules/resources.h"
#include "rules/text_util.h"
#include "rules/user_maps.h"

namespace kel::cli {

namespace {

// Exit code for files that were read but carry errors; Check returns kBadInput instead when any
// file could not be read, matching the codes the check subcommand's help lists.
constexpr int kInvalid = 1;

// Counts placements per owner, and any owner other than the two sides is counted nowhere; for
// example, 3 royal and 4 pirate placements give "lodě 3 Královští, 4 Piráti", and the free-play
// suffix is added only when FreePlay is set.
std::string MapSummary(const TMapV2& m) {
  int royal = 0, pirates = 0;
  for (const TUnitPlacement& p : m.Mission.Placements) {
    if (p.Owner == SideRoyal) ++royal;
    if (p.Owner == SidePirates) ++pirates;
  }
  return Fmt("mapa %d: %s · %s · %s · lodě %d Královští, %d Piráti%s", m.Id, m.NameCZ,
             SizeClassName(m.SizeClass), ObjectiveKey(m.Mission.Objective.Kind), royal, pirates,
             m.FreePlay ? " · volná hra" : "");
}

// Every file is processed even after an earlier one fails, and an unreadable file outranks an
// invalid one: one unreadable plus one invalid file returns kBadInput, while invalid files alone
// return kInvalid.
int Check(const Args& files) {
  bool unreadable = false, invalid = false;
  for (const std::string& f : files) {
    std::string err;
    const auto text = ReadInput(f, err);
    if (!text) {
      std::cerr << "keelwright-cli: " << err << "\n";
      unreadable = true;
      continue;
    }
    const TMapFileRead r = ReadMapText(*text);
    // The suffix marks text that ReadMapText did not recognise as a campaign file.
    std::cout << "== " << f << (r.IsCampaign ? "" : " (starší formát)") << "\n";
    for (const std::string& m : r.Messages) std::cout << m << "\n";
    for (const TMapV2& m : r.Campaign.Maps) std::cout << MapSummary(m) << "\n";
    // The count comes from the campaign's map list, so a valid file reports how many maps it
    // holds.
    std::cout << (r.Ok ? Fmt("v pořádku: %d map", r.Campaign.Maps.size())
                       : std::string("mapa má chyby"))
              << "\n";
    if (!r.Ok) invalid = true;
  }
  return unreadable ? kBadInput : (invalid ? kInvalid : 0);
}

// Campaigns and their maps go to standard output and the loader's log lines go to standard error;
// any log line at all makes the exit code kInvalid, even though the campaigns that loaded are
// still listed.
int List() {
  for (const TCampaignV2& c : LoadBuiltInCampaigns()) {
    std::cout << Fmt("%s „%s“ · %d map%s", c.Resource, c.NameCZ, c.Maps.size(),
                     c.Hidden ? " · skrytá" : "")
              << "\n";
    for (const TMapV2& m : c.Maps) std::cout << "  " << MapSummary(m) << "\n";
  }
  for (const std::string& line : BuiltInCampaignLog()) std::cerr << line << "\n";
  return BuiltInCampaignLog().empty() ? 0 : kInvalid;
}

// The folder is taken by value so it can fall back to the user maps folder in the documents
// directory when --dir was not given.
int Export(const std::string& state, const std::string& name, std::string dir, bool force) {
  std::string err;
  const auto st = LoadState(state, err);
  if (!st) return Fail(err);
  if (dir.empty()) dir = UserMapsFolder(DocumentsDir());
  const TMapSave s = SaveMapText(dir, name, StateToCampaignJson(*st, name), force);
  if (s.Result != msSaved)
    return Fail(s.Message + (s.Result == msExists ? " (--force přepíše)" : ""));
  std::cout << s.Path << "\n";
  return 0;
}

}  // namespace

// The arguments sit in a shared_ptr captured by the run lambda, so the storage CLI11 writes parsed
// values into outlives this function; the lambda runs whichever subcommand was parsed and returns
// kBadCommandLine when none was.
TCommand AddMap(CLI::App& app) {
  struct TArgs {
    Args Files;
    std::string State, Name, Dir;
    bool Force = false;
  };
  const auto a = std::make_shared<TArgs>();
  CLI::App* c = app.add_subcommand("map", "soubory map a kampaní pro tvůrce map");
  CLI::App* check = c->add_subcommand(
      "check", "zkontroluje soubory map; kód 0 v pořádku, 1 mapa má chyby, 2 nečitelný soubor");
  check->add_option("files", a->Files, "soubory map nebo kampaní")->required()->type_name("SOUBOR");
  CLI::App* list = c->add_subcommand("list", "vestavěné kampaně a jejich mapy");
  CLI::App* exp =
      c->add_subcommand("export", "uloží stav bitvy jako mapu kampaně do složky map v dokumentech");
  exp->add_option("state", a->State, "stav bitvy: soubor JSON, '-' nebo text JSON")
      ->required()
      ->type_name("STAV");
  exp->add_option("name", a->Name, "název mapy, z něj i jméno souboru")
      ->required()
      ->type_name("NÁZEV");
  exp->add_option("--dir", a->Dir, "jiná složka než KeelhaulMaps v dokumentech")
      ->type_name("SLOŽKA")
      ->check(PathCheck("--dir"));
  exp->add_flag("--force", a->Force, "přepíše existující soubor");
  return {c, [=] {
            if (check->parsed()) return Check(a->Files);
            if (list->parsed()) return List();
            if (exp->parsed()) return Export(a->State, a->Name, a->Dir, a->Force);
            return kBadCommandLine;
          }};
}

std::optional<TMapV2> CampaignMap(const std::string& spec, std::string& err) {
  // The split is at the last colon, so a source that itself holds colons still works:
  // "C:\maps\a.json:2" gives the source "C:\maps\a.json" and the index 2.
  const size_t colon = spec.rfind(':');
  const auto index = colon == std::string::npos ? std::nullopt : ParseInt(spec.substr(colon + 1));
  if (!index) {
    err = "mapa se zadává jako CAMP_02:3 nebo SOUBOR:POŘADÍ";
    return std::nullopt;
  }
  const std::string source = spec.substr(0, colon);
  std::string text;
  // A source starting with "CAMP_" is first looked up as a built-in resource; if there is no such
  // resource, it falls back to being read as a file, '-' or text.
  if (const auto res = source.starts_with("CAMP_") ? ResourceText(source) : std::nullopt) {
    text = std::string(*res);
  } else if (auto file = ReadInput(source, err)) {
    text = std::move(*file);
  } else {
    return std::nullopt;
  }
  const TMapFileRead r = ReadMapText(text);
  if (!r.Ok) {
    // Quotes only the first message that starts with "CHYBA"; when there is none, the parentheses
    // stay empty.
    std::string first;
    for (const std::string& m : r.Messages)
      if (m.starts_with("CHYBA")) {
        first = m;
        break;
      }
    err = source + " má chyby (" + first + "), viz map check";
    return std::nullopt;
  }
  const auto& maps = r.Campaign.Maps;
  // The index is 1-based: a campaign with 4 maps accepts 1..4, and 5 gives "má mapy 1..4, ne 5".
  if (*index < 1 || *index > static_cast<int>(maps.size())) {
    err = Fmt("%s má mapy 1..%d, ne %d", source, maps.size(), *index);
    return std::nullopt;
  }
  return maps[static_cast<size_t>(*index - 1)];
}

// Any error from CampaignMap passes through err unchanged; the start state is built from the map's
// mission and ship facings.
std::optional<TSimState> CampaignMapState(const std::string& spec, std::string& err) {
  const auto m = CampaignMap(spec, err);
  if (!m) return std::nullopt;
  return CreateMapBattleState(m->Mission, m->Facings);
}

}  // namespace kel::cli

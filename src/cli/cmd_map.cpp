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

constexpr int kInvalid = 1;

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

int Check(const Args& files) {
  if (files.empty()) return Fail("použití: map check FILE...");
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
    std::cout << "== " << f << (r.IsCampaign ? "" : " (starší formát)") << "\n";
    for (const std::string& m : r.Messages) std::cout << m << "\n";
    for (const TMapV2& m : r.Campaign.Maps) std::cout << MapSummary(m) << "\n";
    std::cout << (r.Ok ? Fmt("v pořádku: %d map", r.Campaign.Maps.size())
                       : std::string("mapa má chyby"))
              << "\n";
    if (!r.Ok) invalid = true;
  }
  return unreadable ? kBadInput : (invalid ? kInvalid : 0);
}

int List(const Args& a) {
  if (!a.empty()) return Fail("použití: map list");
  for (const TCampaignV2& c : LoadBuiltInCampaigns()) {
    std::cout << Fmt("%s „%s“ · %d map%s", c.Resource, c.NameCZ, c.Maps.size(),
                     c.Hidden ? " · skrytá" : "")
              << "\n";
    for (const TMapV2& m : c.Maps) std::cout << "  " << MapSummary(m) << "\n";
  }
  for (const std::string& line : BuiltInCampaignLog()) std::cerr << line << "\n";
  return BuiltInCampaignLog().empty() ? 0 : kInvalid;
}

int Export(const Args& a) {
  std::vector<std::string> pos;
  std::string dir;
  bool force = false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == "--force")
      force = true;
    else if (a[i] == "--dir" && i + 1 < a.size())
      dir = a[++i];
    else
      pos.push_back(a[i]);
  }
  if (pos.size() != 2) return Fail("použití: map export STATE NAME [--dir DIR] [--force]");
  std::string err;
  const auto st = LoadState(pos[0], err);
  if (!st) return Fail(err);
  if (dir.empty()) dir = UserMapsFolder(DocumentsDir());
  const TMapSave s = SaveMapText(dir, pos[1], StateToCampaignJson(*st, pos[1]), force);
  if (s.Result != msSaved)
    return Fail(s.Message + (s.Result == msExists ? " (--force přepíše)" : ""));
  std::cout << s.Path << "\n";
  return 0;
}

}  // namespace

int CmdMap(const Args& a) {
  const std::string sub = a.empty() ? "" : a[0];
  const Args rest(a.begin() + (a.empty() ? 0 : 1), a.end());
  if (sub == "check") return Check(rest);
  if (sub == "list") return List(rest);
  if (sub == "export") return Export(rest);
  return Fail(
      "použití: map check FILE... | map list | map export STATE NAME [--dir DIR] [--force]");
}

std::optional<TMapV2> CampaignMap(const std::string& spec, std::string& err) {
  const size_t colon = spec.rfind(':');
  const auto index = colon == std::string::npos ? std::nullopt : ParseInt(spec.substr(colon + 1));
  if (!index) {
    err = "mapa se zadává jako CAMP_02:3 nebo SOUBOR:POŘADÍ";
    return std::nullopt;
  }
  const std::string source = spec.substr(0, colon);
  std::string text;
  if (const auto res = source.starts_with("CAMP_") ? ResourceText(source) : std::nullopt) {
    text = std::string(*res);
  } else if (auto file = ReadInput(source, err)) {
    text = std::move(*file);
  } else {
    return std::nullopt;
  }
  const TMapFileRead r = ReadMapText(text);
  if (!r.Ok) {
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
  if (*index < 1 || *index > static_cast<int>(maps.size())) {
    err = Fmt("%s má mapy 1..%d, ne %d", source, maps.size(), *index);
    return std::nullopt;
  }
  return maps[static_cast<size_t>(*index - 1)];
}

std::optional<TSimState> CampaignMapState(const std::string& spec, std::string& err) {
  const auto m = CampaignMap(spec, err);
  if (!m) return std::nullopt;
  return CreateMapBattleState(m->Mission, m->Facings);
}

}  // namespace kel::cli

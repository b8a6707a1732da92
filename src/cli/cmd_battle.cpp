// A whole battle between two computer levels on a built-in mission or a campaign map,
// printed as the battle log and closed by a one-line JSON summary.
#include <ctime>
#include <iostream>

#include "ai/ai.h"
#include "cli/commands.h"
#include "records/state_hash.h"
#include "rules/format.h"
#include "rules/missions.h"

namespace kel::cli {

std::optional<TAIVsAISetup> BattleSetup(const std::string& map, std::string& err) {
  TAIVsAISetup s;
  if (map.find(':') != std::string::npos) {
    const auto m = CampaignMap(map, err);
    if (!m) return std::nullopt;
    s.Start = CreateMapBattleState(m->Mission, m->Facings);
    s.MissionId = m->Mission.Id;
    s.MissionNumber = m->Id;
    s.MissionName = m->NameCZ;
    return s;
  }
  const auto id = ParseInt(map);
  if (!id || MissionById(*id).Id == -1) {
    err = "mapa " + map + " neexistuje (mise 0..5, -2, -3, nebo CAMP_02:3 či SOUBOR:POŘADÍ)";
    return std::nullopt;
  }
  const TMissionDef m = MissionById(*id);
  s.Start = CreateBattleState(m);
  s.MissionId = m.Id;
  s.MissionNumber = m.Id + 1;
  s.MissionName = MissionName(m);
  return s;
}

std::optional<int> ParseLevel(const std::string& text) {
  const auto v = ParseInt(text);
  if (!v || *v < 0 || *v > 5) return std::nullopt;
  return v;
}

std::optional<std::uint32_t> ParseSeed(const std::string& text) {
  std::uint64_t v = 0;
  if (text.empty() || text.size() > 10) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (v == 0 || v > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<std::uint32_t>(v);
}

Json BattleSummaryJson(const TAIVsAIResult& r) {
  Json j = Json::object();
  j["winner"] = static_cast<int>(r.Winner);
  j["rounds"] = r.Final.TurnNumber;
  j["royal_left"] = r.Final.CountAlive(1);
  j["pirates_left"] = r.Final.CountAlive(2);
  j["hash"] = StateHash(r.Final);
  return j;
}

namespace {

std::string ClockNow() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  return Fmt("%.2d:%.2d:%.2d", tm.tm_hour, tm.tm_min, tm.tm_sec);
}

constexpr const char* kUsage =
    "použití: battle --map MAP --royal LEVEL --pirates LEVEL [--seed N] [--no-budget] "
    "[--replay FILE] [--quiet] [--trace] [--captain LEVEL]";

}  // namespace

int CmdBattle(const Args& a) {
  std::string map, replayPath;
  std::optional<int> royal, pirates, captain;
  std::optional<std::uint32_t> seed;
  bool quiet = false, noBudget = false, trace = false;
  for (size_t i = 0; i < a.size(); ++i) {
    const std::string& o = a[i];
    if (o == "--quiet") {
      quiet = true;
      continue;
    }
    if (o == "--no-budget") {
      noBudget = true;
      continue;
    }
    if (o == "--trace") {
      trace = true;
      continue;
    }
    if (o != "--map" && o != "--royal" && o != "--pirates" && o != "--seed" && o != "--replay" &&
        o != "--captain")
      return Fail("neznámá volba " + o + "; " + kUsage);
    if (i + 1 >= a.size()) return Fail(o + " potřebuje hodnotu; " + kUsage);
    const std::string& v = a[++i];
    if (o == "--map") {
      map = v;
    } else if (o == "--replay") {
      replayPath = v;
    } else if (o == "--captain") {
      captain = ParseLevel(v);
      if (!captain) return Fail("--captain musí být úroveň kapitána 0..5, ne " + v);
    } else if (o == "--seed") {
      seed = ParseSeed(v);
      if (!seed) return Fail("--seed musí být číslo 1..4294967295, ne " + v);
    } else {
      const auto level = ParseLevel(v);
      if (!level) return Fail(o + " musí být úroveň 0..5, ne " + v);
      (o == "--royal" ? royal : pirates) = level;
    }
  }
  if (map.empty() || !royal || !pirates) return Fail(kUsage);
  std::string err;
  auto setup = BattleSetup(map, err);
  if (!setup) return Fail(err);
  setup->RoyalLevel = *royal;
  setup->PirateLevel = *pirates;
  if (captain) {
    // The Royal fleet as a captain brings it to a campaign battle, steered by the computer.
    setup->RoyalShipBonus = false;
    setup->RoyalCaptainBonus = *captain;
  }

  if (seed) SetAIRandomState(*seed);
  if (noBudget) AITimeBudget = false;
  // The search's own account of each turn comes out before the turn's first log line.
  std::vector<std::string> traced;
  if (trace) AITrace = &traced;
  TAIVsAIResult r = RunAIVsAI(*setup, [&](const std::string& line) {
    if (!traced.empty()) {
      if (!quiet) {
        if (!LastPlanText.empty()) std::cout << "plán: " << LastPlanText << "\n";
        for (const std::string& t : traced) std::cout << "ai: " << t << "\n";
      }
      traced.clear();
    }
    if (!quiet) std::cout << ClockNow() << " " << line << "\n";
  });
  AITrace = nullptr;
  if (!replayPath.empty()) {
    if (!r.Replay.SaveToFile(replayPath, err))
      return Fail("▶ Záznam bitvy nejde uložit: " + replayPath + " (" + err + ")");
    if (!quiet)
      std::cout << ClockNow() << " "
                << Fmt("▶ Záznam bitvy uložen (%d akcí): %s", r.Replay.ActionCount(), replayPath)
                << "\n";
  }
  PrintJson(BattleSummaryJson(r));
  return 0;
}

}  // namespace kel::cli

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

// A colon selects a campaign map. Anything else must be a whole mission id that MissionById knows,
// and MissionById marks unknown ids with Id -1.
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
  // Built-in missions are shown counted from 1, so mission 0 shows as 1. Campaign maps show their
  // own Id.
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
  // At most 10 digits, summed in 64 bits, so 9999999999 cannot wrap and is refused by the bound
  // below. Signs, spaces and empty text are refused.
  if (text.empty() || text.size() > 10) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  // Zero is refused because TBattleArgs uses Seed 0 to mean that no seed was given.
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

// Local wall time as HH:MM:SS, printed before each log line.
std::string ClockNow() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  return Fmt("%.2d:%.2d:%.2d", tm.tm_hour, tm.tm_min, tm.tm_sec);
}

struct TBattleArgs {
  std::string Map, ReplayPath;
  // Captain -1 and Seed 0 mean that the option was not given.
  int Royal = 0, Pirates = 0, Captain = -1;
  std::uint32_t Seed = 0;
  bool Quiet = false, NoBudget = false, Trace = false;
};

int Battle(const TBattleArgs& a) {
  const std::string& map = a.Map;
  const std::string& replayPath = a.ReplayPath;
  const bool quiet = a.Quiet, noBudget = a.NoBudget, trace = a.Trace;
  const std::optional<int> captain = a.Captain >= 0 ? std::optional<int>(a.Captain) : std::nullopt;
  const std::optional<std::uint32_t> seed =
      a.Seed != 0 ? std::optional<std::uint32_t>(a.Seed) : std::nullopt;
  std::string err;
  auto setup = BattleSetup(map, err);
  if (!setup) return Fail(err);
  setup->RoyalLevel = a.Royal;
  setup->PirateLevel = a.Pirates;
  if (captain) {
    // The Royal fleet as a captain brings it to a campaign battle, steered by the computer.
    setup->RoyalShipBonus = false;
    setup->RoyalCaptainBonus = *captain;
  }

  // Without a seed the computer's random state is left as it is, so runs differ.
  if (seed) SetAIRandomState(*seed);
  if (noBudget) AITimeBudget = false;
  // The search's own account of each turn comes out before the turn's first log line.
  std::vector<std::string> traced;
  // AITrace points at the local list only during the run and is cleared right after, before the
  // list goes out of scope.
  if (trace) AITrace = &traced;
  TAIVsAIResult r = RunAIVsAI(*setup, [&](const std::string& line) {
    // Traced lines collected since the previous log line, with the plan text ahead of them, are
    // printed before the line that follows them. Under --quiet they are dropped.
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
  // A failed save returns the bad-input code after the log was printed, and the JSON summary is
  // not printed.
  if (!replayPath.empty()) {
    if (!r.Replay.SaveToFile(replayPath, err))
      return Fail("▶ Záznam bitvy nejde uložit: " + replayPath + " (" + err + ")");
    if (!quiet)
      std::cout << ClockNow() << " "
                << Fmt("▶ Záznam bitvy uložen (%d akcí): %s", r.Replay.ActionCount(), replayPath)
                << "\n";
  }
  // The summary line is printed even under --quiet.
  PrintJson(BattleSummaryJson(r));
  return 0;
}

}  // namespace

CLI::Validator LevelCheck(const std::string& option, const std::string& what) {
  return CzechCheck([option, what](const std::string& v) {
    return ParseLevel(v) ? std::string() : option + " musí být " + what + " 0..5, ne " + v;
  });
}

CLI::Validator SeedCheck(const std::string& option) {
  return CzechCheck([option](const std::string& v) {
    return ParseSeed(v) ? std::string() : option + " musí být číslo 1..4294967295, ne " + v;
  });
}

TCommand AddBattle(CLI::App& app) {
  // Shared so that the parsed values CLI11 writes into outlive AddBattle and reach Battle when the
  // returned command runs.
  const auto a = std::make_shared<TBattleArgs>();
  CLI::App* c = app.add_subcommand(
      "battle", "dvě úrovně počítače svedou celou bitvu; vypíše deník a souhrn v JSON");
  c->add_option("--map", a->Map, "mise 0..5, -2, -3, nebo mapa kampaně CAMP_02:3 či SOUBOR:POŘADÍ")
      ->required()
      ->type_name("MAPA");
  c->add_option("--royal", a->Royal, "úroveň počítače za Královské 0..5")
      ->required()
      ->type_name("ÚROVEŇ")
      ->check(LevelCheck("--royal"));
  c->add_option("--pirates", a->Pirates, "úroveň počítače za Piráty 0..5")
      ->required()
      ->type_name("ÚROVEŇ")
      ->check(LevelCheck("--pirates"));
  c->add_option("--seed", a->Seed, "semínko generátoru počítače 1..4294967295")
      ->type_name("N")
      ->check(SeedCheck("--seed"));
  c->add_flag("--no-budget", a->NoBudget,
              "bez časového limitu hledání; se --seed vyjde pokaždé stejná bitva");
  c->add_option("--replay", a->ReplayPath, "záznam bitvy uloží do souboru")
      ->type_name("SOUBOR")
      ->check(PathCheck("--replay"));
  c->add_flag("--quiet", a->Quiet, "jen souhrnný řádek");
  c->add_flag("--trace", a->Trace, "plán flotily a pět nejlepších kandidátů každého kroku");
  // Any captain level given, 0 included, turns off the Royal level ship bonus. The default -1
  // leaves the setup's bonuses unchanged.
  c->add_option("--captain", a->Captain,
                "Královští jako flotila kapitána této úrovně 0..5: bonus kapitána místo "
                "bonusu lodí úrovně")
      ->type_name("ÚROVEŇ")
      ->check(LevelCheck("--captain", "úroveň kapitána"));
  return {c, [a] { return Battle(*a); }};
}

}  // namespace kel::cli

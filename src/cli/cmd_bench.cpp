// The behaviour signature: a fixed set of seeded computer battles, folded into one number.
// Any change of the rules or of the computer's play changes it; the time tells the speed.
#include <chrono>
#include <iostream>

#include "ai/ai.h"
#include "cli/commands.h"
#include "records/state_hash.h"
#include "rules/format.h"
#include "rules/map_v2.h"

namespace kel::cli {

namespace {

constexpr int kLevels = 6;
// Long enough for most battles to end with a winner, short enough for a quick run.
constexpr int kMaxRounds = 30;

struct TBenchBattle {
  std::string Map;
  int Royal = 0, Pirate = 0;
  int Captain = -1;  // >= 0: the Royal fleet is a captain's fleet, as on a campaign map
};

// Every built-in mission with every level on the Royal side against a rotation of
// opponents, then every map of the built-in campaigns as a captain's battle.
std::vector<TBenchBattle> BenchBattles() {
  std::vector<TBenchBattle> list;
  const char* const missions[] = {"0", "1", "2", "3", "4", "5", "-2", "-3"};
  int shift = 1;
  for (const char* m : missions) {
    for (int level = 0; level < kLevels; ++level)
      list.push_back({m, level, (level + shift) % kLevels});
    ++shift;
  }
  int k = 0;
  for (const TCampaignV2& c : LoadBuiltInCampaigns())
    for (size_t i = 1; i <= c.Maps.size(); ++i, ++k)
      list.push_back({Fmt("%s:%d", c.Resource, i), k % kLevels, (k + 3) % kLevels, k % kLevels});
  return list;
}

std::uint64_t Fold(std::uint64_t h, std::uint64_t v) {
  std::uint64_t z = h ^ (v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2));
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int Bench() {
  // No clock in the search: the same battles on every machine.
  AITimeBudget = false;
  std::uint64_t signature = 0;
  std::uint32_t seed = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (const TBenchBattle& b : BenchBattles()) {
    std::string err;
    auto setup = BattleSetup(b.Map, err);
    if (!setup) return Fail(err);
    setup->RoyalLevel = b.Royal;
    setup->PirateLevel = b.Pirate;
    if (b.Captain >= 0) {
      setup->RoyalShipBonus = false;
      setup->RoyalCaptainBonus = b.Captain;
    }
    setup->MaxRounds = kMaxRounds;
    SetAIRandomState(++seed);
    const TAIVsAIResult r = RunAIVsAI(*setup, [](const std::string&) {});
    const std::int64_t hash = StateHash(r.Final);
    const int actions = r.Replay.ActionCount();
    signature = Fold(signature, static_cast<std::uint64_t>(hash));
    signature = Fold(signature, static_cast<std::uint64_t>(actions));
    std::cout << Fmt("%s · úrovně %d × %d · vítěz %d · kolo %d · akcí %d · hash %d", b.Map, b.Royal,
                     b.Pirate, static_cast<int>(r.Winner), r.Final.TurnNumber, actions, hash)
              << "\n";
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::cout << "podpis: " << signature << "\n" << Fmt("čas: %.2f s", seconds) << "\n";
  return 0;
}

}  // namespace

TCommand AddBench(CLI::App& app) {
  CLI::App* c = app.add_subcommand(
      "bench", "podpis chování: pevná sada bitev počítače se semínky, jedno číslo a čas");
  return {c, [] { return Bench(); }};
}

}  // namespace kel::cli

// Speed of the computer opponent: whole turns of PlanTurn at the start of missions 0, 4
// and 5, in a mid-battle position of mission 4 taken from a recorded battle, and on a
// crowded board against the time budget.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>

#include "ai/ai.h"
#include "records/state_json.h"
#include "rules/catalog.h"
#include "rules/missions.h"

namespace {

using namespace kel;

// The battle screen's start: the mission, then each computer side's level ship bonus.
TSimState StartOf(int mission, int level) {
  TSimState st = CreateBattleState(GetMission(mission));
  const TAILevelProfile p = GetLevelProfile(level);
  ApplyAIShipBonus(st, 1, p);
  ApplyAIShipBonus(st, 2, p);
  return st;
}

TSimState MidBattle() {
  std::ifstream f(KEL_BENCH_DATA "/ai_mission4_mid.json", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  TSimState st;
  if (!StateFromJson(JsonParse(text), st)) st = CreateBattleState(GetMission(4));
  return st;
}

void RunTurns(benchmark::State& state, const TSimState& st, int level) {
  const TAILevelProfile p = GetLevelProfile(level);
  AITimeBudget = false;  // the figure is the search itself, never cut short
  SetAIRandomState(12345);
  size_t actions = 0;
  for (auto _ : state) {
    TAITurn t = PlanTurn(st, p);
    actions = t.Actions.size();
    benchmark::DoNotOptimize(t.State.Units.data());
  }
  state.counters["actions"] = static_cast<double>(actions);
  state.counters["budget_ms"] = p.TimeBudgetMs;
}

void BM_PlanTurnStart(benchmark::State& state) {
  const int mission = static_cast<int>(state.range(0));
  const int level = static_cast<int>(state.range(1));
  RunTurns(state, StartOf(mission, level), level);
}
BENCHMARK(BM_PlanTurnStart)
    ->ArgNames({"mission", "level"})
    ->ArgsProduct({{0, 4, 5}, {1, 3, 5}})
    ->Unit(benchmark::kMillisecond);

void BM_PlanTurnMission4Mid(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  RunTurns(state, MidBattle(), level);
}
BENCHMARK(BM_PlanTurnMission4Mid)
    ->ArgName("level")
    ->Arg(1)
    ->Arg(3)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond);

// A ship on every hex of the open board, the two fleets in alternate columns so that every
// ship has enemies beside it: far more than any map reader lets through.
TSimState Crowded(int level) {
  TMissionDef m = GetMission(0);
  m.TerrainLayout.assign(CellCount, 0);
  m.Placements.clear();
  for (int i = 0; i < CellCount; ++i) {
    const THexCoord h = IndexToHex(i);
    m.Placements.push_back(TUnitPlacement::Create(i % UnitTypeCount, h.Q % 2 ? 2 : 1, h));
  }
  m.Objective.Kind = vkDestroyAll;
  m.Objective.Side = SideRoyal;
  m.Objective.GuardedUnitIdx = -1;
  TSimState st = CreateBattleState(m);
  const TAILevelProfile p = GetLevelProfile(level);
  ApplyAIShipBonus(st, 1, p);
  ApplyAIShipBonus(st, 2, p);
  return st;
}

// A level-5 turn with its budget on, as the game plays it: mission 4's start against the
// crowded board, where the budget ends the turn ("cut" 1) long before every ship is done.
void BM_PlanTurnBudget(benchmark::State& state) {
  const bool crowded = state.range(0) != 0;
  const TSimState st = crowded ? Crowded(5) : StartOf(4, 5);
  const TAILevelProfile p = GetLevelProfile(5);
  AITimeBudget = true;
  TAITurn t;
  for (auto _ : state) {
    t = PlanTurn(st, p);
    benchmark::DoNotOptimize(t.State.Units.data());
  }
  state.counters["ships"] = static_cast<double>(st.Units.size());
  state.counters["actions"] = static_cast<double>(t.Actions.size());
  state.counters["scored"] = static_cast<double>(t.Scored);
  state.counters["cut"] = t.CutShort ? 1 : 0;
  state.counters["budget_ms"] = p.TimeBudgetMs;
}
BENCHMARK(BM_PlanTurnBudget)
    ->ArgName("crowded")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

// Speed of the rules' hot paths: reachability, action lists, applying, playouts.
#include <benchmark/benchmark.h>

#include "rules/actions.h"
#include "rules/catalog.h"
#include "rules/missions.h"
#include "rules/movement.h"
#include "rules/playout.h"

namespace {

using namespace kel;

// A default mission with one unit of type 0 for each side: side 1's unit is placed first, at {10,
// 10}, and side 2's unit at {0, 0}.
TSimState OpenSeaFrigate() {
  TMissionDef m;
  m.Placements = {TUnitPlacement::Create(0, 1, {10, 10}), TUnitPlacement::Create(0, 2, {0, 0})};
  return CreateBattleState(m);
}

void BM_ReachableFrigateOpenSea(benchmark::State& state) {
  const TSimState st = OpenSeaFrigate();
  // The vector outlives the loop, so every call to ReachableHexesInto gets the same buffer again.
  std::vector<TReachableHex> out;
  for (auto _ : state) {
    ReachableHexesInto(st, 0, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ReachableFrigateOpenSea);

// Unit 0 of mission 4's starting state, on the mission's own board.
void BM_ReachableGalleonMission4(benchmark::State& state) {
  const TSimState st = CreateBattleState(GetMission(4));
  std::vector<TReachableHex> out;
  for (auto _ : state) {
    ReachableHexesInto(st, 0, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ReachableGalleonMission4);

void BM_LegalActionsFrigateMission4(benchmark::State& state) {
  const TSimState st = CreateBattleState(GetMission(4));
  for (auto _ : state) benchmark::DoNotOptimize(LegalActions(st, 1));
}
BENCHMARK(BM_LegalActionsFrigateMission4);

// The state is const, and ApplyAction returns a new state, so every iteration applies the same
// move to the same start.
void BM_ApplyActionMission4(benchmark::State& state) {
  const TSimState st = CreateBattleState(GetMission(4));
  TGameAction a;
  a.Kind = akMove;
  a.UnitIndex = 1;
  a.MoveTo = {4, 16};
  a.NewFacing = 5;
  a.Cost = 1;
  for (auto _ : state) benchmark::DoNotOptimize(ApplyAction(st, a));
}
BENCHMARK(BM_ApplyActionMission4);

// One whole random battle of mission 4; the counter gives applied actions per second.
void BM_PlayoutMission4(benchmark::State& state) {
  const TSimState start = CreateBattleState(GetMission(4));
  std::uint64_t seed = 1;
  std::int64_t applied = 0;
  std::vector<TGameAction> scratch;
  for (auto _ : state) {
    // Each battle starts from a copy of the start, and the seed goes up by one each time, so every
    // iteration plays a different battle.
    TSimState st = start;
    TPlayoutRng rng{seed++};
    Byte winner = 0;
    while (winner == 0) {
      TGameAction act;
      // When no action is picked, the turn ends: the end-of-turn victory is checked first, and the
      // turn passes only when it finds no winner.
      if (PickRandomAction(st, rng, act, scratch)) {
        st = ApplyAction(st, act);
        ++applied;
        winner = st.CheckVictory(vtImmediate);
      } else {
        winner = st.CheckVictory(vtEndOfTurn);
        if (winner == 0) st.EndTurn();
      }
    }
    benchmark::DoNotOptimize(winner);
  }
  // With kIsRate the total of applied actions is divided by the elapsed time, which gives actions
  // per second.
  state.counters["actions/s"] =
      benchmark::Counter(static_cast<double>(applied), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlayoutMission4);

}  // namespace

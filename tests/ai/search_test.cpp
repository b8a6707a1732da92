// The turn search: the generator, the scoring's edge cases, the step and the whole turn.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <new>
#include <thread>

#include "ai/ai.h"
#include "ai_fixtures.h"
#include "records/state_json.h"
#include "rules/actions.h"

// Counts allocations, so that a test can show the scoring makes none.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<long> gAllocations{0};
}
void* operator new(std::size_t n) {
  ++gAllocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace kel {
namespace {

using namespace kel::test;

TSimState MissionStart(int mission, int level) {
  TSimState st = CreateBattleState(GetMission(mission));
  ApplyAIShipBonus(st, 1, GetLevelProfile(level));
  ApplyAIShipBonus(st, 2, GetLevelProfile(level));
  return st;
}

TSimState MidBattle() {
  std::ifstream f(KEL_TEST_DATA "/ai_mission4_mid.json", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  TSimState st;
  EXPECT_TRUE(StateFromJson(JsonParse(text), st));
  return st;
}

// Restores the module's switches whatever a test did with them.
struct TModuleGuard {
  ~TModuleGuard() {
    AITrace = nullptr;
    AITimeBudget = true;
    AIFleetPlanner = true;
    AIStopwatchMs = SteadyClock;
  }
  static std::int64_t (*SteadyClock)();
};
std::int64_t (*TModuleGuard::SteadyClock)() = AIStopwatchMs;

TEST(AIRandom, LinearCongruentialSequence) {
  SetAIRandomState(1);
  EXPECT_EQ(AIRandom(100), 65);
  EXPECT_EQ(AIRandomState(), 1015568748u);
  EXPECT_EQ(AIRandom(100), 33);
  // n <= 0 gives 0 but still draws.
  EXPECT_EQ(AIRandom(0), 0);
  EXPECT_EQ(AIRandomState(), 2165703038u);
  EXPECT_EQ(AIRandom(-5), 0);
  // A zero state seeds itself from the clock-seeded generator before the first draw.
  SetAIRandomState(0);
  const int r = AIRandom(10);
  EXPECT_GE(r, 0);
  EXPECT_LT(r, 10);
  EXPECT_NE(AIRandomState(), 0u);
}

TEST(AIRandom, ActionKindNames) {
  const std::pair<TActionKind, const char*> cases[] = {{akMove, "plavba"},  {akRotate, "otočení"},
                                                       {akAttack, "salva"}, {akAbility, "sudy"},
                                                       {akWait, "čekat"},   {akSpecial, "?"}};
  for (const auto& [k, name] : cases) EXPECT_STREQ(ActionKindName(k), name);
}

// The step's inputs for scoring one action by hand.
struct TStepInputs {
  TAIDist Dist;
  TFleetPlan Plan;
  TThreatLayers Layers;
};
TStepInputs Inputs(const TSimState& st, const TAILevelProfile& p) {
  TStepInputs in;
  in.Dist = BuildAIDist(st, st.ActivePlayer);
  in.Plan = BuildFleetPlan(st, st.ActivePlayer, p, in.Dist);
  if (p.ThreatMode > 0) in.Layers = BuildThreatLayers(st, st.ActivePlayer, p.ThreatMode > 1);
  return in;
}

TEST(ScoreAction, CarrierOnTheTargetOutscoresEveryOtherMove) {
  // The Royal convoy is two hexes from its harbour, the pirates far away.
  const TSimState st = Battle(20, 20,
                              {Ship(Convoy, 1, 10, 10), Ship(Frigate, 1, 9, 11),
                               Ship(Frigate, 1, 8, 9), Ship(Frigate, 2, 2, 18)},
                              {}, Objective(vkReachHex, 1, {12, 10}, 0, 20));
  // Levels 0 and 1 add up to 60 points of noise to every score, so only 2..5 promise it.
  for (int level : {2, 3, 4, 5}) {
    SCOPED_TRACE(level);
    const TAILevelProfile p = GetLevelProfile(level);
    const TStepInputs in = Inputs(st, p);
    double onTarget = -1e18, best = -1e18;
    for (const TGameAction& a : LegalActions(st, 0)) {
      if (a.Kind != akMove || a.MoveTo == st.Units[0].Pos) continue;
      const double s = ScoreAction(st, a, p, in.Layers, in.Dist, in.Plan);
      if (a.MoveTo == THexCoord{12, 10})
        onTarget = s;
      else
        best = std::max(best, s);
    }
    EXPECT_GE(onTarget, best + 10000);
  }
}

TEST(ScoreAction, NoiseStaysWithinRandomFactor) {
  const TSimState st = MissionStart(5, 3);
  const TGameAction a = LegalActions(st, 0).front();
  for (int level : {2, 4}) {
    const TAILevelProfile p = GetLevelProfile(level);
    const TStepInputs in = Inputs(st, p);
    SetAIRandomState(99);
    double lo = 1e18, hi = -1e18;
    for (int i = 0; i < 300; ++i) {
      const double s = ScoreAction(st, a, p, in.Layers, in.Dist, in.Plan);
      lo = std::min(lo, s);
      hi = std::max(hi, s);
    }
    EXPECT_LE(hi - lo, 2.0 * p.RandomFactor);
    if (p.RandomFactor > 0) {
      EXPECT_GT(hi - lo, 0.0);
    } else {
      EXPECT_EQ(hi, lo);
    }
  }
}

TEST(ScoreAction, ScoringAllocatesNothingOnceWarm) {
  const TSimState st = MidBattle();
  for (int level : {1, 5}) {
    const TAILevelProfile p = GetLevelProfile(level);
    const TStepInputs in = Inputs(st, p);
    std::vector<TGameAction> all;
    for (int i = 0; i < static_cast<int>(st.Units.size()); ++i)
      if (st.Units[static_cast<size_t>(i)].Owner == st.ActivePlayer)
        for (const TGameAction& a : LegalActions(st, i)) all.push_back(a);
    ASSERT_GT(all.size(), 100u);
    double sum = 0;
    for (const TGameAction& a : all) sum += ScoreAction(st, a, p, in.Layers, in.Dist, in.Plan);
    const long before = gAllocations.load();
    for (const TGameAction& a : all) sum += ScoreAction(st, a, p, in.Layers, in.Dist, in.Plan);
    EXPECT_EQ(gAllocations.load(), before) << level;
    EXPECT_NE(sum, 0.0);
  }
}

// A ship on every hex of the open board, the fleets in alternate columns: the map readers
// refuse such a board, but the search must keep its budget on any state all the same.
TSimState Crowded() {
  TMissionDef m = GetMission(0);
  m.TerrainLayout.assign(CellCount, 0);
  m.Placements.clear();
  for (int i = 0; i < CellCount; ++i) {
    const THexCoord h = IndexToHex(i);
    m.Placements.push_back(Ship(i % (Convoy + 1), h.Q % 2 ? 2 : 1, h.Q, h.R));
  }
  m.Objective = Objective(vkDestroyAll, 1);
  return CreateBattleState(m);
}

// Every returned action is legal where it is played, never the null move, and applying
// them in order gives the returned state.
void ExpectTurnReplays(const TSimState& start, const TAITurn& t, bool whole = true) {
  TSimState st = start;
  for (const TGameAction& a : t.Actions) {
    std::string why;
    EXPECT_TRUE(IsLegalAction(st, a, why)) << why;
    EXPECT_EQ(st.Units[static_cast<size_t>(a.UnitIndex)].Owner, start.ActivePlayer);
    EXPECT_FALSE(a.Kind == akMove && a.MoveTo == st.Units[static_cast<size_t>(a.UnitIndex)].Pos);
    st = ApplyAction(st, a);
  }
  EXPECT_EQ(st, t.State);
  if (!whole) return;
  // The search stops only when no ship of the side may act.
  for (const TUnit& u : st.Units) {
    if (u.Alive && u.Owner == start.ActivePlayer) {
      EXPECT_TRUE(u.HasActedThisTurn);
    }
  }
}

TEST(PlanTurn, ActionsReproduceTheStateOnEveryMission) {
  TModuleGuard guard;
  AITimeBudget = false;
  SetAIRandomState(4242);
  for (int mission = 0; mission < BuiltInMissionCount; ++mission)
    for (int level : {0, 1, 3, 5}) {
      SCOPED_TRACE(testing::Message() << "mission " << mission << " level " << level);
      TSimState st = MissionStart(mission, level);
      const TAILevelProfile p = GetLevelProfile(level);
      // Three rounds, both sides played by the level.
      for (int half = 0; half < 6 && st.CheckVictory(vtImmediate) == 0; ++half) {
        const TAITurn t = PlanTurn(st, p);
        ExpectTurnReplays(st, t);
        st = t.State;
        if (st.CheckVictory(vtImmediate) != 0 || st.CheckVictory(vtEndOfTurn) != 0) break;
        st.EndTurn();
      }
    }
}

TEST(PlanTurn, NothingToDoGivesAnEmptyTurn) {
  const TSimState start = MissionStart(1, 3);
  TSimState acted = start, sunk = start;
  for (TUnit& u : acted.Units)
    if (u.Owner == 1) u.HasActedThisTurn = true;
  for (TUnit& u : sunk.Units)
    if (u.Owner == 1) u.Alive = false;
  for (const TSimState& st : {acted, sunk}) {
    const TAITurn t = PlanTurn(st, GetLevelProfile(5));
    EXPECT_TRUE(t.Actions.empty());
    EXPECT_EQ(t.State, st);
    EXPECT_FALSE(PlanStep(st, GetLevelProfile(5)).Found);
  }
}

TEST(PlanTurn, CarrierPlaysAllItsActionsFirst) {
  // Mission 0: the Royal convoy (ship 0) is the escorted ship and the plan's carrier.
  TModuleGuard guard;
  AITimeBudget = false;
  for (int level : {2, 4, 5}) {
    SCOPED_TRACE(level);
    const TSimState st = MissionStart(0, level);
    const TAITurn t = PlanTurn(st, GetLevelProfile(level));
    ASSERT_FALSE(t.Actions.empty());
    EXPECT_EQ(t.Actions.front().UnitIndex, 0);
    bool others = false;
    for (const TGameAction& a : t.Actions) {
      if (a.UnitIndex != 0) others = true;
      EXPECT_FALSE(others && a.UnitIndex == 0) << "the convoy acted after another ship";
    }
    EXPECT_TRUE(others);
  }
  // Without a plan there is no carrier to put first: the frigate (ship 1) is free to open.
  const TAITurn t1 = PlanTurn(MissionStart(0, 1), GetLevelProfile(1));
  ExpectTurnReplays(MissionStart(0, 1), t1);
}

// The "vybráno" line of the step and the kept candidate lines that follow it.
std::vector<std::string> TracedStep(const TSimState& st, const TAILevelProfile& p) {
  std::vector<std::string> trace;
  AITrace = &trace;
  const TAIStep s = PlanStep(st, p);
  AITrace = nullptr;
  EXPECT_TRUE(s.Found);
  return trace;
}

// "  3 Fre[4,16] plavba→[5,15] 123 = ..." -> "3 … plavba→[5,15]", as the choice line names it.
std::string Choice(const std::string& line) {
  const size_t sp = line.find(' ', line.find_first_not_of(' '));
  const size_t arrow = line.find("→[");
  const size_t kind = line.rfind(' ', line.rfind(' ', arrow));
  const std::string unit =
      line.substr(line.find_first_not_of(' '), sp - line.find_first_not_of(' '));
  const size_t end = line.find(']', arrow);
  return unit + " " + line.substr(kind + 1, end + 1 - (kind + 1));
}

TEST(PickBestAction, BestOrSecondBestAndTheTrace) {
  const TSimState st = MidBattle();
  TAILevelProfile p = GetLevelProfile(4);
  const std::vector<std::string> best = TracedStep(st, p);
  ASSERT_GE(best.size(), 3u);
  EXPECT_TRUE(best[0].starts_with("T3 Král krok: vybráno ")) << best[0];
  for (size_t i = 1; i < best.size(); ++i) {
    EXPECT_TRUE(best[i].starts_with("  ")) << best[i];
    EXPECT_NE(best[i].find(" = boj "), std::string::npos) << best[i];
    EXPECT_NE(best[i].find(" · hrozba "), std::string::npos) << best[i];
  }
  EXPECT_LE(best.size(), 6u);
  EXPECT_TRUE(best[0].ends_with(Choice(best[1]))) << best[0] << " | " << best[1];

  p.PickWorseProbability = 100;
  SetAIRandomState(7);
  const std::vector<std::string> worse = TracedStep(st, p);
  EXPECT_TRUE(worse[0].ends_with(Choice(worse[2]))) << worse[0] << " | " << worse[2];
  EXPECT_EQ(worse[1], best[1]);
  EXPECT_TRUE(LastScoreText.starts_with("boj ")) << LastScoreText;
}

TEST(PlanTurn, BudgetDropsToThreatsWithoutArcsForItsLastQuarter) {
  TModuleGuard guard;
  // A stopwatch that stands at 1.2 s after its first reading: past three quarters of level
  // 4's 1.5 s after one step, and short of the whole.
  static int readings;
  readings = 0;
  AIStopwatchMs = [] { return std::int64_t{readings++ == 0 ? 0 : 1200}; };
  const TSimState st = MissionStart(4, 4);
  const TAILevelProfile p = GetLevelProfile(4);
  const TAITurn t = PlanTurn(st, p);
  EXPECT_EQ(p.ThreatMode, 2);  // the caller's profile is untouched
  ASSERT_GE(t.Actions.size(), 2u);
  EXPECT_FALSE(t.CutShort);
  EXPECT_EQ(t.ElapsedMs, 1200);

  AITimeBudget = false;
  const TAIStep first = PlanStep(st, p);
  ASSERT_TRUE(first.Found);
  EXPECT_EQ(first.Action, t.Actions.front());
  TAILevelProfile cheap = p;
  cheap.ThreatMode = 1;
  const TAITurn rest = PlanTurn(first.State, cheap);
  std::vector<TGameAction> expected{first.Action};
  expected.insert(expected.end(), rest.Actions.begin(), rest.Actions.end());
  EXPECT_EQ(t.Actions, expected);
  // Switched off, the same clock changes nothing.
  const TAITurn full = PlanTurn(st, p);
  AITimeBudget = true;
  AIStopwatchMs = [] { return std::int64_t{0}; };
  EXPECT_EQ(full.Actions, PlanTurn(st, p).Actions);
}

TEST(PlanTurn, BudgetEndsTheTurnOnACrowdedBoard) {
  TModuleGuard guard;
  const TSimState st = Crowded();
  TAILevelProfile p = GetLevelProfile(5);
  // The candidates of one whole step; the whole turn takes a couple of hundred steps.
  std::int64_t stepWork = 0;
  for (int i = 0; i < static_cast<int>(st.Units.size()); ++i)
    if (st.Units[static_cast<size_t>(i)].Owner == st.ActivePlayer)
      stepWork += static_cast<std::int64_t>(LegalActions(st, i).size());

  // Counted work: a stopwatch that ticks a millisecond at each reading. The search reads it
  // before every enemy's threat layer and every ship's actions, about 400 readings a step
  // here, so a budget of 700 readings runs out among the second step's ships.
  static std::int64_t ticks;
  ticks = 0;
  AIStopwatchMs = [] { return ticks++; };
  p.TimeBudgetMs = 700;
  const TAITurn counted = PlanTurn(st, p);
  EXPECT_TRUE(counted.CutShort);
  EXPECT_LE(counted.ElapsedMs, p.TimeBudgetMs + 2) << "stopped at the first reading past it";
  ASSERT_EQ(counted.Actions.size(), 2u) << "the best of the second step's ships scored in time";
  EXPECT_LT(counted.Scored, 2 * stepWork);
  ExpectTurnReplays(st, counted, false);
  EXPECT_EQ(counted.Actions.front(), PlanStep(st, p).Action) << "the first step is whole";

  // The real clock with a short budget: the search's own stopwatch says it stopped near it
  // (the margin is wide for slow and sanitizer builds).
  AIStopwatchMs = TModuleGuard::SteadyClock;
  p.TimeBudgetMs = 300;
  const TAITurn timed = PlanTurn(st, p);
  EXPECT_TRUE(timed.CutShort);
  EXPECT_LT(timed.ElapsedMs, 3 * p.TimeBudgetMs);
  ExpectTurnReplays(st, timed, false);
}

TEST(PlanTurn, LevelFiveWithoutBudgetIsDeterministic) {
  TModuleGuard guard;
  AITimeBudget = false;
  for (const TSimState& st : {MidBattle(), MissionStart(4, 5), MissionStart(0, 5)}) {
    SetAIRandomState(1);
    const TAITurn a = PlanTurn(st, GetLevelProfile(5));
    SetAIRandomState(987654);
    const TAITurn b = PlanTurn(st, GetLevelProfile(5));
    EXPECT_FALSE(a.Actions.empty());
    EXPECT_EQ(a.Actions, b.Actions);
    EXPECT_EQ(a.State, b.State);
  }
}

TEST(PlanTurn, PlanTextOfTheTurn) {
  TModuleGuard guard;
  AITimeBudget = false;
  PlanTurn(MissionStart(0, 4), GetLevelProfile(4));
  EXPECT_TRUE(LastPlanText.starts_with("síla ")) << LastPlanText;
  EXPECT_NE(LastPlanText.find(", cíl můj, nositel 0 / soupeře -1"), std::string::npos)
      << LastPlanText;
  EXPECT_NE(LastPlanText.find(" · 0 Obc[4,13] 34 Run · 1 Fre[3,12] 27 "), std::string::npos)
      << LastPlanText;
  PlanTurn(MissionStart(0, 1), GetLevelProfile(1));
  EXPECT_EQ(LastPlanText, "");
  AIFleetPlanner = false;
  PlanTurn(MissionStart(0, 4), GetLevelProfile(4));
  EXPECT_EQ(LastPlanText, "");
}

TEST(PlanTurnLocked, WaitsForTheProcessWideLock) {
  const TSimState st = MissionStart(5, 1);
  std::atomic<bool> done{false};
  std::unique_lock<std::mutex> hold(AISearchLock());
  std::thread search([&] {
    const TAITurn t = PlanTurnLocked(st, GetLevelProfile(1));
    EXPECT_FALSE(t.Actions.empty());
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(done.load());
  hold.unlock();
  search.join();
  EXPECT_TRUE(done.load());
}

}  // namespace
}  // namespace kel

// The computer opponent's turn: threat layers, action scoring and the greedy turn search
// with its time budget, trace and process-wide lock.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "ai/fleet.h"
#include "ai/profiles.h"
#include "rules/types.h"

namespace kel {

// Where one enemy could fire at a target hex from next turn, and how well.
struct TThreatCell {
  std::int32_t FromHex = -1;  // HexIndex of the firing hex, -1 none
  Byte Facing = 0;
  float Weight = 0;  // arc efficiency of that shot, 0 none
};

struct TThreatLayer {
  std::int32_t EnemyIdx = -1;
  std::array<TThreatCell, CellCount> Cells;
};

using TThreatLayers = std::vector<TThreatLayer>;

TThreatLayers BuildThreatLayers(const TSimState& AState, Byte ASide, bool AUseArcs);
// The same into the caller's buffer (kept between steps, so nothing is allocated).
void BuildThreatLayersInto(const TSimState& AState, Byte ASide, bool AUseArcs, TThreatLayers& AOut);
// Hull points the enemies of the layers could take off ship AUnit where it stands in AState.
int ThreatAt(const TSimState& AState, const TThreatLayers& ALayers, int AUnit, bool AFullSum);
int CrudeThreatAt(const TSimState& AState, const THexCoord& AHex, Byte ASide);
// Self-check of the arc table the threat layers read instead of computing every bearing:
// true when it agrees with InBowArc and FireZone for every firing hex and target on the board.
bool ArcTableMatchesBoard();
int TerrainDefenseAt(const TSimState& AState, const THexCoord& AHex);

// The value of playing AAction in AState (before the action) for the acting ship's side.
double ScoreAction(const TSimState& AState, const TGameAction& AAction,
                   const TAILevelProfile& AProfile, const TThreatLayers& ALayers,
                   const TAIDist& ADist, const TFleetPlan& APlan);

// The opponent's own generator: a 32-bit LCG, seeded lazily from the clock-seeded general
// generator. Result in 0..n-1, 0 for n <= 0.
int AIRandom(int n);
// Diagnostics hook: reading and setting the generator's state makes runs repeatable.
std::uint32_t AIRandomState();
void SetAIRandomState(std::uint32_t AState);

// "plavba", "otočení", "salva", "sudy", "čekat", "?".
const char* ActionKindName(TActionKind AKind);

struct TAITurn {
  TSimState State;  // after all the actions
  std::vector<TGameAction> Actions;
  // What the turn cost by the search's stopwatch, and the candidate actions it scored; CutShort
  // when the time budget ended it before every ship was done.
  std::int64_t ElapsedMs = 0;
  std::int64_t Scored = 0;
  bool CutShort = false;
};

struct TAIStep {
  bool Found = false;
  TSimState State;  // after the action, when found
  TGameAction Action;
};

// The whole turn of the active side, as a greedy sequence of best actions. Applying the
// actions one by one to AState gives the returned state; the turn is not ended.
// With the budget switch on and a TimeBudgetMs, the last quarter of the budget is played
// with threat layers without arcs, and the turn ends when the budget is spent: ships that
// have not acted by then stay as they are.
TAITurn PlanTurn(const TSimState& AState, const TAILevelProfile& AProfile);
// The same under the process-wide search lock; every search of the game goes through here.
TAITurn PlanTurnLocked(const TSimState& AState, const TAILevelProfile& AProfile);
TAIStep PlanStep(const TSimState& AState, const TAILevelProfile& AProfile);
TAIStep PickBestAction(const TSimState& AState, const TAILevelProfile& AProfile,
                       const TFleetPlan& APlan, const TAIDist& ADist);

// Module state shared by the whole process. The switches and the trace are for diagnostics;
// the game never changes them.
extern std::vector<std::string>* AITrace;  // attached: every step appends its lines
extern std::string LastPlanText;           // plan made at the start of the last turn
extern std::string LastScoreText;          // breakdown of the last score, with a trace only
extern bool AIFleetPlanner;                // off: an all-zero plan is used
extern bool AITimeBudget;                  // off: TimeBudgetMs is ignored
// The stopwatch of the time budget in milliseconds; diagnostics may replace the clock.
extern std::int64_t (*AIStopwatchMs)();
std::mutex& AISearchLock();

}  // namespace kel

/*
 * Plays a whole battle between two computer levels without a screen and returns the winner, final
 * state, summary, replay and per-side search times. Bonuses are applied to the starting state
 * first. A TBattleSession with two computer seats then runs on a pumped queue with a timing
 * runner, while a printer observer forwards its log.
 */
#include "battle/computer_battle.h"

#include <chrono>

#include "ai/ai.h"
#include "ai/profiles.h"
#include "battle/action_text.h"
#include "battle/battle_session.h"
#include "rules/format.h"
#include "rules/missions.h"

namespace kel {

namespace {

const char* SideName(Byte side) {
  return side == 1 ? "Královští" : "Piráti";
}

// The search runs at once, timed per side; its result comes back through the queue.
class TTimedRunner final : public IJobRunner {
 public:
  TTimedRunner(IUiQueue& AQueue, TAIVsAIResult& AResult) : FInline(AQueue), FResult(AResult) {}
  // The battle whose side to move is timed.
  const TBattleSession* Battle = nullptr;
  void Run(std::function<TAITurn()> AWork, std::function<void(TAITurn)> AOnDone) override {
    // The side is read from the battle when the search is requested. Until Battle is set, or
    // whenever side 1 is to move, the time goes to side 1.
    const int side = Battle && Battle->State().ActivePlayer == 2 ? 2 : 1;
    FInline.Run(
        [this, side, work = std::move(AWork)] {
          // Only the search itself is timed, in milliseconds; posting and applying its result are
          // not counted.
          const auto t0 = std::chrono::steady_clock::now();
          TAITurn t = work();
          FResult.TurnMs[side].push_back(
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                  .count());
          return t;
        },
        std::move(AOnDone));
  }

 private:
  TInlineJobRunner FInline;
  TAIVsAIResult& FResult;
};

// The battle log as the screen writes it: each computer action before it lands.
class TLogPrinter final : public IBattleObserver {
 public:
  explicit TLogPrinter(const std::function<void(const std::string&)>& ALog) : FLog(ALog) {}
  void ActionAccepted(const TSimState& ABefore, const TGameAction& AAction,
                      const TSimState&) override {
    // The state before the action is passed so the line describes the ship where it stood before
    // moving.
    FLog(ActionLogLine(ABefore, AAction));
  }
  void LogLine(const std::string& ALine) override { FLog(ALine); }

 private:
  // This is a reference to the caller's function, so it must outlive the printer, as the log
  // parameter of RunAIVsAI does.
  const std::function<void(const std::string&)>& FLog;
};

}  // namespace

TAIVsAIResult RunAIVsAI(const TAIVsAISetup& setup,
                        const std::function<void(const std::string&)>& log) {
  TAIVsAIResult res;
  TSimState st = setup.Start;
  const TAILevelProfile royalP = GetLevelProfile(setup.RoyalLevel);
  const TAILevelProfile pirateP = GetLevelProfile(setup.PirateLevel);
  const std::string royal = LevelShortName(royalP), pirate = LevelShortName(pirateP);

  // The header reports the pirate level as the AI level.
  log(Fmt("--- Nová hra: Mise %d (%s), AI úroveň %d, Vítr: %s ---", setup.MissionNumber,
          setup.MissionName, setup.PirateLevel, DirectionName(st.WindDir)));
  const struct {
    Byte Side;
    int Level;
  } captains[] = {{1, setup.RoyalCaptainBonus}, {2, setup.PirateCaptainBonus}};
  for (const auto& c : captains) {
    // An empty bonus text means nothing is logged for that side.
    const std::string r = ApplyCaptainBonus(st, c.Side, c.Level);
    if (!r.empty()) log(Fmt("Bonus kapitána úr. %d (%s): %s", c.Level, SideName(c.Side), r));
  }
  // The royal ship bonus depends on the setup flag; the pirate ship bonus is always applied.
  if (setup.RoyalShipBonus)
    if (const std::string r = ApplyAIShipBonus(st, 1, royalP); !r.empty()) log("Královští — " + r);
  if (const std::string r = ApplyAIShipBonus(st, 2, pirateP); !r.empty()) log("Piráti — " + r);
  log(Fmt("=== AI vs AI: %s (Královští) × %s (Piráti), mise %d (%s) ===", royal, pirate,
          setup.MissionNumber, setup.MissionName));

  TBattleSetup bs;
  bs.Start = std::move(st);
  bs.MissionId = setup.MissionId;
  bs.MissionName = setup.MissionName;
  bs.Seats[0] = {skComputer, setup.RoyalLevel, royalP, royal};
  bs.Seats[1] = {skComputer, setup.PirateLevel, pirateP, pirate};
  bs.ReplayMode = "aivsai";
  bs.MaxRounds = setup.MaxRounds;

  TPumpedUiQueue queue;
  TTimedRunner runner(queue, res);
  TBattleSession battle(queue, runner);
  // Set after the session exists and before Start and Begin request the first search.
  runner.Battle = &battle;
  TLogPrinter printer(log);
  battle.Subscribe(&printer);
  battle.Start(bs);
  battle.Begin();
  // A pump returning 0 also stops the loop. A battle stopped this way has no end, and the winner
  // stays 0.
  while (!battle.Over() && queue.Pump() > 0) {
  }

  const TSimState& fin = battle.State();
  const std::optional<TBattleEnd>& end = battle.End();
  const Byte w = end ? end->Winner : 0;
  res.Winner = w;
  res.Final = fin;
  res.Summary = end ? end->Summary : std::string();
  res.Replay = battle.Replay();
  TReplay& rec = res.Replay;
  rec.Royal = royal;
  rec.Pirate = pirate;
  rec.LocalSide = 1;
  // Winner 0, whether from the round cap or an unfinished battle, gets the draw title.
  if (w == 1 || w == 2) {
    rec.Title = "🏆 Vítěz: " + (w == 1 ? royal : pirate) + " (" + SideName(w) + ")";
    rec.Desc = res.Summary;
  } else {
    rec.Title = "⚖️ Remíza.";
    rec.Desc = "Bitevní střetnutí skončilo nerozhodně.";
  }
  return res;
}

}  // namespace kel

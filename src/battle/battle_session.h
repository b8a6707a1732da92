// One battle and everything that drives it, without a screen: the live state, the replay
// being recorded, who commands each side, the one road of an action, the end of a side's
// turn, the computer's turn searched off the UI thread, and the end of the battle handed
// back as a value. The window, the command line, networked battles, bots and the service's
// referee all play through it; observers see what happened and never change the battle.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "ai/profiles.h"
#include "battle/game_over.h"
#include "records/replay.h"
#include "rules/types.h"
#include "rules/ui_queue.h"

namespace kel {

// Who commands a side.
enum TSeatKind : Byte {
  skNobody = 0,    // nobody plays it: the battle is only watched or waits for a setup
  skCaptain = 1,   // the local captain on this screen
  skHotseat = 2,   // one of two captains sharing this screen
  skComputer = 3,  // the computer opponent of a level
  skRemote = 4,    // a peer whose actions arrive from elsewhere
};

struct TSeat {
  TSeatKind Kind = skNobody;
  int Level = 0;            // the computer's level 1..5 (skComputer)
  TAILevelProfile Profile;  // the computer's profile (skComputer)
  std::string Name;         // the captain's or peer's name
};

// Runs the computer's turn search off the UI thread; AOnDone(result) must come back on the
// UI thread (through the UI queue), or never when the runner was stopped.
class IJobRunner {
 public:
  virtual ~IJobRunner() = default;
  virtual void Run(std::function<TAITurn()> AWork, std::function<void(TAITurn)> AOnDone) = 0;
};

// Runs the search at once on the calling thread and posts the result through the queue:
// the command line and tests, which pump the queue themselves.
class TInlineJobRunner final : public IJobRunner {
 public:
  explicit TInlineJobRunner(IUiQueue& AQueue) : FQueue(AQueue) {}
  void Run(std::function<TAITurn()> AWork, std::function<void(TAITurn)> AOnDone) override;

 private:
  IUiQueue& FQueue;
};

struct TBattleSetup {
  TSimState Start;                // bonuses already applied
  std::int32_t MissionId = 0;     // for the replay
  std::string MissionName;        // for the replay
  TSeat Seats[2];                 // Royal fleet (side 1), Pirates (side 2)
  Byte LocalSide = 1;             // the side the screen speaks to
  bool Counts = false;            // the result goes into the local captain's record
  std::string ReplayMode = "ai";  // "ai", "aivsai", "hotseat", "wifi", "online"
  // After the Pirates' turn of this round the battle ends without a winner; 0 never.
  int MaxRounds = 0;
};

// How a battle ended, for the caller to show and record.
struct TBattleEnd {
  Byte Winner = 0;  // 0: the round cap or a stop without a winner
  TVictoryTiming Timing = vtImmediate;
  bool Spectator = false;  // nobody of this screen played it
  std::string Summary;     // the spectator's one line (BattleSummaryText)
  TEndOutcome Outcome;     // decision, log lines, status, the record (at most once a battle)
};

// What happened, for the board, the log, the command line's printer and tests.
class IBattleObserver {
 public:
  virtual ~IBattleObserver() = default;
  // An action passed the rules and landed; recorded in the replay.
  virtual void ActionAccepted(const TSimState& /*ABefore*/, const TGameAction& /*AAction*/,
                              const TSimState& /*AAfter*/) {}
  // A line for the battle log (without the time).
  virtual void LogLine(const std::string& /*ALine*/) {}
  // The computer of ASide starts searching its turn.
  virtual void ComputerThinking(Byte /*ASide*/) {}
  // ASide's turn is about to end; AState is the battle before EndTurn (what peers hash).
  virtual void TurnEnding(Byte /*ASide*/, const TSimState& /*AState*/) {}
  // ASide's turn was ended; AState is the battle after EndTurn (the next side moves).
  virtual void TurnEnded(Byte /*ASide*/, const TSimState& /*AState*/) {}
  // A captain's or a peer's side is to move now (the hotseat hands the device over).
  virtual void SideToMove(Byte /*ASide*/, const TSeat& /*ASeat*/) {}
  virtual void BattleOver(const TBattleEnd& /*AEnd*/) {}
};

// Shows an action of a side not played by hand on this screen before it lands; AApply
// must be called once when it is done (at once when nothing is shown).
using TPresenter = std::function<void(const TGameAction&, std::function<void()> AApply)>;
// Between two computer turns a screen may pause so the board can be seen; AGo starts the
// next turn (it does nothing once the battle was replaced).
using TTurnPause = std::function<void(std::function<void()> AGo)>;

class TBattleSession {
 public:
  TBattleSession(IUiQueue& AQueue, IJobRunner& AJobs);
  ~TBattleSession();
  TBattleSession(const TBattleSession&) = delete;
  TBattleSession& operator=(const TBattleSession&) = delete;

  // Replaces the battle (late work of the old one lands nowhere); nothing is played yet.
  void Start(const TBattleSetup& ASetup);
  // Asks whoever commands the side to move to play (the computer starts searching).
  void Begin();
  // Drops the battle: late work lands nowhere; the state stays for the screen.
  void Stop();

  const TSimState& State() const { return FState; }
  const TReplay& Replay() const { return FReplay; }
  TReplay& Replay() { return FReplay; }
  unsigned Generation() const { return FGen; }
  const TSeat& Seat(Byte ASide) const { return FSeats[ASide == 2 ? 1 : 0]; }
  Byte LocalSide() const { return FLocalSide; }
  bool Started() const { return FStarted; }
  bool Over() const { return FOver; }
  bool Thinking() const { return FThinking; }
  // The computer's actions are being played out (presented and applied one by one).
  bool Replaying() const { return FReplaying; }
  bool Counts() const { return FCounts; }
  bool AutoFinish() const { return FAutoFinish; }
  // Every side is the computer's and this is not the automatic finish: only watched.
  bool Spectator() const;
  const std::optional<TBattleEnd>& End() const { return FEnd; }

  void Subscribe(IBattleObserver* AObserver);
  void Unsubscribe(IBattleObserver* AObserver);
  void SetPresenter(TPresenter APresenter) { FPresenter = std::move(APresenter); }
  void SetTurnPause(TTurnPause APause) { FTurnPause = std::move(APause); }

  // The rules' refusal of AAction now, empty when legal. Also refused: an action of a side
  // that is not to move or not a hand-played seat of this screen, or after the end.
  std::string Refusal(const TGameAction& AAction) const;
  // The one road of an action played on this screen: checked, recorded, applied, then the
  // immediate victory check. A refusal comes back with its reason and changes nothing.
  std::string Play(const TGameAction& AAction);
  // The same for an action that arrived from a remote seat.
  std::string PlayRemote(const TGameAction& AAction);
  // The hand-played side to move ends its turn: the end-of-turn victory check, then
  // EndTurn, then whoever commands the next side is asked. False when it may not now.
  bool EndTurn();

  // Game-over checks of the battle as it stands; true when it ended now.
  bool CheckGameOver(TVictoryTiming ATiming);
  // The local captain gives up: true when the battle counted (the caller records a loss,
  // once); late work of the battle lands nowhere.
  bool Surrender();
  // The computer may sail the captain's ships home once the sea is clear (the objective is
  // not to sink everyone, the Pirates are gone, nobody has won yet, the captain's turn).
  bool AutoFinishDue() const;
  // Hands side 1 to the level-5 computer; the result still counts.
  void StartAutoFinish();
  // "Převzít flotilu": side 1 back to the local captain. A watched battle stops counting;
  // the automatic finish still counts. When the computer is busy the hand-over waits for
  // the end of its turn.
  void TakeOver();
  // Changes who commands a side (the networked battle, tests).
  void SetSeat(Byte ASide, const TSeat& ASeat);
  // The local side (a hotseat's side to move; a networked battle's own side).
  void SetLocalSide(Byte ASide) { FLocalSide = ASide; }
  // A battle set up or changed by hand between moves (a screen's setup, the ship lab, tests)
  // goes on from AState; seats, replay and generation stay. Ignored while the computer
  // plays its turn.
  void Adopt(const TSimState& AState);
  // Whether the result still goes into the captain's record; never again once decided.
  void SetCounts(bool ACounts) { FCounts = ACounts && !FOver; }

  // A recorded battle watched on this screen: the battle goes on from AState (a half-turn's
  // recorded start), nobody commands either side, nothing is recorded or decided here.
  void Watch(const TSimState& AState);
  bool Watching() const { return FWatching; }
  // The rules' refusal of a recorded action, empty when it may land.
  std::string WatchRefusal(const TGameAction& AAction) const;
  // A recorded action lands when the rules allow it (observers see it); else the reason.
  std::string PlayWatched(const TGameAction& AAction);

 private:
  void Apply(const TGameAction& AAction);
  void EndSideTurn();
  void AskToMove();
  bool ComputerOnly() const;
  void RunComputerTurn();
  void PlayNextComputerAction();
  void FinishComputerTurn();
  bool Decide(Byte AWinner, TVictoryTiming ATiming);
  void Log(const std::string& ALine);
  bool HandPlayed(Byte ASide) const;

  IUiQueue& FQueue;
  IJobRunner& FJobs;
  TLifeToken FLife;
  std::vector<IBattleObserver*> FObservers;
  TPresenter FPresenter;
  TTurnPause FTurnPause;

  TSimState FState;
  TReplay FReplay;
  TSeat FSeats[2];
  Byte FLocalSide = 1;
  unsigned FGen = 0;
  bool FStarted = false;
  bool FOver = false;
  bool FCounts = false;
  bool FAutoFinish = false;
  bool FThinking = false;
  bool FReplaying = false;
  bool FTakeOverPending = false;
  bool FWatching = false;
  int FMaxRounds = 0;
  std::optional<TBattleEnd> FEnd;
  TSimState FPendingState;
  std::vector<TGameAction> FPendingActions;
  size_t FPendingIdx = 0;
};

}  // namespace kel

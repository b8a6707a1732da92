/*
 * Drives one battle. Every action passes a refusal check, is recorded in the replay, is applied
 * with ApplyAction and shown to observers, and then the victory check runs. Ending a side's turn
 * goes through EndSideTurn to AskToMove, which either hands the side to its captain or peer
 * through observers or starts RunComputerTurn. The search result comes back through the job
 * runner, is played one action per UI-queue pass and is closed by FinishComputerTurn. Each
 * deferred callback captures the generation FGen and a life watch, so it does nothing after Stop,
 * Start or destruction.
 */
#include "battle/battle_session.h"

#include <algorithm>

#include "battle/action_text.h"
#include "records/state_hash.h"
#include "rules/actions.h"
#include "rules/format.h"

namespace kel {

// The work runs synchronously here, but AOnDone is posted, so it runs on a later queue pump, after
// Run and its caller have returned.
void TInlineJobRunner::Run(std::function<TAITurn()> AWork, std::function<void(TAITurn)> AOnDone) {
  TAITurn turn = AWork();
  FQueue.Post([t = std::move(turn), done = std::move(AOnDone)]() mutable { done(std::move(t)); });
}

TBattleSession::TBattleSession(IUiQueue& AQueue, IJobRunner& AJobs)
    : FQueue(AQueue), FJobs(AJobs) {}

TBattleSession::~TBattleSession() {
  // Revoking the life token makes closures still queued with this pointer skip their body.
  FLife.Revoke();
}

void TBattleSession::Start(const TBattleSetup& ASetup) {
  // Stop comes first, so the previous battle's pending work is invalidated before the new state
  // and seats are installed.
  Stop();
  FState = ASetup.Start;
  FSeats[0] = ASetup.Seats[0];
  FSeats[1] = ASetup.Seats[1];
  FLocalSide = ASetup.LocalSide;
  FCounts = ASetup.Counts;
  FMaxRounds = ASetup.MaxRounds;
  FStarted = true;
  FOver = false;
  FWatching = false;
  FAutoFinish = false;
  FTakeOverPending = false;
  FEnd.reset();
  FReplay.Clear();
  FReplay.AppVersion = std::string(kAppVersion);
  FReplay.Mode = ASetup.ReplayMode;
  FReplay.MissionId = ASetup.MissionId;
  FReplay.MissionName = ASetup.MissionName;
  FReplay.LocalSide = ASetup.LocalSide;
  FReplay.Created = TLocalDateTime::Now();
}

void TBattleSession::Stop() {
  // Whatever the old battle still has running (a search, a paced action) lands nowhere.
  ++FGen;
  FLife.Renew();
  FThinking = false;
  FReplaying = false;
  FPendingActions.clear();
  FPendingIdx = 0;
}

bool TBattleSession::Spectator() const {
  return ComputerOnly() && !FAutoFinish;
}

void TBattleSession::Subscribe(IBattleObserver* AObserver) {
  // Null pointers and observers already subscribed are ignored, so each observer gets each event
  // once.
  if (AObserver && std::find(FObservers.begin(), FObservers.end(), AObserver) == FObservers.end())
    FObservers.push_back(AObserver);
}

void TBattleSession::Unsubscribe(IBattleObserver* AObserver) {
  FObservers.erase(std::remove(FObservers.begin(), FObservers.end(), AObserver), FObservers.end());
}

void TBattleSession::Log(const std::string& ALine) {
  for (IBattleObserver* o : FObservers) o->LogLine(ALine);
}

bool TBattleSession::HandPlayed(Byte ASide) const {
  const TSeatKind k = Seat(ASide).Kind;
  return k == skCaptain || k == skHotseat;
}

std::string TBattleSession::Refusal(const TGameAction& AAction) const {
  if (!FStarted) return "bitva neběží";
  if (FWatching) return "záznam se jen přehrává";
  if (FOver) return "bitva skončila";
  // These checks come before the rules, so a busy or finished battle reports its own reason rather
  // than a rules reason.
  if (FThinking || FReplaying) return "soupeř je na tahu";
  std::string reason;
  if (!IsLegalAction(FState, AAction, reason)) return reason;
  // The rules know whose ship it is; the session knows who may move it from here.
  if (!HandPlayed(FState.ActivePlayer)) return "soupeř je na tahu";
  return {};
}

std::string TBattleSession::Play(const TGameAction& AAction) {
  std::string reason = Refusal(AAction);
  if (!reason.empty()) return reason;
  Apply(AAction);
  CheckGameOver(vtImmediate);
  return {};
}

std::string TBattleSession::PlayRemote(const TGameAction& AAction) {
  if (!FStarted) return "bitva neběží";
  if (FWatching) return "záznam se jen přehrává";
  if (FOver) return "bitva skončila";
  // Only an action for a side seated as skRemote is taken here; hand-played sides go through Play.
  if (Seat(FState.ActivePlayer).Kind != skRemote) return "soupeř není na tahu";
  std::string reason;
  if (!IsLegalAction(FState, AAction, reason)) return reason;
  Apply(AAction);
  CheckGameOver(vtImmediate);
  return {};
}

void TBattleSession::Apply(const TGameAction& AAction) {
  // The replay records the action together with the state before it. The old state is then moved
  // into before, so observers get both ends of the change.
  FReplay.AddAction(FState, AAction);
  TSimState before = std::move(FState);
  FState = ApplyAction(before, AAction);
  for (IBattleObserver* o : FObservers) o->ActionAccepted(before, AAction, FState);
}

bool TBattleSession::EndTurn() {
  if (!FStarted || FOver || FThinking || FReplaying) return false;
  // Remote seats may end their turn here too. A computer seat is refused, because its turn ends
  // through FinishComputerTurn.
  if (!HandPlayed(FState.ActivePlayer) && Seat(FState.ActivePlayer).Kind != skRemote) return false;
  Log(Fmt("--- Hráč ukončil tah %d (Vítr: %s) ---", FState.TurnNumber,
          DirectionName(FState.WindDir)));
  // When the end-of-turn check decides the battle, the turn is not ended and nobody is asked to
  // move.
  if (CheckGameOver(vtEndOfTurn)) return true;
  EndSideTurn();
  return true;
}

void TBattleSession::EndSideTurn() {
  const Byte side = FState.ActivePlayer;
  // This is read before FState.EndTurn, which changes ActivePlayer. TurnEnding sees the state
  // before EndTurn and TurnEnded the state after it.
  const bool computerEnded = Seat(side).Kind == skComputer;
  for (IBattleObserver* o : FObservers) o->TurnEnding(side, FState);
  FState.EndTurn();
  for (IBattleObserver* o : FObservers) o->TurnEnded(side, FState);
  // Two computer turns in a row may be separated by the screen's pause. Its go callback is ignored
  // once the generation or life has moved on.
  if (computerEnded && Seat(FState.ActivePlayer).Kind == skComputer && FTurnPause) {
    const unsigned gen = FGen;
    TLifeWatch watch = FLife.Watch();
    FTurnPause([this, gen, watch] {
      if (watch.Alive() && gen == FGen) AskToMove();
    });
    return;
  }
  AskToMove();
}

bool TBattleSession::ComputerOnly() const {
  return FSeats[0].Kind == skComputer && FSeats[1].Kind == skComputer;
}

void TBattleSession::Begin() {
  if (!FStarted || FOver) return;
  AskToMove();
}

void TBattleSession::AskToMove() {
  if (FOver || FThinking) return;
  const Byte side = FState.ActivePlayer;
  const TSeat& seat = Seat(side);
  if (seat.Kind == skComputer) {
    // A battle the computer plays alone may be won before its next turn.
    if (ComputerOnly() && CheckGameOver(vtImmediate)) return;
    RunComputerTurn();
    return;
  }
  // A hotseat side becomes the local side, so the screen speaks to whichever captain holds the
  // device.
  if (seat.Kind == skHotseat) FLocalSide = side;
  for (IBattleObserver* o : FObservers) o->SideToMove(side, seat);
}

void TBattleSession::RunComputerTurn() {
  FThinking = true;
  const Byte side = FState.ActivePlayer;
  for (IBattleObserver* o : FObservers) o->ComputerThinking(side);
  // The search works on copies; its result is taken only by the battle that asked for it.
  const unsigned gen = FGen;
  TLifeWatch watch = FLife.Watch();
  // The state and profile are copied into the work, so the search does not share FState with the
  // session.
  FJobs.Run(
      [state = FState, profile = Seat(side).Profile] { return PlanTurnLocked(state, profile); },
      [this, gen, watch](TAITurn ATurn) {
        if (!watch.Alive() || gen != FGen) return;
        FPendingState = std::move(ATurn.State);
        FPendingActions = std::move(ATurn.Actions);
        FPendingIdx = 0;
        FReplaying = true;
        PlayNextComputerAction();
      });
}

void TBattleSession::PlayNextComputerAction() {
  if (FPendingIdx >= FPendingActions.size()) {
    FinishComputerTurn();
    return;
  }
  // The index advances before the action is presented, so the next pass through the queue takes
  // the following action.
  const TGameAction a = FPendingActions[FPendingIdx++];
  const unsigned gen = FGen;
  TLifeWatch watch = FLife.Watch();
  // One action per pass of the UI loop: a screen repaints between them.
  auto next = [this, gen, watch] {
    FQueue.Post([this, gen, watch] {
      if (watch.Alive() && gen == FGen) PlayNextComputerAction();
    });
  };
  // An action naming a unit outside the current state is skipped without being applied.
  if (a.UnitIndex < 0 || a.UnitIndex >= static_cast<int>(FState.Units.size())) {
    next();
    return;
  }
  auto apply = [this, a, gen, watch, next] {
    // This is checked again because a presenter may call apply later, after Stop or a new Start.
    if (!watch.Alive() || gen != FGen) return;
    std::string why;
    if (!IsLegalAction(FState, a, why)) {
      // Never expected of the search; the battle keeps what the rules allowed.
      Log("Akce počítače odmítnuta: " + why);
      // Truncating the list at the index already past this action makes the next pass finish the
      // turn. FinishComputerTurn then keeps the current state instead of the search's.
      FPendingState = FState;
      FPendingActions.resize(FPendingIdx);
    } else {
      Apply(a);
    }
    next();
  };
  if (FPresenter)
    FPresenter(a, apply);
  else
    apply();
}

void TBattleSession::FinishComputerTurn() {
  FThinking = false;
  FReplaying = false;
  // The search's own final state replaces the replayed one; they are the same state.
  FState = std::move(FPendingState);
  FPendingActions.clear();
  const Byte side = FState.ActivePlayer;
  Log(Fmt(side == 1 ? "--- Tah Královské flotily dokončen. (Vítr: %s) ---"
                    : "--- Tah Pirátské flotily dokončen. (Vítr: %s) ---",
          DirectionName(FState.WindDir)));
  // The immediate victory check runs first, then the end-of-turn conditions; if either ends the
  // battle, nothing more happens here.
  if (CheckGameOver(vtImmediate) || CheckGameOver(vtEndOfTurn)) return;
  // The round cap applies only after side 2's turn. With MaxRounds 10, side 2 finishing at
  // TurnNumber 10 ends the battle with winner 0.
  if (FMaxRounds > 0 && side == 2 && FState.TurnNumber >= FMaxRounds) {
    Decide(0, vtEndOfTurn);
    return;
  }
  // A take-over asked for during the search is applied here, before the next side is asked, so
  // side 1 returns to the captain.
  if (FTakeOverPending) {
    FTakeOverPending = false;
    FSeats[0].Kind = skCaptain;
  }
  EndSideTurn();
}

bool TBattleSession::CheckGameOver(TVictoryTiming ATiming) {
  if (!FStarted || FOver) return false;
  const Byte w = FState.CheckVictory(ATiming);
  if (w == 0) return false;
  return Decide(w, ATiming);
}

bool TBattleSession::Decide(Byte AWinner, TVictoryTiming ATiming) {
  // FOver stops a second decision, so observers get BattleOver at most once per battle.
  if (FOver) return false;
  FOver = true;
  TBattleEnd end;
  end.Winner = AWinner;
  end.Timing = ATiming;
  end.Spectator = Spectator();
  TEndInput in;
  in.Winner = AWinner;
  in.Spectator = end.Spectator;
  in.Hotseat = FSeats[0].Kind == skHotseat && FSeats[1].Kind == skHotseat;
  in.LocalSide = FLocalSide;
  in.Counts = FCounts;
  if (end.Spectator) {
    end.Summary = BattleSummaryText(FState, AWinner, FSeats[0].Profile, FSeats[1].Profile);
    in.Summary = end.Summary;
    if (AWinner == 1 || AWinner == 2) in.WinnerLabel = SummaryLabel(Seat(AWinner).Profile, AWinner);
  }
  if (AWinner == 1 || AWinner == 2) in.HotseatWinner = Seat(AWinner).Name;
  end.Outcome = DecideGameOver(in);
  // Exactly one result per battle.
  FCounts = false;
  FReplay.FinalHash = StateHash(FState);
  FEnd = end;
  for (const std::string& l : end.Outcome.Log) Log(l);
  for (IBattleObserver* o : FObservers) o->BattleOver(end);
  return true;
}

bool TBattleSession::Surrender() {
  if (!FStarted) return false;
  // This is read before FCounts is cleared. A battle already over or not counting returns false,
  // so a loss is recorded at most once.
  const bool counted = FCounts && !FOver;
  FCounts = false;
  Stop();
  // FOver is set directly, without Decide, so no TBattleEnd is stored and BattleOver is not sent.
  FOver = true;
  return counted;
}

bool TBattleSession::AutoFinishDue() const {
  if (!FStarted || FOver || FAutoFinish || FThinking || FReplaying) return false;
  // Due only when the local captain commands side 1 and it is side 1's turn.
  if (FLocalSide != 1 || FState.ActivePlayer != 1 || Seat(1).Kind != skCaptain) return false;
  return FState.Objective.Kind != vkDestroyAll && FState.CountAlive(2) == 0 &&
         FState.CheckVictory(vtImmediate) == 0;
}

void TBattleSession::StartAutoFinish() {
  FAutoFinish = true;
  // Seat 0 is side 1. FCounts is left as it is, and nothing here asks the side to move.
  FSeats[0].Kind = skComputer;
  FSeats[0].Level = 5;
  FSeats[0].Profile = GetLevelProfile(5);
}

void TBattleSession::TakeOver() {
  if (FSeats[0].Kind != skComputer) return;
  // A watched battle taken over is no longer a fair record; the automatic finish still is.
  if (!FAutoFinish) FCounts = false;
  // While the computer plays its turn, the hand-over is deferred to FinishComputerTurn.
  if (FThinking || FReplaying) {
    FTakeOverPending = true;
    return;
  }
  FSeats[0].Kind = skCaptain;
  // Side 1 is asked at once only when it is to move; otherwise AskToMove reaches it at its next
  // turn.
  if (!FOver && FState.ActivePlayer == 1) AskToMove();
}

void TBattleSession::Adopt(const TSimState& AState) {
  // The call is ignored while a computer turn is pending, because FinishComputerTurn replaces
  // FState with the search's state.
  if (FThinking || FReplaying) return;
  FState = AState;
}

void TBattleSession::Watch(const TSimState& AState) {
  Stop();
  FState = AState;
  FSeats[0] = TSeat{};
  FSeats[1] = TSeat{};
  FLocalSide = 1;
  FCounts = false;
  FStarted = true;
  FOver = false;
  FWatching = true;
  FAutoFinish = false;
  FTakeOverPending = false;
  FEnd.reset();
  // The record being watched is the viewer's; this battle records nothing.
  FReplay.Clear();
}

std::string TBattleSession::WatchRefusal(const TGameAction& AAction) const {
  if (!FWatching) return "záznam se nepřehrává";
  std::string reason;
  if (!IsLegalAction(FState, AAction, reason))
    return reason.empty() ? "akce není dovolena" : reason;
  return {};
}

std::string TBattleSession::PlayWatched(const TGameAction& AAction) {
  std::string reason = WatchRefusal(AAction);
  if (!reason.empty()) return reason;
  // Unlike Apply, nothing goes into the replay and no victory check runs.
  TSimState before = std::move(FState);
  FState = ApplyAction(before, AAction);
  for (IBattleObserver* o : FObservers) o->ActionAccepted(before, AAction, FState);
  return {};
}

void TBattleSession::SetSeat(Byte ASide, const TSeat& ASeat) {
  // Any side other than 2 maps to slot 0, the same mapping that Seat uses.
  FSeats[ASide == 2 ? 1 : 0] = ASeat;
}

}  // namespace kel

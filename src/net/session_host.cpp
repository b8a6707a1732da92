/*
 * Connects a TBattleSession to the networked-battle controller in both directions. The
 * controller's INetBattleHost calls start the session with a remote seat, show and apply peer
 * actions, end turns, and pass info, emotes and log lines to the optional screen hooks. The
 * session's observer events send own-side actions, own turn ends and the winner to the attached
 * TNetBattle. FShowing marks a peer action being shown. A life token guards every closure posted
 * to the owner's queue, so closures that arrive after destruction do nothing.
 */
#include "net/session_host.h"

#include "rules/format.h"
#include "rules/missions.h"

namespace kel {

TSessionNetHost::TSessionNetHost(TBattleSession& ASession, IUiQueue& AQueue)
    : FSession(ASession), FQueue(AQueue) {
  FSession.Subscribe(this);
}

TSessionNetHost::~TSessionNetHost() {
  // Revoking first makes any done or pump closure still queued return without touching this
  // object.
  FLife.Revoke();
  FSession.Unsubscribe(this);
}

// Peer actions wait while one is being shown, while the computer searches, while a replay runs and
// while the screen hook says no; a missing hook counts as yes.
bool TSessionNetHost::NetCanPlayRemote() const {
  return !FShowing && !FSession.Thinking() && !FSession.Replaying() &&
         (!CanPlayRemote || CanPlayRemote());
}

void TSessionNetHost::NetAfterRemoteAction() {
  if (OnAfterRemoteAction) OnAfterRemoteAction();
}

void TSessionNetHost::NetLocalTurnStarted() {
  if (OnLocalTurnStarted) OnLocalTurnStarted();
}

void TSessionNetHost::NetQueueDrained() {
  if (OnQueueDrained) OnQueueDrained();
}

void TSessionNetHost::NetStartBattle(const TNetStartInfo& AInfo) {
  const TMissionDef mission = GetMission(AInfo.MissionId);
  TSimState st = CreateBattleState(mission);
  if (AInfo.Bonuses) {
    ApplyCaptainBonus(st, 1, AInfo.RoyalLvl);
    ApplyCaptainBonus(st, 2, AInfo.PirateLvl);
    NetLog(Fmt("Síť: bonusy kapitánů zapnuty (Královští úroveň %d, Piráti úroveň %d)",
               AInfo.RoyalLvl, AInfo.PirateLvl));
  }
  FLocalOwner = AInfo.LocalOwner;
  TBattleSetup bs;
  bs.Start = std::move(st);
  bs.MissionId = AInfo.MissionId;
  bs.MissionName = MissionName(mission);
  // Seat index 0 holds side 1, so side 2 maps to index 1 and any other owner to index 0; the peer
  // takes the other index. Example: LocalOwner 2 gives local 1, so the remote seat is 0.
  const int local = FLocalOwner == 2 ? 1 : 0;
  bs.Seats[local] = LocalSeat;
  bs.Seats[1 - local] = TSeat{skRemote, 0, {}, AInfo.OppName};
  bs.LocalSide = FLocalOwner;
  bs.Counts = Counts;
  bs.ReplayMode = "wifi";
  // OnStarted runs between Start and Begin, so a screen can attach itself before the first turn
  // begins.
  FSession.Start(bs);
  if (OnStarted) OnStarted(AInfo);
  FSession.Begin();
}

void TSessionNetHost::NetPlayRemote(const TGameAction& AAction, std::function<void()> AOnDone) {
  FShowing = true;
  // The wrapper clears FShowing before calling AOnDone, so the controller's next NetCanPlayRemote
  // check can pass; if the host is gone, the callback is dropped.
  auto done = [this, watch = FLife.Watch(), fn = std::move(AOnDone)] {
    if (!watch.Alive()) return;
    FShowing = false;
    fn();
  };
  if (Presenter) {
    Presenter(AAction, std::move(done));
    return;
  }
  // Without a presenter, the action lands on a later pass of the queue, never inside this call.
  FQueue.Post(std::move(done));
}

std::string TSessionNetHost::NetApplyRemote(const TGameAction& AAction) {
  return FSession.PlayRemote(AAction);
}

void TSessionNetHost::NetRemoteTurnEnded() {
  // End-of-turn win conditions are checked after the peer's turn and before the screen hook runs.
  FSession.CheckGameOver(vtEndOfTurn);
  if (OnRemoteTurnEnded) OnRemoteTurnEnded();
}

void TSessionNetHost::NetEndTurn() {
  FSession.EndTurn();
}

void TSessionNetHost::NetInfoChanged(const TTransportInfo& AInfo) {
  // A voided game is over for both: late work of the battle lands nowhere.
  if (AInfo.Status == gsVoid && FSession.Started() && !FSession.Over()) FSession.Stop();
  if (OnInfo) OnInfo(AInfo);
}

void TSessionNetHost::NetOpponentEmote(int ACode) {
  if (OnEmote) OnEmote(ACode);
}

void TSessionNetHost::NetLog(const std::string& ALine) {
  if (OnLog) OnLog(ALine);
}

void TSessionNetHost::ActionAccepted(const TSimState& ABefore, const TGameAction& AAction,
                                     const TSimState& AAfter) {
  // Nothing is sent without a controller, and a unit index outside the before-state's units is
  // ignored.
  if (!FNet || AAction.UnitIndex < 0 || AAction.UnitIndex >= static_cast<int>(ABefore.Units.size()))
    return;
  if (ABefore.Units[AAction.UnitIndex].Owner != FLocalOwner) return;
  FNet->LocalAction(AAction);
  // The peer's copy checks for an immediate win after every action it receives, so the
  // computer's turn here ends at the same action (a lone computer battle checks only at the
  // end of the turn).
  if ((FSession.Thinking() || FSession.Replaying()) && AAfter.CheckVictory(vtImmediate) != 0) {
    FSession.CheckGameOver(vtImmediate);
    FSession.Stop();
  }
}

void TSessionNetHost::TurnEnding(Byte ASide, const TSimState&) {
  // Only own turn ends go out; the peer's turn end came from the network.
  if (FNet && ASide == FLocalOwner) FNet->LocalEndTurn();
}

void TSessionNetHost::TurnEnded(Byte, const TSimState&) {
  // Posting instead of pumping inline lets the turn end finish before queued peer work resumes.
  PostPump();
}

void TSessionNetHost::BattleOver(const TBattleEnd& AEnd) {
  // Only a winner of 1 or 2 is reported; any other value sends nothing.
  if (FNet && (AEnd.Winner == 1 || AEnd.Winner == 2)) FNet->ReportResult(AEnd.Winner);
}

void TSessionNetHost::PostPump() {
  // Peer work that waited for the computer's turn goes on once the session is idle.
  FQueue.Post([this, watch = FLife.Watch()] {
    if (watch.Alive() && FNet) FNet->Pump();
  });
}

}  // namespace kel

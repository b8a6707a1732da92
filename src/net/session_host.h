// The battle session as the networked battle's host: the peer is a seat of kind skRemote
// whose actions land through TBattleSession::PlayRemote, so the rules check every one.
// Own actions, own turn ends and the session's result go to the controller as the session
// reports them; the computer may command the own fleet (command line, tests) or a captain
// plays it by hand (the window).
//
// Own actions (TBattleSession::Play or the computer), own turn ends (TBattleSession::EndTurn)
// and the session's result reach the controller through the session's events: a screen
// only plays through the session.
//
// Threads: the owner's thread; the queue is the owner's (the window's Qt queue, the
// command line's pumped queue).
#pragma once

#include <functional>
#include <string>

#include "battle/battle_session.h"
#include "net/net_battle.h"

namespace kel {

class TSessionNetHost final : public INetBattleHost, public IBattleObserver {
 public:
  TSessionNetHost(TBattleSession& ASession, IUiQueue& AQueue);
  ~TSessionNetHost() override;
  TSessionNetHost(const TSessionNetHost&) = delete;
  TSessionNetHost& operator=(const TSessionNetHost&) = delete;

  // The controller fed with own actions, turn ends and the result (null: none).
  void Attach(TNetBattle* ANet) { FNet = ANet; }

  // Who commands this player's fleet once the battle starts (Name is ignored for the
  // computer). The peer's fleet is always skRemote.
  TSeat LocalSeat{skCaptain, 0, {}, {}};
  // Whether the result goes into the local captain's record.
  bool Counts = false;
  // Shows the peer's action before it lands (the window's animation); AApply must be called
  // once. Without one the action lands at the next pass of the queue.
  TPresenter Presenter;
  // Hooks of a screen; all optional. CanPlayRemote: false while an animation runs or a
  // dialog is open (queued peer work then waits for TNetBattle::Pump).
  std::function<bool()> CanPlayRemote;
  // After the session was started for the networked battle (seats set, nothing played yet).
  std::function<void(const TNetStartInfo&)> OnStarted;
  std::function<void()> OnAfterRemoteAction;
  std::function<void()> OnRemoteTurnEnded;
  std::function<void()> OnLocalTurnStarted;
  std::function<void()> OnQueueDrained;
  std::function<void(const TTransportInfo&)> OnInfo;
  std::function<void(const std::string&)> OnLog;
  std::function<void(int)> OnEmote;

  // INetBattleHost
  TSimState NetGetState() const override { return FSession.State(); }
  bool NetIsGameOver() const override { return FSession.Over(); }
  bool NetCanPlayRemote() const override;
  void NetStartBattle(const TNetStartInfo& AInfo) override;
  void NetPlayRemote(const TGameAction& AAction, std::function<void()> AOnDone) override;
  std::string NetApplyRemote(const TGameAction& AAction) override;
  void NetAfterRemoteAction() override;
  void NetRemoteTurnEnded() override;
  void NetEndTurn() override;
  void NetOwnTurnExpired() override {}
  void NetLocalTurnStarted() override;
  void NetQueueDrained() override;
  void NetInfoChanged(const TTransportInfo& AInfo) override;
  void NetOpponentEmote(int ACode) override;
  void NetLog(const std::string& ALine) override;

  // IBattleObserver
  void ActionAccepted(const TSimState& ABefore, const TGameAction& AAction,
                      const TSimState& AAfter) override;
  void TurnEnding(Byte ASide, const TSimState& AState) override;
  void TurnEnded(Byte ASide, const TSimState& AState) override;
  void BattleOver(const TBattleEnd& AEnd) override;

 private:
  void PostPump();

  TBattleSession& FSession;
  IUiQueue& FQueue;
  TLifeToken FLife;
  TNetBattle* FNet = nullptr;
  Byte FLocalOwner = 0;
  bool FShowing = false;
};

}  // namespace kel

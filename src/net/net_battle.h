// One battle kept in step across a transport. Each copy of the game runs the whole rules
// engine: own actions land at once and are sent; the peer's actions are queued, checked by
// the rules, shown and only then applied. Every end of a half-turn carries the sender's
// state hash, which the receiver compares with its own. An illegal action or a different
// hash voids the game; the result is reported by both sides and must agree.
//
// Threads: the owner's thread only (the window's UI thread, the command line's loop);
// the transport delivers its callbacks there.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "net/transport.h"
#include "rules/types.h"
#include "rules/ui_queue.h"

namespace kel {

// The host's battle setup.
struct TNetSetup {
  std::int32_t MissionId = 0;  // built-in mission 0..5
  bool Bonuses = false;        // captain-level bonuses for both fleets
  std::int32_t HostLvl = 0;
  std::int32_t HostAvatar = 0;
  Byte HostOwner = 1;      // the fleet the host commands
  std::int32_t Rules = 0;  // the host's rules fingerprint
  std::string MapHash;     // the host's mission fingerprint of MissionId
  std::string AppVersion;
  std::int32_t HostCol = 0;  // RGB of the host's flag colour; written only when positive
};

// A player's side description.
struct TNetSideInfo {
  std::int32_t Lvl = 0;
  std::int32_t Avatar = 0;
  std::int32_t Rules = 0;
  std::string Name;  // the peer's own words: show through SafePeerName
  std::string App;
  std::int32_t Col = 0;
};

struct TNetStartInfo {
  std::int32_t MissionId = 0;
  bool Bonuses = false;
  std::int32_t HostLvl = 0, GuestLvl = 0, RoyalLvl = 0, PirateLvl = 0;
  Byte LocalOwner = 1;  // the fleet this player commands
  std::string OppName;
  std::int32_t OppAvatar = 0;
  bool IsHost = false;
  std::int32_t OppCol = 0;
};

struct TNetQueued {
  bool IsEnd = false;
  std::int32_t Turn = 0;
  std::int64_t Hash = -1;
  int Flags = 0;
  int GameResult = 0;
  TGameAction Act;
};

Json SetupToJson(const TNetSetup& ASetup);
// False without "mission" in 0..5; other keys are optional.
bool SetupFromJson(const Json& AValue, TNetSetup& ASetup);
Json SideToJson(const TNetSideInfo& ASide);
TNetSideInfo SideFromJson(const Json& AValue);

// Compatibility fingerprints both copies compare before a battle.
std::int32_t RulesFingerprint();
std::string MissionFingerprint(const TMissionDef& AMission);
// Of the six built-in missions, with the version suffix when AVersion is set.
std::string MissionSetFingerprint(const std::string& AVersion);

// What the networked battle needs of the battle it keeps in step (the battle session
// through TSessionNetHost, or a screen). Every call comes on the owner's thread.
class INetBattleHost {
 public:
  virtual ~INetBattleHost() = default;
  virtual TSimState NetGetState() const = 0;
  virtual bool NetIsGameOver() const = 0;
  // False while an action is being shown or a dialog is open; queued work waits for Pump.
  virtual bool NetCanPlayRemote() const = 0;
  // Builds the mission's battle (captain bonuses when Bonuses is set) for LocalOwner.
  virtual void NetStartBattle(const TNetStartInfo& AInfo) = 0;
  // Shows the peer's action without changing the battle, then calls AOnDone once.
  virtual void NetPlayRemote(const TGameAction& AAction, std::function<void()> AOnDone) = 0;
  // Applies the peer's action through the rules; the refusal, empty when it landed.
  virtual std::string NetApplyRemote(const TGameAction& AAction) = 0;
  // The battle changed by the peer (immediate victory check, refresh).
  virtual void NetAfterRemoteAction() = 0;
  // The peer ended its half-turn (end-of-turn victory check).
  virtual void NetRemoteTurnEnded() = 0;
  // Ends the side to move's turn on the battle (the peer's, or this player's expired one).
  virtual void NetEndTurn() = 0;
  virtual void NetOwnTurnExpired() = 0;
  // This player's half-turn begins (the battle has already been advanced).
  virtual void NetLocalTurnStarted() = 0;
  virtual void NetQueueDrained() = 0;
  virtual void NetInfoChanged(const TTransportInfo& AInfo) = 0;
  virtual void NetOpponentEmote(int ACode) = 0;
  virtual void NetLog(const std::string& ALine) = 0;
};

class TNetBattle {
 public:
  // Installs its handlers on the transport; the destructor removes them. Neither the host
  // nor the transport is owned; both must outlive the controller.
  TNetBattle(INetBattleHost& AHost, IGameTransport& ATransport);
  ~TNetBattle();
  TNetBattle(const TNetBattle&) = delete;
  TNetBattle& operator=(const TNetBattle&) = delete;

  bool HostGame(const TNetSetup& ASetup, const TNetSideInfo& AMe, std::int32_t ATurnSeconds,
                std::string& ACode, const std::string& AInvite = {});
  bool QuickMatch(const TNetSetup& ASetup, const TNetSideInfo& AMe, std::int32_t ATurnSeconds);
  bool JoinGame(const std::string& ACode, const TNetSideInfo& AMe);
  // Own side as a guest that joined the transport by other means (a direct address).
  void BecomeGuest(const TNetSideInfo& AMe);

  // An own action that already landed on the host's battle: sent to the peer.
  void LocalAction(const TGameAction& AAction);
  // This player's half-turn ends: the hash of the battle as it stands now goes out. The host
  // ends the turn on its battle itself.
  void LocalEndTurn();
  bool CatchUpOwnExpired();
  // Once per game; AWinnerOwner is 1 or 2 as the local rules decided.
  void ReportResult(Byte AWinnerOwner);
  void SendEmote(int ACode);
  void Leave(const std::string& AReason);
  void Pump();

  bool Busy() const { return FBusy; }
  size_t QueueLength() const { return FQueue.size(); }
  Byte SideOfOwner(Byte AOwner) const { return AOwner == FSetup.HostOwner ? 1 : 2; }
  Byte OwnerOfSide(Byte ASide) const {
    return ASide == 1 ? FSetup.HostOwner : static_cast<Byte>(FSetup.HostOwner == 1 ? 2 : 1);
  }
  bool Active() const { return FActive; }
  bool Waiting() const { return FWaiting; }
  bool IsHost() const { return FIsHost; }
  Byte MySide() const { return FMySide; }
  Byte LocalOwner() const { return FLocalOwner; }
  Byte SideToMove() const { return FSideToMove; }
  std::int32_t HalfTurn() const { return FHalfTurn; }
  const TNetSetup& Setup() const { return FSetup; }
  int OwnMissed() const { return FOwnMissed; }
  const std::string& VoidReason() const { return FVoidReason; }
  const std::string& OppApp() const { return FOppApp; }
  IGameTransport& Transport() { return FTransport; }
  // The owner (1 or 2) both sides named the winner, 0 while they have not agreed.
  Byte AgreedWinner() const;
  // This build's version as sent to peers; tests pretend to be another build.
  void SetAppVersion(std::string AVersion) { FAppVersion = std::move(AVersion); }

 private:
  void OnStart(const Json& ASetup, const Json& AOppSide);
  void OnAction(std::int32_t ATurn, const Json& AAction);
  void OnEndTurn(std::int32_t ATurn, std::int64_t AHash, int AFlags, int AResult);
  void OnInfo(const TTransportInfo& AInfo);
  void Process();
  void HandleEnd(const TNetQueued& AItem);
  void Void(const std::string& AReason, const std::string& AMessage, int AFlags);
  void Reset();
  void Incompatible(const std::string& ALog);

  INetBattleHost& FHost;
  IGameTransport& FTransport;
  TLifeToken FLife;
  std::string FAppVersion;
  TNetSetup FSetup;
  TNetSideInfo FMe, FOpp;
  bool FIsHost = false;
  Byte FMySide = 0;
  Byte FLocalOwner = 1;
  Byte FSideToMove = 1;
  std::int32_t FHalfTurn = 1;
  bool FActive = false;
  bool FWaiting = false;
  bool FBusy = false;
  bool FProcessing = false;
  std::deque<TNetQueued> FQueue;
  std::string FVoidReason;
  bool FResultSent = false;
  bool FEndSent = false;
  bool FQuick = false;
  std::string FOppApp;
  int FOwnMissed = 0;
  Byte FReportedOwner = 0;
};

}  // namespace kel

// A networked battle through the online service. Every operation becomes a job on the
// online worker and returns at once; every answer of the service is a whole snapshot of
// the game, from which the transport derives what is new (the opponent's actions and ends
// of half-turns, emotes, status changes) and hands it to the owner's thread through its
// IUiQueue. The game's clock, the pairing and the final result are the service's.
//
// How a screen uses it:
//   auto t = TOnlineTransport::Create(worker, uiQueue, 1, RulesFingerprint(),
//                                     MissionSetFingerprint(version));
//   TNetBattle battle(host, *t);         // installs the callbacks
//   battle.QuickMatch(setup, me, secs);  // or HostGame / JoinGame
//   t->SetOnRebuild(...);                // the service refused an own action
// Keep the shared pointer while the game lasts; queued jobs and UI closures hold it too,
// so dropping it never cuts a job short. Leave("close") before the window closes, then
// worker.Flush(3000).
//
// Polling: every 2 s while the opponent moves or the game is paired, 3 s while open, 10 s
// otherwise (never faster than the network back-off). Network failures are retried with
// waits of 2, 4, 8, 16 and 30 s (Reason "network" meanwhile), then the request gives up;
// rate limits wait "retry_after" (at most 30 s) up to three times. "no_game", "not_player"
// and failures of create, join and match end the transport with tsError.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/online_worker.h"
#include "net/transport.h"
#include "rules/ui_queue.h"

namespace kel {

// The service refused an own action, so the copies may be out of step: rebuild the battle
// from the setup and these actions (both sides', in order) and continue at Turn.
struct TOnlineRebuild {
  std::string Reason;  // the service's err code ("bad_turn", "not_your_turn", "deadline", ...)
  std::int32_t Turn = 0;
  Byte SideToMove = 0;
  std::vector<TOnlineAction> Actions;
};
using TOnRebuildProc = std::function<void(const TOnlineRebuild& ARebuild)>;

class TOnlineTransport final : public IGameTransport,
                               public std::enable_shared_from_this<TOnlineTransport> {
 public:
  // Neither the worker nor the queue is owned. The queue must outlive the worker; the
  // worker should outlive the transport (one still held by a queued closure when the worker
  // goes no longer touches it). AProto 1,
  // ARules the rules fingerprint, AMapHash the mission-set fingerprint. APublic and ABotOk
  // apply to CreateGame (a public game, a bot may join it).
  static std::shared_ptr<TOnlineTransport> Create(TOnlineWorker& AWorker, IUiQueue& AQueue,
                                                  std::int32_t AProto, std::int32_t ARules,
                                                  std::string AMapHash, bool APublic = false,
                                                  bool ABotOk = false);
  ~TOnlineTransport() override;
  TOnlineTransport(const TOnlineTransport&) = delete;
  TOnlineTransport& operator=(const TOnlineTransport&) = delete;

  // ACode stays empty: the code arrives in Info().Code.
  bool CreateGame(const Json& ASetup, const Json& AMySide, std::int32_t ATurnSeconds,
                  Byte AFirstSide, bool AIsPublic, const std::string& AInviteCallSign,
                  std::string& ACode) override;
  bool JoinGame(const std::string& ACode, const Json& AMySide) override;
  bool QuickMatch(const Json& ASetup, const Json& AMySide, std::int32_t ATurnSeconds,
                  Byte AFirstSide) override;
  void SendAction(std::int32_t ATurn, const Json& AData) override;
  void SendEndTurn(std::int32_t ATurn, std::int64_t AHash, int AFlags, int AGameResult) override;
  void Report(int AFlags, int AGameResult) override;
  void SendEmote(int ACode) override;
  void Leave(const std::string& AReason) override;
  void Poll() override;
  void SetPaused(bool APaused) override;
  TTransportInfo Info() const override { return FUiInfo; }
  bool IsOnline() const override { return true; }
  void SetOnStart(TOnStartProc AProc) override { FOnStart = std::move(AProc); }
  void SetOnAction(TOnActionProc AProc) override { FOnAction = std::move(AProc); }
  void SetOnEndTurn(TOnEndTurnProc AProc) override { FOnEndTurn = std::move(AProc); }
  void SetOnEmote(TOnEmoteProc AProc) override { FOnEmote = std::move(AProc); }
  void SetOnInfo(TOnInfoProc AProc) override { FOnInfo = std::move(AProc); }
  void SetOnLog(TOnLogProc AProc) override { FOnLog = std::move(AProc); }
  void Ready() override;
  void SetOnRebuild(TOnRebuildProc AProc) { FOnRebuild = std::move(AProc); }

  TOnlineWorker& Worker() { return FWorker; }

 private:
  TOnlineTransport(TOnlineWorker& AWorker, IUiQueue& AQueue, std::int32_t AProto,
                   std::int32_t ARules, std::string AMapHash, bool APublic, bool ABotOk);

  struct TWork;  // the worker thread's state of the game
  void Job(std::function<void(TOnlineTransport&)> AFn);
  // Worker thread:
  void ToUi(std::function<void(TOnlineTransport&)> AFn);
  void DeliverInfo();
  void LogUi(const std::string& ALine);
  TOnlineResult Call(const char* AName, const std::function<TOnlineResult()>& ARequest);
  void Fail(const char* AName, const TOnlineResult& AResult, bool AFatal);
  void Apply(const TOnlineGame& AGame);
  void PollNow();
  void PollGame(std::int64_t ASinceSeq);
  void UpdateTick();
  void BeginGame(const Json& ASetup, const Json& AMySide, Byte AMySideNo);
  void DoAct(std::int32_t ATurn, const Json& AData);
  void DoLeave(const std::string& AReason);
  void RetryLeave(std::int64_t AGameId, int AAttempt);
  void RebuildAfterRefusal(const TOnlineResult& AResult);

  TOnlineWorker& FWorker;
  std::weak_ptr<const int> FWorkerAlive;
  IUiQueue& FQueue;
  TLifeToken FLife;
  std::int32_t FProto;
  std::int32_t FRules;
  std::string FMapHash;
  bool FPublic;
  bool FBotOk;
  std::unique_ptr<TWork> FWork;      // worker thread only
  TTransportInfo FUiInfo;            // UI thread only
  std::atomic<bool> FPaused{false};  // written on the UI thread, read by the worker
  TOnStartProc FOnStart;
  TOnActionProc FOnAction;
  TOnEndTurnProc FOnEndTurn;
  TOnEmoteProc FOnEmote;
  TOnInfoProc FOnInfo;
  TOnLogProc FOnLog;
  TOnRebuildProc FOnRebuild;
};

}  // namespace kel

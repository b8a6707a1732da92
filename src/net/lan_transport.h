// The transport of a LAN game on a peer link (TNetP2P over TCP, or a loopback link in
// tests). The game's messages ride inside the link's "ACTION" lines, their kind in "k":
// CAPT (guest's side), START (setup and host's side), ACT, END, EMO, RPT.
// The LAN link carries no password: the token stays empty.
//
// Threads: the owner's thread only; the link delivers its events there.
#pragma once

#include "net/net_link.h"
#include "net/transport.h"

namespace kel {

class TLanTransport final : public IGameTransport {
 public:
  // The link is not owned and must outlive the transport; the transport takes the link's
  // events while it lives and gives them up when destroyed.
  TLanTransport(INetLink& ANet, std::string AGameId = kLanGameId, int APort = 19840);
  ~TLanTransport() override;
  TLanTransport(const TLanTransport&) = delete;
  TLanTransport& operator=(const TLanTransport&) = delete;

  bool CreateGame(const Json& ASetup, const Json& AMySide, std::int32_t ATurnSeconds,
                  Byte AFirstSide, bool AIsPublic, const std::string& AInviteCallSign,
                  std::string& ACode) override;
  bool JoinGame(const std::string& ACode, const Json& AMySide) override;
  bool QuickMatch(const Json&, const Json&, std::int32_t, Byte) override { return false; }
  void SendAction(std::int32_t ATurn, const Json& AData) override;
  void SendEndTurn(std::int32_t ATurn, std::int64_t AHash, int AFlags, int AGameResult) override;
  void Report(int AFlags, int AGameResult) override;
  void SendEmote(int ACode) override;
  void Leave(const std::string& AReason) override;
  void Poll() override {}
  void SetPaused(bool) override {}
  TTransportInfo Info() const override { return FInfo; }
  bool IsOnline() const override { return false; }
  void SetOnStart(TOnStartProc AProc) override { FOnStart = std::move(AProc); }
  void SetOnAction(TOnActionProc AProc) override { FOnAction = std::move(AProc); }
  void SetOnEndTurn(TOnEndTurnProc AProc) override { FOnEndTurn = std::move(AProc); }
  void SetOnEmote(TOnEmoteProc AProc) override { FOnEmote = std::move(AProc); }
  void SetOnInfo(TOnInfoProc AProc) override { FOnInfo = std::move(AProc); }
  void SetOnLog(TOnLogProc AProc) override { FOnLog = std::move(AProc); }
  void Ready() override {}

  // Joins the host at AAddress:APort directly (no discovery).
  bool JoinAddress(const std::string& AAddress, int APort, const Json& AMySide);
  // The link's port while hosting (the real one when the settings asked for port 0).
  int HostPort() const { return FNet.HostPort(); }
  bool IsHost() const { return FIsHost; }
  bool Started() const { return FStarted; }

  // One incoming message (the "data" of an "ACTION" line); false and a reason answer NACK.
  bool HandleMessage(const Json& ALine, std::string& AReason);

 private:
  void Send(const Json& AData);
  void Log(const std::string& ALine);
  void Announce();
  void StartGame();
  void PeerFound(const std::string& AName, const std::string& AAddr, int APort,
                 const std::string& AGameId);
  void Connected(const std::string& AName, bool AAsHost);
  void Disconnected(const std::string& AReason);
  void ConnectFailed(const std::string& AReason);
  void BeginGuest(const Json& AMySide, const std::string& ACode);

  INetLink& FNet;
  std::string FGameId;
  int FPort;
  TTransportInfo FInfo;
  Json FSetup = Json::object(), FMySide = Json::object(), FOppSide = Json::object();
  bool FIsHost = false;
  bool FStarted = false;
  TOnStartProc FOnStart;
  TOnActionProc FOnAction;
  TOnEndTurnProc FOnEndTurn;
  TOnEmoteProc FOnEmote;
  TOnInfoProc FOnInfo;
  TOnLogProc FOnLog;
};

}  // namespace kel

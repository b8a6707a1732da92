// The one interface through which a networked battle talks to the other copy of the game,
// whether it is reached over the local network, the online service or a test double.
// A transport knows nothing of the rules: it carries JSON objects and a few integers and
// keeps a status snapshot for the battle and the screen.
//
// Threads: every operation is called on the owner's thread (the window's UI thread, the
// command line's loop, a test), and every callback runs on that thread too, from the
// owner's queue (IUiQueue), never inside an operation and never on a network thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "records/json_writer.h"
#include "rules/types.h"

namespace kel {

enum TTransportState : Byte { tsIdle, tsWaiting, tsConnected, tsFinished, tsError };
enum TGameStatus : Byte { gsNone, gsOpen, gsRunning, gsFinished, gsVoid, gsPaired };

const char* TransportStateText(TTransportState AState);
const char* GameStatusText(TGameStatus AStatus);

// Sides: 1 created (hosted) the game, 2 joined it, 0 none. Flags: 0 normal, 1 an illegal
// opponent action, anything else the states went out of step. Results: 0 none, else the
// side said to have won.
struct TTransportInfo {
  TTransportState State = tsIdle;
  TGameStatus Status = gsNone;
  std::string Reason;      // last problem or leave reason ("host_failed", "disconnect", ...)
  std::string RemoteName;  // the peer's own words: show as plain text (SafePeerName)
  Byte MySide = 0;
  Byte SideToMove = 0;
  std::int32_t Turn = 0;    // half-turn, from 1
  double DeadlineUtc = 0;   // online: days since 1899-12-30, 0 none
  double ServerNowUtc = 0;  // online
  std::int32_t TurnSeconds = 0;
  std::int32_t Missed = 0;  // online
  Byte Claim = 0;           // side that claimed the win and waits for the other to confirm
  Byte WinnerSide = 0;
  std::string EndReason;    // "win", "resign", "illegal", "desync", "cancelled", "disconnect"
  std::string Code;         // how the other player joins (LAN: the connect string)
  std::int64_t GameId = 0;  // online
  std::int32_t MyElo = 0, OppElo = 0, MyEloDelta = 0;
  bool OppOnline = false;
  std::int32_t OppLastSeenS = 0;
  bool ReadyWait = false;
  std::int32_t MissLimit = 0;
  bool MyReady = false, OppReady = false;
};

// The JSON objects passed to callbacks are valid only during the call.
using TOnStartProc = std::function<void(const Json& ASetup, const Json& AOppSide)>;
using TOnActionProc = std::function<void(std::int32_t ATurn, const Json& AAction)>;
using TOnEndTurnProc =
    std::function<void(std::int32_t ATurn, std::int64_t AHash, int AFlags, int AGameResult)>;
using TOnEmoteProc = std::function<void(int ACode)>;
using TOnInfoProc = std::function<void(const TTransportInfo& AInfo)>;
using TOnLogProc = std::function<void(const std::string& ALine)>;

class IGameTransport {
 public:
  virtual ~IGameTransport() = default;
  // Offers a game as side 1; ACode is set when the joining code is known at once.
  virtual bool CreateGame(const Json& ASetup, const Json& AMySide, std::int32_t ATurnSeconds,
                          Byte AFirstSide, bool AIsPublic, const std::string& AInviteCallSign,
                          std::string& ACode) = 0;
  // Joins as side 2 by code, or (LAN, empty code) by searching the network.
  virtual bool JoinGame(const std::string& ACode, const Json& AMySide) = 0;
  virtual bool QuickMatch(const Json& ASetup, const Json& AMySide, std::int32_t ATurnSeconds,
                          Byte AFirstSide) = 0;
  virtual void SendAction(std::int32_t ATurn, const Json& AData) = 0;
  virtual void SendEndTurn(std::int32_t ATurn, std::int64_t AHash, int AFlags, int AGameResult) = 0;
  virtual void Report(int AFlags, int AGameResult) = 0;
  virtual void SendEmote(int ACode) = 0;
  // Final for this end: resigns a running game, cancels one not yet started.
  virtual void Leave(const std::string& AReason) = 0;
  virtual void Poll() = 0;
  virtual void SetPaused(bool APaused) = 0;
  virtual TTransportInfo Info() const = 0;
  virtual bool IsOnline() const = 0;
  virtual void SetOnStart(TOnStartProc AProc) = 0;
  virtual void SetOnAction(TOnActionProc AProc) = 0;
  virtual void SetOnEndTurn(TOnEndTurnProc AProc) = 0;
  virtual void SetOnEmote(TOnEmoteProc AProc) = 0;
  virtual void SetOnInfo(TOnInfoProc AProc) = 0;
  virtual void SetOnLog(TOnLogProc AProc) = 0;
  virtual void Ready() = 0;
};

// The result rule of this end's own report (an end of turn or a plain report).
void ApplyLocalResult(TTransportInfo& AInfo, int AFlags, int AGameResult);
// The result rule of a report received from the peer.
void ApplyRemoteReport(TTransportInfo& AInfo, int AFlags, int AGameResult);

// An integer field of a peer's object, ADefault when missing or not an integer.
std::int64_t JsonIntOr(const Json& AObj, const char* AKey, std::int64_t ADefault);
std::string JsonStrOr(const Json& AObj, const char* AKey, const std::string& ADefault = {});

// A peer's name as plain text for any screen: control characters and markup brackets
// dropped, spaces folded, at most AMaxChars characters (an ellipsis marks a cut).
std::string SafePeerName(const std::string& AName, size_t AMaxChars = 24);

}  // namespace kel

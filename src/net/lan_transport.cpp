/*
 * Maps the game transport interface onto a peer link. The constructor routes the link's events to
 * private handlers. Game messages are JSON objects tagged by "k" and sent through SendGameAction.
 * FInfo holds the state, status, turn and side, and Announce reports it to the owner after each
 * change. A guest connects by code, by address or through discovery, then sends CAPT; the host
 * answers START, and each end then calls StartGame, which fires OnStart with the setup and the
 * opponent's side.
 */
#include "net/lan_transport.h"

#include <algorithm>

#include "rules/format.h"

namespace kel {

namespace {

// Clamps a 64-bit JSON integer into int32, so a huge turn value such as 2^40 becomes INT32_MAX
// instead of wrapping.
std::int32_t Turn32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

int Int(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// Returns the member only when it is itself an object. Otherwise it returns an empty object, so
// callers always store an object.
Json ObjectOr(const Json& o, const char* key) {
  if (!o.is_object()) return Json::object();
  auto it = o.find(key);
  return it != o.end() && it->is_object() ? *it : Json::object();
}

}  // namespace

TLanTransport::TLanTransport(INetLink& ANet, std::string AGameId, int APort)
    : FNet(ANet), FGameId(std::move(AGameId)), FPort(APort) {
  TNetLinkEvents ev;
  // Every handler captures this, so the link must not fire them once the destructor has cleared
  // the events.
  ev.OnConnected = [this](const std::string& n, bool h) { Connected(n, h); };
  ev.OnDisconnected = [this](const std::string& r) { Disconnected(r); };
  ev.OnConnectFailed = [this](const std::string& r) { ConnectFailed(r); };
  ev.OnPeerFound = [this](const std::string& n, const std::string& a, int p, const std::string& g) {
    PeerFound(n, a, p, g);
  };
  ev.OnReceiveAction = [this](const Json& l, std::string& r) { return HandleMessage(l, r); };
  ev.OnLog = [this](const std::string& l) { Log(l); };
  FNet.SetEvents(std::move(ev));
}

TLanTransport::~TLanTransport() {
  FNet.SetEvents({});
}

void TLanTransport::Log(const std::string& ALine) {
  if (FOnLog) FOnLog(ALine);
}

void TLanTransport::Announce() {
  if (FOnInfo) FOnInfo(FInfo);
}

void TLanTransport::Send(const Json& AData) {
  // While the link is not connected the message is dropped silently. The line is tagged with
  // FInfo.Turn, not with any turn inside the message.
  if (FNet.IsConnected()) FNet.SendGameAction(FInfo.Turn, AData);
}

// The unnamed public flag and invite call sign are ignored on a LAN.
bool TLanTransport::CreateGame(const Json& ASetup, const Json& AMySide, std::int32_t ATurnSeconds,
                               Byte AFirstSide, bool, const std::string&, std::string& ACode) {
  FIsHost = true;
  FStarted = false;
  FSetup = ASetup.is_object() ? ASetup : Json::object();
  FMySide = AMySide.is_object() ? AMySide : Json::object();
  FOppSide = Json::object();
  FInfo = TTransportInfo{};
  FInfo.MySide = 1;
  // Any first side other than 1 or 2, such as 0, falls back to 1.
  FInfo.SideToMove = AFirstSide == 1 || AFirstSide == 2 ? AFirstSide : 1;
  FInfo.Turn = 1;
  FInfo.TurnSeconds = ATurnSeconds;
  const bool ok = FNet.StartHost(FPort);
  if (ok) {
    FInfo.State = tsWaiting;
    FInfo.Status = gsOpen;
    const std::string addr = FNet.LocalAddress();
    // Without a local address the code stays empty, and ACode is set to that empty string.
    FInfo.Code = addr.empty() ? std::string() : MakeConnectString(FGameId, addr, FNet.HostPort());
    ACode = FInfo.Code;
  } else {
    FInfo.State = tsError;
    FInfo.Reason = "host_failed";
  }
  // Announces on success and on failure alike, so the owner also sees tsError.
  Announce();
  return ok;
}

void TLanTransport::BeginGuest(const Json& AMySide, const std::string& ACode) {
  // Resets all per-game state to a waiting guest on side 2. It neither touches the link nor
  // announces.
  FIsHost = false;
  FStarted = false;
  FMySide = AMySide.is_object() ? AMySide : Json::object();
  FSetup = Json::object();
  FOppSide = Json::object();
  FInfo = TTransportInfo{};
  FInfo.MySide = 2;
  FInfo.SideToMove = 1;
  FInfo.Turn = 1;
  FInfo.State = tsWaiting;
  FInfo.Status = gsOpen;
  FInfo.Code = ACode;
}

bool TLanTransport::JoinGame(const std::string& ACode, const Json& AMySide) {
  BeginGuest(AMySide, ACode);
  bool ok = true;
  // A code names the host directly. An empty code starts discovery instead, and PeerFound connects
  // later.
  if (!ACode.empty()) {
    std::string addr, token;
    int port = 0;
    // If parsing fails, the && short-circuits and ConnectToHost is never called.
    ok = ParseConnectString(ACode, FGameId, addr, port, token) && FNet.ConnectToHost(addr, port);
    if (!ok) {
      FInfo.State = tsError;
      FInfo.Reason = "connect_failed";
    }
  } else {
    // ok stays true here: success only means that the search began.
    FNet.StartSearchingPeers();
  }
  Announce();
  return ok;
}

bool TLanTransport::JoinAddress(const std::string& AAddress, int APort, const Json& AMySide) {
  BeginGuest(AMySide, MakeConnectString(FGameId, AAddress, APort));
  const bool ok = FNet.ConnectToHost(AAddress, APort);
  if (!ok) {
    FInfo.State = tsError;
    FInfo.Reason = "connect_failed";
  }
  Announce();
  return ok;
}

void TLanTransport::PeerFound(const std::string& AName, const std::string& AAddr, int APort,
                              const std::string& AGameId) {
  // Acts only while waiting, and ignores replies carrying another game id.
  if (AGameId != FGameId || FInfo.State != tsWaiting) return;
  Log(Fmt("Nalezena hra %s (%s:%d)", AName, AAddr, APort));
  // A successful connect is announced later through Connected. Only a refused attempt is announced
  // here.
  if (!FNet.ConnectToHost(AAddr, APort)) {
    FInfo.State = tsError;
    FInfo.Reason = "connect_failed";
    FInfo.RemoteName = AName;
    Announce();
  }
}

void TLanTransport::ConnectFailed(const std::string&) {
  // Only a waiting guest turns a failed connect into an error; a host ignores it.
  if (FIsHost || FInfo.State != tsWaiting) return;
  FInfo.State = tsError;
  FInfo.Reason = "connect_failed";
  Announce();
}

void TLanTransport::Connected(const std::string& AName, bool AAsHost) {
  FInfo.RemoteName = AName;
  Log("Spojeno s " + AName);
  // Only the guest speaks first, sending its side in CAPT. The host waits for CAPT before it sends
  // START.
  if (!AAsHost) {
    Json m = Json::object();
    m["k"] = "CAPT";
    m["side"] = FMySide;
    Send(m);
  }
  Announce();
}

void TLanTransport::Disconnected(const std::string& AReason) {
  // After Leave the state is tsFinished, so a drop caused by leaving is not turned into an error.
  if (FInfo.State == tsIdle || FInfo.State == tsFinished) return;
  FInfo.State = tsError;
  FInfo.Reason = "disconnect";
  // A drop before the start voids the game. After the start, a running game ends with reason
  // disconnect, and an already finished status is kept.
  if (FStarted) {
    if (FInfo.Status == gsRunning) {
      FInfo.Status = gsFinished;
      FInfo.EndReason = "disconnect";
    }
  } else {
    FInfo.Status = gsVoid;
  }
  Log("Spojení ukončeno " + AReason);
  Announce();
}

void TLanTransport::StartGame() {
  FStarted = true;
  FInfo.State = tsConnected;
  FInfo.Status = gsRunning;
  Announce();
  if (FOnStart) FOnStart(FSetup, FOppSide);
}

bool TLanTransport::HandleMessage(const Json& ALine, std::string& AReason) {
  // ALine is the whole link line; the game message sits in its "data" member.
  auto it = ALine.is_object() ? ALine.find("data") : ALine.end();
  if (!ALine.is_object() || it == ALine.end() || !it->is_object()) {
    AReason = "chybí data";
    return false;
  }
  const Json& d = *it;
  const std::string k = JsonStrOr(d, "k");
  if (k == "CAPT") {
    // CAPT reaching a guest, or arriving again after the start, is accepted and ignored; true
    // means no NACK is sent.
    if (!FIsHost || FStarted) return true;
    FOppSide = ObjectOr(d, "side");
    Json m = Json::object();
    m["k"] = "START";
    m["setup"] = FSetup;
    m["side"] = FMySide;
    // START goes out before the local start, so anything the host's OnStart handler sends follows
    // START on the wire.
    Send(m);
    StartGame();
  } else if (k == "START") {
    if (FIsHost || FStarted) return true;
    FSetup = ObjectOr(d, "setup");
    FOppSide = ObjectOr(d, "side");
    StartGame();
  } else if (k == "ACT") {
    // A missing t falls back to the local turn.
    const std::int32_t t = Turn32(JsonIntOr(d, "t", FInfo.Turn));
    auto a = d.find("d");
    if (a == d.end() || !a->is_object()) {
      AReason = "chybí akce";
      return false;
    }
    if (FOnAction) FOnAction(t, *a);
  } else if (k == "END") {
    const std::int32_t t = Turn32(JsonIntOr(d, "t", FInfo.Turn));
    const std::int64_t h = JsonIntOr(d, "h", -1);
    const int f = Int(JsonIntOr(d, "f", 0));
    const int r = Int(JsonIntOr(d, "r", 0));
    // The peer ended turn t, so the next turn is t+1 and this side moves. At INT32_MAX the turn
    // stays put instead of overflowing.
    FInfo.Turn = t < INT32_MAX ? t + 1 : t;
    FInfo.SideToMove = FInfo.MySide;
    // A result riding on an end of turn counts like a plain report of it.
    if (f != 0 || r != 0) {
      ApplyRemoteReport(FInfo, f, r);
      Announce();
    }
    // The end is passed on even when it carries a result, after FInfo has been updated.
    if (FOnEndTurn) FOnEndTurn(t, h, f, r);
  } else if (k == "EMO") {
    auto c = d.find("c");
    // Only an integer c is delivered; a string or a missing c is dropped.
    if (c != d.end() && c->is_number_integer() && FOnEmote) FOnEmote(Int(JsonIntOr(d, "c", 0)));
  } else if (k == "RPT") {
    ApplyRemoteReport(FInfo, Int(JsonIntOr(d, "f", 0)), Int(JsonIntOr(d, "r", 0)));
    Announce();
  }
  // Unknown kinds are accepted silently.
  return true;
}

void TLanTransport::SendAction(std::int32_t ATurn, const Json& AData) {
  Json m = Json::object();
  m["k"] = "ACT";
  m["t"] = ATurn;
  m["d"] = AData;
  Send(m);
}

void TLanTransport::SendEndTurn(std::int32_t ATurn, std::int64_t AHash, int AFlags,
                                int AGameResult) {
  Json m = Json::object();
  m["k"] = "END";
  m["t"] = ATurn;
  m["h"] = AHash;
  m["f"] = AFlags;
  m["r"] = AGameResult;
  Send(m);
  // Turn and side advance right after sending, without waiting for the peer. Sending t=5 makes the
  // next turn 6, with the other side to move.
  FInfo.Turn = ATurn + 1;
  FInfo.SideToMove = FInfo.MySide == 1 ? 2 : 1;
  ApplyLocalResult(FInfo, AFlags, AGameResult);
  Announce();
}

void TLanTransport::Report(int AFlags, int AGameResult) {
  Json m = Json::object();
  m["k"] = "RPT";
  m["f"] = AFlags;
  m["r"] = AGameResult;
  Send(m);
  ApplyLocalResult(FInfo, AFlags, AGameResult);
  Announce();
}

void TLanTransport::SendEmote(int ACode) {
  Json m = Json::object();
  m["k"] = "EMO";
  m["c"] = ACode;
  Send(m);
}

void TLanTransport::Leave(const std::string& AReason) {
  // Stops the peer search only while waiting, which is when a guest may still be looking for a
  // host.
  if (FInfo.State == tsWaiting) FNet.StopSearchingPeers();
  FNet.Disconnect(AReason);
  FInfo.State = tsFinished;
  // Leaving before the start voids the game. Leaving a running game concedes it, so MySide 1 makes
  // WinnerSide 2.
  if (!FStarted) {
    FInfo.Status = gsVoid;
    FInfo.EndReason = "cancelled";
  } else if (FInfo.Status == gsRunning) {
    FInfo.Status = gsFinished;
    FInfo.WinnerSide = FInfo.MySide == 1 ? 2 : 1;
    FInfo.EndReason = "resign";
  }
  FInfo.Reason = AReason;
  Announce();
}

}  // namespace kel

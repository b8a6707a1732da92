/*
 * Implements two peer links without sockets. TLoopbackLink pairs two instances, and each call to
 * the peer is posted on the queue behind life watches, so a destroyed peer or sender is skipped.
 * The pair share one TWire, whose id and open flag name the single current connection.
 * TScriptedLink lets a test act as the peer: it frames raw bytes into lines for the base class and
 * records each line this end writes as parsed JSON.
 */
#include "net/loopback_link.h"

#include "net/net_settings.h"
#include "rules/format.h"

namespace kel {

TLoopbackLink::TLoopbackLink(IUiQueue& AQueue, std::string APlayerName, std::string AGameId)
    : TNetLinkBase(std::move(APlayerName), std::move(AGameId)),
      FQueue(AQueue),
      FWire(std::make_shared<TWire>()) {}

TLoopbackLink::~TLoopbackLink() {
  // Revoked first, so callbacks already posted for or by this link become no-ops.
  FLife.Revoke();
}

void TLoopbackLink::Join(TLoopbackLink& A, TLoopbackLink& B) {
  A.FPeer = &B;
  B.FPeer = &A;
  A.FPeerLife = B.FLife.Watch();
  B.FPeerLife = A.FLife.Watch();
  // B adopts A's wire, so both ends see the same connection id and open state; B's own wire is
  // released.
  B.FWire = A.FWire;
}

template <class F>
void TLoopbackLink::ToPeer(F AFn) {
  if (!FPeer) return;
  // The peer pointer and its life watch are captured by value when posting. The call itself runs
  // later, when the queue is pumped.
  FQueue.Post([peer = FPeer, watch = FPeerLife, fn = std::move(AFn)]() mutable {
    if (watch.Alive()) fn(*peer);
  });
}

bool TLoopbackLink::StartHost(int APort) {
  BeginHost();
  FListening = true;
  FPort = APort > 0 ? APort : kLanTcpPort;
  Log(Fmt("HOST: posloucham na TCP %d, discovery UDP %d", FPort, kLanUdpPort));
  return true;
}

void TLoopbackLink::StartSearchingPeers() {
  FSearching = true;
  TLifeWatch self = FLife.Watch();
  // Runs on the host. A host that is not listening, is already connected or has another game id
  // sends no reply.
  ToPeer([self, me = this](TLoopbackLink& host) {
    if (!self.Alive() || !me->FSearching) return;
    if (!host.FListening || host.FConnected || host.FGameId != me->FGameId) return;
    me->FSearching = false;
    if (me->FEvents.OnPeerFound)
      me->FEvents.OnPeerFound(host.FPlayerName, "127.0.0.1", host.FPort, host.FGameId);
  });
}

bool TLoopbackLink::ConnectToHost(const std::string& AHost, int APort) {
  if (!NetTargetAllowed(AHost, FEvents.OnLog) || !FPeer) return false;
  // Each attempt takes a new id. WriteLine and CloseConn drop anything tagged with an older id.
  const int id = ++FWire->Id;
  FWire->Open = true;
  TLifeWatch self = FLife.Watch();
  ToPeer([self, me = this, id, APort](TLoopbackLink& host) {
    if (!self.Alive()) return;
    // The port must match the host's, or the guest gets a refusal. Either outcome is delivered to
    // the guest (me), not to the host.
    if (host.FListening && host.FPort == APort)
      me->OnClientOpen(id);
    else
      me->OnClientFailed("spojení odmítnuto");
  });
  // Returns true as soon as the attempt is posted; the outcome arrives later through the queue.
  return true;
}

void TLoopbackLink::Disconnect(const std::string& AReason) {
  DisconnectBase(AReason);
  FListening = false;
  FSearching = false;
}

void TLoopbackLink::WriteLine(int AConn, const std::string& ALine) {
  // Stale or closed connection ids are ignored.
  if (AConn != FWire->Id || !FWire->Open) return;
  ToPeer([AConn, line = ALine](TLoopbackLink& p) { p.OnLine(AConn, line); });
}

void TLoopbackLink::CloseConn(int AConn) {
  if (AConn != FWire->Id || !FWire->Open) return;
  // The wire is marked closed before posting, so lines written after the close go nowhere.
  FWire->Open = false;
  ToPeer([AConn](TLoopbackLink& p) { p.OnClosed(AConn); });
}

TScriptedLink::TScriptedLink(std::string APlayerName, std::string AGameId)
    : TNetLinkBase(std::move(APlayerName), std::move(AGameId)) {}

bool TScriptedLink::StartHost(int APort) {
  BeginHost();
  FPort = APort > 0 ? APort : kLanTcpPort;
  return true;
}

bool TScriptedLink::ConnectToHost(const std::string& AHost, int APort) {
  if (!NetTargetAllowed(AHost, FEvents.OnLog)) return false;
  ConnectedTo = AHost + ":" + std::to_string(APort);
  // Opens at once with the fixed connection id 1, without going through any queue.
  OnClientOpen(FConn);
  return true;
}

void TScriptedLink::Disconnect(const std::string& AReason) {
  DisconnectBase(AReason);
}

void TScriptedLink::GuestHello(const std::string& AName) {
  Json j = Json::object();
  j["type"] = "HELLO";
  j["token"] = "";
  j["clientName"] = AName;
  Bytes(JsonDump(j) + "\r\n");
}

void TScriptedLink::HostWelcome(const std::string& AName) {
  Json j = Json::object();
  j["type"] = "WELCOME";
  j["hostName"] = AName;
  Bytes(JsonDump(j) + "\r\n");
}

void TScriptedLink::Bytes(std::string_view AData) {
  // Once Drop or CloseConn has run, further bytes are ignored.
  if (Closed) return;
  // The splitter can carry a partial line over to the next call. An oversized line is passed to
  // OnOversized instead of OnLine.
  FSplitter.Feed(
      AData, [this](std::string_view l) { OnLine(FConn, l); }, [this] { OnOversized(FConn); });
}

void TScriptedLink::Message(int ATurn, const Json& AData) {
  Json j = Json::object();
  j["type"] = "ACTION";
  j["turn"] = ATurn;
  j["data"] = AData;
  Bytes(JsonDump(j) + "\r\n");
}

void TScriptedLink::Drop() {
  Closed = true;
  OnClosed(FConn);
}

std::vector<Json> TScriptedLink::Messages() const {
  std::vector<Json> out;
  // Only ACTION lines that have a data member count; lines of other types, such as HELLO, are
  // skipped.
  for (const Json& j : Written)
    if (j.is_object() && j.value("type", "") == "ACTION" && j.contains("data"))
      out.push_back(j["data"]);
  return out;
}

void TScriptedLink::WriteLine(int, const std::string& ALine) {
  // Lines written after the close are not recorded.
  if (!Closed) Written.push_back(ParseLinkLine(ALine));
}

void TScriptedLink::CloseConn(int) {
  Closed = true;
}

}  // namespace kel

// Peer links without sockets, for tests and the self-test pages.
// TLoopbackLink: two links joined in process; every line travels through the owner's
// queue, in order, so a test that pumps the queue is deterministic.
// TScriptedLink: the test is the peer; it feeds raw lines and reads what was sent.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "net/net_link.h"
#include "rules/ui_queue.h"

namespace kel {

class TLoopbackLink final : public TNetLinkBase {
 public:
  TLoopbackLink(IUiQueue& AQueue, std::string APlayerName, std::string AGameId = kLanGameId);
  ~TLoopbackLink() override;
  // Joins two links; either may host, the other then finds and joins it.
  static void Join(TLoopbackLink& A, TLoopbackLink& B);

  bool StartHost(int APort) override;
  int HostPort() const override { return FPort; }
  void StartSearchingPeers() override;
  void StopSearchingPeers() override { FSearching = false; }
  bool ConnectToHost(const std::string& AHost, int APort) override;
  std::string LocalAddress() const override { return "127.0.0.1"; }
  void Disconnect(const std::string& AReason) override;

 protected:
  void WriteLine(int AConn, const std::string& ALine) override;
  void CloseConn(int AConn) override;

 private:
  struct TWire {
    int Id = 0;
    bool Open = false;
  };
  // Runs AFn on the peer from the queue, only while the peer lives.
  template <class F>
  void ToPeer(F AFn);

  IUiQueue& FQueue;
  TLifeToken FLife;
  TLoopbackLink* FPeer = nullptr;
  TLifeWatch FPeerLife;
  std::shared_ptr<TWire> FWire;
  bool FListening = false;
  bool FSearching = false;
  int FPort = 0;
};

class TScriptedLink final : public TNetLinkBase {
 public:
  explicit TScriptedLink(std::string APlayerName, std::string AGameId = kLanGameId);

  bool StartHost(int APort) override;
  int HostPort() const override { return FPort; }
  void StartSearchingPeers() override { Searching = true; }
  void StopSearchingPeers() override { Searching = false; }
  bool ConnectToHost(const std::string& AHost, int APort) override;
  std::string LocalAddress() const override { return "127.0.0.1"; }
  void Disconnect(const std::string& AReason) override;

  // The scripted peer's side of the wire.
  void GuestHello(const std::string& AName);   // a guest calls this host
  void HostWelcome(const std::string& AName);  // the host answers this guest
  void Bytes(std::string_view AData);          // raw bytes, framed into lines
  void Message(int ATurn, const Json& AData);  // one "ACTION" line
  void Drop();                                 // the connection breaks
  // Every line this end wrote, parsed; the data objects of its "ACTION" lines.
  std::vector<Json> Written;
  std::vector<Json> Messages() const;
  bool Closed = false;
  bool Searching = false;
  std::string ConnectedTo;

 protected:
  void WriteLine(int AConn, const std::string& ALine) override;
  void CloseConn(int AConn) override;

 private:
  TLineSplitter FSplitter;
  int FConn = 1;
  int FPort = 0;
};

}  // namespace kel

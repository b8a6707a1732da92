// The LAN peer link over TCP and UDP on standalone Asio.
//
// Threads: one io_context runs on the link's own thread and owns every socket. Operations
// are called on the owner's thread and hand their socket work to the io thread; what the
// sockets read (lines, closes, discovery answers, log lines) comes back through the
// owner's IUiQueue (the window drains it from its Qt queue, the command line from its loop),
// and is dropped once the link is gone. Destroying the link stops its thread without
// waiting on the network.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "net/net_link.h"
#include "net/net_settings.h"
#include "rules/ui_queue.h"

namespace kel {

class TNetP2P final : public TNetLinkBase {
 public:
  TNetP2P(IUiQueue& AQueue, std::string APlayerName, TNetSettings ASettings = NetSettingsFromEnv(),
          std::string AGameId = kLanGameId);
  ~TNetP2P() override;
  TNetP2P(const TNetP2P&) = delete;
  TNetP2P& operator=(const TNetP2P&) = delete;

  const TNetSettings& Settings() const { return FSettings; }
  // Listens on the settings' address and APort (0: any free port) and answers discovery.
  bool StartHost(int APort) override;
  int HostPort() const override { return FHostPort; }
  // Asks the network for hosts of this game; every host that answers is reported once.
  void StartSearchingPeers() override;
  void StopSearchingPeers() override;
  bool ConnectToHost(const std::string& AHost, int APort) override;
  std::string LocalAddress() const override;
  void Disconnect(const std::string& AReason) override;

 protected:
  void WriteLine(int AConn, const std::string& ALine) override;
  void CloseConn(int AConn) override;

 private:
  struct TImpl;
  // Runs AFn on the owner's thread while the link lives.
  template <class F>
  void ToOwner(F AFn);
  void LogLater(const std::string& ALine);
  // On the io thread: reads AId's lines until it closes.
  void StartReading(int AId);
  void ReadLoop(int AId);

  IUiQueue& FQueue;
  TLifeToken FLife;
  TNetSettings FSettings;
  int FHostPort = 0;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace kel

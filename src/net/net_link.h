// The peer link between two copies of the game: one host, at most one guest, one JSON
// object per text line. TNetLinkBase holds the line protocol (handshake, game lines,
// acknowledgements, goodbye, garbage) on the owner's thread; a subclass only moves lines:
// TNetP2P over TCP, TLoopbackLink in process, TScriptedLink for tests.
//
// Threads: every operation and every event runs on the owner's thread. Subclasses that
// read on another thread post what they read through the owner's IUiQueue.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "records/json_writer.h"

namespace kel {

constexpr const char* kLanGameId = "kel";
// A longer line is dropped whole; the framing never holds more than this of one line.
constexpr size_t kMaxLineBytes = 64 * 1024;
// This many unreadable lines in a row end the connection.
constexpr int kMaxBadLines = 8;

enum TNetRole : unsigned char { nrDisconnected, nrHostServer, nrClient };

struct TNetLinkEvents {
  std::function<void(const std::string& ARemoteName, bool AAsHost)> OnConnected;
  // "BYE" when the peer said goodbye, empty when the connection dropped.
  std::function<void(const std::string& AReason)> OnDisconnected;
  // A connection attempt started by ConnectToHost ended without a link.
  std::function<void(const std::string& AReason)> OnConnectFailed;
  std::function<void(const std::string& AHostName, const std::string& AAddress, int APort,
                     const std::string& AGameId)>
      OnPeerFound;
  // An "ACTION" line; false and a reason answer NACK.
  std::function<bool(const Json& ALine, std::string& AReason)> OnReceiveAction;
  std::function<void(const std::string& ALine)> OnLog;
};

class INetLink {
 public:
  virtual ~INetLink() = default;
  virtual void SetEvents(TNetLinkEvents AEvents) = 0;
  virtual const std::string& PlayerName() const = 0;
  virtual const std::string& GameId() const = 0;
  virtual bool StartHost(int APort) = 0;
  // The port the host listens on (the real one when asked for port 0).
  virtual int HostPort() const = 0;
  virtual void StartSearchingPeers() = 0;
  virtual void StopSearchingPeers() = 0;
  // Starts connecting; false when it cannot even start. The end comes as OnConnected or
  // OnConnectFailed.
  virtual bool ConnectToHost(const std::string& AHost, int APort) = 0;
  // The address others on the network reach this machine by ("" when there is none).
  virtual std::string LocalAddress() const = 0;
  virtual void Disconnect(const std::string& AReason) = 0;
  virtual bool SendGameAction(int ATurn, const Json& AData) = 0;
  virtual bool IsConnected() const = 0;
  virtual TNetRole Role() const = 0;
};

// "kel|ADDR:PORT|TOKEN"
std::string MakeConnectString(const std::string& AGameId, const std::string& AAddress, int APort,
                              const std::string& AToken = {});
// False for another game id or any other shape; a port that is no number gives 19840.
bool ParseConnectString(std::string_view ACode, const std::string& AGameId, std::string& AAddress,
                        int& APort, std::string& AToken);

// Splits a byte stream at LF (a CR before it dropped). A line longer than kMaxLineBytes is
// skipped up to its end and reported once as oversized; memory stays bounded.
class TLineSplitter {
 public:
  template <class TOnLine, class TOnOversize>
  void Feed(std::string_view AData, TOnLine AOnLine, TOnOversize AOnOversize) {
    for (char c : AData) {
      if (c == '\n') {
        if (FSkipping) {
          FSkipping = false;
          AOnOversize();
        } else {
          if (!FLine.empty() && FLine.back() == '\r') FLine.pop_back();
          AOnLine(std::string_view(FLine));
        }
        FLine.clear();
      } else if (!FSkipping) {
        if (FLine.size() >= kMaxLineBytes) {
          FSkipping = true;
          FLine.clear();
          FLine.shrink_to_fit();
        } else {
          FLine += c;
        }
      }
    }
  }

 private:
  std::string FLine;
  bool FSkipping = false;
};

// One line read as a JSON object; a discarded value for anything else.
Json ParseLinkLine(std::string_view ALine);

class TNetLinkBase : public INetLink {
 public:
  TNetLinkBase(std::string APlayerName, std::string AGameId, std::string AToken = {});
  void SetEvents(TNetLinkEvents AEvents) override { FEvents = std::move(AEvents); }
  const std::string& PlayerName() const override { return FPlayerName; }
  void SetPlayerName(std::string AName) { FPlayerName = std::move(AName); }
  const std::string& GameId() const override { return FGameId; }
  bool SendGameAction(int ATurn, const Json& AData) override;
  bool IsConnected() const override { return FConnected; }
  TNetRole Role() const override { return FRole; }
  const std::string& RemotePlayerName() const { return FRemoteName; }

 protected:
  // Connection ids are the subclass's; -1 is none.
  virtual void WriteLine(int AConn, const std::string& ALine) = 0;
  virtual void CloseConn(int AConn) = 0;

  // What the subclass read, on the owner's thread.
  void OnLine(int AConn, std::string_view ALine);
  void OnOversized(int AConn);
  void OnClosed(int AConn);
  // The guest's connection is open: say hello.
  void OnClientOpen(int AConn);
  void OnClientFailed(const std::string& AReason);

  void BeginHost();
  void Log(const std::string& ALine) const;
  // Sends BYE, forgets the peer; the subclass then stops its sockets.
  void DisconnectBase(const std::string& AReason);

  TNetLinkEvents FEvents;
  std::string FPlayerName, FGameId, FToken;
  TNetRole FRole = nrDisconnected;
  bool FConnected = false;
  bool FStopping = false;
  std::string FRemoteName;
  int FGuestConn = -1;   // the host's accepted guest
  int FClientConn = -1;  // the guest's connection to its host
  bool FHandshaking = false;

 private:
  void HostCallerLine(int AConn, const Json& ALine, std::string_view AType);
  void GameLine(int AConn, const Json& ALine);
  void Bad(int AConn, const std::string& AWhy);
  int PeerConn() const { return FRole == nrHostServer ? FGuestConn : FClientConn; }
  std::map<int, int> FBadRun;
};

}  // namespace kel

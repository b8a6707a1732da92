// Where the LAN game listens and where discovery looks, and the loopback guard that keeps
// tests on this machine. Defaults are the game's; the environment overrides them so tests
// and a second game on one machine can use 127.0.0.1 and free ports:
//   KEL_NET_TCP_PORT    TCP port of a hosted game (0: any free port)
//   KEL_NET_UDP_PORT    UDP discovery port
//   KEL_NET_LISTEN      address the host listens on ("0.0.0.0": all)
//   KEL_NET_DISCOVERY   extra discovery targets, comma separated addresses
//   KEL_NET_BROADCAST   "all" (default), "limited", "directed" or "off"
//   KEL_NET_LOOPBACK_ONLY=1  refuse (and log) any send or connect outside 127.0.0.0/8 and ::1
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kel {

constexpr int kLanTcpPort = 19840;
constexpr int kLanUdpPort = 19841;

struct TNetSettings {
  int TcpPort = kLanTcpPort;
  int UdpPort = kLanUdpPort;
  std::string ListenAddress = "0.0.0.0";
  std::vector<std::string> DiscoveryTargets;  // besides the broadcasts
  bool LimitedBroadcast = true;               // 255.255.255.255
  bool DirectedBroadcast = true;              // x.y.z.255 of each local IPv4 address
};

// Reads an environment variable; tests pass their own.
using TEnvReader = std::function<const char*(const char* AName)>;

// ABase with the environment's overrides; a value that does not parse is ignored and
// described in AProblems (Czech, one line each).
TNetSettings NetSettingsFromEnv(TNetSettings ABase, const TEnvReader& AEnv,
                                std::vector<std::string>* AProblems = nullptr);
TNetSettings NetSettingsFromEnv();

// True when KEL_NET_LOOPBACK_ONLY=1 is set for this process.
bool LoopbackOnly();
// 127.0.0.0/8, ::1 and "localhost".
bool IsLoopbackAddress(const std::string& AAddress);
// Every send and connect asks this first: false (and one log line through ALog) when the
// loopback guard is on and AAddress is not a loopback address.
bool NetTargetAllowed(const std::string& AAddress,
                      const std::function<void(const std::string&)>& ALog);

}  // namespace kel

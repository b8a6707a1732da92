// The discovery datagrams of the LAN: a guest asks "QUIM_DISCOVER|" + game id, a host
// answers a JSON object of hostName, gameId and port. Anything else is dropped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kel {

constexpr std::string_view kDiscoverPrefix = "QUIM_DISCOVER|";
// A longer datagram is no discovery message.
constexpr size_t kMaxDatagramBytes = 1024;

struct TDiscoveryReply {
  std::string HostName;
  std::string GameId;
  int Port = 19840;
};

std::string DiscoveryQuery(const std::string& AGameId);
// True only for a query of AGameId.
bool IsDiscoveryQuery(std::string_view ADatagram, const std::string& AGameId);
std::string DiscoveryReplyText(const TDiscoveryReply& AReply);
// False for anything but a JSON object with a string gameId and, when given, a port 1..65535.
bool ParseDiscoveryReply(std::string_view ADatagram, TDiscoveryReply& AReply);

// The machine's IPv4 addresses other than 127.0.0.1 and 0.0.0.0, in interface order.
std::vector<std::string> LocalIPv4Addresses();
// "a.b.c.255" of each address (the directed broadcasts of /24 networks).
std::vector<std::string> DirectedBroadcasts(const std::vector<std::string>& AAddresses);

}  // namespace kel

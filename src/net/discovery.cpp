/*
 * Builds and checks the LAN discovery datagrams, and lists the local IPv4 addresses to broadcast
 * them to. A query is the prefix followed by the game id, and it must match exactly. A reply is a
 * JSON object that is parsed back into a TDiscoveryReply. Broadcast targets are derived from the
 * interface addresses that getifaddrs reports.
 */
#include "net/discovery.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include "net/transport.h"

namespace kel {

std::string DiscoveryQuery(const std::string& AGameId) {
  return std::string(kDiscoverPrefix) + AGameId;
}

bool IsDiscoveryQuery(std::string_view d, const std::string& AGameId) {
  // The size check comes before the prefix check, so an oversized datagram is rejected even when
  // it starts correctly. The rest must equal the game id exactly, so one trailing byte fails.
  if (d.size() > kMaxDatagramBytes || !d.starts_with(kDiscoverPrefix)) return false;
  d.remove_prefix(kDiscoverPrefix.size());
  return d == AGameId;
}

std::string DiscoveryReplyText(const TDiscoveryReply& r) {
  Json j = Json::object();
  j["hostName"] = r.HostName;
  j["gameId"] = r.GameId;
  j["port"] = r.Port;
  return JsonDump(j);
}

bool ParseDiscoveryReply(std::string_view d, TDiscoveryReply& r) {
  // Resets first, so fields from an earlier reply never survive into this one.
  r = TDiscoveryReply{};
  if (d.size() > kMaxDatagramBytes) return false;
  const Json j = JsonParse(d, 4);
  if (!j.is_object()) return false;
  auto g = j.find("gameId");
  if (g == j.end() || !g->is_string()) return false;
  r.GameId = g->get<std::string>();
  r.HostName = JsonStrOr(j, "hostName");
  // A missing port defaults to 19840. An out-of-range one, such as 0 or 70000, rejects the whole
  // reply.
  const std::int64_t port = JsonIntOr(j, "port", 19840);
  if (port < 1 || port > 65535) return false;
  r.Port = static_cast<int>(port);
  return true;
}

std::vector<std::string> LocalIPv4Addresses() {
  std::vector<std::string> out;
  ifaddrs* list = nullptr;
  // On failure the list is empty and there is nothing to free.
  if (getifaddrs(&list) != 0) return out;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    char buf[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
    if (!inet_ntop(AF_INET, &in->sin_addr, buf, sizeof buf)) continue;
    const std::string a = buf;
    if (a != "127.0.0.1" && a != "0.0.0.0") out.push_back(a);
  }
  // The list from getifaddrs is freed once, after every address has been copied into a string.
  freeifaddrs(list);
  return out;
}

std::vector<std::string> DirectedBroadcasts(const std::vector<std::string>& AAddresses) {
  std::vector<std::string> out;
  for (const std::string& a : AAddresses) {
    const size_t dot = a.rfind('.');
    if (dot != std::string::npos) out.push_back(a.substr(0, dot + 1) + "255");
  }
  return out;
}

}  // namespace kel

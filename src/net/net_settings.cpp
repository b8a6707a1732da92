/*
 * Turns environment variables into LAN settings and decides whether an address counts as loopback.
 * NetSettingsFromEnv starts from a given base and overwrites only fields whose variable is set and
 * non-empty. A port or broadcast mode that does not parse keeps the base value and adds one line
 * to the problem list, when a list is given. The no-argument overload reads the process
 * environment. NetTargetAllowed combines LoopbackOnly and IsLoopbackAddress into the check for
 * outgoing targets.
 */
#include "net/net_settings.h"

#include <cstdlib>
#include <string_view>

#include "rules/format.h"
#include "rules/text_util.h"

namespace kel {

namespace {

// Accepts only 1 to 5 decimal digits after trimming, so signs, inner spaces and hex are rejected.
// The five-digit cap keeps v small before the 65535 check: "65536" fails, while " 0 " gives 0. The
// port is written only on success.
bool ParsePort(std::string_view s, int& port) {
  s = Trim(s);
  if (s.empty() || s.size() > 5) return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > 65535) return false;
  port = v;
  return true;
}

bool ParseIPv4(std::string_view s, unsigned char out[4]) {
  const std::vector<std::string_view> parts = Split(s, '.');
  if (parts.size() != 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    int v = 0;
    if (parts[i].empty() || parts[i].size() > 3) return false;
    for (char c : parts[i]) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    if (v > 255) return false;
    out[i] = static_cast<unsigned char>(v);
  }
  return true;
}

}  // namespace

TNetSettings NetSettingsFromEnv(TNetSettings s, const TEnvReader& env,
                                std::vector<std::string>* problems) {
  auto bad = [&](const char* name, const char* v) {
    if (problems) problems->push_back(Fmt("Neplatná hodnota %s: \"%s\"", name, v));
  };
  if (const char* v = env("KEL_NET_TCP_PORT"); v && *v) {
    if (!ParsePort(v, s.TcpPort)) bad("KEL_NET_TCP_PORT", v);
  }
  if (const char* v = env("KEL_NET_UDP_PORT"); v && *v) {
    if (!ParsePort(v, s.UdpPort)) bad("KEL_NET_UDP_PORT", v);
  }
  // The listen address is only trimmed, not validated.
  if (const char* v = env("KEL_NET_LISTEN"); v && *v) s.ListenAddress = std::string(Trim(v));
  if (const char* v = env("KEL_NET_DISCOVERY"); v && *v) {
    // A set variable replaces the base targets rather than adding to them. Each item is trimmed,
    // and empty items, as in "a,,b", are skipped.
    s.DiscoveryTargets.clear();
    for (std::string_view t : Split(v, ','))
      if (!Trim(t).empty()) s.DiscoveryTargets.emplace_back(Trim(t));
  }
  if (const char* v = env("KEL_NET_BROADCAST"); v && *v) {
    // Trimmed and lowercased, so "Limited" works. An unknown word leaves both broadcast flags as
    // they were.
    const std::string m = AsciiLower(Trim(v));
    if (m == "all" || m == "1" || m == "on") {
      s.LimitedBroadcast = s.DirectedBroadcast = true;
    } else if (m == "off" || m == "0" || m == "none") {
      s.LimitedBroadcast = s.DirectedBroadcast = false;
    } else if (m == "limited") {
      s.LimitedBroadcast = true;
      s.DirectedBroadcast = false;
    } else if (m == "directed") {
      s.LimitedBroadcast = false;
      s.DirectedBroadcast = true;
    } else {
      bad("KEL_NET_BROADCAST", v);
    }
  }
  return s;
}

TNetSettings NetSettingsFromEnv() {
  return NetSettingsFromEnv(TNetSettings{}, [](const char* n) { return std::getenv(n); });
}

bool LoopbackOnly() {
  const char* v = std::getenv("KEL_NET_LOOPBACK_ONLY");
  // Only the exact value "1" turns the guard on; "true" or " 1" do not.
  return v && std::string_view(v) == "1";
}

bool IsLoopbackAddress(const std::string& a) {
  std::string_view s = Trim(a);
  if (s == "localhost" || s == "::1" || s == "[::1]") return true;
  if (s.starts_with("::ffff:")) s.remove_prefix(7);
  unsigned char b[4];
  return ParseIPv4(s, b) && b[0] == 127;
}

bool NetTargetAllowed(const std::string& a, const std::function<void(const std::string&)>& log) {
  if (!LoopbackOnly() || IsLoopbackAddress(a)) return true;
  if (log) log("Síť: spojení na " + a + " odmítnuto (KEL_NET_LOOPBACK_ONLY=1)");
  return false;
}

}  // namespace kel

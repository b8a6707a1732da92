// The LAN settings from the environment, the loopback guard, connect strings and the
// peer's name as a screen shows it.
#include <gtest/gtest.h>

#include <map>

#include "net/net_link.h"
#include "net/net_settings.h"
#include "net/transport.h"
#include "net_fixtures.h"

namespace kel {
namespace {

TEST(NetSettings, EnvironmentOverridesDefaults) {
  struct TCase {
    std::map<std::string, std::string> Env;
    int Tcp, Udp;
    std::string Listen;
    std::vector<std::string> Targets;
    bool Limited, Directed;
    size_t Problems;
  };
  // The second case shows that the listen address is trimmed, a trailing comma in the discovery
  // list adds no empty target, port 0 is accepted, and "off" turns off both broadcast kinds. The
  // capitalised "Directed" in the fourth case is still recognised.
  const TCase cases[] = {
      {{}, 19840, 19841, "0.0.0.0", {}, true, true, 0},
      {{{"KEL_NET_TCP_PORT", "0"},
        {"KEL_NET_UDP_PORT", "40001"},
        {"KEL_NET_LISTEN", " 127.0.0.1 "},
        {"KEL_NET_DISCOVERY", "127.0.0.1, 127.0.0.2,"},
        {"KEL_NET_BROADCAST", "off"}},
       0,
       40001,
       "127.0.0.1",
       {"127.0.0.1", "127.0.0.2"},
       false,
       false,
       0},
      {{{"KEL_NET_BROADCAST", "limited"}}, 19840, 19841, "0.0.0.0", {}, true, false, 0},
      {{{"KEL_NET_BROADCAST", "Directed"}}, 19840, 19841, "0.0.0.0", {}, false, true, 0},
      // Nonsense keeps the default and is described.
      {{{"KEL_NET_TCP_PORT", "65536"}, {"KEL_NET_UDP_PORT", "12a"}, {"KEL_NET_BROADCAST", "x"}},
       19840,
       19841,
       "0.0.0.0",
       {},
       true,
       true,
       3},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> problems;
    const TNetSettings s = NetSettingsFromEnv(
        TNetSettings{},
        [&c](const char* n) -> const char* {
          // Returning nullptr for a variable the case leaves out stands for an unset variable, so
          // only the listed variables override the defaults.
          auto it = c.Env.find(n);
          return it == c.Env.end() ? nullptr : it->second.c_str();
        },
        &problems);
    EXPECT_EQ(s.TcpPort, c.Tcp);
    EXPECT_EQ(s.UdpPort, c.Udp);
    EXPECT_EQ(s.ListenAddress, c.Listen);
    EXPECT_EQ(s.DiscoveryTargets, c.Targets);
    EXPECT_EQ(s.LimitedBroadcast, c.Limited);
    EXPECT_EQ(s.DirectedBroadcast, c.Directed);
    EXPECT_EQ(problems.size(), c.Problems);
  }
}

// With the guard variable unset, any address passes. After GuardLoopback, only loopback forms
// pass: the whole 127 range, ::1, localhost and the IPv4-mapped loopback. Each refusal appends
// exactly one log line and allowed targets log nothing, so the seven refused targets give seven
// lines.
TEST(NetSettings, LoopbackGuardRefusesAndLogsOtherAddresses) {
  std::vector<std::string> log;
  auto logger = [&log](const std::string& l) { log.push_back(l); };
  unsetenv("KEL_NET_LOOPBACK_ONLY");
  EXPECT_TRUE(NetTargetAllowed("192.168.1.5", logger));
  test::GuardLoopback();
  for (const char* ok : {"127.0.0.1", "127.255.0.9", "::1", "localhost", "::ffff:127.0.0.1"})
    EXPECT_TRUE(NetTargetAllowed(ok, logger)) << ok;
  for (const char* bad :
       {"192.168.1.5", "255.255.255.255", "128.0.0.1", "127.0.0", "::2", "example.org", ""})
    EXPECT_FALSE(NetTargetAllowed(bad, logger)) << bad;
  ASSERT_EQ(log.size(), 7u);
  EXPECT_EQ(log[0], "Síť: spojení na 192.168.1.5 odmítnuto (KEL_NET_LOOPBACK_ONLY=1)");
}

// ParseConnectString accepts only the kLanGameId prefix and needs an address:port part. A port
// that is not a number or is above 65535 falls back to 19840 instead of failing, while an
// unbracketed IPv6 address is refused.
TEST(NetSettings, ConnectStrings) {
  struct TCase {
    std::string Code;
    bool Ok;
    std::string Addr;
    int Port;
  };
  const TCase cases[] = {
      {"kel|10.0.0.7:19850|", true, "10.0.0.7", 19850},
      {"kel|10.0.0.7:abc", true, "10.0.0.7", 19840},
      {"kel|10.0.0.7:99999|tok", true, "10.0.0.7", 19840},
      {"other|10.0.0.7:19850|", false, "", 0},
      {"kel|10.0.0.7|", false, "", 0},
      {"kel|::1:19840|", false, "", 0},
      {"kel", false, "", 0},
  };
  for (const TCase& c : cases) {
    std::string addr, token;
    int port = 0;
    EXPECT_EQ(ParseConnectString(c.Code, kLanGameId, addr, port, token), c.Ok) << c.Code;
    if (!c.Ok) continue;
    EXPECT_EQ(addr, c.Addr);
    EXPECT_EQ(port, c.Port);
  }
  // MakeConnectString writes the form ParseConnectString reads, ending with a bar and an empty
  // token.
  EXPECT_EQ(MakeConnectString("kel", "10.0.0.7", 19850), "kel|10.0.0.7:19850|");
}

// SafePeerName drops angle brackets and control characters, including newline and escape. It also
// drops the leading byte sequences before "reversed" and "broken", collapses and trims spaces, and
// cuts a 40-character name to 24 characters plus an ellipsis.
TEST(NetSettings, PeerNameIsPlainTextOfSaneLength) {
  const std::pair<std::string, std::string> cases[] = {
      {"Kapitán Černý", "Kapitán Černý"},
      {"<b>Bold</b>\n\x1b[31m", "bBold/b[31m"},
      {"  a   b  ", "a b"},
      {"\xE2\x80\xAEreversed", "reversed"},
      {"\xFF\xFE"
       "broken",
       "broken"},
      {std::string(40, 'x'), std::string(24, 'x') + "…"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(SafePeerName(in), out) << in;
}

}  // namespace
}  // namespace kel

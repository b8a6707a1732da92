// Two keelwright-cli processes play a LAN battle over TCP on 127.0.0.1 to the end: by the
// host's address, and found by discovery aimed at 127.0.0.1 with broadcasts off.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <regex>

#include "cli_run.h"
#include "net/free_port.h"

namespace kel::clitest {
namespace {

// Returns the last non-empty line, ignoring trailing newlines, or an empty string if there is
// none. For "a\nb\n\n": end is 2 (the b), start is 1, so the result is "b".
std::string LastLine(const std::string& AOut) {
  const size_t end = AOut.find_last_not_of('\n');
  if (end == std::string::npos) return {};
  const size_t start = AOut.rfind('\n', end);
  return AOut.substr(start == std::string::npos ? 0 : start + 1,
                     end - (start == std::string::npos ? 0 : start + 1) + 1);
}

TEST(LanCli, HostAndJoinPlayToTheSameEnd) {
  const char* exe = std::getenv("KEL_CLI");
  ASSERT_NE(exe, nullptr);
  // Runs once joining by address and once by discovery, each with a freshly chosen UDP port.
  for (const bool discover : {false, true}) {
    SCOPED_TRACE(discover ? "discovery" : "address");
    const int udp = test::FreeLoopbackPort(true);
    const std::string env =
        "KEL_NET_LOOPBACK_ONLY=1 KEL_NET_BROADCAST=off KEL_NET_DISCOVERY=127.0.0.1 "
        "KEL_NET_UDP_PORT=" +
        std::to_string(udp);
    const std::string hostReplay = TempPath("lan_host.json"),
                      joinReplay = TempPath("lan_join.json");
    // --port 0 lets the host pick its TCP port. 2>&1 merges its stderr into the pipe, so every
    // host line is read here.
    const std::string cmd = env + " '" + exe +
                            "' lan host --map 1 --level 1 --port 0 --bind 127.0.0.1 --timeout 60 "
                            "--name Hostitel --replay " +
                            Quote(hostReplay) + " 2>&1";
    FILE* host = ::popen(cmd.c_str(), "r");
    ASSERT_NE(host, nullptr);
    // The host says where it listens before anyone can join.
    std::string hostOut;
    int port = 0;
    char line[4096];
    const std::regex listening("port ([0-9]+)\\)");
    // Reads host output until a "port N)" line gives the real port. The join must not start before
    // that, or nothing would be listening yet.
    while (port == 0 && std::fgets(line, sizeof line, host)) {
      hostOut += line;
      std::cmatch m;
      if (std::regex_search(line, m, listening)) port = std::stoi(m[1]);
    }
    ASSERT_GT(port, 0) << hostOut;
    const std::string target = discover ? "--discover" : "127.0.0.1:" + std::to_string(port);
    // The join runs to its end while the host keeps running. The host's remaining output is then
    // drained, and pclose waits for the host to exit.
    const TRun join =
        CliWithEnv(env, "lan join " + target + " --level 1 --timeout 60 --name Host --replay " +
                            Quote(joinReplay));
    while (std::fgets(line, sizeof line, host)) hostOut += line;
    const int hostStatus = ::pclose(host);

    EXPECT_EQ(join.Code, 0) << join.Out << join.Err;
    EXPECT_EQ(WEXITSTATUS(hostStatus), 0) << hostOut;
    // The same agreed end on both sides, with a winner.
    EXPECT_EQ(LastLine(join.Out), LastLine(hostOut));
    EXPECT_NE(LastLine(hostOut).find("\"winner\":"), std::string::npos) << hostOut;
    EXPECT_EQ(LastLine(hostOut).find("\"winner\":0"), std::string::npos) << hostOut;
    EXPECT_NE(join.Out.find("hraješ za Piráty (připojený)"), std::string::npos) << join.Out;
    EXPECT_NE(hostOut.find("hra zahájena s Host, hraješ za Královskou flotilu (hostitel)"),
              std::string::npos)
        << hostOut;
    if (discover) {
      EXPECT_NE(join.Out.find("Nalezena hra Hostitel (127.0.0.1:"), std::string::npos) << join.Out;
    }
    // The two recordings, one from each side, must both verify.
    const TRun verify = Cli("replay verify " + Quote(hostReplay) + " " + Quote(joinReplay));
    EXPECT_EQ(verify.Code, 0) << verify.Out << verify.Err;
  }
}

}  // namespace
}  // namespace kel::clitest

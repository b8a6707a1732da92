// keelwright-cli online: what it refuses before playing, each with one clear line.
#include <gtest/gtest.h>

#include "cli_run.h"
#include "net/free_port.h"

namespace kel::clitest {
namespace {

TEST(OnlineCli, RefusesWithOneLine) {
  // A loopback URL on a port where nothing listens, so connecting fails.
  const std::string closed =
      "http://127.0.0.1:" + std::to_string(test::FreeLoopbackPort(false)) + "/?r=";
  struct TCase {
    std::string Args;
    const char* Says;
  };
  const TCase cases[] = {
      {"online play --level 1 --map 9 --url " + closed, "mise 0..5"},
      {"online play --level 1 --url " + closed, "Server neodpovídá"},
      {"online play --level 1 --url http://192.0.2.1/?r=", "KEL_NET_LOOPBACK_ONLY=1"},
      {"online play --level 9 --url " + closed, "--level"},
  };
  for (const TCase& c : cases) {
    const TRun r = CliWithEnv("KEL_NET_LOOPBACK_ONLY=1", c.Args);
    EXPECT_NE(r.Code, 0) << c.Args;
    EXPECT_NE(r.Err.find(c.Says), std::string::npos) << c.Args << "\n" << r.Err;
  }
}

}  // namespace
}  // namespace kel::clitest

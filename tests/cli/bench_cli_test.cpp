// keelwright-cli bench: the behaviour signature of the rules and the computer's play.
#include <gtest/gtest.h>

#include <string>

#include "cli/cli_run.h"

namespace kel {
namespace {

// Set on purpose only: a change of the rules or of the computer's play changes it.
constexpr const char* kSignature = "9571745902852352353";

TEST(BenchCli, SignatureIsPinned) {
  const clitest::TRun r = clitest::Cli("bench");
  ASSERT_EQ(r.Code, 0) << r.Err;
  const size_t at = r.Out.find("podpis: ");
  ASSERT_NE(at, std::string::npos) << r.Out;
  const size_t from = at + 8;
  const std::string signature = r.Out.substr(from, r.Out.find('\n', from) - from);
  EXPECT_EQ(signature, kSignature)
      << r.Out
      << "\nThe seeded computer battles of `keelwright-cli bench` came out differently, so the "
         "rules or the computer's play changed. If that is intended, set kSignature in "
         "tests/cli/bench_cli_test.cpp to "
      << signature
      << " in the same commit and say why in its message; otherwise the battle lines above "
         "show which maps play differently.";
}

}  // namespace
}  // namespace kel

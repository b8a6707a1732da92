// The game's command line: help, version and the refusals, all before any window opens.
#include <gtest/gtest.h>

#include <string>

#include "cli/cli_run.h"

namespace kel {
namespace {

// Each case gives the arguments, the exit code expected and a piece of text the output must
// contain. Code 0 is looked for on standard output and a refusal on standard error, so help or
// version text printed to the wrong stream fails.
TEST(AppOptions, HelpVersionAndRefusals) {
  struct TCase {
    const char* Args;
    int Code;
    const char* Says;
  } const cases[] = {
      {"--help", 0, "Použití: keelwright [--documents SLOŽKA]"},
      {"--version", 0, "keelwright "},
      {"--pick 10", 2, "keelwright: --pick musí být 1..9, ne 10; použití: keelwright "},
      {"--pick 8 --autopilot 0", 2, "keelwright: --autopilot musí být 1..5, ne 0; použití: "},
      {"--pick 1 --mission 6", 2, "keelwright: --mission musí být 0..5, ne 6; použití: "},
      {"--mission", 2, "keelwright: --mission potřebuje hodnotu; použití: "},
      {"--frob", 2, "keelwright: neznámá volba --frob; použití: "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args);
    const clitest::TRun r = clitest::RunProgram(KEL_APP_EXE, "", c.Args);
    EXPECT_EQ(r.Code, c.Code);
    const std::string& said = c.Code == 0 ? r.Out : r.Err;
    EXPECT_NE(said.find(c.Says), std::string::npos) << r.Out << r.Err;
    if (c.Code != 0) {
      // A refusal must be one line: its only newline is the last character of the error text.
      EXPECT_EQ(r.Err.find('\n'), r.Err.size() - 1) << r.Err;
    }
  }
}

}  // namespace
}  // namespace kel

// End-to-end runs of keelwright-cli.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "cli/cli_run.h"
#include "records/json_writer.h"

namespace kel {
namespace {

using clitest::Cli;
using clitest::TempPath;
using clitest::TRun;

// Text-mode write to a temporary path that includes the pid; an existing file is overwritten.
std::string Save(const std::string& name, const std::string& text) {
  const std::string p = TempPath(name);
  std::ofstream(p) << text;
  return p;
}

TEST(Cli, RefusalGivesReasonAndExitCode2) {
  // new prints a starting state as JSON on stdout, which is saved so apply can read it from a
  // file.
  const TRun s = Cli("new 1");
  ASSERT_EQ(s.Code, 0) << s.Err;
  const std::string st = Save("m1.json", s.Out);
  // Ship 2 is a pirate sloop; side 1 is to move.
  const TRun r = Cli("apply '" + st + "' '{\"kind\":4,\"u\":2,\"mq\":3,\"mr\":2}'");
  // A refused action exits with 2, writes the reason to stderr and prints nothing on stdout.
  EXPECT_EQ(r.Code, 2);
  EXPECT_NE(r.Err.find("loď není na tahu"), std::string::npos) << r.Err;
  EXPECT_TRUE(r.Out.empty());
}

TEST(Cli, SalvoHashMatchesHashCommand) {
  // Training mission: the Royal sloop sails next to the pirate and fires.
  TRun s = Cli("new -2");
  ASSERT_EQ(s.Code, 0) << s.Err;
  Json st = JsonParse(s.Out);
  // Put the pirate sloop at (11,9) and the Royal sloop at (11,10) heading NW.
  st["u"][2][3] = 11;
  st["u"][2][4] = 9;
  st["u"][1][3] = 11;
  st["u"][1][4] = 10;
  st["u"][1][5] = 4;
  const std::string path = Save("salvo.json", JsonDump(st));
  const TRun a = Cli("apply '" + path +
                     "' "
                     "'{\"kind\":2,\"u\":1,\"mq\":11,\"mr\":10,\"f\":4,\"aq\":11,\"ar\":9,\"ab\":0,"
                     "\"c\":0,\"ha\":true}'");
  // apply prints an object that holds the winner, the state after the action and a hash.
  ASSERT_EQ(a.Code, 0) << a.Err;
  const Json out = JsonParse(a.Out);
  ASSERT_TRUE(out.is_object());
  EXPECT_EQ(out["winner"], 0);
  EXPECT_EQ(out["state"]["u"][2][6], 14 - 8);  // the salvo did 8
  const std::string next = Save("after.json", a.Out);
  // hash on the state that apply printed must give the same number apply reported with it.
  const TRun h = Cli("hash '" + next + "'");
  ASSERT_EQ(h.Code, 0) << h.Err;
  EXPECT_EQ(std::stoll(h.Out), out["hash"].get<std::int64_t>());
}

// Unreadable and truncated state files, an argument that is not a state file, bad ship numbers, an
// action without kind or with an unknown one, an unknown mission and a bad target query. Each must
// exit with 2 and write one stderr line.
TEST(Cli, BadInputIsOneLineAndExit2) {
  const std::string bad = Save("bad.json", "{\"tn\":1");
  const std::string good = Save("good.json", Cli("new 0").Out);
  struct Case {
    std::string args;
  } table[] = {
      {"hash /nonexistent/state.json"},
      {"hash '" + bad + "'"},
      {"hash '{\"tn\":1}'"},
      {"reach '" + good + "' 99"},
      {"reach '" + good + "' x"},
      {"legal '" + good + "' -1"},
      {"apply '" + good + "' '{\"u\":1}'"},
      {"apply '" + good + "' '{\"kind\":9,\"u\":1}'"},
      {"new 7"},
      {"targets '" + good + "' 1 3 4 9"},
  };
  for (const Case& c : table) {
    const TRun r = Cli(c.args);
    EXPECT_EQ(r.Code, 2) << c.args;
    EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << c.args << ": " << r.Err;
  }
}

TEST(Cli, DrivesABattleThroughStdin) {
  const TRun s = Cli("new 3");
  ASSERT_EQ(s.Code, 0);
  // "-" reads the state from stdin, which is the second argument to Cli. Each step pipes the
  // previous step's stdout onward.
  const TRun l = Cli("legal - 1", s.Out);
  ASSERT_EQ(l.Code, 0) << l.Err;
  // The first legal action is taken verbatim as apply's action argument.
  const std::string first = l.Out.substr(0, l.Out.find('\n'));
  const TRun a = Cli("apply - '" + first + "'", s.Out);
  ASSERT_EQ(a.Code, 0) << a.Err;
  // endturn reads apply's whole output from stdin, not just its state; the result's state then has
  // ap equal to 2.
  const TRun e = Cli("endturn -", a.Out);
  ASSERT_EQ(e.Code, 0) << e.Err;
  const Json out = JsonParse(e.Out);
  EXPECT_EQ(out["state"]["ap"], 2);
  const TRun r = Cli("reach - 1", s.Out);
  ASSERT_EQ(r.Code, 0);
  // For ship 1 in the starting state, the first reach entry is at cost 0.
  EXPECT_EQ(JsonParse(r.Out)[0], JsonParse("{\"q\":2,\"r\":12,\"facing\":4,\"cost\":0}"));
}

TEST(Cli, PlayEndsWithAWinner) {
  // A whole battle runs without any input and must end with a winner line.
  const TRun r = Cli("play 1 7");
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_NE(r.Out.find("Vítěz: "), std::string::npos);
}

}  // namespace
}  // namespace kel

// keelwright-cli's command line: help for every command, the version, and one Czech line
// with exit code 2 for a command line it cannot use.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_run.h"

namespace kel {
namespace {

using clitest::Cli;
using clitest::TRun;

// The commands a help text lists under "Příkazy:", the first word of each row.
std::vector<std::string> ListedCommands(const std::string& help) {
  std::vector<std::string> out;
  std::istringstream s(help);
  bool in = false;
  for (std::string line; std::getline(s, line);) {
    if (line == "Příkazy:") {
      in = true;
    } else if (in && line.starts_with("  ")) {
      out.push_back(line.substr(2, line.find(' ', 2) - 2));
    } else {
      in = false;
    }
  }
  return out;
}

// Walks the help of the program and of every command it lists, down to the last level.
TEST(CliHelp, EveryCommandAnswersHelp) {
  std::vector<std::string> todo = {""};
  int seen = 0;
  while (!todo.empty()) {
    const std::string path = todo.back();
    todo.pop_back();
    SCOPED_TRACE(path);
    const TRun r = Cli(path + " --help");
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_TRUE(r.Err.empty()) << r.Err;
    const std::string usage = "Použití: keelwright-cli" + (path.empty() ? "" : " " + path);
    EXPECT_NE(r.Out.find(usage), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("-h,--help"), std::string::npos) << r.Out;
    for (const std::string& c : ListedCommands(r.Out))
      todo.push_back(path.empty() ? c : path + " " + c);
    ++seen;
  }
  EXPECT_GE(seen, 20) << "the program's help lists its commands";
}

TEST(CliHelp, VersionNamesTheProgram) {
  const TRun r = Cli("--version");
  EXPECT_EQ(r.Code, 0);
  EXPECT_TRUE(std::regex_match(r.Out, std::regex("keelwright-cli [0-9][0-9a-z.]*\n"))) << r.Out;
}

// Whatever is wrong, it comes as one line naming the fault and the command's usage.
TEST(CliHelp, UnusableCommandLineIsOneCzechLine) {
  struct TCase {
    const char* Args;
    const char* Says;
  } const cases[] = {
      {"", "chybí příkaz; použití: keelwright-cli new|hash|"},
      {"frob", "neznámý příkaz frob; použití: keelwright-cli "},
      {"--frob", "neznámá volba --frob; použití: keelwright-cli "},
      {"replay", "chybí příkaz; použití: replay verify|show|pack|unpack"},
      {"map frob", "neznámý příkaz frob; použití: map check|list|export"},
      {"replay verify --fast x.json", "neznámá volba --fast; použití: replay verify SOUBOR..."},
      {"hash a b", "nadbytečný argument b; použití: hash STAV"},
      {"reach x", "chybí LOĎ; použití: reach STAV LOĎ"},
      {"map export x --dir", "--dir potřebuje hodnotu; použití: map export "},
      {"targets x 1 2 3 4 5", "má příliš mnoho hodnot; použití: targets STAV LOĎ [Q R KURZ]"},
      {"league --levels 1,3 --maps 0 --games x", "--games musí být 1..1000, ne x; použití: league"},
      {"battle --map 0 --royal 1 --pirates 2 --quiet=maybe", "--quiet nemá platnou hodnotu"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args);
    const TRun r = Cli(c.Args);
    EXPECT_EQ(r.Code, 2);
    EXPECT_TRUE(r.Out.empty()) << r.Out;
    EXPECT_TRUE(r.Err.starts_with("keelwright-cli: ")) << r.Err;
    EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find('\n'), r.Err.size() - 1) << r.Err;
  }
}

}  // namespace
}  // namespace kel

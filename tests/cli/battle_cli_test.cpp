// keelwright-cli battle and league: refusals, the log and summary, reproducible battles,
// and replays that verify.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "cli_run.h"
#include "records/json_writer.h"

namespace kel {
namespace {

using clitest::TRun;

// Runs the keelwright-cli binary through clitest::Cli and checks the exit code, stdout and stderr
// of the battle and league commands. Scratch makes temporary paths with a "battle_" prefix, and
// Lines splits output at newlines. Bad arguments must give exit code 2, exactly one stderr line
// and empty stdout. A good battle prints time-stamped log lines and ends with a JSON summary line.
// The replay written by --replay is checked again by "replay verify". Seeded runs with --no-budget
// are compared after the time stamps are stripped.
std::string Scratch(const std::string& name) {
  return clitest::TempPath("battle_" + name);
}

// std::getline yields no empty entry after a final newline, so "a\nb\n" gives two lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream s(text);
  for (std::string l; std::getline(s, l);) out.push_back(l);
  return out;
}

TEST(BattleCli, BadInputGetsOneLineAndExit2) {
  struct TCase {
    const char* Args;
    const char* Says;
  } const cases[] = {
      {"battle", "použití: battle"},
      {"battle --map 0 --royal 1", "použití: battle"},
      {"battle --map 0 --royal 7 --pirates 1", "--royal musí být úroveň 0..5, ne 7"},
      {"battle --map 0 --royal 1 --pirates x", "--pirates musí být úroveň 0..5, ne x"},
      {"battle --map 9 --royal 1 --pirates 1", "mapa 9 neexistuje"},
      {"battle --map CAMP_05:99 --royal 1 --pirates 1", "CAMP_05 má mapy 1..6, ne 99"},
      {"battle --map nowhere.json:1 --royal 1 --pirates 1", "nelze číst soubor: nowhere.json"},
      {"battle --map /:1 --royal 1 --pirates 1", "soubor není běžný soubor: /"},
      {"battle --map /dev/zero:1 --royal 1 --pirates 1", "soubor není běžný soubor: /dev/zero"},
      {"battle --map 0 --royal 1 --pirates 1 --seed 0", "--seed musí být číslo 1..4294967295"},
      {"battle --map 0 --royal 1 --pirates 1 --seed 4294967296", "--seed musí být číslo"},
      {"battle --map 0 --royal 1 --pirates 1 --seed", "--seed potřebuje hodnotu"},
      {"battle --map 0 --royal 1 --pirates 1 --fast", "neznámá volba --fast"},
      {"battle --map 0 --royal 1 --pirates 1 --captain 6",
       "--captain musí být úroveň kapitána 0..5, ne 6"},
      {"battle --map 0 --royal 1 --pirates 1 --quiet --replay /nonexistent/dir/b.json",
       "Záznam bitvy nejde uložit: /nonexistent/dir/b.json"},
      {"league --levels 1 --maps 0 --games 1", "aspoň dvě různé úrovně"},
      {"league --levels 1,1 --maps 0 --games 1", "aspoň dvě různé úrovně"},
      {"league --levels 1,9 --maps 0 --games 1", "úroveň musí být 0..5, ne 9"},
      {"league --levels 1,3 --maps 0-9 --games 1", "mapa 6 neexistuje"},
      {"league --levels 1,3 --maps 5-2 --games 1", "rozsah map 5-2 nejde přečíst"},
      {"league --levels 1,3 --maps 0 --games 0", "--games musí být 1..1000, ne 0"},
      {"league --levels 1,3 --maps 0 --games 1 --jobs 0", "--jobs musí být 1..64, ne 0"},
      {"league --levels 1,3 --games 1", "použití: league"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args);
    const TRun r = clitest::Cli(c.Args);
    EXPECT_EQ(r.Code, 2);
    EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
    // Exactly one line, so each refusal can carry no extra usage text or stack of messages.
    EXPECT_EQ(Lines(r.Err).size(), 1u) << r.Err;
    EXPECT_TRUE(r.Out.empty()) << r.Out;
  }
}

TEST(BattleCli, LogLinesThenSummaryAndAReplayThatVerifies) {
  const std::string replay = Scratch("battle.json");
  const TRun r = clitest::Cli(
      "battle --map 0 --royal 5 --pirates 2 --seed 11 --no-budget --replay '" + replay + "'");
  ASSERT_EQ(r.Code, 0) << r.Err;
  const std::vector<std::string> lines = Lines(r.Out);
  ASSERT_GE(lines.size(), 6u);
  // Every line but the last must start with an HH:MM:SS time stamp and a space; the last line is
  // the JSON summary.
  const std::regex logLine(R"(^\d\d:\d\d:\d\d .+)");
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    EXPECT_TRUE(std::regex_match(lines[i], logLine)) << lines[i];
  EXPECT_NE(lines[0].find(" --- Nová hra: Mise 1 ("), std::string::npos) << lines[0];
  // The closing three lines are, in order, the battle result, the note that the replay was saved,
  // and the summary.
  EXPECT_NE(lines[lines.size() - 3].find(" *** AI vs AI: "), std::string::npos);
  EXPECT_NE(lines[lines.size() - 2].find(" ▶ Záznam bitvy uložen ("), std::string::npos);

  const Json summary = JsonParse(lines.back());
  ASSERT_TRUE(summary.is_object()) << lines.back();
  std::vector<std::string> keys;
  // items() must give the keys in the order written, since the test compares them against this
  // exact order.
  for (const auto& [k, v] : summary.items()) keys.push_back(k);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"winner", "rounds", "royal_left", "pirates_left", "hash"}));
  // This seeded battle must be decided, so a draw value of 0 would fail here.
  EXPECT_TRUE(summary["winner"] == 1 || summary["winner"] == 2);

  const TRun v = clitest::Cli("replay verify '" + replay + "'");
  EXPECT_EQ(v.Code, 0) << v.Out << v.Err;
  EXPECT_NE(v.Out.find("přehrání sedí"), std::string::npos) << v.Out;
  std::ifstream f(replay, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  // A byte-order mark at the start of the file is dropped so that JsonParse gets plain JSON.
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  const Json rec = JsonParse(text);
  EXPECT_EQ(rec["mode"], "aivsai");
  EXPECT_EQ(rec["royal"], "Neptun");
  EXPECT_EQ(rec["pirate"], "Lodník");
  // The recorded final hash and the summary's hash must be the same value.
  EXPECT_EQ(rec["final"], summary["hash"]);
}

// Time stamps aside, a seeded battle without the budget is the same battle to the byte.
TEST(BattleCli, SeedAndNoBudgetReproduceTheBattle) {
  for (const char* levels : {"--royal 1 --pirates 2", "--royal 5 --pirates 0"}) {
    SCOPED_TRACE(levels);
    const std::string args = std::string("battle --map 5 ") + levels + " --seed 123 --no-budget";
    // A line longer than 9 characters with ':' at index 2 loses its first 9 characters, the stamp
    // and its space: "12:34:56 Tah 1" becomes "Tah 1". Other lines stay whole.
    auto untimed = [](const std::string& out) {
      std::string s;
      for (const std::string& l : Lines(out))
        s += (l.size() > 9 && l[2] == ':' ? l.substr(9) : l) + "\n";
      return s;
    };
    const TRun a = clitest::Cli(args), b = clitest::Cli(args);
    ASSERT_EQ(a.Code, 0) << a.Err;
    EXPECT_EQ(untimed(a.Out), untimed(b.Out));
    // Quiet runs print only the summary, and it must equal the last line of the full run with the
    // same arguments.
    const TRun qa = clitest::Cli(args + " --quiet"), qb = clitest::Cli(args + " --quiet");
    EXPECT_EQ(qa.Out, qb.Out);
    EXPECT_EQ(Lines(qa.Out).size(), 1u);
    EXPECT_EQ(Lines(qa.Out).back(), Lines(a.Out).back());
  }
}

// As a captain's fleet the Royal side gets its captain bonus instead of the level's ship
// bonus; the trace shows the search's choices before each turn.
TEST(BattleCli, CaptainFleetAndTrace) {
  const TRun r = clitest::Cli("battle --map 5 --royal 5 --pirates 3 --captain 5 --seed 4 --trace");
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_NE(r.Out.find(" Bonus kapitána úr. 5 (Královští): "), std::string::npos) << r.Out;
  // With a captain set, the Royal side shows the captain bonus line and no ship-bonus line, while
  // the Pirates keep theirs.
  EXPECT_EQ(r.Out.find("Královští — bonus lodí"), std::string::npos);
  EXPECT_NE(r.Out.find("Piráti — bonus lodí AI 20 % (Kapitán)"), std::string::npos);
  // A leading "\n" means these trace lines start their own line, without a time stamp in front.
  EXPECT_NE(r.Out.find("\nplán: síla "), std::string::npos);
  EXPECT_NE(r.Out.find("\nai: T1 Král krok: vybráno "), std::string::npos);
  EXPECT_TRUE(JsonParse(Lines(r.Out).back()).is_object());
}

TEST(BattleCli, CampaignMap) {
  const TRun r = clitest::Cli("battle --map CAMP_05:1 --royal 3 --pirates 3 --seed 2 --quiet");
  ASSERT_EQ(r.Code, 0) << r.Err;
  // With --quiet, the whole of stdout is the single JSON summary.
  EXPECT_TRUE(JsonParse(r.Out).is_object()) << r.Out;
}

TEST(LeagueCli, SmallLeagueFinishesAndEveryReplayVerifies) {
  namespace fs = std::filesystem;
  const std::string dir = Scratch("league");
  // The directory is cleared first, so the file count below sees only replays from this run.
  fs::remove_all(dir);
  const std::string args =
      "league --levels 1,3 --maps 0,CAMP_05:1 --games 1 --seed 7 --no-budget --replays '" + dir +
      "'";
  const TRun r = clitest::Cli(args + " --jobs 2");
  ASSERT_EQ(r.Code, 0) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("Plavčík (1) × Kapitán (3)"), std::string::npos) << r.Out;
  // Four replays are expected from this league, and all of them must pass the CLI's own
  // verification.
  EXPECT_NE(r.Out.find("záznamy bitev ověřeny: 4/4"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("2 úlohy v samostatných procesech"), std::string::npos) << r.Out;
  std::string files;
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    files += " '" + e.path().string() + "'";
    ++n;
  }
  EXPECT_EQ(n, 4);
  // Every file is passed to a single verify call, each path quoted.
  const TRun v = clitest::Cli("replay verify" + files);
  EXPECT_EQ(v.Code, 0) << v.Out << v.Err;

  // One process or two: the same battles, so the same table of results.
  auto results = [](const std::string& out) {
    // Only the text from the "dvojice" heading to "úroveň" is compared, so lines that depend on
    // the job count, such as the process note, stay out of the comparison.
    const size_t from = out.find("dvojice"), to = out.find("úroveň");
    return out.substr(from, to - from);
  };
  const TRun one = clitest::Cli(args + " --jobs 1");
  ASSERT_EQ(one.Code, 0) << one.Out;
  EXPECT_EQ(results(one.Out), results(r.Out));
  // The replay directory is removed so no files from this run remain.
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kel

// keelwright-cli for map makers: map check, map list, map export, new on a campaign map.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cli/cli_run.h"
#include "records/state_json.h"
#include "rules/file_io.h"
#include "rules/json.h"
#include "rules/map_v2.h"
#include "rules/missions.h"
#include "rules/resources.h"

namespace kel {
namespace {

namespace fs = std::filesystem;

using clitest::TRun;

// One scratch folder for the whole test process, named by the pid so parallel runs keep apart. The
// static lambda runs only on the first call: it removes anything left under that name and creates
// the folder empty. Every Save and export below writes into it.
fs::path Dir() {
  static const fs::path d = [] {
    const fs::path p =
        fs::path(::testing::TempDir()) / ("kelcli_map_" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
  }();
  return d;
}

// Writes the text in binary mode, so no newline translation, over any file of the same name. The
// temporary stream is flushed and closed at the end of the statement, so the CLI run that follows
// reads the whole file.
std::string Save(const std::string& name, const std::string& text) {
  const fs::path p = Dir() / name;
  std::ofstream(p, std::ios::binary) << text;
  return p.string();
}

// Runs the CLI (arguments already quoted for the shell), with optional environment settings.
TRun Cli(const std::string& args, const std::string& env = "") {
  // The settings go before the program on the shell line, so they apply to that one CLI process
  // only and never to the test itself.
  return clitest::CliWithEnv(env, args);
}

// Single quotes make the shell pass a path with spaces as one argument.
std::string Q(const std::string& s) {
  return "'" + s + "'";
}

// Mission 1's starting battle as a campaign file named Fjord. The check cases below edit copies of
// this text by exact substring, so they depend on how StateToCampaignJson lays out terrain rows
// and facings.
std::string ValidMap() {
  return StateToCampaignJson(CreateBattleState(GetMission(1)), "Fjord");
}

TEST(CliMap, CheckReportsMessagesSummaryAndExitCode) {
  std::string badRow = ValidMap();
  // Replaces the first terrain row of this exact text (22 characters with its quotes, so 20 cells)
  // with one of 19 cells. The expected error reports it as row 2 with 19 of 20 characters.
  badRow.replace(badRow.find("\"##:...:##...........\""), 22, "\"##:...:##..........\"");
  std::string warned = ValidMap();
  // Swaps the 14-character facing "NW" of the first ship for an unknown "N". The check only warns
  // about it and keeps exit code 0.
  warned.replace(warned.find("\"facing\": \"NW\""), 14, "\"facing\": \"N\"");
  const std::string good = Save("good.json", ValidMap());
  // A file in the older format, with base, name and unit arrays: the check accepts it, marks it as
  // the older format and reports one ship per side.
  const std::string legacy = Save(
      "old.json", R"({"base": 2, "name": "Stará", "units": [[0, 1, 3, 3, 0], [1, 2, 9, 9, 3]]})");
  // Per case: the expected exit code is 0 when the maps are fine or only warned, 1 when any map
  // has errors, and 2 when a file can't be read or no file is given. The strings in out must each
  // appear somewhere in stdout, in any order.
  struct Case {
    std::string args;
    int code;
    std::vector<std::string> out;
  } cases[] = {
      {Q(good),
       0,
       {"mapa 1: Fjord · L · destroy_all · lodě 2 Královští, 3 Piráti", "v pořádku: 1 map"}},
      {Q(Save("bad.json", badRow)),
       1,
       {"CHYBA mapa 1: řádek terénu 2 má 19 znaků (má mít 20)", "mapa má chyby"}},
      {Q(Save("warned.json", warned)),
       0,
       {"Varování mapa 1: loď 0: neznámý kurz „N“, použit výchozí"}},
      {Q(legacy),
       0,
       {"(starší formát)", "mapa 1: Vlastní: Stará · ", "lodě 1 Královští, 1 Piráti"}},
      {Q(Save("broken.json", "[1, 2")), 1, {"CHYBA Soubor mapy je poškozený."}},
      {Q(good) + " " + Q(Save("bad2.json", badRow)), 1, {"v pořádku: 1 map", "mapa má chyby"}},
      {Q(good) + " /nonexistent/map.json", 2, {"v pořádku: 1 map"}},
      {"", 2, {}},
  };
  // Each case is a separate CLI process. Only stdout is searched, so a good map's summary must
  // still be printed when a later file fails, as in the two mixed cases.
  for (const Case& c : cases) {
    const TRun r = Cli("map check " + c.args);
    EXPECT_EQ(r.Code, c.code) << c.args << "\n" << r.Out << r.Err;
    for (const std::string& line : c.out)
      EXPECT_NE(r.Out.find(line), std::string::npos) << c.args << " lacks: " << line << "\n"
                                                     << r.Out;
  }
}

// Each built-in campaign must be listed by resource name with its Czech name in „“ quotes. Each of
// its maps must appear between ": " and " · ".
TEST(CliMap, ListShowsTheBuiltInCampaigns) {
  const TRun r = Cli("map list");
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_TRUE(r.Err.empty()) << r.Err;
  for (const TCampaignV2& c : LoadBuiltInCampaigns()) {
    EXPECT_NE(r.Out.find(c.Resource + " „" + c.NameCZ + "“"), std::string::npos) << c.Resource;
    for (const TMapV2& m : c.Maps)
      EXPECT_NE(r.Out.find(": " + m.NameCZ + " · "), std::string::npos) << m.NameCZ;
  }
}

TEST(CliMap, ExportWritesACheckableMapAndKeepsExistingFiles) {
  const std::string state =
      Save("state.json", JsonDump(StateToJson(CreateBattleState(GetMission(3)))));
  // KEL_DOCUMENTS_DIR names the documents folder. The export goes into its KeelhaulMaps subfolder
  // as the map name plus .json, and stdout holds only that path and a newline.
  const fs::path docs = Dir() / "docs";
  const std::string env = "KEL_DOCUMENTS_DIR=" + Q(docs.string());
  const fs::path file = docs / "KeelhaulMaps" / "Citadela.json";

  const TRun a = Cli("map export " + Q(state) + " Citadela", env);
  ASSERT_EQ(a.Code, 0) << a.Err;
  EXPECT_EQ(a.Out, file.string() + "\n");
  const std::string first = ReadFileBytes(file.string()).value_or("");
  // The exported file equals, byte for byte, what the library writes for the same state and name,
  // and it passes map check.
  EXPECT_EQ(first, StateToCampaignJson(CreateBattleState(GetMission(3)), "Citadela"));
  EXPECT_EQ(Cli("map check " + Q(file.string())).Code, 0);

  const std::string other =
      Save("state2.json", JsonDump(StateToJson(CreateBattleState(GetMission(2)))));
  // A second export to the same name is refused with exit code 2 and leaves the first file
  // unchanged. Only --force replaces it.
  const TRun b = Cli("map export " + Q(other) + " Citadela", env);
  EXPECT_EQ(b.Code, 2);
  EXPECT_NE(b.Err.find("už existuje"), std::string::npos) << b.Err;
  EXPECT_EQ(ReadFileBytes(file.string()).value_or(""), first);
  EXPECT_EQ(Cli("map export " + Q(other) + " Citadela --force", env).Code, 0);
  EXPECT_NE(ReadFileBytes(file.string()).value_or(""), first);

  const fs::path dir = Dir() / "elsewhere";
  // --dir gives the folder directly, without KEL_DOCUMENTS_DIR. The slash in the name "A/B" is
  // dropped from the file name, which gives AB.json.
  const TRun c = Cli("map export " + Q(state) + " " + Q("A/B") + " --dir " + Q(dir.string()));
  EXPECT_EQ(c.Code, 0) << c.Err;
  EXPECT_TRUE(fs::exists(dir / "AB.json"));

  // Four refusals: a name of only dots and slashes, a missing name, a missing state file and an
  // unknown subcommand. Each exits with 2 and writes exactly one line to stderr.
  for (const std::string& args :
       {"map export " + Q(state) + " " + Q("../.."), "map export " + Q(state),
        std::string("map export /nonexistent.json X"), std::string("map frob")}) {
    const TRun r = Cli(args, env);
    EXPECT_EQ(r.Code, 2) << args;
    EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << args << ": " << r.Err;
  }
}

// The folder of maps cannot be made in a read-only documents folder: the refusal says so
// instead of only finding the folder missing.
TEST(CliMap, ExportIntoAReadOnlyDocumentsFolderSaysWhy) {
  const std::string state =
      Save("ro_state.json", JsonDump(StateToJson(CreateBattleState(GetMission(1)))));
  const fs::path docs = Dir() / "readonly_docs";
  fs::create_directories(docs);
  // Only read and search are left for the owner, so nothing can be created inside.
  fs::permissions(docs, fs::perms::owner_read | fs::perms::owner_exec);
  // Root writes anywhere; without these capabilities it meets the permissions like anyone.
  const std::string drop = ::geteuid() == 0
                               ? "setpriv --bounding-set=-dac_override,-dac_read_search "
                                 "--inh-caps=-all "
                               : "";
  // Tries to create a folder inside, with the same capabilities the CLI will get. If that works,
  // this system doesn't enforce the permission, so the test skips, first restoring write access so
  // the folder can still be removed.
  const fs::path probe = docs / "probe";
  if (std::system((drop + "mkdir " + Q(probe.string()) + " 2>/dev/null").c_str()) == 0) {
    fs::permissions(docs, fs::perms::owner_all);
    GTEST_SKIP() << "no read-only folder can be made here";
  }
  // drop follows the environment settings, so under root setpriv wraps the CLI process itself.
  const TRun r = Cli("map export " + Q(state) + " Fjord",
                     "KEL_DOCUMENTS_DIR=" + Q(docs.string()) + " " + drop);
  // Write access is restored before any expectation runs, so a failed check still leaves a
  // removable folder.
  fs::permissions(docs, fs::perms::owner_all);
  EXPECT_EQ(r.Code, 2);
  EXPECT_NE(r.Err.find("Složku map " + (docs / "KeelhaulMaps").string() +
                       " nejde vytvořit: přístup odepřen"),
            std::string::npos)
      << r.Err;
  // The refused export left neither the maps folder nor a file behind.
  EXPECT_TRUE(fs::is_empty(docs));
}

TEST(CliMap, NewStartsACampaignMapWithItsFacings) {
  const auto text = ResourceText("CAMP_02");
  // The campaign part runs only when the CAMP_02 resource is found; the custom-file part below
  // always runs.
  if (text) {
    TCampaignV2 c;
    std::vector<std::string> messages;
    ASSERT_TRUE(ParseCampaign(*text, c, messages));
    ASSERT_GE(c.Maps.size(), 3u);
    // Maps[2] is the one the CLI calls CAMP_02:3, because map numbers in a spec count from 1.
    const TMapV2& m = c.Maps[2];
    const TRun r = Cli("new CAMP_02:3");
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(JsonParse(r.Out), StateToJson(CreateMapBattleState(m.Mission, m.Facings)));
  }

  // Ships 1 and 5 get facings other than mission 0's start. The round trip through a campaign file
  // then shows that new keeps the facings stored in the map.
  TSimState s = CreateBattleState(GetMission(0));
  s.Units[1].Facing = 0;
  s.Units[5].Facing = 3;
  const std::string file = Save("facings.json", StateToCampaignJson(s, "Kurzy"));
  const TRun r = Cli("new " + Q(file + ":1"));
  ASSERT_EQ(r.Code, 0) << r.Err;
  const Json st = JsonParse(r.Out);
  TSimState back;
  ASSERT_TRUE(StateFromJson(st, back));
  for (size_t i = 0; i < s.Units.size(); ++i)
    EXPECT_EQ(back.Units[i].Facing, s.Units[i].Facing) << i;

  std::string broken = StateToCampaignJson(s, "Kurzy");
  // Replaces the 8-character quoted "konvoj" with an unknown word, so the file no longer loads as
  // a map.
  broken.replace(broken.find("\"konvoj\""), 8, "\"kanoe\"");
  const std::string bad = Save("broken_map.json", broken);
  // A map number past those in the file, map 0, a non-number, the broken file, CAMP_09 and a
  // missing file: each must exit with 2 and write one stderr line.
  for (const std::string& spec : {file + ":2", file + ":0", file + ":x", bad + ":1",
                                  std::string("CAMP_09:1"), std::string("/nonexistent:1")}) {
    const TRun e = Cli("new " + Q(spec));
    EXPECT_EQ(e.Code, 2) << spec;
    EXPECT_EQ(std::count(e.Err.begin(), e.Err.end(), '\n'), 1) << spec << ": " << e.Err;
  }
}

}  // namespace
}  // namespace kel

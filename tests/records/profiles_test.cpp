/*
 * Tests the captain records: the Elo arithmetic, how AI and network results are counted, the list
 * of captains with its active one, and the JSON file they are saved to and loaded from. The
 * Profiles fixture points the documents folder at a fresh temporary folder before each test and
 * clears the setting after, so each file test starts with no file. Tests write raw JSON through
 * WriteOneCaptain or WriteAll, load it with TProfileManager and compare the fields. The failure
 * tests cover a full disk, a folder where the file should be and damaged files, which Load copies
 * aside under .bad names before any save may replace them.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdlib>
#include <regex>

#include "records/json_writer.h"
#include "records/profiles.h"
#include "records/user_dirs.h"
#include "rules/file_io.h"
#include "rules/text_util.h"
#include "temp_dir.h"

namespace kel {
namespace {

using testing::ReadAll;
using testing::TTempDir;
using testing::WriteAll;

// Points the documents folder at a fresh temporary folder for one test.
class Profiles : public ::testing::Test {
 protected:
  void SetUp() override { SetDocumentsDir(Dir.Path); }
  void TearDown() override { SetDocumentsDir(""); }

  // Every test here expects Save and Load to use this one file name inside the documents folder.
  std::string FilePath() const { return Dir.File("kel_players.json"); }
  // A file with one captain object (the given members) and nothing else.
  void WriteOneCaptain(const std::string& AMembers) {
    // The file has no version key and no byte-order mark, and its activeId names the only captain,
    // so Load must read such a minimal file; an empty AMembers leaves the captain with just its
    // id.
    WriteAll(FilePath(), "{\"activeId\":\"a\",\"players\":[{\"id\":\"a\"" +
                             (AMembers.empty() ? "" : "," + AMembers) + "}]}");
  }
  // Loads the file into a fresh manager and returns a copy of its first captain.
  TPlayerProfile LoadOne() {
    TProfileManager m;
    m.Load();
    EXPECT_EQ(m.Count(), 1);
    return m.GetCopy(0);
  }

  TTempDir Dir;
};

// A captain with every field away from its default.
TPlayerProfile FullCaptain() {
  // Every field is set away from its default, so a round trip that drops or mangles any field
  // fails the comparison.
  TPlayerProfile p;
  p.Id = "p_1767225600_42";
  // Quotes, accented letters and a multi-codepoint emoji test the escaping; the format test
  // requires every byte after the mark to be ASCII.
  p.Name = "Kapitán Šťastný \"Hák\" 🏴‍☠️";
  p.AvatarIdx = 7;
  p.CreatedUtc = "2026-03-01T14:05:09Z";
  p.Elo = 1337;
  p.Wins = 5;
  p.Losses = 4;
  p.Draws = 1;
  p.GamesVsAI = 10;
  p.Lang = 1;
  p.ConfirmMove = true;
  p.AutoZoom = true;
  p.NetId = 123456;
  p.NetWins = 3;
  p.NetLosses = 2;
  p.NetDraws = 1;
  p.NetOpponents = {{"Pepa", 2, 1, 0}, {"Žofie", 1, 1, 1}};
  p.EloHistory = {{"2026-03-01T14:05:09Z", 3, 1400, "win", 1200, 1224, 24},
                  {"2026-03-02T08:00:00Z", 5, 2200, "loss", 1224, 1223, -1}};
  p.PrefSpeedMine = 1;
  p.PrefAnimShot = false;
  p.PrefSpeedOpp = 0;
  p.PrefHudFont = 2;
  p.PrefFlag = 3;
  p.PrefDetailed = true;
  p.PrefZoomLevel = 5;
  p.PrefAutoEnd = true;
  p.CampStars = "1:3;2:1";
  p.PrefAutoNext = false;
  p.PrefGuide = 1 | 4;
  p.PrefAdBanner = false;
  // This is 2^53 + 1, which a double cannot hold exactly, so the value must be read and written as
  // an integer.
  p.OnlineId = 9007199254740993LL;
  p.OnlineCallSign = "HAK-7";
  p.OnlineToken = "tok_secret_abc";
  return p;
}

// The rows follow the logistic expectation 1/(1+10^((AI-Player)/400)): at 1200 against 1400 it is
// about 0.24, so a win adds 32 × 0.76 ≈ 24.3 and gives 1224, a loss takes 32 × 0.24 ≈ 7.7 and
// gives 1192. The last three rows show halves rounding to the even integer.
TEST(Elo, RatingExamples) {
  struct {
    int Player, AI;
    TGameResult R;
    int K, Expect;
  } cases[] = {
      {1200, 1400, grWin, 32, 1224},   // level 3 beaten
      {1200, 1400, grLoss, 32, 1192},  // level 3 lost to
      {1200, 1000, grDraw, 32, 1192},  // level 2 drawn
      {1200, 300, grWin, 32, 1200},    // level 0: the gain rounds to 0
      {1200, 2200, grLoss, 32, 1200},  // level 5: the loss rounds to 0
      {1200, 1200, grWin, 1, 1200},    // 1200.5: tie goes to the even side
      {1201, 1201, grWin, 1, 1202},    // 1201.5 likewise, upwards
      {1200, 1200, grLoss, 1, 1200},   // 1199.5
  };
  for (const auto& c : cases)
    EXPECT_EQ(TProfileManager::CalcNewElo(c.Player, c.AI, TProfileManager::ResultToScore(c.R), c.K),
              c.Expect)
        << c.Player << " vs " << c.AI << " result " << c.R << " K " << c.K;
}

// The result is held to the int range: a win at INT32_MAX and a loss at INT32_MIN stay where they
// are instead of wrapping.
TEST(Elo, ExtremeRatingsStayIntegers) {
  EXPECT_EQ(TProfileManager::CalcNewElo(INT32_MAX, 0, 1.0, 32), INT32_MAX);
  EXPECT_EQ(TProfileManager::CalcNewElo(INT32_MIN, INT32_MAX, 0.0, 32), INT32_MIN);
}

// Results go to the active captain in order, each history entry taking its EloBefore from the
// previous EloAfter; the 1200 to 1224 step is the first row of RatingExamples.
TEST_F(Profiles, RecordGameResultUpdatesCountsAndHistory) {
  TProfileManager m;
  m.RecordGameResult(3, 1400, grWin);  // no captain: nothing happens
  EXPECT_EQ(m.Count(), 0);
  m.AddPlayer("Kapitán", 0, 0, false, 0, false);
  m.RecordGameResult(3, 1400, grWin);
  m.RecordGameResult(3, 1400, grLoss);
  m.RecordGameResult(2, 1000, grDraw);
  const TPlayerProfile& p = *m.GetActive();
  EXPECT_EQ(p.Wins, 1);
  EXPECT_EQ(p.Losses, 1);
  EXPECT_EQ(p.Draws, 1);
  EXPECT_EQ(p.GamesVsAI, 3);
  ASSERT_EQ(p.EloHistory.size(), 3u);
  const TEloEntry& e = p.EloHistory[0];
  EXPECT_EQ(e.AILevel, 3);
  EXPECT_EQ(e.AIElo, 1400);
  EXPECT_EQ(e.ResultStr, "win");
  EXPECT_EQ(e.EloBefore, 1200);
  EXPECT_EQ(e.EloAfter, 1224);
  EXPECT_EQ(e.Delta, 24);
  // The timestamp is UTC in the form year-month-dayThh:mm:ssZ.
  EXPECT_TRUE(std::regex_match(e.TsUtc, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")))
      << e.TsUtc;
  EXPECT_EQ(p.EloHistory[1].ResultStr, "loss");
  EXPECT_EQ(p.EloHistory[1].EloBefore, 1224);
  EXPECT_EQ(p.EloHistory[2].ResultStr, "draw");
  EXPECT_EQ(p.Elo, p.EloHistory[2].EloAfter);
}

// Only wins and losses at the asked level count; draws and games at other levels are ignored, and
// a level never played yields 0 and 0. The outputs start at -1 to show they are written even then.
TEST_F(Profiles, ScoreVsAIIgnoresDrawsAndOtherLevels) {
  TProfileManager m;
  m.AddPlayer("A", 0, 0, false, 0, false);
  for (auto [lvl, r] :
       {std::pair{3, grWin}, {3, grWin}, {3, grLoss}, {3, grDraw}, {2, grWin}, {4, grLoss}})
    m.RecordGameResult(lvl, 1400, r);
  int w = -1, l = -1;
  m.GetScoreVsAI(3, w, l);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(l, 1);
  m.GetScoreVsAI(5, w, l);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(l, 0);
}

// Opponents are matched by name without regard to case, non-ASCII letters included, and the first
// spelling seen is kept; a name differing only in accents is a separate opponent. All five games
// count in the totals.
TEST_F(Profiles, NetResultsKeyedByNameIgnoringCase) {
  TProfileManager m;
  m.AddPlayer("A", 0, 0, false, 0, false);
  m.RecordNetResult("Pepa", grWin);
  m.RecordNetResult("PEPA", grLoss);
  m.RecordNetResult("Šárka", grWin);
  m.RecordNetResult("ŠÁRKA", grDraw);
  m.RecordNetResult("Sarka", grWin);  // another captain: diacritics matter
  const TPlayerProfile& p = *m.GetActive();
  ASSERT_EQ(p.NetOpponents.size(), 3u);
  EXPECT_EQ(p.NetOpponents[0], (TNetOppStat{"Pepa", 1, 1, 0}));
  EXPECT_EQ(p.NetOpponents[1], (TNetOppStat{"Šárka", 1, 0, 1}));
  EXPECT_EQ(p.NetWins, 3);
  EXPECT_EQ(p.NetLosses, 1);
  EXPECT_EQ(p.NetDraws, 1);
  EXPECT_EQ(p.Elo, 1200);  // network games are not rated
  int w = -1, l = -1;
  m.GetNetScoreVsOpp("pepa", w, l);
  EXPECT_EQ(w, 1);
  EXPECT_EQ(l, 1);
  m.GetNetScoreVsOpp("Nikdo", w, l);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(l, 0);
}

// With no captains the name and language fall back to the values checked here.
TEST_F(Profiles, ListOperationsAndActiveCaptain) {
  TProfileManager m;
  EXPECT_EQ(m.CurrentName(), "Captain");
  EXPECT_EQ(m.CurrentLang(), 0);
  const std::string a = m.AddPlayer("A", 1, 1500, 1, true, 7, true);
  const std::string b = m.AddPlayer("B", 2, 0, false, 0, false);
  const std::string c = m.AddPlayer("C", 3, 0, false, 0, false);
  EXPECT_NE(a, b);
  EXPECT_NE(b, c);
  // Ids take the form p_, digits, an underscore and one to three digits, and each new one differs
  // from the previous.
  EXPECT_TRUE(std::regex_match(a, std::regex(R"(p_\d+_\d{1,3})"))) << a;
  EXPECT_EQ(m.ActiveId(), c);  // the newest captain is active

  const TPlayerProfile pa = m.GetCopy(0);
  EXPECT_EQ(pa.Elo, 1500);
  EXPECT_EQ(pa.Lang, 1);
  EXPECT_TRUE(pa.ConfirmMove);
  EXPECT_EQ(pa.NetId, 7);
  // A new captain's preferences differ from the read defaults in two places.
  EXPECT_EQ(pa.PrefZoomLevel, 6);
  EXPECT_TRUE(pa.PrefDetailed);
  // An Elo of 0 given to AddPlayer gives the starting 1200.
  EXPECT_EQ(m.GetCopy(1).Elo, 1200);

  // An unknown id or an index past the list is ignored by SetActive, SelectPlayer and UpdatePlayer
  // alike.
  m.SetActive("nobody");
  EXPECT_EQ(m.ActiveId(), c);
  m.SelectPlayer(0);
  EXPECT_EQ(m.ActiveId(), a);
  EXPECT_EQ(m.CurrentName(), "A");
  EXPECT_EQ(m.CurrentLang(), 1);
  m.SelectPlayer(5);
  EXPECT_EQ(m.ActiveId(), a);

  // UpdatePlayer takes either an id or an index.
  m.UpdatePlayer(b, "B2", 9, 1, true, 99, true);
  m.UpdatePlayer(2, "C2", 8, 0, false, 0, false);
  m.UpdatePlayer("nobody", "X", 0, 0, false, 0, false);
  EXPECT_EQ(m.GetCopy(1).Name, "B2");
  EXPECT_EQ(m.GetCopy(1).NetId, 99);
  EXPECT_EQ(m.GetCopy(2).Name, "C2");
  EXPECT_EQ(m.Get(3), nullptr);
  EXPECT_EQ(m.IndexOfId(b), 1);
  EXPECT_EQ(m.IndexOfId(AsciiUpper(b)), -1);  // Ids compare exactly

  TPlayerProfile found;
  EXPECT_TRUE(m.FindById(b, found));
  EXPECT_EQ(found.Name, "B2");
  EXPECT_FALSE(m.FindById("nobody", found));

  m.DeletePlayer(c);  // not active: the active captain stays
  EXPECT_EQ(m.ActiveId(), a);
  m.DeletePlayer(a);  // active: the first remaining one takes over
  EXPECT_EQ(m.ActiveId(), b);
  m.DeletePlayer(b);
  EXPECT_EQ(m.ActiveId(), "");
  EXPECT_EQ(m.GetActive(), nullptr);
}

// The second captain is overwritten through the pointer Get returns and made active by its new id;
// after a save and load both captains, the active id and the ad game count compare equal, and a
// sound file leaves no damaged copy.
TEST_F(Profiles, FileRoundTripKeepsEveryField) {
  TProfileManager m;
  m.AddPlayer("Druhý", 0, 0, false, 0, false);
  m.AddPlayer("placeholder", 0, 0, false, 0, false);
  *m.Get(1) = FullCaptain();
  m.SetActive(FullCaptain().Id);
  m.SetAdGames(17);
  std::string err;
  ASSERT_TRUE(m.Save(err)) << err;

  TProfileManager back;
  std::string note;
  ASSERT_TRUE(back.Load(note)) << note;
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back.GetCopy(0), m.GetCopy(0));
  EXPECT_EQ(back.GetCopy(1), FullCaptain());
  EXPECT_EQ(back.ActiveId(), FullCaptain().Id);
  EXPECT_EQ(back.AdGames(), 17);
  EXPECT_TRUE(back.DamagedCopy().empty());
}

TEST_F(Profiles, FileFormatBomKeyOrderAndOwnerOnlyMode) {
  TProfileManager m;
  m.AddPlayer("A", 0, 0, false, 0, false);
  *m.GetActive() = FullCaptain();
  m.SetActive(FullCaptain().Id);
  ASSERT_TRUE(m.Save());
  const std::string bytes = ReadAll(FilePath());
  // The file starts with the UTF-8 byte-order mark, then one line of pure ASCII, every non-ASCII
  // character escaped.
  ASSERT_EQ(bytes.substr(0, 3), kUtf8Bom);
  for (unsigned char c : bytes.substr(3)) ASSERT_LT(c, 0x80) << "non-ASCII written unescaped";
  EXPECT_EQ(bytes.find('\n'), std::string::npos);

  const Json j = JsonParse(bytes.substr(3));
  std::vector<std::string> top;
  for (auto it = j.begin(); it != j.end(); ++it) top.push_back(it.key());
  // Keys are written in a fixed order, both at the top level and within each captain.
  EXPECT_EQ(top, (std::vector<std::string>{"version", "activeId", "adGames", "players"}));
  EXPECT_EQ(j["version"], 1);
  std::vector<std::string> keys;
  for (auto it = j["players"][0].begin(); it != j["players"][0].end(); ++it)
    keys.push_back(it.key());
  // prefSound and prefVolume are not set by FullCaptain yet still appear: every key is written,
  // defaults included.
  const std::vector<std::string> expected = {
      "id",           "name",        "avatarIdx",    "created",        "elo",
      "wins",         "losses",      "draws",        "gamesVsAI",      "lang",
      "confirmMove",  "autoZoom",    "history",      "netId",          "netWins",
      "netLosses",    "netDraws",    "netOpponents", "prefSpeedMine",  "prefAnimShot",
      "prefSpeedOpp", "prefHudFont", "prefFlag",     "prefDetailed",   "prefZoomLevel",
      "prefAutoEnd",  "campStars",   "prefAutoNext", "prefGuide",      "prefAdBanner",
      "prefSound",    "prefVolume",  "onlineId",     "onlineCallSign", "onlineToken"};
  EXPECT_EQ(keys, expected);
  std::vector<std::string> hkeys;
  for (auto it = j["players"][0]["history"][0].begin(); it != j["players"][0]["history"][0].end();
       ++it)
    hkeys.push_back(it.key());
  EXPECT_EQ(hkeys, (std::vector<std::string>{"ts", "aiLevel", "aiElo", "result", "eloBefore",
                                             "eloAfter", "delta"}));
  // Opponent records use one-letter keys and compact output.
  EXPECT_EQ(JsonDump(j["players"][0]["netOpponents"][0]), R"({"k":"Pepa","w":2,"l":1,"d":0})");

  // Only the owner may read or write the file.
  struct stat sb {};
  ASSERT_EQ(::stat(FilePath().c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 0777, 0600u) << "the file holds online tokens";
}

// Each row holds a captain's members and the values Load must give; the last two columns default
// to true and 7 when a row leaves them out. A null, a value of the wrong JSON type or a number
// beyond 32 bits reads as the default; 1500.0 reads as 1500, and the volume is held to 0..10, so
// 42 gives 10 and -5 gives 0.
TEST_F(Profiles, MissingKeysReadAsDefaults) {
  struct {
    const char* Members;
    int Elo, Zoom, SpeedMine, SpeedOpp;
    bool AnimShot, AutoNext;
    bool Sound = true;
    int Volume = 7;
  } cases[] = {
      {"", 1200, 3, 2, 2, true, true},
      {R"("elo":null,"prefZoomLevel":null)", 1200, 3, 2, 2, true, true},  // null is missing
      {R"("elo":"1500","prefAnimShot":1,"prefAutoNext":"no")", 1200, 3, 2, 2, true, true},
      {R"("elo":1500.0,"prefZoomLevel":5)", 1500, 5, 2, 2, true, true},
      {R"("elo":99999999999)", 1200, 3, 2, 2, true, true},  // beyond an Integer
      {R"("prefSound":false,"prefVolume":3)", 1200, 3, 2, 2, true, true, false, 3},
      {R"("prefSound":"off","prefVolume":42)", 1200, 3, 2, 2, true, true, true, 10},
      {R"("prefVolume":-5)", 1200, 3, 2, 2, true, true, true, 0},
  };
  for (const auto& c : cases) {
    WriteOneCaptain(c.Members);
    TProfileManager m;
    // Load's result is not checked: a wrongly typed value makes it report damage, as
    // DamageOfWrongShapeIsAlsoKeptAside shows for a string elo, yet the captain is still read with
    // defaults.
    m.Load();
    ASSERT_EQ(m.Count(), 1) << c.Members;
    const TPlayerProfile p = m.GetCopy(0);
    EXPECT_EQ(p.Elo, c.Elo) << c.Members;
    EXPECT_EQ(p.PrefZoomLevel, c.Zoom) << c.Members;
    EXPECT_EQ(p.PrefSpeedMine, c.SpeedMine) << c.Members;
    EXPECT_EQ(p.PrefSpeedOpp, c.SpeedOpp) << c.Members;
    EXPECT_EQ(p.PrefAnimShot, c.AnimShot) << c.Members;
    EXPECT_EQ(p.PrefAutoNext, c.AutoNext) << c.Members;
    EXPECT_EQ(p.PrefSound, c.Sound) << c.Members;
    EXPECT_EQ(p.PrefVolume, c.Volume) << c.Members;
    EXPECT_TRUE(p.PrefAdBanner);
    EXPECT_TRUE(p.EloHistory.empty());
  }
}

// The old single speed sets both new ones, and the rows fit its value plus one held to 1..3 (0
// gives 1, 2 gives 3, 9 gives 3). prefFollowAI false sets the opponent speed to 0, prefAnimMove
// false sets both to 0, a new key present wins over the old ones, new values are held to 0..3 and
// a wrongly typed one falls back to 2.
TEST_F(Profiles, LegacySpeedKeysMigrate) {
  struct {
    const char* Members;
    int Mine, Opp;
  } cases[] = {
      {"", 2, 2},
      {R"("prefSpeed":2)", 3, 3},
      {R"("prefSpeed":2,"prefFollowAI":false)", 3, 0},
      {R"("prefSpeed":0)", 1, 1},
      {R"("prefSpeed":-7)", 1, 1},
      {R"("prefSpeed":9)", 3, 3},
      {R"("prefSpeed":2,"prefAnimMove":false)", 0, 0},
      {R"("prefAnimMove":false,"prefFollowAI":true)", 0, 0},
      {R"("prefSpeed":2,"prefSpeedMine":1)", 1, 3},
      {R"("prefSpeed":2,"prefFollowAI":false,"prefSpeedOpp":2)", 3, 2},
      {R"("prefSpeedMine":7,"prefSpeedOpp":-1)", 3, 0},
      {R"("prefSpeedMine":"fast")", 2, 2},
  };
  for (const auto& c : cases) {
    WriteOneCaptain(c.Members);
    const TPlayerProfile p = LoadOne();
    EXPECT_EQ(p.PrefSpeedMine, c.Mine) << c.Members;
    EXPECT_EQ(p.PrefSpeedOpp, c.Opp) << c.Members;
  }
  // The legacy keys are never written back.
  TProfileManager m;
  // This loads the last row's file, so the save writes the migrated values under the new keys
  // only.
  m.Load();
  ASSERT_TRUE(m.Save());
  const std::string text = ReadAll(FilePath());
  for (const char* k : {"\"prefSpeed\"", "prefAnimMove", "prefFollowAI"})
    EXPECT_EQ(text.find(k), std::string::npos) << k;
}

// An activeId naming no captain falls back to the first in the file; one that names a captain is
// kept.
TEST_F(Profiles, ActiveIdOfNobodyActivatesTheFirstCaptain) {
  WriteAll(FilePath(), R"({"activeId":"gone","players":[{"id":"a"},{"id":"b"}]})");
  TProfileManager m;
  ASSERT_TRUE(m.Load());
  EXPECT_EQ(m.ActiveId(), "a");
  WriteAll(FilePath(), R"({"activeId":"b","players":[{"id":"a"},{"id":"b"}]})");
  ASSERT_TRUE(m.Load());
  EXPECT_EQ(m.ActiveId(), "b");
}

// Load replaces what is in memory even without a file: the captain added beforehand is gone, yet a
// missing file is no failure and brings no note.
TEST_F(Profiles, MissingFileLeavesTheManagerEmpty) {
  TProfileManager m;
  m.AddPlayer("A", 0, 0, false, 0, false);
  std::string note;
  EXPECT_TRUE(m.Load(note));
  EXPECT_EQ(m.Count(), 0);
  EXPECT_EQ(m.ActiveId(), "");
  EXPECT_TRUE(note.empty());
}

// With saving switched off, Save reports success and the file is never created.
TEST_F(Profiles, NoSaveWritesNothing) {
  TProfileManager m;
  m.AddPlayer("A", 0, 0, false, 0, false);
  m.SetNoSave(true);
  EXPECT_TRUE(m.Save());
  EXPECT_FALSE(std::filesystem::exists(FilePath()));
}

// Save creates the missing folders above the file, two levels here.
TEST_F(Profiles, SaveCreatesTheDocumentsFolder) {
  SetDocumentsDir(Dir.File("new/Documents"));
  TProfileManager m;
  m.AddPlayer("A", 0, 0, false, 0, false);
  std::string err;
  EXPECT_TRUE(m.Save(err)) << err;
  EXPECT_TRUE(std::filesystem::exists(Dir.File("new/Documents/kel_players.json")));
}

// The save must never leave a half-written file: on a full disk the old file stays whole,
// the failure comes back as a value and memory keeps the change for the next try.
TEST_F(Profiles, FullDiskKeepsTheOldFile) {
  // The first save writes a small file; 200 recorded games then make the new content far larger
  // than the size TDiskFull is given, only 10 bytes over the old file, so the save fails. Leaving
  // the block removes the limit.
  TProfileManager m;
  m.AddPlayer("A", 0, 0, false, 0, false);
  ASSERT_TRUE(m.Save());
  const std::string before = ReadAll(FilePath());
  for (int i = 0; i < 200; ++i) m.RecordGameResult(3, 1400, grWin);
  std::string err;
  {
    testing::TDiskFull full(before.size() + 10);
    EXPECT_FALSE(m.Save(err));
  }
  EXPECT_FALSE(err.empty());
  EXPECT_EQ(ReadAll(FilePath()), before);
  EXPECT_EQ(testing::CountFilesContaining(Dir.Path, ".tmp"), 0) << "temporary file left behind";
  // The failed save leaves memory as it was, so the next save, with room again, writes all 200
  // entries.
  EXPECT_EQ(m.GetActive()->EloHistory.size(), 200u);
  EXPECT_TRUE(m.Save(err)) << err;
  TProfileManager back;
  ASSERT_TRUE(back.Load());
  EXPECT_EQ(back.GetCopy(0).EloHistory.size(), 200u);
}

// A folder where the file belongs makes Load fail with a note and Save fail with an error, and the
// folder with its content stays in place.
TEST_F(Profiles, SaveOntoAFolderFailsAndLeavesIt) {
  std::filesystem::create_directories(FilePath() + "/inside");
  TProfileManager m;
  std::string note, err;
  EXPECT_FALSE(m.Load(note));
  EXPECT_FALSE(note.empty());
  m.AddPlayer("A", 0, 0, false, 0, false);
  EXPECT_FALSE(m.Save(err));
  EXPECT_FALSE(err.empty());
  EXPECT_TRUE(std::filesystem::is_directory(FilePath() + "/inside"));
}

// A damaged file: the complete captains are read, the file is copied aside before any
// save replaces it, and nothing said about it shows the online token.
TEST_F(Profiles, DamagedFileIsKeptAsideAndReadAsFarAsPossible) {
  TProfileManager m;
  m.AddPlayer("A", 0, 0, false, 0, false);
  m.AddPlayer("B", 0, 0, false, 0, false);
  *m.Get(1) = FullCaptain();
  ASSERT_TRUE(m.Save());
  const std::string good = ReadAll(FilePath());
  // Cut the file in the middle of the second captain, after the first one.
  const size_t cut = good.find("\"history\"", good.find("\"id\":\"" + FullCaptain().Id));
  ASSERT_NE(cut, std::string::npos);
  WriteAll(FilePath(), good.substr(0, cut));

  TProfileManager back;
  std::string note;
  // Load reports the damage, keeps the complete captain, copies the damaged bytes to .bad and
  // names that copy in its note, with no token in it.
  EXPECT_FALSE(back.Load(note));
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(back.GetCopy(0), m.GetCopy(0));
  EXPECT_EQ(back.DamagedCopy(), FilePath() + ".bad");
  EXPECT_EQ(ReadAll(FilePath() + ".bad"), good.substr(0, cut));
  EXPECT_NE(note.find(".bad"), std::string::npos) << note;
  EXPECT_EQ(note.find(FullCaptain().OnlineToken), std::string::npos);

  // A later save replaces the file but not the copy.
  ASSERT_TRUE(back.Save());
  EXPECT_EQ(ReadAll(FilePath() + ".bad"), good.substr(0, cut));

  // The same damage again makes no second copy; another damage gets its own.
  WriteAll(FilePath(), good.substr(0, cut));
  // The same damaged bytes again report the existing .bad copy; different bytes are copied to
  // .bad2.
  back.Load();
  EXPECT_EQ(back.DamagedCopy(), FilePath() + ".bad");
  WriteAll(FilePath(), "not json at all");
  EXPECT_FALSE(back.Load());
  EXPECT_EQ(back.Count(), 0);
  EXPECT_EQ(back.DamagedCopy(), FilePath() + ".bad2");
  EXPECT_EQ(ReadAll(FilePath() + ".bad2"), "not json at all");
}

// Each file has the wrong shape: a top-level array, players as an object, a non-object player, a
// non-object history entry, a string elo, or data after the closing brace. Every one makes Load
// fail and is copied aside byte for byte.
TEST_F(Profiles, DamageOfWrongShapeIsAlsoKeptAside) {
  const char* files[] = {
      R"([1,2,3])",
      R"({"players":{"id":"a"}})",
      R"({"players":[{"id":"a"},7]})",
      R"({"players":[{"id":"a","history":[1]}]})",
      R"({"players":[{"id":"a","elo":"1500"}]})",
      "\xEF\xBB\xBF{\"players\":[{\"id\":\"a\"}]}trailing",
  };
  for (const char* f : files) {
    WriteAll(FilePath(), f);
    // The previous row's copy is removed so that each copy lands at .bad rather than a later name.
    std::filesystem::remove(FilePath() + ".bad");
    TProfileManager m;
    EXPECT_FALSE(m.Load()) << f;
    EXPECT_EQ(ReadAll(FilePath() + ".bad"), f) << f;
  }
}

// When the damaged file cannot be copied aside, saving must not destroy it.
TEST_F(Profiles, SaveRefusesToOverwriteADamagedFileItCouldNotCopy) {
  // The captain before the trailing comma is complete, so one captain is read.
  WriteAll(FilePath(), R"({"players":[{"id":"a","name":"Ada"},)");
  // Every copy name is taken by a folder, so no copy can be written.
  for (const char* s : {"", "2", "3", "4", "5", "6", "7", "8", "9"})
    std::filesystem::create_directories(FilePath() + ".bad" + s + "/x");
  TProfileManager m;
  std::string note, err;
  EXPECT_FALSE(m.Load(note));
  EXPECT_EQ(m.Count(), 1);
  // With no copy made, DamagedCopy stays empty and Save refuses, leaving the damaged bytes in
  // place.
  EXPECT_TRUE(m.DamagedCopy().empty());
  EXPECT_FALSE(m.Save(err));
  EXPECT_FALSE(err.empty());
  EXPECT_EQ(ReadAll(FilePath()), R"({"players":[{"id":"a","name":"Ada"},)");

  // Once a copy can be made, the save goes through.
  std::filesystem::remove_all(FilePath() + ".bad");
  // Save now makes the copy itself before writing the new file.
  EXPECT_TRUE(m.Save(err)) << err;
  EXPECT_EQ(ReadAll(FilePath() + ".bad"), R"({"players":[{"id":"a","name":"Ada"},)");
}

// An empty file makes Load fail, but with nothing to keep no copy is made and Save goes ahead.
TEST_F(Profiles, EmptyFileNeedsNoCopy) {
  WriteAll(FilePath(), "");
  TProfileManager m;
  EXPECT_FALSE(m.Load());
  EXPECT_FALSE(std::filesystem::exists(FilePath() + ".bad"));
  m.AddPlayer("A", 0, 0, false, 0, false);
  EXPECT_TRUE(m.Save());
}

// The documents folder: the setting, the environment, the XDG user folders, the fallback.
TEST(DocumentsDir, FollowsSettingEnvironmentAndXdg) {
  TTempDir home;
  std::filesystem::create_directories(home.File(".config"));
  // An empty value unsets the variable, which is also how a variable that was unset gets restored
  // at the end.
  auto setEnv = [](const char* k, const std::string& v) {
    if (v.empty())
      ::unsetenv(k);
    else
      ::setenv(k, v.c_str(), 1);
  };
  const char* keys[] = {"HOME", "KEL_DOCUMENTS_DIR", "XDG_DOCUMENTS_DIR", "XDG_CONFIG_HOME"};
  std::vector<std::string> saved;
  for (const char* k : keys) saved.push_back(std::getenv(k) ? std::getenv(k) : "");

  setEnv("HOME", home.Path);
  setEnv("KEL_DOCUMENTS_DIR", "");
  setEnv("XDG_DOCUMENTS_DIR", "");
  setEnv("XDG_CONFIG_HOME", "");
  // With nothing set, the folder is Documents inside HOME.
  EXPECT_EQ(DocumentsDir(), home.Path + "/Documents");
  // A user-dirs.dirs in HOME's .config, with $HOME expanded, overrides that fallback;
  // XDG_CONFIG_HOME is unset here, so this is the file read.
  WriteAll(home.File(".config/user-dirs.dirs"),
           "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Plocha\"\n"
           "XDG_DOCUMENTS_DIR=\"$HOME/Dokumenty\"\n");
  EXPECT_EQ(DocumentsDir(), home.Path + "/Dokumenty");
  WriteAll(home.File(".config/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n");
  EXPECT_EQ(DocumentsDir(), "/srv/docs");
  // From here each step overrides all before it: XDG_DOCUMENTS_DIR in the environment, then
  // KEL_DOCUMENTS_DIR, then the SetDocumentsDir setting.
  setEnv("XDG_DOCUMENTS_DIR", "/from/env");
  EXPECT_EQ(DocumentsDir(), "/from/env");
  setEnv("KEL_DOCUMENTS_DIR", "/kel/env");
  EXPECT_EQ(DocumentsDir(), "/kel/env");
  SetDocumentsDir("/setting");
  EXPECT_EQ(DocumentsDir(), "/setting");
  SetDocumentsDir("");

  // The four variables are put back as they were before the test.
  for (size_t i = 0; i < std::size(keys); ++i) setEnv(keys[i], saved[i]);
}

}  // namespace
}  // namespace kel

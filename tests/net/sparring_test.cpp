// The sparring pool's choices without a service: which lobby games a bot may join and which
// bot goes, the account file, and the operator's choice of bots.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "net/sparring.h"
#include "records/temp_dir.h"
#include "rules/file_io.h"

namespace kel::test {
namespace {

// The hash this pool offers. The cases show that a game whose hash lacks the last colon part is
// never joined. A game whose hash differs only in that last part is joined.
const std::string kOwn = "missions:6:0A1B2C3D:v0.11.9g";
// Lobby times are in days; `kSec` converts seconds, so a game aged 60 s was created at `kNow - 60
// * kSec`.
constexpr double kNow = 46000.5;      // service time, days
constexpr double kSec = 1.0 / 86400;  // one second in days

// By default the game is 60 s old, past the 20 s wait passed to `ChooseSparGames`.
TSparLobbyGame Game(const std::string& ACode, std::int32_t AElo, double AAgeS = 60,
                    const std::string& AHash = kOwn) {
  TSparLobbyGame g;
  g.Code = ACode;
  g.HostCallSign = "Host" + ACode;
  g.HostElo = AElo;
  g.MapHash = AHash;
  g.Created = kNow - AAgeS * kSec;
  return g;
}

TEST(Sparring, ChoosesJoinableGamesAndTheClosestFreeBot) {
  // The table is indexed by bot number and index 0 holds 0; a 0 entry marks a bot that is not
  // free. Against a 1200 host, bot 2 (1150, distance 50) beats bot 3 (1300, distance 100).
  TSparFreeElo allFree{0, 1000, 1150, 1300, 1600, 1800};
  TSparFreeElo twoFree{0, 0, 1150, 1300, 0, 0};
  struct TCase {
    const char* Name;
    std::vector<TSparLobbyGame> Games;
    TSparFreeElo Free;
    double ServerNow;
    std::vector<std::pair<int, std::string>> Want;  // bot, code
  };
  TSparLobbyGame noBots = Game("NOBOTS", 1200);
  noBots.BotOk = false;
  TSparLobbyGame young = Game("YOUNG1", 1200, 5);
  TSparLobbyGame botHost = Game("BOTHST", 1200);
  // Differs from the first call sign in `bots` only in letter case, and the case still expects no
  // join.
  botHost.HostCallSign = "aibotlodnik01";
  TSparLobbyGame unknownAge = Game("NOTIME", 1200);
  unknownAge.Created = 0;
  const std::vector<TCase> cases = {
      {"a game without a version is never joined",
       {Game("NOVERS", 1200, 60, "missions:6:0A1B2C3D")},
       allFree,
       kNow,
       {}},
      {"other missions are never joined",
       {Game("OTHERS", 1200, 60, "missions:6:FFFFFFFF:v0.11.9g")},
       allFree,
       kNow,
       {}},
      {"another version of the same missions is",
       {Game("NEWVER", 1200, 60, "missions:6:0A1B2C3D:v0.12")},
       allFree,
       kNow,
       {{2, "NEWVER"}}},
      {"a host who wants no bot waits", {noBots}, allFree, kNow, {}},
      {"humans first: five seconds of a twenty-second wait", {young}, allFree, kNow, {}},
      {"no service time: no age test", {young}, allFree, 0, {{2, "YOUNG1"}}},
      {"no creation time: no age test", {unknownAge}, allFree, kNow, {{2, "NOTIME"}}},
      {"a bot's own game is not joined", {botHost}, allFree, kNow, {}},
      {"a taken game is not chosen again", {Game("TAKEN1", 1200)}, allFree, kNow, {}},
      {"equal distance: the lower number", {Game("MIDDLE", 1225)}, twoFree, kNow, {{2, "MIDDLE"}}},
      {"strong host, strongest bot", {Game("STRONG", 2100)}, allFree, kNow, {{5, "STRONG"}}},
      {"each bot once, then stop",
       {Game("FIRST1", 1300), Game("SECND2", 1300), Game("THIRD3", 1300)},
       twoFree,
       kNow,
       {{3, "FIRST1"}, {2, "SECND2"}}},
      {"nobody free", {Game("ALONE1", 1200)}, TSparFreeElo{}, kNow, {}},
  };
  // The list of the pool's own bot call signs. A host whose call sign matches an entry, as in the
  // "BOTHST" case, is expected to be skipped.
  const std::vector<std::string> bots = {"AIBotLodnik01", ""};
  // "TAKEN1" is already held, so that case expects no pick.
  const std::map<std::string, std::int64_t> taken = {{"TAKEN1", 5}};
  for (const TCase& c : cases) {
    // The host of 1225 is 75 from both 1150 and 1300, so the tie goes to bot 2. Three hosts at
    // 1300 with two free bots take bot 3 (distance 0), then bot 2, and the third gets none.
    const auto picks = ChooseSparGames(c.Games, c.Free, bots, taken, kOwn, 20, c.ServerNow);
    std::vector<std::pair<int, std::string>> got;
    for (const TSparPick& p : picks) got.emplace_back(p.Bot, p.Game.Code);
    EXPECT_EQ(got, c.Want) << c.Name;
  }
}

TEST(Sparring, AccountFileKeepsOtherBotsAndStaysOwnerOnly) {
  testing::TTempDir dir;
  const std::string path = dir.Path + "/kel_online_bots.json";
  EXPECT_TRUE(ReadSparAccount(path, 1).Token.empty()) << "missing file";

  // Each text must read as no account: empty, not JSON, an array, an entry that is not an object,
  // a call sign that is not a string, an empty token.
  for (const char* text :
       {"", "not json", "[1,2]", R"({"1": "x"})", R"({"1": {"call_sign": 5, "token": "t"}})",
        R"({"1": {"call_sign": "A", "token": ""}})"}) {
    std::string err;
    ASSERT_TRUE(WriteFileAtomic(path, text, err)) << err;
    EXPECT_TRUE(ReadSparAccount(path, 1).Token.empty()) << text;
  }

  std::string err;
  // The file is seeded with bot 3 and an unrelated key "x". Bot 1 is written twice: the second
  // write replaces the first, while bot 3 and "x" are kept.
  ASSERT_TRUE(WriteFileAtomic(
      path, R"({"3": {"call_sign": "AIBotKapitan01", "token": "t3"}, "x": 1})", err));
  ASSERT_TRUE(WriteSparAccount(path, 1, {"AIBotPlavcik01", "t1"}, err)) << err;
  ASSERT_TRUE(WriteSparAccount(path, 1, {"AIBotPlavcik02", "t1b"}, err)) << err;
  EXPECT_EQ(ReadSparAccount(path, 1).CallSign, "AIBotPlavcik02");
  EXPECT_EQ(ReadSparAccount(path, 1).Token, "t1b");
  EXPECT_EQ(ReadSparAccount(path, 3).Token, "t3");
  const auto text = ReadFileBytes(path);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("\"x\":1"), std::string::npos) << "other keys stay";
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // Only the owner may read or write the file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A folder in the way: the write fails with a reason and nothing is read as an account.
  EXPECT_FALSE(WriteSparAccount(dir.Path, 2, {"A", "B"}, err));
  // A failed write must give its reason in `err`.
  EXPECT_FALSE(err.empty());
}

TEST(Sparring, OperatorChoosesBotsByNumber) {
  struct TCase {
    const char* Text;
    bool Ok;
    std::vector<int> On;
  };
  const std::vector<TCase> cases = {
      {"1-5", true, {1, 2, 3, 4, 5}},
      {"2", true, {2}},
      {"1,3,4", true, {1, 3, 4}},
      {"4-5,1", true, {1, 4, 5}},
      {"", false, {}},
      {"0", false, {}},
      {"6", false, {}},
      {"5-1", false, {}},
      {"1,,2", false, {}},
      {"1-", false, {}},
      {"x", false, {}},
      {"1,3,", false, {}},
  };
  for (const TCase& c : cases) {
    TSparOn on{};
    EXPECT_EQ(ParseSparLevels(c.Text, on), c.Ok) << c.Text;
    std::vector<int> got;
    // Reads the result by bot number, so "4-5,1" comes out ascending as 1, 4, 5 whatever the order
    // in the text.
    for (int n = 1; n <= kSparBots; ++n)
      if (on[static_cast<size_t>(n)]) got.push_back(n);
    EXPECT_EQ(got, c.On) << c.Text;
  }
}

}  // namespace
}  // namespace kel::test

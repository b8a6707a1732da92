/*
 * Tests battle replays: how TReplay groups recorded actions into half-turn frames, how Verify
 * replays them against their recorded hashes, the JSON form and how it treats bad input, replay
 * files and the replay folder with its names and pruning, share titles and the packed text used to
 * pass a replay along. TurnThreeExample and RecordBattle build replays through AddAction with
 * states from the real rules, so their hashes agree until a test edits one.
 */
#include <gtest/gtest.h>

#include <regex>

#include "recorded_battle.h"
#include "records/replay.h"
#include "records/state_hash.h"
#include "records/state_json.h"
#include "rules/actions.h"
#include "rules/file_io.h"
#include "rules/missions.h"
#include "rules/playout.h"
#include "temp_dir.h"

namespace kel {
namespace {

using testing::ReadAll;
using testing::RecordBattle;
using testing::TTempDir;
using testing::WriteAll;

// The first legal sailing of some ship of the side to move.
TGameAction SomeLegalAction(const TSimState& st) {
  // Returns the first move of the side to move that leaves its hex, so the state, and with it the
  // next hash, changes.
  for (int i = 0; i < static_cast<int>(st.Units.size()); ++i)
    if (st.Units[static_cast<size_t>(i)].Owner == st.ActivePlayer)
      for (const TGameAction& a : LegalActions(st, i))
        if (a.Kind == akMove && !(a.MoveTo == st.Units[static_cast<size_t>(i)].Pos)) return a;
  ADD_FAILURE() << "no legal action";
  return {};
}

// Two actions of side 1 in turn 3, then one of side 2.
TReplay TurnThreeExample() {
  TReplay r;
  // Mission 0 starts at turn 3 with side 1 to move; EndTurn must then hand over to side 2 without
  // advancing the turn, and the third action is recorded but not applied.
  TSimState st = CreateBattleState(GetMission(0));
  st.TurnNumber = 3;
  st.ActivePlayer = 1;
  for (int i = 0; i < 2; ++i) {
    const TGameAction a = SomeLegalAction(st);
    r.AddAction(st, a);
    st = ApplyAction(st, a);
  }
  st.EndTurn();
  EXPECT_EQ(st.ActivePlayer, 2);
  EXPECT_EQ(st.TurnNumber, 3);
  const TGameAction a = SomeLegalAction(st);
  r.AddAction(st, a);
  return r;
}

// Consecutive actions of the same side in the same turn share a frame.
TEST(Replay, ActionsGroupIntoHalfTurns) {
  const TReplay r = TurnThreeExample();
  ASSERT_EQ(r.Frames.size(), 2u);
  EXPECT_EQ(r.Frames[0].Acts.size(), 2u);
  EXPECT_EQ(r.Frames[1].Acts.size(), 1u);
  EXPECT_EQ(r.Frames[0].St.ActivePlayer, 1);
  EXPECT_EQ(r.Frames[1].St.ActivePlayer, 2);
  EXPECT_EQ(r.ActionCount(), 3);
  // Each frame keeps the state of its first action; each action the hash before it.
  EXPECT_EQ(r.Frames[0].Acts[0].Hash, StateHash(r.Frames[0].St));
  // The first action changed the state, so the hash before the second differs.
  EXPECT_NE(r.Frames[0].Acts[1].Hash, r.Frames[0].Acts[0].Hash);
}

// A frame is keyed by turn and side together: the same side one turn later starts a new frame.
// Clear also resets LocalSide to 1 and unsets Created.
TEST(Replay, ANewTurnWithTheSameSideStartsAFrame) {
  TReplay r;
  TSimState st = CreateBattleState(GetMission(0));
  const TGameAction a = SomeLegalAction(st);
  r.AddAction(st, a);
  st.TurnNumber += 1;
  r.AddAction(st, a);
  EXPECT_EQ(r.Frames.size(), 2u);
  r.Clear();
  EXPECT_EQ(r.ActionCount(), 0);
  EXPECT_EQ(r.LocalSide, 1);
  EXPECT_FALSE(r.Created.IsSet());
}

TEST(Replay, VerifyFindsATamperedHash) {
  const TReplay clean = TurnThreeExample();
  std::string info;
  // The message counts the half-turns and actions checked.
  EXPECT_TRUE(clean.Verify(info));
  EXPECT_EQ(info, "přehrání sedí (2 půltahů, 3 akcí)");

  struct {
    size_t Frame, Act;
    const char* Info;
  } cases[] = {
      {0, 0, "rozpor v 1 akcích (první: půltah 1, akce 1)"},
      {0, 1, "rozpor v 1 akcích (první: půltah 1, akce 2)"},
      {1, 0, "rozpor v 1 akcích (první: půltah 2, akce 1)"},
  };
  for (const auto& c : cases) {
    TReplay r = clean;
    // One changed hash gives one mismatch, located by 1-based half-turn and action.
    r.Frames[c.Frame].Acts[c.Act].Hash += 1;
    EXPECT_FALSE(r.Verify(info));
    EXPECT_EQ(info, c.Info);
  }
  // A changed recorded state puts every hash of its half-turn off.
  TReplay r = clean;
  // Changing the first frame's stored state puts both of its actions off, while the second frame,
  // from its own state, still agrees.
  r.Frames[0].St.Units[0].HP -= 1;
  EXPECT_FALSE(r.Verify(info));
  EXPECT_EQ(info, "rozpor v 2 akcích (první: půltah 1, akce 1)");
}

TEST(Replay, VerifySkipsActionsOfShipsThatDoNotExist) {
  TReplay r = TurnThreeExample();
  // An action for a ship index past the state is skipped by Verify yet still counted, giving 4
  // actions.
  TReplayAct ghost = r.Frames[1].Acts[0];
  ghost.A.UnitIndex = 1000;
  r.Frames[1].Acts.insert(r.Frames[1].Acts.begin(), ghost);
  std::string info;
  EXPECT_TRUE(r.Verify(info)) << info;
  EXPECT_EQ(info, "přehrání sedí (2 půltahů, 4 akcí)");

  // Coordinates no battle reaches would overflow the rules' arithmetic: not played either.
  TReplayAct far = r.Frames[1].Acts[1];
  far.A.MoveTo = {INT32_MAX, INT32_MAX};
  r.Frames[1].Acts.insert(r.Frames[1].Acts.begin(), far);
  EXPECT_TRUE(r.Verify(info)) << info;
  EXPECT_EQ(info, "přehrání sedí (2 půltahů, 5 akcí)");
}

TEST(Replay, RecordedBattleVerifies) {
  // Every built-in mission gets its own seed, 11 plus its id.
  for (int mission = 0; mission < BuiltInMissionCount; ++mission) {
    const TReplay r = RecordBattle(mission, 11 + static_cast<std::uint64_t>(mission));
    std::string info;
    EXPECT_TRUE(r.Verify(info)) << "mission " << mission << ": " << info;
    EXPECT_GT(r.ActionCount(), 0);
  }
}

TEST(Replay, JsonRoundTripReproducesTheReplay) {
  const TReplay r = RecordBattle(2, 5);
  TReplay back;
  // ToJson then FromJson must give back an equal replay.
  ASSERT_TRUE(back.FromJson(r.ToJson()));
  EXPECT_EQ(back, r);
  // The same with an unset creation time, which older builds wrote as their clock's zero.
  TReplay blank = r;
  // An unset creation time is written as that fixed string and read back as unset.
  blank.Created = {};
  const Json j = blank.ToJson();
  EXPECT_EQ(j["created"], "1899-12-30 00:00:00");
  ASSERT_TRUE(back.FromJson(j));
  EXPECT_EQ(back, blank);
}

TEST(Replay, JsonHeaderKeysInOrder) {
  const TReplay r = TurnThreeExample();
  const Json j = r.ToJson();
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  // The header keys come in this order, with frames last.
  EXPECT_EQ(keys,
            (std::vector<std::string>{"fmt", "app", "mode", "royal", "pirate", "title", "desc",
                                      "mission", "mname", "local", "created", "final", "frames"}));
  const Json& a = j["frames"][0]["a"][0];
  // Each action is an array of 11 values whose last is the hash taken before it, and each frame's
  // s is exactly StateToJson of its state.
  ASSERT_EQ(a.size(), 11u);
  EXPECT_EQ(a[10], r.Frames[0].Acts[0].Hash);
  EXPECT_EQ(JsonDump(j["frames"][0]["s"]), JsonDump(StateToJson(r.Frames[0].St)));
}

// Edits of a valid replay JSON and whether the read succeeds, with a check of the result.
TEST(Replay, FromJsonEdgeCases) {
  // Each case edits a copy of a valid replay's JSON, says whether FromJson must succeed and may
  // check the result; the capture-free lambdas convert to the function pointers.
  const Json base = TurnThreeExample().ToJson();
  struct TCase {
    const char* Name;
    void (*Edit)(Json&);
    bool Ok;
    void (*Check)(const TReplay&);
  };
  // The rows require that an unknown action kind fails the whole read while an action array not of
  // 11 values, or not an array, is skipped; that a frame without a state ends the read with
  // failure yet keeps the frames before it; that the creation time is a real calendar date, with
  // hour 25 and minute 61 wrapping to 1 and 1; and that a unit index past 32 bits is held at
  // INT32_MAX.
  const TCase cases[] = {
      {"untouched", [](Json&) {}, true, [](const TReplay& r) { EXPECT_EQ(r.ActionCount(), 3); }},
      {"kind 7 fails the whole read", [](Json& j) { j["frames"][1]["a"][0][0] = 7; }, false,
       nullptr},
      {"kind -1 fails", [](Json& j) { j["frames"][0]["a"][1][0] = -1; }, false, nullptr},
      {"10 elements are skipped", [](Json& j) { j["frames"][0]["a"][0].erase(10); }, true,
       [](const TReplay& r) { EXPECT_EQ(r.Frames[0].Acts.size(), 1u); }},
      {"a non-array action is skipped", [](Json& j) { j["frames"][0]["a"].push_back("x"); }, true,
       [](const TReplay& r) { EXPECT_EQ(r.ActionCount(), 3); }},
      {"a hash that is no number reads 0", [](Json& j) { j["frames"][0]["a"][0][10] = "1"; }, true,
       [](const TReplay& r) { EXPECT_EQ(r.Frames[0].Acts[0].Hash, 0); }},
      {"missing frames", [](Json& j) { j.erase("frames"); }, false, nullptr},
      {"frames not an array", [](Json& j) { j["frames"] = Json::object(); }, false, nullptr},
      {"empty frames", [](Json& j) { j["frames"] = Json::array(); }, true,
       [](const TReplay& r) { EXPECT_TRUE(r.Frames.empty()); }},
      {"a frame without a state stops the read, keeping what came before",
       [](Json& j) { j["frames"][1].erase("s"); }, false,
       [](const TReplay& r) { EXPECT_EQ(r.Frames.size(), 1u); }},
      {"a state with 798 terrain characters",
       [](Json& j) { j["frames"][0]["s"]["ter"] = std::string(798, '0'); }, false, nullptr},
      {"month 13", [](Json& j) { j["created"] = "2026-13-01 10:00:00"; }, false, nullptr},
      {"30 February", [](Json& j) { j["created"] = "2026-02-30 10:00:00"; }, false, nullptr},
      {"29 February of a leap year", [](Json& j) { j["created"] = "2028-02-29 10:00:00"; }, true,
       [](const TReplay& r) {
         EXPECT_EQ(r.Created, (TLocalDateTime{2028, 2, 29, 10, 0, 0}));
       }},
      {"created read by position with defaults", [](Json& j) { j["created"] = "abcd-xx"; }, true,
       [](const TReplay& r) {
         EXPECT_EQ(r.Created, (TLocalDateTime{2000, 1, 1, 0, 0, 0}));
       }},
      {"hour and minute wrap", [](Json& j) { j["created"] = "2026-03-01 25:61:07"; }, true,
       [](const TReplay& r) {
         EXPECT_EQ(r.Created, (TLocalDateTime{2026, 3, 1, 1, 1, 7}));
       }},
      {"strings of the wrong kind are left empty",
       [](Json& j) {
         j["royal"] = 5;
         j["mission"] = "3";
       },
       true,
       [](const TReplay& r) {
         EXPECT_EQ(r.Royal, "");
         EXPECT_EQ(r.MissionId, 0);
       }},
      {"a 64-bit final hash", [](Json& j) { j["final"] = INT64_MAX; }, true,
       [](const TReplay& r) { EXPECT_EQ(r.FinalHash, INT64_MAX); }},
      {"a huge unit index saturates", [](Json& j) { j["frames"][0]["a"][0][1] = 4294967297LL; },
       true, [](const TReplay& r) { EXPECT_EQ(r.Frames[0].Acts[0].A.UnitIndex, INT32_MAX); }},
  };
  for (const TCase& c : cases) {
    Json j = base;
    c.Edit(j);
    TReplay r;
    EXPECT_EQ(r.FromJson(j), c.Ok) << c.Name;
    // Check runs after a failed read too, to look at what the partial read left.
    if (c.Check) c.Check(r);
  }
  TReplay r;
  // A null value or an array in place of an object is refused.
  EXPECT_FALSE(r.FromJson(Json()));
  EXPECT_FALSE(r.FromJson(Json::array()));
}

TEST(Replay, SummaryLine) {
  TReplay r = TurnThreeExample();
  r.MissionName = "Zátoka";
  r.Royal = "Ada";
  r.Pirate = "Brouk (AI)";
  r.Title = "VÍTĚZSTVÍ";
  r.Created = {2026, 3, 1, 9, 5, 0};
  // The summary shows day and month without leading zeros, the hour without one, and the action
  // count, 3 here, not the frame count.
  EXPECT_EQ(r.Summary(), "Zátoka · 1. 3. 9:05 · Ada × Brouk (AI) · VÍTĚZSTVÍ · 3 tahů");
  r.Frames.clear();
  r.Created = {};
  // Without frames the count is 0, and an unset time shows the zero clock's day at midnight.
  EXPECT_EQ(r.Summary(), "Zátoka · 30. 12. 0:00 · Ada × Brouk (AI) · VÍTĚZSTVÍ · 0 tahů");
}

TEST(ReplayFile, SaveAndLoadBack) {
  TTempDir dir;
  TReplay r = RecordBattle(1, 3);
  const std::string path = dir.File("bitva_20260301_140509.json");
  std::string err;
  // A successful save records the path in FileName.
  ASSERT_TRUE(r.SaveToFile(path, err)) << err;
  EXPECT_EQ(r.FileName, path);
  const std::string bytes = ReadAll(path);
  ASSERT_EQ(bytes.substr(0, 3), kUtf8Bom);
  // After the mark every byte is printable ASCII, so the file holds no line breaks and no raw
  // non-ASCII.
  for (unsigned char c : bytes.substr(3)) ASSERT_TRUE(c >= 0x20 && c < 0x80);

  TReplay back;
  ASSERT_TRUE(back.LoadFromFile(path));
  EXPECT_EQ(back, r);
  std::string info;
  EXPECT_TRUE(back.Verify(info)) << info;

  // Without the byte-order mark the file reads as well.
  WriteAll(path, bytes.substr(3));
  ASSERT_TRUE(back.LoadFromFile(path));
  EXPECT_EQ(back.ActionCount(), r.ActionCount());
}

// A missing file, a folder, a JSON array and a cut-off object all fail, and FileName stays empty.
TEST(ReplayFile, UnreadableOrForeignFilesFail) {
  TTempDir dir;
  TReplay r;
  EXPECT_FALSE(r.LoadFromFile(dir.File("none.json")));
  EXPECT_FALSE(r.LoadFromFile(dir.Path));
  WriteAll(dir.File("a.json"), "[1,2]");
  EXPECT_FALSE(r.LoadFromFile(dir.File("a.json")));
  WriteAll(dir.File("b.json"), "{\"frames\":[");
  EXPECT_FALSE(r.LoadFromFile(dir.File("b.json")));
  EXPECT_EQ(r.FileName, "");
}

TEST(ReplayFile, FailedSaveKeepsTheOldFile) {
  TTempDir dir;
  const std::string path = dir.File("bitva_1.json");
  const TReplay small = TurnThreeExample();
  TReplay r = small;
  ASSERT_TRUE(r.SaveToFile(path));
  const std::string before = ReadAll(path);
  TReplay big = RecordBattle(3, 9);
  std::string err;
  {
    // The larger battle cannot fit in the size TDiskFull is given, so the save fails, the old file
    // keeps its bytes, FileName is not set and no temporary file remains.
    testing::TDiskFull full(before.size() + 10);
    EXPECT_FALSE(big.SaveToFile(path, err));
  }
  EXPECT_FALSE(err.empty());
  EXPECT_EQ(big.FileName, "");
  EXPECT_EQ(ReadAll(path), before);
  EXPECT_EQ(testing::CountFilesContaining(dir.Path, ".tmp"), 0);

  // A folder where the file should go is left alone.
  std::filesystem::create_directories(dir.File("taken.json/x"));
  EXPECT_FALSE(big.SaveToFile(dir.File("taken.json"), err));
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("taken.json/x")));
}

class ReplayFolder : public ::testing::Test {
 protected:
  // Points the replay folder at a fresh temporary folder for each test and clears the setting
  // after.
  void SetUp() override { SetReplayDir(Dir.Path); }
  void TearDown() override { SetReplayDir(""); }
  TTempDir Dir;
};

TEST_F(ReplayFolder, PruneKeepsTheNewest) {
  std::vector<std::string> names;
  // Only files named bitva_ with an eight-digit date, a six-digit time and .json count as replays,
  // so the capitalised name, the .txt files and the folder are ignored.
  for (int i = 0; i < 25; ++i) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "bitva_202603%02d_120000.json", i + 1);
    names.push_back(buf);
    WriteAll(Dir.File(buf), "{}");
  }
  for (const char* other : {"notes.txt", "bitva_x.txt", "Bitva_20990101_000000.json"})
    WriteAll(Dir.File(other), "keep");
  std::filesystem::create_directories(Dir.File("bitva_folder.json"));

  // ReplayFiles lists full paths newest first, by descending name.
  const auto files = ReplayFiles();
  ASSERT_EQ(files.size(), 25u);
  EXPECT_EQ(files.front(), Dir.File("bitva_20260325_120000.json"));
  EXPECT_EQ(files.back(), Dir.File("bitva_20260301_120000.json"));
  EXPECT_TRUE(std::is_sorted(files.rbegin(), files.rend()));

  // Keeping 20 deletes the five oldest and leaves other files alone; a negative count keeps none.
  PruneReplays(20);
  const auto left = ReplayFiles();
  ASSERT_EQ(left.size(), 20u);
  for (int i = 0; i < 5; ++i)
    EXPECT_FALSE(std::filesystem::exists(Dir.File(names[static_cast<size_t>(i)])));
  for (const char* other : {"notes.txt", "bitva_x.txt", "Bitva_20990101_000000.json"})
    EXPECT_TRUE(std::filesystem::exists(Dir.File(other))) << other;
  PruneReplays(-3);
  EXPECT_TRUE(ReplayFiles().empty());
}

// ReplayFileName accepts a tag of 1 to 16 ASCII letters and digits and writes it in upper case;
// any other tag, empty included, gives an empty name.
TEST_F(ReplayFolder, ReceivedFileNamesTakeOnlySafeTags) {
  TReplay r;
  r.Created = {2026, 3, 1, 14, 5, 9};
  struct {
    const char* Tag;
    const char* Name;  // empty: refused
  } cases[] = {
      {"ab12", "bitva_20260301_140509_AB12.json"},
      {"Q", "bitva_20260301_140509_Q.json"},
      {"ABCDEFGHIJKLMNOP", "bitva_20260301_140509_ABCDEFGHIJKLMNOP.json"},
      {"ABCDEFGHIJKLMNOPQ", ""},
      {"", ""},
      {"../x", ""},
      {"a/b", ""},
      {"AB CD", ""},
      {"ŽLUŤ", ""},
      {"x.json", ""},
  };
  for (const auto& c : cases) {
    const std::string p = ReplayFileName(r, c.Tag);
    if (*c.Name == 0)
      EXPECT_EQ(p, "") << c.Tag;
    else
      EXPECT_EQ(p, Dir.File(c.Name)) << c.Tag;
  }
  // An unset creation time still gives a name with a date and time in the replay folder.
  r.Created = {};
  EXPECT_TRUE(
      std::regex_match(ReplayFileName(r, "K1"), std::regex(".*/bitva_\\d{8}_\\d{6}_K1\\.json")));
}

// KEL_REPLAY_DIR overrides the replay folder, and ReplayDir creates it, missing parents included.
TEST(ReplayDirSetting, EnvironmentRedirectsAndTheFolderIsCreated) {
  TTempDir dir;
  const std::string target = dir.File("a/Replays");
  ::setenv("KEL_REPLAY_DIR", target.c_str(), 1);
  EXPECT_EQ(ReplayDir(), target);
  EXPECT_TRUE(std::filesystem::is_directory(target));
  ::unsetenv("KEL_REPLAY_DIR");
}

// The title joins the trimmed mission name, a result and the opponent, the side that is not
// LocalSide; the two outcome titles shown become short result words, another title is kept
// trimmed, an empty mission gets a default name, empty parts are left out, a tab inside becomes a
// space and other control characters are dropped.
TEST(ReplayShare, Titles) {
  auto make = [](const char* mission, const char* title, Byte local, const char* royal,
                 const char* pirate) {
    TReplay r;
    r.MissionName = mission;
    r.Title = title;
    r.LocalSide = local;
    r.Royal = royal;
    r.Pirate = pirate;
    return r;
  };
  struct {
    TReplay R;
    const char* Expect;
  } cases[] = {
      {make("  Zátoka ", "VÍTĚZSTVÍ!", 1, "Ada", "Brouk (AI)"), "Zátoka · výhra · Brouk (AI)"},
      {make("Zátoka", "PORÁŽKA", 2, "Bob", "Ada"), "Zátoka · prohra · Bob"},
      {make("", " Remíza ", 1, "Ada", "Cyril"), "Bitva · Remíza · Cyril"},
      {make("Zátoka", "", 1, "Ada", ""), "Zátoka"},
      {make("Zá\ttoka\n", "výhra", 1, "A", "B\x01"), "Zá toka · výhra · B"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReplayShareTitle(c.R), c.Expect);
}

// Lengths are counted in UTF-16 units: a ship emoji (U+1F6A2) counts two.
TEST(ReplayShare, LongTitlesAreCutWithoutSplittingAPair) {
  const std::string ship = "\xF0\x9F\x9A\xA2";
  auto title = [](const std::string& mission) {
    TReplay r;
    r.MissionName = mission;
    return ReplayShareTitle(r);
  };
  // 130 ASCII characters: 119 kept, then the ellipsis.
  EXPECT_EQ(title(std::string(130, 'a')), std::string(119, 'a') + "…");
  // Exactly 120 units stay whole.
  EXPECT_EQ(title(std::string(120, 'a')), std::string(120, 'a'));
  // 118 ASCII units plus the emoji's two make exactly 120, so nothing is cut.
  EXPECT_EQ(title(std::string(118, 'a') + ship), std::string(118, 'a') + ship);
  // A pair at units 119 and 120 would be split: 118 kept.
  EXPECT_EQ(title(std::string(118, 'a') + ship + std::string(10, 'b')),
            std::string(118, 'a') + "…");
  // A pair at units 118 and 119 fits.
  EXPECT_EQ(title(std::string(117, 'a') + ship + std::string(10, 'b')),
            std::string(117, 'a') + ship + "…");
  // A blank at the cut is trimmed before the ellipsis.
  EXPECT_EQ(title(std::string(118, 'a') + " " + std::string(10, 'b')), std::string(118, 'a') + "…");
}

// The text ends in non-ASCII characters and must pack smaller and unpack to the same bytes.
TEST(ReplayPack, RoundTripAndFormat) {
  const std::string text = JsonDump(RecordBattle(0, 2).ToJson()) + "ěščř 🚢";
  const std::string packed = PackReplayText(text);
  EXPECT_LT(packed.size(), text.size());
  EXPECT_TRUE(std::regex_match(packed, std::regex("[A-Za-z0-9+/]+=*"))) << "standard Base64";
  std::string out;
  ASSERT_TRUE(UnpackReplayText(packed, out));
  EXPECT_EQ(out, text);
  // Line breaks added by mail or the clipboard do not matter.
  std::string wrapped;
  // Breaks every 76 characters, as mail wraps Base64.
  for (size_t i = 0; i < packed.size(); i += 76) wrapped += packed.substr(i, 76) + "\r\n";
  ASSERT_TRUE(UnpackReplayText(wrapped, out));
  EXPECT_EQ(out, text);
  // A leading byte-order mark is dropped.
  ASSERT_TRUE(UnpackReplayText(PackReplayText(std::string(kUtf8Bom) + "{}"), out));
  EXPECT_EQ(out, "{}");
}

TEST(ReplayPack, RefusesWhatIsNotPackedText) {
  const std::string packed = PackReplayText("{\"fmt\":1}");
  struct {
    const char* Name;
    std::string Packed;
  } cases[] = {
      {"empty", ""},
      {"not Base64", "%%%%"},
      {"Base64 of no zlib data", "aGVsbG8gd29ybGQ="},
      {"cut short", packed.substr(0, packed.size() - 8)},
      {"trailing garbage", packed + "QUJD"},
      {"only a byte-order mark", PackReplayText(kUtf8Bom)},
      {"nothing packed", PackReplayText("")},
      {"not UTF-8", PackReplayText("\xC3\x28")},
      {"inflates past the cap", PackReplayText(std::string(kMaxUnpackedReplay + 1, ' '))},
  };
  for (const auto& c : cases) {
    // out starts non-empty to show that each refusal clears it.
    std::string out = "old";
    EXPECT_FALSE(UnpackReplayText(c.Packed, out)) << c.Name;
    EXPECT_EQ(out, "") << c.Name;
  }
  std::string out;
  // The cap is inclusive: exactly kMaxUnpackedReplay bytes still unpack.
  EXPECT_TRUE(UnpackReplayText(PackReplayText(std::string(kMaxUnpackedReplay, ' ')), out));
  EXPECT_EQ(out.size(), kMaxUnpackedReplay);
}

}  // namespace
}  // namespace kel

// Every reader of outside data given its valid input padded with 300,000 unknown keys (or
// lines): each must read it as if the padding were not there. Linear readers take well
// under a second; a quadratic one takes minutes and runs into this binary's CTest timeout.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "records/action_wire.h"
#include "records/profiles.h"
#include "records/replay.h"
#include "records/ship_look.h"
#include "records/state_json.h"
#include "records/temp_dir.h"
#include "records/user_dirs.h"
#include "rules/file_io.h"
#include "rules/lang.h"
#include "rules/missions.h"

namespace kel {
namespace {

// Feeds each reader of outside data its valid input padded with kKeys unknown keys or lines, and
// checks that it reads back exactly what the unpadded input would give. Pad adds integer keys "x0"
// to "x{N-1}". PaddedReplay splits the padding between the replay root and the first frame's state
// under frames[0].s, so both levels of the reader are loaded. The cases run in one test, with
// SCOPED_TRACE naming the reader that failed. The profile test points the documents directory at a
// temporary directory and resets it at the end.
constexpr int kKeys = 300000;

void Pad(Json& AObject, int AKeys) {
  for (int i = 0; i < AKeys; ++i) AObject["x" + std::to_string(i)] = i;
}

TSimState Mission4() {
  return CreateBattleState(GetMission(4));
}

// One Wait by unit 0 on mission 4's start state, so the replay holds a single frame with a single
// action.
TReplay ShortReplay() {
  TReplay r;
  r.Mode = "ai";
  TSimState s = Mission4();
  TGameAction a;
  a.Kind = akWait;
  a.UnitIndex = 0;
  r.AddAction(s, a);
  return r;
}

// The replay with half of the keys on its root and half on its first state.
std::string PaddedReplay(const TReplay& AReplay) {
  Json j = AReplay.ToJson();
  Pad(j, kKeys / 2);
  Pad(j["frames"][0]["s"], kKeys / 2);
  return JsonDump(j);
}

struct TCase {
  const char* Name;
  std::function<void()> Check;
};

TEST(ManyKeys, EveryReaderReadsPastThePadding) {
  const TCase cases[] = {
      {"stav",
       [] {
         Json j = StateToJson(Mission4());
         Pad(j, kKeys);
         // The key already exists, so this overwrites its value in place. The insert below then
         // appends a second "tn":9 just before the closing brace, and the reader must keep the
         // later 9.
         j["tn"] = 7;  // a later repeat of a key wins
         std::string text = JsonDump(j);
         // Inserting at size() - 1 relies on the dumped text ending in '}'.
         text.insert(text.size() - 1, ",\"tn\":9");
         TSimState s;
         ASSERT_TRUE(StateFromJson(JsonParse(text), s));
         TSimState want = Mission4();
         want.TurnNumber = 9;
         EXPECT_EQ(s, want);
       }},
      {"akce",
       [] {
         TGameAction a;
         a.Kind = akAttack;
         a.UnitIndex = 3;
         a.AttackTarget = {5, 6};
         Json j = ActionToJson(a);
         Pad(j, kKeys);
         TGameAction back;
         ASSERT_TRUE(ActionFromJson(JsonParse(JsonDump(j)), back));
         EXPECT_EQ(back, a);
       }},
      {"záznam",
       [] {
         const TReplay r = ShortReplay();
         TReplay back;
         ASSERT_TRUE(back.FromJson(JsonParse(PaddedReplay(r))));
         EXPECT_EQ(back, r);
         std::string info;
         EXPECT_TRUE(back.Verify(info)) << info;
       }},
      {"zabalený záznam",
       [] {
         const TReplay r = ShortReplay();
         std::string text;
         // The padded text goes through packing and unpacking first, so the unpack path also sees
         // the full 300,000 keys.
         ASSERT_TRUE(UnpackReplayText(PackReplayText(PaddedReplay(r)), text));
         TReplay back;
         ASSERT_TRUE(back.FromJson(JsonParse(text)));
         EXPECT_EQ(back, r);
       }},
      {"vzhled lodí",
       [] {
         TShipLook look;
         look.Shade = 77;
         // A real value inside sides[1] sits next to the padding added there, so a reader that
         // stops early or skips the wrong key loses it.
         look.Sides[1].Sail = 0xFF102030;
         Json j = JsonParse(LookToJson(look));
         Pad(j, kKeys / 2);
         Pad(j["sides"][1], kKeys / 2);
         TShipLook back;
         ASSERT_TRUE(LookFromJson(JsonDump(j), back));
         EXPECT_EQ(back, look);
       }},
      {"jazyk",
       [] {
         std::string text;
         // The 300,000 lines cycle through k0 to k999, so each key repeats 300 times. The last k5
         // line must win, which leaves exactly 1000 entries.
         for (int i = 0; i < kKeys; ++i) text += "k" + std::to_string(i % 1000) + "=t\n";
         text += "k5=poslední\n";
         const TLangTable t = ParseLanguageText(text);
         EXPECT_EQ(t.size(), 1000u);
         EXPECT_EQ(t.at("k5"), "poslední");
       }},
      {"pole prázdných polí a objektů",
       [] {
         std::string text = "[";
         // Even i adds "[]" and odd i adds "{}", each followed by a comma. The closing object
         // makes kKeys + 1 elements and leaves no trailing comma.
         for (int i = 0; i < kKeys; ++i) text += i % 2 ? "{}," : "[],";
         text += "{\"a\":{}}]";
         const Json j = JsonParse(text);
         ASSERT_TRUE(j.is_array());
         EXPECT_EQ(j.size(), static_cast<size_t>(kKeys) + 1);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Check();
  }
}

TEST(ManyKeys, CaptainProfileWithManyKeysLoadsWhole) {
  testing::TTempDir dir;
  SetDocumentsDir(dir.Path);
  SetProfileFileName("kapitani.json");
  Json player = Json::object();
  player["id"] = "A1";
  player["name"] = "Kapitán";
  player["elo"] = 1300;
  Pad(player, kKeys);
  Json root = Json::object();
  root["version"] = 1;
  root["activeId"] = "A1";
  root["players"] = Json::array({player});
  testing::WriteAll(ProfileFilePath(), JsonDump(root));

  TProfileManager m;
  std::string note;
  // The profile must load whole despite its padding, with note explaining any failure.
  ASSERT_TRUE(m.Load(note)) << note;
  ASSERT_NE(m.GetActive(), nullptr);
  EXPECT_EQ(m.GetActive()->Name, "Kapitán");
  EXPECT_EQ(m.GetActive()->Elo, 1300);
  SetDocumentsDir("");
}

}  // namespace
}  // namespace kel

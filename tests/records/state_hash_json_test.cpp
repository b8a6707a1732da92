/*
 * Tests pin down which state fields the hash folds in, and the JSON record format of a state. The
 * hash tests replay the fold by hand, then edit one field at a time to see whether the hash moves.
 * The JSON tests round-trip a state, fix the key order and the two-digit-per-hex terrain string,
 * and list inputs that StateFromJson must refuse or read leniently. The last two tests cover the
 * writer's escaping, the parser's depth and garbage limits, and ordered objects where a repeated
 * key keeps its last value.
 */
#include <gtest/gtest.h>

#include "records/json_writer.h"
#include "records/state_hash.h"
#include "records/state_json.h"
#include "rules/map_v2.h"
#include "rules/missions.h"

namespace kel {
namespace {

// Mission 0 is the shared base state, so every test edits a known, fully populated board.
TSimState Mission0() {
  return CreateBattleState(GetMission(0));
}

TEST(StateHash, EmptyStateHashesOnlyTheTrailingFields) {
  TSimState s;
  s.TurnNumber = 1;
  s.Width = 20;
  s.Height = 20;
  s.WindDir = 4;
  // The expected value replays the fold: h starts at 17 and each value gives h = (h * 31 + v) mod
  // P. An empty state folds only turn, width, height and wind direction, then the constant 1000.
  // Traced: 528, 16388, 508048, 15749492, then 488235252.
  const std::int64_t P = 1000000007;
  std::int64_t h = 17;
  for (std::int64_t v : {1, 20, 20, 4, 1000}) h = (h * 31 + v) % P;
  EXPECT_EQ(StateHash(s), h);
}

// Each edit touches a field outside the hash and resets to base before the next one. If any of
// these expectations fails, the hash has started to cover that field.
TEST(StateHash, IgnoresFieldsOutsideTheHash) {
  const TSimState base = Mission0();
  const std::int64_t h = StateHash(base);
  TSimState s = base;
  s.ActivePlayer = 2;
  EXPECT_EQ(StateHash(s), h);
  s = base;
  s.WindStrength = 5;
  EXPECT_EQ(StateHash(s), h);
  s = base;
  s.Terrain[55] = 3;
  EXPECT_EQ(StateHash(s), h);
  s = base;
  s.Units[2].Damage = 99;
  s.Units[2].XP = 7;
  EXPECT_EQ(StateHash(s), h);
  s = base;
  s.Objective.TurnLimit = 3;
  EXPECT_EQ(StateHash(s), h);
}

TEST(StateHash, ChangesWithEveryHashedField) {
  const TSimState base = Mission0();
  const std::int64_t h = StateHash(base);
  // Each edit works on a fresh copy of base, so one test checks exactly one field against the base
  // hash.
  auto changed = [&](auto edit) {
    TSimState s = base;
    edit(s);
    return StateHash(s) != h;
  };
  EXPECT_TRUE(changed([](TSimState& s) { s.Units[1].Pos.Q += 1; }));
  EXPECT_TRUE(changed([](TSimState& s) { s.Units[1].Pos.R -= 1; }));
  EXPECT_TRUE(changed([](TSimState& s) { s.Units[1].HP -= 3; }));
  EXPECT_TRUE(changed([](TSimState& s) { s.Units[1].Move = 0; }));
  EXPECT_TRUE(changed([](TSimState& s) { s.Units[1].Facing = 0; }));
  EXPECT_TRUE(changed([](TSimState& s) { s.Units[1].Alive = false; }));
  EXPECT_TRUE(changed([](TSimState& s) { s.TurnNumber = 2; }));
  EXPECT_TRUE(changed([](TSimState& s) { s.WindDir = 5; }));
  EXPECT_TRUE(changed([](TSimState& s) { s.HoldCounter = 1; }));
  EXPECT_TRUE(changed([](TSimState& s) { s.Width = 12; }));
}

TEST(StateJson, RoundTripKeepsEveryField) {
  TSimState s = Mission0();
  // Fields are set away from their mission defaults, so a field that the writer or reader drops
  // shows up as an inequality in the final comparison.
  s.Units[3].XP = 5;
  s.Units[3].Upgrades = 4;
  s.Units[4].Alive = false;
  s.Units[5].HasActedThisTurn = true;
  s.Units[5].SalvosThisTurn = 1;
  s.Units[6].FullSailsActive = true;
  s.HoldCounter = 2;
  s.Objective.MaxTurns = 9;
  s.Terrain[399] = 2;
  TSimState back;
  // The full chain is exercised: StateToJson, JsonDump, JsonParse and StateFromJson. Any field
  // lost at any stage fails the comparison.
  ASSERT_TRUE(StateFromJson(JsonParse(JsonDump(StateToJson(s))), back));
  EXPECT_EQ(back, s);
}

TEST(StateJson, KeyOrderAndTerrainForm) {
  const std::string text = JsonDump(StateToJson(Mission0()));
  // rfind starting at position 0 can only match at the start, so this is a starts-with check. The
  // key order and the eight objective numbers must come out exactly as written.
  EXPECT_EQ(text.rfind("{\"tn\":1,\"ap\":1,\"wd\":4,\"ws\":2,\"hc\":0,\"w\":20,\"h\":20,\"ob\":[1,"
                       "0,1,4,0,0,16,0],\"ter\":\"",
                       0),
            0u)
      << text.substr(0, 120);
  // Row 6 of mission 0 starts ".:##" -> 00 01 03 03.
  EXPECT_NE(text.find("00010303"), std::string::npos);
}

// Each case breaks one part of a good record, and StateFromJson must then return false. A 20x20
// board needs 800 terrain characters, and a ship needs more than 18 numbers.
TEST(StateJson, RefusesMalformedStates) {
  const Json good = StateToJson(Mission0());
  struct Case {
    const char* what;
    void (*edit)(Json&);
  } cases[] = {
      {"terrain of 798 characters",
       [](Json& j) { j["ter"] = j["ter"].get<std::string>().substr(2); }},
      {"terrain not a string", [](Json& j) { j["ter"] = 5; }},
      {"no ships key", [](Json& j) { j.erase("u"); }},
      {"ships not an array", [](Json& j) { j["u"] = "x"; }},
      {"ship of 18 numbers", [](Json& j) { j["u"][1].erase(18); }},
      {"ship not an array", [](Json& j) { j["u"][0] = 3; }},
      {"more ships than two full fleets",
       [](Json& j) {
         while (j["u"].size() <= 2 * MaxShipsPerSide) j["u"].push_back(j["u"][0]);
       }},
  };
  for (const Case& c : cases) {
    Json j = good;
    c.edit(j);
    TSimState s;
    EXPECT_FALSE(StateFromJson(j, s)) << c.what;
  }
  TSimState s;
  Json full = good;
  while (full["u"].size() < 2 * MaxShipsPerSide) full["u"].push_back(full["u"][0]);
  // Exactly two full fleets sit at the limit and must still load.
  EXPECT_TRUE(StateFromJson(full, s)) << "two full fleets";
  // A top-level array and a discarded parse (the result of unparsable text) are both refused.
  EXPECT_FALSE(StateFromJson(Json::array(), s));
  EXPECT_FALSE(StateFromJson(JsonParse("not json"), s));
}

TEST(StateJson, LenientFields) {
  Json j = StateToJson(Mission0());
  // An objective array of six elements leaves the objective at its defaults, vkDestroyAll with
  // TurnLimit 0.
  j["ob"] = Json::array({9, 7, 2, "x", 3, -1});  // six elements: ignored
  // 258 keeps its low 8 bits, 258 - 256 = 2, which the check below expects as player 2.
  j["ap"] = 258;                                 // bytes keep the low 8 bits
  std::string ter(800, '0');
  // The terrain pair "Z0" contains a non-digit and reads as 0, while the next pair "03" reads as
  // 3.
  ter[0] = 'Z';
  ter[3] = '3';
  j["ter"] = ter;
  TSimState s;
  ASSERT_TRUE(StateFromJson(j, s));
  EXPECT_EQ(s.ActivePlayer, 2);
  EXPECT_EQ(s.Objective.Kind, vkDestroyAll);
  EXPECT_EQ(s.Objective.TurnLimit, 0);
  EXPECT_EQ(s.Terrain[0], 0);
  EXPECT_EQ(s.Terrain[1], 3);
  // With seven elements the array is read field by field. The unknown kind 9 falls back to
  // vkDestroyAll, and the non-number "x" leaves the target hex Q at 0.
  j["ob"] = Json::array({9, 1, 2, "x", 3, -1, 12});
  ASSERT_TRUE(StateFromJson(j, s));
  EXPECT_EQ(s.Objective.Kind, vkDestroyAll);  // 9 is no kind
  EXPECT_EQ(s.Objective.Timing, vtEndOfTurn);
  EXPECT_EQ(s.Objective.TargetHex.Q, 0);
  EXPECT_EQ(s.Objective.TurnLimit, 12);
}

TEST(JsonWriter, EscapesEverythingOutsidePrintableAscii) {
  Json j = Json::object();
  j["a"] = std::string("Loď\n\x01 \"x\"\\ 😀 \x7f");
  EXPECT_EQ(JsonDump(j), "{\"a\":\"Lo\\u010f\\u000a\\u0001 \\\"x\\\"\\\\ \\ud83d\\ude00 \x7f\"}");
  Json bad = std::string(
      "a\xff"
      "b");
  // An invalid UTF-8 byte is replaced by U+FFFD instead of failing the dump.
  EXPECT_EQ(JsonDump(bad), "\"a\\ufffdb\"");
  EXPECT_EQ(JsonDump(Json::array({1, -2, true, nullptr})), "[1,-2,true,null]");
  // 2^53 + 1 cannot be held exactly in a double, so this checks that integers are printed from the
  // int64 value itself.
  EXPECT_EQ(JsonDump(Json(std::int64_t{9007199254740993})), "9007199254740993");
}

TEST(JsonWriter, ParserRefusesDeepNestingAndGarbage) {
  // The depth limit is 64 nested levels: 64 parse and 65 are discarded. A leading UTF-8 BOM is
  // accepted, while empty input and trailing text are refused.
  EXPECT_TRUE(JsonParse(std::string(100, '[') + std::string(100, ']')).is_discarded());
  EXPECT_FALSE(JsonParse(std::string(10, '[') + std::string(10, ']')).is_discarded());
  EXPECT_TRUE(JsonParse("{\"a\":").is_discarded());
  EXPECT_TRUE(JsonParse("").is_discarded());
  EXPECT_FALSE(JsonParse("\xEF\xBB\xBF{}").is_discarded());
  EXPECT_FALSE(JsonParse(std::string(64, '[') + std::string(64, ']')).is_discarded());
  EXPECT_TRUE(JsonParse(std::string(65, '[') + std::string(65, ']')).is_discarded());
  EXPECT_TRUE(JsonParse("{} x").is_discarded());
}

// Objects small and large (past the size where keys get an index) keep the writer's
// order; of a repeated key the last value counts, in the first one's place.
TEST(JsonWriter, ObjectsKeepOrderAndTheLastOfARepeatedKey) {
  for (int n : {3, 40}) {
    std::string text = "{";
    // Keys are written from k<n> down to k1 and then k2 is repeated. The object therefore has n +
    // 1 keys: k1..k<n> plus "o".
    for (int i = n; i > 0; --i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    text += "\"k2\":\"znovu\",\"o\":{\"a\":1,\"a\":[2]}}";
    Json j = JsonParse(text);
    ASSERT_TRUE(j.is_object()) << n;
    EXPECT_EQ(j.size(), static_cast<size_t>(n) + 1);
    EXPECT_EQ(j.begin().key(), "k" + std::to_string(n));
    EXPECT_EQ(j["k2"], "znovu");
    // k2 keeps its first place, index n - 2 from the start. For n = 3 the order is k3, k2, k1, o,
    // so k2 sits at index 1.
    EXPECT_EQ(std::next(j.begin(), n - 2).key(), "k2");
    EXPECT_EQ(JsonDump(j["o"]), "{\"a\":[2]}");
    EXPECT_EQ(JsonParseTree(text)["k2"], "znovu");

    // Removing keys keeps the rest in order and findable.
    j.erase("k1");
    // Erasing the first entry removes k<n>, so k<n-1> becomes first and the size drops to n + 1 -
    // 2 = n - 1.
    j.erase(j.begin());
    EXPECT_EQ(j.size(), static_cast<size_t>(n) - 1);
    EXPECT_FALSE(j.contains("k1"));
    EXPECT_EQ(j.begin().key(), "k" + std::to_string(n - 1));
    EXPECT_EQ(j.value("k2", Json()), "znovu");
    EXPECT_EQ(j.at("o").at("a"), Json::array({2}));
    // The copy is independent: its new key is appended at its end, and j does not gain it.
    Json copy = j;
    copy["nový"] = 1;
    EXPECT_EQ(std::prev(copy.end()).key(), "nový");
    EXPECT_TRUE(copy.contains("k2"));
    EXPECT_FALSE(j.contains("nový"));
  }
}

}  // namespace
}  // namespace kel

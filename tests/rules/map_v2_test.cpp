/*
 * Tests the keelwright/2 campaign reader and writer and the legacy map reader. Most cases start
 * from BaseMap, change one thing through a lambda, and wrap the result with CampaignText. They
 * then compare ParseCampaign's success flag and its exact, ordered list of messages. Message texts
 * are compared literally, so any change in wording or order in the reader must be mirrored here.
 * Other tests cover RepairJson, lenient reading of optional fields, the size class, PathExists, a
 * state-to-text-to-state round trip, the writer's key order and metadata, legacy refusals, and the
 * built-in campaign resources.
 */
#include <gtest/gtest.h>

#include <functional>

#include "rules/format.h"
#include "rules/json.h"
#include "rules/map_v2.h"
#include "rules/missions.h"
#include "rules/resources.h"
#include "rules/user_maps.h"

namespace kel {
namespace {

// A small valid map: open sea, a Royal frigate at (2,2) heading E, a Pirate sloop at (10,10).
Json BaseMap() {
  Json rows = Json::array();
  // Terrain is BoardSize strings of BoardSize characters, one string per row r.
  for (int r = 0; r < BoardSize; ++r) rows.push_back(std::string(BoardSize, '.'));
  Json m = Json::object();
  m["name_cz"] = "Zkouška";
  m["terrain"] = rows;
  m["units"] = Json::array(
      {{{"type", "fregata"}, {"side", "kralovsti"}, {"q", 2}, {"r", 2}, {"facing", "E"}},
       {{"type", "salupa"}, {"side", "pirati"}, {"q", 10}, {"r", 10}}});
  m["objective"] = {{"kind", "destroy_all"}};
  return m;
}

std::string CampaignText(const Json& map) {
  // Only the format tag and one map are written; there is no "campaign" object.
  Json root = Json::object();
  root["format"] = "keelwright/2";
  root["maps"] = Json::array({map});
  return JsonDump(root);
}

void SetCell(Json& m, THexCoord c, char ch) {
  // Indexes terrain as row R then column Q, and changes the row string in place through get_ref.
  // The map's terrain must still be an array of strings when this is called.
  m["terrain"][static_cast<size_t>(c.R)].get_ref<std::string&>()[static_cast<size_t>(c.Q)] = ch;
}

void WallIn(Json& m, THexCoord c) {
  // Rock on all six neighbours leaves the hex with no passable way out.
  for (const THexCoord& n : HexNeighbours(c)) SetCell(m, n, '#');
}

// ACount more frigates of ASide on free sea, row by row from AFirstRow.
void AddShips(Json& m, const char* side, int count, int firstRow) {
  // Ship i goes to (i % BoardSize, firstRow + i / BoardSize). With first rows 14 and 4, the added
  // ships stay clear of the base ships at (2,2) and (10,10), so only the counts are under test.
  for (int i = 0; i < count; ++i)
    m["units"].push_back({{"type", "fregata"},
                          {"side", side},
                          {"q", i % BoardSize},
                          {"r", firstRow + i / BoardSize}});
}

struct Parsed {
  bool ok = false;
  TCampaignV2 camp;
  std::vector<std::string> messages;
};

Parsed Parse(std::string_view text) {
  Parsed p;
  p.ok = ParseCampaign(text, p.camp, p.messages);
  return p;
}

// Messages start with the map's number: 1 when no "id" is given, or the id itself. Positions print
// as [q,r].
TEST(MapV2, MessagesOfMaps) {
  struct Case {
    const char* what;
    std::function<void(Json&)> edit;
    bool ok;
    std::vector<std::string> messages;
  } cases[] = {
      {"19 terrain rows",
       [](Json& m) { m["terrain"].erase(19); },
       false,
       {"CHYBA mapa 1: terrain musí mít 20 řádků"}},
      {"terrain not an array",
       [](Json& m) { m["terrain"] = "...."; },
       false,
       {"CHYBA mapa 1: terrain musí mít 20 řádků"}},
      {"row of 19",
       [](Json& m) { m["terrain"][3] = std::string(19, '.'); },
       false,
       {"CHYBA mapa 1: řádek terénu 3 má 19 znaků (má mít 20)"}},
      {"row of 21 with an X read up to 20",
       [](Json& m) { m["terrain"][4] = "....X...............#"; },
       false,
       {"CHYBA mapa 1: řádek terénu 4 má 21 znaků (má mít 20)",
        "CHYBA mapa 1: neznámý znak terénu „X“ na [4,4]"}},
      {"letter X",
       [](Json& m) {
         // Column 5, row 4, as the message reports it.
         SetCell(m, {5, 4}, 'X');
       },
       false,
       {"CHYBA mapa 1: neznámý znak terénu „X“ na [5,4]"}},
      {"a Czech letter counts as one character",
       [](Json& m) { m["terrain"][6] = "..č................."; },
       false,
       {"CHYBA mapa 1: neznámý znak terénu „č“ na [2,6]"}},
      {"map id in the prefix",
       [](Json& m) {
         m["id"] = 7;
         SetCell(m, {0, 0}, 'p');
       },
       false,
       {"CHYBA mapa 7: neznámý znak terénu „p“ na [0,0]"}},
      {"units missing", [](Json& m) { m.erase("units"); }, false, {"CHYBA mapa 1: chybí units"}},
      {"units empty",
       [](Json& m) { m["units"] = Json::array(); },
       false,
       {"CHYBA mapa 1: chybí units"}},
      {"ship not an object",
       [](Json& m) { m["units"][1] = 5; },
       false,
       {"CHYBA mapa 1: loď 1 není objekt"}},
      {"unknown type",
       [](Json& m) { m["units"][0]["type"] = "brig"; },
       false,
       {"CHYBA mapa 1: loď 0: neznámý typ „brig“"}},
      {"unknown side",
       [](Json& m) { m["units"][1]["side"] = "navy"; },
       false,
       {"CHYBA mapa 1: loď 1: neznámá strana „navy“ (kralovsti / pirati)"}},
      {"off the board",
       [](Json& m) { m["units"][1]["q"] = 20; },
       false,
       {"CHYBA mapa 1: loď 1: pozice [20,10] mimo desku"}},
      {"position as a string is no number",
       [](Json& m) { m["units"][1]["r"] = "3"; },
       false,
       {"CHYBA mapa 1: loď 1: pozice [10,-1] mimo desku"}},
      {"type, side and position all wrong, in that order",
       [](Json& m) {
         // The replacement ship has no q or r. Missing or non-numeric coordinates read as -1, and
         // all three faults are reported in type, side, position order.
         m["units"][0] = {{"type", "x"}, {"side", "y"}};
       },
       false,
       {"CHYBA mapa 1: loď 0: neznámý typ „x“",
        "CHYBA mapa 1: loď 0: neznámá strana „y“ (kralovsti / pirati)",
        "CHYBA mapa 1: loď 0: pozice [-1,-1] mimo desku"}},
      {"ship on rock",
       [](Json& m) {
         SetCell(m, {2, 2}, '#');
       },
       false,
       {"CHYBA mapa 1: loď 0 stojí na neprůjezdném hexu [2,2]"}},
      {"two ships on one hex",
       [](Json& m) {
         // The clash message names the later ship, index 2, not the one already standing there.
         m["units"].push_back({{"type", "galeona"}, {"side", "kralovsti"}, {"q", 2}, {"r", 2}});
       },
       false,
       {"CHYBA mapa 1: loď 2: hex [2,2] už je obsazený"}},
      {"60 ships a side is the most",
       [](Json& m) {
         // 59 added plus the one base ship per side gives exactly MaxShipsPerSide on each side,
         // which is accepted.
         AddShips(m, "kralovsti", MaxShipsPerSide - 1, 14);
         AddShips(m, "pirati", MaxShipsPerSide - 1, 4);
       },
       true,
       {}},
      {"61 Royal ships",
       [](Json& m) { AddShips(m, "kralovsti", MaxShipsPerSide, 14); },
       false,
       {"CHYBA mapa 1: Královští mají 61 lodí (nejvýš 60 na stranu)"}},
      {"both sides over the limit, one message after the ships' own",
       [](Json& m) {
         // The Pirates reach 62 (61 added plus the base sloop) and the Royals reach 61.
         AddShips(m, "pirati", MaxShipsPerSide + 1, 4);
         AddShips(m, "kralovsti", MaxShipsPerSide, 14);
         // units[3] is the second added Pirate, moved onto the base frigate's hex. Its clash is
         // reported before the single combined count message.
         m["units"][3]["q"] = 2;
         m["units"][3]["r"] = 2;
       },
       false,
       {"CHYBA mapa 1: loď 3: hex [2,2] už je obsazený",
        "CHYBA mapa 1: Královští mají 61 lodí, Piráti mají 62 lodí (nejvýš 60 na stranu)"}},
      {"a whole board of ships",
       [](Json& m) {
         // Clearing units first leaves 200 ships per side on every hex of two half-boards, with no
         // clash, so only the count message appears.
         m["units"] = Json::array();
         AddShips(m, "kralovsti", CellCount / 2, 0);
         AddShips(m, "pirati", CellCount / 2, BoardSize / 2);
       },
       false,
       {"CHYBA mapa 1: Královští mají 200 lodí, Piráti mají 200 lodí (nejvýš 60 na stranu)"}},
      {"unknown facing is a warning",
       [](Json& m) { m["units"][0]["facing"] = "N"; },
       true,
       {"Varování mapa 1: loď 0: neznámý kurz „N“, použit výchozí"}},
      {"objective missing",
       [](Json& m) { m.erase("objective"); },
       false,
       {"CHYBA mapa 1: chybí objective"}},
      {"unknown objective",
       [](Json& m) { m["objective"]["kind"] = "capture"; },
       false,
       {"CHYBA mapa 1: neznámý cíl „capture“"}},
      {"reach without target",
       [](Json& m) {
         m["objective"] = {{"kind", "reach_hex"}};
       },
       false,
       {"CHYBA mapa 1: cíl potřebuje target [q, r]"}},
      {"hold with a one-number target",
       [](Json& m) {
         // A target needs two numbers.
         m["objective"] = {{"kind", "hold_hex"}, {"target", {4}}, {"turns", 2}};
       },
       false,
       {"CHYBA mapa 1: cíl potřebuje target [q, r]"}},
      {"target off the board",
       [](Json& m) {
         m["objective"] = {{"kind", "reach_hex"}, {"target", {20, 0}}};
       },
       false,
       {"CHYBA mapa 1: target [20,0] mimo desku"}},
      {"target on rock",
       [](Json& m) {
         m["objective"] = {{"kind", "reach_hex"}, {"target", {15, 15}}};
         SetCell(m, {15, 15}, '#');
       },
       false,
       {"CHYBA mapa 1: target [15,15] je neprůjezdný"}},
      {"escort beyond the ships",
       [](Json& m) {
         // The map has only two ships, so escort 5 is out of range.
         m["objective"] = {{"kind", "protect_unit"}, {"escort", 5}, {"turns", 9}};
       },
       false,
       {"CHYBA mapa 1: escort 5 není index lodi"}},
      {"escort naming a Pirate",
       [](Json& m) {
         m["objective"] = {{"kind", "protect_unit"}, {"escort", 1}, {"turns", 9}};
       },
       false,
       {"CHYBA mapa 1: escort 1 není loď Královských"}},
      {"protect without escort",
       [](Json& m) {
         m["objective"] = {{"kind", "protect_unit"}, {"turns", 9}};
       },
       false,
       {"CHYBA mapa 1: protect_unit potřebuje escort (index lodi)"}},
      {"survive without turns",
       [](Json& m) {
         m["objective"] = {{"kind", "survive_turns"}};
       },
       false,
       {"CHYBA mapa 1: cíl potřebuje turns > 0"}},
      {"hold with limit equal to turns",
       [](Json& m) {
         // limit equal to turns fails, while one more than turns is accepted in the next case.
         m["objective"] = {{"kind", "hold_hex"}, {"target", {5, 5}}, {"turns", 3}, {"limit", 3}};
       },
       false,
       {"CHYBA mapa 1: hold_hex: limit musí být větší než turns"}},
      {"hold with limit above turns",
       [](Json& m) {
         m["objective"] = {{"kind", "hold_hex"}, {"target", {5, 5}}, {"turns", 3}, {"limit", 4}};
       },
       true,
       {}},
      {"reach with the Royals walled in",
       [](Json& m) {
         // The Royal frigate at (2,2) is sealed in, so the target cannot be reached. The message
         // names that ship and its hex.
         m["objective"] = {{"kind", "reach_hex"}, {"target", {15, 15}}};
         WallIn(m, {2, 2});
       },
       false,
       {"CHYBA mapa 1: k cíli [15,15] nevede průjezdná cesta od lodi 0 [2,2] (skály ji "
        "uzavírají)"}},
      {"hold: the escorted ship is the one walled in",
       [](Json& m) {
         // The convoy becomes ship 2 and the escort. The frigate can still reach the target, yet
         // the check fails, because the path is checked from the escorted ship.
         m["units"].push_back({{"type", "konvoj"}, {"side", "kralovsti"}, {"q", 17}, {"r", 3}});
         m["objective"] = {{"kind", "hold_hex"}, {"target", {5, 5}}, {"turns", 2}, {"escort", 2}};
         WallIn(m, {17, 3});
       },
       false,
       {"CHYBA mapa 1: k cíli [5,5] nevede průjezdná cesta od lodi 2 [17,3] (skály ji "
        "uzavírají)"}},
      {"path checks wait for other errors",
       [](Json& m) {
         // A terrain error suppresses the path checks: only the unknown-character message appears,
         // although the Royals are still walled in.
         m["objective"] = {{"kind", "reach_hex"}, {"target", {15, 15}}};
         WallIn(m, {2, 2});
         SetCell(m, {0, 19}, '?');
       },
       false,
       {"CHYBA mapa 1: neznámý znak terénu „?“ na [0,19]"}},
      {"destroy-all with the Pirates walled in",
       [](Json& m) {
         // Destroy-all fails when the Pirates cannot reach the Royals.
         WallIn(m, {10, 10});
       },
       false,
       {"CHYBA mapa 1: Piráti nemají průjezdnou cestu ke Královským (zničení nejde splnit)"}},
      {"survive with the Pirates walled in is a warning",
       [](Json& m) {
         // With survive_turns, the same unreachable Pirates only cause a warning.
         m["objective"] = {{"kind", "survive_turns"}, {"turns", 5}};
         WallIn(m, {10, 10});
       },
       true,
       {"Varování mapa 1: Piráti nemají průjezdnou cestu ke Královským (AI nebude útočit)"}},
      {"everything wrong is reported, not only the first",
       [](Json& m) {
         // Faults in terrain, units and objective are all reported, in that order. A number where
         // a name is expected is shown as its text.
         m["terrain"][0] = "";
         m["units"][1]["side"] = 2;
         m["objective"]["kind"] = 4;
       },
       false,
       {"CHYBA mapa 1: řádek terénu 0 má 0 znaků (má mít 20)",
        "CHYBA mapa 1: loď 1: neznámá strana „2“ (kralovsti / pirati)",
        "CHYBA mapa 1: neznámý cíl „4“"}},
  };
  for (const Case& c : cases) {
    Json m = BaseMap();
    c.edit(m);
    const Parsed p = Parse(CampaignText(m));
    EXPECT_EQ(p.ok, c.ok) << c.what;
    EXPECT_EQ(p.messages, c.messages) << c.what;
  }
}

TEST(MapV2, MessagesOfTheWholeText) {
  // Whole-text failures carry no map prefix, because they come before any map is read.
  const std::string good = CampaignText(BaseMap());
  struct Case {
    const char* what;
    std::string text;
    bool ok;
    std::vector<std::string> messages;
  } cases[] = {
      {"not JSON",
       "no braces here",
       false,
       {"CHYBA text není platný JSON (zkontroluj čárky a uvozovky)"}},
      {"an array", "[1, 2]", false, {"CHYBA text není platný JSON (zkontroluj čárky a uvozovky)"}},
      {"nested too deep",
       std::string(5000, '[') + std::string(5000, ']'),
       false,
       {"CHYBA text není platný JSON (zkontroluj čárky a uvozovky)"}},
      {"maps missing", R"({"format": "keelwright/2"})", false, {"CHYBA chybí maps"}},
      {"maps empty", R"({"format": "keelwright/2", "maps": []})", false, {"CHYBA chybí maps"}},
      {"format missing still loads",
       R"({"maps": [)" + JsonDump(BaseMap()) + "]}",
       true,
       {"Varování: chybí \"format\": \"keelwright/2\""}},
      {"format in capitals",
       R"({"format": "KEELWRIGHT/2.1", "maps": [)" + JsonDump(BaseMap()) + "]}",
       true,
       {}},
      {"a map that is no object",
       R"({"format": "keelwright/2", "maps": [)" + JsonDump(BaseMap()) + R"(, "mapa"]})",
       false,
       {"CHYBA mapa 2 není objekt"}},
      {"unquoted key and trailing comma, counted",
       "{format: \"keelwright/2\", \"maps\": [" + JsonDump(BaseMap()) + ",]}",
       true,
       {"Varování: JSON opraven (2 oprav: klíč bez uvozovek, čárka navíc) — oprav i v GPT"}},
      {"a chat answer around the JSON",
       "Tady je mapa:\n```json\n" + good + "\n```\nHodně štěstí!",
       true,
       {}},
      {"byte-order mark", "\xEF\xBB\xBF" + good, true, {}},
      {"invalid UTF-8 in a name is shown, not fatal",
       R"({"format": "keelwright/2", "maps": [)" +
           JsonDump(BaseMap()).replace(JsonDump(BaseMap()).find("Zk"), 2, "\xC3\x28") + "]}",
       true,
       {}},
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.text);
    EXPECT_EQ(p.ok, c.ok) << c.what;
    EXPECT_EQ(p.messages, c.messages) << c.what;
  }
}

TEST(MapV2, RepairJson) {
  struct Case {
    std::string text;
    std::string want;
    int fixes;
  } cases[] = {
      {"Here is your map:\n{maps: [1, 2,], format: \"x\",}\nHope it helps!",
       "{\"maps\": [1, 2], \"format\": \"x\"}", 4},
      {"Sure! {\"a\": [1, 2]} Enjoy {not json}", "{\"a\": [1, 2]} Enjoy {not json}", 0},
      {"Sure! {\"a\": [1, 2]} Enjoy", "{\"a\": [1, 2]}", 0},
      {"   [1, 2]  \n", "[1, 2]", 0},
      {"{\"name: \"Bay\"}", "{\"name\": \"Bay\"}", 1},
      {"{a: \"x,]\", b_2 : 1,\n}", "{\"a\": \"x,]\", \"b_2\" : 1\n}", 3},
      {"{a: \"say \\\"hi\\\", b: 2\", c: [1,\t]}",
       "{\"a\": \"say \\\"hi\\\", b: 2\", \"c\": [1\t]}", 3},
      {"{\"a\": 1 b: 2}", "{\"a\": 1 b: 2}", 0},  // a key needs "{" or "," before it
      {"", "", 0},
      {"}{", "}{", 0},
  };
  for (const Case& c : cases) {
    // Set to -1 so the test proves the count is written even when nothing changes.
    int fixes = -1;
    EXPECT_EQ(RepairJson(c.text, fixes), c.want) << c.text;
    EXPECT_EQ(fixes, c.fixes) << c.text;
  }
}

TEST(MapV2, LenientReading) {
  Json m = BaseMap();
  m.erase("name_cz");
  // Out-of-range or oddly written optional values never produce messages. ai_level 9 ends up 2, "
  // m " gives size 1, "TRUE" reads as true, and a story given as a number becomes its text.
  m["ai_level"] = 9;
  m["size"] = " m ";
  m["free"] = "TRUE";
  m["map_pos"] = {12.5, 100};
  m["wind"] = {{"dir", " sw "}, {"strength", 4}};
  m["units"][0]["facing"] = " nw ";
  // A null facing falls back to the default heading.
  m["units"][1]["facing"] = nullptr;
  m["story_cz"] = 42;
  Json m2 = BaseMap();
  m2["id"] = 30;
  m2["name_en"] = "Trial";
  m2["ai_level"] = 5;
  // 101 is outside 0 to 100, so both map coordinates become -1.
  m2["map_pos"] = {50, 101};
  // An unreadable wind direction leaves the map with no wind.
  m2["wind"] = {{"dir", "north"}};
  // Only a true-like value sets free play; "yes" leaves it false.
  m2["free"] = "yes";
  Json root = Json::object();
  root["format"] = "keelwright/2";
  root["campaign"] = {{"id", 7},
                      {"intro_cz", "Úvod"},
                      {"hidden", "True"},
                      {"map_soon", {{10, 20}, {5}, {101, 1}, "x", {0, 100}}}};
  root["maps"] = Json::array({m, m2});
  const Parsed p = Parse(JsonDump(root));
  ASSERT_TRUE(p.ok) << (p.messages.empty() ? "" : p.messages[0]);
  EXPECT_TRUE(p.messages.empty());
  const TCampaignV2& c = p.camp;
  // A numeric campaign id is kept as its text.
  EXPECT_EQ(c.Id, "7");
  EXPECT_EQ(c.NameCZ, "Mapa 1");  // no campaign name: the first map's
  EXPECT_EQ(c.IntroCZ, "Úvod");
  EXPECT_TRUE(c.Hidden);
  EXPECT_EQ(c.SoonX, (std::vector<float>{10, 0}));
  EXPECT_EQ(c.SoonY, (std::vector<float>{20, 100}));
  ASSERT_EQ(c.Maps.size(), 2u);
  const TMapV2& a = c.Maps[0];
  EXPECT_EQ(a.Id, 1);
  // With no name, the fallback fills both the Czech and English names.
  EXPECT_EQ(a.NameCZ, "Mapa 1");
  EXPECT_EQ(a.Mission.NameEN, "Mapa 1");
  EXPECT_EQ(a.StoryCZ, "42");
  EXPECT_EQ(a.AILevel, 2);
  EXPECT_EQ(a.SizeClass, 1);
  EXPECT_TRUE(a.FreePlay);
  EXPECT_EQ(a.MapX, 12.5f);
  EXPECT_EQ(a.MapY, 100.f);
  EXPECT_TRUE(a.Mission.HasWind);
  EXPECT_EQ(a.Mission.WindDir, 2);
  EXPECT_EQ(a.Mission.WindStrength, 4);
  EXPECT_EQ(a.Facings, (std::vector<Byte>{4, 1}));
  EXPECT_EQ(a.Mission.Id, 0);
  EXPECT_EQ(a.Mission.EnemyScaleStep, 0);
  EXPECT_EQ(a.Mission.Objective.Side, 1);
  EXPECT_EQ(a.Mission.Objective.GuardedUnitIdx, -1);
  EXPECT_EQ(a.Mission.Objective.Timing, vtImmediate);
  const TMapV2& b = c.Maps[1];
  EXPECT_EQ(b.Id, 30);
  EXPECT_EQ(b.Mission.NameEN, "Trial");
  EXPECT_EQ(b.AILevel, 5);
  EXPECT_EQ(b.MapX, -1.f);
  EXPECT_EQ(b.MapY, -1.f);
  EXPECT_FALSE(b.Mission.HasWind);
  EXPECT_FALSE(b.FreePlay);
  EXPECT_EQ(b.SizeClass, 2);  // open sea everywhere: extent 20
}

// Everything from column extent and from row 10 down becomes rock, and the Pirate moves to (5,8)
// inside the open part. Rows stay at 10, so the class follows the column count: up to 10 gives 0,
// 11 to 15 gives 1, and 16 or more gives 2.
TEST(MapV2, SizeClassFromPassableExtent) {
  struct Case {
    int extent;
    int size;
  } cases[] = {{10, 0}, {11, 1}, {15, 1}, {16, 2}};
  for (const Case& c : cases) {
    Json m = BaseMap();
    for (int r = 0; r < BoardSize; ++r)
      for (int q = 0; q < BoardSize; ++q)
        if (q >= c.extent || r >= 10) SetCell(m, {q, r}, '#');
    m["units"][1]["q"] = 5;
    m["units"][1]["r"] = 8;
    const Parsed p = Parse(CampaignText(m));
    ASSERT_TRUE(p.ok) << c.extent;
    EXPECT_EQ(p.camp.Maps[0].SizeClass, c.size) << c.extent;
  }
}

TEST(MapV2, PathExists) {
  std::vector<Byte> t(CellCount, 0);
  // Start and goal on the same hex count as connected.
  EXPECT_TRUE(PathExists(t, {3, 3}, {3, 3}));
  EXPECT_TRUE(PathExists(t, {0, 0}, {19, 19}));
  // An off-board goal is never reachable.
  EXPECT_FALSE(PathExists(t, {0, 0}, {20, 5}));
  for (const THexCoord& n : HexNeighbours({5, 5})) t[static_cast<size_t>(HexIndex(n))] = 3;
  // A sealed hex blocks in both directions.
  EXPECT_FALSE(PathExists(t, {5, 5}, {9, 9}));
  EXPECT_FALSE(PathExists(t, {9, 9}, {5, 5}));
  // Shallows (1) count as passable, which reopens the hex.
  t[static_cast<size_t>(HexIndex(HexNeighbours({5, 5})[2]))] = 1;  // shallows open a way
  EXPECT_TRUE(PathExists(t, {5, 5}, {9, 9}));
}

// Ships of a state as the file keeps them: type, side, position, heading.
std::vector<std::array<int, 5>> LiveShips(const TSimState& s) {
  // Sunk units are skipped because the writer leaves them out, so ships are compared by their live
  // order only.
  std::vector<std::array<int, 5>> out;
  for (const TUnit& u : s.Units)
    if (u.Alive) out.push_back({u.TypeId, u.Owner, u.Pos.Q, u.Pos.R, u.Facing});
  return out;
}

TEST(MapV2, StateRoundTrip) {
  struct Case {
    const char* what;
    int mission;
    std::function<void(TSimState&)> edit;
    // The expected guarded index after the round trip. Sunk ships are not written, so a guarded
    // ship after a sunk one moves down: index 3 with ship 1 sunk becomes 2.
    int guardedAfter;
  } cases[] = {
      {"escort, sunk ship after it", 0,
       [](TSimState& s) {
         s.Units[2].Alive = false;
         s.Units[0].Facing = 0;
         s.Units[4].Facing = 3;
       },
       0},
      {"protect, sunk ship before the guarded one", 0,
       [](TSimState& s) {
         s.Objective.Kind = vkProtectUnit;
         s.Objective.Timing = DefaultTiming(vkProtectUnit);
         s.Objective.GuardedUnitIdx = 3;
         s.Units[1].Alive = false;
       },
       2},
      {"hold with a cap, wind and rock", 4,
       [](TSimState& s) {
         s.Objective.Kind = vkHoldHex;
         s.Objective.Timing = DefaultTiming(vkHoldHex);
         s.Objective.TurnLimit = 3;
         s.Objective.MaxTurns = 9;
         s.WindDir = 5;
         s.WindStrength = 3;
       },
       -1},
      {"destroy-all of mission 1", 1, [](TSimState&) {}, -1},
      {"survive after some rounds", 2,
       [](TSimState& s) {
         s.Objective.Kind = vkSurviveTurns;
         s.Objective.Timing = DefaultTiming(vkSurviveTurns);
         s.Objective.TurnLimit = 12;
         s.Objective.GuardedUnitIdx = -1;
         s.Units[5].Pos = {9, 9};
         s.TurnNumber = 6;
         // 10 is written and read back as 10 mod 6, which is 4.
         s.WindDir = 10;  // taken mod 6
       },
       -1},
  };
  for (const Case& c : cases) {
    TSimState s = CreateBattleState(GetMission(c.mission));
    c.edit(s);
    const std::string text = StateToCampaignJson(s, "Zpět a znovu");
    const Parsed p = Parse(text);
    ASSERT_TRUE(p.ok) << c.what << "\n" << (p.messages.empty() ? text : p.messages[0]);
    // The streamed messages[0] is evaluated only when the check fails, and then the vector is not
    // empty.
    EXPECT_TRUE(p.messages.empty()) << c.what << ": " << p.messages[0];
    ASSERT_EQ(p.camp.Maps.size(), 1u);
    const TMapV2& m = p.camp.Maps[0];
    EXPECT_EQ(p.camp.Id, "Zpět a znovu");
    EXPECT_EQ(m.NameCZ, "Zpět a znovu");
    const TSimState back = CreateMapBattleState(m.Mission, m.Facings);
    EXPECT_EQ(back.Terrain, s.Terrain) << c.what;
    EXPECT_EQ(LiveShips(back), LiveShips(s)) << c.what;
    EXPECT_EQ(back.WindDir, s.WindDir % 6) << c.what;
    EXPECT_EQ(back.WindStrength, s.WindStrength) << c.what;
    TObjective want = s.Objective;
    want.GuardedUnitIdx = c.guardedAfter;
    // The writer keeps a target only for reach and hold objectives, and MaxTurns only for hold, so
    // those fields come back zeroed for other kinds.
    if (want.Kind != vkReachHex && want.Kind != vkHoldHex) want.TargetHex = {0, 0};
    if (want.Kind != vkHoldHex) want.MaxTurns = 0;
    EXPECT_EQ(back.Objective, want) << c.what;
  }
}

TEST(MapV2, WriterKeepsTheKeyOrder) {
  TSimState s = CreateBattleState(GetMission(0));
  // A unit with an unknown type is left out of the file, so units has one entry fewer.
  s.Units[3].TypeId = 9;  // an unknown type is not written
  const Json j = JsonParse(StateToCampaignJson(s, "A"));
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  // The writer emits keys in a fixed order, not sorted: root keys format, campaign, maps, and then
  // the map keys in the order below.
  EXPECT_EQ(keys, (std::vector<std::string>{"format", "campaign", "maps"}));
  keys.clear();
  const Json& m = j["maps"][0];
  for (auto it = m.begin(); it != m.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "name_cz", "ai_level", "wind", "objective",
                                            "terrain", "units", "objects"}));
  EXPECT_EQ(m["objective"],
            JsonParse(R"({"kind":"reach_hex","target":[4,0],"escort":0,"turns":16})"));
  EXPECT_EQ(m["units"].size(), s.Units.size() - 1);
  EXPECT_EQ(m["units"][0],
            JsonParse(R"({"type":"konvoj","side":"kralovsti","q":4,"r":13,"facing":"NW"})"));
  // Row 6 of mission 0 as the writer encodes it, character for character.
  EXPECT_EQ(m["terrain"][6], ".:##:.P.............");
}

TEST(MapV2, WriterWithMeta) {
  const TSimState s = CreateBattleState(GetMission(1));
  TMapV2 meta;
  // A default-constructed meta changes nothing: the output matches the plain writer exactly.
  EXPECT_EQ(StateToCampaignJsonWithMeta(s, "Zátoka", meta), StateToCampaignJson(s, "Zátoka"));
  meta.NameCZ = "Zátoka";
  meta.AILevel = 4;
  meta.StoryCZ = "Příběh\nna dva řádky";
  meta.DefeatCZ = "Prohra";
  meta.FreePlay = true;
  meta.MapX = 12.5f;
  meta.MapY = 13.5f;
  const std::string text = StateToCampaignJsonWithMeta(s, "Zátoka", meta);
  const Json j = JsonParse(text);
  const Json& m = j["maps"][0];
  std::vector<std::string> keys;
  for (auto it = m.begin(); it != m.end(); ++it) keys.push_back(it.key());
  // Meta keys come after "objects", in this order, and only when set. victory_cz is absent because
  // it is empty and reads back as "".
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "name_cz", "wind", "objective", "terrain",
                                            "units", "objects", "ai_level", "story_cz", "defeat_cz",
                                            "free", "map_pos"}));
  // Positions are rounded to integers with ties to even: 12.5 becomes 12 and 13.5 becomes 14.
  EXPECT_EQ(m["map_pos"], JsonParse("[12, 14]"));  // ties to even
  // Letters are written as UTF-8, not as escape sequences.
  EXPECT_NE(text.find("Zátoka"), std::string::npos) << "letters stay readable in map files";
  EXPECT_NE(text.find("\n  \"maps\": ["), std::string::npos) << "indented by 2";
  const Parsed p = Parse(text);
  ASSERT_TRUE(p.ok);
  const TMapV2& r = p.camp.Maps[0];
  EXPECT_EQ(r.AILevel, 4);
  EXPECT_EQ(r.StoryCZ, meta.StoryCZ);
  EXPECT_EQ(r.VictoryCZ, "");
  EXPECT_EQ(r.DefeatCZ, "Prohra");
  EXPECT_TRUE(r.FreePlay);
  EXPECT_EQ(r.MapX, 12.f);
  // An AI level out of range writes the plain level, 2. A MapX of -1 leaves map_pos out.
  meta.AILevel = 0;  // out of range: the plain level stays where it was
  meta.MapX = -1;
  const Json k = JsonParse(StateToCampaignJsonWithMeta(s, "Zátoka", meta));
  EXPECT_EQ(k["maps"][0]["ai_level"], 2);
  EXPECT_FALSE(k["maps"][0].contains("map_pos"));
}

TEST(MapV2, LegacyMaps) {
  // Legacy terrain is 800 hex digits, two per cell for 400 cells. "03" reads as 3, while "ff"
  // names no terrain and "zz" is not hex, so both become sea.
  std::string terrain(800, '0');
  terrain.replace(2 * HexIndex({3, 1}), 2, "03");
  terrain.replace(2 * HexIndex({4, 1}), 2, "ff");  // names no terrain: sea
  terrain.replace(2 * HexIndex({5, 1}), 2, "zz");
  TMissionDef m;
  std::vector<Byte> facings;
  std::vector<std::string> messages;
  ASSERT_TRUE(ParseLegacyMap(R"({"base": 9, "name": "Ostrov", "terrain": ")" + terrain +
                                 R"(", "units": [[4, 1, 2, 2, 7], [0, 2, 8, 8, -1],
                                   [9, 1, 3, 3, 0], [0, 1, 30, 3, 0], [0, 1, 3]]})",
                             m, facings, &messages));
  const TMissionDef base = GetMission(5);
  // base 9 takes mission 5's objective and wind. The name gets the custom-map prefix in both
  // languages.
  EXPECT_EQ(m.Objective, base.Objective);
  EXPECT_EQ(m.HasWind, base.HasWind);
  EXPECT_EQ(m.NameCZ, "Vlastní: Ostrov");
  EXPECT_EQ(m.NameEN, "Vlastní: Ostrov");
  EXPECT_EQ(m.TerrainLayout[static_cast<size_t>(HexIndex({3, 1}))], 3);
  EXPECT_EQ(m.TerrainLayout[static_cast<size_t>(HexIndex({4, 1}))], 0);
  EXPECT_EQ(m.TerrainLayout[static_cast<size_t>(HexIndex({5, 1}))], 0);
  ASSERT_EQ(m.Placements.size(), 2u);
  EXPECT_EQ(m.Placements[1], TUnitPlacement::Create(0, 2, {8, 8}));
  EXPECT_EQ(facings, (std::vector<Byte>{1, 5}));
  EXPECT_EQ(messages.size(), 3u);
  for (const std::string& msg : messages) EXPECT_TRUE(msg.starts_with("Varování loď ")) << msg;

  // Mission 0's escort (ship 0) stays only while ship 0 is a Royal convoy.
  ASSERT_TRUE(ParseLegacyMap(R"({"units": [[4, 1, 4, 13, 4]]})", m, facings));
  EXPECT_EQ(m.Objective.GuardedUnitIdx, 0);
  EXPECT_EQ(m.NameCZ, GetMission(0).NameCZ);
  EXPECT_EQ(m.TerrainLayout, std::vector<Byte>(CellCount, 0)) << "no terrain: open sea";
  ASSERT_TRUE(ParseLegacyMap(R"({"units": [[0, 1, 4, 13, 4]]})", m, facings));
  EXPECT_EQ(m.Objective.GuardedUnitIdx, -1);

  // The inputs are empty text, an array, units that are not an array, no units, and bare keys. The
  // legacy reader does no repairs.
  for (const char* bad : {"", "[]", "{\"units\": 5}", "{\"base\": 1}", "{units: []}"})
    EXPECT_FALSE(ParseLegacyMap(bad, m, facings)) << bad;
}

// ACount "[type, side, q, r, 0]" entries on the board's hexes in index order from AFirst,
// wrapping round to the first hex.
std::string LegacyShips(int type, int side, int count, int first) {
  // Each entry carries a leading comma so it can follow the convoy directly. The hex index wraps
  // at CellCount.
  std::string s;
  for (int i = 0; i < count; ++i) {
    const THexCoord h = IndexToHex((first + i) % CellCount);
    s += Fmt(",[%d,%d,%d,%d,0]", type, side, h.Q, h.R);
  }
  return s;
}

TEST(MapV2, LegacyMapRefusals) {
  // Mission 0's first ship is the escorted Royal convoy, at the last hex.
  const std::string convoy = "[4,1,19,19,4]";
  // Counts are per side and include the convoy.
  struct Case {
    const char* what;
    std::string units;
    bool ok;
    std::vector<std::string> messages;
  } cases[] = {
      {"60 ships a side",
       convoy + LegacyShips(0, 1, MaxShipsPerSide - 1, 0) + LegacyShips(1, 2, MaxShipsPerSide, 100),
       true,
       {}},
      {"two ships on one hex, every one reported",
       convoy + ",[0,2,9,9,0],[2,2,9,9,1],[0,1,3,3,0],[1,2,3,3,0]",
       false,
       {"CHYBA loď 2: hex [9,9] už je obsazený", "CHYBA loď 4: hex [3,3] už je obsazený"}},
      {"a skipped ship takes no hex",
       convoy + ",[0,3,9,9,0],[0,2,9,9,0]",
       true,
       {"Varování loď 1 přeskočena: potřebuje [typ 0–4, strana 1–2, q, r, kurz] na desce"}},
      {"61 Pirate ships",
       convoy + LegacyShips(1, 2, MaxShipsPerSide + 1, 0),
       false,
       {"CHYBA Piráti mají 61 lodí (nejvýš 60 na stranu)"}},
  };
  for (const Case& c : cases) {
    TMissionDef m;
    std::vector<Byte> facings;
    std::vector<std::string> messages;
    EXPECT_EQ(ParseLegacyMap(R"({"units": [)" + c.units + "]}", m, facings, &messages), c.ok)
        << c.what;
    EXPECT_EQ(messages, c.messages) << c.what;
  }

  // 2,000 ships over the 400 hexes: every stacked one and the counts are named.
  TMissionDef m;
  std::vector<Byte> facings;
  std::vector<std::string> messages;
  // The convoy sits on hex 399, and 999 Royals and 1000 Pirates follow from hex 0 with
  // wrap-around, 2000 ships in all. The first ship on each of the 400 hexes is fine, so 1600 clash
  // messages come first and the count message last. Ship 400 is the first to reach hex 399, which
  // the convoy holds.
  EXPECT_FALSE(ParseLegacyMap(
      R"({"units": [)" + convoy + LegacyShips(0, 1, 999, 0) + LegacyShips(2, 2, 1000, 0) + "]}", m,
      facings, &messages));
  ASSERT_EQ(messages.size(), 2000u - CellCount + 1);
  EXPECT_EQ(messages.front(), "CHYBA loď 400: hex [19,19] už je obsazený");
  EXPECT_EQ(messages.back(),
            "CHYBA Královští mají 1000 lodí, Piráti mají 1000 lodí (nejvýš 60 na stranu)");

  // The editor's reading names the reason, not a damaged file.
  const TMapFileRead r = ReadMapText(R"({"units": [[0,1,3,3,0],[1,2,3,3,0]]})");
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Messages, std::vector<std::string>{"CHYBA loď 1: hex [3,3] už je obsazený"});
}

TEST(MapV2, IsCampaignText) {
  // The tag is found anywhere in the text and without regard to case. Legacy maps lack it.
  EXPECT_TRUE(IsCampaignText(R"({"format": "KeelWright/2"})"));
  EXPECT_TRUE(IsCampaignText("any text naming keelwright/2 somewhere"));
  EXPECT_FALSE(IsCampaignText(R"({"base": 1, "units": []})"));
}

TEST(BuiltInCampaigns, EveryMapParsesWithoutErrorOrWarning) {
  int present = 0;
  // Looks for resources CAMP_01 to CAMP_09. Missing ones are skipped, and the test is skipped only
  // if none exist.
  for (int n = 1; n <= 9; ++n) {
    const std::string name = "CAMP_0" + std::to_string(n);
    const auto text = ResourceText(name);
    if (!text) continue;
    ++present;
    const Parsed p = Parse(*text);
    EXPECT_TRUE(p.ok) << name;
    // Any message at all, warnings included, fails the built-in campaign.
    for (const std::string& m : p.messages) ADD_FAILURE() << name << ": " << m;
    for (const TMapV2& m : p.camp.Maps) {
      EXPECT_EQ(m.Facings.size(), m.Mission.Placements.size()) << name << " " << m.Id;
      const TSimState s = CreateMapBattleState(m.Mission, m.Facings);
      // Each built state must take the facings exactly as the parser read them.
      for (size_t i = 0; i < s.Units.size(); ++i) EXPECT_EQ(s.Units[i].Facing, m.Facings[i]);
    }
  }
  if (present == 0) GTEST_SKIP() << "no CAMP_nn resources embedded yet";
  EXPECT_TRUE(ResourceText("CAMP_01") && ResourceText("CAMP_05")) << "CAMP_01..CAMP_05 expected";
}

TEST(BuiltInCampaigns, LoadInResourceOrderHiddenLast) {
  std::vector<std::string> log;
  const std::vector<TCampaignV2> list = ReadBuiltInCampaigns(log);
  // log[0] is read only when the check fails, and then log is not empty.
  EXPECT_TRUE(log.empty()) << log[0];
  std::vector<std::string> expect, hidden;
  for (int n = 1; n <= 9; ++n) {
    const std::string name = "CAMP_0" + std::to_string(n);
    if (const auto text = ResourceText(name)) {
      TCampaignV2 c;
      std::vector<std::string> messages;
      ParseCampaign(*text, c, messages);
      (c.Hidden ? hidden : expect).push_back(name);
    }
  }
  // The expected order is resource order with hidden campaigns moved to the end, keeping their own
  // order.
  expect.insert(expect.end(), hidden.begin(), hidden.end());
  std::vector<std::string> got;
  for (const TCampaignV2& c : list) {
    got.push_back(c.Resource);
    EXPECT_FALSE(c.Maps.empty());
  }
  EXPECT_EQ(got, expect);
  // LoadBuiltInCampaigns returns the same number of campaigns, and its log stays empty too.
  EXPECT_EQ(LoadBuiltInCampaigns().size(), list.size());
  EXPECT_TRUE(BuiltInCampaignLog().empty());
}

}  // namespace
}  // namespace kel

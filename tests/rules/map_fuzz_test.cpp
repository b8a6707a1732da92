// Mangled and hostile texts through the map readers: nothing may crash or throw, every
// message is a proper Czech error or warning, and whatever is accepted is playable.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <utility>

#include "rules/catalog.h"
#include "rules/json.h"
#include "rules/map_v2.h"
#include "rules/missions.h"
#include "rules/resources.h"
#include "rules/utf8.h"

namespace kel {
namespace {

std::vector<std::string> Corpus() {
  // Builds the texts to mangle. It uses whichever built-in campaign resources are present, a
  // campaign written from mission 0 with a hold-hex objective, and one legacy-format text. That
  // makes at least two texts when no resource exists.
  std::vector<std::string> texts;
  for (int n = 1; n <= 9; ++n)
    if (const auto t = ResourceText("CAMP_0" + std::to_string(n))) texts.emplace_back(*t);
  TSimState s = CreateBattleState(GetMission(0));
  s.Objective.Kind = vkHoldHex;
  s.Objective.TurnLimit = 2;
  texts.push_back(StateToCampaignJson(s, "Vzorek"));
  texts.push_back(R"({"base": 3, "name": "Stará", "terrain": "000102030a0b", "units": )"
                  R"([[0, 1, 3, 3, 0], [4, 1, 4, 4, 2], [1, 2, 9, 9, 3]]})");
  return texts;
}

void CheckPlayable(const TMissionDef& m, const std::vector<Byte>& facings,
                   const std::string& what) {
  // Checks what a playable map needs. Terrain must cover every cell with a known type, and there
  // must be one facing per placement below 6. Each ship must be on the board, of a known type, and
  // Royal or Pirate, with no two ships on one hex and at most MaxShipsPerSide per side.
  ASSERT_EQ(m.TerrainLayout.size(), static_cast<size_t>(CellCount)) << what;
  for (Byte t : m.TerrainLayout) ASSERT_LT(t, TerrainTypeCount) << what;
  ASSERT_EQ(facings.size(), m.Placements.size()) << what;
  std::array<bool, CellCount> taken{};
  int perSide[3] = {};
  for (size_t i = 0; i < m.Placements.size(); ++i) {
    const TUnitPlacement& p = m.Placements[i];
    ASSERT_TRUE(p.Pos.OnBoard()) << what;
    ASSERT_TRUE(p.TypeId >= 0 && p.TypeId < UnitTypeCount) << what;
    ASSERT_TRUE(p.Owner == SideRoyal || p.Owner == SidePirates) << what;
    ASSERT_LT(facings[i], 6) << what;
    // std::exchange marks the hex and returns the old flag, so a second ship on the same hex fails
    // here.
    ASSERT_FALSE(std::exchange(taken[static_cast<size_t>(HexIndex(p.Pos))], true)) << what;
    // perSide has three slots so it can be indexed directly by owner 1 or 2, which the assertion
    // above guarantees.
    ASSERT_LE(++perSide[p.Owner], MaxShipsPerSide) << what;
  }
  // The guarded index is either -1 or the index of a Royal placement.
  const int g = m.Objective.GuardedUnitIdx;
  ASSERT_TRUE(g == -1 || (g >= 0 && g < static_cast<int>(m.Placements.size()) &&
                          m.Placements[static_cast<size_t>(g)].Owner == SideRoyal))
      << what;
  // Building the battle state must not crash and must keep every placement as a unit.
  const TSimState s = CreateMapBattleState(m, facings);
  ASSERT_EQ(s.Units.size(), m.Placements.size()) << what;
}

// Runs every reader over one text and checks what they promise.
void Probe(const std::string& text, const std::string& what) {
  // Starting at -1 proves that RepairJson writes the count even for texts it cannot repair.
  int fixes = -1;
  const std::string repaired = RepairJson(text, fixes);
  ASSERT_GE(fixes, 0) << what;
  (void)IsCampaignText(text);

  TCampaignV2 c;
  std::vector<std::string> messages;
  const bool ok = ParseCampaign(text, c, messages);
  bool anyError = false;
  for (const std::string& m : messages) {
    ASSERT_TRUE(m.starts_with("CHYBA ") || m.starts_with("Varování")) << what << ": " << m;
    ASSERT_TRUE(IsValidUtf8(m)) << what << ": " << m;
    ASSERT_FALSE(m.starts_with("CHYBA mapu nejde přečíst")) << what << ": " << m;
    anyError = anyError || m.starts_with("CHYBA ");
  }
  ASSERT_EQ(ok, !anyError) << what;
  if (ok) {
    ASSERT_FALSE(c.Maps.empty()) << what;
    for (const TMapV2& m : c.Maps) {
      CheckPlayable(m.Mission, m.Facings, what);
      ASSERT_TRUE(m.AILevel >= 1 && m.AILevel <= 5) << what;
      ASSERT_TRUE(m.SizeClass >= 0 && m.SizeClass <= 2) << what;
      ASSERT_TRUE(IsValidUtf8(m.NameCZ) && IsValidUtf8(m.StoryCZ)) << what;
      ASSERT_TRUE((m.MapX == -1 && m.MapY == -1) ||
                  (m.MapX >= 0 && m.MapX <= 100 && m.MapY >= 0 && m.MapY <= 100))
          << what;
    }
  }

  TMissionDef legacy;
  std::vector<Byte> facings;
  std::vector<std::string> legacyMessages;
  if (ParseLegacyMap(text, legacy, facings, &legacyMessages)) CheckPlayable(legacy, facings, what);
}

TEST(MapFuzz, TruncatedTexts) {
  // A fixed seed makes every run mangle the same way, so a failure reproduces.
  std::mt19937 rng(20240611);
  for (const std::string& text : Corpus()) {
    for (int k = 0; k < 60; ++k) {
      // The cut may be 0 or the full length, so both the empty text and the whole text are probed.
      const size_t cut = std::uniform_int_distribution<size_t>(0, text.size())(rng);
      Probe(text.substr(0, cut), "truncated at " + std::to_string(cut));
      // ASSERT failures inside Probe only return from Probe, so the test stops here instead of
      // flooding the log.
      if (HasFatalFailure()) return;
    }
  }
}

TEST(MapFuzz, ByteFlipsAndSpliced) {
  std::mt19937 rng(7);
  // Flipped bytes are drawn half from this JSON-flavoured set and half from any of the 256 byte
  // values, including bytes above 0x7F.
  const std::string jsonish = "{}[]\":,.-+eE0123456789 \\ntrufalsn#P:X\xC3\xA1\xFF";
  for (const std::string& text : Corpus()) {
    for (int k = 0; k < 80; ++k) {
      std::string t = text;
      const int flips = std::uniform_int_distribution<int>(1, 8)(rng);
      for (int f = 0; f < flips; ++f) {
        const size_t at = std::uniform_int_distribution<size_t>(0, t.size() - 1)(rng);
        t[at] = rng() % 2 ? jsonish[rng() % jsonish.size()] : static_cast<char>(rng() % 256);
      }
      // On every fourth round, a span of up to 200 bytes is either cut out or duplicated in place.
      // erase and substr stop at the end of the text.
      if (k % 4 == 0) {  // cut a span out, or repeat one
        const size_t a = std::uniform_int_distribution<size_t>(0, t.size() - 1)(rng);
        const size_t len = std::uniform_int_distribution<size_t>(1, 200)(rng);
        if (rng() % 2)
          t.erase(a, len);
        else
          t.insert(a, t.substr(a, len));
      }
      Probe(t, "mangled #" + std::to_string(k));
      if (HasFatalFailure()) return;
    }
  }
}

TEST(MapFuzz, HostileShapes) {
  // Nesting deep enough to overflow a naive recursive parser, both as arrays and as objects.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  std::string deepObjects;
  for (int i = 0; i < 20000; ++i) deepObjects += "{\"a\":";
  deepObjects += "1" + std::string(20000, '}');
  std::string manyKeys = "{\"format\":\"keelwright/2\"";
  for (int i = 0; i < 50000; ++i)
    manyKeys += ",\"k" + std::to_string(i) + "\":" + std::to_string(i);
  manyKeys += "}";
  // The other texts are empty and one-brace inputs, a valid tag with 50,000 extra keys, numbers
  // outside double or integer range, an embedded NUL, bare keys with stray commas, and long
  // unterminated runs.
  const std::vector<std::string> texts = {
      "",
      "{",
      "}",
      "{}",
      "null",
      deep,
      deepObjects,
      R"({"format":"keelwright/2","maps":)" + deep + "}",
      manyKeys,
      R"({"format":"keelwright/2","maps":[1e999]})",
      R"({"format":"keelwright/2","maps":[{"id":-1e400}]})",
      R"({"format":"keelwright/2","maps":[{"id":99999999999999999999999999999999}]})",
      R"({"format":"keelwright/2","campaign":{"map_soon":[[1e308,-1e308],[null,"x"]]},"maps":[{}]})",
      R"({"base": 1e300, "terrain": 5, "units": [[1e300, -1e300, 1e300, -1e300, 1e300]]})",
      R"({"base": -99999999999, "units": [[0, 1, 3, 3, 18446744073709551615]]})",
      std::string("{\"units\": [], \"name\": \"\0\", \"base\": 0}", 36),
      "{a:{b:{c:{d:,},},},}",
      std::string(100000, ','),
      "{" + std::string(100000, 'a'),
      "\"" + std::string(100000, 'a') + ": \"",
  };
  for (size_t i = 0; i < texts.size(); ++i) {
    Probe(texts[i], "hostile #" + std::to_string(i));
    if (HasFatalFailure()) return;
  }
}

// Every value of a real map replaced, one at a time, by values of every other type.
TEST(MapFuzz, WrongTypesAnywhere) {
  // Uses the first corpus text, which has a "maps" array whether it came from a resource or from
  // the written state.
  const std::string source = Corpus().front();
  const Json root = JsonParse(source);
  ASSERT_TRUE(root.is_object());
  Json map = root["maps"][0];
  const std::vector<Json> wrong = {nullptr,
                                   true,
                                   0,
                                   -1,
                                   1e300,
                                   -2147483649LL,
                                   0.5,
                                   "x",
                                   "",
                                   Json::array(),
                                   Json::object(),
                                   Json::array({Json::array({1, 2})})};
  std::vector<Json::json_pointer> paths;
  // Collects a JSON pointer for every node of the map, containers included. The empty pointer for
  // the map itself comes first, so the first replacements swap out the whole map.
  std::function<void(const Json&, const Json::json_pointer&)> walk =
      [&](const Json& v, const Json::json_pointer& p) {
        paths.push_back(p);
        if (v.is_object())
          for (auto it = v.begin(); it != v.end(); ++it) walk(it.value(), p / it.key());
        else if (v.is_array())
          for (size_t i = 0; i < v.size(); ++i) walk(v[i], p / i);
      };
  walk(map, Json::json_pointer());
  for (const Json::json_pointer& p : paths) {
    for (const Json& w : wrong) {
      Json m = map;
      // Each replacement starts from a fresh copy, so exactly one value is wrong per probe.
      m[p] = w;
      Json r = root;
      r["maps"] = Json::array({m});
      Probe(JsonDump(r), p.to_string() + " = " + JsonDump(w));
      if (HasFatalFailure()) return;
    }
  }
  // The campaign root members "maps" and "campaign" are also replaced whole by each wrong value.
  for (const Json& w : wrong) {
    Json r = root;
    r["maps"] = w;
    Probe(JsonDump(r), "maps = " + JsonDump(w));
    r = root;
    r["campaign"] = w;
    Probe(JsonDump(r), "campaign = " + JsonDump(w));
  }
}

}  // namespace
}  // namespace kel

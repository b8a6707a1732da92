/*
 * Reads campaign files in the JSON campaign format and the legacy single-map format, writes battle
 * states back as campaign JSON, and searches reachability on the hex board. ParseCampaign resets
 * its outputs and calls ParseCampaignText, which strips a leading prefix, forces valid UTF-8,
 * repairs common JSON slips, parses the tree and builds each map through ParseMap. ParseMap reads
 * terrain, then units, then the objective, then checks paths, because each step reads what the
 * earlier ones stored in the mission. Errors and warnings collect in one message list; any error
 * fails its map and the campaign, but reading continues so that all problems are listed.
 */
#include "rules/map_v2.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <exception>

#include "rules/catalog.h"
#include "rules/format.h"
#include "rules/json.h"
#include "rules/missions.h"
#include "rules/resources.h"
#include "rules/rounding.h"
#include "rules/text_util.h"
#include "rules/utf8.h"

namespace kel {

namespace {

using J = JsonTree;

constexpr std::string_view kInvalidJson =
    "CHYBA text není platný JSON (zkontroluj čárky a uvozovky)";
// The terrain kind is this string's index, so TerrainFromChar and CampaignJson depend on the
// character order here.
constexpr const char* kTerrainChars = ".:P#";
// Indexed by type id. The readers also accept English aliases, but CampaignJson always writes
// these names.
constexpr const char* kTypeFileNames[UnitTypeCount] = {"fregata", "salupa", "galeona", "bombarda",
                                                       "konvoj"};
// The index is the objective kind's number: ObjectiveFromKey returns it and ObjectiveKey indexes
// by it, so the order must match TVictoryKind.
constexpr const char* kObjectiveKeys[] = {"destroy_all", "reach_hex", "hold_hex", "protect_unit",
                                          "survive_turns"};

std::string_view StripBom(std::string_view s) {
  if (s.starts_with("\xEF\xBB\xBF")) s.remove_prefix(3);
  return s;
}

// ---- lenient access to a parsed tree: a wrong type is the same as a missing value ----

const J* Field(const J& obj, const char* key) {
  // Gives null both for a non-object and for a missing key, so callers can chain lookups without
  // checking types. The pointer refers into the tree and lives as long as the tree does.
  if (!obj.is_object()) return nullptr;
  const auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

// Any scalar by its text (a number where a string belongs is read as its digits).
std::string Text(const J* v) {
  if (!v) return {};
  switch (v->type()) {
    case J::value_t::string:
      return v->get_ref<const std::string&>();
    case J::value_t::number_integer:
      return std::to_string(v->get<std::int64_t>());
    case J::value_t::number_unsigned:
      return std::to_string(v->get<std::uint64_t>());
    case J::value_t::number_float:
      // A float keeps the text dump gives for it, so 2.5 reads as "2.5" and fails a name lookup
      // rather than being cut to 2.
      return v->dump();
    case J::value_t::boolean:
      return v->get<bool>() ? "true" : "false";
    // Null, arrays and objects read as an empty string, which every alias lookup then rejects.
    default:
      return {};
  }
}

// Numbers are clamped into the integer range and cut toward zero, so a huge or fractional
// value is a plain out-of-range value for the checks, never undefined behaviour.
int ToInt(const J& v) {
  // An unsigned value above INT_MAX saturates; for example, 5000000000 gives INT_MAX.
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    return u > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(u);
  }
  if (v.is_number_integer()) {
    const auto i = v.get<std::int64_t>();
    return static_cast<int>(std::clamp<std::int64_t>(i, INT_MIN, INT_MAX));
  }
  // Only floats reach this point. 2.9 gives 2, -2.9 gives -2 and 1e12 gives INT_MAX. NaN and
  // infinity give 0, because casting them to int would be undefined.
  const double d = v.get<double>();
  if (!std::isfinite(d)) return 0;
  if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(d);
}

// A missing field or a non-number gives the default, and that includes a string such as "3".
// Int(null, -1) is -1.
int Int(const J* v, int def) {
  return v && v->is_number() ? ToInt(*v) : def;
}

// Needs an array of exactly two numbers, so [1, 2, 3] or [1, "2"] fail. On failure a and b are
// left untouched.
bool NumPair(const J* v, double& a, double& b) {
  if (!v || !v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number())
    return false;
  a = (*v)[0].get<double>();
  b = (*v)[1].get<double>();
  return true;
}

bool IntPair(const J* v, int& a, int& b) {
  if (!v || !v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number())
    return false;
  a = ToInt((*v)[0]);
  b = ToInt((*v)[1]);
  return true;
}

// Only boolean true or the string "true" in any ASCII case counts. The number 1 and "yes" are
// false.
bool TrueLike(const J* v) {
  if (!v) return false;
  if (v->is_boolean()) return v->get<bool>();
  return v->is_string() && AsciiLower(v->get_ref<const std::string&>()) == "true";
}

// Both bounds are inclusive. NaN fails both comparisons and is rejected.
bool InPercent(double x) {
  return x >= 0 && x <= 100;
}

// ---- names ----

int DirFromName(std::string_view s) {
  // Trims and uppercases, then compares with DirName(0..5), returning the index of the first match
  // or -1.
  const std::string u = AsciiUpper(Trim(s));
  for (int d = 0; d < 6; ++d)
    if (u == DirName(d)) return d;
  return -1;
}

int TypeFromAlias(std::string_view s) {
  const std::string a = AsciiLower(Trim(s));
  if (a == "fregata" || a == "frigate") return 0;
  if (a == "salupa" || a == "šalupa" || a == "sloop") return 1;
  if (a == "galeona" || a == "galleon") return 2;
  if (a == "bombarda" || a == "mortar") return 3;
  if (a == "konvoj" || a == "convoy") return 4;
  return -1;
}

int SideFromAlias(std::string_view s) {
  const std::string a = AsciiLower(Trim(s));
  if (a == "kralovsti" || a == "královští" || a == "royal") return SideRoyal;
  if (a == "pirati" || a == "piráti" || a == "pirates") return SidePirates;
  return -1;
}

int ObjectiveFromKey(std::string_view s) {
  const std::string a = AsciiLower(Trim(s));
  for (int k = 0; k < 5; ++k)
    if (a == kObjectiveKeys[k]) return k;
  return -1;
}

// Compares whole code points, so a multibyte character never matches any of the four single-byte
// terrain characters and is reported.
int TerrainFromChar(std::uint32_t c) {
  for (int t = 0; t < 4; ++t)
    if (c == static_cast<unsigned char>(kTerrainChars[t])) return t;
  return -1;
}

// A character for a message: control characters as U+XXXX so a message stays one line.
std::string ShownChar(std::uint32_t c) {
  // Keeps control characters from breaking a message line; a tab shows as U+0009.
  if (c < 0x20 || c == 0x7F) return Fmt("U+%.4x", static_cast<std::int64_t>(c));
  std::string s;
  AppendUtf8(c, s);
  return s;
}

// A hex off the board is impassable. A cell past the end of a short terrain span reads as terrain
// 0, and the catalog decides whether that is passable.
bool Passable(std::span<const Byte> terrain, const THexCoord& c) {
  if (!c.OnBoard()) return false;
  const size_t i = static_cast<size_t>(HexIndex(c));
  return GetTerrainType(i < terrain.size() ? terrain[i] : 0).Passable;
}

// The side with more ships than any real map has, as a message; empty when both fit. The
// computer's search and the board's painting grow with the ship count, so the readers stop
// a crowded map here.
std::string TooManyShips(const std::array<int, 3>& perSide) {
  // Indexed by side number. Entry 0 is never read because the loop covers only SideRoyal to
  // SidePirates.
  static constexpr const char* kSideNames[3] = {"", "Královští", "Piráti"};
  std::string m;
  for (size_t side = SideRoyal; side <= SidePirates; ++side) {
    if (perSide[side] <= MaxShipsPerSide) continue;
    if (!m.empty()) m += ", ";
    m += Fmt("%s mají %d lodí", kSideNames[side], perSide[side]);
  }
  // The limit note is added once, after all offending sides, so two crowded sides give one message
  // that names both.
  return m.empty() ? m : Fmt("%s (nejvýš %d na stranu)", m, MaxShipsPerSide);
}

// ---- one map ----

struct TMapReader {
  // Collects messages for one map under its prefix. Failed becomes true on the first Error and
  // never goes back; Warn never sets it.
  std::vector<std::string>& Messages;
  std::string Prefix;
  bool Failed = false;

  void Error(const std::string& m) {
    Messages.push_back("CHYBA " + Prefix + m);
    Failed = true;
  }
  void Warn(const std::string& m) { Messages.push_back("Varování " + Prefix + m); }
};

void ReadTerrain(const J& obj, TMapReader& rd, std::vector<Byte>& terrain) {
  const J* t = Field(obj, "terrain");
  // A wrong row count stops terrain reading, and the layout keeps the values ParseMap filled in.
  if (!t || !t->is_array() || t->size() != static_cast<size_t>(BoardSize)) {
    rd.Error(Fmt("terrain musí mít %d řádků", BoardSize));
    return;
  }
  for (int r = 0; r < BoardSize; ++r) {
    // Text accepts any scalar, so a numeric row is read as its digits and each digit is then
    // reported as an unknown terrain character.
    const std::string row = Text(&(*t)[static_cast<size_t>(r)]);
    const size_t len = CodePointCount(row);
    // A wrong length is reported but the row is still read. A short row fills only its first
    // cells, and characters past BoardSize in a long row are ignored.
    if (len != static_cast<size_t>(BoardSize))
      rd.Error(Fmt("řádek terénu %d má %d znaků (má mít %d)", r, len, BoardSize));
    size_t pos = 0;
    for (int q = 0; q < BoardSize && pos < row.size(); ++q) {
      const std::uint32_t c = NextCodePoint(row, pos);
      const int kind = TerrainFromChar(c);
      // An unknown character leaves its cell unchanged and reading goes on, so one row can report
      // several bad cells.
      if (kind < 0) {
        rd.Error(Fmt("neznámý znak terénu „%s“ na [%d,%d]", ShownChar(c), q, r));
        continue;
      }
      terrain[static_cast<size_t>(q + BoardSize * r)] = static_cast<Byte>(kind);
    }
  }
}

void ReadUnits(const J& obj, TMapReader& rd, TMapV2& map) {
  std::vector<TUnitPlacement>& ships = map.Mission.Placements;
  const std::vector<Byte>& terrain = map.Mission.TerrainLayout;
  const J* us = Field(obj, "units");
  // An empty units array is an error too, and so is a missing one.
  if (!us || !us->is_array() || us->empty()) {
    rd.Error("chybí units");
    return;
  }
  // taken marks occupied hexes to catch two ships on one hex; perSide counts ships by side number
  // for TooManyShips.
  std::array<bool, CellCount> taken{};
  std::array<int, 3> perSide{};
  for (size_t k = 0; k < us->size(); ++k) {
    const int i = static_cast<int>(k);
    const J& u = (*us)[k];
    // A non-object entry adds no placement or facing; the error refuses the map anyway.
    if (!u.is_object()) {
      rd.Error(Fmt("loď %d není objekt", i));
      continue;
    }
    const std::string typeText = Text(Field(u, "type"));
    const int type = TypeFromAlias(typeText);
    if (type < 0) rd.Error(Fmt("loď %d: neznámý typ „%s“", i, typeText));
    const std::string sideText = Text(Field(u, "side"));
    const int side = SideFromAlias(sideText);
    if (side < 0) rd.Error(Fmt("loď %d: neznámá strana „%s“ (kralovsti / pirati)", i, sideText));
    // A missing or non-numeric q or r defaults to -1, which is off the board and reported just
    // below.
    const THexCoord pos{Int(Field(u, "q"), -1), Int(Field(u, "r"), -1)};
    if (!pos.OnBoard()) {
      rd.Error(Fmt("loď %d: pozice [%d,%d] mimo desku", i, pos.Q, pos.R));
      // An off-board ship is not placed, because HexIndex below is only used for on-board hexes.
      continue;
    }
    // An impassable hex is an error, but the ship is still placed and counted.
    if (!Passable(terrain, pos))
      rd.Error(Fmt("loď %d stojí na neprůjezdném hexu [%d,%d]", i, pos.Q, pos.R));
    bool& cell = taken[static_cast<size_t>(HexIndex(pos))];
    if (cell) rd.Error(Fmt("loď %d: hex [%d,%d] už je obsazený", i, pos.Q, pos.R));
    // The first ship claims the hex and each later one reports, so three ships on [3,4] give two
    // errors.
    cell = true;
    // Unknown sides are -1 and are not counted.
    if (side > 0) ++perSide[static_cast<size_t>(side)];
    // The default heading depends on the side. It is kept when facing is absent or null, and also,
    // with a warning, when the name is unknown.
    Byte facing = side == SideRoyal ? 4 : 1;
    const J* f = Field(u, "facing");
    if (f && !f->is_null()) {
      const std::string ft = Text(f);
      const int d = DirFromName(ft);
      if (d < 0)
        rd.Warn(Fmt("loď %d: neznámý kurz „%s“, použit výchozí", i, ft));
      else
        facing = static_cast<Byte>(d);
    }
    // A ship of unknown type or side keeps its place so later indices stay right; the map
    // is refused anyway.
    ships.push_back(TUnitPlacement::Create(type, side < 0 ? 0 : static_cast<Byte>(side), pos));
    // Facings is pushed together with Placements, so Facings[i] always belongs to ship i.
    map.Facings.push_back(facing);
  }
  // Checked once after every ship is counted, so one message covers each crowded side.
  if (const std::string m = TooManyShips(perSide); !m.empty()) rd.Error(m);
}

void ReadObjective(const J& obj, TMapReader& rd, TMapV2& map) {
  TObjective& ob = map.Mission.Objective;
  // Defaults are set before any check, so a missing or bad objective still leaves a complete
  // destroy-all value for the later steps.
  ob = TObjective{};
  ob.Side = SideRoyal;
  ob.GuardedUnitIdx = -1;
  ob.TargetHex = {0, 0};
  ob.Timing = DefaultTiming(vkDestroyAll);
  const J* o = Field(obj, "objective");
  if (!o || !o->is_object()) {
    rd.Error("chybí objective");
    return;
  }
  const std::string kindText = Text(Field(*o, "kind"));
  int kind = ObjectiveFromKey(kindText);
  if (kind < 0) {
    rd.Error(Fmt("neznámý cíl „%s“", kindText));
    // An unknown kind is reported, then read as destroy_all so that the remaining checks still
    // run.
    kind = vkDestroyAll;
  }
  ob.Kind = static_cast<TVictoryKind>(kind);
  ob.Timing = DefaultTiming(ob.Kind);
  const bool needsHex = ob.Kind == vkReachHex || ob.Kind == vkHoldHex;
  int tq = 0, tr = 0;
  const bool hasTarget = IntPair(Field(*o, "target"), tq, tr);
  // A target is stored whenever one is given, even for kinds that do not use it.
  if (hasTarget) ob.TargetHex = {tq, tr};
  if (needsHex) {
    if (!hasTarget)
      rd.Error("cíl potřebuje target [q, r]");
    else if (!ob.TargetHex.OnBoard())
      rd.Error(Fmt("target [%d,%d] mimo desku", tq, tr));
    else if (!Passable(map.Mission.TerrainLayout, ob.TargetHex))
      rd.Error(Fmt("target [%d,%d] je neprůjezdný", tq, tr));
  }
  const auto& ships = map.Mission.Placements;
  const int escort = Int(Field(*o, "escort"), -1);
  if (escort != -1) {
    // -1 means no escort; any other value must index an already read Royal ship, which is why
    // ReadUnits runs first. With three ships, escort 3 is an error.
    if (escort < 0 || escort >= static_cast<int>(ships.size()))
      rd.Error(Fmt("escort %d není index lodi", escort));
    else if (ships[static_cast<size_t>(escort)].Owner != SideRoyal)
      rd.Error(Fmt("escort %d není loď Královských", escort));
    else
      ob.GuardedUnitIdx = escort;
  }
  if (ob.Kind == vkProtectUnit && escort == -1)
    rd.Error("protect_unit potřebuje escort (index lodi)");
  // turns and limit both default to 0.
  ob.TurnLimit = Int(Field(*o, "turns"), 0);
  ob.MaxTurns = Int(Field(*o, "limit"), 0);
  // Hold, protect and survive need turns of at least 1.
  if ((ob.Kind == vkHoldHex || ob.Kind == vkProtectUnit || ob.Kind == vkSurviveTurns) &&
      ob.TurnLimit < 1)
    rd.Error("cíl potřebuje turns > 0");
  // limit is checked only when above 0, and it must exceed turns: turns 3 with limit 3 is refused,
  // while limit 4 passes.
  if (ob.Kind == vkHoldHex && ob.MaxTurns > 0 && ob.MaxTurns <= ob.TurnLimit)
    rd.Error("hold_hex: limit musí být větší než turns");
}

int FirstOfSide(const std::vector<TUnitPlacement>& ships, Byte side) {
  for (size_t i = 0; i < ships.size(); ++i)
    if (ships[i].Owner == side) return static_cast<int>(i);
  return -1;
}

void CheckPaths(TMapReader& rd, const TMapV2& map) {
  const auto& ships = map.Mission.Placements;
  const auto& terrain = map.Mission.TerrainLayout;
  const TObjective& ob = map.Mission.Objective;
  // Runs only if nothing has failed yet, because the target or the ship positions may not have
  // been set.
  if (!rd.Failed && (ob.Kind == vkReachHex || ob.Kind == vkHoldHex)) {
    // The search starts from the escorted ship, or else from the first Royal ship. With no Royal
    // ship there is nothing to check.
    const int from = ob.GuardedUnitIdx >= 0 ? ob.GuardedUnitIdx : FirstOfSide(ships, SideRoyal);
    if (from >= 0) {
      const THexCoord p = ships[static_cast<size_t>(from)].Pos;
      if (!PathExists(terrain, p, ob.TargetHex))
        rd.Error(
            Fmt("k cíli [%d,%d] nevede průjezdná cesta od lodi %d [%d,%d] (skály ji "
                "uzavírají)",
                ob.TargetHex.Q, ob.TargetHex.R, from, p.Q, p.R));
    }
  }
  // Only the first pirate and the first Royal ship are searched between; a map missing either side
  // skips the check.
  if (rd.Failed) return;
  const int pirate = FirstOfSide(ships, SidePirates), royal = FirstOfSide(ships, SideRoyal);
  if (pirate < 0 || royal < 0) return;
  if (PathExists(terrain, ships[static_cast<size_t>(pirate)].Pos,
                 ships[static_cast<size_t>(royal)].Pos))
    return;
  // If no path reaches the Royals, destroy_all can never be met, so it is an error; for the other
  // kinds it is only a warning.
  if (ob.Kind == vkDestroyAll)
    rd.Error("Piráti nemají průjezdnou cestu ke Královským (zničení nejde splnit)");
  else
    rd.Warn("Piráti nemají průjezdnou cestu ke Královským (AI nebude útočit)");
}

}  // namespace

// Takes the bounding box of the passable cells, and its extent is the larger side plus one. For
// example, passable q 2..14 and r 0..9 give 12 + 1 = 13, which is class 1. Above 15 is class 2, 10
// or less is class 0, and a board with no passable cell is 0.
int ComputeSizeClass(std::span<const Byte> terrain) {
  int minQ = BoardSize, maxQ = -1, minR = BoardSize, maxR = -1;
  for (int i = 0; i < CellCount; ++i) {
    const THexCoord c = IndexToHex(i);
    if (!Passable(terrain, c)) continue;
    minQ = std::min(minQ, c.Q), maxQ = std::max(maxQ, c.Q);
    minR = std::min(minR, c.R), maxR = std::max(maxR, c.R);
  }
  if (maxQ < 0) return 0;
  const int extent = std::max(maxQ - minQ, maxR - minR) + 1;
  return extent > 15 ? 2 : (extent > 10 ? 1 : 0);
}

namespace {

bool ParseMap(const J& obj, int defaultId, TMapV2& map, std::vector<std::string>& messages) {
  map = TMapV2{};
  // A missing or non-numeric id falls back to the map's 1-based position in the file.
  map.Id = Int(Field(obj, "id"), defaultId);
  TMapReader rd{messages, Fmt("mapa %d: ", map.Id)};
  map.NameCZ = Text(Field(obj, "name_cz"));
  map.NameEN = Text(Field(obj, "name_en"));
  map.StoryCZ = Text(Field(obj, "story_cz"));
  map.VictoryCZ = Text(Field(obj, "victory_cz"));
  map.DefeatCZ = Text(Field(obj, "defeat_cz"));
  // A nameless map is named after its id, and further down the English mission name falls back to
  // the Czech one.
  if (map.NameCZ.empty()) map.NameCZ = Fmt("Mapa %d", map.Id);
  map.AILevel = Int(Field(obj, "ai_level"), 2);
  // An ai_level outside 1..5 becomes 2, not the nearest bound.
  if (map.AILevel < 1 || map.AILevel > 5) map.AILevel = 2;

  TMissionDef& m = map.Mission;
  // Built-in mission 0 supplies every field the file does not set. Its terrain and ships are then
  // cleared so that none of them carry into this map.
  m = GetMission(0);
  m.Id = 0;
  m.NameCZ = map.NameCZ;
  m.NameEN = map.NameEN.empty() ? map.NameCZ : map.NameEN;
  m.EnemyScaleStep = 0;
  m.TerrainLayout.assign(CellCount, 0);
  m.Placements.clear();
  m.HasWind = false;

  // Order matters here: units check passability on the terrain just read, and the objective checks
  // its escort index against the units just read.
  ReadTerrain(obj, rd, m.TerrainLayout);
  ReadUnits(obj, rd, map);
  ReadObjective(obj, rd, map);

  // Wind is set only when dir names a direction. strength defaults to 2 and is clamped to fit a
  // byte, so 300 gives 255 and -1 gives 0.
  if (const J* w = Field(obj, "wind"); w && w->is_object()) {
    const int dir = DirFromName(Text(Field(*w, "dir")));
    if (dir >= 0) {
      m.HasWind = true;
      m.WindDir = static_cast<Byte>(dir);
      m.WindStrength = static_cast<Byte>(std::clamp(Int(Field(*w, "strength"), 2), 0, 255));
    }
  }

  // Path checks run after all reading so that they see the final terrain, ships and objective.
  CheckPaths(rd, map);

  // An explicit S, M or L in any ASCII case wins; any other value, or none, is computed from the
  // terrain.
  const std::string size = AsciiUpper(Trim(Text(Field(obj, "size"))));
  if (size == "S")
    map.SizeClass = 0;
  else if (size == "M")
    map.SizeClass = 1;
  else if (size == "L")
    map.SizeClass = 2;
  else
    map.SizeClass = ComputeSizeClass(m.TerrainLayout);

  map.FreePlay = TrueLike(Field(obj, "free"));
  double x = 0, y = 0;
  // Kept only when both numbers are within 0..100; otherwise MapX and MapY keep their defaults.
  if (NumPair(Field(obj, "map_pos"), x, y) && InPercent(x) && InPercent(y)) {
    map.MapX = static_cast<float>(x);
    map.MapY = static_cast<float>(y);
  }
  // Warnings alone never fail a map.
  return !rd.Failed;
}

bool ParseCampaignText(std::string_view text, TCampaignV2& camp,
                       std::vector<std::string>& messages) {
  // Cleaning comes first, so RepairJson and the parser see valid UTF-8 without the leading prefix.
  const std::string clean = ToValidUtf8(StripBom(text));
  int fixes = 0;
  const std::string repaired = RepairJson(clean, fixes);
  // Each repair counts as one fix. The repaired text is used either way, and the warning only
  // reports how many fixes there were.
  if (fixes > 0)
    messages.push_back(
        Fmt("Varování: JSON opraven (%d oprav: klíč bez uvozovek, čárka navíc) — oprav i v GPT",
            fixes));
  const J root = JsonParseTree(repaired);
  // A parse failure or a top-level value that is not an object ends reading with the single
  // invalid-JSON message.
  if (!root.is_object()) {
    messages.emplace_back(kInvalidJson);
    return false;
  }
  // The format text is lowercased and must start with CampaignFormatTag; if it does not, the
  // result is only a warning.
  if (!AsciiLower(Text(Field(root, "format"))).starts_with(CampaignFormatTag))
    messages.emplace_back("Varování: chybí \"format\": \"keelwright/2\"");

  // The campaign block is optional; without it all its fields stay empty.
  if (const J* c = Field(root, "campaign"); c && c->is_object()) {
    camp.Id = Text(Field(*c, "id"));
    camp.NameCZ = Text(Field(*c, "name_cz"));
    camp.NameEN = Text(Field(*c, "name_en"));
    camp.IntroCZ = Text(Field(*c, "intro_cz"));
    camp.MapImage = Text(Field(*c, "map_image"));
    camp.TileImage = Text(Field(*c, "tile_image"));
    camp.Hidden = TrueLike(Field(*c, "hidden"));
    // Points are kept pairwise, so SoonX and SoonY always have equal length. An entry with either
    // number out of range is dropped whole.
    if (const J* soon = Field(*c, "map_soon"); soon && soon->is_array())
      for (const J& e : *soon) {
        double x = 0, y = 0;
        if (NumPair(&e, x, y) && InPercent(x) && InPercent(y)) {
          camp.SoonX.push_back(static_cast<float>(x));
          camp.SoonY.push_back(static_cast<float>(y));
        }
      }
  }

  const J* maps = Field(root, "maps");
  if (!maps || !maps->is_array() || maps->empty()) {
    messages.emplace_back("CHYBA chybí maps");
    return false;
  }
  bool ok = true;
  for (size_t k = 0; k < maps->size(); ++k) {
    // 1-based, and also the map's default id.
    const int pos = static_cast<int>(k) + 1;
    const J& e = (*maps)[k];
    if (!e.is_object()) {
      messages.push_back(Fmt("CHYBA mapa %d není objekt", pos));
      ok = false;
      continue;
    }
    TMapV2 map;
    // A failing map is still appended, so the caller gets one map per object entry, but the result
    // is false.
    if (!ParseMap(e, pos, map, messages)) ok = false;
    camp.Maps.push_back(std::move(map));
  }
  // Without a campaign name, the first map's Czech name is used.
  if (camp.NameCZ.empty() && !camp.Maps.empty()) camp.NameCZ = camp.Maps.front().NameCZ;
  return ok;
}

Json CampaignJson(const TSimState& st, const std::string& name) {
  Json root = Json::object();
  root["format"] = CampaignFormatTag;
  root["campaign"] = {{"id", name}, {"name_cz", name}};
  Json map = Json::object();
  map["id"] = 1;
  map["name_cz"] = name;
  map["ai_level"] = 2;
  // Directions are taken modulo 6, so any stored byte writes a name DirFromName reads back.
  map["wind"] = {{"dir", DirName(st.WindDir % 6)}, {"strength", st.WindStrength}};

  // New indices of the written ships: sunk ships and unknown types are left out.
  std::vector<int> newIndex(st.Units.size(), -1);
  Json units = Json::array();
  for (size_t i = 0; i < st.Units.size(); ++i) {
    const TUnit& u = st.Units[i];
    // Written ships are renumbered densely. Units alive, sunk, alive get 0, -1, 1, and newIndex
    // keeps the escort pointing at the same ship.
    if (!u.Alive || u.TypeId < 0 || u.TypeId >= UnitTypeCount) continue;
    newIndex[i] = static_cast<int>(units.size());
    Json j = Json::object();
    j["type"] = kTypeFileNames[u.TypeId];
    // Every owner other than SideRoyal is written as pirates.
    j["side"] = u.Owner == SideRoyal ? "kralovsti" : "pirati";
    j["q"] = u.Pos.Q;
    j["r"] = u.Pos.R;
    j["facing"] = DirName(u.Facing % 6);
    units.push_back(std::move(j));
  }

  const TObjective& ob = st.Objective;
  Json o = Json::object();
  o["kind"] = ObjectiveKey(ob.Kind);
  if (ob.Kind == vkReachHex || ob.Kind == vkHoldHex)
    o["target"] = Json::array({ob.TargetHex.Q, ob.TargetHex.R});
  const int g = ob.GuardedUnitIdx;
  // The escort is written only if its unit was written and is Royal, using its new index. A sunk
  // escort drops the field.
  if (g >= 0 && g < static_cast<int>(st.Units.size()) && newIndex[static_cast<size_t>(g)] >= 0 &&
      st.Units[static_cast<size_t>(g)].Owner == SideRoyal)
    o["escort"] = newIndex[static_cast<size_t>(g)];
  // Zero values are left out because the reader defaults both to 0.
  if (ob.TurnLimit > 0) o["turns"] = ob.TurnLimit;
  if (ob.Kind == vkHoldHex && ob.MaxTurns > 0) o["limit"] = ob.MaxTurns;
  map["objective"] = std::move(o);

  Json rows = Json::array();
  for (int r = 0; r < BoardSize; ++r) {
    std::string row;
    for (int q = 0; q < BoardSize; ++q) {
      const Byte t = st.Terrain[static_cast<size_t>(q + BoardSize * r)];
      // A terrain byte of 4 or more is written as the first terrain character.
      row += t < 4 ? kTerrainChars[t] : '.';
    }
    rows.push_back(row);
  }
  map["terrain"] = std::move(rows);
  map["units"] = std::move(units);
  map["objects"] = Json::array();
  root["maps"] = Json::array({std::move(map)});
  return root;
}

// Map files are edited by hand, so they are indented and keep their letters readable.
std::string Pretty(const Json& j) {
  // Indents by 2, leaves non-ASCII text unescaped, and replaces invalid UTF-8 in strings instead
  // of throwing.
  return j.dump(2, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::string RepairJson(std::string_view text, int& fixes) {
  fixes = 0;
  // Only the text from the first '{' to the last '}' is kept, which drops any text around the
  // object. Without such a pair the trimmed text is used.
  const size_t open = text.find('{'), close = text.rfind('}');
  const std::string_view s =
      open != std::string_view::npos && close != std::string_view::npos && open < close
          ? text.substr(open, close - open + 1)
          : Trim(text);
  // Text that already parses is returned as it is, with fixes left at 0.
  if (!JsonParseTree(s).is_discarded()) return std::string(s);

  auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  auto isIdent = [&](char c) { return isLetter(c) || c == '_' || (c >= '0' && c <= '9'); };

  // A key whose closing quote slipped behind the colon: "name: "x" -> "name": "x".
  std::string a;
  a.reserve(s.size() + 16);
  for (size_t i = 0; i < s.size();) {
    if (s[i] == '"') {
      size_t k = i + 1;
      while (k < s.size() && (isLetter(s[k]) || s[k] == '_')) ++k;
      // Matches only a key of letters and underscores followed directly by colon, space and quote.
      // "name: "Bay" becomes "name": "Bay"; other spacing is left as it is.
      if (k > i + 1 && s.substr(k, 3) == ": \"") {
        a += '"';
        a.append(s.substr(i + 1, k - i - 1));
        a += "\": \"";
        ++fixes;
        i = k + 3;
        continue;
      }
    }
    a += s[i++];
  }

  // One scan: drop commas before a closing bracket, quote bare keys.
  std::string out;
  out.reserve(a.size() + 16);
  // The second pass tracks strings and their backslash escapes, so commas and words inside string
  // values are never changed.
  bool inString = false, escaped = false;
  // The last non-blank character outside strings; it tells whether a word stands where a key
  // belongs.
  char last = ' ';
  auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  for (size_t i = 0; i < a.size(); ++i) {
    const char c = a[i];
    if (inString) {
      out += c;
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
      last = '"';
      out += c;
      continue;
    }
    if (c == ',') {
      size_t j = i + 1;
      while (j < a.size() && isBlank(a[j])) ++j;
      // A comma followed only by blanks and then ] or } is dropped: [1, 2, ] becomes [1, 2 ].
      if (j < a.size() && (a[j] == ']' || a[j] == '}')) {
        ++fixes;
        continue;
      }
    }
    // A bare word after { or , is quoted only if a colon follows it. {id: 3} becomes {"id": 3},
    // while [true, false] stays because no colon follows.
    if ((last == '{' || last == ',') && (isLetter(c) || c == '_')) {
      size_t k = i + 1;
      while (k < a.size() && isIdent(a[k])) ++k;
      size_t m = k;
      while (m < a.size() && (a[m] == ' ' || a[m] == '\t')) ++m;
      if (m < a.size() && a[m] == ':') {
        out += '"';
        out.append(a, i, k - i);
        out += '"';
        ++fixes;
        last = '"';
        // Sets i to the word's last character, so the loop's ++i lands just past the word.
        i = k - 1;
        continue;
      }
    }
    out += c;
    if (!isBlank(c)) last = c;
  }
  return out;
}

bool ParseCampaign(std::string_view text, TCampaignV2& camp, std::vector<std::string>& messages) {
  // Both outputs are reset first, so nothing from an earlier read mixes into this one.
  camp = TCampaignV2{};
  messages.clear();
  // The reader is written not to throw; this guard only keeps a failed allocation from
  // escaping to the caller.
  try {
    return ParseCampaignText(text, camp, messages);
  } catch (const std::exception& e) {
    messages.push_back(std::string("CHYBA mapu nejde přečíst: ") + e.what());
    return false;
  }
}

// A substring search of the lowercased text, not a parse; the tag anywhere in the text is enough.
bool IsCampaignText(std::string_view text) {
  return AsciiLower(text).find(CampaignFormatTag) != std::string::npos;
}

// Breadth-first search over passable neighbours. The start is queued even if it is off the board
// or impassable, and from == to returns true at once. Any other target must be passable to be
// reached.
bool PathExists(std::span<const Byte> terrain, const THexCoord& from, const THexCoord& to) {
  std::array<bool, CellCount> seen{};
  std::vector<THexCoord> queue;
  // Each on-board cell is queued at most once, so the queue never exceeds CellCount plus the
  // start.
  queue.reserve(CellCount);
  queue.push_back(from);
  if (from.OnBoard()) seen[static_cast<size_t>(HexIndex(from))] = true;
  for (size_t head = 0; head < queue.size(); ++head) {
    const THexCoord c = queue[head];
    if (c == to) return true;
    for (int d = 0; d < 6; ++d) {
      const THexCoord n = c.StepInDir(d);
      if (!Passable(terrain, n)) continue;
      const size_t i = static_cast<size_t>(HexIndex(n));
      if (seen[i]) continue;
      seen[i] = true;
      queue.push_back(n);
    }
  }
  return false;
}

std::string StateToCampaignJson(const TSimState& st, const std::string& name) {
  return Pretty(CampaignJson(st, name));
}

std::string StateToCampaignJsonWithMeta(const TSimState& st, const std::string& name,
                                        const TMapV2& meta) {
  // Without a Czech name the metadata is ignored and the plain export is returned.
  if (meta.NameCZ.empty()) return StateToCampaignJson(st, name);
  Json root = CampaignJson(st, name);
  Json& m = root["maps"][0];
  // The exported level 2 is replaced only by a level within 1..5.
  if (meta.AILevel >= 1 && meta.AILevel <= 5) {
    m.erase("ai_level");
    m["ai_level"] = meta.AILevel;
  }
  if (!meta.StoryCZ.empty()) m["story_cz"] = meta.StoryCZ;
  if (!meta.VictoryCZ.empty()) m["victory_cz"] = meta.VictoryCZ;
  if (!meta.DefeatCZ.empty()) m["defeat_cz"] = meta.DefeatCZ;
  if (meta.FreePlay) m["free"] = true;
  // A marker outside 0..100 reads back as no marker, so it is not written at all.
  if (InPercent(meta.MapX) && InPercent(meta.MapY))
    m["map_pos"] = Json::array({RoundHalfEven(meta.MapX), RoundHalfEven(meta.MapY)});
  return Pretty(root);
}

bool ParseLegacyMap(std::string_view text, TMissionDef& mission, std::vector<Byte>& facings,
                    std::vector<std::string>* messages) {
  // Unlike the campaign reader, this reader makes no repair, and a parse or shape failure returns
  // false without a message.
  const J root = JsonParseTree(ToValidUtf8(StripBom(text)));
  if (!root.is_object()) return false;
  const J* units = Field(root, "units");
  if (!units || !units->is_array()) return false;

  // base picks a built-in mission, clamped into range, so base 99 takes the last one. Its
  // objective and other settings carry over.
  TMissionDef m = GetMission(std::clamp(Int(Field(root, "base"), 0), 0, BuiltInMissionCount - 1));
  m.TerrainLayout.assign(CellCount, 0);
  if (const J* t = Field(root, "terrain"); t && t->is_string()) {
    const std::string& s = t->get_ref<const std::string&>();
    // Gives -1 for a character that is not a hex digit, so such a pair becomes 0 below.
    auto hex = [](char c) {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    // Two hex digits per cell in index order, so "0a" gives 10. A short string leaves the
    // remaining cells at 0.
    for (size_t k = 0; k < static_cast<size_t>(CellCount) && 2 * k + 1 < s.size(); ++k) {
      const int hi = hex(s[2 * k]), lo = hex(s[2 * k + 1]);
      const int v = hi < 0 || lo < 0 ? 0 : hi * 16 + lo;
      // A value that names no terrain is open sea, as the catalog reads it anyway.
      m.TerrainLayout[k] = static_cast<Byte>(v < TerrainTypeCount ? v : 0);
    }
  }

  std::vector<Byte> fac;
  m.Placements.clear();
  std::array<bool, CellCount> taken{};
  std::array<int, 3> perSide{};
  bool refused = false;
  auto refuse = [&](const std::string& msg) {
    refused = true;
    if (messages) messages->push_back("CHYBA " + msg);
  };
  // Each unit must be an array of at least five numbers: type, side, q, r, facing. A malformed,
  // unknown or off-board entry is only skipped with a warning, but a shared hex or too many ships
  // refuses the map.
  for (size_t k = 0; k < units->size(); ++k) {
    const J& u = (*units)[k];
    bool ok = u.is_array() && u.size() >= 5;
    for (size_t f = 0; ok && f < 5; ++f) ok = u[f].is_number();
    const int type = ok ? ToInt(u[0]) : -1, side = ok ? ToInt(u[1]) : 0;
    const THexCoord pos{ok ? ToInt(u[2]) : -1, ok ? ToInt(u[3]) : -1};
    if (!ok || type < 0 || type >= UnitTypeCount || (side != SideRoyal && side != SidePirates) ||
        !pos.OnBoard()) {
      if (messages)
        messages->push_back(Fmt(
            "Varování loď %d přeskočena: potřebuje [typ 0–4, strana 1–2, q, r, kurz] na desce", k));
      continue;
    }
    bool& cell = taken[static_cast<size_t>(HexIndex(pos))];
    if (cell) refuse(Fmt("loď %d: hex [%d,%d] už je obsazený", k, pos.Q, pos.R));
    cell = true;
    ++perSide[static_cast<size_t>(side)];
    m.Placements.push_back(TUnitPlacement::Create(type, static_cast<Byte>(side), pos));
    // Reduces into 0..5 for negative values too: -1 gives 5 and 8 gives 2.
    fac.push_back(static_cast<Byte>(((ToInt(u[4]) % 6) + 6) % 6));
  }
  if (const std::string msg = TooManyShips(perSide); !msg.empty()) refuse(msg);
  // On refusal, mission and facings are left unchanged.
  if (refused) return false;
  if (const J* n = Field(root, "name"); n && !n->is_null())
    m.NameCZ = m.NameEN = "Vlastní: " + Text(n);
  // The base mission's escort survives only if its index still points to a Royal convoy in the new
  // list; otherwise no ship is guarded.
  const int g = m.Objective.GuardedUnitIdx;
  if (g < 0 || g >= static_cast<int>(m.Placements.size()) ||
      m.Placements[static_cast<size_t>(g)].TypeId != 4 ||
      m.Placements[static_cast<size_t>(g)].Owner != SideRoyal)
    m.Objective.GuardedUnitIdx = -1;
  mission = std::move(m);
  facings = std::move(fac);
  return true;
}

// Facings are applied by unit index, up to the shorter of the two lists, and taken modulo 6; units
// beyond the list keep the heading CreateBattleState gave them.
TSimState CreateMapBattleState(const TMissionDef& mission, std::span<const Byte> facings) {
  TSimState st = CreateBattleState(mission);
  const size_t n = std::min(st.Units.size(), facings.size());
  for (size_t i = 0; i < n; ++i) st.Units[i].Facing = static_cast<Byte>(facings[i] % 6);
  return st;
}

int MapAILevel(const TMapV2& map) {
  return std::clamp(map.AILevel, 1, 5);
}

// 0 or below is S, 1 is M, and anything else is L.
const char* SizeClassName(int c) {
  return c <= 0 ? "S" : (c == 1 ? "M" : "L");
}

// A kind past vkSurviveTurns writes the first key.
const char* ObjectiveKey(TVictoryKind k) {
  return k <= vkSurviveTurns ? kObjectiveKeys[k] : kObjectiveKeys[0];
}

// Tries resources CAMP_01 to CAMP_09 in order and skips a missing one. A failed read gets one
// retry on repaired text. Hidden campaigns are listed after the shown ones, each group in resource
// order.
std::vector<TCampaignV2> ReadBuiltInCampaigns(std::vector<std::string>& log) {
  std::vector<TCampaignV2> shown, hidden;
  for (int n = 1; n <= 9; ++n) {
    const std::string name = Fmt("CAMP_%.2d", n);
    const auto text = ResourceText(name);
    if (!text) continue;
    TCampaignV2 c;
    std::vector<std::string> messages;
    bool ok = ParseCampaign(*text, c, messages);
    if (!ok) {
      int fixes = 0;
      // The retry's ParseCampaign clears messages, so if it fails again only the retry's messages
      // are logged.
      ok = ParseCampaign(RepairJson(ToValidUtf8(*text), fixes), c, messages);
    }
    if (!ok) {
      std::string joined;
      for (const std::string& m : messages) joined += (joined.empty() ? "" : " | ") + m;
      log.push_back(Fmt("Kampaň %s: nejde načíst (%s)", name, joined));
      continue;
    }
    if (c.Maps.empty()) continue;
    c.Resource = name;
    (c.Hidden ? hidden : shown).push_back(std::move(c));
  }
  for (TCampaignV2& c : hidden) shown.push_back(std::move(c));
  return shown;
}

namespace {
struct TBuiltInCampaigns {
  std::vector<TCampaignV2> List;
  std::vector<std::string> Log;
};
// Reads the built-in campaigns once, on first use, as a function-local static. The list and its
// log stay for the whole run, so the references returned stay valid.
const TBuiltInCampaigns& BuiltIns() {
  static const TBuiltInCampaigns b = [] {
    TBuiltInCampaigns x;
    x.List = ReadBuiltInCampaigns(x.Log);
    return x;
  }();
  return b;
}
}  // namespace

const std::vector<TCampaignV2>& LoadBuiltInCampaigns() {
  return BuiltIns().List;
}

const std::vector<std::string>& BuiltInCampaignLog() {
  return BuiltIns().Log;
}

}  // namespace kel

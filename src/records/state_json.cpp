/*
 * Converts a battle state to compact JSON and back. StateToJson writes short keys, the objective
 * and each ship as fixed-position arrays, and the terrain as two upper-case hex digits per cell;
 * StateFromJson reads the same positions, so the two must change together. Numbers read back go
 * through NumOr0, so wrong types turn into 0 instead of throwing.
 */
#include "records/state_json.h"

#include <cstdint>

#include "rules/map_v2.h"

namespace kel {

namespace {

// A JSON number as a 64-bit integer: integers as they are, reals truncated, and anything
// out of range or not a number as 0.
std::int64_t NumOr0(const Json& v) {
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    return static_cast<std::int64_t>(u);
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // The bounds sit just inside the int64 range, so the cast is always defined; 2.9 gives 2, -2.9
    // gives -2, and 1e19 falls through to 0.
    if (d > -9.2e18 && d < 9.2e18) return static_cast<std::int64_t>(d);
  }
  return 0;
}

std::int32_t I32(const Json& v) {
  return static_cast<std::int32_t>(NumOr0(v));
}
Byte B8(const Json& v) {
  // Only the low 8 bits are kept, so 257 reads as 1 and -1 as 255.
  return static_cast<Byte>(NumOr0(v) & 0xFF);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::int64_t JsonInt64Or0(const Json& v) {
  return NumOr0(v);
}

Json StateToJson(const TSimState& s) {
  Json j = Json::object();
  j["tn"] = s.TurnNumber;
  j["ap"] = s.ActivePlayer;
  j["wd"] = s.WindDir;
  j["ws"] = s.WindStrength;
  j["hc"] = s.HoldCounter;
  j["w"] = s.Width;
  j["h"] = s.Height;
  const TObjective& o = s.Objective;
  // Eight entries in this fixed order; StateFromJson needs at least seven and takes MaxTurns only
  // when the eighth is present.
  j["ob"] = Json::array({static_cast<int>(o.Kind), static_cast<int>(o.Timing), o.Side,
                         o.TargetHex.Q, o.TargetHex.R, o.GuardedUnitIdx, o.TurnLimit, o.MaxTurns});
  static const char kHexUp[] = "0123456789ABCDEF";
  std::string ter;
  ter.reserve(CellCount * 2);
  for (Byte b : s.Terrain) {
    // High nibble first, so terrain byte 0x3C becomes "3C".
    ter += kHexUp[b >> 4];
    ter += kHexUp[b & 15];
  }
  j["ter"] = std::move(ter);
  Json units = Json::array();
  for (const TUnit& u : s.Units) {
    // Nineteen values per ship; their order is the index order StateFromJson reads, and flags are
    // stored as 0 or 1.
    units.push_back(Json::array({u.Id, u.Owner, u.TypeId, u.Pos.Q, u.Pos.R, u.Facing, u.HP, u.MaxHP,
                                 u.Move, u.MaxMove, u.Damage, u.Skill, u.Upgrades,
                                 u.FullSailsActive ? 1 : 0, u.XP, u.AbilityCooldown,
                                 u.Alive ? 1 : 0, u.HasActedThisTurn ? 1 : 0, u.SalvosThisTurn}));
  }
  j["u"] = std::move(units);
  return j;
}

bool StateFromJson(const Json& v, TSimState& st) {
  // Reset first so any key that is absent or not a number leaves the default value.
  st = TSimState{};
  if (!v.is_object()) return false;
  auto num = [&v](const char* k, auto setter) {
    auto it = v.find(k);
    if (it != v.end() && it->is_number()) setter(*it);
  };
  num("tn", [&](const Json& x) { st.TurnNumber = I32(x); });
  num("ap", [&](const Json& x) { st.ActivePlayer = B8(x); });
  num("wd", [&](const Json& x) { st.WindDir = B8(x); });
  num("ws", [&](const Json& x) { st.WindStrength = B8(x); });
  num("hc", [&](const Json& x) { st.HoldCounter = I32(x); });
  num("w", [&](const Json& x) { st.Width = I32(x); });
  num("h", [&](const Json& x) { st.Height = I32(x); });

  auto ob = v.find("ob");
  if (ob != v.end() && ob->is_array() && ob->size() > 6) {
    const Json& a = *ob;
    const std::int64_t kind = NumOr0(a[0]);
    // Kinds outside 0..4 and timings outside 0..1 keep the defaults instead of being cast to an
    // unknown enum value.
    if (kind >= 0 && kind <= 4) st.Objective.Kind = static_cast<TVictoryKind>(kind);
    const std::int64_t timing = NumOr0(a[1]);
    if (timing >= 0 && timing <= 1) st.Objective.Timing = static_cast<TVictoryTiming>(timing);
    st.Objective.Side = B8(a[2]);
    st.Objective.TargetHex.Q = I32(a[3]);
    st.Objective.TargetHex.R = I32(a[4]);
    st.Objective.GuardedUnitIdx = I32(a[5]);
    st.Objective.TurnLimit = I32(a[6]);
    if (a.size() > 7) st.Objective.MaxTurns = I32(a[7]);
  }

  auto ter = v.find("ter");
  if (ter == v.end() || !ter->is_string()) return false;
  const std::string& t = ter->get_ref<const std::string&>();
  if (t.size() != CellCount * 2) return false;
  for (int i = 0; i < CellCount; ++i) {
    const int hi = HexDigit(t[static_cast<size_t>(2 * i)]);
    const int lo = HexDigit(t[static_cast<size_t>(2 * i + 1)]);
    // A pair holding any non-hex character sets that cell to 0 rather than failing the whole
    // state.
    st.Terrain[static_cast<size_t>(i)] = (hi < 0 || lo < 0) ? 0 : static_cast<Byte>(hi * 16 + lo);
  }

  auto u = v.find("u");
  if (u == v.end() || !u->is_array()) return false;
  // No map holds more; a bigger list would only make every later step of a replay slower.
  if (u->size() > 2 * static_cast<size_t>(MaxShipsPerSide)) return false;
  // All ships are default-made before reading, so a ship array that fails midway leaves the ships
  // after the fault at defaults.
  st.Units.assign(u->size(), TUnit{});
  for (size_t i = 0; i < u->size(); ++i) {
    const Json& e = (*u)[i];
    // Entries after the 19th are ignored.
    if (!e.is_array() || e.size() < 19) return false;
    TUnit& x = st.Units[i];
    x.Id = I32(e[0]);
    x.Owner = B8(e[1]);
    x.TypeId = I32(e[2]);
    x.Pos.Q = I32(e[3]);
    x.Pos.R = I32(e[4]);
    x.Facing = B8(e[5]);
    x.HP = I32(e[6]);
    x.MaxHP = I32(e[7]);
    x.Move = I32(e[8]);
    x.MaxMove = I32(e[9]);
    x.Damage = I32(e[10]);
    x.Skill = I32(e[11]);
    x.Upgrades = I32(e[12]);
    x.FullSailsActive = NumOr0(e[13]) != 0;
    x.XP = I32(e[14]);
    x.AbilityCooldown = I32(e[15]);
    x.Alive = NumOr0(e[16]) != 0;
    x.HasActedThisTurn = NumOr0(e[17]) != 0;
    x.SalvosThisTurn = I32(e[18]);
  }
  return true;
}

}  // namespace kel

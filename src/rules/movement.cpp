#include "rules/movement.h"

#include "rules/catalog.h"

namespace kel {

bool CanEnterHex(const TSimState& st, Byte owner, const THexCoord& hex) {
  if (!hex.OnBoard()) return false;
  if (!GetTerrainType(st.Terrain[static_cast<size_t>(HexIndex(hex))]).Passable) return false;
  const int at = UnitIndexAt(st, hex);
  return at < 0 || st.Units[static_cast<size_t>(at)].Owner == owner;
}

int StepCost(const TUnit& ship, int terrainId) {
  if (HasPassiveEffect(ship, aeIgnoreTerrain)) return 1;
  return GetTerrainType(terrainId).MoveCost;
}

int MoveBudget(const TUnit& ship) {
  const long long b = static_cast<long long>(ship.Move) + (ship.Upgrades >= 3 ? 1 : 0);
  return b > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(b);
}

bool BuildReachTable(const TSimState& st, int idx, TReachTable& t) {
  t.OrderLen = 0;
  t.Start = -1;
  if (idx < 0 || idx >= static_cast<int>(st.Units.size())) return false;
  const TUnit& ship = st.Units[static_cast<size_t>(idx)];
  const int budget = MoveBudget(ship);
  const bool keel = HasPassiveEffect(ship, aeIgnoreTerrain);
  const Byte owner = ship.Owner;

  // Owner of the first live ship on each cell, as UnitIndexAt would find it.
  std::array<Byte, CellCount> occOwner;
  t.Occupied.fill(false);
  for (const TUnit& u : st.Units) {
    if (!u.Alive || !u.Pos.OnBoard()) continue;
    const auto c = static_cast<size_t>(HexIndex(u.Pos));
    if (!t.Occupied[c]) {
      t.Occupied[c] = true;
      occOwner[c] = u.Owner;
    }
  }
  t.Cost.fill(-1);
  if (!ship.Pos.OnBoard()) return true;

  const int start = HexIndex(ship.Pos);
  t.Start = start;
  t.Cost[static_cast<size_t>(start)] = 0;
  t.Facing[static_cast<size_t>(start)] = ship.Facing;
  t.Order[static_cast<size_t>(t.OrderLen++)] = static_cast<std::int16_t>(start);

  // A layer may hold a cell several times, once per strictly cheaper arrival; each cell
  // improves at most once per neighbour and layer, so six times the board bounds it.
  constexpr int kLayerCap = CellCount * 6;
  std::array<std::int16_t, kLayerCap> bufA, bufB;
  std::int16_t* cur = bufA.data();
  std::int16_t* next = bufB.data();
  int curLen = 0;
  cur[curLen++] = static_cast<std::int16_t>(start);

  while (curLen > 0) {
    int nextLen = 0;
    for (int i = 0; i < curLen; ++i) {
      const int c = cur[i];
      const THexCoord ch = IndexToHex(c);
      const int cc = t.Cost[static_cast<size_t>(c)];
      for (int d = 0; d < 6; ++d) {
        const THexCoord n = ch.StepInDir(d);
        if (!n.OnBoard()) continue;
        const auto ni = static_cast<size_t>(HexIndex(n));
        const TTerrainType& tt = GetTerrainType(st.Terrain[ni]);
        if (!tt.Passable) continue;
        if (t.Occupied[ni] && occOwner[ni] != owner) continue;
        const int nc = cc + (keel ? 1 : tt.MoveCost);
        const int old = t.Cost[ni];
        if (old < 0 ? nc <= budget : nc < old) {
          if (old < 0) t.Order[static_cast<size_t>(t.OrderLen++)] = static_cast<std::int16_t>(ni);
          t.Cost[ni] = nc;
          t.Facing[ni] = static_cast<Byte>(d);
          if (nextLen < kLayerCap) next[nextLen++] = static_cast<std::int16_t>(ni);
        }
      }
    }
    std::swap(cur, next);
    curLen = nextLen;
  }
  return true;
}

void ReachableHexesInto(const TSimState& st, int idx, std::vector<TReachableHex>& out) {
  out.clear();
  TReachTable t;
  if (!BuildReachTable(st, idx, t)) return;
  if (t.Start < 0) {
    // A ship off the board only keeps its own hex.
    const TUnit& s = st.Units[static_cast<size_t>(idx)];
    out.push_back({s.Pos, s.Facing, 0, 0});
    return;
  }
  out.reserve(static_cast<size_t>(t.OrderLen));
  for (int k = 0; k < t.OrderLen; ++k) {
    const int c = t.Order[static_cast<size_t>(k)];
    if (!t.Listed(c)) continue;
    const std::int32_t co = t.Cost[static_cast<size_t>(c)];
    out.push_back({IndexToHex(c), t.Facing[static_cast<size_t>(c)], co, co});
  }
}

std::vector<TReachableHex> ReachableHexes(const TSimState& st, int idx) {
  std::vector<TReachableHex> out;
  ReachableHexesInto(st, idx, out);
  return out;
}

}  // namespace kel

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

namespace {

// Neighbour cell of every cell in every direction, -1 off the board.
struct TNeighbourTable {
  std::array<std::array<std::int16_t, 6>, CellCount> N;
  TNeighbourTable() {
    for (int c = 0; c < CellCount; ++c)
      for (int d = 0; d < 6; ++d) {
        const THexCoord n = IndexToHex(c).StepInDir(d);
        N[static_cast<size_t>(c)][static_cast<size_t>(d)] =
            n.OnBoard() ? static_cast<std::int16_t>(HexIndex(n)) : std::int16_t{-1};
      }
  }
};
const TNeighbourTable& Neighbours() {
  static const TNeighbourTable t;
  return t;
}

// AP to enter each terrain byte: 0 where it cannot be entered.
struct TEnterCost {
  std::array<Byte, 256> Cost;
  TEnterCost() {
    for (int t = 0; t < 256; ++t) {
      const TTerrainType& tt = GetTerrainType(t);
      Cost[static_cast<size_t>(t)] = tt.Passable ? static_cast<Byte>(tt.MoveCost) : 0;
    }
  }
};
// Built on first use: the catalog's tables must exist first.
const TEnterCost& EnterCost() {
  static const TEnterCost t;
  return t;
}

}  // namespace

bool BuildReachTable(const TSimState& st, int idx, TReachTable& t) {
  t.OrderLen = 0;
  t.Start = -1;
  if (idx < 0 || idx >= static_cast<int>(st.Units.size())) return false;
  const TUnit& ship = st.Units[static_cast<size_t>(idx)];
  const int budget = MoveBudget(ship);
  const bool keel = HasPassiveEffect(ship, aeIgnoreTerrain);
  const Byte owner = ship.Owner;
  const TNeighbourTable& nbs = Neighbours();
  const TEnterCost& enter = EnterCost();

  // Owner of the first live ship on each cell (as UnitIndexAt finds it); 0 when free.
  std::array<Byte, CellCount> occOwner{};
  t.Occupied.fill(false);
  for (const TUnit& u : st.Units) {
    if (!u.Alive || !u.Pos.OnBoard()) continue;
    const auto c = static_cast<size_t>(HexIndex(u.Pos));
    if (!t.Occupied[c]) {
      t.Occupied[c] = true;
      // An owner byte of 0 must still block: store it as something no side uses.
      occOwner[c] = u.Owner == owner ? Byte{0} : Byte{1};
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
      const int cc = t.Cost[static_cast<size_t>(c)];
      const auto& nb = nbs.N[static_cast<size_t>(c)];
      for (int d = 0; d < 6; ++d) {
        const int n = nb[static_cast<size_t>(d)];
        if (n < 0) continue;
        const auto ni = static_cast<size_t>(n);
        // Every step costs at least 1: a cell already that cheap cannot improve.
        const int old = t.Cost[ni];
        if (old >= 0 && old <= cc + 1) continue;
        const int step = enter.Cost[st.Terrain[ni]];
        if (step == 0 || occOwner[ni] != 0) continue;
        const int nc = cc + (keel ? 1 : step);
        if (old < 0 ? nc <= budget : nc < old) {
          if (old < 0) t.Order[static_cast<size_t>(t.OrderLen++)] = static_cast<std::int16_t>(n);
          t.Cost[ni] = static_cast<std::int16_t>(nc);  // paths are at most 800 AP long
          t.Facing[ni] = static_cast<Byte>(d);
          if (nextLen < kLayerCap) next[nextLen++] = static_cast<std::int16_t>(n);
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
  out.resize(static_cast<size_t>(t.OrderLen));
  size_t n = 0;
  for (int k = 0; k < t.OrderLen; ++k) {
    const int c = t.Order[static_cast<size_t>(k)];
    if (!t.Listed(c)) continue;
    const std::int32_t co = t.Cost[static_cast<size_t>(c)];
    out[n++] = {IndexToHex(c), t.Facing[static_cast<size_t>(c)], co, co};
  }
  out.resize(n);
}

std::vector<TReachableHex> ReachableHexes(const TSimState& st, int idx) {
  std::vector<TReachableHex> out;
  ReachableHexesInto(st, idx, out);
  return out;
}

}  // namespace kel

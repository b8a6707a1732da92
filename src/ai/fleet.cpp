/*
 * Builds hex distance maps by breadth-first search over passable cells, and from them a per-turn
 * fleet plan that gives each live ship of a side an order. DistanceMapInto is the core.
 * EnemyDistanceMapInto and BuildAIDistInto supply its sources, and MapDist reads its cells,
 * turning off-board hexes, unreached cells or wrongly sized maps into 999. BuildFleetPlanInto
 * works in three stages. It measures strengths, then picks carriers, a block hex, a centroid and a
 * focus target with the helpers above it, then fills Orders by objective ownership and strength
 * tier. Last, it demotes orders the profile's FleetMode does not allow. The Into variants write
 * into buffers the caller keeps, and the value-returning wrappers fill a fresh one.
 */
#include "ai/fleet.h"

#include <algorithm>
#include <array>

#include "ai/ai_util.h"
#include "rules/catalog.h"
#include "rules/format.h"
#include "rules/gunnery.h"

namespace kel {

// When false, DistanceMapInto fills each cell with the plain hex distance to the nearest on-board
// source and ignores terrain, instead of running the search.
bool AIDistanceSearch = true;

// ---------------------------------------------------------------------------------------
// Distance maps

void DistanceMapInto(const TSimState& st, const THexCoord* src, int count, TDistMap& out) {
  // Every cell starts at -1 (unreached). With no on-board source the map stays all -1 in either
  // mode, so MapDist reports 999 everywhere.
  out.assign(CellCount, -1);
  if (!AIDistanceSearch) {
    for (int c = 0; c < CellCount; ++c) {
      const THexCoord h = IndexToHex(c);
      int best = -1;
      // Takes the minimum over sources and skips off-board ones, so best stays -1 only when no
      // source is on the board.
      for (int i = 0; i < count; ++i) {
        if (!src[i].OnBoard()) continue;
        const int d = h.Distance(src[i]);
        if (best < 0 || d < best) best = d;
      }
      out[static_cast<size_t>(c)] = best;
    }
    return;
  }
  const TCellNeighbours& nb = CellNeighbours();
  // Impassable cells are never entered, though a source cell is seeded at 0 even if it is
  // impassable itself.
  const TPassableCells pass = PassableCells(st);
  // A cell is queued only when it changes from -1, so each cell enters at most once and CellCount
  // slots are enough.
  std::array<std::int16_t, CellCount> queue;
  int head = 0, tail = 0;
  for (int i = 0; i < count; ++i) {
    if (!src[i].OnBoard()) continue;
    const int c = HexIndex(src[i]);
    if (out[static_cast<size_t>(c)] == 0) continue;  // listed twice, queued once
    out[static_cast<size_t>(c)] = 0;
    queue[static_cast<size_t>(tail++)] = static_cast<std::int16_t>(c);
  }
  // FIFO breadth-first search: cells leave the queue in nondecreasing distance, so the first value
  // written to a cell is its shortest step count. A source is 0, its passable neighbours 1, their
  // unvisited passable neighbours 2.
  while (head < tail) {
    const int c = queue[static_cast<size_t>(head++)];
    const std::int32_t next = out[static_cast<size_t>(c)] + 1;
    for (int d = 0; d < 6; ++d) {
      const int n = nb.N[static_cast<size_t>(c)][static_cast<size_t>(d)];
      // A negative neighbour entry is treated as no neighbour. Cells already holding a value are
      // never rewritten.
      if (n < 0 || out[static_cast<size_t>(n)] != -1 || !pass[static_cast<size_t>(n)]) continue;
      out[static_cast<size_t>(n)] = next;
      queue[static_cast<size_t>(tail++)] = static_cast<std::int16_t>(n);
    }
  }
}

TDistMap DistanceMap(const TSimState& st, const std::vector<THexCoord>& src) {
  TDistMap m;
  DistanceMapInto(st, src.data(), static_cast<int>(src.size()), m);
  return m;
}

// Uses every live on-board unit whose owner differs from side as a source, one source per cell.
void EnemyDistanceMapInto(const TSimState& st, Byte side, TDistMap& out) {
  // At most one source per cell matters; a fixed buffer keeps this free of allocation.
  std::array<THexCoord, CellCount> src;
  int n = 0;
  // Deduplicating by cell keeps n at most CellCount, which bounds the fixed src buffer.
  std::array<bool, CellCount> seen{};
  for (const TUnit& u : st.Units) {
    if (!u.Alive || u.Owner == side || !u.Pos.OnBoard()) continue;
    const auto c = static_cast<size_t>(HexIndex(u.Pos));
    if (seen[c]) continue;
    seen[c] = true;
    src[static_cast<size_t>(n++)] = u.Pos;
  }
  DistanceMapInto(st, src.data(), n, out);
}

TDistMap EnemyDistanceMap(const TSimState& st, Byte side) {
  TDistMap m;
  EnemyDistanceMapInto(st, side, m);
  return m;
}

// TMap is built only for reach and hold objectives. GMap is built only for a reach objective whose
// guarded unit index is valid and alive. Otherwise each is cleared to empty, which MapDist reads
// as 999 for every hex.
void BuildAIDistInto(const TSimState& st, Byte side, TAIDist& d) {
  const TObjective& o = st.Objective;
  if (o.Kind == vkReachHex || o.Kind == vkHoldHex)
    DistanceMapInto(st, &o.TargetHex, 1, d.TMap);
  else
    d.TMap.clear();
  EnemyDistanceMapInto(st, side, d.OMap);
  const int g = o.GuardedUnitIdx;
  if (o.Kind == vkReachHex && g >= 0 && g < static_cast<int>(st.Units.size()) &&
      st.Units[static_cast<size_t>(g)].Alive)
    DistanceMapInto(st, &st.Units[static_cast<size_t>(g)].Pos, 1, d.GMap);
  else
    d.GMap.clear();
}

TAIDist BuildAIDist(const TSimState& st, Byte side) {
  TAIDist d;
  BuildAIDistInto(st, side, d);
  return d;
}

// 999 serves as an unreachable value; callers test it with d > 998 or >= 999.
int MapDist(const TDistMap& m, const THexCoord& h) {
  if (!h.OnBoard() || m.size() != static_cast<size_t>(CellCount)) return 999;
  const std::int32_t v = m[static_cast<size_t>(HexIndex(h))];
  return v < 0 ? 999 : v;
}

// ---------------------------------------------------------------------------------------
// Planner helpers

const char* OrderKindName(TShipOrderKind k) {
  static const char* const kNames[] = {"-", "Engage", "Escort", "Hunt", "Block", "Run", "Regroup"};
  // Indexing relies on the enum values 0 to 6 matching the kNames order; anything past soRegroup
  // gives "-".
  return k <= soRegroup ? kNames[k] : "-";
}

namespace {

bool LiveOf(const TUnit& u, Byte side) {
  return u.Alive && u.Owner == side;
}

// Hull times damage, scaled up by attack range: hp 10, Damage 5 and range 2 give 10 * 5 * 1.5 =
// 75.
double ShipPower(const TUnit& u, int hp) {
  return static_cast<double>(hp) * static_cast<double>(u.Damage) *
         (1.0 + static_cast<double>(EffectiveAttackRange(u)) / 4.0);
}

// The live ships of the side ordered by map distance (ties by index), without ASkip.
void ListByMap(const TSimState& st, Byte side, const TDistMap& map, int skip,
               std::vector<int>& out) {
  out.clear();
  for (size_t i = 0; i < st.Units.size(); ++i)
    if (LiveOf(st.Units[i], side) && static_cast<int>(i) != skip)
      out.push_back(static_cast<int>(i));
  // Insertion sort: stable, and unlike std::stable_sort it needs no buffer.
  for (size_t i = 1; i < out.size(); ++i) {
    const int x = out[i];
    const int dx = MapDist(map, st.Units[static_cast<size_t>(x)].Pos);
    size_t j = i;
    // Strict > keeps ships at equal distance in index order. Ships at 999 (unreached or off the
    // map) sink to the end.
    while (j > 0 && MapDist(map, st.Units[static_cast<size_t>(out[j - 1])].Pos) > dx) {
      out[j] = out[j - 1];
      --j;
    }
    out[j] = x;
  }
}

}  // namespace

// Sums ShipPower at current HP over the side's live ships with positive HP. A side with none gives
// 0.
double SideStrength(const TSimState& st, Byte side) {
  double s = 0;
  for (const TUnit& u : st.Units)
    if (LiveOf(u, side) && u.HP > 0) s += ShipPower(u, u.HP);
  return s;
}

// Turns needed to reach map value 0 moving MaxMove per turn, rounded up: distance 7 with MaxMove 3
// gives (7 + 2) / 3 = 3. MaxMove below 1 counts as 1, and an invalid index or unreachable ship
// gives 999.
int CarrierETA(const TSimState& st, int idx, const TDistMap& map) {
  if (idx < 0 || idx >= static_cast<int>(st.Units.size())) return 999;
  const TUnit& u = st.Units[static_cast<size_t>(idx)];
  const int d = MapDist(map, u.Pos);
  if (d > 998) return 999;
  const int mm = std::max(1, u.MaxMove);
  return (d + mm - 1) / mm;
}

// Works only for reach and hold objectives. A live guarded unit belonging to the side is returned
// before any search.
int ChooseCarrier(const TSimState& st, Byte side, const TDistMap& map, bool own, int turnsLeft) {
  const TObjective& o = st.Objective;
  if (o.Kind != vkReachHex && o.Kind != vkHoldHex) return -1;
  const int n = static_cast<int>(st.Units.size());
  if (o.GuardedUnitIdx >= 0 && o.GuardedUnitIdx < n &&
      LiveOf(st.Units[static_cast<size_t>(o.GuardedUnitIdx)], side))
    return o.GuardedUnitIdx;
  int best = -1;
  // For the other side, picks the ship lowest on the map, with ties going to raw hex distance to
  // the target and then to the lower index.
  if (!own) {
    int bd = 0, bh = 0;
    for (int i = 0; i < n; ++i) {
      const TUnit& u = st.Units[static_cast<size_t>(i)];
      if (!LiveOf(u, side)) continue;
      const int d = MapDist(map, u.Pos), h = u.Pos.Distance(o.TargetHex);
      if (best < 0 || d < bd || (d == bd && h < bh)) {
        best = i;
        bd = d;
        bh = h;
      }
    }
    return best;
  }
  double bp = 0;
  for (int i = 0; i < n; ++i) {
    const TUnit& u = st.Units[static_cast<size_t>(i)];
    if (!LiveOf(u, side)) continue;
    // Skips ships that cannot arrive with a turn to spare. With turnsLeft 4, a ship with ETA 4 is
    // skipped because 3 < 4. A turnsLeft of -1 means no limit.
    if (turnsLeft >= 0 && turnsLeft - 1 < CarrierETA(st, i, map)) continue;
    const double p = ShipPower(u, u.MaxHP);
    // Among ships that can make it, the one with the highest full-hull power wins, first index on
    // ties.
    if (best < 0 || p > bp) {
      best = i;
      bp = p;
    }
  }
  if (best >= 0) return best;
  // If no ship can arrive in time, falls back to the highest MaxMove, with ties broken by power.
  int bm = 0;
  for (int i = 0; i < n; ++i) {
    const TUnit& u = st.Units[static_cast<size_t>(i)];
    if (!LiveOf(u, side)) continue;
    const double p = ShipPower(u, u.MaxHP);
    if (best < 0 || u.MaxMove > bm || (u.MaxMove == bm && p > bp)) {
      best = i;
      bm = u.MaxMove;
      bp = p;
    }
  }
  return best;
}

// Returns the position of the live ship whose summed hex distance to all the side's live ships is
// smallest, first in index order on ties. A side with no live ships gives {-1, -1}.
THexCoord FleetCentroid(const TSimState& st, Byte side) {
  THexCoord best{-1, -1};
  long long bs = -1;
  for (const TUnit& a : st.Units) {
    if (!LiveOf(a, side)) continue;
    long long sum = 0;
    for (const TUnit& b : st.Units)
      if (LiveOf(b, side)) sum += a.Pos.Distance(b.Pos);
    if (bs < 0 || sum < bs) {
      bs = sum;
      best = a.Pos;
    }
  }
  return best;
}

std::pair<int, int> ChooseFocusTarget(const TSimState& st, Byte side, int mode) {
  int best = -1, bestCount = 0, bestV = 0, bestHP = 0;
  // On the side's own turn a ship's reach is its remaining Move; otherwise it is the full MaxMove.
  const bool active = side == st.ActivePlayer;
  for (size_t t = 0; t < st.Units.size(); ++t) {
    const TUnit& T = st.Units[t];
    if (!T.Alive || T.Owner == side) continue;
    int count = 0;
    long long expected = 0;
    for (const TUnit& K : st.Units) {
      // Counts own live ships that have not acted, have range of at least 1, and whose range plus
      // reach covers the hex distance to T.
      if (!LiveOf(K, side) || K.HasActedThisTurn) continue;
      const int r = EffectiveAttackRange(K);
      if (r < 1) continue;
      const int reach = active ? K.Move : K.MaxMove;
      if (static_cast<long long>(r) + reach < K.Pos.Distance(T.Pos)) continue;
      ++count;
      // Expected damage per shooter is Damage scaled by Skill percent, at least 1: Damage 12 with
      // Skill 75 gives 9.
      expected += std::max(1LL, static_cast<long long>(K.Damage) * K.Skill / 100);
    }
    if (count == 0) continue;
    // Modes below 3 rank targets by raw HP. Mode 3 and up rank them by HP left after the expected
    // fire, so a target likely to die ranks first.
    const int v = mode < 3 ? T.HP : static_cast<int>(T.HP - expected);
    bool take = best < 0;
    if (!take) {
      // A target reachable by two or more shooters beats one reachable by a single shooter. Within
      // the same class the lower v wins, then the lower HP, then the earlier index.
      const bool two = count >= 2, curTwo = bestCount >= 2;
      if (two && !curTwo)
        take = true;
      else if (two == curTwo)
        take = v < bestV || (v == bestV && T.HP < bestHP);
    }
    if (take) {
      best = static_cast<int>(t);
      bestCount = count;
      bestV = v;
      bestHP = T.HP;
    }
  }
  return {best, best < 0 ? 0 : bestCount};
}

THexCoord ChooseBlockHex(const TSimState& st, const TDistMap& map, const THexCoord& from,
                         const THexCoord& near) {
  // If the start is unreachable on the map there is no block hex.
  if (MapDist(map, from) >= 999) return {-1, -1};
  // Down the map from the enemy carrier toward the target, steepest first neighbour first.
  std::array<THexCoord, CellCount> path;
  int len = 0;
  path[static_cast<size_t>(len++)] = from;
  // Each step moves to the neighbour with the strictly lowest map value, the first direction
  // winning ties. It stops at 0 or when no neighbour is lower, and len < CellCount bounds the path
  // buffer.
  while (len < CellCount) {
    const THexCoord cur = path[static_cast<size_t>(len - 1)];
    const int v = MapDist(map, cur);
    if (v <= 0) break;
    int bestV = v;
    THexCoord next{-1, -1};
    for (int d = 0; d < 6; ++d) {
      const THexCoord n = cur.StepInDir(d);
      const int nv = MapDist(map, n);
      if (nv < bestV) {
        bestV = nv;
        next = n;
      }
    }
    if (bestV >= v) break;
    path[static_cast<size_t>(len++)] = next;
  }
  // A path holding only the start hex gives no block hex; this happens when the start is already
  // at value 0 or stuck.
  if (len <= 1) return {-1, -1};
  auto inBounds = [&st](const THexCoord& h) {
    return h.Q >= 0 && h.R >= 0 && h.Q < st.Width && h.R < st.Height;
  };
  THexCoord best{-1, -1};
  int bestOpen = 0;
  for (int i = 1; i < len; ++i) {
    const THexCoord h = path[static_cast<size_t>(i)];
    int in = 0, open = 0;
    for (int d = 0; d < 6; ++d) {
      const THexCoord n = h.StepInDir(d);
      if (!inBounds(n)) continue;
      ++in;
      if (n.OnBoard() && GetTerrainType(st.Terrain[static_cast<size_t>(HexIndex(n))]).Passable)
        ++open;
    }
    // Open passable neighbours are scaled to six over the neighbours inside the Width x Height
    // bounds: 3 open out of 4 in bounds gives 3 * 6 / 4 = 4.
    const int openness = in == 0 ? 0 : open * 6 / in;
    // Lowest openness wins. On ties the hex nearer to near wins, and <= lets later path hexes,
    // closer to the target, replace earlier ones at equal distance.
    if (best.Q < 0 || openness < bestOpen ||
        (openness == bestOpen && h.Distance(near) <= best.Distance(near))) {
      best = h;
      bestOpen = openness;
    }
  }
  return best;
}

// ---------------------------------------------------------------------------------------
// The plan

void BuildFleetPlanInto(const TSimState& st, Byte side, const TAILevelProfile& P,
                        const TAIDist& dist, TFleetPlan& plan) {
  // Every field is reset because a reused plan still holds the previous call's maps and orders.
  plan.Valid = true;
  plan.Side = side;
  plan.Mode = P.FleetMode;
  plan.BonusPct = P.FleetBonusPct;
  plan.Strength = plan.EnemyStrength = plan.Ratio = 0;
  plan.Tier = 0;
  plan.GoalMine = plan.GoalTheirs = plan.TimePressure = false;
  plan.Carrier = plan.EnemyCarrier = plan.FocusTarget = -1;
  plan.FocusCount = 0;
  plan.BlockHex = plan.Centroid = {-1, -1};
  plan.EscortMap.clear();
  plan.HuntMap.clear();
  plan.BlockMap.clear();
  // One order slot per unit, default soNone. Only the side's live ships are given orders later.
  plan.Orders.assign(st.Units.size(), TShipOrder{});
  // The enemy is 2 for side 1 and 1 for any other side.
  const Byte enemy = side == 1 ? 2 : 1;
  const int own = st.CountAlive(side);
  // With no live ships, or FleetMode 0 or below, the plan is Valid with Mode 0 and every order
  // soNone.
  if (own == 0 || P.FleetMode <= 0) {
    plan.Mode = 0;
    return;
  }

  plan.Strength = SideStrength(st, side);
  plan.EnemyStrength = SideStrength(st, enemy);
  // An enemy with zero strength gives Ratio 99, which puts the side in tier 1.
  plan.Ratio = plan.EnemyStrength <= 0 ? 99.0 : plan.Strength / plan.EnemyStrength;
  // Tier -1 below 0.7, +1 above 1.4, else 0: strengths 300 against 200 give a ratio of 1.5 and
  // tier 1.
  plan.Tier = plan.Ratio < 0.7 ? -1 : (plan.Ratio > 1.4 ? 1 : 0);
  const TObjective& o = st.Objective;
  const bool placeGoal = o.Kind == vkReachHex || o.Kind == vkHoldHex;
  plan.GoalMine = placeGoal && o.Side == side;
  plan.GoalTheirs = placeGoal && o.Side == enemy;
  plan.Centroid = FleetCentroid(st, side);
  // Turns remaining exist only for a reach objective with a limit, and -1 means unlimited. A limit
  // of 10 at turn 7 gives 3.
  const int turnsLeft = o.Kind == vkReachHex && o.TurnLimit > 0 ? o.TurnLimit - st.TurnNumber : -1;

  if (plan.GoalMine) {
    plan.Carrier = ChooseCarrier(st, side, dist.TMap, true, turnsLeft);
    if (plan.Carrier >= 0) {
      DistanceMapInto(st, &st.Units[static_cast<size_t>(plan.Carrier)].Pos, 1, plan.EscortMap);
      const int eta = CarrierETA(st, plan.Carrier, dist.TMap);
      // Time pressure is set once the ETA plus one reaches the turns left: ETA 2 with 3 turns left
      // sets it.
      plan.TimePressure = turnsLeft >= 0 && eta <= 998 && eta + 1 >= turnsLeft;
    }
  } else if (plan.GoalTheirs) {
    plan.EnemyCarrier = ChooseCarrier(st, enemy, dist.TMap, false, -1);
    if (plan.EnemyCarrier >= 0) {
      const THexCoord at = st.Units[static_cast<size_t>(plan.EnemyCarrier)].Pos;
      DistanceMapInto(st, &at, 1, plan.HuntMap);
      // The block hex lies on the descent from the enemy carrier toward the target, preferring the
      // narrowest spot near the own centroid.
      plan.BlockHex = ChooseBlockHex(st, dist.TMap, at, plan.Centroid);
      if (plan.BlockHex.OnBoard()) DistanceMapInto(st, &plan.BlockHex, 1, plan.BlockMap);
    }
  }
  const auto focus = ChooseFocusTarget(st, side, P.FleetMode);
  plan.FocusTarget = focus.first;
  plan.FocusCount = focus.second;

  auto& orders = plan.Orders;
  auto all = [&](TShipOrderKind k, int unit, THexCoord hex) {
    for (size_t i = 0; i < st.Units.size(); ++i)
      if (LiveOf(st.Units[i], side)) orders[i] = {k, unit, hex};
  };
  // The scratch list is reused across calls so ListByMap does not allocate on each plan; ListByMap
  // clears it before each use.
  static thread_local std::vector<int> list;
  const THexCoord none{-1, -1};

  if (plan.GoalMine && plan.Carrier >= 0) {
    const auto ci = static_cast<size_t>(plan.Carrier);
    const bool noGuns = EffectiveAttackRange(st.Units[ci]) < 1;
    // Racing branch: ships that can reach the target in the turns left (all of them when there is
    // no limit) run to it, and the rest engage.
    if (plan.TimePressure || plan.Tier < 0) {
      for (size_t i = 0; i < st.Units.size(); ++i) {
        if (!LiveOf(st.Units[i], side)) continue;
        const bool run =
            turnsLeft < 0 || turnsLeft >= CarrierETA(st, static_cast<int>(i), dist.TMap);
        orders[i] = run ? TShipOrder{soRun, -1, o.TargetHex} : TShipOrder{soEngage, -1, none};
      }
      // A carrier without guns is also given, as escort, the other ship lowest on the enemy map.
      if (noGuns && own > 1) {
        ListByMap(st, side, dist.OMap, plan.Carrier, list);
        if (!list.empty()) orders[static_cast<size_t>(list[0])] = {soEscort, plan.Carrier, none};
      }
    } else {
      all(soEngage, -1, none);
      // The carrier runs for the target only if it has no guns or is the objective's guarded unit;
      // otherwise it engages like the rest.
      if (noGuns || plan.Carrier == o.GuardedUnitIdx) orders[ci] = {soRun, -1, o.TargetHex};
      ListByMap(st, side, plan.EscortMap, plan.Carrier, list);
      // At even or weaker strength every other ship escorts, ordered by distance to the carrier.
      // When stronger, only the nearest two escort.
      const size_t take = plan.Tier < 1 ? list.size() : std::min<size_t>(2, list.size());
      for (size_t k = 0; k < take; ++k)
        orders[static_cast<size_t>(list[k])] = {soEscort, plan.Carrier, none};
    }
  } else if (!plan.GoalTheirs || plan.EnemyCarrier < 0) {
    all(soEngage, -1, none);
    // With FleetMode above 2, a weaker fleet regroups on the centroid. At even strength only ships
    // that have already fired a salvo this turn regroup.
    if (P.FleetMode > 2) {
      if (plan.Tier < 0) {
        all(soRegroup, -1, plan.Centroid);
      } else if (plan.Tier == 0) {
        for (size_t i = 0; i < st.Units.size(); ++i)
          if (LiveOf(st.Units[i], side) && st.Units[i].SalvosThisTurn >= 1)
            orders[i] = {soRegroup, -1, plan.Centroid};
      }
    }
  } else if (plan.Tier >= 1) {
    // When stronger against an enemy carrier, the two ships nearest it hunt and the rest engage.
    all(soEngage, -1, none);
    ListByMap(st, side, plan.HuntMap, -1, list);
    for (size_t k = 0; k < std::min<size_t>(2, list.size()); ++k)
      orders[static_cast<size_t>(list[k])] = {soHunt, plan.EnemyCarrier, none};
  } else if (plan.Tier < 0) {
    // When weaker, all ships hunt the carrier. With FleetMode above 2, the ship nearest the block
    // hex blocks instead.
    all(soHunt, plan.EnemyCarrier, none);
    if (P.FleetMode > 2 && plan.BlockHex.OnBoard() && own > 1) {
      ListByMap(st, side, plan.BlockMap, -1, list);
      if (!list.empty()) orders[static_cast<size_t>(list[0])] = {soBlock, -1, plan.BlockHex};
    }
  } else {
    // At even strength all ships hunt, but the nearer half to the block hex, at least one, block:
    // 5 ships give 2 blockers.
    all(soHunt, plan.EnemyCarrier, none);
    if (plan.BlockHex.OnBoard()) {
      ListByMap(st, side, plan.BlockMap, -1, list);
      const size_t n = std::max<size_t>(1, list.size() / 2);
      for (size_t k = 0; k < std::min(n, list.size()); ++k)
        orders[static_cast<size_t>(list[k])] = {soBlock, -1, plan.BlockHex};
    }
  }

  // Modes below 3 turn Hunt and Regroup into Engage, and modes below 2 turn every order into
  // Engage. soNone slots stay empty.
  for (TShipOrder& x : orders) {
    if (x.Kind == soNone) continue;
    if ((P.FleetMode < 3 && (x.Kind == soHunt || x.Kind == soRegroup)) || P.FleetMode < 2)
      x = {soEngage, -1, none};
  }
}

TFleetPlan BuildFleetPlan(const TSimState& st, Byte side, const TAILevelProfile& P,
                          const TAIDist& dist) {
  TFleetPlan plan;
  BuildFleetPlanInto(st, side, P, dist, plan);
  return plan;
}

// Builds a one-line text summary of the plan, counting orders in enum order and omitting kinds
// with no ships.
std::string PlanText(const TFleetPlan& p) {
  if (!p.Valid || p.Mode <= 0) return "bez plánu";
  const char* tier = p.Tier == -1 ? "slabší" : (p.Tier == 1 ? "silnější" : "vyrovnaní");
  const char* goal = p.GoalMine ? "můj" : (p.GoalTheirs ? "soupeřův" : "zničit vše");
  std::string counts;
  for (int k = soEngage; k <= soRegroup; ++k) {
    const auto n = std::count_if(p.Orders.begin(), p.Orders.end(),
                                 [k](const TShipOrder& x) { return x.Kind == k; });
    if (n == 0) continue;
    if (!counts.empty()) counts += ", ";
    counts += Fmt("%s %d", OrderKindName(static_cast<TShipOrderKind>(k)), n);
  }
  return Fmt(
      "síla %.0f : %.0f (%.2f %s), cíl %s%s, nositel %d / soupeře %d, focus %d (%d lodí), "
      "blok [%d,%d], těžiště [%d,%d]; %s",
      p.Strength, p.EnemyStrength, p.Ratio, tier, goal, p.TimePressure ? " · tlak času" : "",
      p.Carrier, p.EnemyCarrier, p.FocusTarget, p.FocusCount, p.BlockHex.Q, p.BlockHex.R,
      p.Centroid.Q, p.Centroid.R, counts);
}

// Compares the decision fields and the orders, not Strength, EnemyStrength, BonusPct, the goal
// flags or the distance maps. Ratio is compared as an exact double.
bool SamePlan(const TFleetPlan& a, const TFleetPlan& b) {
  return a.Valid == b.Valid && a.Side == b.Side && a.Mode == b.Mode && a.Tier == b.Tier &&
         a.Ratio == b.Ratio && a.Carrier == b.Carrier && a.EnemyCarrier == b.EnemyCarrier &&
         a.FocusTarget == b.FocusTarget && a.FocusCount == b.FocusCount &&
         a.BlockHex == b.BlockHex && a.Centroid == b.Centroid && a.TimePressure == b.TimePressure &&
         a.Orders == b.Orders;
}

}  // namespace kel

/*
 * Plans the computer side's turn one action at a time. Each step rebuilds the distance maps and,
 * when enabled, a fleet plan, and builds a threat layer for each enemy from reach tables and a
 * precomputed arc table. It then scores every legal action of each unacted ship by applying it to
 * a scratch copy and adding combat, manoeuvre, posture, objective and plan terms plus noise, and
 * applies the best (sometimes the second best). PlanTurn repeats this until no action is found,
 * the time budget expires or 301 actions are taken. Scratch buffers are thread-local;
 * PlanTurnLocked serialises searches with one mutex.
 */
#include "ai/ai.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <random>

#include "ai/ai_util.h"
#include "rules/actions.h"
#include "rules/catalog.h"
#include "rules/format.h"
#include "rules/gunnery.h"
#include "rules/movement.h"
#include "rules/rounding.h"

namespace kel {

// When set, each chosen step and its five best candidates are appended here, and scoring fills
// LastScoreText; null turns all tracing off.
std::vector<std::string>* AITrace = nullptr;
// PlanTurn clears this. When the planner runs, it holds the plan text followed by one entry per
// live own ship.
std::string LastPlanText;
std::string LastScoreText;
// When false, levels with a fleet mode still get the all-zero plan.
bool AIFleetPlanner = true;
// When false, PlanTurn ignores the level's time budget, so its watch never expires.
bool AITimeBudget = true;

namespace {
std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace
// Every watch check and PlanTurn's timing read the clock through this pointer, so replacing it
// changes what the budget measures.
std::int64_t (*AIStopwatchMs)() = SteadyMs;

namespace {

// The turn's hard stop on the search's stopwatch. It is read before each enemy's threat
// layer and each ship's actions: on a crowded board one step alone can take a good part of
// the budget. A single step asked for from outside has no stop.
struct TStepWatch {
  static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
  // kNever means no stop: Check then never expires, as in PickBestAction and
  // BuildThreatLayersInto.
  std::int64_t StopAt = kNever;
  // Counts the candidate actions scored under this watch; PlanTurn reports it as the turn's
  // Scored.
  std::int64_t Scored = 0;
  bool Expired = false;

  bool Check() {
    // Once expired, it stays expired and the clock is not read again.
    if (!Expired && StopAt != kNever && AIStopwatchMs() > StopAt) Expired = true;
    return Expired;
  }
};

}  // namespace

// One process-wide mutex; PlanTurnLocked holds it for the whole turn search.
std::mutex& AISearchLock() {
  static std::mutex m;
  return m;
}

// ---------------------------------------------------------------------------------------
// Random numbers

namespace {
// Zero means unseeded: the next AIRandom seeds it from the wall clock.
std::uint32_t gRandom = 0;
}

// Saving this state and later restoring it with SetAIRandomState replays the same sequence of
// AIRandom results.
std::uint32_t AIRandomState() {
  return gRandom;
}
void SetAIRandomState(std::uint32_t s) {
  gRandom = s;
}

int AIRandom(int n) {
  if (gRandom == 0) {
    static std::mt19937 general(
        static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    const auto seed = std::uniform_int_distribution<std::uint32_t>(0, 2147483646)(general);
    // The seed is drawn from 0 to 2147483646, and 0 becomes 1 so that the state stays seeded.
    gRandom = seed == 0 ? 1 : seed;
  }
  // Linear congruential step modulo 2^32. The result takes bits 8 and up modulo n, so n = 6 gives
  // 0 to 5. The state advances even when n <= 0, which returns 0.
  gRandom = gRandom * 1664525u + 1013904223u;
  if (n <= 0) return 0;
  return static_cast<int>((gRandom >> 8) % static_cast<std::uint32_t>(n));
}

// Short names for the trace lines; any other kind prints as "?".
const char* ActionKindName(TActionKind k) {
  switch (k) {
    case akMove:
      return "plavba";
    case akRotate:
      return "otočení";
    case akAttack:
      return "salva";
    case akAbility:
      return "sudy";
    case akWait:
      return "čekat";
    default:
      return "?";
  }
}

// ---------------------------------------------------------------------------------------
// Threat

namespace {

// Arc efficiency of a shot at T from H with heading k, as the threat layers weigh it.
float ArcWeight(const THexCoord& h, int k, const THexCoord& t, bool canBow) {
  // The bow arc is tested before the fire zones; without bow guns a bow shot is worth nothing.
  // Zones 1, 3 and 5 weigh 0.55, 0.8 and 1.0, and any other zone weighs 0.
  if (InBowArc(h, k, t)) return canBow ? 0.4f : 0.0f;
  switch (FireZone(h, k, t)) {
    case 1:
      return 0.55f;
    case 3:
      return 0.8f;
    case 5:
      return 1.0f;
    default:
      return 0.0f;
  }
}

// The arcs of every target cell around a firing hex, by offset. Bearings between hex
// centres depend only on the row parity of the firing hex and the offset, so one table per
// parity serves the whole board (a test compares it with the direct calls on every cell).
constexpr int kArcTableRange = 8;
// Both values lie outside the zones 1, 3 and 5, so one byte per heading holds every case; a
// negative FireZone is stored as kStern.
constexpr Byte kBow = 0, kStern = 255;

// The offset from the firing hex to a target, its hex distance, and the zone of that target for
// each of the six headings.
struct TArcOffset {
  std::int8_t DQ, DR;
  std::int8_t Dist;
  std::array<Byte, 6> Zone;  // kBow, 1, 3, 5 or kStern per heading
};

struct TArcTable {
  // The fill loop goes through distances 1 to 8 in order, so each list is sorted; VisitFiringHex
  // stops at the first offset past its range.
  std::vector<TArcOffset> ByParity[2];  // sorted by distance
};

const TArcTable& ArcTable() {
  static const TArcTable t = [] {
    TArcTable a;
    for (int parity = 0; parity < 2; ++parity) {
      // The model firing hex sits at Q 9 and row 16 + parity, so its row parity is the table's
      // parity.
      const THexCoord h{kArcTableRange + 1, 2 * kArcTableRange + parity};
      for (int dist = 1; dist <= kArcTableRange; ++dist)
        for (int dr = -kArcTableRange; dr <= kArcTableRange; ++dr)
          for (int dq = -kArcTableRange - 1; dq <= kArcTableRange + 1; ++dq) {
            const THexCoord tgt{h.Q + dq, h.R + dr};
            if (h.Distance(tgt) != dist) continue;
            TArcOffset o{static_cast<std::int8_t>(dq),
                         static_cast<std::int8_t>(dr),
                         static_cast<std::int8_t>(dist),
                         {}};
            for (int k = 0; k < 6; ++k) {
              const int z = FireZone(h, k, tgt);
              o.Zone[static_cast<size_t>(k)] =
                  InBowArc(h, k, tgt) ? kBow : (z < 0 ? kStern : static_cast<Byte>(z));
            }
            a.ByParity[parity].push_back(o);
          }
    }
    return a;
  }();
  return t;
}

// Gives the same weights as ArcWeight, read from a stored zone; ArcTableMatchesBoard checks that
// the two agree.
float ZoneWeight(Byte zone, bool canBow) {
  switch (zone) {
    case kBow:
      return canBow ? 0.4f : 0.0f;
    case 1:
      return 0.55f;
    case 3:
      return 0.8f;
    case 5:
      return 1.0f;
    default:
      return 0.0f;
  }
}

// A state copy and a reach table that BuildLayers reuses for every enemy, thread-local, so that
// building layers does not reallocate them.
struct TThreatScratch {
  TSimState Clone;
  TReachTable Reach;
};

// One firing hex H of enemy E: every target cell in range gets its best shot from H.
void VisitFiringHex(TThreatLayer& layer, const THexCoord& H, Byte endFacing, bool turn, int minR,
                    int r, bool flat, bool canBow) {
  const int hi = HexIndex(H);
  auto offer = [&](TThreatCell& cell, int k, float w) {
    // Only a strictly heavier shot replaces a cell's entry, so on equal weight the earlier firing
    // hex or heading is kept.
    if (w > cell.Weight) cell = {hi, static_cast<Byte>(k), w};
  };
  // The table serves only on-board firing hexes with a range up to 8; anything else falls to the
  // scan of the whole board below.
  if (H.OnBoard() && r <= kArcTableRange) {
    for (const TArcOffset& o : ArcTable().ByParity[H.R & 1]) {
      // The offsets are sorted by distance, so nothing after the first one past range can be in
      // range.
      if (o.Dist > r) break;
      if (o.Dist < minR) continue;
      const THexCoord T{H.Q + o.DQ, H.R + o.DR};
      if (!T.OnBoard()) continue;
      TThreatCell& cell = layer.Cells[static_cast<size_t>(HexIndex(T))];
      for (int k = 0; k < 6; ++k) {
        // Without the AP to turn, only the heading the ship arrives with can fire.
        if (!turn && k != endFacing) continue;
        const float w = flat ? 1.0f : ZoneWeight(o.Zone[static_cast<size_t>(k)], canBow);
        offer(cell, k, w);
        // 1.0 is the highest weight, so no later heading can beat it.
        if (w >= 1.0f) break;
      }
    }
    return;
  }
  // A long-range gun or a ship off the board: the direct calls.
  for (int tc = 0; tc < CellCount; ++tc) {
    const THexCoord T = IndexToHex(tc);
    const int d = H.Distance(T);
    if (d < minR || d > r) continue;
    TThreatCell& cell = layer.Cells[static_cast<size_t>(tc)];
    for (int k = 0; k < 6; ++k) {
      if (!turn && k != endFacing) continue;
      const float w = flat ? 1.0f : ArcWeight(H, k, T, canBow);
      offer(cell, k, w);
      if (w >= 1.0f) break;
    }
  }
}

}  // namespace

// Visits every board cell, every offset that lands on the board, each heading and both bow
// settings. It stops false at the first mismatch; the exact float comparison holds because both
// functions return the same literals.
bool ArcTableMatchesBoard() {
  for (int hc = 0; hc < CellCount; ++hc) {
    const THexCoord H = IndexToHex(hc);
    for (const TArcOffset& o : ArcTable().ByParity[H.R & 1]) {
      const THexCoord T{H.Q + o.DQ, H.R + o.DR};
      if (!T.OnBoard()) continue;
      for (int k = 0; k < 6; ++k)
        for (bool bow : {false, true})
          if (ZoneWeight(o.Zone[static_cast<size_t>(k)], bow) != ArcWeight(H, k, T, bow))
            return false;
    }
  }
  return true;
}

namespace {

// The layers, given up half-built when the watch expires.
void BuildLayers(const TSimState& st, Byte side, bool useArcs, TThreatLayers& out,
                 TStepWatch& watch) {
  // Thread-local, so that each search thread rebuilds its clone per enemy without sharing it.
  static thread_local TThreatScratch scratch;
  size_t count = 0;
  for (size_t e = 0; e < st.Units.size(); ++e) {
    const TUnit& E = st.Units[e];
    if (!E.Alive || E.Owner == side) continue;
    // Checked before each enemy. On expiry it returns with the layers built so far, and
    // ChooseAction then gives up the step because watch.Expired is set.
    if (watch.Check()) return;
    const int r = EffectiveAttackRange(E);
    if (r < 1) continue;
    const int minR = std::max(1, GetUnitType(E.TypeId).MinAttackRange);
    const bool canBow = CanFireBow(E);
    // Type 3 is weighed flat, like every ship when arcs are off: each heading counts 1.0.
    const bool flat = !useArcs || E.TypeId == 3;
    scratch.Clone = st;
    TUnit& c = scratch.Clone.Units[e];
    // The copy gets full move points and is marked unacted, so the reach table covers the whole
    // turn this enemy could take, whatever it has spent now.
    c.Move = c.MaxMove;
    c.HasActedThisTurn = false;
    TReachTable& reach = scratch.Reach;
    BuildReachTable(scratch.Clone, static_cast<int>(e), reach);

    // out only grows here and is trimmed at the end, so repeated builds reuse the layers' storage.
    if (out.size() <= count) out.emplace_back();
    TThreatLayer& layer = out[count++];
    layer.EnemyIdx = static_cast<std::int32_t>(e);
    layer.Cells.fill(TThreatCell{});

    // At least one AP must be left to fire, two to turn first.
    auto visit = [&](const THexCoord& H, Byte endFacing, int cost) {
      // MaxMove 3 at a cell costing 2 can fire (3 >= 3) but not turn (3 < 4); a cell costing 3 is
      // skipped. long long keeps cost + 2 from overflowing.
      if (static_cast<long long>(E.MaxMove) < static_cast<long long>(cost) + 1) return;
      const bool turn = static_cast<long long>(E.MaxMove) >= static_cast<long long>(cost) + 2;
      VisitFiringHex(layer, H, endFacing, turn, minR, r, flat, canBow);
    };
    // With no start in the reach table, only the enemy's current hex and facing are tried, at cost
    // 0.
    if (reach.Start < 0) {
      visit(E.Pos, E.Facing, 0);
    } else {
      for (int k = 0; k < reach.OrderLen; ++k) {
        const int cell = reach.Order[static_cast<size_t>(k)];
        // Only the cells that the reach table lists as reached become firing hexes.
        if (!reach.Listed(cell)) continue;
        visit(IndexToHex(cell), reach.Facing[static_cast<size_t>(cell)],
              reach.Cost[static_cast<size_t>(cell)]);
      }
    }
  }
  // Drops layers left over from an earlier, larger build.
  out.resize(count);
}

}  // namespace

void BuildThreatLayersInto(const TSimState& st, Byte side, bool useArcs, TThreatLayers& out) {
  TStepWatch unlimited;
  BuildLayers(st, side, useArcs, out, unlimited);
}

TThreatLayers BuildThreatLayers(const TSimState& st, Byte side, bool useArcs) {
  TThreatLayers out;
  BuildThreatLayersInto(st, side, useArcs, out);
  return out;
}

namespace {

// ComputeDamage of each layer's shot at one ship, remembered per cell while the scoring
// looks at one ship's actions: the shot only depends on the enemy's guns, the target
// ship's upgrades and the terrain of the cell, none of which an action of that ship changes.
struct TDamageCache {
  // Indexed by layer * CellCount + cell; ChooseAction resets it for each ship, because a cached
  // shot is valid only for that one ship.
  std::vector<std::int32_t> Dmg;  // layer * CellCount + cell, -1 not yet known
  void Reset(size_t layers) { Dmg.assign(layers * static_cast<size_t>(CellCount), -1); }
};

// Each live enemy whose layer reaches the ship's cell adds ComputeDamage from its best firing hex
// and facing there. A ship off the board or a bad index gives 0.
int ThreatAtWith(const TSimState& Q, const TThreatLayers& layers, int u, bool fullSum,
                 TDamageCache* cache) {
  if (u < 0 || u >= static_cast<int>(Q.Units.size())) return 0;
  const THexCoord pos = Q.Units[static_cast<size_t>(u)].Pos;
  if (!pos.OnBoard()) return 0;
  const int c = HexIndex(pos);
  long long sum = 0, max = 0;
  for (size_t l = 0; l < layers.size(); ++l) {
    const TThreatLayer& layer = layers[l];
    const int e = layer.EnemyIdx;
    if (e < 0 || e >= static_cast<int>(Q.Units.size()) || !Q.Units[static_cast<size_t>(e)].Alive)
      continue;
    const TThreatCell& cell = layer.Cells[static_cast<size_t>(c)];
    if (cell.FromHex < 0) continue;
    int dmg;
    std::int32_t* slot =
        cache ? &cache->Dmg[l * static_cast<size_t>(CellCount) + static_cast<size_t>(c)] : nullptr;
    if (slot && *slot >= 0) {
      dmg = *slot;
    } else {
      dmg = ComputeDamage(Q, e, u, IndexToHex(cell.FromHex), cell.Facing);
      if (slot) *slot = dmg;
    }
    sum += dmg;
    max = std::max<long long>(max, dmg);
  }
  // Damages 6, 4 and 2 give a sum of 12 with fullSum, and otherwise 6 + (12 - 6) / 2 = 9: the
  // largest shot plus half the rest, truncated.
  return static_cast<int>(fullSum ? sum : max + (sum - max) / 2);
}

}  // namespace

int ThreatAt(const TSimState& Q, const TThreatLayers& layers, int u, bool fullSum) {
  return ThreatAtWith(Q, layers, u, fullSum, nullptr);
}

// Ignores arcs and movement. Each enemy whose base range reaches the hex adds damage times skill /
// 100, rounded half to even and at least 1; damage 5 at skill 50 gives 2.5, which rounds to 2.
int CrudeThreatAt(const TSimState& st, const THexCoord& hex, Byte side) {
  int sum = 0;
  for (const TUnit& e : st.Units) {
    if (!e.Alive || e.Owner == side) continue;
    if (GetUnitType(e.TypeId).AttackRange < e.Pos.Distance(hex)) continue;
    sum += std::max(1, RoundHalfEven(static_cast<double>(e.Damage) * e.Skill / 100.0));
  }
  return sum;
}

int TerrainDefenseAt(const TSimState& st, const THexCoord& hex) {
  // A hex off the board uses the defence bonus of terrain 3.
  if (!hex.OnBoard()) return GetTerrainType(3).DefenseBonus;
  return GetTerrainType(st.Terrain[static_cast<size_t>(HexIndex(hex))]).DefenseBonus;
}

// ---------------------------------------------------------------------------------------
// Scoring

namespace {

// Buffers the scoring reuses between candidates, so that a step allocates nothing once
// they have grown to the board's size.
struct TScoreScratch {
  // Q holds the state after the candidate action, Sunk is Q with the focus target sunk, Om is an
  // enemy distance map rebuilt when needed, and Targets collects the targets in arc.
  TSimState Q;
  TSimState Sunk;
  TDistMap Om;
  std::vector<int> Targets;
  TDamageCache Cache;
};

bool IsOwnLive(const TUnit& k, Byte side) {
  return k.Alive && k.Owner == side;
}

// Applies A to x.Q and adds the terms group by group; the subtotals g1 to g5 exist only for the
// trace text. A bad unit index scores -1e18, the same as kNoScore.
double ScoreWith(const TSimState& S, const TGameAction& A, const TAILevelProfile& P,
                 const TThreatLayers& layers, const TAIDist& dist, const TFleetPlan& plan,
                 TScoreScratch& x, TDamageCache* cache) {
  const int u = A.UnitIndex;
  const int n = static_cast<int>(S.Units.size());
  if (u < 0 || u >= n) return -1e18;
  const auto us = static_cast<size_t>(u);
  const TUnit& su = S.Units[us];
  const Byte side = su.Owner;
  const TObjective& obj = S.Objective;

  ApplyActionTo(S, A, x.Q);
  const TSimState& Q = x.Q;
  const TUnit& uq = Q.Units[us];
  const THexCoord D = uq.Pos;
  const THexCoord old = su.Pos;

  // 1. Plan use.
  const bool crippledBefore =
      P.RetreatHPPct > 0 && su.MaxHP > 0 &&
      static_cast<long long>(su.HP) * 100 <= static_cast<long long>(su.MaxHP) * P.RetreatHPPct;
  const bool followPlan = plan.Valid && plan.Mode > 0 && plan.Side == side &&
                          u < static_cast<int>(plan.Orders.size()) && !crippledBefore;
  const TShipOrder order = followPlan ? plan.Orders[us] : TShipOrder{};
  // BonusPct 50 gives g = 1.5, the plan's multiplier on every order-driven term.
  const double g = followPlan ? 1.0 + static_cast<double>(plan.BonusPct) / 100.0 : 1.0;

  // 2.-3. Weights, switched by the order.
  double wObj = P.WeightObjective, wSafe = P.WeightSelfSafety, wAppr = P.ApproachWeight,
         wRange = P.IdealRangeBonus;
  int killRisk = P.KillRiskWeight;
  switch (order.Kind) {
    case soEngage:
      if (u == plan.Carrier && plan.GoalMine && plan.Tier >= 0) wObj *= 2 * g;
      break;
    case soEscort: {
      wObj *= 0.3;
      // OMap is built for the active side only. An escort keeps its approach and range terms just
      // when the escorted ship is within 3 of an enemy on that map.
      const bool threatened =
          side == S.ActivePlayer && dist.OMap.size() == static_cast<size_t>(CellCount) &&
          order.TargetUnit >= 0 && order.TargetUnit < n &&
          MapDist(dist.OMap, S.Units[static_cast<size_t>(order.TargetUnit)].Pos) < 4;
      if (!threatened) wAppr = wRange = 0;
      break;
    }
    case soRun:
      // A guarded carrier on the run weighs the objective by 1.5g and triples its safety weight;
      // any other runner weighs the objective by 3g.
      if (u == plan.Carrier && u == obj.GuardedUnitIdx) {
        wObj *= 1.5 * g;
        wSafe *= 3;
      } else {
        wObj *= 3 * g;
      }
      wAppr = wRange = 0;
      break;
    case soRegroup:
      wSafe *= 1.5 * g;
      wAppr = wRange = 0;
      break;
    default:
      break;
  }

  // 4. Deadline of a destroy-all objective with a round limit.
  if (P.FleetMode > 2 && obj.Kind == vkDestroyAll && obj.TurnLimit > 0 && obj.Side == side &&
      static_cast<long long>(obj.TurnLimit) * 2 < static_cast<long long>(S.TurnNumber) * 3) {
    // Limit 10 at turn 8: 20 < 24, so v = (24 - 20) / 10 = 0.4, kill risk becomes 0.6 of itself
    // and safety 0.72. v reaches 1 at turn 10.
    const double v = std::min(1.0, static_cast<double>(S.TurnNumber * 3 - obj.TurnLimit * 2) /
                                       static_cast<double>(obj.TurnLimit));
    killRisk = RoundHalfEven(static_cast<double>(killRisk) * (1.0 - v));
    wSafe *= 1.0 - 0.7 * v;
  }

  // 5. Counts.
  int ownCount = 0, kills = 0;
  long long ownHP = 0, enemyHP = 0, enemyHPAfter = 0;
  // Own ships are counted as they stood before the action; enemy HP is summed both before and
  // after, and each enemy alive before but not after is a kill.
  for (int i = 0; i < n; ++i) {
    const TUnit& a = S.Units[static_cast<size_t>(i)];
    const TUnit& b = Q.Units[static_cast<size_t>(i)];
    if (a.Owner == side) {
      if (a.Alive) {
        ++ownCount;
        ownHP += a.HP;
      }
      continue;
    }
    if (a.Alive) enemyHP += a.HP;
    if (b.Alive) enemyHPAfter += b.HP;
    if (a.Alive && !b.Alive) ++kills;
  }
  // Clamped at 0, so an enemy that gains HP does not make dealt negative.
  const long long dealt = std::max(0LL, enemyHP - enemyHPAfter);

  // 6.-7. Range facts.
  const bool arcsMode = P.ThreatMode > 1;
  const int range = EffectiveAttackRange(uq);
  const bool noGuns = range < 1;
  int nearest = 999;
  // nearest stays 999 outside arcs mode or when the ship sank, so the range match at 1181 cannot
  // hold.
  if (uq.Alive && arcsMode)
    for (const TUnit& e : Q.Units)
      if (e.Alive && e.Owner != side) nearest = std::min(nearest, D.Distance(e.Pos));
  bool canFireHere = false;
  const bool still = A.Kind == akMove || A.Kind == akRotate || A.Kind == akWait;
  // Only for actions that keep the ship from firing now: moves, turns and waits that dealt nothing
  // look for targets in arc from the new hex and facing.
  if (dealt == 0 && uq.Alive && still) {
    TargetsInArcInto(Q, u, D, uq.Facing, x.Targets);
    canFireHere = !x.Targets.empty();
  }

  // 8. Objective distances.
  const bool placeGoal = obj.Kind == vkReachHex || obj.Kind == vkHoldHex;
  const int tOld = placeGoal ? MapDist(dist.TMap, old) : 0;
  const int tNew = placeGoal ? MapDist(dist.TMap, D) : 0;

  // 9.-10. Threat on the new hex, relieved when the fleet will sink the focus target anyway.
  int threat = P.ThreatMode > 0 ? ThreatAtWith(Q, layers, u, P.ThreatFullSum, cache)
                                : CrudeThreatAt(Q, D, side);
  const int focus = plan.FocusTarget;
  // When this attack hits the plan's focus target, the own unacted ships whose range plus move
  // reaches it add damage times skill / 100. Two ships of damage 10 at skill 80 give 16, which
  // sinks a focus left at 15 HP, so threat is recomputed with the focus gone.
  if (followPlan && plan.Mode > 2 && A.Kind == akAttack && P.ThreatMode > 0 && focus >= 0 &&
      focus < n && plan.FocusCount > 1 && Q.Units[static_cast<size_t>(focus)].Alive &&
      S.Units[static_cast<size_t>(focus)].Pos == A.AttackTarget) {
    const TUnit& ft = S.Units[static_cast<size_t>(focus)];
    long long finish = 0;
    for (int i = 0; i < n; ++i) {
      const TUnit& k = S.Units[static_cast<size_t>(i)];
      if (i == u || !IsOwnLive(k, side) || k.HasActedThisTurn) continue;
      const int r = EffectiveAttackRange(k);
      if (r < 1 || static_cast<long long>(r) + k.Move < k.Pos.Distance(ft.Pos)) continue;
      finish += static_cast<long long>(k.Damage) * k.Skill / 100;
    }
    if (finish >= Q.Units[static_cast<size_t>(focus)].HP) {
      x.Sunk = Q;
      x.Sunk.Units[static_cast<size_t>(focus)].Alive = false;
      threat = ThreatAtWith(x.Sunk, layers, u, P.ThreatFullSum, cache);
    }
  }

  // 11.-14.
  const bool crippledNow =
      P.RetreatHPPct >= 1 && uq.MaxHP >= 1 &&
      static_cast<long long>(uq.HP) * 100 <= static_cast<long long>(uq.MaxHP) * P.RetreatHPPct;
  double tF = 1, aF = 1, oF = 1;
  switch (P.Stance) {
    case asAggressive:
      tF = 0.6;
      aF = 1.4;
      break;
    case asDefensive:
      tF = 1.5;
      aF = 0.8;
      break;
    case asObjective:
      oF = 1.6;
      break;
    default:
      break;
  }
  double fear = tF;
  // A crippled ship fears twice as much, unless fleet mode 3 or higher is attacking with damage
  // dealt.
  if (crippledNow && !(P.FleetMode >= 3 && A.Kind == akAttack && dealt >= 1)) fear *= 2;
  // Own HP at least 1.3 times the enemy's (130 against 100 gives 1300 >= 1300) lowers fear to 0.6
  // of itself.
  if (enemyHP > 0 && ownHP * 10 >= enemyHP * 13) fear *= 0.6;
  // Turn 1 gives 1.075, and from turn 20 on it stays at 2.5.
  const double urgency = 1 + std::min(S.TurnNumber, 20) * 0.075;
  const int target = A.Kind == akAttack ? UnitIndexAt(S, A.AttackTarget) : -1;

  double score = 0;

  // Group 1, combat.
  score += kills * P.WeightKill * aF + static_cast<double>(dealt) * P.WeightDamage * aF;
  score += TerrainDefenseAt(Q, D) * P.WeightPosition;
  {
    int t = threat;
    // In arcs mode, an attack by a ship that survives the threat counts the damage dealt off it:
    // threat 10 with 4 dealt is charged as 6.
    if (arcsMode && t > 0 && t < uq.HP && A.Kind == akAttack && dealt > 0)
      t = static_cast<int>(std::max(0LL, t - dealt));
    score -= t * wSafe * fear;
  }
  // Applies when the threat could sink the ship. Threat mode 2 or higher waives it for an attack
  // that sinks something, or when the ship is at a quarter of its HP or less.
  if (killRisk > 0 && uq.Alive && threat >= uq.HP &&
      !(P.ThreatMode >= 2 && A.Kind == akAttack &&
        (kills > 0 || static_cast<long long>(uq.HP) * 4 <= uq.MaxHP)))
    score -= killRisk * fear;
  // Damage to a hurt target counts extra: a target at 25 of 100 HP adds 0.75 times the damage
  // term.
  if (P.FocusFire && dealt > 0 && A.Kind == akAttack && target >= 0 &&
      S.Units[static_cast<size_t>(target)].MaxHP > 0) {
    const TUnit& tu = S.Units[static_cast<size_t>(target)];
    score += static_cast<double>(dealt) * P.WeightDamage * aF *
             (1 - static_cast<double>(tu.HP) / static_cast<double>(tu.MaxHP));
  }
  const double g1 = score;

  // Group 2, manoeuvre.
  const TDistMap* om = &dist.OMap;
  // The shared OMap is built for the active side, so another side needs its own map of enemy
  // distances.
  if (side != S.ActivePlayer) {
    EnemyDistanceMapInto(S, side, x.Om);
    om = &x.Om;
  }
  const int oOld = MapDist(*om, old);
  // After a kill, distances come from the state without the sunk ship; oOld was already read from
  // the earlier map.
  if (kills > 0) {
    EnemyDistanceMapInto(Q, side, x.Om);
    om = &x.Om;
  }
  const int oNew = MapDist(*om, D);
  if (oOld > 0) {
    // A crippled ship that dealt nothing gains for moving away from enemies; any other such ship
    // gains for closing in.
    if (dealt == 0 && crippledNow) {
      score += (oNew - oOld) * wAppr;
    } else if (dealt == 0) {
      score += (oOld - oNew) * wAppr * aF * urgency;
      if (arcsMode) {
        // Rewards standing exactly at gun range from the nearest enemy with AP left: 1 if it can
        // fire from here, otherwise 2, and waiting always counts. With 3 or 4 AP left it earns
        // half as much again.
        if (!noGuns && range == nearest && (A.Kind == akWait || uq.Move >= (canFireHere ? 1 : 2))) {
          score += wRange * aF * urgency;
          if (uq.Move >= (canFireHere ? 3 : 4)) score += wRange * 0.5 * aF * urgency;
        }
      } else if (oNew > 0 && oNew <= 2) {
        score += wRange * aF * urgency;
      }
    } else if (oNew <= 2) {
      // A flat 15 when the ship dealt damage and ends within 2 of an enemy.
      score += 15;
    }
  }
  const double g2 = score;

  // Group 3, posture.
  bool facing = false;
  if (P.FacingBonus >= 1 && dealt == 0 && uq.Alive && still && canFireHere) {
    facing = true;
    // In arcs mode the bonus also needs AP left to fire, or a wait.
    if (!arcsMode || uq.Move >= 1 || A.Kind == akWait) score += P.FacingBonus;
  }
  // The penalty exceeds the noise's largest swing of RandomFactor by 10.
  if (A.Kind == akRotate && !facing) score -= P.RandomFactor + 10;
  // Each AP of movement costs 3 unless the move dealt damage.
  if (A.Kind == akMove && dealt == 0) score -= A.Cost * 3;
  // A move that leaves an armed ship in range with no AP and no salvo yet this turn gives up that
  // salvo, charged as its damage.
  if (arcsMode && A.Kind == akMove && dealt == 0 && uq.Alive && !noGuns && range >= nearest &&
      uq.Move < 1 && su.SalvosThisTurn == 0)
    score -= uq.Damage * P.WeightDamage * aF;
  const double g3 = score;

  // Group 4, objective.
  const int carrier = obj.GuardedUnitIdx;
  const bool hasCarrier = obj.Kind == vkReachHex && carrier >= 0 && carrier < n &&
                          S.Units[static_cast<size_t>(carrier)].Alive &&
                          S.Units[static_cast<size_t>(carrier)].Owner == obj.Side;
  // Enemies of the carrier's side gain for closing on it along GMap, 1.5 times the damage term for
  // hurting it, and three kills' weight for sinking it.
  if (hasCarrier && side != obj.Side) {
    const TDistMap& gm = dist.GMap;
    score += (MapDist(gm, old) - MapDist(gm, D)) * 15 * oF * urgency;
    const int hpS = S.Units[static_cast<size_t>(carrier)].HP;
    const int hpQ = Q.Units[static_cast<size_t>(carrier)].HP;
    // A negative HP after the action counts all of the HP it had before as hurt.
    const int hurt = hpQ < 0 ? hpS : hpS - hpQ;
    if (hurt > 0) score += hurt * P.WeightDamage * aF * 1.5;
    if (!Q.Units[static_cast<size_t>(carrier)].Alive) score += P.WeightKill * aF * 3;
  } else if (obj.Kind == vkReachHex && side != obj.Side) {
    score += (tOld - tNew) * 15 * oF * urgency;
  }
  if (hasCarrier && side == obj.Side) {
    const TDistMap& gm = dist.GMap;
    // A guarded unit that is also an unarmed runner under the plan drops its objective weight
    // while threatened, and pays 3 escort weights times g for each hex it stands nearer the enemy
    // than its closest own ship: 5 against 3 costs 2 × 3.
    if (u == carrier) {
      const bool unarmedRun = followPlan && order.Kind == soRun && !plan.TimePressure &&
                              S.Units[static_cast<size_t>(carrier)].Damage == 0;
      if (unarmedRun && threat > 0) wObj = 0;
      if (unarmedRun && ownCount > 1 && om->size() == static_cast<size_t>(CellCount)) {
        int e = 999;
        bool any = false;
        for (int i = 0; i < n; ++i) {
          const TUnit& k = Q.Units[static_cast<size_t>(i)];
          if (i == u || !IsOwnLive(k, side)) continue;
          any = true;
          e = std::min(e, MapDist(*om, k.Pos));
        }
        const int here = MapDist(*om, D);
        if (any && here < e) score -= P.WeightEscort * g * 3 * (e - here);
      }
      score += (tOld - tNew) * wObj * oF * urgency * 1.5;
      // Reaching the target hex outweighs every other term.
      if (D == obj.TargetHex) score += 10000;
    } else {
      const int gOld = MapDist(gm, old);
      if (gOld > 2) score += (gOld - MapDist(gm, D)) * wObj * 0.5 * oF;
      // The other ships are charged for occupying the carrier's target hex.
      if (D == obj.TargetHex) score -= P.WeightObjective * 20;
    }
  } else if (!hasCarrier && side == obj.Side && placeGoal) {
    // Holding a hex while enemies live, under a plan without time pressure, keeps only 0.2 of the
    // objective weight.
    if (followPlan && obj.Kind == vkHoldHex && enemyHP > 0 && !plan.TimePressure) wObj *= 0.2;
    score += (tOld - tNew) * wObj * oF * urgency;
  }
  const double g4 = score;

  // Group 5, fleet plan.
  if (followPlan) {
    if (A.Kind == akAttack && target >= 0 && target == plan.FocusTarget)
      score += P.WeightFocus * g * aF;
    if (order.Kind == soEscort && order.TargetUnit >= 0 && order.TargetUnit < n &&
        order.TargetUnit != u && plan.EscortMap.size() == static_cast<size_t>(CellCount)) {
      const int eOld = MapDist(plan.EscortMap, old), eNew = MapDist(plan.EscortMap, D);
      if (eOld > 2) score += (eOld - eNew) * P.WeightEscort * g * 2;
      // Beyond 2 hexes from the escorted ship, each extra hex costs one weight and doubles from 4
      // on: 3 costs 1, and 5 costs 3 × 2 = 6.
      if (eNew > 2 && dealt == 0) score -= P.WeightEscort * g * (eNew - 2) * (eNew < 4 ? 1 : 2);
      // A bonus for standing nearer to the enemy than the escorted ship does.
      if (side == S.ActivePlayer && dist.OMap.size() == static_cast<size_t>(CellCount) &&
          MapDist(dist.OMap, D) <
              MapDist(dist.OMap, S.Units[static_cast<size_t>(order.TargetUnit)].Pos))
        score += P.WeightEscort * g;
    }
    if (order.Kind == soHunt && order.TargetUnit >= 0 &&
        plan.HuntMap.size() == static_cast<size_t>(CellCount)) {
      score += (MapDist(plan.HuntMap, old) - MapDist(plan.HuntMap, D)) * wObj * 0.5 * g;
      if (A.Kind == akAttack && target == order.TargetUnit) score += P.WeightFocus * g;
    }
    if (order.Kind == soBlock && order.TargetHex.Q >= 0 &&
        plan.BlockMap.size() == static_cast<size_t>(CellCount)) {
      score += (MapDist(plan.BlockMap, old) - MapDist(plan.BlockMap, D)) * wObj * 0.5 * g;
      if (MapDist(plan.BlockMap, D) <= 1) score += wObj * 0.5 * g;
    }
    // Regrouping uses plain hex distance, since it has no map of its own.
    if (order.Kind == soRegroup && order.TargetHex.Q >= 0)
      score += (old.Distance(order.TargetHex) - D.Distance(order.TargetHex)) * P.ApproachWeight * g;
    if (A.Kind == akRotate && !facing) score -= P.IdealRangeBonus * g;
    const bool sails = A.Kind == akMove || A.Kind == akAttack;
    // An engaging carrier that moves wants at least half of the other own ships within 2: with 5
    // own ships, need = 2, and each ship short costs 2 escort weights times g.
    if (plan.Mode > 2 && order.Kind == soEngage && u == plan.Carrier && plan.GoalMine &&
        ownCount > 2 && sails && !(D == old)) {
      int near = 0;
      for (int i = 0; i < n; ++i) {
        const TUnit& k = Q.Units[static_cast<size_t>(i)];
        if (i != u && IsOwnLive(k, side) && k.Pos.Distance(D) <= 2) ++near;
      }
      const int need = (ownCount - 1) / 2;
      if (near < need) score -= P.WeightEscort * g * 2 * (need - near);
    }
    // A running carrier that ends a move with no own ship within 2 pays 3 escort weights times g.
    if (order.Kind == soRun && u == plan.Carrier && u == obj.GuardedUnitIdx && ownCount > 1 &&
        A.Kind == akMove) {
      bool company = false;
      for (int i = 0; i < n && !company; ++i) {
        const TUnit& k = Q.Units[static_cast<size_t>(i)];
        company = i != u && IsOwnLive(k, side) && k.Pos.Distance(D) <= 2;
      }
      if (!company) score -= P.WeightEscort * g * 3;
    }
    if (plan.Mode > 2 && order.Kind != soRun && threat > 0 && ownCount > 1 && sails) {
      int support = 0;
      for (int i = 0; i < n; ++i) {
        const TUnit& k = Q.Units[static_cast<size_t>(i)];
        if (i == u || !IsOwnLive(k, side)) continue;
        // Ships that have acted count within 2 of the new hex; the others count within their move
        // plus 2.
        const long long reach = k.HasActedThisTurn ? 2 : static_cast<long long>(k.Move) + 2;
        if (reach >= k.Pos.Distance(D)) ++support;
      }
      // Each supporting ship gives back part of the threat penalty: 1 gives back 0.3, and 3 or
      // more give back 0.7. No support doubles down with a further threat charge times g.
      if (support > 0)
        score += threat * wSafe * fear * std::min(0.7, 0.1 + 0.2 * support);
      else
        score -= threat * wSafe * g;
    }
  }
  const double g5 = score;

  // Noise.
  if (P.RandomFactor > 0) score += AIRandom(2 * P.RandomFactor + 1) - P.RandomFactor;

  if (AITrace)
    LastScoreText = Fmt("boj %.0f · man %.0f · post %.0f · cíl %.0f · plán %.0f · hrozba %d", g1,
                        g2 - g1, g3 - g2, g4 - g3, g5 - g4, threat);
  return score;
}

}  // namespace

// Uses its own thread-local scratch and no damage cache, so it can be called outside a search.
double ScoreAction(const TSimState& S, const TGameAction& A, const TAILevelProfile& P,
                   const TThreatLayers& layers, const TAIDist& dist, const TFleetPlan& plan) {
  static thread_local TScoreScratch scratch;
  return ScoreWith(S, A, P, layers, dist, plan, scratch, nullptr);
}

// ---------------------------------------------------------------------------------------
// Turn search

namespace {

// Marks "nothing scored yet"; the second best is used only when it rose above -1e17.
constexpr double kNoScore = -1e18;

// Everything one search thread reuses from step to step.
struct TSearchScratch {
  TAIDist Dist;
  TFleetPlan Plan;
  TThreatLayers Layers;
  TScoreScratch Score;
  std::vector<TGameAction> Actions;
};

// One per thread, shared by PlanTurn, PlanStep and PickBestAction.
TSearchScratch& Scratch() {
  static thread_local TSearchScratch s;
  return s;
}

std::string TypeAbbrev(const TUnit& u) {
  return Utf8Prefix(UnitTypeName(GetUnitType(u.TypeId)), 3);
}

struct TTraceLine {
  double Score;
  std::string Text;
};

// The five best lines of a step, best first; a new line goes after equal or higher ones.
void KeepTraceLine(std::vector<TTraceLine>& kept, double score, std::string text) {
  // Kept scores 9, 7 and 7 with a new 7 insert it at position 3, after the equal ones.
  size_t at = 0;
  while (at < kept.size() && kept[at].Score >= score) ++at;
  if (at >= 5) return;
  kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(at), TTraceLine{score, std::move(text)});
  if (kept.size() > 5) kept.pop_back();
}

std::string CandidateLine(const TSimState& S, const TGameAction& a, double score) {
  const TUnit& s = S.Units[static_cast<size_t>(a.UnitIndex)];
  const std::string at = (a.Kind == akAttack || a.Kind == akAbility)
                             ? Fmt(" na [%d,%d]", a.AttackTarget.Q, a.AttackTarget.R)
                             : std::string();
  return Fmt("%d %s[%d,%d] %s→[%d,%d]%s %.0f = %s", a.UnitIndex, TypeAbbrev(s), s.Pos.Q, s.Pos.R,
             ActionKindName(a.Kind), a.MoveTo.Q, a.MoveTo.R, at, score, LastScoreText);
}

// The best action without applying it; false when no ship of the active side may act.
// When the watch expires on the way, the best of the ships scored so far is chosen.
bool ChooseAction(const TSimState& S, const TAILevelProfile& P, const TFleetPlan& plan,
                  const TAIDist& dist, TSearchScratch& x, TStepWatch& watch, TGameAction& chosen) {
  const Byte side = S.ActivePlayer;
  if (watch.Check()) return false;
  if (P.ThreatMode > 0)
    BuildLayers(S, side, P.ThreatMode > 1, x.Layers, watch);
  else
    x.Layers.clear();
  if (watch.Expired) return false;
  // When the guarded unit is the plan's carrier, it is scored alone first, and the other ships are
  // scored only if it had no candidate at all.
  int carrierFirst = -1;
  if (plan.Valid && plan.Mode > 0 && plan.Side == side && S.Objective.GuardedUnitIdx >= 0 &&
      S.Objective.GuardedUnitIdx == plan.Carrier)
    carrierFirst = plan.Carrier;

  double best = kNoScore, second = kNoScore;
  TGameAction bestA, secondA;
  bool any = false;
  std::vector<TTraceLine> kept;
  auto pass = [&](bool onlyCarrier, bool skipCarrier) {
    for (size_t i = 0; i < S.Units.size(); ++i) {
      const TUnit& s = S.Units[i];
      if (!s.Alive || s.Owner != side || s.HasActedThisTurn) continue;
      const int idx = static_cast<int>(i);
      if (onlyCarrier && idx != carrierFirst) continue;
      if (skipCarrier && idx == carrierFirst) continue;
      if (watch.Check()) return;
      x.Actions = LegalActions(S, idx);
      // The cache is valid only for one ship's actions, so it is reset before each ship.
      x.Score.Cache.Reset(x.Layers.size());
      for (const TGameAction& a : x.Actions) {
        // A move to its own hex changes nothing and is never scored.
        if (a.Kind == akMove && a.MoveTo == s.Pos) continue;
        const double sc = ScoreWith(S, a, P, x.Layers, dist, plan, x.Score, &x.Score.Cache);
        ++watch.Scored;
        any = true;
        if (AITrace) KeepTraceLine(kept, sc, CandidateLine(S, a, sc));
        // Only a strictly higher score replaces the best, so among equal scores the first scored
        // action wins.
        if (sc > best) {
          second = best;
          secondA = bestA;
          best = sc;
          bestA = a;
        } else if (sc > second) {
          second = sc;
          secondA = a;
        }
      }
    }
  };
  if (carrierFirst >= 0) {
    pass(true, false);
    if (!any && !watch.Expired) pass(false, true);
  } else {
    pass(false, false);
  }
  if (!any) return false;
  chosen = bestA;
  // r runs from 0 to 99, so a probability of 20 takes the second best in about 20 of 100 steps,
  // and only when one was scored.
  if (P.PickWorseProbability > 0) {
    const int r = AIRandom(100);
    if (r < P.PickWorseProbability && second > -1e17) chosen = secondA;
  }
  if (AITrace) {
    AITrace->push_back(Fmt("T%d %s krok: vybráno %d %s→[%d,%d]", S.TurnNumber,
                           side == 1 ? "Král" : "Pir", chosen.UnitIndex,
                           ActionKindName(chosen.Kind), chosen.MoveTo.Q, chosen.MoveTo.R));
    for (const TTraceLine& l : kept) AITrace->push_back("  " + l.Text);
  }
  return true;
}

// The distance maps are rebuilt each step; a planless level clears its plan only when it is not
// already zero.
void StepPlan(const TSimState& S, const TAILevelProfile& P, TSearchScratch& x) {
  BuildAIDistInto(S, S.ActivePlayer, x.Dist);
  if (P.FleetMode > 0 && AIFleetPlanner) {
    BuildFleetPlanInto(S, S.ActivePlayer, P, x.Dist, x.Plan);
  } else {
    // The all-zero plan; made once, so that the steps of a planless level allocate nothing.
    if (x.Plan.Valid || !x.Plan.Orders.empty()) x.Plan = TFleetPlan{};
  }
}

}  // namespace

// Runs without a time limit and returns the applied state with the action; Found stays false when
// no ship may act.
TAIStep PickBestAction(const TSimState& S, const TAILevelProfile& P, const TFleetPlan& plan,
                       const TAIDist& dist) {
  TAIStep r;
  TSearchScratch& x = Scratch();
  TStepWatch unlimited;
  if (!ChooseAction(S, P, plan, dist, x, unlimited, r.Action)) return r;
  r.Found = true;
  r.State = ApplyAction(S, r.Action);
  return r;
}

TAIStep PlanStep(const TSimState& S, const TAILevelProfile& P) {
  TSearchScratch& x = Scratch();
  StepPlan(S, P, x);
  return PickBestAction(S, P, x.Plan, x.Dist);
}

// The profile is copied because ThreatMode may be lowered partway through the turn.
TAITurn PlanTurn(const TSimState& AState, const TAILevelProfile& AProfile) {
  TAITurn turn;
  turn.State = AState;
  TAILevelProfile P = AProfile;
  LastPlanText.clear();
  TSearchScratch& x = Scratch();
  const Byte side = turn.State.ActivePlayer;
  if (P.FleetMode > 0 && AIFleetPlanner) {
    BuildAIDistInto(turn.State, side, x.Dist);
    BuildFleetPlanInto(turn.State, side, P, x.Dist, x.Plan);
    LastPlanText = PlanText(x.Plan);
    for (size_t i = 0; i < turn.State.Units.size(); ++i) {
      const TUnit& u = turn.State.Units[i];
      if (!u.Alive || u.Owner != side) continue;
      LastPlanText += Fmt(" · %d %s[%d,%d] %d", i, TypeAbbrev(u), u.Pos.Q, u.Pos.R, u.HP);
      if (i < x.Plan.Orders.size() && x.Plan.Orders[i].Kind != soNone)
        LastPlanText += " " + Utf8Prefix(OrderKindName(x.Plan.Orders[i].Kind), 3);
    }
  }
  const std::int64_t start = AIStopwatchMs();
  const bool budget = AITimeBudget && P.TimeBudgetMs > 0;
  // The last quarter of the budget is played with the cheaper threat layers.
  const std::int64_t cheapAfter = P.TimeBudgetMs - P.TimeBudgetMs / 4;
  TStepWatch watch;
  if (budget) watch.StopAt = start + P.TimeBudgetMs;
  TSimState next;
  for (int count = 0;;) {
    StepPlan(turn.State, P, x);
    TGameAction a;
    if (!ChooseAction(turn.State, P, x.Plan, x.Dist, x, watch, a)) break;
    turn.Actions.push_back(a);
    ApplyActionTo(turn.State, a, next);
    std::swap(turn.State, next);
    // The action taken when the watch expires is kept. The count caps a turn at 301 actions.
    if (watch.Expired || ++count > 300) break;
    if (budget && P.ThreatMode > 1) {
      if (AIStopwatchMs() - start > cheapAfter) P.ThreatMode = 1;
    }
  }
  turn.ElapsedMs = AIStopwatchMs() - start;
  turn.Scored = watch.Scored;
  // Set only when time ran out while own ships still had not acted.
  turn.CutShort =
      watch.Expired &&
      std::any_of(turn.State.Units.begin(), turn.State.Units.end(), [side](const TUnit& u) {
        return u.Alive && u.Owner == side && !u.HasActedThisTurn;
      });
  return turn;
}

// Holds AISearchLock for the whole turn, so searches through this call run one at a time.
TAITurn PlanTurnLocked(const TSimState& AState, const TAILevelProfile& AProfile) {
  std::lock_guard<std::mutex> hold(AISearchLock());
  return PlanTurn(AState, AProfile);
}

}  // namespace kel

/*
 * Checks, applies and lists one ship's actions on a TSimState. Refuse runs the ordered legality
 * tests, and IsLegalAction turns its phrase into the caller's reason. ApplyActionTo copies the
 * state, changes the acting ship's position, facing, remaining Move, salvo count and acted flag,
 * resolves a salvo or area ability on the copy, then drops sunk ships. LegalActions walks the
 * reach table from BuildReachTable and offers a move to each listed hex, with attacks and ability
 * uses from there, then rotations in place and a wait.
 */
#include "rules/actions.h"

#include <algorithm>

#include "rules/catalog.h"
#include "rules/gunnery.h"
#include "rules/movement.h"
#include "rules/rounding.h"

namespace kel {

namespace {

// The refusals; the order of the tests is part of the rules.
const char* Refuse(const TSimState& st, const TGameAction& a) {
  // The index test comes first so that every later test can read st.Units.
  const int n = static_cast<int>(st.Units.size());
  if (a.UnitIndex < 0 || a.UnitIndex >= n) return "neplatná loď";
  const TUnit& s = st.Units[static_cast<size_t>(a.UnitIndex)];
  if (!s.Alive) return "potopená loď";
  if (s.Owner != st.ActivePlayer) return "loď není na tahu";
  if (s.HasActedThisTurn) return "loď už jednala";
  // Facing is one of six hex directions, and it is checked before the kind, so even a wait with
  // facing 6 is refused.
  if (a.NewFacing > 5) return "kurz";
  if (a.Cost < 0) return "cena";
  if (a.Kind == akRotate) {
    if (a.NewFacing == s.Facing) return "otočení na stejný kurz";
    // A rotation needs no reach table and may cost at most 1. A cost of 0 passes, and
    // ApplyActionTo still charges 1.
    return a.Cost <= 1 ? nullptr : "cena otočení";
  }
  if (a.Kind == akWait) return nullptr;

  // Staying on the ship's own hex costs nothing. Otherwise the hex must be listed in the reach
  // table, and its cheapest path cost is the floor for a.Cost: with path cost 3, a.Cost 2 is
  // refused and 4 passes this test.
  long long pathCost = 0;
  if (!(a.MoveTo == s.Pos)) {
    TReachTable t;
    BuildReachTable(st, a.UnitIndex, t);
    if (!a.MoveTo.OnBoard() || t.Start < 0 || !t.Listed(HexIndex(a.MoveTo)))
      return "cíl mimo dojezd";
    pathCost = t.Cost[static_cast<size_t>(HexIndex(a.MoveTo))];
  }
  if (a.Cost < pathCost) return "cena pod nejkratší cestu";
  const long long cost = a.Cost;

  switch (a.Kind) {
    case akMove:
      // A plain move may spend all remaining AP, so Move 5 allows cost 5.
      return cost <= s.Move ? nullptr : "cena nad AP";
    case akAttack: {
      const bool ownHex = a.MoveTo == s.Pos;
      // After the first salvo, the ship may fire again only from the hex it stands on.
      if (s.SalvosThisTurn > 0 && !ownHex) return "pohyb po salvě";
      // Turning in place in order to fire must be paid for.
      if (ownHex && a.NewFacing != s.Facing && cost <= 0) return "natočení zdarma";
      // A salvo costs one AP on top of the path, so Move 4 allows a cost of up to 3.
      if (s.Move < cost + 1) return "AP na salvu";
      const int t = UnitIndexAt(st, a.AttackTarget);
      if (t < 0 || st.Units[static_cast<size_t>(t)].Owner == s.Owner) return "cíl salvy";
      // The arc is tested from the hex and facing the ship fires from, not from where it stands
      // now.
      if (!IsTargetInArc(st, a.UnitIndex, a.MoveTo, a.NewFacing, t))
        return "cíl mimo výseč / dostřel";
      return nullptr;
    }
    case akAbility: {
      int id = -1;
      TAbility ab;
      if (!CanUseActiveAbility(s, id, ab) || id != a.AbilityId) return "schopnost";
      if (s.Move < cost + 1) return "AP na schopnost";
      const int t = UnitIndexAt(st, a.AttackTarget);
      if (t < 0 || st.Units[static_cast<size_t>(t)].Owner == s.Owner) return "cíl schopnosti";
      // Unlike a salvo, the ability is aimed with the current facing, as LegalActions assumes.
      if (!IsTargetInArc(st, a.UnitIndex, a.MoveTo, s.Facing, t))
        return "cíl schopnosti mimo dosah";
      return nullptr;
    }
    default:
      return "neznámý druh akce";
  }
}

// Remaining AP after paying, clamped at 0: Move 3 with cost 5 gives 0. Cost is long long, so
// callers can add 1 without overflow.
int SubMove(long long move, long long cost) {
  const long long r = move - cost;
  return r < 0 ? 0 : static_cast<int>(r);
}

}  // namespace

bool IsLegalAction(const TSimState& st, const TGameAction& a, std::string& reason) {
  const char* r = Refuse(st, a);
  if (r == nullptr) {
    // Cleared so that a reused string keeps no stale phrase.
    reason.clear();
    return true;
  }
  reason = r;
  return false;
}

TSimState ApplyAction(const TSimState& st, const TGameAction& a) {
  TSimState res;
  ApplyActionTo(st, a, res);
  return res;
}

void ApplyActionTo(const TSimState& st, const TGameAction& a, TSimState& res) {
  // Every change is made on res, while before still reads the unchanged input.
  res = st;
  // A bad unit index changes nothing, but sunk ships are still removed, as on every other path.
  if (a.UnitIndex < 0 || a.UnitIndex >= static_cast<int>(res.Units.size())) {
    res.RemoveSunk();
    return;
  }
  const TUnit& before = st.Units[static_cast<size_t>(a.UnitIndex)];
  TUnit& s = res.Units[static_cast<size_t>(a.UnitIndex)];
  const bool moved = !(a.MoveTo == before.Pos);
  const int dist = before.Pos.Distance(a.MoveTo);

  switch (a.Kind) {
    case akMove:
      s.Pos = a.MoveTo;
      s.Facing = a.NewFacing;
      // A positive Cost is charged as given. With Cost 0, a change of hex is charged by hex
      // distance, and turning without moving is free.
      if (a.Cost > 0)
        s.Move = SubMove(s.Move, a.Cost);
      else if (moved)
        s.Move = SubMove(s.Move, dist);
      s.HasActedThisTurn = s.Move <= 0;
      // Sailing after a salvo is a retreat: it ends the ship's turn.
      if (before.SalvosThisTurn >= 1 && moved) s.HasActedThisTurn = true;
      break;
    case akRotate:
      s.Facing = a.NewFacing;
      // A rotation costs at least 1 AP.
      s.Move = SubMove(s.Move, a.Cost > 0 ? a.Cost : 1);
      s.HasActedThisTurn = s.Move <= 0;
      break;
    case akAttack: {
      s.Pos = a.MoveTo;
      s.Facing = a.NewFacing;
      // Path cost plus one: Move 6 with Cost 2 leaves 3, and the first-salvo halving below turns
      // that into 1.
      if (a.Cost > 0)
        s.Move = SubMove(s.Move, static_cast<long long>(a.Cost) + 1);
      else
        s.Move = SubMove(s.Move, moved ? static_cast<long long>(dist) + 1 : 1);
      // If no enemy stands on the target hex, the AP is still spent and the salvo still counts.
      const int t = UnitIndexAt(res, a.AttackTarget);
      if (t >= 0 && res.Units[static_cast<size_t>(t)].Owner != s.Owner) {
        const int dmg = res.SalvoDamage(a.UnitIndex, t, a.NewFacing);
        TUnit& tu = res.Units[static_cast<size_t>(t)];
        tu.HP = SatAdd(tu.HP, -dmg);
        // GrantXP is told whether the hit left the target at 0 HP or below.
        res.GrantXP(a.UnitIndex, tu.HP <= 0);
      }
      TUnit& sh = res.Units[static_cast<size_t>(a.UnitIndex)];
      ++sh.SalvosThisTurn;
      // The first salvo halves what is left.
      if (sh.SalvosThisTurn == 1) sh.Move = sh.Move / 2;
      // Integer halving: 3 becomes 1, so the ship can still act. A second salvo always ends its
      // turn.
      sh.HasActedThisTurn = sh.SalvosThisTurn >= 2 || sh.Move <= 0;
      break;
    }
    case akAbility: {
      s.Pos = a.MoveTo;
      s.Facing = a.NewFacing;
      s.Move = SubMove(s.Move, static_cast<long long>(a.Cost) + 1);
      int id = -1;
      TAbility ab;
      // The check runs on the copy. Only an area-damage effect does anything and sets the
      // cooldown; the AP and the turn are spent either way.
      if (CanUseActiveAbility(s, id, ab) && ab.Effect == aeAreaDamage) {
        ApplyAreaDamage(res, a.UnitIndex, a.AttackTarget, ab);
        res.Units[static_cast<size_t>(a.UnitIndex)].AbilityCooldown = ab.Cooldown;
      }
      res.Units[static_cast<size_t>(a.UnitIndex)].HasActedThisTurn = true;
      break;
    }
    case akWait:
      s.Move = 0;
      s.HasActedThisTurn = true;
      break;
    default:
      break;
  }
  // Runs after every kind of action.
  res.RemoveSunk();
}

std::vector<TGameAction> LegalActions(const TSimState& st, int idx) {
  std::vector<TGameAction> out;
  // The list is empty when the ship cannot act.
  if (!st.CanAct(idx)) return out;
  const TUnit& s = st.Units[static_cast<size_t>(idx)];
  TReachTable reach;
  BuildReachTable(st, idx, reach);
  int abilityId = -1;
  TAbility ability;
  const bool canAbility = CanUseActiveAbility(s, abilityId, ability);
  const long long move = s.Move;
  const int range = EffectiveAttackRange(s);
  const int minRange = MinAttackRange(s);
  const bool mortar = s.TypeId == 3;
  const bool bow = CanFireBow(s);
  out.reserve(static_cast<size_t>(reach.OrderLen) * 2 + 8);

  // Live enemies in range of one hex, in index order, with their bearing from it.
  struct TCandidate {
    int Index;
    double Bearing;
  };
  std::vector<TCandidate> cand;
  cand.reserve(st.Units.size());

  // endFacing is the facing the reach table arrives with, and costAP is the path cost to at.
  auto visit = [&](const THexCoord& at, Byte endFacing, int costAP) {
    TGameAction m;
    m.Kind = akMove;
    m.UnitIndex = idx;
    m.MoveTo = at;
    m.NewFacing = endFacing;
    m.Cost = costAP;
    out.push_back(m);

    // Same rule as Refuse: the ship may fire from anywhere before its first salvo, and only in
    // place after it.
    const bool fire = s.SalvosThisTurn == 0 || at == s.Pos;
    const bool kegs = canAbility && move >= static_cast<long long>(costAP) + 1;
    if (range <= 0 || (!fire && !kegs)) return;
    cand.clear();
    for (size_t i = 0; i < st.Units.size(); ++i) {
      const TUnit& t = st.Units[i];
      if (!t.Alive || t.Owner == s.Owner) continue;
      const int d = at.Distance(t.Pos);
      if (d < minRange || d > range) continue;
      // A mortar (type 3, the catalog's Mortar Ketch) skips the bearing, because hits ignores arcs
      // for it.
      cand.push_back({static_cast<int>(i), mortar ? 0.0 : HexBearing(at, t.Pos)});
    }
    if (cand.empty()) return;
    auto hits = [&](const TCandidate& c, int f) {
      return mortar || InFiringArc(RelativeFromBearing(c.Bearing, f), bow);
    };
    if (fire) {
      for (int f = 0; f < 6; ++f) {
        // Firing with a facing other than the arrival facing costs one more AP. With costAP 2,
        // turning needs Move of at least 4 and gives Cost 3.
        const int b = f != endFacing ? 1 : 0;
        if (move < static_cast<long long>(costAP) + b + 1) continue;
        for (const TCandidate& c : cand) {
          if (!hits(c, f)) continue;
          TGameAction a;
          a.Kind = akAttack;
          a.UnitIndex = idx;
          a.MoveTo = at;
          a.NewFacing = static_cast<Byte>(f);
          // The target is named by its hex, as Refuse and ApplyActionTo look it up.
          a.AttackTarget = st.Units[static_cast<size_t>(c.Index)].Pos;
          a.HasAttack = true;
          a.Cost = costAP + b;
          out.push_back(a);
        }
      }
    }
    if (kegs) {
      // The ability is aimed with the ship's present heading.
      for (const TCandidate& c : cand) {
        if (!hits(c, s.Facing)) continue;
        TGameAction a;
        a.Kind = akAbility;
        a.UnitIndex = idx;
        a.MoveTo = at;
        a.NewFacing = endFacing;
        a.AttackTarget = st.Units[static_cast<size_t>(c.Index)].Pos;
        a.AbilityId = abilityId;
        a.Cost = costAP;
        out.push_back(a);
      }
    }
  };

  // Without a reach table start, only the current hex at cost 0 is offered.
  if (reach.Start < 0) {
    visit(s.Pos, s.Facing, 0);
  } else {
    for (int k = 0; k < reach.OrderLen; ++k) {
      const int c = reach.Order[static_cast<size_t>(k)];
      if (!reach.Listed(c)) continue;
      visit(IndexToHex(c), reach.Facing[static_cast<size_t>(c)],
            reach.Cost[static_cast<size_t>(c)]);
    }
  }
  // Five rotations, one for each other facing. Their Cost is not set here.
  for (int f = 0; f < 6; ++f) {
    if (f == s.Facing) continue;
    TGameAction a;
    a.Kind = akRotate;
    a.UnitIndex = idx;
    a.MoveTo = s.Pos;
    a.NewFacing = static_cast<Byte>(f);
    out.push_back(a);
  }
  // The wait is added last, and only once.
  TGameAction w;
  w.Kind = akWait;
  w.UnitIndex = idx;
  w.MoveTo = s.Pos;
  w.NewFacing = s.Facing;
  out.push_back(w);
  return out;
}

}  // namespace kel

// Fleet command: the "⚓" button arms it, the next board click plans one action per ship
// and the window plays them one by one through DoPlayerAction, so each is logged,
// recorded and applied like a hand-made order.
#include "app/battle_screen/fleet_command.h"

#include <QString>
#include <algorithm>

#include "app/guide/guide_overlay.h"
#include "app/shell/main_window.h"
#include "rules/actions.h"
#include "rules/format.h"
#include "rules/gunnery.h"
#include "rules/lang.h"
#include "rules/movement.h"

namespace kel {

namespace {

// The cheapest hex and heading from which the ship can fire at the target; at equal cost
// the one farther from the target, then the first found.
bool FiringPosition(const TSimState& W, int AShip, int ATarget, const THexCoord& AHex,
                    const std::vector<TReachableHex>& AReach, TGameAction& AOut) {
  const TUnit& s = W.Units[static_cast<size_t>(AShip)];
  bool found = false;
  int bestCost = 0, bestDist = 0;
  auto consider = [&](const THexCoord& p, int f, int c) {
    if (s.Move < c + 1 || !IsTargetInArc(W, AShip, p, f, ATarget)) return;
    const int d = p.Distance(AHex);
    if (found && (c > bestCost || (c == bestCost && d <= bestDist))) return;
    found = true;
    bestCost = c;
    bestDist = d;
    AOut.MoveTo = p;
    AOut.NewFacing = static_cast<Byte>(f);
    AOut.Cost = c;
  };
  for (int f = 0; f < 6; ++f) consider(s.Pos, f, f != s.Facing ? 1 : 0);
  for (const TReachableHex& r : AReach)
    for (int f = 0; f < 6; ++f) consider(r.Coord, f, r.CostAP + (f != r.EndFacing ? 1 : 0));
  if (!found) return false;
  AOut.Kind = akAttack;
  AOut.UnitIndex = AShip;
  AOut.AttackTarget = AHex;
  AOut.HasAttack = true;
  return true;
}

// The reach entry closest to the hex (cheaper at equal distance), when closer than the ship.
bool SailCloser(const TSimState& W, int AShip, const THexCoord& AHex,
                const std::vector<TReachableHex>& AReach, TGameAction& AOut) {
  const TUnit& s = W.Units[static_cast<size_t>(AShip)];
  int bestDist = s.Pos.Distance(AHex);
  const TReachableHex* best = nullptr;
  for (const TReachableHex& r : AReach) {
    const int d = r.Coord.Distance(AHex);
    if (d < bestDist || (best && d == bestDist && r.CostAP < best->CostAP)) {
      bestDist = d;
      best = &r;
    }
  }
  if (!best) return false;
  AOut = TGameAction{};
  AOut.Kind = akMove;
  AOut.UnitIndex = AShip;
  AOut.MoveTo = best->Coord;
  AOut.NewFacing = best->EndFacing;
  AOut.Cost = best->CostAP;
  return true;
}

}  // namespace

TFleetOrder PlanFleetOrder(const TSimState& AState, Byte ASide, const THexCoord& AHex) {
  TFleetOrder plan;
  TSimState W = AState;
  const int t = UnitIndexAt(W, AHex);
  const int target = t >= 0 && W.Units[static_cast<size_t>(t)].Owner != ASide ? t : -1;
  plan.Attack = target >= 0;

  std::vector<int> fleet;
  for (int i = 0; i < static_cast<int>(W.Units.size()); ++i) {
    const TUnit& u = W.Units[static_cast<size_t>(i)];
    if (u.Alive && u.Owner == ASide && u.Move > 0 && !u.HasActedThisTurn) fleet.push_back(i);
  }
  std::stable_sort(fleet.begin(), fleet.end(), [&](int a, int b) {
    return W.Units[static_cast<size_t>(a)].Pos.Distance(AHex) <
           W.Units[static_cast<size_t>(b)].Pos.Distance(AHex);
  });

  for (int s : fleet) {
    const TUnit& u = W.Units[static_cast<size_t>(s)];
    if (!u.Alive || u.Move <= 0) continue;
    const std::vector<TReachableHex> reach = ReachableHexes(W, s);
    TGameAction a;
    bool got = false;
    // An earlier ship may have sunk the target: then this one only sails.
    if (target >= 0 && W.Units[static_cast<size_t>(target)].Alive)
      got = FiringPosition(W, s, target, AHex, reach, a);
    if (!got) got = SailCloser(W, s, AHex, reach, a);
    std::string why;
    if (!got || !IsLegalAction(W, a, why)) continue;
    plan.Actions.push_back(a);
    W = ApplyAction(W, a);
  }
  return plan;
}

void TFormMain::FleetTopClick() {
  TBattleScreenState& b = FBattle;
  if (b.FAnimating || b.FFleetRunning || b.FGameOver || b.FAIvsAI || b.FAIThinking ||
      BattleLesson() || b.FState.ActivePlayer != b.FLocalSide)
    return;
  b.FFleetMode = !b.FFleetMode;
  if (b.FFleetMode) {
    b.ClearSelection();
    SetStatus(QStringLiteral(
        "⚓ Velíš flotile — klikni na moře (plavba) nebo na loď soupeře (útok všemi)"));
    GuideNotify("fleeton");
    // The ship lesson explains the fleet itself.
    const bool shipLesson = Guide() && Guide()->Active() && Guide()->SetKey() == "ships";
    if (!FFleetTold && !shipLesson) {
      FFleetTold = true;
      ShowInfo(QStringLiteral("🦜 ") + QString::fromStdString(LangText("guide.name")),
               QString::fromStdString(LangText("fleet.parrot")), 8, mkInfo);
    }
  } else {
    SetStatus(QStringLiteral("Velení flotile vypnuto — lodě řídíš po jedné"));
  }
  RefreshBattleBars();
  Repaint();
}

void TFormMain::FleetCommand(const THexCoord& AHex) {
  TBattleScreenState& b = FBattle;
  const TFleetOrder plan = PlanFleetOrder(b.FState, b.FLocalSide, AHex);
  b.FFleetMode = false;
  FFleetActs = plan.Actions;
  FFleetIdx = 0;
  if (FFleetActs.empty()) {
    SetStatus(QStringLiteral("⚓ Flotila: k cíli se už nikdo nepřiblíží"));
    RefreshBattleBars();
    Repaint();
    return;
  }
  AddLog(Fmt(plan.Attack ? "Tah %d [Hráč]: ⚓ Velení flotile — útok všemi na [%d,%d] (%d lodí)"
                         : "Tah %d [Hráč]: ⚓ Velení flotile — plavba k [%d,%d] (%d lodí)",
             b.FState.TurnNumber, AHex.Q, AHex.R, static_cast<int>(FFleetActs.size())));
  b.ClearSelection();
  b.FFleetRunning = true;
  RefreshBattleBars();
  GuideNotify("fleet");
  FleetNext();
}

void TFormMain::FleetNext() {
  TBattleScreenState& b = FBattle;
  if (!b.FFleetRunning) return;
  while (true) {
    const TSimState& st = b.FState;
    if (FFleetIdx >= FFleetActs.size() || b.FGameOver || b.FAIvsAI ||
        st.ActivePlayer != b.FLocalSide) {
      b.FFleetRunning = false;
      FFleetActs.clear();
      b.ClearSelection();
      // The end of the battle keeps its own line.
      if (!b.FGameOver)
        SetStatus(QStringLiteral("⚓ Flotila doplula — lodě se zbylými AP můžou ještě pálit"));
      RefreshBattleBars();
      Repaint();
      return;
    }
    TGameAction a = FFleetActs[FFleetIdx++];
    if (a.UnitIndex < 0 || a.UnitIndex >= static_cast<int>(st.Units.size())) continue;
    const TUnit& ship = st.Units[static_cast<size_t>(a.UnitIndex)];
    if (!ship.Alive) continue;
    std::string why;
    if (a.Kind == akAttack && !IsLegalAction(st, a, why)) {
      // The target is gone or out of arc: still sail to the planned hex.
      if (a.MoveTo == ship.Pos) continue;
      a.Kind = akMove;
      a.HasAttack = false;
      a.AttackTarget = THexCoord{};
    }
    if (!IsLegalAction(st, a, why)) continue;
    b.FSelected = a.UnitIndex;
    b.FPlannedPath.clear();
    DoPlayerAction(a);
    return;  // the action's completion queues the next step
  }
}

}  // namespace kel

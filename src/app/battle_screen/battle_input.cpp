// The battle as the player plays it: clicks on the board become a selection, a plan and
// then actions; each action is checked by the session, logged and played on the board,
// and the session applies it (with the immediate victory check) when the animation ends.
#include <QString>

#include "app/battle_screen/battle_keys.h"
#include "app/battle_screen/hud.h"
#include "app/battle_screen/planning.h"
#include "app/board/board_view.h"
#include "app/guide/guide_lesson.h"
#include "app/guide/guide_overlay.h"
#include "app/shell/main_window.h"
#include "app/shell/sound.h"
#include "net/net_battle.h"
#include "rules/actions.h"
#include "rules/catalog.h"
#include "rules/format.h"
#include "rules/gunnery.h"
#include "rules/lang.h"

namespace kel {

namespace {

const std::string& TypeName(const TUnit& AShip) {
  return UnitTypeName(GetUnitType(AShip.TypeId));
}

const char* FireHint(int ALeft) {
  return ALeft <= 0 ? "bez střelby" : "střelba MOŽNÁ";
}

}  // namespace

// The long text goes to the status line and the short one to the HUD report card. FReportFor keeps
// the long text next to the short one.
void TFormMain::SetReport(const std::string& ALong, const std::string& AShort) {
  SetStatus(QString::fromStdString(ALong));
  FHud.FReportShort = AShort;
  FHud.FReportFor = ALong;
}

// Board clicks count only on the local side's turn, and only while no AI is thinking, no animation
// runs, the game is not over and the battle is not AI against AI.
bool TFormMain::TakesClicks() const {
  const TBattleScreenState& b = FBattle;
  return !b.FAIThinking && !b.FAnimating && !b.FGameOver && !b.FAIvsAI &&
         b.FState.ActivePlayer == b.FLocalSide;
}

void TFormMain::BoardClick(const THexCoord& AHex, Qt::MouseButton AButton) {
  TBattleScreenState& b = FBattle;
  // A right click drops the selection before the click gate is checked, so it works even when
  // clicks are otherwise refused.
  if (AButton == Qt::RightButton) {
    DropSelection();
    Repaint();
    return;
  }
  if (AButton != Qt::LeftButton || !TakesClicks()) return;
  if (b.FFleetMode) {
    // In fleet mode a click becomes a fleet command, unless an active guide has a pending step;
    // either way it goes no further.
    if (!(Guide() && Guide()->Active() && Guide()->Pending())) FleetCommand(AHex);
    return;
  }
  // The battle lesson takes only the hexes its step names.
  if (!LessonAllowsHexNow(AHex)) {
    SetStatus(QStringLiteral("🦜 ") + QString::fromStdString(LangText("guide.only")));
    return;
  }
  const TSimState& st = b.FState;
  const std::string desc = HexDescription(st, AHex, b.FLocalSide);
  const int u = UnitIndexAt(st, AHex);
  const TUnit* ship = u >= 0 ? &st.Units[static_cast<size_t>(u)] : nullptr;
  b.FLastClickHex = AHex;
  b.FLastClickDesc = desc;

  // An own ship that may still act: select it.
  if (ship && ship->Owner == b.FLocalSide && st.CanAct(u)) {
    b.FSelected = u;
    b.FInspectedUnitIdx = -1;
    b.RefreshReach();
    b.FLastClickAction = "Výběr vlastní lodi k manévrování";
    // An effective range below 1 means the ship has no guns, and the report says so.
    const bool unarmed = EffectiveAttackRange(*ship) < 1;
    SetReport(desc + (unarmed ? " — Vybrána loď: Neozbrojená transportní loď (nemá děla)"
                              : " — Vybrána loď k manévru"),
              Fmt("Vybrána: %s · %d AP", TypeName(*ship), ship->Move));
    Repaint();
    GuideNotify("select");
    return;
  }

  const TUnit* sel = b.SelectedUnit();
  // With nothing selected, the click only inspects: a terrain hex shows its move cost or that it
  // is impassable, and a ship shows its HP.
  if (!sel) {
    if (!ship) {
      b.FInspectedUnitIdx = -1;
      b.FLastClickAction = "Kliknutí bez vybrané lodi";
      const TTerrainType& t = GetTerrainType(st.Terrain[static_cast<size_t>(HexIndex(AHex))]);
      SetReport(desc, t.Passable ? Fmt("%s · %d AP", TerrainName(t), t.MoveCost)
                                 : TerrainName(t) + " · neprůjezdné");
    } else {
      b.FInspectedUnitIdx = u;
      b.FLastClickAction =
          Fmt("Prohlížení lodi: %s (HP %d/%d)", TypeName(*ship), ship->HP, ship->MaxHP);
      SetReport(Fmt("%s — %s [%d/%d HP]", desc, TypeName(*ship), ship->HP, ship->MaxHP),
                Fmt("%s · %d/%d HP", TypeName(*ship), ship->HP, ship->MaxHP));
    }
    Repaint();
    if (ship) GuideNotify("inspect");
    return;
  }

  // With a selection, an empty hex or a hex holding one of our ships (one that can no longer act)
  // goes to route planning, and an enemy ship goes to targeting.
  if (!ship || ship->Owner == b.FLocalSide)
    PlanClick(AHex, desc);
  else
    EnemyClick(u, desc);
  Repaint();
}

void TFormMain::PlanClick(const THexCoord& AHex, const std::string& ADesc) {
  TBattleScreenState& b = FBattle;
  const TSimState& st = b.FState;
  const TUnit& sel = *b.SelectedUnit();
  const int u = UnitIndexAt(st, AHex);
  // Any planning click drops the target lock, so a later confirm cannot fire at a target the
  // player has moved away from.
  b.FLockedTargetIdx = -1;
  const TReachableHex* reach = nullptr;
  // A null reach means the hex is not in the selected ship's reach list.
  for (const TReachableHex& r : b.FReach)
    if (r.Coord == AHex) reach = &r;
  std::vector<THexCoord>& plan = b.FPlannedPath;
  if (!plan.empty()) {
    const THexCoord end = plan.back();
    // Clicking the end of the planned route a second time turns the plan into a sail action; if it
    // fails, the reason is shown and the plan is kept.
    if (AHex == end) {  // the second click: sail
      const TPlannedAction a = SailAction(b);
      if (a.Ok) {
        DoPlayerAction(a.Action);
      } else {
        SetReport(a.Reason, a.Reason);
      }
      return;
    }
    // Only the inner hexes are checked, from index 1 to size−2. For plan [A,B,C,D], a click on C
    // gives i=2, the plan is cut to [A,B,C], and the bow faces from B toward C.
    for (size_t i = 1; i + 1 < plan.size(); ++i) {
      if (plan[i] != AHex) continue;  // a hex inside the route: cut it there
      plan.resize(i + 1);
      b.FPlannedEndFacing = HexDirectionTo(plan[i - 1], plan[i]);
      const int c = b.PlannedCost(), a = sel.Move - c;
      SetReport(Fmt("%s | Trasa zkrácena na [%d,%d] (kurz %s) | Cena: %d/%d AP | Zbývá: %d AP (%s)",
                    ADesc, AHex.Q, AHex.R, DirectionName(b.FPlannedEndFacing), c, sel.Move, a,
                    a < 1 ? "bez střelby" : "střelba MOŽNÁ"),
                Fmt("Plavba sem: %d AP, zbude %d", c, a));
      return;
    }
    // A click on the hex just before the end is not taken as a bow turn, because turning back
    // toward where the ship came from is left to the planning below.
    const bool cameFrom = plan.size() >= 2 && plan[plan.size() - 2] == AHex;
    // An adjacent hex outside the reach list only sets the bow's course at the route's end; the
    // route and its end stay as they were.
    if (!reach && end.Distance(AHex) == 1 && !cameFrom) {  // turn the bow at the end
      b.FPlannedEndFacing = HexDirectionTo(end, AHex);
      const int c = b.PlannedCost(), a = sel.Move - c;
      SetReport(
          Fmt("%s | Kurz v cíli: [%d,%d] -> %s | Zbývá: %d AP (%s) — klikni na cíl pro plavbu",
              ADesc, end.Q, end.R, DirectionName(b.FPlannedEndFacing), a, FireHint(a)),
          Fmt("Kurz v cíli %s: plavba %d AP, zbude %d", DirectionShortName(b.FPlannedEndFacing), c,
              a));
      return;
    }
  }
  // A reach list older than the board may hold a hex the search can no longer get to: a
  // route with a gap is never planned.
  std::vector<THexCoord> route;
  // A route is searched only for an empty reachable hex. Occupied or unreachable hexes leave it
  // empty, and RouteIsSailable then rejects the empty route.
  if (reach && u < 0) route = PathFromSelected(b, AHex);
  // The lesson's drag step reshapes the straight route through the hex its arrow starts
  // from; the cheapest route may already bend the other way.
  if (reach && u < 0 && BattleLesson() && Guide()->StepKey() == "fr_plan" &&
      AHex == LessonPlanHex) {
    std::vector<THexCoord> straight = FindPath(st, sel.Pos, LessonDragFrom, b.FSelected);
    straight.push_back(AHex);
    if (RouteIsSailable(st, straight, b.FSelected) && b.RouteStepCost(straight) <= sel.Move)
      route = std::move(straight);
  }
  if (reach && u < 0 && RouteIsSailable(st, route, b.FSelected)) {
    plan = std::move(route);
    // A one-hex plan has no last step to take a direction from, so it uses the reach entry's end
    // facing instead.
    b.FPlannedEndFacing =
        plan.size() < 2 ? reach->EndFacing : HexDirectionTo(plan[plan.size() - 2], plan.back());
    const int c = b.PlannedCost(), a = sel.Move - c;
    SetReport(
        Fmt("%s | Cíl: [%d,%d] (kurz %s) | Cena: %d/%d AP | Zbývá: %d AP (%s) — klikni znovu "
            "pro plavbu",
            ADesc, AHex.Q, AHex.R, DirectionName(b.FPlannedEndFacing), c, sel.Move, a, FireHint(a)),
        Fmt("Plavba sem: %d AP, zbude %d", c, a));
    GuideNotify("plan");
  } else if (u >= 0) {
    const TUnit& other = st.Units[static_cast<size_t>(u)];
    b.FInspectedUnitIdx = u;
    SetReport(Fmt("%s — pole je již obsazeno lodí %s", ADesc, TypeName(other)),
              "Pole obsazeno: " + TypeName(other));
  } else if (GetTerrainType(st.Terrain[static_cast<size_t>(HexIndex(AHex))]).Passable) {
    SetReport(Fmt("%s — mimo dojezd lodi (vyžaduje více AP, loď má %d AP)", ADesc, sel.Move),
              Fmt("Mimo dojezd (loď má %d AP)", sel.Move));
  } else {
    SetReport(ADesc + " — útes je neprůchodný", "Útes je neprůjezdný");
  }
}

void TFormMain::EnemyClick(int AUnit, const std::string& ADesc) {
  TBattleScreenState& b = FBattle;
  const TSimState& st = b.FState;
  const TUnit& sel = *b.SelectedUnit();
  const TUnit& t = st.Units[static_cast<size_t>(AUnit)];
  // A second click on the locked ship fires. The lock is cleared whether or not the action is
  // allowed, so a refusal needs a fresh lock.
  if (AUnit == b.FLockedTargetIdx) {  // the second click: fire
    const TPlannedAction a = FireAction(b);
    b.FLockedTargetIdx = -1;
    if (a.Ok)
      DoPlayerAction(a.Action);
    else
      SetReport(a.Reason, a.Reason);
    return;
  }
  // A new lock replaces the planned route and end facing with the lock's own, so the board shows
  // the approach the shot needs.
  const TTargetLock lock = LockTarget(b, AUnit);
  b.FLockedTargetIdx = lock.Target;
  b.FPlannedPath = lock.Route;
  b.FPlannedEndFacing = lock.EndFacing;
  const std::string zone = FireZoneName(lock.Zone);
  // An empty lock route means the ship fires from where it is, so the reports use its current
  // position.
  const THexCoord end = lock.Route.empty() ? sel.Pos : lock.Route.back();
  switch (lock.Stage) {
    case lsFromDestination:
      SetReport(Fmt("🎯 CÍL ZAMĚŘEN: %s [%d HP] v %s (DMG %d) po plavbě na [%d,%d] — klikni na cíl "
                    "ZNOVU pro manévr a salvu!",
                    TypeName(t), t.HP, zone, lock.Damage, end.Q, end.R),
                Fmt("🎯 %s · plavba %d AP + salva · DMG %d — klikni znovu", TypeName(t),
                    b.PlannedCost(), lock.Damage));
      break;
    case lsFromSpot:
      SetReport(Fmt("🎯 CÍL ZAMĚŘEN: %s [%d HP] v %s (DMG %d) — klikni na cíl ZNOVU pro odpálení "
                    "salvy!",
                    TypeName(t), t.HP, zone, lock.Damage),
                Fmt("🎯 %s · salva DMG %d — klikni znovu", TypeName(t), lock.Damage));
      break;
    case lsBestApproach:
      // A route under two hexes means no sailing, only a turn in place followed by the salva, each
      // costing 1 AP.
      if (lock.Route.size() < 2)
        SetReport(Fmt("🎯 CÍL ZAMĚŘEN: Otočení na kurz %s (1 AP) a salva (1 AP), %s, očekávané "
                      "DMG %d — klikni na cíl ZNOVU!",
                      DirectionName(lock.EndFacing), zone, lock.Damage),
                  Fmt("🎯 %s · otočení 1 AP + salva 1 AP · DMG %d — klikni znovu", TypeName(t),
                      lock.Damage));
      else
        SetReport(Fmt("🎯 CÍL ZAMĚŘEN: Plavba do [%d,%d] (kurz %s), %s, očekávané DMG %d — "
                      "klikni na cíl ZNOVU pro vyplutí a salvu!",
                      end.Q, end.R, DirectionName(lock.EndFacing), zone, lock.Damage),
                  Fmt("🎯 %s · plavba %d AP + salva · DMG %d — klikni znovu", TypeName(t),
                      b.PlannedCost(), lock.Damage));
      break;
    case lsApproachRoute:
      SetReport(Fmt("%s [%d HP] je mimo dostřel v tomto tahu. Trasa nasměrována na [%d,%d] — "
                    "klikni na cíl pro plavbu.",
                    TypeName(t), t.HP, end.Q, end.R),
                TypeName(t) + " mimo dostřel — trasa k němu, klikni znovu = plavba");
      break;
    case lsOutOfReach:
      SetReport(Fmt("%s — %s [%d/%d HP] je mimo dostřel a loď nemá volný kurz k přiblížení.", ADesc,
                    TypeName(t), t.HP, t.MaxHP),
                TypeName(t) + " je mimo dostřel");
      break;
    case lsUnarmed:
      SetReport(Fmt("%s — %s [%d/%d HP] — Naše loď je neozbrojená (nemá děla)!", ADesc, TypeName(t),
                    t.HP, t.MaxHP),
                TypeName(t));
      break;
    case lsNoAP:
      SetReport(Fmt("%s — %s [%d/%d HP] — Loď nemá dostatek AP k výstřelu v tomto tahu.", ADesc,
                    TypeName(t), t.HP, t.MaxHP),
                TypeName(t));
      break;
    // lsNone leaves the report untouched, while the lock and route fields are still overwritten
    // above.
    case lsNone:
      break;
  }
}

void TFormMain::WaypointDragged(bool AReleased) {
  TBattleScreenState& b = FBattle;
  const TUnit* sel = b.SelectedUnit();
  // The lesson's reshaped route now passes the hex it asked for.
  const std::vector<THexCoord>& plan = b.FPlannedPath;
  // On release, the guide's drag step is done once the second-to-last hex of the route is
  // LessonDragHex.
  if (AReleased && plan.size() >= 2 && plan[plan.size() - 2] == LessonDragHex)
    GuideNotify("pathedit");
  // The cost report is refreshed only while dragging and a route exists; on release only the bars
  // and the board are redrawn.
  if (!AReleased && sel && b.FPlannedPath.size() >= 2) {
    const THexCoord end = b.FPlannedPath.back();
    const int c = b.PlannedCost(), a = sel->Move - c;
    const std::string head = Fmt("Cíl: [%d,%d] (kurz %s) | Cena: %d/%d AP", end.Q, end.R,
                                 DirectionName(b.FPlannedEndFacing), c, sel->Move);
    // An unarmed ship's report offers only sailing, since its spare AP cannot buy a salva.
    SetReport(EffectiveAttackRange(*sel) < 1
                  ? head + " | Neozbrojená transportní loď (nemá děla) — klikni na cíl pro plavbu"
                  : head + Fmt(" | Zbývá: %d AP (%s)", a, a <= 0 ? "bez střelby" : "střelba MOŽNÁ"),
              Fmt("Plavba sem: %d AP, zbude %d", c, a));
  }
  RefreshBattleBars();
  Repaint();
}

void TFormMain::DoPlayerAction(const TGameAction& AAction) {
  TBattleScreenState& b = FBattle;
  // Actions are ignored while an animation runs, because the one being animated has not yet been
  // applied to FState.
  if (b.FAnimating) return;
  const TSimState& st = b.FState;
  // An out-of-range unit index is dropped before any ship is looked up.
  if (AAction.UnitIndex < 0 || AAction.UnitIndex >= static_cast<int>(st.Units.size())) return;
  const TUnit& ship = st.Units[static_cast<size_t>(AAction.UnitIndex)];
  // This is checked before the session is asked: after one salva, a second salva must be fired
  // from the same hex, so an attack that also sails is refused with that explanation.
  if (AAction.Kind == akAttack && ship.SalvosThisTurn >= 1 && AAction.MoveTo != ship.Pos) {
    SetStatus(QStringLiteral(
        "Po salvě lze vypálit druhou salvu jen z místa — nebo ustup (pohyb ukončí tah lodi)."));
    Repaint();
    return;
  }
  // Local actions are checked too: nothing the rules refuse reaches the battle.
  HandScreenToSession();
  const std::string reason = FSession->Refusal(AAction);
  if (!reason.empty()) {
    if (b.FNetGame)
      AddLog("Síť: ⚠️ tah neodeslán — neodpovídá pravidlům (" + reason + ")");
    SetReport("Tah nelze provést: " + reason + ".", reason);
    Repaint();
    return;
  }
  // In a network game an action the online gate does not allow is dropped with no message here.
  if (b.FNetGame && !OnlineActionAllowed()) return;
  const std::string name = TypeName(ship);
  const int turn = st.TurnNumber;
  const THexCoord to = AAction.MoveTo;
  // {-1,-1} tells the animation that nothing is fired at; only attacks and fire-kegs set a real
  // target hex.
  THexCoord shotHex{-1, -1};
  switch (AAction.Kind) {
    case akMove:
      AddLog(Fmt("Tah %d [Hráč]: %s pluje na [%d,%d] (kurz %s)", turn, name, to.Q, to.R,
                 DirectionName(AAction.NewFacing)));
      break;
    case akRotate:
      AddLog(Fmt("Tah %d [Hráč]: %s otáčí příď na kurz %s", turn, name,
                 DirectionName(AAction.NewFacing)));
      break;
    case akAttack: {
      const TShotLogText t = ShotLogText(st, AAction);
      if (to == ship.Pos)
        AddLog(Fmt("Tah %d [Hráč]: %s pálí na %s — %s (-%d HP)", turn, name, t.Target, t.Hit,
                   t.Damage));
      else
        AddLog(Fmt("Tah %d [Hráč]: %s pluje na [%d,%d] (kurz %s) a pálí na %s — %s (-%d HP)", turn,
                   name, to.Q, to.R, DirectionName(AAction.NewFacing), t.Target, t.Hit, t.Damage));
      shotHex = AAction.AttackTarget;
      break;
    }
    case akAbility: {
      const THexCoord at = AAction.AttackTarget;
      const int dmg = KegDamageShown(ship);
      if (to == ship.Pos)
        AddLog(
            Fmt("Tah %d [Hráč]: %s odpaluje Zápalné sudy na [%d,%d] — plošný zásah i sousedních "
                "hexů (-%d HP)",
                turn, name, at.Q, at.R, dmg));
      else
        AddLog(
            Fmt("Tah %d [Hráč]: %s pluje na [%d,%d] a odpaluje Zápalné sudy na [%d,%d] — plošný "
                "zásah i sousedních hexů (-%d HP)",
                turn, name, to.Q, to.R, at.Q, at.R, dmg));
      // The fire-keg sets FNextBarrel and marks a burn at the target hex for the firing side,
      // before the animation starts.
      FNextBarrel = true;
      b.AddBurn(at, ship.Owner);
      shotHex = at;
      break;
    }
    case akWait:
      AddLog(Fmt("Tah %d [Hráč]: %s ukončila tah lodi", turn, name));
      break;
    default:
      break;
  }
  // Only kinds that can sail get a route; rotations and waits animate in place with an empty
  // route.
  const bool sails =
      AAction.Kind == akMove || AAction.Kind == akAttack || AAction.Kind == akAbility;
  const std::vector<THexCoord> route =
      sails ? ActionRoute(AAction, b.FSpeedMine, &b.FPlannedPath) : std::vector<THexCoord>{};
  b.FAnimFollow = false;
  FSound->Play(SoundsAtStart(st, AAction));
  // The ship is shown turned at once by the animation; the session records and applies the
  // action at its end.
  StartAnimation(AAction.UnitIndex, route, AAction.NewFacing, shotHex, 0, false,
                 [this, AAction] { FinishPlayerAction(AAction); });
}

void TFormMain::FinishPlayerAction(const TGameAction& AAction) {
  TBattleScreenState& b = FBattle;
  // The session records and applies it; an end it finds is shown after this action's
  // report, as the player expects to read it.
  HandScreenToSession();
  // The state is copied before Play so ActionHits can compare it with the state afterwards for the
  // salvo report.
  const TSimState before = b.FState;
  // While FHoldEnd is set, an end the session finds is kept in FHeldEnd and shown only after this
  // action's report and redraw.
  FHoldEnd = true;
  const std::string refused = FSession->Play(AAction);
  FHoldEnd = false;
  if (!refused.empty()) {
    SetReport("Tah nelze provést: " + refused + ".", refused);
    RefreshBattleBars();
    Repaint();
    return;
  }
  // The peer gets the action before any end it brings (the result rides after it).
  if (b.FNetGame && FNetBattle) FNetBattle->LocalAction(AAction);
  ++b.FPlayerActs;
  if (AAction.Kind == akMove) GuideNotify("move");
  if (AAction.Kind == akRotate) GuideNotify("rotate");
  if (AAction.Kind == akAttack) GuideNotify("fire");
  const bool lesson = BattleLesson();
  const TUnit& ship = b.FState.Units[static_cast<size_t>(AAction.UnitIndex)];
  // What the salvo did, in the report that follows it.
  const std::string hit = SalvoResultText(ActionHits(before, b.FState), b.FState, ship.Owner);
  // a is the AP the ship has left after the action, and c is the action's cost.
  const int a = ship.Move, c = AAction.Cost;
  const THexCoord to = AAction.MoveTo;
  const bool shown = AAction.Kind == akMove || AAction.Kind == akRotate || AAction.Kind == akAttack;
  // The ship stays selected only after a move, rotation or attack that leaves it alive with AP and
  // its turn still open. Fire-kegs and waits always drop the selection.
  if (shown && ship.Alive && ship.Move > 0 && !ship.HasActedThisTurn) {
    b.FSelected = AAction.UnitIndex;
    b.FInspectedUnitIdx = -1;
    b.RefreshReach();
    if (AAction.Kind == akAttack)
      SetReport(Fmt("Salva vypálena — %s. Zbývá %d AP — druhá salva z místa, nebo ústup (pohyb "
                    "ukončí tah lodi).",
                    hit, a),
                Fmt("Salva vypálena · %s · zbývá %d AP", hit, a));
    else if (AAction.Kind == akRotate)
      SetReport(Fmt("Loď otočena na kurz %s. Zbývá %d AP.", DirectionName(ship.Facing), a),
                Fmt("Otočeno · zbývá %d AP", a));
    else if (b.FTargets.empty())
      SetReport(Fmt("Loď doplula do [%d,%d]. Zbývá %d AP — můžeš pokračovat v plavbě nebo ukončit "
                    "tah lodi.",
                    to.Q, to.R, a),
                Fmt("Plavba na [%d,%d] · %d AP, zbývá %d", to.Q, to.R, c, a));
    else
      SetReport(Fmt("Loď doplula do [%d,%d]. Zbývá %d AP — vyber soupeřovu loď pro zásah!", to.Q,
                    to.R, a),
                Fmt("Plavba na [%d,%d] · %d AP, zbývá %d · cíl v dostřelu", to.Q, to.R, c, a));
  } else {
    if (AAction.Kind == akRotate)
      SetReport("Loď otočena — tah lodi skončil.", "Loď otočena");
    else if (AAction.Kind == akAttack)
      SetReport("Salva vypálena — " + hit + " — tah lodi skončil.", "Salva vypálena · " + hit);
    else if (AAction.Kind == akMove)
      SetReport(Fmt("Loď doplula do [%d,%d] (%d AP) — tah lodi skončil.", to.Q, to.R, c),
                Fmt("Plavba na [%d,%d] · %d AP", to.Q, to.R, c));
    b.ClearSelection();
    // Moving on to the next ship is delayed by 350 ms. The callback re-checks the battle
    // generation and the turn state, because the battle may have ended, restarted or moved on by
    // the time it runs.
    if (b.FAutoNextShip && !lesson && !b.FAIvsAI && !b.FFleetRunning) {
      const unsigned gen = FBattleGen;
      RunAfter(
          [this, gen] {
            const TBattleScreenState& n = FBattle;
            if (gen != FBattleGen || n.FGameOver || n.FAnimating || n.FSelected >= 0 || n.FAIvsAI ||
                n.FState.ActivePlayer != n.FLocalSide || n.NoShipCanAct())
              return;
            NextShipClick();
          },
          350);
    }
  }
  RefreshBattleBars();
  Repaint();
  // The held end is cleared before it is shown, so it cannot be shown twice.
  if (FHeldEnd) {
    const TBattleEnd end = *FHeldEnd;
    FHeldEnd.reset();
    ShowBattleEnd(end);
  }
  if (FNetBattle) FNetBattle->Pump();  // the peer's news waited for this animation
  // The network auto-runner resumes on the next event-loop pass, and only if its generation has
  // not changed since.
  if (FNetAutoRunning) {
    const unsigned gen = FNetAutoGen;
    RunAfter(
        [this, gen] {
          if (gen == FNetAutoGen) NetAutoNext();
        },
        0);
  }
  MaybeAutoFinish();
  // The fleet order's next ship is started from the event loop, so this action's bars, reports and
  // end checks are done first.
  if (b.FFleetRunning) {  // the fleet order's next ship, after this action has settled
    const unsigned gen = FBattleGen;
    RunAfter(
        [this, gen] {
          if (gen == FBattleGen) FleetNext();
        },
        0);
  }
  // In AI against AI, none of the local player's prompts or automatic turn ending apply.
  if (b.FAIvsAI) return;
  if (b.AllShipsActed()) SetStatus(QStringLiteral("Všechny lodě odehrály — klikni Konec tahu"));
  // The turn is ended automatically 500 ms later if no ship can act. The callback checks
  // everything again, since the player may have switched the option off or started an animation in
  // the meantime.
  if (b.FAutoEndTurn && !lesson && !b.FGameOver && !b.FFleetRunning &&
      b.FState.ActivePlayer == b.FLocalSide && b.NoShipCanAct()) {
    const unsigned gen = FBattleGen;
    RunAfter(
        [this, gen] {
          const TBattleScreenState& n = FBattle;
          if (gen == FBattleGen && n.FAutoEndTurn && !n.FGameOver && !n.FAnimating &&
              n.FState.ActivePlayer == n.FLocalSide && n.NoShipCanAct())
            EndPlayerTurn();
        },
        500);
  }
}

void TFormMain::btnRotateClick(int AStep) {
  TBattleScreenState& b = FBattle;
  const TUnit* u = b.SelectedUnit();
  if (!u || b.FAnimating) return;
  if (BattleLesson()) {  // the lesson teaches turning by the route's end
    SetStatus(QStringLiteral("🦜 ") + QString::fromStdString(LangText("guide.only")));
    return;
  }
  // Adding 6 keeps the sum non-negative before the modulo: facing 0 with step −1 gives (0+6−1)%6 =
  // 5.
  auto turned = [AStep](Byte AFacing) { return static_cast<Byte>((AFacing + 6 + AStep) % 6); };
  // With no route planned, the rotation is a real action costing 1 AP and goes through the same
  // checks as any other action.
  if (b.FPlannedPath.size() < 2) {  // a turn in place happens at once
    TGameAction a;
    a.Kind = akRotate;
    a.UnitIndex = b.FSelected;
    a.MoveTo = u->Pos;
    a.NewFacing = turned(u->Facing);
    a.Cost = 1;
    DoPlayerAction(a);
    return;
  }
  // With a route planned, only the bow's course at the route's end changes. A negative remainder a
  // is shown as a warning, not refused here.
  b.FPlannedEndFacing = turned(b.FPlannedEndFacing);
  const THexCoord end = b.FPlannedPath.back();
  const int c = b.PlannedCost(), a = u->Move - c;
  const std::string dir = DirectionName(b.FPlannedEndFacing);
  if (a < 0)
    SetReport(
        Fmt("Cíl: [%d,%d] (kurz %s) — ⚠️ NEDOSTATEK AP! Cena: %d/%d AP (zbývá %d AP)",
            end.Q, end.R, dir, c, u->Move, a),
        Fmt("Nedostatek AP: plavba %d AP, loď má %d", c, u->Move));
  else
    SetReport(Fmt("Cíl: [%d,%d] (kurz %s) — Cena manévru: %d/%d AP (zbývá %d AP%s). Klikni pro "
                  "plavbu",
                  end.Q, end.R, dir, c, u->Move, a, a <= 0 ? ", bez salvy" : ", salva MOŽNÁ"),
              Fmt("Kurz v cíli %s: plavba %d AP, zbude %d", DirectionShortName(b.FPlannedEndFacing),
                  c, a));
  Repaint();
}

void TFormMain::btnWaitClick() {
  const TUnit* u = FBattle.SelectedUnit();
  if (!u) return;
  if (BattleLesson()) {
    SetStatus(QStringLiteral("🦜 ") + QString::fromStdString(LangText("guide.only")));
    return;
  }
  // Waiting ends the ship's turn at its current hex and facing, through the normal action path.
  TGameAction a;
  a.Kind = akWait;
  a.UnitIndex = FBattle.FSelected;
  a.MoveTo = u->Pos;
  a.NewFacing = u->Facing;
  DoPlayerAction(a);
}

void TFormMain::DropSelection() {
  TBattleScreenState& b = FBattle;
  // Whether anything was selected is read before clearing, so the "selection dropped" report
  // appears only when something was actually dropped.
  const bool had = b.HasSelection() || !b.FPlannedPath.empty() || b.FLockedTargetIdx >= 0;
  b.ClearSelection();
  // The status line and the report card must not go on describing the dropped plan.
  if (had) {
    b.FLastClickAction = "Výběr zrušen";
    SetReport("Výběr zrušen — klikni na svou loď", "Výběr zrušen");
  }
}

bool TFormMain::BattleKey(int AKey, bool AModified) {
  TBattleScreenState& b = FBattle;
  // Keys are handled only in UI mode 1, on the game page, with no question open. Returning false
  // passes the key on to other handlers.
  if (FUIMode != 1 || CurrentPage() != pgGame || FMsg->IsQuestion()) return false;
  TBoardCamera& cam = FBoard->Camera();
  // One pan step is 20% of the smaller view dimension: for a view 800 wide and 600 high, the step
  // is 120.
  const float step = 0.2f * std::min(cam.ViewW(), cam.ViewH());
  // Panning stops any zoom in progress and clamps the pan to its limits. It also clears the
  // auto-zoomed flag, so the camera no longer counts as auto-zoomed after the player moves it.
  auto pan = [&](float ADx, float ADy) {
    FBoard->ZoomTimer().stop();
    cam.StopZoom();
    cam.SetPan(cam.PanX() + ADx, cam.PanY() + ADy);
    cam.ClampPan();
    cam.SetAutoZoomed(false);
    Repaint();
  };
  switch (BattleKeyFor(AKey, AModified)) {
    case bkEndTurn:
      if (HudButtons(b).NextEnd) btnEndTurnClick();
      return true;
    case bkNextShip:
      NextShipClick();
      return true;
    case bkConfirm: {
      // The plan's second click: fire at the locked ship, else sail to the route's end.
      if (!TakesClicks() || !b.HasSelection()) return true;
      if (b.FLockedTargetIdx >= 0 && b.FLockedTargetIdx < static_cast<int>(b.FState.Units.size()))
        BoardClick(b.FState.Units[static_cast<size_t>(b.FLockedTargetIdx)].Pos, Qt::LeftButton);
      else if (b.FPlannedPath.size() >= 2)
        BoardClick(b.FPlannedPath.back(), Qt::LeftButton);
      return true;
    }
    case bkTurnLeft:
      if (HudButtons(b).ShipButtons) btnRotateClick(-1);
      return true;
    case bkTurnRight:
      if (HudButtons(b).ShipButtons) btnRotateClick(1);
      return true;
    case bkFleet:
      if (HudButtons(b).FleetEnabled) FleetTopClick();
      return true;
    case bkZoomIn:
    case bkZoomOut:
      FBoard->ZoomTimer().stop();
      // The zoom level is learned and the board redrawn only when WheelZoom reports a change.
      if (cam.WheelZoom(BattleKeyFor(AKey, AModified) == bkZoomIn ? 1 : -1)) {
        FBoard->LearnZoomLevel();
        Repaint();
      }
      return true;
    case bkPanLeft:
      // The pan offsets have the opposite sign to the key's direction: panning left adds step to
      // PanX.
      pan(step, 0);
      return true;
    case bkPanRight:
      pan(-step, 0);
      return true;
    case bkPanUp:
      pan(0, step);
      return true;
    case bkPanDown:
      pan(0, -step);
      return true;
    case bkNone:
      break;
  }
  return false;
}

void TFormMain::BoardHover(const THexCoord& AHex) {
  TBattleScreenState& b = FBattle;
  // Hexes off the board or outside the camera's play area are stored as {-1,-1}, so all of them
  // count as one "no hover" value.
  const THexCoord hex = AHex.OnBoard() && FBoard->Camera().InPlay(AHex) ? AHex : THexCoord{-1, -1};
  // Only a change of hovered hex triggers a board update, so pointer motion within one hex costs
  // nothing.
  if (hex == b.FHoverHex) return;
  b.FHoverHex = hex;
  FBoard->update();
}

void TFormMain::btnCancelClick() {
  if (FBattle.FAnimating) return;
  DropSelection();
  // Cancelling also zooms the board out to the overview, unlike a right click, which only drops
  // the selection.
  FBoard->ZoomOutForOverview();
  RefreshBattleBars();
  Repaint();
}

void TFormMain::NextShipClick() {
  TBattleScreenState& b = FBattle;
  if (!TakesClicks()) return;
  // The lesson picks its ships itself.
  if (BattleLesson()) return;
  const TSimState& st = b.FState;
  const int n = static_cast<int>(st.Units.size());
  for (int i = 0; i < n; ++i) {
    // The search starts at the ship after the selected one and wraps around. With n=5 and
    // FSelected=3 it tries 4,0,1,2,3; with FSelected=−1 it starts at 0. The outer "+ n) % n" keeps
    // k non-negative.
    const int k = ((b.FSelected + 1 + i) % n + n) % n;
    const TUnit& u = st.Units[static_cast<size_t>(k)];
    // Only our own ships that can still act and have AP left are picked. If none qualify, or there
    // are no ships at all, the fallback message below is shown.
    if (u.Owner != b.FLocalSide || !st.CanAct(k) || u.Move <= 0) continue;
    b.FSelected = k;
    b.FInspectedUnitIdx = -1;
    b.RefreshReach();
    SetStatus(QString::fromStdString(
        Fmt("%s — zbývá %d AP", UnitTypeName(GetUnitType(u.TypeId)), u.Move)));
    Repaint();
    // Both guide events are sent, so a lesson step that waits for either one sees the selection.
    GuideNotify("select");
    GuideNotify("nextship");
    return;
  }
  SetStatus(QStringLiteral("Žádná další loď s AP — klikni Konec tahu"));
  Repaint();
}

}  // namespace kel

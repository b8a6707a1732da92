/*
 * Turns a pair of simulation states, taken before and after an action, into what the player reads.
 * ActionHits compares the ships index by index to find HP lost and ships sunk, and the salvo
 * report and the opponent's turn tally are both built from that list. TallyAction is meant to be
 * called once for each action of a turn, adding into one TTurnTally, and TurnSummaryText then
 * reads that tally against the final state. HoverCardFor builds the pointer card from the screen
 * state and, over an enemy, asks the same target-lock calculator that a click uses.
 */
#include "app/battle_screen/battle_feedback.h"

#include <algorithm>

#include "app/battle_screen/hud.h"
#include "app/battle_screen/planning.h"
#include "rules/catalog.h"
#include "rules/format.h"
#include "rules/gunnery.h"

namespace kel {

namespace {

const std::string& ShipName(const TUnit& AShip) {
  return UnitTypeName(GetUnitType(AShip.TypeId));
}

const char* SideName(Byte AOwner) {
  return AOwner == 1 ? "Královští" : "Piráti";
}

// Czech counts: 1 salva, 2–4 salvy, 5+ salv.
std::string Count(int N, const char* AOne, const char* AFew, const char* AMany) {
  // Picks the Czech plural form from N: N=1 gives AOne ("1 salva"), N=3 gives AFew ("3 salvy"),
  // and N=7 or N=0 fall through to AMany ("7 salv", "0 salv").
  return Fmt("%d %s", N, N == 1 ? AOne : (N >= 2 && N <= 4 ? AFew : AMany));
}

std::string ShipState(const TUnit& AShip, int ADamage) {
  if (!AShip.Alive) return ShipName(AShip) + " potopena";
  return Fmt("%s −%d (%d/%d HP)", ShipName(AShip), ADamage, AShip.HP, AShip.MaxHP);
}

}  // namespace

std::vector<THitMark> ActionHits(const TSimState& ABefore, const TSimState& AAfter) {
  std::vector<THitMark> hits;
  // Only indices present in both states are compared, so a ship that exists in just one of them is
  // never reported.
  const size_t n = std::min(ABefore.Units.size(), AAfter.Units.size());
  for (size_t i = 0; i < n; ++i) {
    const TUnit& a = ABefore.Units[i];
    const TUnit& b = AAfter.Units[i];
    // A ship already dead before the action is skipped, so a sinking is reported only by the
    // action that caused it.
    if (!a.Alive) continue;
    // A ship that sank counts all the HP it had left as lost: 4 HP before and sunk afterwards
    // gives lost 4, even if its stored HP was not zeroed.
    const int lost = a.HP - (b.Alive ? b.HP : 0);
    // Living ships that lost nothing are dropped, but a ship that sank is kept even with lost 0,
    // so it still gets a mark with Sunk set.
    if (lost <= 0 && b.Alive) continue;
    hits.push_back({static_cast<int>(i), b.Pos, std::max(lost, 0), !b.Alive});
  }
  return hits;
}

std::string SinkingLine(const TUnit& AShip) {
  return Fmt("☠ %s (%s) potopena na [%d,%d]", ShipName(AShip), SideName(AShip.Owner), AShip.Pos.Q,
             AShip.Pos.R);
}

void TallyAction(TTurnTally& ATally, const TSimState& ABefore, const TGameAction& AAction,
                 const TSimState& AAfter) {
  if (AAction.UnitIndex >= 0 && AAction.UnitIndex < static_cast<int>(ABefore.Units.size())) {
    const TUnit& ship = ABefore.Units[static_cast<size_t>(AAction.UnitIndex)];
    // Side 0 means not yet known, so the first action with a valid ship fixes the tally's side to
    // that ship's owner.
    if (ATally.Side == 0) ATally.Side = ship.Owner;
    // A ship counts as sailed only if the action's destination differs from its position before
    // the action and the kind can move it; rotations and waits never count.
    if (AAction.MoveTo != ship.Pos &&
        (AAction.Kind == akMove || AAction.Kind == akAttack || AAction.Kind == akAbility))
      ++ATally.Sailed;
  }
  // Fire-keg abilities count as salvos alongside attacks, even when the unit index is out of
  // range.
  if (AAction.Kind == akAttack || AAction.Kind == akAbility) ++ATally.Salvos;
  for (const THitMark& h : ActionHits(ABefore, AAfter)) {
    // Ships owned by the tallying side are skipped, so its own losses never add to Damage, Hurt or
    // Sunk.
    if (AAfter.Units[static_cast<size_t>(h.Unit)].Owner == ATally.Side) continue;
    ATally.Damage += h.Damage;
    // Hurt keeps each ship once, in order of its first hit. Sunk is appended without that check,
    // because ActionHits skips ships that were already dead.
    if (std::find(ATally.Hurt.begin(), ATally.Hurt.end(), h.Unit) == ATally.Hurt.end())
      ATally.Hurt.push_back(h.Unit);
    if (h.Sunk) ATally.Sunk.push_back(h.Unit);
  }
}

std::string TurnSummaryText(const TTurnTally& ATally, const TSimState& AAfter) {
  std::string text = "Tah soupeře: ";
  // With no salvos the damage figure is left out, even if Damage is not zero.
  if (ATally.Salvos == 0)
    text += "bez salvy";
  else
    text += Count(ATally.Salvos, "salva", "salvy", "salv") + Fmt(", poškození %d", ATally.Damage);
  text += ".";
  // The ships that took damage: each with what it lost this turn and what it has left.
  std::vector<std::string> parts;
  for (int u : ATally.Hurt) {
    // HP is read from the state after the whole turn, so a ship hit twice shows only its final HP,
    // not each hit.
    const TUnit& ship = AAfter.Units[static_cast<size_t>(u)];
    parts.push_back(ship.Alive ? Fmt("%s %d/%d HP", ShipName(ship), ship.HP, ship.MaxHP)
                               : ShipName(ship) + " potopena");
  }
  if (!parts.empty()) {
    text += " Zasaženo: ";
    for (size_t i = 0; i < parts.size(); ++i) text += (i ? ", " : "") + parts[i];
    text += ".";
  }
  if (ATally.Sailed > 0)
    text += " " + Count(ATally.Sailed, "loď plula", "lodě pluly", "lodí plulo") + ".";
  return text;
}

std::string SalvoResultText(const std::vector<THitMark>& AHits, const TSimState& AAfter,
                            Byte AShooterSide) {
  std::string text;
  for (const THitMark& h : AHits) {
    const TUnit& ship = AAfter.Units[static_cast<size_t>(h.Unit)];
    // The shooter's own ships are left out of the report even if they took damage.
    if (ship.Owner == AShooterSide) continue;
    text += (text.empty() ? "Zásah: " : ", ") + ShipState(ship, h.Damage);
  }
  // No enemy was hit, so the miss text is returned instead of an empty string.
  return text.empty() ? std::string("Salva minula — bez poškození") : text;
}

THoverCard HoverCardFor(const TBattleScreenState& AB, const THexCoord& AHex) {
  THoverCard card;
  const TSimState& st = AB.FState;
  int idx = -1;
  for (size_t i = 0; i < st.Units.size(); ++i)
    if (st.Units[i].Alive && st.Units[i].Pos == AHex) idx = static_cast<int>(i);
  if (idx < 0) return card;
  const TUnit& u = st.Units[static_cast<size_t>(idx)];
  const TShipCard ship = ShipCardFor(AB, idx);
  card.Show = true;
  card.Title = ship.Title;
  card.Color = ship.Color;
  card.Body = Fmt("AP %d/%d · ", u.Move, u.MaxMove) + ship.Body;
  const std::string traits = TraitsText(u.TypeId);
  if (!traits.empty()) card.Body += "\n" + traits;
  const TUnit* sel = AB.SelectedUnit();
  // No salvo preview is added when nothing is selected, when the hovered ship is on the selected
  // ship's side, or while an animation runs.
  if (!sel || u.Owner == sel->Owner || AB.FAnimating) return card;
  // What a click would lock: the same calculator the click uses, so the preview never lies.
  const TTargetLock lock = LockTarget(AB, idx);
  switch (lock.Stage) {
    case lsFromSpot:
    case lsFromDestination:
    case lsBestApproach:
      card.Damage = lock.Damage;
      card.Body +=
          Fmt("\n🎯 Salva: očekávané poškození %d · %s", lock.Damage, FireZoneName(lock.Zone));
      // The two stages other than lsFromSpot need the ship to sail before it fires, so the card
      // says so.
      if (lock.Stage != lsFromSpot) card.Body += " (po plavbě)";
      break;
    case lsUnarmed:
      card.Body += "\n🎯 Vybraná loď nemá děla";
      break;
    case lsNoAP:
      card.Body += "\n🎯 Vybraná loď nemá AP na salvu";
      break;
    default:
      card.Body += "\n🎯 Mimo dostřel v tomto tahu";
      break;
  }
  return card;
}

}  // namespace kel

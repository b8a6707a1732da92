// Turn cycle, victory check and small queries on the battle state.
#include <algorithm>

#include "rules/catalog.h"
#include "rules/rounding.h"
#include "rules/types.h"

namespace kel {

// Sunk ships are not counted; CheckVictory treats a zero here as that side's defeat.
int TSimState::CountAlive(Byte AOwner) const {
  int n = 0;
  for (const TUnit& u : Units)
    if (u.Alive && u.Owner == AOwner) ++n;
  return n;
}

bool TSimState::CanAct(int i) const {
  return i >= 0 && i < static_cast<int>(Units.size()) && Units[static_cast<size_t>(i)].Alive &&
         !Units[static_cast<size_t>(i)].HasActedThisTurn;
}

int UnitIndexAt(const TSimState& st, const THexCoord& hex) {
  for (size_t i = 0; i < st.Units.size(); ++i)
    if (st.Units[i].Alive && st.Units[i].Pos == hex) return static_cast<int>(i);
  return -1;
}

TVictoryTiming DefaultTiming(TVictoryKind k) {
  return (k == vkDestroyAll || k == vkReachHex) ? vtImmediate : vtEndOfTurn;
}

// For hold-hex with MaxTurns 0 and TurnLimit 4 the cap is 12; every other kind returns TurnLimit
// unchanged.
std::int32_t TObjective::GameTurnLimit() const {
  if (Kind == vkHoldHex) return MaxTurns > 0 ? MaxTurns : 3 * TurnLimit;
  return TurnLimit;
}

// Heals only live ships of ASide that have a passive self-heal effect or at least five upgrades;
// ships without the effect, or with a zero magnitude, repair a tenth of MaxHP.
void TSimState::HealSide(Byte ASide) {
  for (TUnit& u : Units) {
    if (!u.Alive || u.Owner != ASide) continue;
    float m = 0;
    const bool hasRepair = FindAbilityEffect(u, aeSelfHeal, atPassive, m);
    if (!hasRepair && u.Upgrades < 5) continue;
    if (!hasRepair || m == 0.0f) m = 0.1f;
    // MaxHP times the single-precision magnitude, in double, rounded without a float step.
    const int repair =
        std::max(1, RoundHalfEven(static_cast<double>(u.MaxHP) * static_cast<double>(m)));
    // At least 1 HP is repaired: MaxHP 3 at 0.1 gives 0.3, which rounds to 0 and is raised to 1.
    // HP never passes MaxHP, and the sum saturates instead of overflowing.
    u.HP = std::min(u.MaxHP, SatAdd(u.HP, repair));
  }
}

// Side 1 hands over to side 2, and any other value hands over to side 1, so a new round starts
// whenever side 1 comes up.
void TSimState::EndTurn() {
  // The hold is counted for the side ending its turn, before the switch.
  if (Objective.Kind == vkHoldHex && ActivePlayer == Objective.Side) {
    const int h = UnitIndexAt(*this, Objective.TargetHex);
    // Any turn that ends without the objective side on the hex resets the count, so it only ever
    // holds consecutive turns.
    if (h >= 0 && Units[static_cast<size_t>(h)].Owner == Objective.Side)
      HoldCounter = SatAdd(HoldCounter, 1);
    else
      HoldCounter = 0;
  }
  const Byte next = ActivePlayer == 1 ? 2 : 1;
  if (next == 1) {
    TurnNumber = SatAdd(TurnNumber, 1);
    // The wind steps to the next of six directions on rounds 4, 8, 12 and so on, wrapping from 5
    // to 0.
    if (TurnNumber % 4 == 0) WindDir = static_cast<Byte>((WindDir + 1) % 6);
  }
  ActivePlayer = next;
  // Sunk ships are reset too; it changes nothing they can do.
  for (TUnit& u : Units) {
    // Only the side about to move is reset: actions and salvos cleared, movement refilled and
    // cooldown counted down by one.
    if (u.Owner != next) continue;
    u.HasActedThisTurn = false;
    u.SalvosThisTurn = 0;
    u.Move = u.MaxMove;
    if (u.AbilityCooldown > 0) --u.AbilityCooldown;
  }
  // Healing runs after the reset, at the start of the new side's turn.
  HealSide(next);
}

// Returns the winning side, 1 or 2, or 0 while the battle goes on; a timing other than the
// objective's own only applies the round limit.
Byte TSimState::CheckVictory(TVictoryTiming ATiming) const {
  const TObjective& o = Objective;
  // The round limit is tested before the objective's own timing.
  if (ATiming == vtEndOfTurn && (o.Kind == vkDestroyAll || o.Kind == vkReachHex) &&
      o.TurnLimit > 0 && TurnNumber >= o.TurnLimit && ActivePlayer == 2)
    return 2;
  if (ATiming != o.Timing) return 0;
  // Side 1 is checked first, so when both fleets are gone side 2 wins.
  if (CountAlive(1) == 0) return 2;
  if (CountAlive(2) == 0) return 1;
  const int n = static_cast<int>(Units.size());
  switch (o.Kind) {
    case vkDestroyAll:
      return 0;
    case vkReachHex: {
      const int g = o.GuardedUnitIdx;
      // With a valid guarded ship of side 1 only that ship counts: sunk loses, on the target hex
      // wins. Otherwise any live side-1 ship on the target wins.
      if (g >= 0 && g < n && Units[static_cast<size_t>(g)].Owner == 1) {
        const TUnit& e = Units[static_cast<size_t>(g)];
        if (!e.Alive) return 2;
        return e.Pos == o.TargetHex ? 1 : 0;
      }
      const int at = UnitIndexAt(*this, o.TargetHex);
      return (at >= 0 && Units[static_cast<size_t>(at)].Owner == 1) ? 1 : 0;
    }
    case vkHoldHex: {
      const int h = UnitIndexAt(*this, o.TargetHex);
      const bool held = h >= 0 && Units[static_cast<size_t>(h)].Owner == o.Side;
      if (held && HoldCounter >= o.TurnLimit) return o.Side == 1 ? 1 : 2;
      const int cap = o.GameTurnLimit();
      // When the cap is reached on side 2's turn, a side-2 holder wins if the +1 for the turn now
      // ending completes the limit; otherwise side 1 defending loses to side 2, and any other side
      // loses to side 1.
      if (cap > 0 && TurnNumber >= cap && ActivePlayer == 2) {
        if (o.Side == 2 && h >= 0 && Units[static_cast<size_t>(h)].Owner == 2 &&
            HoldCounter + 1 >= o.TurnLimit)
          return 2;
        if (o.Side == 1) return 2;
        return 1;
      }
      return 0;
    }
    case vkProtectUnit: {
      const int g = o.GuardedUnitIdx;
      // An out-of-range index counts as a lost ship, so side 2 wins.
      if (g < 0 || g >= n || !Units[static_cast<size_t>(g)].Alive) return 2;
      if (o.TurnLimit > 0 && TurnNumber >= o.TurnLimit) return 1;
      return 0;
    }
    case vkSurviveTurns:
      // With TurnLimit 0, side 1 wins at the first check that gets this far.
      return TurnNumber >= o.TurnLimit ? 1 : 0;
  }
  return 0;
}

}  // namespace kel

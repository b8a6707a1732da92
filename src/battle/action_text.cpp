/*
 * Turns wind and heading indices and a planned game action into the battle log's Czech text.
 * ActionLogLine reads the state as it stands before the action lands, and for attacks it asks the
 * gunnery rules for the damage and fire zone from the action's planned position and facing.
 */
#include "battle/action_text.h"

#include "rules/catalog.h"
#include "rules/format.h"
#include "rules/gunnery.h"
#include "rules/rounding.h"

namespace kel {

std::string DirectionName(int d) {
  // Indices 0 to 5 select the six headings in this order. Any other value, such as -1 or 6, falls
  // to the windless text.
  static const char* const kNames[] = {"→ V (Východní)",       "↘ JV (Jihovýchodní)",
                                       "↙ JZ (Jihozápadní)",   "← Z (Západní)",
                                       "↖ SZ (Severozápadní)", "↗ SV (Severovýchodní)"};
  return d >= 0 && d < 6 ? kNames[d] : "Bezvětří";
}

namespace {

// An index outside Units yields a generic ship word instead of reading past the vector.
std::string ShipName(const TSimState& st, int i) {
  if (i < 0 || i >= static_cast<int>(st.Units.size())) return "Loď";
  return UnitTypeName(GetUnitType(st.Units[static_cast<size_t>(i)].TypeId));
}

}  // namespace

std::string ActionLogLine(const TSimState& st, const TGameAction& a) {
  const int turn = st.TurnNumber;
  // Units is indexed without a check, so a.UnitIndex must be a valid index into st.Units.
  const TUnit& s = st.Units[static_cast<size_t>(a.UnitIndex)];
  const std::string side = s.Owner == 1 ? "Flotila" : "Piráti";
  const std::string name = ShipName(st, a.UnitIndex);
  // A move-and-fire line includes its sailing part only when the planned position differs from the
  // ship's current one.
  const bool moved = !(a.MoveTo == s.Pos);
  switch (a.Kind) {
    case akMove:
      return Fmt("Tah %d [%s]: %s pluje na [%d,%d] (kurz %s)", turn, side, name, a.MoveTo.Q,
                 a.MoveTo.R, DirectionName(a.NewFacing));
    case akRotate:
      return Fmt("Tah %d [%s]: %s otáčí příď na kurz %s", turn, side, name,
                 DirectionName(a.NewFacing));
    case akAttack: {
      // With no unit on the target hex, the line names the hex by its coordinates, keeps the
      // generic salvo word and reports 0 HP.
      const int t = UnitIndexAt(st, a.AttackTarget);
      std::string tname = Fmt("Hex [%d,%d]", a.AttackTarget.Q, a.AttackTarget.R);
      std::string hit = "Salva";
      int dmg = 0;
      if (t >= 0) {
        tname = ShipName(st, t);
        dmg = ComputeDamage(st, a.UnitIndex, t, a.MoveTo, a.NewFacing);
        // Fire zones other than 0, 1, 3 and 5 share the default salvo label.
        switch (FireZone(a.MoveTo, a.NewFacing, a.AttackTarget)) {
          case 0:
            hit = "Zásah příďovými děly";
            break;
          case 1:
            hit = "Okrajový zásah Z1";
            break;
          case 3:
            hit = "Přímý zásah Z3";
            break;
          case 5:
            hit = "Plný středový zásah Z5";
            break;
          default:
            hit = "Zásah salvou";
            break;
        }
      }
      if (!moved)
        return Fmt("Tah %d [%s]: %s pálí na %s — %s (-%d HP)", turn, side, name, tname, hit, dmg);
      return Fmt("Tah %d [%s]: %s pluje na [%d,%d] (kurz %s) a pálí na %s — %s (-%d HP)", turn,
                 side, name, a.MoveTo.Q, a.MoveTo.R, DirectionName(a.NewFacing), tname, hit, dmg);
    }
    case akAbility: {
      // The ability's damage is the ship's Damage scaled by Skill as a percentage; for example,
      // Damage 30 and Skill 50 give 15.
      const int dmg = RoundHalfEven(static_cast<double>(s.Damage) * s.Skill / 100.0);
      if (!moved)
        return Fmt(
            "Tah %d [%s]: %s odpaluje Zápalné sudy na [%d,%d] — plošný zásah i sousedních hexů "
            "(-%d HP)",
            turn, side, name, a.AttackTarget.Q, a.AttackTarget.R, dmg);
      return Fmt(
          "Tah %d [%s]: %s pluje na [%d,%d] (kurz %s) a odpaluje Zápalné sudy na [%d,%d] — "
          "plošný zásah i sousedních hexů (-%d HP)",
          turn, side, name, a.MoveTo.Q, a.MoveTo.R, DirectionName(a.NewFacing), a.AttackTarget.Q,
          a.AttackTarget.R, dmg);
    }
    case akWait:
      return Fmt("Tah %d [%s]: %s drží pozici", turn, side, name);
    default:
      return Fmt("Tah %d [%s]: %s", turn, side, name);
  }
}

}  // namespace kel

/*
 * Decides where a ship can shoot and how hard it hits, built on the hex centres from hex.h.
 * Bearings come from HexBearing; they are made relative to the ship's facing in 60-degree steps,
 * rounded to hundredths and sorted into bow, broadside zones and stern. Target searches fill a
 * TShooter once per shooter and test each unit for range, owner and arc. ComputeDamage multiplies
 * the attacker's damage by skill, ability, zone, upgrade and terrain factors. The TSimState
 * members here add experience and mark sunk ships, and ApplyAreaDamage uses them for a seven-hex
 * blast.
 */
#include "rules/gunnery.h"

#include <algorithm>
#include <cmath>

#include "rules/rounding.h"

namespace kel {

namespace {

// Type id treated as the mortar: it ignores arcs in Hits, may fire from the bow and gets
// effectiveness 1 in ComputeDamage.
constexpr int kMortar = 3;

bool IndexOk(const TSimState& st, int i) {
  return i >= 0 && i < static_cast<int>(st.Units.size());
}

}  // namespace

// Degrees from -180 to 180; HexCenter's Y grows with R, so a target on a later row gives a
// positive bearing, and 0 points along increasing Q.
double HexBearing(const THexCoord& from, const THexCoord& target) {
  const THexCenter a = HexCenter(from);
  const THexCenter b = HexCenter(target);
  const float dy = b.Y - a.Y;
  const float dx = b.X - a.X;
  return std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 180.0 / M_PI;
}

float RelativeFromBearing(double bearing, int facing) {
  // Each facing step turns the frame by 60 degrees; fmod keeps the sign of its input, which is why
  // 360 is added to negatives.
  double deg = bearing - 60.0 * facing;
  deg = std::fmod(deg, 360.0);
  if (deg < 0) deg += 360.0;
  // Hundredths, so that 30.0000004 counts as 30 at the arc edges.
  double r = static_cast<double>(RoundHalfEven64(deg * 100.0)) / 100.0;
  // A value such as 359.996 rounds to 360.00 and is wrapped to 0, keeping the result below 360.
  if (r >= 360.0) r = 0;
  return static_cast<float>(r);
}

float RelativeBearing(const THexCoord& from, int facing, const THexCoord& target) {
  return RelativeFromBearing(HexBearing(from, target), facing);
}

bool InBowArc(const THexCoord& from, int facing, const THexCoord& target) {
  const float b = RelativeBearing(from, facing, target);
  return b <= 30.0f || b >= 330.0f;
}

bool InBroadsideArc(const THexCoord& from, int facing, const THexCoord& target) {
  const float b = RelativeBearing(from, facing, target);
  return (b > 30.0f && b < 150.0f) || (b > 210.0f && b < 330.0f);
}

int FireZone(const THexCoord& from, int facing, const THexCoord& target) {
  const float b = RelativeBearing(from, facing, target);
  if (b <= 30.0f || b >= 330.0f) return 0;
  if (b >= 150.0f && b <= 210.0f) return -1;
  // c is the angle off the beam (90 or 270): 0 means square abeam, and it approaches 60 at the bow
  // and stern edges.
  const float c = b < 180.0f ? std::fabs(b - 90.0f) : std::fabs(b - 270.0f);
  // Neighbour centres lie at multiples of 60 degrees and facings turn in 60-degree steps, so a
  // side neighbour sits at 60 or 120 with c exactly 30; the limit of 31 puts both in zone 5, not
  // zone 3.
  if (from.Distance(target) <= 1) return c <= 31.0f ? 5 : 3;
  if (c <= 16.0f) return 5;
  if (c <= 38.0f) return 3;
  return 1;
}

// Any value other than 0, 1, 3 and 5, including the stern's -1, reads as outside the firing
// sector.
std::string FireZoneName(int zone) {
  switch (zone) {
    case 0:
      return "Příďová děla (Účinnost 40%)";
    case 1:
      return "zóna Z1 (Krajní úhel — Účinnost 55%)";
    case 3:
      return "zóna Z3 (Střední pásmo — Účinnost 80%)";
    case 5:
      return "zóna Z5 (Střed boku — Max účinnost 100%)";
    default:
      return "Mimo palebný sektor";
  }
}

int EffectiveAttackRange(const TUnit& ship) {
  int r = GetUnitType(ship.TypeId).AttackRange;
  float m = 0;
  if (FindAbilityEffect(ship, aeExtraRange, atPassive, m))
    r += RoundHalfEven(static_cast<double>(m));
  return r;
}

int MinAttackRange(const TUnit& ship) {
  const int m = GetUnitType(ship.TypeId).MinAttackRange;
  // A minimum of 0 or less counts as 1, so Hits never accepts a unit at distance 0.
  return m <= 0 ? 1 : m;
}

bool CanFireBow(const TUnit& ship) {
  // Bow fire needs the mortar type, at least two upgrades or any passive extra-range effect.
  return ship.TypeId == kMortar || ship.Upgrades >= 2 || HasPassiveEffect(ship, aeExtraRange);
}

namespace {

// The per-target test of TargetsInArc, with the shooter's range facts worked out once.
struct TShooter {
  const TUnit* S;
  // Range and MinR bound the distance inclusively on both sides; Bow holds CanFireBow's answer for
  // arc tests.
  int Range;
  int MinR;
  bool Mortar;
  bool Bow;
};

// Returns false for a bad index or a shooter without positive range, which leaves every target
// search empty.
bool ShooterOf(const TSimState& st, int idx, TShooter& sh) {
  if (!IndexOk(st, idx)) return false;
  sh.S = &st.Units[static_cast<size_t>(idx)];
  sh.Range = EffectiveAttackRange(*sh.S);
  sh.MinR = MinAttackRange(*sh.S);
  sh.Mortar = sh.S->TypeId == kMortar;
  sh.Bow = CanFireBow(*sh.S);
  return sh.Range > 0;
}

bool Hits(const TShooter& sh, const TUnit& t, const THexCoord& from, int facing) {
  // Dead units and every unit of the shooter's owner, the shooter itself included, are rejected.
  if (!t.Alive || t.Owner == sh.S->Owner) return false;
  const int d = from.Distance(t.Pos);
  if (d < sh.MinR || d > sh.Range) return false;
  // A mortar skips the arc test, so only the distance band counts.
  if (sh.Mortar) return true;
  return InFiringArc(RelativeBearing(from, facing, t.Pos), sh.Bow);
}

}  // namespace

bool IsTargetInArc(const TSimState& st, int idx, const THexCoord& from, int facing, int ti) {
  TShooter sh;
  if (!ShooterOf(st, idx, sh) || !IndexOk(st, ti)) return false;
  return Hits(sh, st.Units[static_cast<size_t>(ti)], from, facing);
}

void TargetsInArcInto(const TSimState& st, int idx, const THexCoord& from, int facing,
                      std::vector<int>& out) {
  // Clearing first means a reused buffer holds only this search; indices are pushed in ascending
  // order.
  out.clear();
  TShooter sh;
  if (!ShooterOf(st, idx, sh)) return;
  for (size_t i = 0; i < st.Units.size(); ++i)
    if (Hits(sh, st.Units[i], from, facing)) out.push_back(static_cast<int>(i));
}

std::vector<int> TargetsInArc(const TSimState& st, int idx, const THexCoord& from, int facing) {
  std::vector<int> out;
  TargetsInArcInto(st, idx, from, facing, out);
  return out;
}

std::vector<int> TargetsFromHex(const TSimState& st, int idx, const THexCoord& from) {
  if (!IndexOk(st, idx)) return {};
  // Tests targets from any hex, but at the ship's current facing.
  return TargetsInArc(st, idx, from, st.Units[static_cast<size_t>(idx)].Facing);
}

std::vector<int> TargetsNow(const TSimState& st, int idx) {
  if (!IndexOk(st, idx)) return {};
  const TUnit& s = st.Units[static_cast<size_t>(idx)];
  return TargetsInArc(st, idx, s.Pos, s.Facing);
}

int ComputeDamage(const TSimState& st, int ai, int ti, const THexCoord& from, int facing) {
  // Bad indices give the minimum damage of 1 instead of failing.
  if (!IndexOk(st, ai) || !IndexOk(st, ti)) return 1;
  const TUnit& A = st.Units[static_cast<size_t>(ai)];
  const TUnit& T = st.Units[static_cast<size_t>(ti)];
  const float s = static_cast<float>(static_cast<double>(A.Skill) / 100.0);
  float a = 1.0f;
  float m = 0;
  if (FindAbilityEffect(A, aeDamageMult, atOnAttack, m)) a = m;
  float e;
  if (A.TypeId == kMortar) {
    e = 1.0f;
  } else if (InBowArc(from, facing, T.Pos)) {
    e = 0.4f;
  } else {
    switch (FireZone(from, facing, T.Pos)) {
      case 1:
        e = 0.55f;
        break;
      case 3:
        e = 0.8f;
        break;
      default:
        e = 1.0f;
        break;
    }
  }
  // Four or more attacker upgrades add 30 percent.
  const float k = A.Upgrades >= 4 ? 1.0f + 0.3f : 1.0f;
  // p is the terrain defence of the target's hex plus 15 for a target with at least one upgrade; f
  // = 1 - p/100 is floored at 0.1, so a p of 90 or more still lets a tenth through.
  int p = GetTerrainType(st.Terrain[static_cast<size_t>(HexIndex(T.Pos))]).DefenseBonus;
  if (T.Upgrades >= 1) p += 15;
  float f = static_cast<float>(1.0 - static_cast<double>(p) / 100.0);
  if (f < 0.1f) f = 0.1f;
  // Worked: Damage 20, Skill 80, no damage ability, zone 3 (0.8), under four upgrades and p 40
  // give 20 x 0.8 x 0.8 x 0.6 = 7.68, rounded to 8; anything that rounds to 0 still deals 1.
  const double v = static_cast<double>(A.Damage) * static_cast<double>(s) * static_cast<double>(a) *
                   static_cast<double>(e) * static_cast<double>(k) * static_cast<double>(f);
  const float vs = static_cast<float>(v);
  return std::max(1, RoundHalfEven(static_cast<double>(vs)));
}

int TSimState::SalvoDamage(int ai, int ti, Byte facing) const {
  if (ai < 0 || ai >= static_cast<int>(Units.size())) return 1;
  // The salvo is fired from the attacker's own position but with the facing passed in.
  return ComputeDamage(*this, ai, ti, Units[static_cast<size_t>(ai)].Pos, facing);
}

void TSimState::GrantXP(int i, bool killed) {
  if (i < 0 || i >= static_cast<int>(Units.size())) return;
  // A kill gives 3 experience and any other hit gives 1; a bad index is ignored.
  Units[static_cast<size_t>(i)].XP = SatAdd(Units[static_cast<size_t>(i)].XP, killed ? 3 : 1);
}

void TSimState::RemoveSunk() {
  // Sunk ships are only flagged and stay in Units, so indices into Units keep pointing at the same
  // ships.
  for (TUnit& u : Units)
    if (u.Alive && u.HP < 1) u.Alive = false;
}

void ApplyAreaDamage(TSimState& st, int ai, const THexCoord& target, const TAbility& ability) {
  if (!IndexOk(st, ai)) return;
  // A copy of the attacker, taken before the loop changes units in st.
  const TUnit A = st.Units[static_cast<size_t>(ai)];
  const double dv = static_cast<double>(A.Damage) * (static_cast<double>(A.Skill) / 100.0) *
                    static_cast<double>(ability.Magnitude);
  // Damage x Skill/100 x the ability magnitude, rounded through float and at least 1; no arc, zone
  // or terrain factor applies.
  const int dmg = std::max(1, RoundHalfEven(static_cast<double>(static_cast<float>(dv))));
  THexCoord hexes[7];
  hexes[0] = target;
  // The blast covers the target hex and its six neighbours; neighbours off the board are skipped,
  // but the centre is used as given.
  for (int d = 0; d < 6; ++d) hexes[d + 1] = target.StepInDir(d);
  for (int h = 0; h < 7; ++h) {
    if (h > 0 && !hexes[h].OnBoard()) continue;
    const int t = UnitIndexAt(st, hexes[h]);
    // Empty hexes and the attacker's own side, the attacker included, take no damage.
    if (t < 0 || st.Units[static_cast<size_t>(t)].Owner == A.Owner) continue;
    st.Units[static_cast<size_t>(t)].HP = SatAdd(st.Units[static_cast<size_t>(t)].HP, -dmg);
    // Each unit hit grants the attacker experience, 3 when its HP fell below 1, so one blast can
    // give several awards.
    st.GrantXP(ai, st.Units[static_cast<size_t>(t)].HP < 1);
  }
}

}  // namespace kel

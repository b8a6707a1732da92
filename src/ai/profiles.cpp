/*
 * Turns an AI level number into a profile of scoring weights, stance, randomness, names and
 * descriptions, and applies that level's ship bonus to one side's units. GetLevelProfile starts
 * from the struct's default values and overwrites them per level. Levels 2 and 3 share one setup
 * helper, levels 4 and 5 share another, and any other level gets a fallback. Name and description
 * lookups choose Czech or English text by a language code, defaulting to the global
 * ProfileLanguage.
 */
#include "ai/profiles.h"

#include <algorithm>
#include <vector>

#include "rules/format.h"

namespace kel {

// A value of 0 or more replaces SetPlay45's fleet bonus of 25 and is read when the profile is
// built; -1 keeps 25.
std::int32_t FleetBonusOverride = -1;
// 1 makes the one-argument lookups prefer Czech text; any other value prefers English.
int ProfileLanguage = 1;

namespace {

// Used for levels 2 and 3. FocusFire, KillRiskWeight and FleetBonusPct are not set here and keep
// their struct defaults.
void SetPlay23(TAILevelProfile& p) {
  p.WeightKill = 120;
  p.WeightDamage = 14;
  p.WeightObjective = 60;
  p.WeightSelfSafety = 10;
  p.WeightPosition = 12;
  p.Stance = asAggressive;
  p.ApproachWeight = 20;
  p.IdealRangeBonus = 20;
  p.ThreatMode = 2;
  p.FacingBonus = 30;
  p.RetreatHPPct = 25;
  // FleetMode 2 lets the planner escort, block and run, but its final filter turns Hunt and
  // Regroup into Engage.
  p.FleetMode = 2;
  p.WeightEscort = 20;
  p.WeightFocus = 30;
  p.RandomFactor = 8;
  p.PickWorseProbability = 5;
}

// Used for levels 4 and 5. It sets no RandomFactor or PickWorseProbability, so those keep their
// struct defaults.
void SetPlay45(TAILevelProfile& p) {
  p.WeightKill = 160;
  p.WeightDamage = 18;
  p.WeightObjective = 80;
  p.WeightSelfSafety = 12;
  p.WeightPosition = 18;
  p.Stance = asObjective;
  p.ApproachWeight = 18;
  p.IdealRangeBonus = 22;
  p.ThreatMode = 2;
  p.FacingBonus = 40;
  p.RetreatHPPct = 35;
  p.FocusFire = true;
  p.KillRiskWeight = 80;
  // FleetMode 3 keeps every order kind and ranks the focus target by HP left after expected fire.
  p.FleetMode = 3;
  p.FleetBonusPct = FleetBonusOverride >= 0 ? FleetBonusOverride : 25;
  p.WeightEscort = 30;
  p.WeightFocus = 50;
}

// Returns the requested language's text, falling back to the other when it is empty; both empty
// gives an empty string.
std::string PickText(const std::string& cz, const std::string& en, int lang) {
  const std::string& first = lang == 1 ? cz : en;
  if (!first.empty()) return first;
  return en.empty() ? cz : en;
}

}  // namespace

// Level 1 and the fallback set their weights inline and set no FleetMode, so their fleet planning
// depends on the struct default.
TAILevelProfile GetLevelProfile(int ALevel) {
  TAILevelProfile p;
  p.AILevel = ALevel;
  switch (ALevel) {
    case 1:
      p.NameShortCZ = "Plavčík";
      p.NameShortEN = "Cabin Boy";
      p.DescriptionCZ = "Útočí hlava nehlava, nehlídá si boky a často chybuje. První soupeř.";
      p.DescriptionEN =
          "Charges in, ignores his flanks and makes frequent mistakes. A first opponent.";
      p.WeightKill = 80;
      p.WeightDamage = 8;
      p.WeightObjective = 30;
      p.WeightSelfSafety = 5;
      p.WeightPosition = 5;
      p.Stance = asAggressive;
      p.RandomFactor = 40;
      p.PickWorseProbability = 40;
      p.AIElo = 500;
      break;
    case 2:
      p.NameShortCZ = "Lodník";
      p.NameShortEN = "Sailor";
      p.DescriptionCZ =
          "Počítá s palebnými výsečemi soupeře, natáčí se bokem k salvě a poškozenou loď stáhne.";
      p.DescriptionEN =
          "Reads enemy firing arcs, turns broadside to fire and pulls back damaged ships.";
      SetPlay23(p);
      p.AIElo = 1000;
      break;
    case 3:
      p.NameShortCZ = "Kapitán";
      p.NameShortEN = "Captain";
      p.DescriptionCZ = "Jako Lodník, navíc jeho lodě mají o 20 % víc trupu a palebné síly.";
      p.DescriptionEN = "Like the Sailor, but his ships have 20 % more hull and firepower.";
      SetPlay23(p);
      p.AIElo = 1400;
      p.ShipBonusPct = 20;
      break;
    case 4:
      p.NameShortCZ = "Admirál";
      p.NameShortEN = "Admiral";
      p.DescriptionCZ =
          "velí celé flotile — soustředí palbu, kryje nositele cíle, drží odstup na dostřel. "
          "Lodě o 20 % silnější.";
      p.DescriptionEN =
          "commands the whole fleet — focuses fire, screens the objective carrier, keeps range. "
          "Ships 20 % stronger.";
      SetPlay45(p);
      p.TimeBudgetMs = 1500;
      p.AIElo = 1800;
      p.ShipBonusPct = 20;
      break;
    case 5:
      p.NameShortCZ = "Neptun";
      p.NameShortEN = "Neptune";
      p.DescriptionCZ = "jako Admirál, lodě o 40 % silnější. Nechybuje a nemá slitování.";
      p.DescriptionEN = "like the Admiral, ships 40 % stronger. Never errs, shows no mercy.";
      SetPlay45(p);
      p.TimeBudgetMs = 2500;
      p.AIElo = 2200;
      p.ShipBonusPct = 40;
      break;
    default:
      p.NameShortCZ = "Brouk";
      p.NameShortEN = "Bug";
      p.DescriptionCZ = "Nespolehlivý záložní profil.";
      p.DescriptionEN = "Unreliable fallback profile.";
      p.WeightKill = 60;
      p.WeightDamage = 5;
      p.WeightObjective = 20;
      p.WeightSelfSafety = 0;
      p.WeightPosition = 5;
      p.Stance = asAggressive;
      p.RandomFactor = 60;
      p.PickWorseProbability = 70;
      p.AIElo = 300;
      break;
  }
  return p;
}

std::string LevelShortName(const TAILevelProfile& p, int lang) {
  return PickText(p.NameShortCZ, p.NameShortEN, lang);
}
std::string LevelShortName(const TAILevelProfile& p) {
  return LevelShortName(p, ProfileLanguage);
}
std::string LevelDescription(const TAILevelProfile& p, int lang) {
  return PickText(p.DescriptionCZ, p.DescriptionEN, lang);
}
std::string LevelDescription(const TAILevelProfile& p) {
  return LevelDescription(p, ProfileLanguage);
}

// Raises MaxHP, HP and Damage of the side's live ships by ShipBonusPct, rounded up. MaxHP 50 at 20
// % gains 10, and Damage 7 gains 2 because (140 + 99) / 100 = 2. HP gains the same amount as
// MaxHP. A second call on the same state compounds the bonus.
std::string ApplyAIShipBonus(TSimState& st, Byte side, const TAILevelProfile& profile) {
  const long long pct = profile.ShipBonusPct;
  if (pct <= 0) return {};
  // The increase is rounded up; 64-bit so that a hand-edited huge hull cannot overflow.
  auto up = [pct](int v) { return static_cast<int>((static_cast<long long>(v) * pct + 99) / 100); };
  std::string entries;
  std::vector<int> seen;
  for (TUnit& u : st.Units) {
    if (!u.Alive || u.Owner != side) continue;
    const int oldHP = u.MaxHP, oldDmg = u.Damage;
    if (u.MaxHP > 0) {
      const int e = up(u.MaxHP);
      u.MaxHP += e;
      u.HP += e;
    }
    if (u.Damage > 0) u.Damage += up(u.Damage);
    // Every ship is boosted, but each TypeId is logged once, with its first ship's before and
    // after values. With a bonus of 0 or below, or no qualifying ship, the result is empty.
    if (std::find(seen.begin(), seen.end(), u.TypeId) != seen.end()) continue;
    seen.push_back(u.TypeId);
    if (!entries.empty()) entries += "; ";
    entries += Fmt("typ %d DMG %d→%d, HP %d→%d", u.TypeId, oldDmg, u.Damage, oldHP, u.MaxHP);
  }
  if (entries.empty()) return {};
  return Fmt("bonus lodí AI %d %% (%s): %s", pct, profile.NameShortCZ, entries);
}

}  // namespace kel

// The computer opponent's level profiles: one flat record of weights, switches and limits
// per level, the level's names and rating, and the ship bonus the level gives its fleet.
#pragma once

#include <cstdint>
#include <string>

#include "rules/types.h"

namespace kel {

enum TAIStance : Byte {
  asBalanced = 0,
  asAggressive = 1,
  asDefensive = 2,
  asObjective = 3,
};

struct TAILevelProfile {
  std::int32_t AILevel = 0;
  std::string NameShortCZ;
  std::string NameShortEN;
  std::string DescriptionCZ;
  std::string DescriptionEN;
  std::int32_t WeightKill = 100;
  std::int32_t WeightDamage = 10;
  std::int32_t WeightObjective = 50;
  std::int32_t WeightSelfSafety = 20;
  std::int32_t WeightPosition = 5;
  TAIStance Stance = asBalanced;
  std::int32_t ApproachWeight = 35;
  std::int32_t IdealRangeBonus = 25;
  // 0 crude threat count, 1 projected threat without arcs, 2 projected threat with arcs.
  std::int32_t ThreatMode = 0;
  bool ThreatFullSum = false;
  std::int32_t FacingBonus = 0;
  std::int32_t RetreatHPPct = 0;
  bool FocusFire = false;
  std::int32_t KillRiskWeight = 0;
  // 0 no fleet plan, 2 basic plan, 3 full plan.
  std::int32_t FleetMode = 0;
  std::int32_t FleetBonusPct = 0;
  std::int32_t WeightEscort = 0;
  std::int32_t WeightFocus = 0;
  std::int32_t TimeBudgetMs = 0;
  std::int32_t RandomFactor = 0;
  std::int32_t PickWorseProbability = 0;
  std::int32_t AIElo = 1000;
  std::int32_t ShipBonusPct = 0;

  friend bool operator==(const TAILevelProfile&, const TAILevelProfile&) = default;
};

// The holder of the profile a setup screen displays.
struct TProfileAI {
  TAILevelProfile LevelProfile;
};

// Diagnostics only: when 0 or more it replaces FleetBonusPct of levels 4 and 5 as they are
// built; -1 keeps the table value.
extern std::int32_t FleetBonusOverride;
// Language of LevelShortName and LevelDescription without an argument: 1 Czech, else English.
extern int ProfileLanguage;

// Levels 1..5 from the table; anything else is the weak fallback row, with AILevel kept.
TAILevelProfile GetLevelProfile(int ALevel);
std::string LevelShortName(const TAILevelProfile& AProfile, int ALanguage);
std::string LevelShortName(const TAILevelProfile& AProfile);
std::string LevelDescription(const TAILevelProfile& AProfile, int ALanguage);
std::string LevelDescription(const TAILevelProfile& AProfile);

// Strengthens the live ships of ASide by the level's ShipBonusPct (rounded up) at battle
// start. The report is empty when nothing changed.
std::string ApplyAIShipBonus(TSimState& AState, Byte ASide, const TAILevelProfile& AProfile);

}  // namespace kel

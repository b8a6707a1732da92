// Firing arcs, zones, ranges, targets and damage.
#pragma once

#include <string>
#include <vector>

#include "rules/catalog.h"
#include "rules/types.h"

namespace kel {

// Degrees in [0, 360), rounded to hundredths; 0 is dead ahead, 90 starboard.
float RelativeBearing(const THexCoord& AFrom, int AFacing, const THexCoord& ATarget);
// The two halves of RelativeBearing, for callers that try every heading from one hex:
// the absolute bearing between centres, and the heading taken off and rounded.
double HexBearing(const THexCoord& AFrom, const THexCoord& ATarget);
float RelativeFromBearing(double ABearing, int AFacing);
// Whether a non-mortar ship fires at a relative bearing (broadside, or bow when allowed).
inline bool InFiringArc(float ARelative, bool ACanFireBow) {
  const bool bow = ARelative <= 30.0f || ARelative >= 330.0f;
  const bool side =
      (ARelative > 30.0f && ARelative < 150.0f) || (ARelative > 210.0f && ARelative < 330.0f);
  return side || (bow && ACanFireBow);
}
bool InBowArc(const THexCoord& AFrom, int AFacing, const THexCoord& ATarget);
bool InBroadsideArc(const THexCoord& AFrom, int AFacing, const THexCoord& ATarget);
// 0 bow, 1/3/5 broadside zones, -1 stern.
int FireZone(const THexCoord& AFrom, int AFacing, const THexCoord& ATarget);
std::string FireZoneName(int AZone);

int EffectiveAttackRange(const TUnit& AShip);
int MinAttackRange(const TUnit& AShip);
bool CanFireBow(const TUnit& AShip);

// Whether ship ATargetIndex is a target of ship AUnitIndex from the hex with the heading.
bool IsTargetInArc(const TSimState& AState, int AUnitIndex, const THexCoord& AFromHex, int AFacing,
                   int ATargetIndex);
std::vector<int> TargetsInArc(const TSimState& AState, int AUnitIndex, const THexCoord& AFromHex,
                              int AFacing);
// The same into a caller's buffer.
void TargetsInArcInto(const TSimState& AState, int AUnitIndex, const THexCoord& AFromHex,
                      int AFacing, std::vector<int>& AOut);
std::vector<int> TargetsFromHex(const TSimState& AState, int AUnitIndex, const THexCoord& AFromHex);
std::vector<int> TargetsNow(const TSimState& AState, int AUnitIndex);

int ComputeDamage(const TSimState& AState, int AAttackerIndex, int ATargetIndex,
                  const THexCoord& AFromHex, int AFacing);
void ApplyAreaDamage(TSimState& AState, int AAttackerIndex, const THexCoord& ATargetHex,
                     const TAbility& AAbility);

}  // namespace kel

// Firing arcs, zones, ranges, targets and damage.
#pragma once

#include <string>
#include <vector>

#include "rules/catalog.h"
#include "rules/types.h"

namespace kel {

// Degrees in [0, 360), rounded to hundredths; 0 is dead ahead, 90 starboard.
float RelativeBearing(const THexCoord& AFrom, int AFacing, const THexCoord& ATarget);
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

// The value types of a battle: ships, actions, objectives, missions and the state.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "rules/hex.h"

namespace kel {

// These are the side numbers used for Owner, ActivePlayer and objective sides; CheckVictory
// returns them as the winner and 0 for none.
constexpr Byte SideRoyal = 1;
constexpr Byte SidePirates = 2;

// One ship. A sunk ship stays in Units with Alive false, and CountAlive, UnitIndexAt and healing
// skip it.
struct TUnit {
  std::int32_t Id = 0;
  Byte Owner = 0;
  std::int32_t TypeId = 0;
  THexCoord Pos;
  Byte Facing = 0;
  // Healing never raises HP above MaxHP.
  std::int32_t HP = 0;
  std::int32_t MaxHP = 0;
  // EndTurn refills Move from MaxMove for the side about to move.
  std::int32_t Move = 0;
  std::int32_t MaxMove = 0;
  std::int32_t Damage = 0;
  std::int32_t Skill = 0;
  std::int32_t Upgrades = 0;
  bool FullSailsActive = false;
  std::int32_t XP = 0;
  // EndTurn counts this down by one per own turn and stops at 0.
  std::int32_t AbilityCooldown = 0;
  bool Alive = false;
  bool HasActedThisTurn = false;
  std::int32_t SalvosThisTurn = 0;

  friend bool operator==(const TUnit&, const TUnit&) = default;
};

enum TActionKind : Byte {
  akMove = 0,
  akRotate = 1,
  akAttack = 2,
  akAbility = 3,
  akWait = 4,
  akSpecial = 5,
};

struct TGameAction {
  TActionKind Kind = akMove;
  std::int32_t UnitIndex = 0;
  THexCoord MoveTo;
  Byte NewFacing = 0;
  THexCoord AttackTarget;
  std::int32_t AbilityId = 0;
  bool HasAttack = false;
  std::int32_t Cost = 0;

  friend bool operator==(const TGameAction&, const TGameAction&) = default;
};

enum TVictoryKind : Byte {
  vkDestroyAll = 0,
  vkReachHex = 1,
  vkHoldHex = 2,
  vkProtectUnit = 3,
  vkSurviveTurns = 4,
};

enum TVictoryTiming : Byte {
  vtImmediate = 0,
  vtEndOfTurn = 1,
};

// TurnLimit counts rounds for most kinds, but consecutive held turns for hold-hex.
struct TObjective {
  TVictoryKind Kind = vkDestroyAll;
  TVictoryTiming Timing = vtImmediate;
  // Only hold-hex reads Side: it is the side that must keep the target hex.
  Byte Side = 0;
  THexCoord TargetHex;
  // This indexes into Units and is read by reach-hex and protect-unit. Under protect-unit an
  // out-of-range value counts as a lost ship.
  std::int32_t GuardedUnitIdx = 0;
  std::int32_t TurnLimit = 0;
  // Only the hold-hex cap reads this; 0 falls back to three times TurnLimit.
  std::int32_t MaxTurns = 0;

  // The round cap: MaxTurns (or three times TurnLimit) for hold-hex, TurnLimit otherwise.
  std::int32_t GameTurnLimit() const;
  friend bool operator==(const TObjective&, const TObjective&) = default;
};

struct TUnitPlacement {
  std::int32_t TypeId = 0;
  Byte Owner = 0;
  THexCoord Pos;

  static TUnitPlacement Create(std::int32_t ATypeId, Byte AOwner, THexCoord APos) {
    return {ATypeId, AOwner, APos};
  }
  friend bool operator==(const TUnitPlacement&, const TUnitPlacement&) = default;
};

struct TMissionDef {
  std::int32_t Id = 0;
  std::string NameCZ;
  std::string NameEN;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::vector<Byte> TerrainLayout;
  std::vector<TUnitPlacement> Placements;
  TObjective Objective;
  std::int32_t EnemyScaleStep = 0;
  bool HasWind = false;
  Byte WindDir = 0;
  Byte WindStrength = 0;
};

struct TSimState {
  // EndTurn raises this each time side 1 comes to move, so it counts rounds.
  std::int32_t TurnNumber = 0;
  Byte ActivePlayer = 0;
  // Ranges over 0..5; EndTurn advances it every fourth round.
  Byte WindDir = 0;
  Byte WindStrength = 0;
  TObjective Objective;
  std::array<Byte, CellCount> Terrain{};
  std::vector<TUnit> Units;
  // The number of consecutive turns the hold-hex side has ended with its ship on the target hex.
  std::int32_t HoldCounter = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;

  // A deep copy; copying a state anywhere has the same meaning.
  TSimState Clone() const { return *this; }
  int CountAlive(Byte AOwner) const;
  bool CanAct(int AIndex) const;

  // Turn cycle and victory.
  void EndTurn();
  void HealSide(Byte ASide);
  Byte CheckVictory(TVictoryTiming ATiming) const;

  // Map painting (editor and mission construction).
  void ApplyBrush(const THexCoord& AHex, int ARotation, int AKind);

  // Gunnery helpers.
  int SalvoDamage(int AAttackerIndex, int ATargetIndex, Byte AFacing) const;
  void GrantXP(int AUnitIndex, bool AKilled);
  void RemoveSunk();

  // Every field is compared, terrain and the whole ship list included.
  friend bool operator==(const TSimState&, const TSimState&) = default;
};

struct TReachableHex {
  THexCoord Coord;
  Byte EndFacing = 0;
  std::int32_t CostSoFar = 0;
  std::int32_t CostAP = 0;

  friend bool operator==(const TReachableHex&, const TReachableHex&) = default;
};

// Lowest index of a live ship on the hex, -1 when there is none.
int UnitIndexAt(const TSimState& AState, const THexCoord& AHex);

// Destroy-all and reach-hex are decided immediately; every other kind is decided at the end of the
// turn.
TVictoryTiming DefaultTiming(TVictoryKind AKind);

}  // namespace kel

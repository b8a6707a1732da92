// The read-only game data: ship types, abilities, terrain and upgrades.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rules/types.h"

namespace kel {

struct TUnitType {
  int Id = -1;
  std::string NameCZ;
  std::string NameEN;
  int MaxHP = 0;
  int MoveRange = 0;
  int MinAttackRange = 0;
  int AttackRange = 0;
  int BaseWeaponDamage = 0;
  std::vector<int> AbilityIds;
  int Points = 0;
};

enum TAbilityEffect : Byte {
  aeDamageMult = 0,
  aeExtraRange = 1,
  aeSelfHeal = 2,
  aeIgnoreTerrain = 3,
  aeAreaDamage = 4,
};

enum TAbilityTrigger : Byte {
  atPassive = 0,
  atOnAttack = 1,
  atActive = 2,
};

struct TAbility {
  int Id = -1;
  std::string NameCZ;
  std::string NameEN;
  TAbilityEffect Effect = aeDamageMult;
  TAbilityTrigger Trigger = atPassive;
  float Magnitude = 0;
  int Cooldown = 0;
};

struct TTerrainType {
  Byte Id = 0;
  std::string NameCZ;
  std::string NameEN;
  int MoveCost = 0;
  int DefenseBonus = 0;
  bool Passable = false;
};

struct TShipUpgrade {
  Byte Level = 0;
  std::string NameCZ;
  std::string NameEN;
  std::string DescCZ;
  std::string DescEN;
};

constexpr int UnitTypeCount = 5;
constexpr int AbilityCount = 5;
constexpr int TerrainTypeCount = 4;

// Lookups never fail: an unknown key gives a defined record.
const TUnitType& GetUnitType(int AId);
const TAbility& GetAbility(int AId);
const TTerrainType& GetTerrainType(int AId);
const TShipUpgrade& GetUpgrade(int ALevel);

// Catalog language: 0 Czech, 1 English, 2 and 3 further tables (names fall back to Czech).
extern int CatalogLanguage;
const std::string& UnitTypeName(const TUnitType& AType);
const std::string& AbilityName(const TAbility& AAbility);
const std::string& TerrainName(const TTerrainType& ATerrain);

// Start-up: the constants, then the SHIPS_CSV resource on top.
void LoadShipTable();
int LoadShipsCsv(std::string_view AText);
const std::string& ShipTableSource();
// Back to the built-in constants (tests and tools that load their own table).
void ResetShipTable();

bool FindAbilityEffect(const TUnit& AShip, TAbilityEffect AEffect, TAbilityTrigger ATrigger,
                       float& AMagnitude);
bool HasPassiveEffect(const TUnit& AShip, TAbilityEffect AEffect);
bool GetActiveAbility(const TUnit& AShip, int& AAbilityId, TAbility& AAbility);
bool CanUseActiveAbility(const TUnit& AShip, int& AAbilityId, TAbility& AAbility);

}  // namespace kel

/*
 * Holds the game tables and answers lookups. Unit types live in the mutable gTypes, seeded from
 * BuiltInTypes and overwritten row by row by LoadShipsCsv, which LoadShipTable feeds with the
 * SHIPS_CSV resource. Abilities, terrain and upgrades are fixed arrays. An out-of-range id falls
 * back to a defined record, and the name getters pick Czech or English by CatalogLanguage. The
 * ability queries scan a type's AbilityIds in order and use the first match.
 */
#include "rules/catalog.h"

#include <array>
#include <charconv>

#include "rules/resources.h"
#include "rules/text_util.h"

namespace kel {

// Any value other than 1 makes PickName try the Czech name first.
int CatalogLanguage = 0;

namespace {

// Fields in TUnitType order: Id, names, MaxHP, MoveRange, MinAttackRange, AttackRange,
// BaseWeaponDamage, AbilityIds, Points. Each Id equals its index.
std::array<TUnitType, UnitTypeCount> BuiltInTypes() {
  return {{
      {0, "Fregata", "Frigate", 22, 5, 1, 2, 7, {0}, 15},
      {1, "Šalupa", "Sloop", 14, 6, 1, 1, 8, {3}, 10},
      {2, "Řadová galeona", "Galleon", 38, 3, 1, 2, 11, {2}, 25},
      {3, "Bombarda", "Mortar Ketch", 16, 3, 2, 2, 8, {1, 4}, 14},
      {4, "Obchodní konvoj", "Merchant Convoy", 28, 3, 0, 0, 0, {2}, 0},
  }};
}

// The only mutable table. ResetShipTable restores it, and gSource labels where it came from.
std::array<TUnitType, UnitTypeCount> gTypes = BuiltInTypes();
std::string gSource = "konstanty";

// Ids equal indices. Fire Kegs is the only active ability and the only one with a cooldown, here
// 2.
const std::array<TAbility, AbilityCount> kAbilities = {{
    {0, "Plná salva", "Broadside", aeDamageMult, atOnAttack, 1.5f, 0},
    {1, "Dlouhá děla", "Long Cannons", aeExtraRange, atPassive, 2.0f, 0},
    {2, "Oprava trupu", "Hull Repair", aeSelfHeal, atPassive, 0.1f, 0},
    {3, "Plochý kýl", "Shallow Keel", aeIgnoreTerrain, atPassive, 0.0f, 0},
    {4, "Zápalné sudy", "Fire Kegs", aeAreaDamage, atActive, 1.0f, 2},
}};

// Terrain 3 is the only impassable one. GetTerrainType maps unknown ids to entry 0.
const std::array<TTerrainType, TerrainTypeCount> kTerrain = {{
    {0, "Volné moře", "Open Sea", 1, 0, true},
    {1, "Mělčina/Útes", "Shallows", 2, 25, true},
    {2, "Pevnost/Ostrov", "Fort Island", 2, 15, true},
    {3, "Skalisko", "Sea Cliff", 0, 0, false},
}};

const std::array<TShipUpgrade, 6> kUpgrades = {{
    {0, "Základní výbava", "Stock Ship", "Bez vylepšení", "No upgrades"},
    {1, "Zesílený trup", "Reinforced Hull", "+25% HP a odolnost proti salvám", "+25% HP & Armor"},
    {2, "Příďová stíhací děla", "Bow Chasers", "Umožní střílet čelně i bez otáčení lodi (40% síly)",
     "Allows forward firing without turning"},
    {3, "Královské plachty", "Silk Sails", "+1 bod pohybu a snazší manévry proti větru",
     "+1 Movement & better tacking against wind"},
    {4, "Těžké karonády", "Heavy Carronades", "+30% poškození boční salvy",
     "+30% broadside damage"},
    {5, "Veteránská posádka", "Elite Crew",
     "Průběžná oprava trupu po každém tahu a kritické zásahy",
     "Continuous hull repairs & critical hits"},
}};

// Id -1 with no AbilityIds, so ability scans on an unknown type find nothing.
const TUnitType kNoType{};
const TAbility kNoAbility{};

template <class T>
const std::string& PickName(const T& r) {
  // An empty name falls back to the other language.
  if (CatalogLanguage == 1) return r.NameEN.empty() ? r.NameCZ : r.NameEN;
  return r.NameCZ.empty() ? r.NameEN : r.NameCZ;
}

// A whole field as an integer; anything else leaves AValue alone.
bool ParseIntField(std::string_view s, int& AValue) {
  s = Trim(s);
  if (s.empty()) return false;
  // std::from_chars rejects a leading '+', so it is stripped: "+7" gives 7, while "7x" or an empty
  // field leaves AValue as it was.
  if (s.front() == '+') s.remove_prefix(1);
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return false;
  AValue = v;
  return true;
}

int TypeIdOfKey(std::string_view s) {
  int v = -1;
  // A negative number falls through to name matching, which then fails. Names are matched in ASCII
  // lower case, so "SHIP_SLOOP" gives 1.
  if (ParseIntField(s, v) && v >= 0) return v;
  static const char* const kKeys[] = {"ship_frigate", "ship_sloop", "ship_galleon", "ship_mortar",
                                      "ship_merchant"};
  const std::string low = AsciiLower(Trim(s));
  for (int i = 0; i < 5; ++i)
    if (low == kKeys[i]) return i;
  return -1;
}

}  // namespace

const TUnitType& GetUnitType(int AId) {
  if (AId < 0 || AId >= UnitTypeCount) return kNoType;
  return gTypes[AId];
}

const TAbility& GetAbility(int AId) {
  if (AId < 0 || AId >= AbilityCount) return kNoAbility;
  return kAbilities[AId];
}

const TTerrainType& GetTerrainType(int AId) {
  if (AId < 0 || AId >= TerrainTypeCount) return kTerrain[0];
  return kTerrain[AId];
}

const TShipUpgrade& GetUpgrade(int ALevel) {
  // Level 0 and anything outside 1..5 give the stock entry.
  if (ALevel < 1 || ALevel > 5) return kUpgrades[0];
  return kUpgrades[ALevel];
}

const std::string& UnitTypeName(const TUnitType& t) {
  return PickName(t);
}
const std::string& AbilityName(const TAbility& a) {
  return PickName(a);
}
const std::string& TerrainName(const TTerrainType& t) {
  return PickName(t);
}

void ResetShipTable() {
  gTypes = BuiltInTypes();
  gSource = "konstanty";
}

void LoadShipTable() {
  // gTypes is not reset here, so CSV rows land on top of whatever the table holds.
  gSource = "konstanty";
  const auto text = ResourceText("SHIPS_CSV");
  if (!text) return;
  const int n = LoadShipsCsv(*text);
  // The label changes only when at least one row was applied.
  if (n >= 1) gSource = "RES ships.csv (" + std::to_string(n) + " typů)";
}

const std::string& ShipTableSource() {
  return gSource;
}

int LoadShipsCsv(std::string_view AText) {
  int applied = 0;
  const std::vector<std::string_view> lines = SplitLines(AText);
  for (size_t li = 1; li < lines.size(); ++li) {
    const std::string_view line = Trim(lines[li]);
    if (line.empty()) continue;
    const std::vector<std::string_view> f = Split(line, ';');
    // A row with fewer than nine fields is skipped whole; extra fields are ignored.
    if (f.size() < 9) continue;
    const int id = TypeIdOfKey(f[0]);
    if (id < 0 || id >= UnitTypeCount) continue;
    TUnitType& t = gTypes[id];
    // An empty name or an unparsable number keeps the old value. Id and AbilityIds are never
    // changed by the CSV.
    if (!f[1].empty()) t.NameCZ = std::string(f[1]);
    if (!f[2].empty()) t.NameEN = std::string(f[2]);
    ParseIntField(f[3], t.MaxHP);
    ParseIntField(f[4], t.MoveRange);
    ParseIntField(f[5], t.MinAttackRange);
    ParseIntField(f[6], t.AttackRange);
    ParseIntField(f[7], t.BaseWeaponDamage);
    ParseIntField(f[8], t.Points);
    // Counts rows, not distinct types: a type listed twice counts twice, and its last row wins.
    ++applied;
  }
  return applied;
}

bool FindAbilityEffect(const TUnit& AShip, TAbilityEffect AEffect, TAbilityTrigger ATrigger,
                       float& AMagnitude) {
  // Reset so that a miss reports magnitude 0.
  AMagnitude = 0;
  for (int id : GetUnitType(AShip.TypeId).AbilityIds) {
    const TAbility& a = GetAbility(id);
    if (a.Id >= 0 && a.Effect == AEffect && a.Trigger == ATrigger) {
      AMagnitude = a.Magnitude;
      return true;
    }
  }
  return false;
}

bool HasPassiveEffect(const TUnit& AShip, TAbilityEffect AEffect) {
  float m;
  return FindAbilityEffect(AShip, AEffect, atPassive, m);
}

bool GetActiveAbility(const TUnit& AShip, int& AAbilityId, TAbility& AAbility) {
  AAbilityId = -1;
  for (int id : GetUnitType(AShip.TypeId).AbilityIds) {
    const TAbility& a = GetAbility(id);
    if (a.Id >= 0 && a.Trigger == atActive) {
      AAbilityId = a.Id;
      AAbility = a;
      return true;
    }
  }
  return false;
}

bool CanUseActiveAbility(const TUnit& AShip, int& AAbilityId, TAbility& AAbility) {
  // GetActiveAbility fills the outputs even when a nonzero cooldown makes this return false.
  return GetActiveAbility(AShip, AAbilityId, AAbility) && AShip.AbilityCooldown == 0;
}

}  // namespace kel

/*
 * Tests the ship-type table, which starts from built-in constants and can be overwritten from a
 * CSV resource, and the catalog's lookups. Unknown keys must return defined default records, and
 * names follow a global language switch. The brush tests paint terrain patterns with rotation,
 * clip them at the board edge, and place, replace and remove ships through ApplyBrush. The ship
 * table and CatalogLanguage are process-wide state, so the tests restore them when they finish.
 */
#include <gtest/gtest.h>

#include "rules/board.h"
#include "rules/catalog.h"
#include "rules/missions.h"
#include "rules/resources.h"

namespace kel {
namespace {

// Restores the built-in ship table after tests that load their own.
class ShipTable : public ::testing::Test {
 protected:
  // Tests overwrite the global ship table, so each one resets it to the constants; later tests
  // then see the built-in rows.
  void TearDown() override { ResetShipTable(); }
};

// The built-in resource must reproduce the constants for every compared field; only the reported
// source text changes.
TEST_F(ShipTable, ResourceAppliesFiveRowsEqualToTheConstants) {
  ResetShipTable();
  EXPECT_EQ(ShipTableSource(), "konstanty");
  std::vector<TUnitType> before;
  for (int i = 0; i < UnitTypeCount; ++i) before.push_back(GetUnitType(i));
  LoadShipTable();
  EXPECT_EQ(ShipTableSource(), "RES ships.csv (5 typů)");
  for (int i = 0; i < UnitTypeCount; ++i) {
    const TUnitType& t = GetUnitType(i);
    EXPECT_EQ(t.NameCZ, before[i].NameCZ);
    EXPECT_EQ(t.NameEN, before[i].NameEN);
    EXPECT_EQ(t.MaxHP, before[i].MaxHP);
    EXPECT_EQ(t.MoveRange, before[i].MoveRange);
    EXPECT_EQ(t.MinAttackRange, before[i].MinAttackRange);
    EXPECT_EQ(t.AttackRange, before[i].AttackRange);
    EXPECT_EQ(t.BaseWeaponDamage, before[i].BaseWeaponDamage);
    EXPECT_EQ(t.Points, before[i].Points);
  }
}

TEST_F(ShipTable, CsvLinesAppliedOrSkipped) {
  // Rows are separated by \r\n, \n or \r. The header row is not applied.
  const char* text =
      "id;nazev_cz;name_en;max_hp;move;min_range;max_range;damage;body;pozn\r\n"
      "SHIP_Mortar;;;16;3;2;3;8;14;keeps names, range 3\n"
      "7;X;X;1;1;1;1;1;1\n"      // no such type
      "1;Y;Y;1;1;1;1;1\n"        // 8 fields
      "   \n"                    // empty after trimming
      "2;;;lots;4;1;2;11;25;\r"  // non-numeric HP keeps 38
      "0;Fregatka;;22;5;1;2;7;15;;extra;fields\n";
  // Three rows apply: the mortar (an id written as a type name), type 2 and type 0. The unknown
  // id, the short row and the blank row are skipped.
  EXPECT_EQ(LoadShipsCsv(text), 3);
  // Empty name fields keep the existing names.
  EXPECT_EQ(GetUnitType(3).NameCZ, "Bombarda");
  EXPECT_EQ(GetUnitType(3).NameEN, "Mortar Ketch");
  EXPECT_EQ(GetUnitType(3).AttackRange, 3);
  EXPECT_EQ(GetUnitType(1).MaxHP, 14);
  // A non-numeric HP keeps the old 38 while the other fields of that row apply, as MoveRange 4
  // shows.
  EXPECT_EQ(GetUnitType(2).MaxHP, 38);
  EXPECT_EQ(GetUnitType(2).MoveRange, 4);
  EXPECT_EQ(GetUnitType(0).NameCZ, "Fregatka");
  EXPECT_EQ(GetUnitType(0).NameEN, "Frigate");
}

// Out-of-range keys return default records instead of failing: terrain id 0 and passable, unit
// type id -1 with MaxHP 0 and no abilities, ability id -1.
TEST(Catalog, UnknownKeysGiveDefinedRecords) {
  EXPECT_EQ(GetTerrainType(9).Id, 0);
  EXPECT_TRUE(GetTerrainType(-1).Passable);
  const TUnitType& t = GetUnitType(9);
  EXPECT_EQ(t.Id, -1);
  EXPECT_EQ(t.MaxHP, 0);
  EXPECT_TRUE(t.AbilityIds.empty());
  EXPECT_EQ(GetAbility(5).Id, -1);
  EXPECT_EQ(GetUpgrade(0).NameCZ, "Základní výbava");
  EXPECT_EQ(GetUpgrade(6).Level, 0);
  EXPECT_EQ(GetUpgrade(4).NameEN, "Heavy Carronades");
}

// Failed lookups still write their outputs: the effect value becomes 0 and the ability id becomes
// -1.
TEST(Catalog, AbilityQueries) {
  TUnit mortar;
  mortar.TypeId = 3;
  float m = -1;
  EXPECT_TRUE(FindAbilityEffect(mortar, aeExtraRange, atPassive, m));
  EXPECT_FLOAT_EQ(m, 2.0f);
  EXPECT_FALSE(FindAbilityEffect(mortar, aeAreaDamage, atPassive, m));
  EXPECT_EQ(m, 0.0f);
  int id = -1;
  TAbility a;
  EXPECT_TRUE(GetActiveAbility(mortar, id, a));
  EXPECT_EQ(id, 4);
  mortar.AbilityCooldown = 1;
  // A cooldown above 0 blocks use even though the ability exists.
  EXPECT_FALSE(CanUseActiveAbility(mortar, id, a));
  TUnit frigate;
  EXPECT_FALSE(GetActiveAbility(frigate, id, a));
  EXPECT_EQ(id, -1);
  TUnit unknown;
  unknown.TypeId = 42;
  EXPECT_FALSE(HasPassiveEffect(unknown, aeSelfHeal));
}

TEST(Catalog, NamesFollowTheCatalogLanguage) {
  EXPECT_EQ(UnitTypeName(GetUnitType(1)), "Šalupa");
  // CatalogLanguage is global, so it is set back to 0 before the test ends.
  CatalogLanguage = 1;
  EXPECT_EQ(UnitTypeName(GetUnitType(1)), "Sloop");
  EXPECT_EQ(TerrainName(GetTerrainType(2)), "Fort Island");
  CatalogLanguage = 0;
  TAbility noCz = GetAbility(0);
  noCz.NameCZ.clear();
  // An empty Czech name falls back to the English one.
  EXPECT_EQ(AbilityName(noCz), "Broadside");
}

// A default mission gives an empty board with no ships, so painted cells are the only non-zero
// terrain.
TSimState Sea() {
  return CreateBattleState(TMissionDef{});
}

Byte At(const TSimState& s, int q, int r) {
  return s.Terrain[static_cast<size_t>(HexIndex({q, r}))];
}

TEST(Brush, IslandMacroAndRotation) {
  TSimState s = Sea();
  // The second argument is the rotation and the third the brush id. Brush 4 paints the centre and
  // its six neighbours.
  s.ApplyBrush({10, 10}, 0, 4);
  const int expect0[7][3] = {{10, 10, 2}, {11, 10, 0}, {10, 11, 1}, {9, 11, 3},
                             {9, 10, 3},  {9, 9, 2},   {10, 9, 1}};
  for (const auto& e : expect0) EXPECT_EQ(At(s, e[0], e[1]), e[2]) << e[0] << "," << e[1];
  TSimState r = Sea();
  r.ApplyBrush({10, 10}, 1, 4);
  // Each ring value moves one direction clockwise.
  const int expect1[6][3] = {{10, 11, 0}, {9, 11, 1}, {9, 10, 3},
                             {9, 9, 3},   {10, 9, 2}, {11, 10, 1}};
  for (const auto& e : expect1) EXPECT_EQ(At(r, e[0], e[1]), e[2]) << e[0] << "," << e[1];
}

// Cells of the pattern that fall off the board are skipped, and a pattern centred off the board
// paints nothing.
TEST(Brush, CornerMacroPaintsOnlyOnBoardCells) {
  TSimState s = Sea();
  s.ApplyBrush({0, 0}, 0, 8);
  EXPECT_EQ(At(s, 0, 0), 3);
  EXPECT_EQ(At(s, 1, 0), 3);
  EXPECT_EQ(At(s, 0, 1), 3);
  int rock = 0;
  for (Byte b : s.Terrain) rock += b == 3;
  EXPECT_EQ(rock, 3);
  s.ApplyBrush({-1, 3}, 0, 8);  // off the board: nothing
  rock = 0;
  for (Byte b : s.Terrain) rock += b == 3;
  EXPECT_EQ(rock, 3);
}

TEST(Brush, ShipsArePlacedReplacedAndRemoved) {
  TSimState s = Sea();
  s.ApplyBrush({3, 3}, 2, 2);   // rock
  // A ship cannot be placed on rock, so the brush does nothing there.
  s.ApplyBrush({3, 3}, 0, 11);  // frigate on rock: nothing
  EXPECT_TRUE(s.Units.empty());
  // The rotation is reduced to a heading, 7 giving facing 1, and ship ids count up from 1.
  s.ApplyBrush({4, 4}, 7, 11);
  ASSERT_EQ(s.Units.size(), 1u);
  EXPECT_EQ(s.Units[0].Id, 1);
  EXPECT_EQ(s.Units[0].Facing, 1);
  EXPECT_EQ(s.Units[0].Owner, 1);
  s.ApplyBrush({5, 4}, 0, 13);
  ASSERT_EQ(s.Units.size(), 2u);
  EXPECT_EQ(s.Units[1].Id, 2);
  EXPECT_EQ(s.Units[1].TypeId, 1);
  EXPECT_EQ(s.Units[1].Owner, 2);
  s.Units[1].HP = 3;
  // Replacing keeps the slot and Id but builds a fresh ship, so HP is the new type's 38, not the
  // old 3.
  s.ApplyBrush({5, 4}, 0, 15);  // replaces the sloop in its slot, keeping its Id
  ASSERT_EQ(s.Units.size(), 2u);
  EXPECT_EQ(s.Units[1].Id, 2);
  EXPECT_EQ(s.Units[1].TypeId, 2);
  EXPECT_EQ(s.Units[1].HP, 38);
  // Brush 16 removes by clearing Alive on the ship at the hex; on an empty hex it does nothing.
  s.ApplyBrush({9, 9}, 0, 16);  // empty hex: nothing
  EXPECT_TRUE(s.Units[0].Alive && s.Units[1].Alive);
  s.ApplyBrush({4, 4}, 0, 16);
  EXPECT_FALSE(s.Units[0].Alive);
  // An unknown brush id changes nothing and has a fallback name.
  s.ApplyBrush({4, 4}, 0, 99);
  EXPECT_EQ(BrushName(99), "Neznámý vzor");
  EXPECT_TRUE(BrushIsSingleHex(12) && BrushIsShip(16) && !BrushIsShip(9) && !BrushIsSingleHex(4));
  EXPECT_EQ(PatternTerrain(2), 3);
  EXPECT_EQ(PatternTerrain(3), 2);
  EXPECT_EQ(PatternTerrain(5), -1);
}

TEST(Resources, LookupByName) {
  ASSERT_TRUE(FindResource("SHIPS_CSV").has_value());
  EXPECT_TRUE(FindResource("SHIPS_CSV")->starts_with("id;nazev_cz"));
  EXPECT_FALSE(FindResource("NO_SUCH").has_value());
}

}  // namespace
}  // namespace kel

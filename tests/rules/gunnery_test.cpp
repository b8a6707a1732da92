/*
 * Exercises the gunnery rules on small battle states. It covers fire zones from distance and
 * relative bearing, arc membership, the damage table by zone and target terrain, modifiers from
 * upgrades, skill and defence, attack ranges, target lists, and area damage. Almost every case
 * puts the shooter at kFrom heading 0 (east) and finds target hexes with AtBearing, so
 * expectations are written in geometry rather than raw coordinates. Board turns placements into a
 * TSimState, and each test then edits units or terrain in that state directly before calling the
 * rule under test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "rules/gunnery.h"
#include "rules/missions.h"

namespace kel {
namespace {

TSimState Board(std::initializer_list<TUnitPlacement> ships) {
  // Only Placements is set, so every other mission field stays default-constructed before
  // CreateBattleState builds the state.
  TMissionDef m;
  m.Placements = ships;
  return CreateBattleState(m);
}

// The shooter sits far enough from the edges that hexes up to distance 4 exist in every bearing
// used below.
const THexCoord kFrom{10, 10};

// The hex at distance d whose bearing from kFrom (heading east) rounds to b.
THexCoord AtBearing(int d, double b) {
  // Scans the board in index order and returns the first hex that matches. The 0.06 degree
  // tolerance lets bearings given to two decimals, such as 40.89, match the computed float.
  for (int i = 0; i < CellCount; ++i) {
    const THexCoord c = IndexToHex(i);
    if (kFrom.Distance(c) == d && std::fabs(RelativeBearing(kFrom, 0, c) - b) < 0.06) return c;
  }
  // When nothing matches, the test records a non-fatal failure and returns kFrom itself, so the
  // calling test keeps running against a degenerate target.
  ADD_FAILURE() << "no hex at distance " << d << " bearing " << b;
  return kFrom;
}

TEST(Gunnery, ZonesByDistanceAndBearing) {
  // FireZone returns 5, 3, 1 or 0 (the bow) for hexes it covers, and -1 outside any sector. The
  // same bearing can fall in different zones by distance. At 60 degrees, distance 1 is zone 5
  // while distances 2 to 4 are zone 3. At distance 1, dead ahead is 0 and dead astern is -1.
  struct Case {
    int d;
    double bearing;
    int zone;
  } cases[] = {
      {1, 60, 5},     {1, 120, 5},    {1, 240, 5},   {1, 300, 5},   {1, 0, 0},      {1, 180, -1},
      {2, 30, 0},     {2, 60, 3},     {2, 90, 5},    {2, 120, 3},   {2, 150, -1},   {2, 270, 5},
      {2, 330, 0},    {3, 40.89, 1},  {3, 60, 3},    {3, 79.11, 5}, {3, 100.89, 5}, {3, 120, 3},
      {3, 139.11, 1}, {3, 319.11, 1}, {4, 46.1, 1},  {4, 60, 3},    {4, 73.9, 3},   {4, 90, 5},
      {4, 106.1, 3},  {4, 120, 3},    {4, 133.9, 1}, {4, 253.9, 3},
  };
  for (const Case& c : cases) {
    const THexCoord t = AtBearing(c.d, c.bearing);
    EXPECT_EQ(FireZone(kFrom, 0, t), c.zone) << "d " << c.d << " bearing " << c.bearing;
  }
}

TEST(Gunnery, ArcEdgesAreExact) {
  const THexCoord bow = AtBearing(2, 30), stern = AtBearing(2, 150);
  // These are exact float comparisons, so RelativeBearing must return exactly 30 and 150 at these
  // hexes. A tolerance would hide an edge falling on the wrong side.
  EXPECT_EQ(RelativeBearing(kFrom, 0, bow), 30.0f);
  EXPECT_TRUE(InBowArc(kFrom, 0, bow));
  // A hex at exactly 30 degrees belongs to the bow arc, not the broadside. At exactly 150 degrees
  // the hex belongs to neither arc and has zone -1.
  EXPECT_FALSE(InBroadsideArc(kFrom, 0, bow));
  EXPECT_EQ(RelativeBearing(kFrom, 0, stern), 150.0f);
  EXPECT_FALSE(InBroadsideArc(kFrom, 0, stern));
  EXPECT_EQ(FireZone(kFrom, 0, stern), -1);
  // Dead ahead is 0, never 360, whatever the heading.
  for (int h = 0; h < 6; ++h) EXPECT_EQ(RelativeBearing(kFrom, h, kFrom.StepInDir(h)), 0.0f);
  // The label texts are compared literally. Zone -1 has a label of its own.
  EXPECT_EQ(FireZoneName(5), "zóna Z5 (Střed boku — Max účinnost 100%)");
  EXPECT_EQ(FireZoneName(-1), "Mimo palebný sektor");
}

TEST(Gunnery, DamageTable) {
  // Shooter at kFrom heading east; targets in zone 5, 3, 1 and the bow, on each terrain.
  const THexCoord spots[4] = {AtBearing(2, 90), AtBearing(2, 60), AtBearing(3, 40.89),
                              AtBearing(2, 0)};
  // Each ship type has a 4 x 3 grid of expected damage. The grids show that type 3 does the same
  // damage in every column, so only terrain changes its result.
  struct Case {
    int type;
    int dmg[4][3];  // zone 5, zone 3, zone 1, bow; each on sea / shallows / fort
  } cases[] = {
      {0, {{10, 8, 9}, {8, 6, 7}, {6, 4, 5}, {4, 3, 4}}},
      {1, {{8, 6, 7}, {6, 5, 5}, {4, 3, 4}, {3, 2, 3}}},
      {2, {{11, 8, 9}, {9, 7, 7}, {6, 5, 5}, {4, 3, 4}}},
      {3, {{8, 6, 7}, {8, 6, 7}, {8, 6, 7}, {8, 6, 7}}},
  };
  const Byte terrain[3] = {0, 1, 2};
  for (const Case& c : cases)
    for (int z = 0; z < 4; ++z)
      for (int t = 0; t < 3; ++t) {
        // A fresh board for every cell of the grid keeps each terrain edit from carrying into the
        // next case. The target is always type 2 of side 2.
        TSimState s = Board(
            {TUnitPlacement::Create(c.type, 1, kFrom), TUnitPlacement::Create(2, 2, spots[z])});
        // Only the terrain under the target is changed. In every row here, shallows (1) cut damage
        // more than the fort (2).
        s.Terrain[static_cast<size_t>(HexIndex(spots[z]))] = terrain[t];
        // The shooter's hex and heading are passed in explicitly, so the same call works for
        // positions other than the unit's own.
        EXPECT_EQ(ComputeDamage(s, 0, 1, kFrom, 0), c.dmg[z][t])
            << "type " << c.type << " column " << z << " terrain " << t;
      }
}

TEST(Gunnery, UpgradesSkillAndFloor) {
  const THexCoord side = AtBearing(2, 90), bow = AtBearing(2, 0);
  // Damage is rounded to the nearest integer after all factors. For example, 14.3 becomes 14,
  // 12.155 becomes 12, and 4.675 becomes 5.
  TSimState s = Board({TUnitPlacement::Create(2, 1, kFrom), TUnitPlacement::Create(2, 2, side)});
  s.Units[0].Upgrades = 4;  // x1.3: 11 x 1.3 = 14.3
  EXPECT_EQ(ComputeDamage(s, 0, 1, kFrom, 0), 14);
  s.Units[1].Upgrades = 1;  // +15 defence: 14.3 x 0.85 = 12.155
  EXPECT_EQ(ComputeDamage(s, 0, 1, kFrom, 0), 12);
  s.Units[0].Upgrades = 0;
  s.Units[0].Skill = 50;  // 11 x 0.5 x 0.85 = 4.675
  EXPECT_EQ(ComputeDamage(s, 0, 1, kFrom, 0), 5);
  // A 1-damage ship firing from the bow at a reinforced ship on shallows still does 1.
  TSimState w = Board({TUnitPlacement::Create(1, 1, kFrom), TUnitPlacement::Create(2, 2, bow)});
  w.Units[0].Damage = 1;
  w.Units[1].Upgrades = 1;
  w.Terrain[static_cast<size_t>(HexIndex(bow))] = 1;
  // The result never drops below 1, however small the product gets.
  EXPECT_EQ(ComputeDamage(w, 0, 1, kFrom, 0), 1);
  // Defence never cuts more than 90 %.
  w.Units[0].Damage = 100;
  w.Units[1].Upgrades = 5;
  w.Units[0].Upgrades = 0;
  // The terrain and upgrade defence values add up (25 + 15 = 40), giving a factor of 0.6 on top of
  // the bow column's factor.
  w.Terrain[static_cast<size_t>(HexIndex(bow))] = 1;  // 25 + 15 = 40 -> 0.6
  EXPECT_EQ(ComputeDamage(w, 0, 1, kFrom, 0), 24);    // 100 x 0.4 x 0.6
}

TEST(Gunnery, RangesAndBowFire) {
  // A default TUnit with only TypeId set is enough for the range helpers.
  TUnit f;
  f.TypeId = 0;
  EXPECT_EQ(EffectiveAttackRange(f), 2);
  EXPECT_FALSE(CanFireBow(f));
  // Upgrades value 2 is what enables bow fire for type 0, here and in TargetsInArc below.
  f.Upgrades = 2;
  EXPECT_TRUE(CanFireBow(f));
  TUnit m;
  m.TypeId = 3;
  EXPECT_EQ(EffectiveAttackRange(m), 4);
  EXPECT_EQ(MinAttackRange(m), 2);
  TUnit c;
  c.TypeId = 4;
  // Type 4 has a maximum range of 0 and a minimum of 1, so no distance qualifies. MortarAndConvoy
  // checks that it gets no targets at any heading.
  EXPECT_EQ(EffectiveAttackRange(c), 0);
  EXPECT_EQ(MinAttackRange(c), 1);
}

TEST(Gunnery, TargetsInArc) {
  const THexCoord beam = AtBearing(2, 90), bow = AtBearing(2, 30), stern = AtBearing(2, 150);
  TSimState s = Board({TUnitPlacement::Create(0, 1, kFrom), TUnitPlacement::Create(0, 2, beam),
                       TUnitPlacement::Create(0, 2, bow), TUnitPlacement::Create(0, 2, stern),
                       TUnitPlacement::Create(0, 1, AtBearing(2, 270)),
                       TUnitPlacement::Create(0, 2, AtBearing(3, 79.11))});
  s.Units[0].Facing = 0;
  // The list holds only the enemy in the broadside arc within range. It leaves out the friendly
  // ship at 270 degrees, the stern hex, and the hex at distance 3, which is beyond type 0's range
  // of 2.
  EXPECT_EQ(TargetsNow(s, 0), std::vector<int>{1});
  // Ten damage matches the type 0, zone 5, open-sea entry of the damage table.
  EXPECT_EQ(ComputeDamage(s, 0, 1, kFrom, 0), 10);
  s.Units[0].Upgrades = 2;  // bow chasers
  EXPECT_EQ(TargetsNow(s, 0), (std::vector<int>{1, 2}));
  // A dead unit drops out of the list even though it stays in Units.
  s.Units[1].Alive = false;
  EXPECT_EQ(TargetsNow(s, 0), std::vector<int>{2});
  // Rock between shooter and target blocks nothing.
  s.Units[1].Alive = true;
  // Rock tiles on the hexes between shooter and targets leave the list unchanged, so there is no
  // line-of-sight check.
  s.Terrain[static_cast<size_t>(HexIndex(AtBearing(1, 60)))] = 3;
  s.Terrain[static_cast<size_t>(HexIndex(AtBearing(1, 120)))] = 3;
  EXPECT_EQ(TargetsInArc(s, 0, kFrom, 0), (std::vector<int>{1, 2}));
  // An out-of-range shooter index (9, or -1 below) yields an empty list instead of failing.
  EXPECT_TRUE(TargetsInArc(s, 9, kFrom, 0).empty());
  EXPECT_TRUE(TargetsFromHex(s, -1, kFrom).empty());
}

TEST(Gunnery, MortarAndConvoy) {
  // Mortar heading east: nothing adjacent, but dead astern at distance 3 is a target.
  TSimState s =
      Board({TUnitPlacement::Create(3, 1, kFrom), TUnitPlacement::Create(0, 2, {11, 10}),
             TUnitPlacement::Create(0, 2, {7, 10}), TUnitPlacement::Create(0, 2, {15, 10})});
  s.Units[0].Facing = 0;
  // The adjacent ship at (11,10) is inside the mortar's minimum range of 2. The ship at (15,10) is
  // at distance 5, past its maximum of 4. Only the ship at (7,10) astern qualifies.
  EXPECT_EQ(TargetsNow(s, 0), std::vector<int>{2});
  TSimState c =
      Board({TUnitPlacement::Create(4, 1, kFrom), TUnitPlacement::Create(0, 2, {10, 11})});
  for (int h = 0; h < 6; ++h) EXPECT_TRUE(TargetsInArc(c, 0, kFrom, h).empty());
}

TEST(Gunnery, FireKegsHitOnlyEnemies) {
  const THexCoord t{12, 12};
  TSimState s = Board({TUnitPlacement::Create(3, 1, kFrom), TUnitPlacement::Create(0, 1, t),
                       TUnitPlacement::Create(0, 2, t.StepInDir(0)),
                       TUnitPlacement::Create(2, 2, t.StepInDir(3)),
                       TUnitPlacement::Create(1, 2, t.StepInDir(0).StepInDir(0))});
  s.Terrain[static_cast<size_t>(HexIndex(t.StepInDir(3)))] = 2;  // no terrain defence for kegs
  // The ability hits the chosen hex and its neighbours, enemies only. Unit 1 shares the target hex
  // but belongs to the shooter's side, so it keeps 22 HP. Units 2 and 3 on neighbours lose 8 each,
  // the fort under unit 3 giving no reduction. Unit 4, two steps away, is untouched.
  ApplyAreaDamage(s, 0, t, GetAbility(4));
  EXPECT_EQ(s.Units[1].HP, 22);
  EXPECT_EQ(s.Units[2].HP, 22 - 8);
  EXPECT_EQ(s.Units[3].HP, 38 - 8);
  EXPECT_EQ(s.Units[4].HP, 14);
  EXPECT_EQ(s.Units[0].XP, 2);
  // At a corner the off-board neighbours hit nothing.
  TSimState e = Board({TUnitPlacement::Create(3, 1, {2, 2}), TUnitPlacement::Create(1, 2, {0, 0})});
  // HP is set to exactly 8, so one hit brings it to 0.
  e.Units[1].HP = 8;
  ApplyAreaDamage(e, 0, {0, 0}, GetAbility(4));
  EXPECT_EQ(e.Units[1].HP, 0);
  EXPECT_EQ(e.Units[0].XP, 3);
  // Sinking is a separate step: RemoveSunk turns the zero-HP unit into a dead one.
  e.RemoveSunk();
  EXPECT_FALSE(e.Units[1].Alive);
}

}  // namespace
}  // namespace kel

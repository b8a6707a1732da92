// Level profiles: the table rows, the fallback, the names and the ship bonus.
#include <gtest/gtest.h>

#include "ai/profiles.h"
#include "rules/catalog.h"
#include "rules/missions.h"

namespace kel {
namespace {

// One expected profile row, filled by positional brace initialisation, so the field order here
// must match the column order of the rows below; inserting or moving a field shifts every later
// value without a compile error.
struct TRow {
  int Level;
  const char* NameCZ;
  int WeightKill, WeightDamage, WeightObjective, WeightSelfSafety, WeightPosition;
  TAIStance Stance;
  int ApproachWeight, IdealRangeBonus, ThreatMode, FacingBonus, RetreatHPPct;
  bool FocusFire;
  int KillRiskWeight, FleetMode, FleetBonusPct, WeightEscort, WeightFocus, TimeBudgetMs,
      RandomFactor, PickWorseProbability, AIElo, ShipBonusPct;
};

TEST(Profiles, TableRows) {
  // Levels 2 and 3 have a TimeBudgetMs of 0, while levels 4 and 5 have 1500 and 2500. Levels 0 and
  // 1 carry the noisy columns: RandomFactor 60 and 40, PickWorseProbability 70 and 40.
  const TRow rows[] = {
      {0,     "Brouk", 60, 5, 20, 0, 5, asAggressive, 35, 25,  0, 0, 0,
       false, 0,       0,  0, 0,  0, 0, 60,           70, 300, 0},
      {1,     "Plavčík", 80, 8, 30, 5, 5, asAggressive, 35, 25,  0, 0, 0,
       false, 0,         0,  0, 0,  0, 0, 40,           40, 500, 0},
      {2, "Lodník", 120, 14, 60, 10, 12, asAggressive, 20, 20, 2, 30, 25, false, 0,
       2, 0,        20,  30, 0,  8,  5,  1000,         0},
      {3, "Kapitán", 120, 14, 60, 10, 12, asAggressive, 20, 20, 2, 30, 25, false, 0,
       2, 0,         20,  30, 0,  8,  5,  1400,         20},
      {4,  "Admirál", 160, 18, 80, 12, 18, asObjective, 18, 22, 2,    40,
       35, true,      80,  3,  25, 30, 50, 1500,        0,  0,  1800, 20},
      {5,  "Neptun", 160, 18, 80, 12, 18, asObjective, 18, 22, 2,    40,
       35, true,     80,  3,  25, 30, 50, 2500,        0,  0,  2200, 40},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Level);
    const TAILevelProfile p = GetLevelProfile(r.Level);
    EXPECT_EQ(p.AILevel, r.Level);
    EXPECT_EQ(p.NameShortCZ, r.NameCZ);
    EXPECT_EQ(p.WeightKill, r.WeightKill);
    EXPECT_EQ(p.WeightDamage, r.WeightDamage);
    EXPECT_EQ(p.WeightObjective, r.WeightObjective);
    EXPECT_EQ(p.WeightSelfSafety, r.WeightSelfSafety);
    EXPECT_EQ(p.WeightPosition, r.WeightPosition);
    EXPECT_EQ(p.Stance, r.Stance);
    EXPECT_EQ(p.ApproachWeight, r.ApproachWeight);
    EXPECT_EQ(p.IdealRangeBonus, r.IdealRangeBonus);
    EXPECT_EQ(p.ThreatMode, r.ThreatMode);
    // ThreatFullSum has no column in TRow because it is expected false for every level.
    EXPECT_FALSE(p.ThreatFullSum);
    EXPECT_EQ(p.FacingBonus, r.FacingBonus);
    EXPECT_EQ(p.RetreatHPPct, r.RetreatHPPct);
    EXPECT_EQ(p.FocusFire, r.FocusFire);
    EXPECT_EQ(p.KillRiskWeight, r.KillRiskWeight);
    EXPECT_EQ(p.FleetMode, r.FleetMode);
    EXPECT_EQ(p.FleetBonusPct, r.FleetBonusPct);
    EXPECT_EQ(p.WeightEscort, r.WeightEscort);
    EXPECT_EQ(p.WeightFocus, r.WeightFocus);
    EXPECT_EQ(p.TimeBudgetMs, r.TimeBudgetMs);
    EXPECT_EQ(p.RandomFactor, r.RandomFactor);
    EXPECT_EQ(p.PickWorseProbability, r.PickWorseProbability);
    EXPECT_EQ(p.AIElo, r.AIElo);
    EXPECT_EQ(p.ShipBonusPct, r.ShipBonusPct);
  }
}

// Level 0 is listed with the unknown levels because the fallback is level 0's own profile. After
// AILevel is reset to 0, the whole struct must equal level 0's profile, so the requested number is
// the only field that differs.
TEST(Profiles, UnknownLevelsAreTheFallbackWithTheirNumber) {
  for (int level : {0, 6, -1, 1000}) {
    SCOPED_TRACE(level);
    TAILevelProfile p = GetLevelProfile(level);
    EXPECT_EQ(p.NameShortCZ, "Brouk");
    EXPECT_EQ(p.AIElo, 300);
    EXPECT_EQ(p.AILevel, level);
    p.AILevel = 0;
    EXPECT_EQ(p, GetLevelProfile(0));
  }
}

// Levels 2/3 and 4/5 play alike: they differ only in names, rating, bonus and budget.
TEST(Profiles, PairedLevelsPlayAlike) {
  // Blanks the level, the four texts, the rating, the ship bonus and the budget, so equality then
  // compares only the fields that steer play.
  auto playOnly = [](TAILevelProfile p) {
    p.AILevel = 0;
    p.NameShortCZ = p.NameShortEN = p.DescriptionCZ = p.DescriptionEN = "";
    p.AIElo = p.ShipBonusPct = p.TimeBudgetMs = 0;
    return p;
  };
  EXPECT_EQ(playOnly(GetLevelProfile(2)), playOnly(GetLevelProfile(3)));
  // Levels 2 and 3 share the same budget (0), so only the 4/5 pair differs in budget.
  EXPECT_EQ(GetLevelProfile(2).TimeBudgetMs, GetLevelProfile(3).TimeBudgetMs);
  EXPECT_EQ(playOnly(GetLevelProfile(4)), playOnly(GetLevelProfile(5)));
  // Guards against the pairs collapsing: the Kapitán and Admirál rows differ in weights, stance
  // and fleet settings.
  EXPECT_NE(playOnly(GetLevelProfile(3)), playOnly(GetLevelProfile(4)));
}

TEST(Profiles, NamesByLanguageWithFallback) {
  const TAILevelProfile p = GetLevelProfile(1);
  // Languages 0 and 2 both give the English name, and 1 gives the Czech one.
  EXPECT_EQ(LevelShortName(p, 2), "Cabin Boy");
  EXPECT_EQ(LevelShortName(p, 0), "Cabin Boy");
  EXPECT_EQ(LevelShortName(p, 1), "Plavčík");
  EXPECT_EQ(LevelShortName(p), "Plavčík");  // the module setting starts Czech
  TAILevelProfile q = p;
  q.NameShortEN.clear();
  // An empty name in the asked language falls back to the other language, in either direction, as
  // the next three lines show.
  EXPECT_EQ(LevelShortName(q, 2), "Plavčík");
  q.NameShortCZ.clear();
  q.NameShortEN = "X";
  EXPECT_EQ(LevelShortName(q, 1), "X");
  EXPECT_EQ(LevelDescription(GetLevelProfile(5), 2),
            "like the Admiral, ships 40 % stronger. Never errs, shows no mercy.");
  EXPECT_EQ(LevelDescription(GetLevelProfile(0)), "Nespolehlivý záložní profil.");
}

// FleetBonusOverride is module-wide state. Any value other than -1 replaces FleetBonusPct for
// levels 4 and 5 only, and -1 keeps the table's 25.
TEST(Profiles, FleetBonusOverrideOnlyTouchesLevels4And5) {
  FleetBonusOverride = 0;
  EXPECT_EQ(GetLevelProfile(4).FleetBonusPct, 0);
  EXPECT_EQ(GetLevelProfile(5).FleetBonusPct, 0);
  EXPECT_EQ(GetLevelProfile(3).FleetBonusPct, 0);
  FleetBonusOverride = 60;
  EXPECT_EQ(GetLevelProfile(5).FleetBonusPct, 60);
  EXPECT_EQ(GetLevelProfile(2).FleetBonusPct, 0);
  // Leaving the override at -1 restores the table values that the other tests in this file expect.
  FleetBonusOverride = -1;
  EXPECT_EQ(GetLevelProfile(4).FleetBonusPct, 25);
}

// Only the placements are set; every other mission field keeps its default before the battle state
// is built.
TSimState Fleet(std::initializer_list<TUnitPlacement> ships) {
  TMissionDef m;
  m.Placements = ships;
  return CreateBattleState(m);
}

TEST(Profiles, ShipBonusExamples) {
  // Two frigates and a galleon of the Pirates, a Royal frigate that must stay as it is.
  const TSimState start =
      Fleet({TUnitPlacement::Create(0, 2, {1, 1}), TUnitPlacement::Create(0, 2, {2, 1}),
             TUnitPlacement::Create(2, 2, {3, 1}), TUnitPlacement::Create(0, 1, {9, 9})});
  struct TCase {
    int Level;
    const char* Report;
    int FrigateHP, FrigateDmg, GalleonHP, GalleonDmg;
  };
  // The bonus rounds up. At 20 %, 7×1.2=8.4 gives 9, 22×1.2=26.4 gives 27 and 38×1.2=45.6 gives
  // 46. At 40 %, 7×1.4=9.8 gives 10. Levels with a ShipBonusPct of 0 return an empty report and
  // change nothing.
  const TCase cases[] = {
      {1, "", 22, 7, 38, 11},
      {2, "", 22, 7, 38, 11},
      {3, "bonus lodí AI 20 % (Kapitán): typ 0 DMG 7→9, HP 22→27; typ 2 DMG 11→14, HP 38→46", 27, 9,
       46, 14},
      {5, "bonus lodí AI 40 % (Neptun): typ 0 DMG 7→10, HP 22→31; typ 2 DMG 11→16, HP 38→54", 31,
       10, 54, 16},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Level);
    // Each case starts from a fresh copy, so bonuses from earlier cases do not compound.
    TSimState st = start;
    // Only ships owned by player 2 are scaled. The report names each ship type once, in the order
    // the types first appear, even though two frigates share type 0.
    EXPECT_EQ(ApplyAIShipBonus(st, 2, GetLevelProfile(c.Level)), c.Report);
    for (int i : {0, 1}) {
      EXPECT_EQ(st.Units[i].MaxHP, c.FrigateHP);
      EXPECT_EQ(st.Units[i].HP, c.FrigateHP);
      EXPECT_EQ(st.Units[i].Damage, c.FrigateDmg);
    }
    EXPECT_EQ(st.Units[2].MaxHP, c.GalleonHP);
    EXPECT_EQ(st.Units[2].Damage, c.GalleonDmg);
    EXPECT_EQ(st.Units[3], start.Units[3]);
  }
}

TEST(Profiles, ShipBonusSkipsSunkShipsAndKeepsMissingHull) {
  TSimState st = Fleet({TUnitPlacement::Create(4, 2, {1, 1}), TUnitPlacement::Create(0, 2, {2, 1}),
                        TUnitPlacement::Create(1, 2, {3, 1})});
  st.Units[1].HP = 10;        // damaged frigate
  st.Units[2].Alive = false;  // sunk sloop
  const TUnit sunk = st.Units[2];
  const std::string r = ApplyAIShipBonus(st, 2, GetLevelProfile(3));
  // The convoy has no guns: hull only.
  EXPECT_EQ(st.Units[0].MaxHP, 28 + 6);
  EXPECT_EQ(st.Units[0].Damage, 0);
  EXPECT_EQ(st.Units[1].MaxHP, 27);
  // The missing hull is kept: the frigate lacked 22−10=12 points, so after MaxHP rises to 27 its
  // HP is 27−12=15.
  EXPECT_EQ(st.Units[1].HP, 15);
  // A sunk ship is left unchanged and does not appear in the report.
  EXPECT_EQ(st.Units[2], sunk);
  EXPECT_EQ(r, "bonus lodí AI 20 % (Kapitán): typ 4 DMG 0→0, HP 28→34; typ 0 DMG 7→9, HP 22→27");
}

}  // namespace
}  // namespace kel

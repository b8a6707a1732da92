// The guide's decisions: the captain's guide flags, when the welcome and the training gate
// show, the hexes a lesson lets the player click and the battle training's extra pirate.
#include <gtest/gtest.h>

#include "app/guide/guide_lesson.h"
#include "rules/catalog.h"
#include "rules/missions.h"

namespace kel {
namespace {

constexpr int kRock = 3;

// Each row applies one event to the flags and then checks the gate. Finishing the welcome sets 1,
// and ticking the box also sets 4, giving 5. A welcome with the box cleared drops 4 but keeps 8.
// Declining the gate adds 8 and winning the training adds 2. In these rows, 8 or 2 releases the
// gate, even with 4 set.
TEST(GuideFlags, EventsSetTheirBitsAndTheGateFollows) {
  enum Event { welcome, welcomeTicked, gateDeclined, trainingWon };
  struct Case {
    const char* what;
    int before;
    Event event;
    int after;
    bool gate;  // a later battle start is held back
  } cases[] = {
      {"welcome finished", 0, welcome, 1, true},
      {"welcome finished with the box ticked", 0, welcomeTicked, 5, true},
      {"welcome again with the box cleared", 5 | 8, welcome, 1 | 8, false},
      {"gate declined", 1, gateDeclined, 9, false},
      {"training won", 1, trainingWon, 3, false},
      {"guide off keeps the gate", 4, gateDeclined, 12, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int f = c.before;
    switch (c.event) {
      case welcome:
        f = FlagsAfterWelcome(f, false);
        break;
      case welcomeTicked:
        f = FlagsAfterWelcome(f, true);
        break;
      case gateDeclined:
        f = FlagsAfterGateDeclined(f);
        break;
      case trainingWon:
        f = FlagsAfterTrainingWon(f);
        break;
    }
    EXPECT_EQ(f, c.after);
    // A captain is present and no guide is running, so only the flags decide the gate here.
    EXPECT_EQ(TrainingGateHolds(true, f, false), c.gate);
  }
}

// The first argument is whether a captain exists, the third whether a guide is running. With no
// captain, or with a guide running, the gate is released.
TEST(GuideFlags, GateNeedsACaptainAndAnIdleGuide) {
  EXPECT_TRUE(TrainingGateHolds(true, gfWelcomeDone | gfGuideOff, false));
  EXPECT_FALSE(TrainingGateHolds(false, 0, false));
  EXPECT_FALSE(TrainingGateHolds(true, 0, true));
}

// The welcome shows again in a new run even with gfWelcomeDone set. It is skipped if WelcomedId
// already names this captain, if the guide is off, or if anything else holds the screen.
TEST(GuideWelcome, ShowsOncePerCaptainWhileNothingIsInTheWay) {
  TWelcomeSituation base;
  base.HasCaptain = true;
  base.CaptainId = "c1";
  base.MenuShowing = true;
  struct Case {
    const char* what;
    // Each change is a captureless lambda, so it converts to this plain function pointer.
    void (*change)(TWelcomeSituation&);
    bool shows;
  } cases[] = {
      {"new captain at the menu", [](TWelcomeSituation&) {}, true},
      {"welcomed before, new run", [](TWelcomeSituation& w) { w.Flags = gfWelcomeDone; }, true},
      {"already welcomed in this run", [](TWelcomeSituation& w) { w.WelcomedId = "c1"; }, false},
      {"another captain welcomed", [](TWelcomeSituation& w) { w.WelcomedId = "c2"; }, true},
      {"guide off", [](TWelcomeSituation& w) { w.Flags = gfWelcomeDone | gfGuideOff; }, false},
      {"no captain", [](TWelcomeSituation& w) { w.HasCaptain = false; }, false},
      {"menu hidden", [](TWelcomeSituation& w) { w.MenuShowing = false; }, false},
      {"guide running", [](TWelcomeSituation& w) { w.GuideRunning = true; }, false},
      {"message shown", [](TWelcomeSituation& w) { w.MessageShown = true; }, false},
      {"settings open", [](TWelcomeSituation& w) { w.CaptainScreensShowing = true; }, false},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy of base, so one case's change cannot leak into the next.
    TWelcomeSituation w = base;
    c.change(w);
    EXPECT_EQ(WelcomeShows(w), c.shows) << c.what;
  }
}

// Royal frigate 0 at (10,10), pirate sloops at (3,3) and (16,16).
class GuideTraining : public ::testing::Test {
 protected:
  void SetUp() override {
    TMissionDef m;
    m.Placements = {TUnitPlacement::Create(0, 1, {10, 10}), TUnitPlacement::Create(1, 2, {3, 3}),
                    TUnitPlacement::Create(1, 2, {16, 16})};
    s = CreateBattleState(m);
  }
  // Writes kRock into the terrain at the hex's index. The spawn tests use these rocks to block
  // hexes.
  void Rock(const THexCoord& h) { s.Terrain[static_cast<size_t>(HexIndex(h))] = kRock; }
  // Appends a live pirate with only Owner, Pos and Alive set. Every other field keeps its TUnit
  // default.
  void Ship(const THexCoord& h) {
    TUnit u;
    u.Owner = 2;
    u.Pos = h;
    u.Alive = true;
    s.Units.push_back(u);
  }
  TSimState s;
};

// Without a lesson, every hex is allowed. During a lesson, a pending step blocks all clicks and an
// empty allow list allows every hex. "none" allows nothing, and a list allows only the hexes it
// names, including the hexes of the ships it names.
TEST_F(GuideTraining, LessonAllowsOnlyTheStepsHexes) {
  const std::vector<THexCoord> none;
  struct Case {
    const char* what;
    bool lesson, pending;
    const char* allow;
    THexCoord hex;
    bool allowed;
  } cases[] = {
      {"no lesson", false, false, "none", {5, 5}, true},
      {"no lesson, waiting", false, true, "none", {5, 5}, true},
      {"waiting for the guide", true, true, "", {5, 5}, false},
      {"empty allow", true, false, "", {5, 5}, true},
      {"none", true, false, "none", {10, 10}, false},
      {"listed hex", true, false, "hex:5,5|unit:1", {5, 5}, true},
      {"listed ship", true, false, "hex:5,5|unit:1", {3, 3}, true},
      {"other hex", true, false, "hex:5,5|unit:1", {10, 10}, false},
      {"plan without a selection", true, false, "plan", {10, 10}, false},
      {"nothing readable", true, false, "bogus", {10, 10}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LessonAllowsHex(c.lesson, c.pending, c.allow, s, -1, none, c.hex), c.allowed)
        << c.what;
  // With ship 0 selected and a route, "plan" takes in the route's hexes, so (11,10) is allowed.
  EXPECT_TRUE(LessonAllowsHex(true, false, "plan", s, 0, {{10, 10}, {11, 10}}, {11, 10}));
}

// Five fixed hexes near (11,9) are tried first, in this order; a ship or a rock makes one
// unusable.
TEST_F(GuideTraining, SpawnHexPrefersTheFiveThenScansOutward) {
  using O = std::optional<THexCoord>;
  const THexCoord five[] = {{11, 9}, {12, 9}, {10, 9}, {11, 8}, {12, 8}};
  EXPECT_EQ(TrainingSpawnHex(s), O({11, 9}));

  Ship({11, 9});
  EXPECT_EQ(TrainingSpawnHex(s), O({12, 9}));
  Rock({12, 9});
  EXPECT_EQ(TrainingSpawnHex(s), O({10, 9}));

  // With all five taken, the ring at distance 1 from (11,9) is scanned by column. (10,9) and
  // (11,8) are among the five, so (11,10) is the first free hex.
  for (const THexCoord& h : five) Ship(h);
  // Distance 1 from (11,9), by columns: (10,9), (11,8), (11,10), ...
  EXPECT_EQ(TrainingSpawnHex(s), O({11, 10}));
  Rock({11, 10});
  EXPECT_EQ(TrainingSpawnHex(s), O({12, 10}));
  Rock({12, 10});
  // The whole first ring is taken: the second ring, column 9 first.
  const O second = TrainingSpawnHex(s);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->Distance({11, 9}), 2);
  EXPECT_EQ(second->Q, 9);

  // With every hex within 3 of (11,9) blocked, no hex is found, so the scan never goes past the
  // third ring.
  for (int q = 0; q < BoardSize; ++q)
    for (int r = 0; r < BoardSize; ++r)
      if (THexCoord{q, r}.Distance({11, 9}) <= 3) Rock({q, r});
  EXPECT_EQ(TrainingSpawnHex(s), std::nullopt);
}

// A sunk unit's hex still counts as free for spawning.
TEST_F(GuideTraining, AWreckDoesNotTakeTheSpawnHex) {
  Ship({11, 9});
  s.Units.back().Alive = false;
  EXPECT_EQ(TrainingSpawnHex(s), std::optional<THexCoord>({11, 9}));
}

// The first call appends a pirate of type 1 on the spawn hex with 10 HP and 4 moves. It sets
// joined and returns a message that names the hex and the HP out of the type's maximum.
TEST_F(GuideTraining, ThePirateJoinsOnceAndOnlyToThreeShips) {
  bool joined = false;
  EXPECT_EQ(TrainingReinforce(s, joined), "Výcvik: připlul další pirát na [11,9] (10/" +
                                              std::to_string(GetUnitType(1).MaxHP) + " HP)");
  EXPECT_TRUE(joined);
  ASSERT_EQ(s.Units.size(), 4u);
  const TUnit& p = s.Units.back();
  EXPECT_EQ(p.TypeId, 1);
  EXPECT_EQ(p.Owner, 2);
  EXPECT_EQ(p.Pos, (THexCoord{11, 9}));
  EXPECT_EQ(p.Facing, 1);
  EXPECT_EQ(p.HP, 10);
  EXPECT_EQ(p.MaxHP, GetUnitType(1).MaxHP);
  EXPECT_EQ(p.Damage, GetUnitType(1).BaseWeaponDamage);
  EXPECT_EQ(p.Move, 4);
  EXPECT_EQ(p.MaxMove, 4);
  EXPECT_EQ(p.Skill, 100);
  EXPECT_TRUE(p.Alive);

  // Already joined; a battle with four ships.
  s.Units.pop_back();
  EXPECT_EQ(TrainingReinforce(s, joined), "");
  // Here joined is cleared but four ships are present, so nothing is added.
  joined = false;
  Ship({1, 1});
  EXPECT_EQ(TrainingReinforce(s, joined), "");
  EXPECT_FALSE(joined);
  EXPECT_EQ(s.Units.size(), 4u);
}

TEST_F(GuideTraining, SetupTunesThePiratesOnly) {
  // A sunk copy of pirate 1 becomes unit 3. It must keep HP 0 while the live pirates are set to
  // the training HP.
  s.Units.push_back(s.Units[1]);
  s.Units.back().Alive = false;
  s.Units.back().HP = 0;
  PrepareShipTraining(s);
  EXPECT_EQ(s.Units[0].HP, s.Units[0].MaxHP);
  EXPECT_EQ(s.Units[1].HP, ShipTrainingHP(GetUnitType(1).MaxHP));
  EXPECT_EQ(s.Units[2].HP, ShipTrainingHP(GetUnitType(1).MaxHP));
  EXPECT_EQ(s.Units[3].HP, 0);

  // Only pirate 2 gets Move and MaxMove 4; pirate 1 keeps its type's MoveRange.
  PrepareTrainingBattle(s);
  EXPECT_EQ(s.Units[2].Move, 4);
  EXPECT_EQ(s.Units[2].MaxMove, 4);
  EXPECT_EQ(s.Units[1].MaxMove, GetUnitType(1).MoveRange);

  // Ship 2 of the Royal side, or no ship 2 at all, is left alone.
  s.Units[2].Owner = 1;
  s.Units[2].MaxMove = 6;
  PrepareTrainingBattle(s);
  EXPECT_EQ(s.Units[2].MaxMove, 6);
  // With no unit 2, the call must simply return without touching anything.
  s.Units.resize(2);
  PrepareTrainingBattle(s);
}

// The warning needs two things: the frigate has moves left to fire, and it lies within the
// pirate's reach. At (10,12) the pirate is in the frigate's reach, but the frigate is outside the
// pirate's, so there is no warning.
TEST_F(GuideTraining, ShipTrainingWarnsOnlyWhenWeCanFireAndAreUnderTheirGuns) {
  struct Case {
    const char* what;
    THexCoord pirate;  // where pirate 1 lies; the frigate is at (10,10) heading east
    int ourMove;
    bool warns;
  } cases[] = {
      {"nobody near", {3, 3}, 5, false},
      {"pirate on the beam", {10, 11}, 5, true},
      {"pirate within our reach, we beyond its", {10, 12}, 5, false},
      {"pirate on the beam, no AP left to fire", {10, 11}, 0, false},
  };
  for (const Case& c : cases) {
    // SetUp runs again so that each case starts from the fixture's original battle.
    SetUp();
    s.Units[0].Facing = 0;
    s.Units[0].Move = c.ourMove;
    s.Units[1].Pos = c.pirate;
    EXPECT_EQ(ShipTrainingWarns(s, 1), c.warns) << c.what;
  }
}

// The first two rows equal height minus top plus 6: 700-600+6 = 106 and 700-101+6 = 605. A top of
// 100, a top equal to the height, or a hidden button gives 110.
TEST(GuideShipTraining, LessonPanelStaysAboveTheEndTurnButton) {
  struct Case {
    bool visible;
    int top, height, inset;
  } cases[] = {
      {true, 600, 700, 106}, {true, 101, 700, 605},  {true, 100, 700, 110},
      {true, 700, 700, 110}, {false, 600, 700, 110},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LessonInset(c.visible, c.top, c.height), c.inset) << c.top << " " << c.visible;
}

// Three quarters, rounded up: 22 gives 16.5, so 17; 10 gives 7.5, so 8; 1 gives 0.75, so 1; 0
// stays 0.
TEST(GuideShipTraining, EnemiesStartAtThreeQuartersRoundedUp) {
  const int cases[][2] = {{22, 17}, {10, 8}, {12, 9}, {4, 3}, {1, 1}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(ShipTrainingHP(c[0]), c[1]) << c[0];
}

}  // namespace
}  // namespace kel

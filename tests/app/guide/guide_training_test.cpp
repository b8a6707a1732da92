// The two training battles in the window: started as the guide's lessons, the hexes the
// battle lesson lets the player click, the second pirate, the ship training's end-turn
// warning, and both trainings won by doing what the parrot says.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>

#include "ai/ai.h"
#include "ai/profiles.h"
#include "app/battle_screen/battle_bars.h"
#include "app/board/board_view.h"
#include "app/guide/guide_lesson.h"
#include "app/guide/guide_overlay.h"
#include "app/guide/guide_steps.h"
#include "app/screens/result_frame.h"
#include "app/shell/main_window.h"
#include "app_fixture.h"
#include "records/profiles.h"
#include "rules/format.h"
#include "rules/lang.h"
#include "rules/missions.h"

namespace kel {
namespace {

using testing::Pump;
using testing::PumpUntil;

QString Parrot(const char* AKey) {
  return QStringLiteral("🦜 ") + QString::fromStdString(LangText(AKey));
}

QString Trophy(const char* AKey) {
  return QStringLiteral("🏆 ") + QString::fromStdString(LangText(AKey));
}

bool Has(const std::string& AText, const std::string& APart) {
  return AText.find(APart) != std::string::npos;
}

class GuideTrainingWindow : public testing::TWindowTest {
 protected:
  void SetUp() override {
    testing::TWindowTest::SetUp();
    // Welcomed already: no tour of the menu comes between.
    W->Profiles().GetActive()->PrefGuide = gfWelcomeDone;
  }
  TGuideOverlay& Guide() { return *W->Guide(); }
  TBattleScreenState& B() { return W->Battle(); }
  const TUnit& Unit(int AIndex) { return B().FState.Units[static_cast<size_t>(AIndex)]; }

  // A training as started from its tile, the lesson running once it shows.
  void Begin(bool AShips) {
    if (AShips)
      W->StartShipTraining();
    else
      W->StartTraining();
    testing::InstantActions(B());
    ASSERT_TRUE(PumpUntil([&] { return Guide().Active(); }));
    ASSERT_EQ(Guide().SetKey(), AShips ? "ships" : "battle");
  }
  // A training without its lesson: the guide is sent away as soon as it shows.
  void BeginPlain(bool AShips) {
    if (AShips)
      W->StartShipTraining();
    else
      W->StartTraining();
    testing::InstantActions(B());
    PumpUntil([&] { return Guide().Active(); }, 600);
    Guide().Stop(false);
  }
  // A click on the board as the board reports it.
  void Click(const THexCoord& AHex) {
    W->Board()->OnHexClick(AHex, Qt::LeftButton);
    Pump(1);
  }
  // The lesson is at the step (after the guide's own short pause).
  void At(const char* AKey) {
    ASSERT_TRUE(PumpUntil([&] { return Guide().StepKey() == AKey; }, 5000))
        << "at " << Guide().StepKey() << ", waiting for " << AKey;
  }
  void Next(const char* AFrom) {
    At(AFrom);
    Guide().NextClick();
    Pump(1);
  }
  // A drag on the board with the mouse from one hex to another.
  void Drag(const THexCoord& AFrom, const THexCoord& ATo) {
    QWidget* v = W->Board();
    auto at = [&](const THexCoord& AHex) {
      const TPt p = W->Board()->Camera().HexToScreen(AHex);
      return QPointF(p.X, p.Y);
    };
    const QPointF p0 = at(AFrom), p1 = at(ATo);
    QMouseEvent press(QEvent::MouseButtonPress, p0, v->mapToGlobal(p0), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent move(QEvent::MouseMove, p1, v->mapToGlobal(p1), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, p1, v->mapToGlobal(p1), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(v, &press);
    QApplication::sendEvent(v, &move);
    QApplication::sendEvent(v, &release);
    Pump(1);
  }
  // The computer's turn played out and the captain's begun.
  void AwaitMyTurn() {
    ASSERT_TRUE(PumpUntil(
        [&] { return B().FGameOver || (!B().FAIThinking && B().FState.ActivePlayer == 1); },
        60000));
  }
  // The captain's ships played by the project's own computer player until the battle ends.
  void PlayOnToTheEnd() {
    const TAILevelProfile me = GetLevelProfile(3);
    for (int turn = 0; turn < 40 && !B().FGameOver; ++turn) {
      AwaitMyTurn();
      if (B().FGameOver) break;
      for (const TGameAction& a : PlanTurn(B().FState, me).Actions) {
        if (B().FGameOver) break;
        W->DoPlayerAction(a);
        ASSERT_TRUE(PumpUntil([&] { return !B().FAnimating; }));
      }
      if (!B().FGameOver) W->EndPlayerTurn();
    }
    ASSERT_TRUE(B().FGameOver);
  }
  // The result frame's title as shown.
  QString ResultTitle() { return W->Result()->TitleText(); }
};

// Each step of the battle lesson lets exactly its hexes be clicked; a click elsewhere only
// says so, and nothing is taken while the guide moves on to its next step.
TEST_F(GuideTrainingWindow, TheBattleLessonTakesOnlyTheHexesOfItsStep) {
  Begin(false);
  const std::vector<TGuideStep> steps = BattleLessonSteps();
  auto step = [&](const char* AKey) {
    for (const TGuideStep& s : steps)
      if (s.Key == AKey) return s;
    ADD_FAILURE() << AKey;
    return TGuideStep{};
  };
  const THexCoord frigate{7, 14}, sloop{10, 16}, pirate{9, 9};
  struct Case {
    const char* step;
    std::vector<THexCoord> allowed, refused;
  } cases[] = {
      {"welcome", {}, {frigate, sloop, pirate, {13, 16}}},
      {"sl_select", {sloop}, {frigate, pirate, {13, 16}}},
      {"sl_plan", {{13, 16}, sloop}, {{12, 14}, frigate}},
      {"sl_plan2", {{12, 14}, sloop}, {{13, 16}, {11, 13}}},
      {"pi_look", {pirate}, {sloop, frigate}},
      {"fr_select", {frigate}, {sloop, pirate}},
      {"fr_plan", {{9, 11}}, {frigate, {9, 12}, {8, 11}}},
      {"fr_drag", {}, {{9, 12}, {8, 11}, {9, 11}}},
      {"fire", {pirate}, {frigate, {9, 11}}},
      {"endturn", {}, {frigate, sloop}},
      {"finish", {frigate, sloop, pirate, {0, 0}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    Guide().Start("battle", {step(c.step)}, 110);
    for (const THexCoord& h : c.allowed) EXPECT_TRUE(W->LessonAllowsHexNow(h)) << h.Q << "," << h.R;
    for (const THexCoord& h : c.refused) {
      EXPECT_FALSE(W->LessonAllowsHexNow(h)) << h.Q << "," << h.R;
      // The click is refused with the guide's line and changes nothing.
      W->SetStatus({});
      B().ClearSelection();
      Click(h);
      EXPECT_EQ(W->Status(), Parrot("guide.only"));
      EXPECT_EQ(B().FSelected, -1);
      EXPECT_EQ(B().FInspectedUnitIdx, -1);
    }
  }
  // The awaited event came: until the next step shows, no hex is taken.
  Guide().Start("battle", {step("sl_select"), step("sl_plan")}, 110);
  Click(sloop);
  EXPECT_TRUE(Guide().Pending());
  EXPECT_FALSE(W->LessonAllowsHexNow(sloop));
  EXPECT_FALSE(W->LessonAllowsHexNow({13, 16}));
  At("sl_plan");
  EXPECT_TRUE(W->LessonAllowsHexNow({13, 16}));
  // Another tour than the battle lesson holds no hex back.
  Guide().Start("ships", {step("welcome")}, 110);
  EXPECT_TRUE(W->LessonAllowsHexNow(frigate));
  Guide().Stop(false);
  EXPECT_TRUE(W->LessonAllowsHexNow(frigate));
}

// The lesson picks the ships and the turns itself: the next-ship button, turning in place,
// finishing a ship and the fleet are refused while it runs, and so is ending the turn before
// its step.
TEST_F(GuideTrainingWindow, TheLessonKeepsTheBarsButtonsToItsSteps) {
  Begin(false);
  Next("welcome");
  At("sl_select");
  TBattleBottomBar* bar = W->BottomBar();
  bar->Next()->click();
  Pump(1);
  EXPECT_EQ(B().FSelected, -1);
  EXPECT_EQ(Guide().StepKey(), "sl_select");
  Click({10, 16});
  At("sl_plan");
  ASSERT_EQ(B().FSelected, 1);
  const TUnit before = Unit(1);
  W->btnRotateClick(1);
  W->btnWaitClick();
  Pump(1);
  EXPECT_EQ(Unit(1).Facing, before.Facing);
  EXPECT_FALSE(Unit(1).HasActedThisTurn);
  EXPECT_EQ(W->Status(), Parrot("guide.only"));
  W->FleetTopClick();
  EXPECT_FALSE(B().FFleetMode);
  bar->EndTurn()->click();
  Pump(1);
  EXPECT_EQ(B().FState.ActivePlayer, 1);
  EXPECT_EQ(W->Status(), Parrot("guide.only"));
  EXPECT_FALSE(W->Msg()->isVisible());
}

// The battle training: the guide's steps followed by hand from the first to the last, the
// second pirate joining on the second turn, then sensible play to the win, whose texts are
// the training's own and whose flag the captain's file keeps.
TEST_F(GuideTrainingWindow, TheBattleTrainingIsWonByFollowingTheGuide) {
  Begin(false);
  ASSERT_EQ(B().FState.Units.size(), 3u);
  EXPECT_EQ(B().FCurrentMissionId, TrainingMissionId);
  EXPECT_FALSE(B().FRecordResult);
  EXPECT_EQ(B().FAILevel, 1);
  EXPECT_EQ(Unit(2).MaxMove, 4);
  EXPECT_EQ(W->Status(), Parrot("guide.training"));
  EXPECT_FALSE(B().FCustomActive);  // the player's own map is back for the setup

  Next("welcome");
  At("sl_select");
  Click({10, 16});
  At("sl_plan");
  Click({13, 16});
  At("sl_sail");
  Click({13, 16});
  Next("sl_more");
  EXPECT_EQ(Unit(1).Pos, (THexCoord{13, 16}));
  At("sl_plan2");
  Click({12, 14});
  Next("sl_green");
  At("sl_plan3");
  Click({11, 13});
  Next("sl_white");
  At("sl_sail3");
  Click({11, 13});
  At("pi_look");
  EXPECT_EQ(Unit(1).Pos, (THexCoord{11, 13}));
  Click({9, 9});
  Next("pi_info");
  Next("pi_detail");
  Next("pi_help");
  At("fr_select");
  Click({7, 14});
  At("fr_plan");
  Click({9, 11});
  At("fr_drag");
  ASSERT_GE(B().FPlannedPath.size(), 3u);
  EXPECT_EQ(B().FPlannedPath[B().FPlannedPath.size() - 2], (THexCoord{9, 12}));
  Drag({9, 12}, {8, 11});
  Next("fr_z5");
  EXPECT_EQ(B().FPlannedPath[B().FPlannedPath.size() - 2], (THexCoord{8, 11}));
  Next("fr_z3");
  At("fr_sail");
  Click({9, 11});
  At("fire");
  EXPECT_EQ(Unit(0).Pos, (THexCoord{9, 11}));
  const int hp = Unit(2).HP;
  Click({9, 9});  // locks the target
  Click({9, 9});  // fires
  Next("half");
  EXPECT_LT(Unit(2).HP, hp);
  At("endturn");
  W->BottomBar()->EndTurn()->click();
  At("aiturn");
  AwaitMyTurn();
  At("pirate2");
  ASSERT_EQ(B().FState.Units.size(), 4u);
  EXPECT_EQ(Unit(3).Owner, 2);
  EXPECT_TRUE(Has(W->Log().Text(), "Výcvik: připlul další pirát na ["));
  Next("pirate2");
  Next("finish");
  EXPECT_FALSE(Guide().Active());

  PlayOnToTheEnd();
  ASSERT_EQ(B().FEndWinnerSide, 1);
  ASSERT_TRUE(PumpUntil([&] { return W->CurrentPage() == pgResult; }));
  EXPECT_EQ(ResultTitle(), Trophy("guide.train.win.title"));
  EXPECT_TRUE(
      W->Result()->DescText().startsWith(QString::fromStdString(LangText("guide.train.win.text"))));
  EXPECT_EQ(B().FState.Units.size(), 4u);  // the pirate joined once
  TProfileManager saved;
  ASSERT_TRUE(saved.Load());
  ASSERT_NE(saved.GetActive(), nullptr);
  EXPECT_EQ(saved.GetActive()->PrefGuide & gfTrainingWon, gfTrainingWon);
  EXPECT_EQ(saved.GetActive()->Wins, 0);  // a training is not counted

  // Again: the training starts afresh, its pirate not there yet.
  W->CloseResult(true);
  ASSERT_TRUE(PumpUntil([&] { return Guide().Active(); }));
  EXPECT_EQ(Guide().SetKey(), "battle");
  EXPECT_EQ(B().FState.Units.size(), 3u);
  EXPECT_FALSE(B().FGameOver);
}

// The ship training: its ten steps followed, the fleet ordered as the guide asks, then the
// battle played to the win with the training's own texts.
TEST_F(GuideTrainingWindow, TheShipTrainingIsWonByFollowingTheGuide) {
  Begin(true);
  EXPECT_EQ(B().FCurrentMissionId, ShipTrainingMissionId);
  EXPECT_EQ(W->Status(), Parrot("guide.ships.training"));
  for (const TUnit& u : B().FState.Units)
    EXPECT_EQ(u.HP, u.Owner == 2 ? ShipTrainingHP(u.MaxHP) : u.MaxHP);
  for (const char* key : {"intro", "frigate", "sloop", "galleon", "mortar", "convoy", "rings"})
    Next(key);
  At("fleet");
  W->TopBar()->Fleet()->click();
  Pump(1);
  EXPECT_TRUE(B().FFleetMode);
  EXPECT_FALSE(W->Msg()->isVisible());  // the lesson explains the fleet itself
  At("fleet_go");
  Click({9, 11});
  ASSERT_TRUE(PumpUntil([&] { return !B().FFleetRunning; }));
  EXPECT_NE(Unit(0).Pos, (THexCoord{5, 15}));
  Next("finish");
  EXPECT_FALSE(Guide().Active());

  W->EndPlayerTurn();
  PlayOnToTheEnd();
  ASSERT_EQ(B().FEndWinnerSide, 1);
  ASSERT_TRUE(PumpUntil([&] { return W->CurrentPage() == pgResult; }));
  EXPECT_EQ(ResultTitle(), Trophy("guide.ships.win.title"));
  EXPECT_TRUE(
      W->Result()->DescText().startsWith(QString::fromStdString(LangText("guide.ships.win.text"))));
  TProfileManager saved;
  ASSERT_TRUE(saved.Load());
  EXPECT_EQ(saved.GetActive()->PrefGuide & gfTrainingWon, 0);  // only the battle training
}

// Before the player's turn the battle training's second pirate joins once, with its line in
// the log; the ship training has none.
TEST_F(GuideTrainingWindow, TheSecondPirateJoinsOnceBeforeThePlayersTurn) {
  for (bool ships : {false, true}) {
    SCOPED_TRACE(ships ? "ship training" : "battle training");
    BeginPlain(ships);
    const size_t count = B().FState.Units.size(), logged = W->Log().Lines().size();
    for (int round = 1; round <= 2; ++round) {
      W->EndPlayerTurn();
      AwaitMyTurn();
      ASSERT_FALSE(B().FGameOver);
      EXPECT_EQ(B().FState.Units.size(), ships ? count : 4u) << "round " << round;
    }
    int lines = 0;
    const std::vector<std::string>& log = W->Log().Lines();
    for (size_t i = logged; i < log.size(); ++i)
      if (Has(log[i], "Výcvik: připlul další pirát")) ++lines;
    EXPECT_EQ(lines, ships ? 0 : 1);
    // The newcomer plays on in the session: the captain's orders are checked against it.
    if (!ships) {
      EXPECT_EQ(W->Session().State().Units.size(), 4u);
    }
  }
}

// "Konec tahu" in the ship training warns once, when one of the captain's ships could still
// fire while an enemy has one of them in range; staying keeps the turn, the other answer
// ends it.
TEST_F(GuideTrainingWindow, TheShipTrainingWarnsOnceBeforeATurnIsThrownAway) {
  struct Case {
    const char* what;
    bool underGuns;  // a pirate frigate next to our galleon
    bool guide;      // the lesson still runs
    bool stay;       // the answer
    bool warned, turnKept;
  } cases[] = {
      {"under their guns, stay", true, false, true, true, true},
      {"under their guns, end", true, false, false, true, false},
      {"nobody in range", false, false, true, false, true},
      {"the guide still talks", true, true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BeginPlain(true);
    if (c.guide) Guide().Start("ships", ShipLessonSteps(), 110);
    if (c.underGuns) {
      TUnit& foe = B().FState.Units[5];
      foe.Pos = {9, 14};
      W->Session().Adopt(B().FState);
    }
    W->btnEndTurnClick();
    Pump(1);
    const bool warned =
        W->Msg()->isVisible() && W->Msg()->TitleText() == Parrot("guide.ships.massacre.title");
    EXPECT_EQ(warned, c.warned);
    if (warned) {
      EXPECT_EQ(W->Msg()->YesCaption(),
                QString::fromStdString(LangText("guide.ships.massacre.yes")));
      if (c.stay)
        W->Msg()->PressYes();
      else
        W->Msg()->PressNo();
      Pump(3);
    } else if (W->Msg()->isVisible()) {
      W->Msg()->PressNo();  // the usual question: not now
      Pump(3);
    }
    EXPECT_EQ(!B().FAIThinking && B().FState.ActivePlayer == 1 && B().FState.TurnNumber == 1,
              c.turnKept);
    if (c.warned && c.stay) {
      // Told once: the next press asks only the usual question.
      W->btnEndTurnClick();
      Pump(1);
      EXPECT_NE(W->Msg()->TitleText(), Parrot("guide.ships.massacre.title"));
      W->Msg()->PressNo();
      Pump(3);
    }
    AwaitMyTurn();
  }
}

// The lesson's drag step: a waypoint is held only there and only while the guide is not
// moving on, and only an inner waypoint moves, onto the hex the step shows.
TEST(GuideLessonDrag, OnlyTheInnerWaypointMovesOntoTheLessonsHex) {
  EXPECT_TRUE(LessonHoldsWaypoint(false, "", false));
  EXPECT_TRUE(LessonHoldsWaypoint(true, "fr_drag", false));
  EXPECT_FALSE(LessonHoldsWaypoint(true, "fr_drag", true));
  EXPECT_FALSE(LessonHoldsWaypoint(true, "fr_plan", false));
  struct Case {
    bool lesson;
    int idx;
    THexCoord to;
    bool moves;
  } cases[] = {
      {false, 3, {1, 1}, true},  {true, 1, {8, 11}, true},  {true, 2, {8, 11}, true},
      {true, 3, {8, 11}, false}, {true, 0, {8, 11}, false}, {true, 2, {8, 12}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LessonMovesWaypoint(c.lesson, c.idx, 4, c.to), c.moves) << c.idx << " " << c.to.Q;
}

}  // namespace
}  // namespace kel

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
    bool stay;       // the answer
    bool warned, turnKept;
  } cases[] = {
      {"under their guns, stay", true, true, true, true},
      {"under their guns, end", true, false, true, false},
      {"nobody in range", false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BeginPlain(true);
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

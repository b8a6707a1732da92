// The board view's camera behaviour on screen: the zoom on selection, the overview, the
// level learnt from the player's own zooming, and the wheel.
#include <gtest/gtest.h>

#include <QWheelEvent>

#include "app/board/board_view.h"
#include "app_fixture.h"
#include "rules/missions.h"

namespace kel {
namespace {

class BoardView : public testing::TAppTest {
 protected:
  TBattleScreenState St;
  std::unique_ptr<TBoardView> View;

  void SetUp() override {
    TAppTest::SetUp();
    St.FState = CreateBattleState(GetMission(4));
    St.FLookBase = CurrentShipLook();
    View = std::make_unique<TBoardView>(St);
    View->resize(1600, 900);
    View->LayoutCamera(View->size());
  }
  void Settle() {
    while (View->Camera().ZoomTick()) {
    }
    View->ZoomTimer().stop();
  }
  float LevelScale(int ALevel) {
    return ZoomLevelToScale(ALevel, View->Camera().MinBoardScale(), View->Camera().MaxBoardScale());
  }
  void Wheel(int ADelta) {
    QWheelEvent e(QPointF(800, 450), QPointF(800, 450), QPoint(), QPoint(0, ADelta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(View.get(), &e);
  }
};

TEST_F(BoardView, StartsWithTheWholeBoardInView) {
  EXPECT_FLOAT_EQ(View->Camera().Scale(), View->Camera().MinBoardScale());
  EXPECT_EQ(View->ZoomLevel(), 10);
}

TEST_F(BoardView, SelectingAShipZoomsToTheCaptainsLevel) {
  St.FZoomSelLevel = 3;
  View->ZoomToUnit(7, true);
  EXPECT_TRUE(View->ZoomTimer().isActive());
  Settle();
  EXPECT_FLOAT_EQ(View->Camera().Scale(), LevelScale(3));
  // Centred (the board's edge may hold it short of the middle): well inside the view.
  const TPt c = View->Camera().HexToScreen(St.FState.Units[7].Pos);
  EXPECT_GT(c.X, 200);
  EXPECT_LT(c.X, 1400);
  EXPECT_GT(c.Y, 200);
  EXPECT_LT(c.Y, 700);

  // Level 0: no zoom on selection (nor a centring without the preference).
  St.FZoomSelLevel = 0;
  const float before = View->Camera().Scale();
  View->ZoomToUnit(3, false);
  EXPECT_FALSE(View->ZoomTimer().isActive());
  EXPECT_FLOAT_EQ(View->Camera().Scale(), before);
  // A bad index or a running lesson: nothing.
  St.FZoomSelLevel = 2;
  View->ZoomToUnit(99, true);
  EXPECT_FALSE(View->ZoomTimer().isActive());
  View->IsLessonRunning = [] { return true; };
  View->ZoomToUnit(3, true);
  EXPECT_FALSE(View->ZoomTimer().isActive());
}

TEST_F(BoardView, OverviewOnlyFromLevelSevenOrCloser) {
  View->ZoomOutForOverview();  // level 10 already
  EXPECT_FALSE(View->ZoomTimer().isActive());
  View->Camera().SetCamera(LevelScale(2), -1000, -900);
  View->ZoomOutForOverview();
  Settle();
  EXPECT_EQ(View->ZoomLevel(), 7);
  const TPt c = View->Camera().HexToScreen({10, 10});  // nothing selected: the middle hex
  EXPECT_NEAR(c.X, 800, 1);
  EXPECT_NEAR(c.Y, 450, 1);
}

TEST_F(BoardView, TheWheelZoomsAndTeachesTheLevelOnlyWithASelection) {
  St.FZoomSelLevel = 3;
  const float s0 = View->Camera().Scale();
  Wheel(120);
  EXPECT_NEAR(View->Camera().Scale(), s0 * 1.15f, 1e-4);
  EXPECT_EQ(St.FZoomSelLevel, 3);
  EXPECT_FALSE(St.FZoomDirty);

  St.FSelected = 7;
  for (int i = 0; i < 6; ++i) Wheel(120);
  EXPECT_EQ(St.FZoomSelLevel, View->ZoomLevel());
  EXPECT_NE(St.FZoomSelLevel, 3);
  EXPECT_TRUE(St.FZoomDirty);
  // The wheel stops a running zoom at once.
  View->ZoomToHex({3, 3}, LevelScale(1), true);
  ASSERT_TRUE(View->ZoomTimer().isActive());
  Wheel(-120);
  EXPECT_FALSE(View->ZoomTimer().isActive());
  EXPECT_FALSE(View->Camera().Zooming());
}

}  // namespace
}  // namespace kel

// Actions played on the board before they land: the shot's pictures frame by frame, how
// long sailing and shots last per speed, the ship sailing and jumping, the completion
// (once, and never for a battle that is gone), the zoom back after a shot, and the
// player's and the computer's actions going through it.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <cmath>

#include "app/board/animation.h"
#include "app/board/board_view.h"
#include "app/shell/main_window.h"
#include "app_fixture.h"
#include "rules/actions.h"
#include "rules/missions.h"

namespace kel {
namespace {

using testing::Pump;

// ---------------------------------------------------------------------------------------
// The shot's pictures: a table of frames.

struct TExpectFx {
  TFxKind Kind;
  TFxPic Pic;  // pictures only
  float X, Y;  // centre (pictures, ellipses) or start (lines)
  float Size;  // picture side; ellipse half-width; line width
  float Angle;
  float Opacity;
};

struct TFxCase {
  const char* Name;
  bool Barrel;
  bool Kill;
  int Total;
  int Left;
  std::vector<TExpectFx> Expect;
};

// Fired east from (100, 200) at (300, 200): u = (1, 0), alpha = 0, b = 200; r = 20.
TShotFxInput Shot(const TFxCase& c) {
  TShotFxInput in;
  in.Total = c.Total;
  in.FramesLeft = c.Left;
  in.Barrel = c.Barrel;
  in.Kill = c.Kill;
  in.From = {100, 200};
  in.To = {300, 200};
  for (int k = 0; k < 6; ++k)
    in.Around[static_cast<size_t>(k)] = {300.0f + 10.0f * static_cast<float>(k), 150};
  in.R = 20;
  return in;
}

TEST(ShotFx, PicturesPerFrame) {
  const float pi = 3.14159265f;
  const float b = 200, r = 20;
  const std::vector<TFxCase> cases = {
      {"first frame: full smoke and flash",
       false,
       false,
       28,
       28,
       {{fxPicture, fpSmoke, 118, 200, 20, 0, 0.85f},
        {fxPicture, fpMuzzle, 100 + 11 + 0.34f * 34, 200, 34, 0, 1}}},
      {"frame 6: last flash, half gone",
       false,
       false,
       28,
       22,
       {{fxPicture, fpSmoke, 118, 200 - 6 * 6 / 16.0f, 20 * (1 + 1.4f * 6 / 16), 0,
         0.85f * (1 - 6 / 16.0f)},
        {fxPicture, fpMuzzle, 100 + 11 + 0.34f * 44, 200, 44, 0, 0.5f}}},
      {"frame 7: two balls out, the highlight on the leader",
       false,
       false,
       28,
       21,
       {{fxPicture, fpSmoke, 118, 200 - 6 * 7 / 16.0f, 20 * (1 + 1.4f * 7 / 16), 0,
         0.85f * (1 - 7 / 16.0f)},
        {fxEllipse, fpSmoke, 100 + 200 * 0.03f, 200 - 0.18f * b * std::sin(pi * 0.03f),
         0.14f * r * 0.82f, 0, 0.75f},
        {fxEllipse, fpSmoke, 120, 200 - 0.18f * b * std::sin(pi * 0.1f), 0.14f * r, 0, 1},
        {fxEllipse, fpSmoke, 120 - 0.3f * 2.8f, 200 - 0.18f * b * std::sin(pi * 0.1f) - 0.84f, 0.7f,
         0, 0.8f}}},
      {"frame 11: four balls mid-flight",
       false,
       false,
       28,
       17,
       {{fxPicture, fpSmoke, 118, 200 - 6 * 11 / 16.0f, 20 * (1 + 1.4f * 11 / 16), 0,
         0.85f * (1 - 11 / 16.0f)},
        {fxEllipse, fpSmoke, 100 + 200 * 0.29f, 200 - 0.18f * b * std::sin(pi * 0.29f),
         0.14f * r * (1 - 0.54f), 0, 0.25f},
        {fxEllipse, fpSmoke, 100 + 200 * 0.36f, 200 - 0.18f * b * std::sin(pi * 0.36f),
         0.14f * r * (1 - 0.36f), 0, 0.5f},
        {fxEllipse, fpSmoke, 100 + 200 * 0.43f, 200 - 0.18f * b * std::sin(pi * 0.43f),
         0.14f * r * (1 - 0.18f), 0, 0.75f},
        {fxEllipse, fpSmoke, 200, 200 - 0.18f * b, 2.8f, 0, 1},
        {fxEllipse, fpSmoke, 200 - 0.84f, 200 - 0.18f * b - 0.84f, 0.7f, 0, 0.8f}}},
      {"frame 11 of a keg: barrel, hoops and flame high on the arc",
       true,
       false,
       28,
       17,
       {{fxPicture, fpSmoke, 118, 200 - 6 * 11 / 16.0f, 20 * (1 + 1.4f * 11 / 16), 0,
         0.85f * (1 - 11 / 16.0f)},
        {fxEllipse, fpSmoke, 200, 130, 4.4f, 0, 1},
        {fxLine, fpSmoke, 197.8f, 130 - 0.7f * 4.4f, 1.5f, 0, 1},
        {fxLine, fpSmoke, 202.2f, 130 - 0.7f * 4.4f, 1.5f, 0, 1},
        {fxEllipse, fpSmoke, 200, 130 - 4.4f, 1.1f, 0, 1}}},
      {"frame 22 of a plain hit: half faded",
       false,
       false,
       28,
       6,
       {{fxPicture, fpHit, 300, 200, 32, 0, 0.5f}}},
      {"last frame of a plain hit: gone",
       false,
       false,
       28,
       0,
       {{fxPicture, fpHit, 300, 200, 42, 0, 0}}},
      {"sinking shot halfway: smoke and explosion",
       false,
       true,
       38,
       11,
       {{fxPicture, fpSmoke, 300, 194, 48, 0, 0.4f},
        {fxPicture, fpExplosion, 300, 200, 46, 20, 0.825f}}},
      {"keg impact halfway: the target and all six neighbours burn",
       true,
       false,
       28,
       6,
       {{fxPicture, fpExplosion, 300, 200, 44, 20, 0.85f},
        {fxPicture, fpExplosion, 300, 150, 20, 15, 0.75f},
        {fxPicture, fpExplosion, 310, 150, 20, 75, 0.75f},
        {fxPicture, fpExplosion, 320, 150, 20, 135, 0.75f},
        {fxPicture, fpExplosion, 330, 150, 20, 195, 0.75f},
        {fxPicture, fpExplosion, 340, 150, 20, 255, 0.75f},
        {fxPicture, fpExplosion, 350, 150, 20, 315, 0.75f}}},
      {"keg impact starts: neighbours fade in",
       true,
       false,
       28,
       11,
       {{fxPicture, fpExplosion, 300, 200, 20 * (1.4f + 1.6f / 12), 40 / 12.0f, 1 - 0.6f / 144},
        {fxPicture, fpExplosion, 300, 150, 20 * (0.6f + 0.8f / 12), 30 / 12.0f,
         (1 - 0.5f / 12) * 0.25f},
        {fxPicture, fpExplosion, 310, 150, 20 * (0.6f + 0.8f / 12), 60 + 30 / 12.0f,
         (1 - 0.5f / 12) * 0.25f},
        {fxPicture, fpExplosion, 320, 150, 20 * (0.6f + 0.8f / 12), 120 + 30 / 12.0f,
         (1 - 0.5f / 12) * 0.25f},
        {fxPicture, fpExplosion, 330, 150, 20 * (0.6f + 0.8f / 12), 180 + 30 / 12.0f,
         (1 - 0.5f / 12) * 0.25f},
        {fxPicture, fpExplosion, 340, 150, 20 * (0.6f + 0.8f / 12), 240 + 30 / 12.0f,
         (1 - 0.5f / 12) * 0.25f},
        {fxPicture, fpExplosion, 350, 150, 20 * (0.6f + 0.8f / 12), 300 + 30 / 12.0f,
         (1 - 0.5f / 12) * 0.25f}}},
      {"no shot", false, false, 0, 0, {}},
  };
  for (const TFxCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TFxList got = ShotFxCommands(Shot(c));
    ASSERT_EQ(got.Count, static_cast<int>(c.Expect.size()));
    for (int i = 0; i < got.Count; ++i) {
      SCOPED_TRACE(i);
      const TFxCmd& g = got.Items[static_cast<size_t>(i)];
      const TExpectFx& e = c.Expect[static_cast<size_t>(i)];
      EXPECT_EQ(g.Kind, e.Kind);
      EXPECT_NEAR(g.A.X, e.X, 0.01f);
      EXPECT_NEAR(g.A.Y, e.Y, 0.01f);
      EXPECT_NEAR(g.Opacity, e.Opacity, 1e-4f);
      switch (g.Kind) {
        case fxPicture:
          EXPECT_EQ(g.Pic, e.Pic);
          EXPECT_NEAR(g.Size, e.Size, 0.01f);
          EXPECT_NEAR(g.Angle, e.Angle, 0.01f);
          break;
        case fxEllipse:
          EXPECT_NEAR(g.B.X, e.Size, 0.01f);
          break;
        case fxLine:
          EXPECT_NEAR(g.Width, e.Size, 0.01f);
          EXPECT_NEAR(g.B.Y - g.A.Y, 1.4f * 4.4f, 0.01f);  // hoops are vertical, 1.4 l long
          EXPECT_FLOAT_EQ(g.B.X, g.A.X);
          break;
      }
    }
  }
}

TEST(ShotFx, TheMuzzleFlashPointsAlongTheShot) {
  TShotFxInput in;
  in.Total = 28;
  in.FramesLeft = 28;
  in.From = {100, 100};
  in.To = {100, 300};  // straight down the screen
  in.R = 10;
  const TFxList l = ShotFxCommands(in);
  ASSERT_EQ(l.Count, 2);
  EXPECT_NEAR(l.Items[1].Angle, 90, 1e-3);
  EXPECT_NEAR(l.Items[1].A.X, 100, 1e-3);
  EXPECT_GT(l.Items[1].A.Y, 100);
}

TEST(ShotFx, DurationsPerSpeed) {
  // Ticks of 20 ms: a hex, a plain shot, a sinking shot.
  struct TCase {
    int Speed;
    int HexMs;
    int PlainMs;
    int KillMs;
  };
  for (const TCase& c :
       {TCase{0, 110, 620, 840}, TCase{1, 190, 1080, 1460}, TCase{2, 110, 620, 840},
        TCase{3, 40, 240, 320}, TCase{7, 40, 240, 320}, TCase{-1, 110, 620, 840}}) {
    SCOPED_TRACE(c.Speed);
    EXPECT_EQ(AnimMsPerHex(c.Speed), c.HexMs);
    EXPECT_FLOAT_EQ(AnimRate(c.Speed) * static_cast<float>(c.HexMs), 100.0f);
    EXPECT_EQ(AnimTicksFor(ShotFramesPlain, AnimRate(c.Speed)) * AnimTickMs, c.PlainMs);
    EXPECT_EQ(AnimTicksFor(ShotFramesKill, AnimRate(c.Speed)) * AnimTickMs, c.KillMs);
  }
}

// ---------------------------------------------------------------------------------------
// The animator in the window, stepped tick by tick (the timer is left alone).

const THexCoord kShip{8, 10};

class Animation : public testing::TWindowTest {
 protected:
  // A ship of ours (type 0 frigate, 3 mortar) at kShip heading east, pirates given.
  void Start(int AType, std::initializer_list<TUnitPlacement> APirates) {
    TMissionDef m;
    m.Placements = {TUnitPlacement::Create(AType, 1, kShip)};
    m.Placements.insert(m.Placements.end(), APirates.begin(), APirates.end());
    TBattleScreenState& b = W->Battle();
    b.FState = CreateBattleState(m);
    b.FState.ActivePlayer = 1;
    for (TUnit& u : b.FState.Units) u.Facing = u.Owner == 1 ? 0 : 3;
    b.ClearSelection();
    b.FSpeedMine = b.FSpeedOpp = 2;
    b.FAnimShotOn = true;
  }
  TBoardCamera& Cam() { return W->Board()->Camera(); }
  // A running zoom jumps to its end, as if its timer had run.
  void FinishZoom() {
    while (Cam().ZoomTick()) {
    }
    W->Board()->ZoomTimer().stop();
  }
  // One step of the animation; a zoom it waits for is finished first.
  void Step() {
    if (W->Board()->ZoomTimer().isActive()) FinishZoom();
    W->AnimTick();
  }
  // Steps until the animation ends; the ticks it took, -1 when it does not end.
  int RunToEnd(int AMax = 500) {
    for (int i = 0; i < AMax; ++i) {
      if (!W->Animating()) return i;
      Step();
    }
    return -1;
  }
  TPt CentreOf(const THexCoord& AHex) {
    const THexCenter c = HexCenter(AHex);
    return {c.X, c.Y};
  }
};

TEST_F(Animation, SpeedZeroWithoutShotsCompletesBeforeReturning) {
  Start(0, {TUnitPlacement::Create(0, 2, {10, 10})});
  TBattleScreenState& b = W->Battle();
  b.FSpeedMine = 0;
  b.FAnimShotOn = false;
  int calls = 0;
  W->StartAnimation(0, {kShip, {9, 10}, {10, 10}}, 0, {10, 10}, 2, false, [&] { ++calls; });
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(W->Animating());
}

TEST_F(Animation, SpeedZeroWithShotsJumpsTheShipAndPlaysTheShotAtNormalRate) {
  Start(0, {TUnitPlacement::Create(0, 2, {12, 10})});
  TBattleScreenState& b = W->Battle();
  b.FSpeedMine = 0;
  int calls = 0;
  const THexCoord to{10, 10};
  W->StartAnimation(0, {kShip, {9, 10}, to}, 5, {12, 10}, 0, false, [&] { ++calls; });
  ASSERT_TRUE(W->Animating());
  EXPECT_EQ(calls, 0);
  // No sailing: the ship is shown at once on its destination, turned, and fires from there.
  EXPECT_EQ(b.FAnimUnit, 0);
  EXPECT_EQ(b.FAnimPos, CentreOf(to));
  EXPECT_FLOAT_EQ(b.FAnimFacingDeg, 300.0f);
  EXPECT_TRUE(W->Anim().Path.empty());
  EXPECT_EQ(W->Anim().ShotFrom, to);
  EXPECT_EQ(W->Anim().ShotTotal, ShotFramesPlain);
  EXPECT_EQ(b.FState.Units[0].Pos, kShip);  // applied only by the completion

  int shotTicks = 0;
  while (W->Animating()) {
    Step();
    if (W->Anim().ShotAlpha > 0) ++shotTicks;
    ASSERT_LT(shotTicks, 200);
  }
  EXPECT_EQ(shotTicks, AnimTicksFor(ShotFramesPlain, AnimRate(2)));
  EXPECT_EQ(calls, 1);
}

TEST_F(Animation, ShotLengthFollowsTheSpeedAndASinkingShotPlaysLonger) {
  struct TCase {
    int Speed;
    int TargetHP;  // 1: the salvo sinks it
    int Frames;
  };
  for (const TCase& c : {TCase{1, 50, 28}, TCase{3, 50, 28}, TCase{2, 1, 38}, TCase{3, 1, 38}}) {
    SCOPED_TRACE(c.Speed * 100 + c.TargetHP);
    Start(0, {TUnitPlacement::Create(0, 2, {8, 8})});
    TBattleScreenState& b = W->Battle();
    b.FState.Units[1].HP = c.TargetHP;
    b.FSpeedMine = c.Speed;
    int calls = 0;
    // A broadside from where it lies: (8, 8) is two rows up, abeam of an east heading.
    W->StartAnimation(0, {}, 0, {8, 8}, 0, false, [&] { ++calls; });
    EXPECT_EQ(W->Anim().ShotTotal, c.Frames);
    EXPECT_EQ(W->Anim().ShotKill, c.TargetHP == 1);
    int shotTicks = 0;
    for (int i = 0; i < 300 && W->Animating(); ++i) {
      Step();
      if (W->Anim().ShotAlpha > 0) ++shotTicks;
    }
    EXPECT_EQ(shotTicks, AnimTicksFor(static_cast<float>(c.Frames), AnimRate(c.Speed)));
    EXPECT_EQ(calls, 1);
  }
}

TEST_F(Animation, SailsHexByHexTurnsAtTheEndAndCompletesOnce) {
  Start(0, {});
  TBattleScreenState& b = W->Battle();
  b.FSpeedMine = 3;  // 40 ms a hex: 2.5 units a tick, two ticks a hex
  const std::vector<THexCoord> route = {kShip, {9, 10}, {10, 10}};
  int calls = 0;
  W->StartAnimation(0, route, 2, {-1, -1}, 0, false, [&] { ++calls; });
  ASSERT_TRUE(W->Animating());
  EXPECT_EQ(b.FPlannedPath, route);  // the route is shown while sailing
  EXPECT_EQ(b.FAnimPos, CentreOf(kShip));
  EXPECT_FLOAT_EQ(b.FAnimFacingDeg, 0.0f);

  W->AnimTick();  // halfway to (9, 10)
  const TPt a = CentreOf(kShip), m = CentreOf({9, 10});
  EXPECT_NEAR(b.FAnimPos.X, (a.X + m.X) / 2, 1e-4);
  EXPECT_NEAR(b.FAnimPos.Y, a.Y, 1e-4);
  EXPECT_FLOAT_EQ(b.FAnimFacingDeg, 0.0f);
  W->AnimTick();  // at (9, 10): 5 units are not past the segment yet
  EXPECT_NEAR(b.FAnimPos.X, m.X, 1e-4);
  W->AnimTick();
  W->AnimTick();  // 5 units into the last segment: turned to the final facing
  EXPECT_FLOAT_EQ(b.FAnimFacingDeg, 120.0f);
  EXPECT_TRUE(W->Animating());
  W->AnimTick();  // past the end: on the last hex, the route no longer shown
  EXPECT_EQ(b.FAnimPos, CentreOf({10, 10}));
  EXPECT_TRUE(b.FPlannedPath.empty());
  EXPECT_EQ(calls, 1);  // nothing else to play: done in the same tick
  EXPECT_FALSE(W->Animating());
  EXPECT_EQ(b.FAnimUnit, -1);
  for (int i = 0; i < 5; ++i) W->AnimTick();
  EXPECT_EQ(calls, 1);
}

TEST_F(Animation, PauseFramesRunAtTheSpeedsRate) {
  Start(0, {});
  W->Battle().FSpeedOpp = 3;
  int calls = 0;
  W->StartAnimation(0, {}, 0, {-1, -1}, 4, true, [&] { ++calls; });
  // 4 frames at 2.5 a tick: two ticks of pause, then the finish.
  EXPECT_EQ(RunToEnd(), 3);
  EXPECT_EQ(calls, 1);
}

TEST_F(Animation, ANewBattleOrTheWindowsEndDropsTheCompletion) {
  Start(0, {TUnitPlacement::Create(0, 2, {12, 10})});
  int calls = 0;
  W->StartAnimation(0, {kShip, {9, 10}}, 0, {12, 10}, 2, false, [&] { ++calls; });
  Step();
  W->NewGame(0, 2);
  EXPECT_FALSE(W->Animating());
  EXPECT_EQ(W->Battle().FAnimUnit, -1);
  Pump(5);
  W->AnimTick();
  EXPECT_EQ(calls, 0);

  Start(0, {TUnitPlacement::Create(0, 2, {12, 10})});
  W->StartAnimation(0, {kShip, {9, 10}}, 0, {12, 10}, 2, false, [&] { ++calls; });
  Step();
  W.reset();
  Pump(5);
  EXPECT_EQ(calls, 0);
}

TEST_F(Animation, TheCameraGoesBackAfterAZoomedShotUnlessThePlayerMovedIt) {
  for (const bool drag : {false, true}) {
    SCOPED_TRACE(drag);
    Start(0, {TUnitPlacement::Create(0, 2, {8, 8})});
    // The whole board in view: the shot is small, so the camera zooms in on it.
    W->Board()->LayoutCamera(W->Board()->size());
    Cam().SetCamera(Cam().MinBoardScale(), 0, 0);
    Cam().ClampPan();
    const float scale0 = Cam().Scale(), pan0 = Cam().PanX();
    int calls = 0;
    W->StartAnimation(0, {}, 0, {8, 8}, 0, false, [&] { ++calls; });
    W->AnimTick();
    ASSERT_EQ(Cam().ShotZoomState(), 1);
    FinishZoom();
    EXPECT_GT(Cam().Scale(), scale0 * 1.2f);
    W->AnimTick();
    EXPECT_EQ(Cam().ShotZoomState(), 2);
    if (drag) {
      // The player drags the board while the shot plays.
      QWidget* v = W->Board();
      const QPointF p0(v->width() / 2.0, v->height() / 2.0), p1 = p0 + QPointF(60, 30);
      QMouseEvent press(QEvent::MouseButtonPress, p0, v->mapToGlobal(p0), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
      QMouseEvent move(QEvent::MouseMove, p1, v->mapToGlobal(p1), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
      QMouseEvent release(QEvent::MouseButtonRelease, p1, v->mapToGlobal(p1), Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(v, &press);
      QApplication::sendEvent(v, &move);
      QApplication::sendEvent(v, &release);
    }
    const float zoomedScale = Cam().Scale();
    const float zoomedPan = Cam().PanX();
    ASSERT_GE(RunToEnd(), 0);
    EXPECT_EQ(calls, 1);
    if (drag) {
      EXPECT_FLOAT_EQ(Cam().Scale(), zoomedScale);
      EXPECT_FLOAT_EQ(Cam().PanX(), zoomedPan);
    } else {
      EXPECT_FLOAT_EQ(Cam().Scale(), scale0);
      EXPECT_FLOAT_EQ(Cam().PanX(), pan0);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Actions through the animation.

TEST_F(Animation, APlayersActionLandsWhenItsAnimationEndsAndInputWaits) {
  Start(0, {TUnitPlacement::Create(0, 2, {2, 2})});
  TBattleScreenState& b = W->Battle();
  b.FSelected = 0;
  b.RefreshReach();
  TGameAction a;
  for (const TGameAction& l : LegalActions(b.FState, 0))
    if (l.Kind == akMove && l.MoveTo == THexCoord{10, 10} && l.NewFacing == 0) a = l;
  ASSERT_EQ(a.MoveTo, (THexCoord{10, 10}));
  W->DoPlayerAction(a);
  ASSERT_TRUE(W->Animating());
  EXPECT_EQ(b.FState.Units[0].Pos, kShip);
  EXPECT_EQ(W->Anim().Path.front(), kShip);
  EXPECT_EQ(W->Anim().Path.back(), a.MoveTo);

  // Meanwhile the board, the end of the turn and a second action are refused.
  W->Board()->OnHexClick({2, 2}, Qt::LeftButton);
  EXPECT_EQ(b.FInspectedUnitIdx, -1);
  W->EndPlayerTurn();
  EXPECT_EQ(b.FState.ActivePlayer, 1);
  TGameAction wait;
  wait.Kind = akWait;
  wait.UnitIndex = 0;
  wait.MoveTo = kShip;
  W->DoPlayerAction(wait);
  EXPECT_EQ(b.FState.Units[0].Move, b.FState.Units[0].MaxMove);

  ASSERT_GE(RunToEnd(), 0);
  EXPECT_EQ(b.FState.Units[0].Pos, a.MoveTo);
  EXPECT_EQ(b.FSelected, 0);  // AP left: still selected
  EXPECT_NE(W->Log().Lines().back().find("Fregata pluje na [10,10]"), std::string::npos);
}

TEST_F(Animation, AFireKegThrowIsAKegShotAndSetsTheHexesOnFire) {
  // A mortar ketch two hexes from a pirate.
  Start(3, {TUnitPlacement::Create(0, 2, {10, 10})});
  TBattleScreenState& b = W->Battle();
  TGameAction keg;
  bool found = false;
  for (const TGameAction& a : LegalActions(b.FState, 0))
    if (a.Kind == akAbility && a.MoveTo == kShip) {
      keg = a;
      found = true;
      break;
    }
  ASSERT_TRUE(found);
  W->DoPlayerAction(keg);
  ASSERT_TRUE(W->Animating());
  EXPECT_TRUE(W->Anim().ShotBarrel);
  EXPECT_FALSE(W->FNextBarrel);  // used up by this animation
  EXPECT_EQ(W->Anim().ShotHex, keg.AttackTarget);
  EXPECT_EQ(b.FBurns.size(), 7u);
  const std::string& line = W->Log().Lines().back();
  EXPECT_NE(line.find("odpaluje Zápalné sudy na [10,10] — plošný zásah i sousedních hexů"),
            std::string::npos)
      << line;
  ASSERT_GE(RunToEnd(), 0);
  EXPECT_TRUE(b.FState.Units[0].HasActedThisTurn);

  // The next shot is a broadside again.
  W->StartAnimation(1, {}, 3, kShip, 0, true, [] {});
  EXPECT_FALSE(W->Anim().ShotBarrel);
}

TEST_F(Animation, TheComputersTurnIsPlayedThroughTheAnimation) {
  Start(0, {TUnitPlacement::Create(0, 2, {12, 10})});
  TBattleScreenState& b = W->Battle();
  b.FSpeedOpp = 3;
  W->EndPlayerTurn();
  // The search runs in the background; then its actions animate one by one.
  bool animated = false;
  ASSERT_TRUE(testing::PumpUntil(
      [&] {
        animated = animated || W->Animating();
        return !b.FAIThinking;
      },
      30000));
  EXPECT_TRUE(animated);
  EXPECT_FALSE(W->Animating());
  EXPECT_EQ(b.FState.ActivePlayer, 1);
  bool logged = false;
  for (const std::string& l : W->Log().Lines())
    if (l.find("[Piráti]: Fregata") != std::string::npos) logged = true;
  EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace kel

// The board camera: zoom levels, the limits of scale and pan, hex <-> screen mapping, the
// animated zoom and the wheel.
#include <gtest/gtest.h>

#include <cmath>

#include "app/board/board_camera.h"

namespace kel {
namespace {

struct TLevelCase {
  int Level;
  float Min, Max;
  float Scale;
};

TEST(ZoomLevels, LevelToScale) {
  const TLevelCase cases[] = {
      {1, 0.5f, 2.0f, 2.0f},        // closest view
      {10, 0.5f, 2.0f, 0.5f},       // whole board
      {5, 0.5f, 2.0f, 1.0800597f},  // geometric in between
      {0, 0.5f, 2.0f, 2.0f},        // clamped to 1
      {11, 0.5f, 2.0f, 0.5f},       // clamped to 10
      {4, 1.0f, 1.0f, 1.0f},        // Min = Max: always Max
      {7, 0.0f, 2.0f, 2.0f},        // no usable Min
      {3, 3.0f, 2.0f, 2.0f},        // Min above Max
  };
  for (const TLevelCase& c : cases)
    EXPECT_NEAR(ZoomLevelToScale(c.Level, c.Min, c.Max), c.Scale, 1e-5)
        << "level " << c.Level << " in [" << c.Min << ", " << c.Max << "]";
}

TEST(ZoomLevels, ScaleToLevel) {
  const TLevelCase cases[] = {
      {1, 0.5f, 2.0f, 2.0f},       {10, 0.5f, 2.0f, 0.5f},
      {5, 0.5f, 2.0f, 1.0800597f}, {1, 0.5f, 2.0f, 4.0f},  // above Max
      {10, 0.5f, 2.0f, 0.1f},                              // below Min
      {1, 0.5f, 2.0f, 0.0f},                               // no scale
      {1, 1.0f, 1.0f, 1.0f},                               // Min = Max
      {1, -1.0f, 2.0f, 1.0f},                              // no usable Min
  };
  for (const TLevelCase& c : cases)
    EXPECT_EQ(ScaleToZoomLevel(c.Scale, c.Min, c.Max), c.Level) << "scale " << c.Scale;
  for (int l = 1; l <= ZoomLevelCount; ++l)
    EXPECT_EQ(ScaleToZoomLevel(ZoomLevelToScale(l, 0.6757f, 3.0234f), 0.6757f, 3.0234f), l);
}

TBoardCamera Desktop() {
  TBoardCamera c;
  c.Layout(1600, 900);
  return c;
}

TEST(BoardCamera, LimitsOfTheView) {
  const TBoardCamera d = Desktop();
  EXPECT_NEAR(d.HexSize(), 42.9656f, 1e-3);
  EXPECT_NEAR(d.MinBoardScale(), 0.675709f, 1e-5);   // the board's height fits
  EXPECT_NEAR(d.MaxBoardScale(), 3.0234375f, 1e-5);  // about four hexes across the height
  TBoardCamera phone;
  phone.Layout(360, 563);
  EXPECT_FLOAT_EQ(phone.MinBoardScale(), 1.0f);  // the whole board is shorter than the view
  EXPECT_NEAR(phone.MaxBoardScale(), 5.375f, 1e-4);
  TBoardCamera none;
  EXPECT_FLOAT_EQ(none.MinBoardScale(), 0.55f);
  EXPECT_FLOAT_EQ(none.MaxBoardScale(), 2.6f);
  TBoardCamera wide;
  wide.Layout(2000, 800);  // four hexes across the height would be only 2.15
  EXPECT_FLOAT_EQ(wide.MaxBoardScale(), 2.6f);
}

struct TClampCase {
  float Scale, PanX, PanY;
  float WantScale, WantX, WantY;
};

TEST(BoardCamera, ClampPan) {
  const float mn = 0.6757093f, mx = 3.0234375f;
  const TClampCase cases[] = {
      // Smaller than the view across: stays inside it. Exactly as high: pinned.
      {mn, -50, 30, mn, 0, 0},
      {mn, 700, -10, mn, 518.865f, 0},
      {mn, 200, 0, mn, 200, 0},
      // Larger: may pass either edge by a quarter of the shorter side (225).
      {2, 100, 100, 2, 100, 100},
      {2, 500, -5000, 2, 225, -1988.867f},
      {2, -9000, 400, 2, -1825, 225},
      // Scale out of range is clamped first; an unusable one counts as 1.
      {10, 0, 0, mx, 0, 0},
      {0.001f, 0, 0, 1, 0, 0},
      {0.2f, 0, 0, mn, 0, 0},
  };
  for (const TClampCase& c : cases) {
    TBoardCamera cam = Desktop();
    cam.SetCamera(c.Scale, c.PanX, c.PanY);
    cam.ClampPan();
    EXPECT_NEAR(cam.Scale(), c.WantScale, 1e-4) << c.Scale << " " << c.PanX << " " << c.PanY;
    EXPECT_NEAR(cam.PanX(), c.WantX, 0.01) << c.Scale << " " << c.PanX;
    EXPECT_NEAR(cam.PanY(), c.WantY, 0.01) << c.Scale << " " << c.PanY;
  }
}

TEST(BoardCamera, HexToScreenAndBackAtEveryZoom) {
  for (const auto& view : {std::pair{1600.0f, 900.0f}, std::pair{360.0f, 563.0f}}) {
    TBoardCamera cam;
    cam.Layout(view.first, view.second);
    for (int level = 1; level <= ZoomLevelCount; ++level) {
      cam.SetCamera(ZoomLevelToScale(level, cam.MinBoardScale(), cam.MaxBoardScale()), -37.5f,
                    21.25f);
      const float r = cam.Radius();
      for (int i = 0; i < CellCount; ++i) {
        const THexCoord h = IndexToHex(i);
        const TPt c = cam.HexToScreen(h);
        ASSERT_EQ(cam.ScreenToHex(c), h) << "level " << level << " hex " << h.Q << "," << h.R;
        // Well inside the hex (the inner circle is 0.866 r) it is still that hex.
        const TPt off{c.X + 0.6f * r, c.Y - 0.4f * r};
        ASSERT_EQ(cam.ScreenToHex(off), h) << "level " << level << " hex " << h.Q << "," << h.R;
      }
    }
  }
}

TEST(BoardCamera, CentresFollowTheHexGeometry) {
  TBoardCamera cam = Desktop();
  cam.SetCamera(2, 10, 20);
  const float s = cam.HexSize();
  const TPt a = cam.HexToScreen({0, 0});
  EXPECT_NEAR(a.X, std::sqrt(3.0f) * s * 2 + 10, 1e-3);
  EXPECT_NEAR(a.Y, s * 2 + 20, 1e-3);
  const TPt b = cam.HexToScreen({3, 5});  // odd row: half a hex to the right
  EXPECT_NEAR(b.X - a.X, std::sqrt(3.0f) * s * 3.5f * 2, 1e-2);
  EXPECT_NEAR(b.Y - a.Y, 1.5f * s * 5 * 2, 1e-2);
}

TEST(BoardCamera, MarginMapsToTheNearestEdgeHex) {
  TBoardCamera cam = Desktop();
  cam.SetCamera(cam.MinBoardScale(), 259, 0);
  const struct {
    TPt P;
    THexCoord Hex;
  } cases[] = {
      {{0, 0}, {0, 0}},         // far above and left
      {{1599, 899}, {19, 19}},  // bottom right corner of the view
      {{-500, 450}, {0, 10}},   // far left, middle height
      {{800, -300}, {10, 0}},   // far above the middle
      {{2500, 440}, {19, 9}},   // far right
  };
  for (const auto& c : cases) {
    const THexCoord h = cam.ScreenToHex(c.P);
    EXPECT_TRUE(h.OnBoard());
    EXPECT_EQ(h, c.Hex) << c.P.X << "," << c.P.Y << " gave " << h.Q << "," << h.R;
  }
}

TEST(BoardCamera, AnimatedZoomEndsExactlyOnItsTargetAfterFifteenTicks) {
  for (bool centre : {false, true}) {
    TBoardCamera cam = Desktop();
    cam.SetCamera(cam.MinBoardScale(), 259, 0);
    const THexCoord hex{14, 3};
    const TPt before = cam.HexToScreen(hex);
    ASSERT_TRUE(cam.ZoomToHex(hex, 2.5f, centre));
    EXPECT_TRUE(cam.AutoZoomed());
    // The camera does not move until the first tick.
    EXPECT_FLOAT_EQ(cam.Scale(), cam.MinBoardScale());
    int ticks = 0;
    float lastScale = cam.Scale();
    while (cam.ZoomTick()) {
      ++ticks;
      EXPECT_GT(cam.Scale(), lastScale);  // zooming in all the way, never back
      lastScale = cam.Scale();
    }
    ++ticks;
    EXPECT_EQ(ticks, ZoomFrames);
    EXPECT_FALSE(cam.Zooming());
    EXPECT_FLOAT_EQ(cam.Scale(), 2.5f);
    const TPt after = cam.HexToScreen(hex);
    if (centre) {
      EXPECT_NEAR(after.X, 800, 0.05);
      EXPECT_NEAR(after.Y, 450, 0.05);
    } else {
      // The hex stays where it was on screen (the pan needed no clamping here).
      EXPECT_NEAR(after.X, before.X, 0.05);
      EXPECT_NEAR(after.Y, before.Y, 0.05);
    }
    // Settled: a further tick changes nothing.
    const float px = cam.PanX();
    EXPECT_FALSE(cam.ZoomTick());
    EXPECT_FLOAT_EQ(cam.PanX(), px);
  }
}

TEST(BoardCamera, ZoomRequestsThatCannotBeDoneStartNothing) {
  TBoardCamera cam = Desktop();
  EXPECT_FALSE(cam.ZoomToHex({20, 3}, 2, true));  // off the board
  EXPECT_FALSE(cam.ZoomToHex({-1, 0}, 2, true));
  EXPECT_FALSE(cam.ZoomToHex({3, 3}, 0.005f, true));
  TBoardCamera empty;
  EXPECT_FALSE(empty.ZoomToHex({3, 3}, 2, true));  // no view yet
  EXPECT_FALSE(cam.Zooming());
  // A target beyond the limits ends at the limit.
  ASSERT_TRUE(cam.ZoomToHex({3, 3}, 50, false));
  while (cam.ZoomTick()) {
  }
  EXPECT_FLOAT_EQ(cam.Scale(), cam.MaxBoardScale());
}

TEST(BoardCamera, ZoomAnimToEndsOnTheGivenCamera) {
  TBoardCamera cam = Desktop();
  cam.SetCamera(2, -300, -200);
  cam.ZoomAnimTo(1, 100, 0);
  while (cam.ZoomTick()) {
  }
  EXPECT_FLOAT_EQ(cam.Scale(), 1);
  EXPECT_FLOAT_EQ(cam.PanX(), 100);
  EXPECT_FLOAT_EQ(cam.PanY(), 0);
}

TEST(BoardCamera, WheelZoomsAboutTheCentreAndStopsAtTheLimits) {
  TBoardCamera cam = Desktop();
  cam.SetCamera(1, -100, -50);
  cam.SetAutoZoomed(true);
  const TPt centreBoard{(800 + 100) / 1.0f, (450 + 50) / 1.0f};
  ASSERT_TRUE(cam.WheelZoom(1));
  EXPECT_NEAR(cam.Scale(), 1.15f, 1e-6);
  EXPECT_FALSE(cam.AutoZoomed());
  // The board point under the centre stays there.
  EXPECT_NEAR((800 - cam.PanX()) / cam.Scale(), centreBoard.X, 1e-3);
  EXPECT_NEAR((450 - cam.PanY()) / cam.Scale(), centreBoard.Y, 1e-3);

  cam.SetCamera(cam.MaxBoardScale(), 0, 0);
  cam.SetAutoZoomed(true);
  EXPECT_FALSE(cam.WheelZoom(1));  // at the maximum nothing changes
  EXPECT_TRUE(cam.AutoZoomed());
  EXPECT_FLOAT_EQ(cam.Scale(), cam.MaxBoardScale());
  cam.SetCamera(cam.MinBoardScale(), 0, 0);
  EXPECT_FALSE(cam.WheelZoom(-1));
}

TEST(BoardCamera, FollowPanMovesOnlyPointsOutsideTheCentralBox) {
  TBoardCamera cam = Desktop();
  cam.SetCamera(2, -500, -500);
  EXPECT_EQ(cam.FollowPan({800, 450}, 0.5f), (TPt{0, 0}));
  const TPt d = cam.FollowPan({1300, 100}, 0.5f);  // right of 1200, above 225
  EXPECT_NEAR(d.X, -50, 1e-3);
  EXPECT_NEAR(d.Y, 62.5f, 1e-3);
}

TEST(BoardCamera, FitShowsTheWholeHeightCentredOrOnTheFleet) {
  TBoardCamera desk = Desktop();
  desk.FitBoard({3, 19});
  EXPECT_FLOAT_EQ(desk.Scale(), desk.MinBoardScale());
  EXPECT_NEAR(desk.PanX(), 518.865f / 2, 0.01);  // narrower than the view: centred
  EXPECT_NEAR(desk.PanY(), 0, 0.01);

  TBoardCamera phone;
  phone.Layout(360, 563);
  phone.FitBoard({17.5f, 14.25f});  // the board's middle comes to the view's middle
  // The whole height would give hexes 31 points wide: too small to touch, so closer.
  EXPECT_GT(phone.Scale(), 563 / 299.685f);
  EXPECT_NEAR(1.7320508f * phone.Radius(), MinTouchHex, 1e-3);
  EXPECT_NEAR(phone.BoardToScreen({17.5f, 14.25f}).X, 180, 0.5);
  EXPECT_NEAR(phone.BoardToScreen({17.5f, 14.25f}).Y, 563 / 2.0f, 0.5);
  TBoardCamera tall;  // a tall phone: the whole height already gives big enough hexes
  tall.Layout(400, 860);
  tall.FitBoard({17.5f, 14.25f});
  EXPECT_NEAR(tall.Scale(), 860 / (31 * tall.HexSize()), 1e-3);
  EXPECT_GT(1.7320508f * tall.Radius(), MinTouchHex);
  phone.FitBoard({6.06f, 19.5f});  // a fleet near the left edge: flush, no margin shown
  EXPECT_FLOAT_EQ(phone.PanX(), 0);
}

}  // namespace
}  // namespace kel

namespace kel {
namespace {

TEST(BoardCamera, ShotZoomClosesInOnFarShotsAndGoesBackUnlessThePlayerMoved) {
  TBoardCamera cam = Desktop();
  cam.FitBoard({17.5f, 14.25f});
  const float wide = cam.Scale();
  const float panX = cam.PanX();
  // Both hexes in view and the scale close enough already: nothing moves.
  cam.SetCamera(2.0f, -500, -300);
  cam.ShotZoom({8, 6}, {9, 6});
  EXPECT_EQ(cam.ShotZoomState(), 2);
  EXPECT_FALSE(cam.Zooming());

  // A long shot at the widest zoom: zoom in on the source, then back.
  cam.SetCamera(wide, panX, 0);
  cam.ShotZoom({2, 17}, {6, 13});
  EXPECT_EQ(cam.ShotZoomState(), 1);
  ASSERT_TRUE(cam.Zooming());
  while (cam.ZoomTick()) {
  }
  EXPECT_GT(cam.Scale(), wide);
  cam.ShotZoomBack();
  EXPECT_EQ(cam.ShotZoomState(), 3);
  while (cam.ZoomTick()) {
  }
  EXPECT_FLOAT_EQ(cam.Scale(), wide);
  EXPECT_FLOAT_EQ(cam.PanX(), panX);

  // The player dragged the board meanwhile: the camera stays where the player left it.
  cam.ShotZoom({2, 17}, {6, 13});
  while (cam.ZoomTick()) {
  }
  cam.SetAutoZoomed(false);
  const float s = cam.Scale();
  cam.ShotZoomBack();
  EXPECT_FALSE(cam.Zooming());
  EXPECT_FLOAT_EQ(cam.Scale(), s);
  // Unknown hexes: no zoom decided.
  cam.ShotZoom({-1, -1}, {3, 3});
  EXPECT_EQ(cam.ShotZoomState(), 2);
  EXPECT_FALSE(cam.Zooming());
}

}  // namespace
}  // namespace kel

namespace kel {
namespace {

// The start view of a map smaller than the board: its own columns and rows fill the view
// along one side, the rest of the board is neither shown nor reached by a click.
TEST(BoardCamera, SmallMapsFillTheStartView) {
  struct TCase {
    int W, H;
    float ViewW, ViewH;
  };
  const TCase cases[] = {
      {10, 10, 1600, 900}, {15, 15, 1600, 900}, {20, 20, 1600, 900}, {12, 18, 1600, 900},
      {10, 10, 360, 563},  {15, 15, 360, 563},  {20, 20, 360, 563},  {10, 10, 400, 700},
  };
  constexpr float kHalfW = 0.8660254f;  // half a hex's width in S
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " in " << c.ViewW << "x" << c.ViewH);
    TBoardCamera cam;
    cam.SetPlayArea(c.W, c.H);
    cam.Layout(c.ViewW, c.ViewH);
    cam.FitBoard({0, 0});
    const float r = cam.Radius();
    const float left = cam.HexToScreen({0, 0}).X - kHalfW * r;
    const float right = cam.HexToScreen({c.W - 1, c.H > 1 ? 1 : 0}).X + kHalfW * r;
    const float top = cam.HexToScreen({0, 0}).Y - r;
    const float bottom = cam.HexToScreen({0, c.H - 1}).Y + r;
    // Filled along one side, within the margin of half a hex.
    const float fillW = (right - left) / c.ViewW, fillH = (bottom - top) / c.ViewH;
    EXPECT_GT(std::max(fillW, fillH), 0.9f);
    // Where the map is larger than the view it covers it, else it is all in view: no
    // ground past the map's edge is shown.
    auto covers = [&](float ALow, float AHigh, float AView, float AEdge) {
      if (AHigh - ALow >= AView) {
        EXPECT_LE(ALow, AEdge);
        EXPECT_GE(AHigh, AView - AEdge);
      } else {
        EXPECT_GE(ALow, -1.0f);
        EXPECT_LE(AHigh, AView + 1.0f);
      }
    };
    // The half hex of odd rows and the points of the top and bottom row are the edge.
    covers(left, right, c.ViewW, kHalfW * r + 1);
    covers(top, bottom, c.ViewH, 0.5f * r + 1);
    // Every corner of the view maps to a hex of the map.
    for (const TPt p : {TPt{0, 0}, TPt{c.ViewW, 0}, TPt{0, c.ViewH}, TPt{c.ViewW, c.ViewH}})
      EXPECT_TRUE(cam.InPlay(cam.ScreenToHex(p)));
  }
  // A state that never set its size is a whole board.
  TBoardCamera whole;
  whole.SetPlayArea(0, 0);
  EXPECT_EQ(whole.PlayWidth(), BoardSize);
  EXPECT_EQ(whole.PlayHeight(), BoardSize);
}

}  // namespace
}  // namespace kel

// The board as it is painted: terrain in its colours at the hex centres, ships' sails in
// their side's colour, and the overlays where the plan puts them.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "app/board/board_view.h"
#include "app_fixture.h"
#include "rules/missions.h"

namespace kel {
namespace {

enum TColourClass { ccSea, ccShallows, ccFort, ccRock, ccOther };

// The terrain art's main colours: deep blue sea, light teal shallows, a warm fort in the
// middle of its island, grey rock.
TColourClass Classify(QRgb p) {
  const int r = qRed(p), g = qGreen(p), b = qBlue(p);
  const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
  if (b >= 100 && b > g + 25 && g > r + 25 && mx < 180) return ccSea;
  if (g > 150 && b > 140 && r < 140 && g - r > 50) return ccShallows;
  if (r > b + 40 && r > g + 30) return ccFort;
  if (mx - mn < 40 && mx < 140) return ccRock;
  return ccOther;
}

class BoardPaint : public testing::TAppTest {
 protected:
  TBattleScreenState St;

  void Start(int AMission, Byte ALocalSide, int AFlag) {
    St = TBattleScreenState{};
    St.FState = CreateBattleState(GetMission(AMission));
    St.FLocalSide = ALocalSide;
    St.FLookBase = CurrentShipLook();
    St.ApplySideColours(AFlag);
  }

  // The board painted into an image of W x H points at ADpr pixels per point.
  QImage Paint(TBoardView& AView, int W, int H, double ADpr) {
    QImage img(static_cast<int>(W * ADpr), static_cast<int>(H * ADpr),
               QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(ADpr);
    img.fill(Qt::black);
    QPainter p(&img);
    AView.RenderBoard(p, QSizeF(W, H));
    return img;
  }

  static QRgb At(const QImage& AImg, TPt APoint, double ADpr) {
    return AImg.pixel(static_cast<int>(APoint.X * ADpr), static_cast<int>(APoint.Y * ADpr));
  }
};

TEST_F(BoardPaint, TerrainOfMissionFourAtTheHexCentres) {
  Start(4, 1, 0);
  TBoardView view(St);
  for (double dpr : {1.0, 2.0}) {
    const QImage img = Paint(view, 1600, 900, dpr);
    const TBoardCamera& cam = view.Camera();
    int checked[4] = {};
    for (int i = 0; i < CellCount; ++i) {
      const THexCoord h = IndexToHex(i);
      if (UnitIndexAt(St.FState, h) >= 0 || h == St.FState.Objective.TargetHex) continue;
      const int terr = St.FState.Terrain[static_cast<size_t>(i)];
      const QRgb p = At(img, cam.HexToScreen(h), dpr);
      EXPECT_EQ(Classify(p), static_cast<TColourClass>(terr))
          << "hex " << h.Q << "," << h.R << " terrain " << terr << " rgb " << qRed(p) << " "
          << qGreen(p) << " " << qBlue(p) << " at " << dpr << "x";
      ++checked[terr];
    }
    for (int t = 0; t < 4; ++t) EXPECT_GT(checked[t], 3) << "terrain " << t;
  }
}

TEST_F(BoardPaint, ACloseUpIsDrawnFromTheSameState) {
  Start(4, 1, 0);
  TBoardView view(St);
  Paint(view, 1600, 900, 1);
  view.Camera().SetCamera(view.Camera().MaxBoardScale(), -900, -600);
  const QImage img = Paint(view, 1600, 900, 1);
  int checked = 0;
  for (int i = 0; i < CellCount; ++i) {
    const THexCoord h = IndexToHex(i);
    const TPt c = view.Camera().HexToScreen(h);
    if (c.X < 0 || c.Y < 0 || c.X >= 1600 || c.Y >= 900) continue;
    if (UnitIndexAt(St.FState, h) >= 0 || h == St.FState.Objective.TargetHex) continue;
    EXPECT_EQ(Classify(At(img, c, 1)),
              static_cast<TColourClass>(St.FState.Terrain[static_cast<size_t>(i)]))
        << h.Q << "," << h.R;
    ++checked;
  }
  EXPECT_GT(checked, 10);
}

// Pixels near a ship's centre (inside its disc, clear of ring and badge) in the colour
// the sail cloth takes for ASail, shaded by the cloth's lightness (k 0.87 .. 1.15).
int SailPixels(const QImage& AImg, TPt ACentre, double ARadius, double ADpr, TColor ASail) {
  const int sr = (ASail >> 16) & 0xFF, sg = (ASail >> 8) & 0xFF, sb = ASail & 0xFF;
  int n = 0;
  const int R = static_cast<int>(ARadius * ADpr);
  const int cx = static_cast<int>(ACentre.X * ADpr), cy = static_cast<int>(ACentre.Y * ADpr);
  for (int y = cy - R; y <= cy + R; ++y)
    for (int x = cx - R; x <= cx + R; ++x) {
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > R * R) continue;
      const QRgb p = AImg.pixel(x, y);
      auto fits = [](int v, int s) {
        return v >= 0.85 * s - 3 && v <= std::min(255.0, 1.16 * s + 3);
      };
      if (fits(qRed(p), sr) && fits(qGreen(p), sg) && fits(qBlue(p), sb)) ++n;
    }
  return n;
}

TEST_F(BoardPaint, SailsCarryTheirSideColour) {
  const TColor mint = 0xFF34E8A8;
  // The captain's mint goes to the side the captain commands; the other side keeps its
  // own picture colours (built-in look: red rings, untinted sails).
  for (Byte local : {Byte{1}, Byte{2}}) {
    Start(4, local, 2);
    TBoardView view(St);
    const double dpr = 2;
    const QImage img = Paint(view, 1600, 900, dpr);
    const double inner = 0.55 * view.Camera().Radius();
    for (size_t i = 0; i < St.FState.Units.size(); ++i) {
      const TUnit& u = St.FState.Units[i];
      const int n = SailPixels(img, view.Camera().HexToScreen(u.Pos), inner, dpr, mint);
      if (u.Owner == local)
        EXPECT_GT(n, 40) << "ship " << i << " of side " << int(u.Owner) << " local " << int(local);
      else
        EXPECT_EQ(n, 0) << "ship " << i << " of side " << int(u.Owner) << " local " << int(local);
    }
  }
}

TEST_F(BoardPaint, ThePlannedRouteIsGoldWhileAffordableAndRedBeyond) {
  Start(4, 1, 0);
  TBoardView view(St);
  Paint(view, 1600, 900, 1);
  // The frigate at (5,17) heading north-west plans two hexes straight ahead.
  St.FSelected = 7;
  St.RefreshReach();
  const TUnit& u = St.FState.Units[7];
  ASSERT_EQ(u.TypeId, 0);
  const THexCoord a = u.Pos.StepInDir(4), b = a.StepInDir(4);
  St.FPlannedPath = {u.Pos, a, b};
  St.FPlannedEndFacing = 4;
  ASSERT_LE(St.PlannedCost(), u.Move);
  const QImage gold = Paint(view, 1600, 900, 1);
  // The dot on the middle hex: astern of the route's end, so no fire zone covers it.
  EXPECT_EQ(At(gold, view.Camera().HexToScreen(a), 1), 0xFFFFD166u);

  St.FState.Units[7].Move = St.PlannedCost() - 1;  // one AP short
  const QImage red = Paint(view, 1600, 900, 1);
  EXPECT_EQ(At(red, view.Camera().HexToScreen(a), 1), 0xFFEF4444u);

  // Without a selection nothing of the plan is drawn.
  St.FSelected = -1;
  const QImage none = Paint(view, 1600, 900, 1);
  EXPECT_NE(At(none, view.Camera().HexToScreen(a), 1), 0xFFEF4444u);
}

}  // namespace
}  // namespace kel

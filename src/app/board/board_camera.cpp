/*
 * Keeps the board's camera as plain floats. Layout derives the hex size S and the origin from the
 * view width and the play area; the scale and pan then map hex and board-unit coordinates to
 * screen points through HexToScreen, BoardToScreen and ScreenToHex. Wheel and pinch zooms clamp
 * the scale to Min/MaxBoardScale, and Layout, pinch, follow-pan and every zoom target also pass
 * through ClampPan. An animated zoom is set up by ZoomToHex or ZoomAnimAbout and advanced by
 * ZoomTick once per frame. ShotZoom and ShotZoomBack use these to frame a shot and then return to
 * the saved camera.
 */
#include "app/board/board_camera.h"

#include <algorithm>
#include <cmath>

#include "rules/rounding.h"

namespace kel {

namespace {

// √3: a pointy-top hex of size S is √3·S wide, and its rows are 1.5·S apart.
constexpr float kSqrt3 = 1.7320508f;

}  // namespace

float ZoomLevelToScale(int ALevel, float AMin, float AMax) {
  if (AMin <= 0 || AMin >= AMax) return AMax;
  const int l = std::clamp(ALevel, 1, ZoomLevelCount);
  // The two end levels return the limits exactly, free of the rounding of exp and log.
  if (l == 1) return AMax;
  if (l == ZoomLevelCount) return AMin;
  return static_cast<float>(static_cast<double>(AMax) *
                            std::exp(std::log(static_cast<double>(AMin) / AMax) * (l - 1) / 9.0));
}

// Inverse of ZoomLevelToScale, rounded half to even and clamped to 1..10. Example: 1.26 between
// 0.5 and 2 gives log(0.63)/log(0.25)·9 + 1 = 4. A scale ≤ 0 or unusable limits read as level 1.
int ScaleToZoomLevel(float AScale, float AMin, float AMax) {
  if (AMin <= 0 || AMin >= AMax || AScale <= 0) return 1;
  const double l = std::log(static_cast<double>(AScale) / AMax) * 9.0 /
                       std::log(static_cast<double>(AMin) / AMax) +
                   1.0;
  return std::clamp(RoundHalfEven(l), 1, ZoomLevelCount);
}

// Sizes past BoardSize are cut to it, so InPlay and the column and row loops of ScreenToHex stay
// on the board.
void TBoardCamera::SetPlayArea(int AWidth, int AHeight) {
  // A state that never set its size is a whole board.
  FPlayW = AWidth <= 0 ? BoardSize : std::min(AWidth, BoardSize);
  FPlayH = AHeight <= 0 ? BoardSize : std::min(AHeight, BoardSize);
}

// Example: 20 rows give 31 S.
float TBoardCamera::AreaHeightInS() const {
  return 1.5f * static_cast<float>(FPlayH) + 1.0f;
}

// Example: a 900-point view over 20 columns gives S = 900 / (√3 · 21.5) ≈ 24.2. The origin puts
// hex (0, 0)'s centre one hex width in from the left and S down. A zero width leaves S at 0; the
// scale limits then take their fixed values and ScreenToHex returns row 0.
void TBoardCamera::Layout(float AWidth, float AHeight) {
  FViewW = AWidth;
  FViewH = AHeight;
  // The play area's width (its columns, the half hex of odd rows and a margin) fits.
  FHexSize = AWidth > 0 ? AWidth / (kSqrt3 * (static_cast<float>(FPlayW) + 1.5f)) : 0;
  FOriginX = kSqrt3 * FHexSize;
  FOriginY = FHexSize;
  // The scale limits depend on S and the view size, so the camera is clamped again after every
  // layout.
  ClampPan();
}

void TBoardCamera::SetCamera(float AScale, float APanX, float APanY) {
  FBoardScale = AScale;
  FPanX = APanX;
  FPanY = APanY;
}

void TBoardCamera::SetPan(float APanX, float APanY) {
  FPanX = APanX;
  FPanY = APanY;
}

void TBoardCamera::FitBoard(TPt AFocus, TViewInsets AInsets) {
  FZooming = false;
  const float h = AreaHeightInS() * FHexSize;
  // The whole height, but never hexes narrower than a finger (MinTouchHex) on a narrow view.
  const float touch = FHexSize > 0 ? MinTouchHex / (kSqrt3 * FHexSize) : 1.0f;
  FBoardScale =
      h > 0 ? std::clamp(std::max(FViewH / h, touch), MinBoardScale(), MaxBoardScale()) : 1.0f;
  // At scale 1 the board is exactly the view's width, because Layout fits it. So the content width
  // is simply the view width times the scale.
  const float cw = FViewW * FBoardScale;
  const float ch = h * FBoardScale;
  // The focus is mapped with the new scale but the old pan. Adding half the view (or half the free
  // band) minus its position therefore brings it to the middle. The clamp then keeps a larger
  // board from showing a gap at either edge.
  const TPt focus = BoardToScreen(AFocus);
  // A larger board starts flush with the view's edges, without the margin past them, but
  // for the insets: a fleet at the edge is not left under a card's header.
  const float band = std::max(1.0f, FViewH - AInsets.Top - AInsets.Bottom);
  FPanX = cw <= FViewW ? (FViewW - cw) / 2
                       : std::clamp(FPanX + FViewW / 2 - focus.X, FViewW - cw, 0.0f);
  FPanY = ch <= FViewH ? (FViewH - ch) / 2
                       : std::clamp(FPanY + AInsets.Top + band / 2 - focus.Y,
                                    FViewH - ch - AInsets.Bottom, AInsets.Top);
  ClampPan();
}

// Without a layout the minimum is 0.55. Otherwise it is the scale that fits the area's height when
// that is taller than the view, else 1, so zooming out never shrinks the board below the view's
// width.
float TBoardCamera::MinBoardScale() const {
  if (FHexSize <= 0 || FViewH <= 0) return 0.55f;
  const float h = AreaHeightInS() * FHexSize;
  return h > FViewH ? FViewH / h : 1.0f;
}

// This is the scale at which four hex widths fill the view's shorter side, but never less than
// 2.6. Without a layout it is also 2.6.
float TBoardCamera::MaxBoardScale() const {
  if (FHexSize <= 0) return 2.6f;
  const float m = std::min(FViewW, FViewH) / (4.0f * kSqrt3 * FHexSize);
  return std::max(m, 2.6f);
}

// A scale ≤ 0.01 is reset to 1 before clamping. The margin m is a quarter of the view's shorter
// side: in an 800 × 600 view, a board larger than the view may be pulled 150 points past either
// edge.
void TBoardCamera::ClampPan() {
  if (FBoardScale <= 0.01f) FBoardScale = 1.0f;
  FBoardScale = std::clamp(FBoardScale, MinBoardScale(), MaxBoardScale());
  const float m = 0.25f * std::min(FViewW, FViewH);
  const float cw = FViewW * FBoardScale;
  const float ch = AreaHeightInS() * FHexSize * FBoardScale;
  // Bigger than the view: may move a margin past either edge. Smaller: stays inside.
  if (cw > FViewW)
    FPanX = std::clamp(FPanX, FViewW - cw - m, m);
  else
    FPanX = std::clamp(FPanX, 0.0f, FViewW - cw);
  if (ch > FViewH)
    FPanY = std::clamp(FPanY, FViewH - ch - m, m);
  else
    FPanY = std::clamp(FPanY, 0.0f, FViewH - ch);
}

// Odd rows are shifted right by half a hex width. The point is placed at scale 1 first, then
// scaled and panned.
TPt TBoardCamera::HexToScreen(const THexCoord& AHex) const {
  const float s = FHexSize;
  const float x = FOriginX + kSqrt3 * s * static_cast<float>(AHex.Q) +
                  ((AHex.R & 1) ? kSqrt3 * s / 2.0f : 0.0f);
  const float y = FOriginY + 1.5f * s * static_cast<float>(AHex.R);
  const float sc = Scale();
  return {x * sc + FPanX, y * sc + FPanY};
}

TPt TBoardCamera::BoardToScreen(TPt AUnits) const {
  const float sc = Scale();
  return {(FOriginX + AUnits.X * FHexSize) * sc + FPanX,
          (FOriginY + AUnits.Y * FHexSize) * sc + FPanY};
}

// The unscaled y is rounded to the nearest row, and that row and its two neighbours are then
// searched in full, because hexes of adjacent rows interlock. The nearest centre by squared
// distance wins, the first found on a tie. Rows and columns are limited to the play area, so a
// point in the margin yields the closest edge hex.
THexCoord TBoardCamera::ScreenToHex(TPt APoint) const {
  const float sc = Scale();
  const float by = (APoint.Y - FPanY) / sc - FOriginY;
  const int r0 =
      FHexSize > 0 ? std::clamp(RoundHalfEven(by / (1.5f * FHexSize)), 0, FPlayH - 1) : 0;
  THexCoord best{0, r0};
  float bestD = -1;
  for (int r = std::max(0, r0 - 1); r <= std::min(FPlayH - 1, r0 + 1); ++r) {
    for (int q = 0; q < FPlayW; ++q) {
      const TPt c = HexToScreen({q, r});
      const float dx = c.X - APoint.X;
      const float dy = c.Y - APoint.Y;
      const float d = dx * dx + dy * dy;
      if (bestD < 0 || d < bestD) {
        bestD = d;
        best = {q, r};
      }
    }
  }
  return best;
}

void TBoardCamera::StartZoom(float AToScale, TPt AToPan) {
  FZoomToScale = AToScale;
  FZoomToPan = AToPan;
  FZoomT = 0;
  FAutoZoomed = true;
  FZooming = true;
}

// FZoomCell is the hex's position at scale 1 without pan. The animation moves that board point
// along a straight line from its current screen point to its target point.
bool TBoardCamera::ZoomToHex(const THexCoord& AHex, float AScale, bool ACentre) {
  if (FViewW <= 0 || FViewH <= 0 || AScale <= 0.01f || !AHex.OnBoard()) return false;
  const float cur = Scale();
  const float scale = std::clamp(AScale, MinBoardScale(), MaxBoardScale());
  const TPt p = HexToScreen(AHex);
  FZoomCell = {(p.X - FPanX) / cur, (p.Y - FPanY) / cur};
  FZoomFromScale = cur;
  FZoomFromScr = p;

  // Work out the clamped target on the live fields, then put the current camera back.
  const float saveScale = FBoardScale, savePanX = FPanX, savePanY = FPanY;
  FBoardScale = scale;
  if (ACentre) {
    FPanX = FViewW / 2 - FZoomCell.X * scale;
    FPanY = FViewH / 2 - FZoomCell.Y * scale;
  } else {
    FPanX = p.X - FZoomCell.X * scale;
    FPanY = p.Y - FZoomCell.Y * scale;
  }
  // The clamp may shift the target so the hex does not end exactly in the middle. FZoomToScr
  // records where it really lands.
  ClampPan();
  const float toScale = FBoardScale;
  const TPt toPan{FPanX, FPanY};
  FZoomToScr = {FZoomCell.X * toScale + toPan.X, FZoomCell.Y * toScale + toPan.Y};
  FBoardScale = saveScale;
  FPanX = savePanX;
  FPanY = savePanY;
  StartZoom(toScale, toPan);
  return true;
}

void TBoardCamera::ZoomAnimTo(float AScale, float APanX, float APanY) {
  ZoomAnimAbout({FViewW / 2, FViewH / 2}, AScale, APanX, APanY);
}

// FZoomToScr is where the anchor's board point will be under the target camera, so ZoomTick slides
// it there from the anchor.
void TBoardCamera::ZoomAnimAbout(TPt AAnchor, float AScale, float APanX, float APanY) {
  const float cur = Scale();
  FZoomCell = {(AAnchor.X - FPanX) / cur, (AAnchor.Y - FPanY) / cur};
  FZoomFromScale = cur;
  FZoomFromScr = AAnchor;
  FZoomToScr = {FZoomCell.X * AScale + APanX, FZoomCell.Y * AScale + APanY};
  StartZoom(AScale, {APanX, APanY});
}

// Ease-out cubic: e = 1 − (1 − t)³, so at frame 5 of 15, t = 1/3 and e ≈ 0.70. The scale moves
// geometrically with e, and the pan is solved so the zoom cell sits on the line between its start
// and end screen points.
bool TBoardCamera::ZoomTick() {
  if (!FZooming) return false;
  ++FZoomT;
  const float t = std::min(1.0f, static_cast<float>(FZoomT) / ZoomFrames);
  if (t >= 1.0f) {
    // The last frame lands exactly on the target, free of rounding on the way.
    FBoardScale = FZoomToScale;
    FPanX = FZoomToPan.X;
    FPanY = FZoomToPan.Y;
    FZooming = false;
    return false;
  }
  const float u = 1.0f - t;
  const float e = 1.0f - u * u * u;
  const float scale = FZoomFromScale * std::exp(std::log(FZoomToScale / FZoomFromScale) * e);
  FBoardScale = scale;
  FPanX = FZoomFromScr.X + (FZoomToScr.X - FZoomFromScr.X) * e - FZoomCell.X * scale;
  FPanY = FZoomFromScr.Y + (FZoomToScr.Y - FZoomFromScr.Y) * e - FZoomCell.Y * scale;
  return true;
}

// 0.8695652 is 1/1.15, so one step in and one out cancel. ASteps of 0 zooms out. The pan keeps the
// board point under the view's centre fixed: pan' = c − (c − pan)·now/old. FAutoZoomed turns
// false, so ShotZoomBack will not undo this zoom.
bool TBoardCamera::WheelZoom(int ASteps) {
  FZooming = false;
  const float old = Scale();
  const float now =
      std::clamp(old * (ASteps > 0 ? 1.15f : 0.8695652f), MinBoardScale(), MaxBoardScale());
  if (std::fabs(now - old) <= 0.001f) return false;
  const TPt c{FViewW / 2, FViewH / 2};
  FPanX = c.X - (c.X - FPanX) * now / old;
  FPanY = c.Y - (c.Y - FPanY) * now / old;
  FBoardScale = now;
  FAutoZoomed = false;
  return true;
}

// A ratio ≤ 0 keeps the scale. The pan is set so the board point under APrev lands under ANow at
// the new scale; ClampPan runs after that.
void TBoardCamera::PinchZoom(TPt APrev, TPt ANow, float ARatio) {
  FZooming = false;
  const float old = Scale();
  const float now =
      std::clamp(old * (ARatio > 0 ? ARatio : 1.0f), MinBoardScale(), MaxBoardScale());
  FPanX = ANow.X - (APrev.X - FPanX) * now / old;
  FPanY = ANow.Y - (APrev.Y - FPanY) * now / old;
  FBoardScale = now;
  FAutoZoomed = false;
  ClampPan();
}

// Example: in an 800-point view the box spans x 200..600, so a point at x 100 with AK 0.2 pans by
// +20, moving it toward the box. The returned delta is taken after ClampPan, so it may be smaller,
// or zero at the board's edge.
TPt TBoardCamera::FollowPan(TPt APoint, float AK) {
  const float x0 = 0.25f * FViewW, x1 = 0.75f * FViewW;
  const float y0 = 0.25f * FViewH, y1 = 0.75f * FViewH;
  float dx = 0, dy = 0;
  if (APoint.X < x0) dx = AK * (x0 - APoint.X);
  if (APoint.X > x1) dx = AK * (x1 - APoint.X);
  if (APoint.Y < y0) dy = AK * (y0 - APoint.Y);
  if (APoint.Y > y1) dy = AK * (y1 - APoint.Y);
  if (dx == 0 && dy == 0) return {};
  const TPt before{FPanX, FPanY};
  FPanX += dx;
  FPanY += dy;
  ClampPan();
  return {FPanX - before.X, FPanY - before.Y};
}

// State 2 means no zoom: the shot runs at once, also when either hex is off the board. The wanted
// scale m fits the hexes' distance at scale 1, plus 2.5 S, into half the view's shorter side. It
// is at most 0.65 of the maximum and at least the minimum. No zoom starts when the current scale
// is no more than 5 % short of m and both hexes stand at least 1.5 hex radii inside the view.
void TBoardCamera::ShotZoom(const THexCoord& ASource, const THexCoord& ATarget) {
  FShotSaved = false;
  FShotZoom = 2;
  if (!ASource.OnBoard() || !ATarget.OnBoard()) return;
  const float sc = Scale();
  const TPt a = HexToScreen(ASource);
  const TPt b = HexToScreen(ATarget);
  const float d = std::hypot(a.X - b.X, a.Y - b.Y);
  float m =
      std::min(0.65f * MaxBoardScale(), std::min(FViewW, FViewH) / 2 / (d / sc + 2.5f * FHexSize));
  m = std::max(m, MinBoardScale());
  const float margin = 1.5f * FHexSize * sc;
  auto inside = [&](TPt p) {
    return p.X >= margin && p.X <= FViewW - margin && p.Y >= margin && p.Y <= FViewH - margin;
  };
  if (sc * 1.05f >= m && inside(a) && inside(b)) return;
  // The camera is saved only when a zoom starts, so ShotZoomBack returns only from a zoom made
  // here.
  FShotSaveScale = sc;
  FShotSavePan = {FPanX, FPanY};
  FShotSaved = true;
  FShotZoom = 1;
  ZoomToHex(ASource, m, true);
}

// FAutoZoomed turns false on a wheel or pinch zoom, so a camera the player moved during the shot
// is left where it is.
void TBoardCamera::ShotZoomBack() {
  FShotZoom = 3;
  if (FShotSaved && FAutoZoomed) ZoomAnimTo(FShotSaveScale, FShotSavePan.X, FShotSavePan.Y);
  FShotSaved = false;
}

}  // namespace kel

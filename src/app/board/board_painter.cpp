/*
 * Paints the battle board with QPainter in back-to-front layers: terrain tiles, then grid and wind
 * arrows, reach, preview and objective overlays, then the planned route with its fire zones, the
 * ships, and finally effects, hover and floating numbers. Positions come from TBoardCamera,
 * pictures from TKelAssetManager. Shapes repeated on many hexes (overlay hexes, wind arrows, ship
 * discs) are rendered once into stamp images keyed by colours, width and kind, and are blitted on
 * whole device pixels. PrepareStamps must run before those stamps are used, so they match the
 * current radius, hex size and device scale.
 */
#include "app/board/board_painter.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/board/assets.h"
#include "app/shell/widgets.h"
#include "rules/catalog.h"
#include "rules/gunnery.h"

namespace kel {

namespace {

// The unit type whose ship fires in every direction (see InArc) and is never given a bow-arc look.
constexpr int kMortarType = 3;
constexpr double kPi = std::numbers::pi;

QPointF Q(TPt p) {
  return {p.X, p.Y};
}

// A unit vector for an angle in radians. With screen y pointing down, growing angles turn
// clockwise.
QPointF Unit(double AAngle) {
  return {std::cos(AAngle), std::sin(AAngle)};
}

// Terrain colours when a tile picture is missing.
TColor FlatTerrain(int ATerrain) {
  switch (ATerrain) {
    case 1:
      return 0xFF3A9EAA;
    case 2:
      return 0xFF9E7146;
    case 3:
      return 0xFF2B2E3D;
    default:
      return 0xFF14385C;
  }
}

// Ring and Disc set both pen and brush, Cross only the pen; each leaves them set for the caller.
void Ring(QPainter& p, QPointF c, double r, TColor col, double w) {
  p.setPen(QPen(Col(col), w));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, r, r);
}

void Disc(QPainter& p, QPointF c, double r, TColor col) {
  p.setPen(Qt::NoPen);
  p.setBrush(Col(col));
  p.drawEllipse(c, r, r);
}

void Cross(QPainter& p, QPointF c, double d, TColor col, double w) {
  p.setPen(QPen(Col(col), w));
  p.drawLine(QPointF(c.x() - d, c.y()), QPointF(c.x() + d, c.y()));
  p.drawLine(QPointF(c.x(), c.y() - d), QPointF(c.x(), c.y() + d));
}

struct TZoneLook {
  TColor Fill;
  TColor Line;
  const char* Label;
};

// Colours are ARGB. When AActive is set (the route's end can still fire), zones are coloured,
// otherwise grey. The bow arc overrides the zone's look, and an active zone other than 1, 3 or 5
// has no label.
TZoneLook ZoneLook(bool AActive, bool ABow, int AZone) {
  if (AActive) {
    if (ABow) return {0x3C06B6D4, 0xFF38BDF8, "P"};
    switch (AZone) {
      case 1:
        return {0x2684CC16, 0xFFA3E635, "Z1"};
      case 3:
        return {0x3816A34A, 0xFF22C55E, "Z3"};
      case 5:
        return {0x6610B981, 0xFF34D399, "Z5"};
      default:
        return {0x3310B981, 0xFF10B981, nullptr};
    }
  }
  switch (AZone) {
    case 1:
      return {0x24334155, 0xFF64748B, "S1"};
    case 3:
      return {0x36475569, 0xFF94A3B8, "S3"};
    case 5:
      return {0x5064748B, 0xFFE2E8F0, "S5"};
    default:
      return {0x2864748B, 0xFF94A3B8, "S"};
  }
}

// Whether the ship fires into the hex from there: anywhere for the mortar ketch, else the
// broadside arc, or the bow arc when it may fire over the bow.
bool InArc(const TUnit& AShip, const THexCoord& AFrom, int AFacing, const THexCoord& AHex) {
  if (AShip.TypeId == kMortarType) return true;
  return InFiringArc(RelativeBearing(AFrom, AFacing, AHex), CanFireBow(AShip));
}

// A centre up to 1.2 r outside the view still counts as visible, so hexes and pictures cut by the
// view's edge are drawn.
bool Visible(QPointF c, double r, double w, double h) {
  const double m = 1.2 * r;
  return c.x() > -m && c.x() < w + m && c.y() > -m && c.y() < h + m;
}

}  // namespace

// Writes the corners into the member FHex and returns it, so each call overwrites the polygon from
// the previous one; use or copy it before calling again. kCos and kSin hold the corners for radius
// 1.
const QPolygonF& TBoardPainter::Hex(QPointF ACenter, double ARadius) {
  // Pointy top: corner k at (60 k - 90) degrees.
  static const double kCos[6] = {0, 0.8660254037844386,  0.8660254037844386,
                                 0, -0.8660254037844386, -0.8660254037844386};
  static const double kSin[6] = {-1, -0.5, 0.5, 1, 0.5, -0.5};
  for (int k = 0; k < 6; ++k)
    FHex[k] = QPointF(ACenter.x() + ARadius * kCos[k], ACenter.y() + ARadius * kSin[k]);
  return FHex;
}

void TBoardPainter::PrepareStamps(double ARadius, double AHexSize, double ADpr) {
  // Stamps are sized from the radius, hex size and device scale, so any change of zoom or screen
  // drops them all. Reaching 64 stamps also clears the cache, which bounds how far it grows.
  if (ARadius == FStampR && AHexSize == FStampS && ADpr == FStampDpr && FStamps.size() < 64) return;
  FStamps.clear();
  FStampR = ARadius;
  FStampS = AHexSize;
  FStampDpr = ADpr;
}

const QImage& TBoardPainter::HexStamp(TColor AFill, TColor ALine, double AWidth) {
  // The key holds the width in hundredths of a point (2.4 is 240); kind 0 keeps hex stamps apart
  // from arrows (1) and discs (2, 3). The hex is drawn at 0.95 of the radius. Example: radius 30,
  // width 2 and device scale 2 give rr 28.5 and a side of ceil((57 + 2 + 4) · 2) = 126 pixels.
  const TStampKey key{AFill, ALine, static_cast<int>(std::lround(AWidth * 100)), 0};
  auto it = FStamps.find(key);
  if (it != FStamps.end()) return *it;
  const double rr = 0.95 * FStampR;
  const int side = static_cast<int>(std::ceil((2 * rr + AWidth + 4) * FStampDpr));
  QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  // With the device pixel ratio set, drawImage draws the stamp at its size in points rather than
  // in pixels.
  img.setDevicePixelRatio(FStampDpr);
  {
    QPainter sp(&img);
    sp.setRenderHint(QPainter::Antialiasing);
    sp.setPen(QPen(Col(ALine), AWidth));
    sp.setBrush(Col(AFill));
    const double mid = side / FStampDpr / 2;
    sp.drawPolygon(Hex(QPointF(mid, mid), rr));
  }
  return *FStamps.insert(key, img);
}

// Keyed by direction alone, because its size comes from FStampS, which PrepareStamps ties to the
// cached stamps. Direction d points 60·d degrees clockwise from east.
const QImage& TBoardPainter::ArrowStamp(int ADir) {
  const TStampKey key{0, 0, ADir, 1};
  auto it = FStamps.find(key);
  if (it != FStamps.end()) return *it;
  // Length 0.28 S, not scaled with the zoom; barbs of 0.35 L turned by half a radian.
  const double L = 0.28 * FStampS;
  const int side = static_cast<int>(std::ceil((L + 6) * FStampDpr));
  QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  img.setDevicePixelRatio(FStampDpr);
  {
    QPainter sp(&img);
    sp.setRenderHint(QPainter::Antialiasing);
    sp.setPen(QPen(Col(0x44E0F7FA), 1.5, Qt::SolidLine, Qt::RoundCap));
    const double mid = side / FStampDpr / 2;
    const double a = 60.0 * ADir * kPi / 180.0;
    const QPointF u = Unit(a), m(mid, mid);
    // The shaft is centred on the stamp, running from −L/2 to the tip at +L/2. The barbs point
    // back from the tip.
    const QPointF tip = m + u * (L / 2);
    const QLineF lines[3] = {QLineF(m - u * (L / 2), tip),
                             QLineF(tip, tip + Unit(a + kPi - 0.5) * (0.35 * L)),
                             QLineF(tip, tip + Unit(a + kPi + 0.5) * (0.35 * L))};
    sp.drawLines(lines, 3);
  }
  return *FStamps.insert(key, img);
}

const QImage& TBoardPainter::DiscStamp(int AKind, TColor AFill, TColor ALine, double AWidth) {
  const TStampKey key{AFill, ALine, static_cast<int>(std::lround(AWidth * 100)), AKind};
  auto it = FStamps.find(key);
  if (it != FStamps.end()) return *it;
  // Kind 2 is the ship disc at 0.86 r, kind 3 the small badge disc at 0.28 r. A zero line colour
  // or width drops the outline, and a zero fill drops the fill.
  const double rr = (AKind == 2 ? 0.86 : 0.28) * FStampR;
  const int side = static_cast<int>(std::ceil((2 * rr + AWidth + 4) * FStampDpr));
  QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  img.setDevicePixelRatio(FStampDpr);
  {
    QPainter sp(&img);
    sp.setRenderHint(QPainter::Antialiasing);
    const double mid = side / FStampDpr / 2;
    sp.setPen(ALine && AWidth > 0 ? QPen(Col(ALine), AWidth) : QPen(Qt::NoPen));
    sp.setBrush(AFill ? QBrush(Col(AFill)) : QBrush(Qt::NoBrush));
    sp.drawEllipse(QPointF(mid, mid), rr, rr);
  }
  return *FStamps.insert(key, img);
}

void TBoardPainter::Blit(QPainter& p, const QImage& AStamp, QPointF ACentre) {
  // Put on whole device pixels so the stamp is copied, not resampled.
  const double half = AStamp.width() / FStampDpr / 2;
  const QTransform& t = p.deviceTransform();
  QPointF tl(ACentre.x() - half, ACentre.y() - half);
  // Snapping happens only under translation and scaling. A rotated or sheared painter leaves the
  // point as it is.
  if (t.type() <= QTransform::TxScale) {
    const QPointF d = t.map(tl);
    tl = t.inverted().map(QPointF(std::round(d.x()), std::round(d.y())));
  }
  p.drawImage(tl, AStamp);
}

void TBoardPainter::DrawHexOverlay(QPainter& p, QPointF c, TColor AFill, TColor ALine,
                                   double AWidth) {
  Blit(p, HexStamp(AFill, ALine, AWidth), c);
}

void TBoardPainter::DrawBoard(QPainter& p, const TBattleScreenState& st, const TBoardCamera& cam) {
  // Save and restore keep the clip and render hints from leaking into the caller's painter. Each
  // later layer covers the earlier ones: the plan lies over the overlays, ships over the plan, and
  // hover and floats on top.
  p.save();
  const QRectF view(0, 0, cam.ViewW(), cam.ViewH());
  p.setClipRect(view);
  p.fillRect(view, Col(0xFF0E1E2E));
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  DrawTerrain(p, st, cam);
  DrawOverlays(p, st, cam);
  DrawPlan(p, st, cam);

  // Ships, in the order of Units.
  const TSimState& s = st.FState;
  const TUnit* sel = st.SelectedUnit();
  for (int i = 0; i < static_cast<int>(s.Units.size()); ++i) {
    const TUnit& u = s.Units[static_cast<size_t>(i)];
    if (!u.Alive) continue;
    QPointF c = Q(cam.HexToScreen(u.Pos));
    double facing = 60.0 * u.Facing;
    // The moving ship is drawn at its animated point and heading in board units instead of at its
    // hex. A selected ship whose route is only its own hex shows the planned end facing, which is
    // a turn in place.
    if (st.FAnimating && i == st.FAnimUnit) {
      c = Q(cam.BoardToScreen(st.FAnimPos));
      facing = st.FAnimFacingDeg;
    } else if (i == st.FSelected && st.FPlannedPath.size() == 1) {
      facing = 60.0 * st.FPlannedEndFacing;
    }
    if (!Visible(c, cam.Radius(), cam.ViewW(), cam.ViewH())) continue;
    const bool isTarget = std::find(st.FTargets.begin(), st.FTargets.end(), i) != st.FTargets.end();
    // canAttack is false only for a target while the selected ship has no move left; RingColor
    // then shows that target grey.
    const bool canAttack = !(isTarget && sel && sel->Move < 1);
    DrawUnit(p, st, cam, i, c, facing, i == st.FSelected, isTarget, canAttack);
  }

  // The locked target is marked after every ship, so it lies above them. It is drawn only for a
  // valid index of a living ship.
  if (st.FLockedTargetIdx >= 0 && st.FLockedTargetIdx < static_cast<int>(s.Units.size())) {
    const TUnit& t = s.Units[static_cast<size_t>(st.FLockedTargetIdx)];
    if (t.Alive) DrawLockedTarget(p, Q(cam.HexToScreen(t.Pos)), cam.Radius());
  }
  DrawBurns(p, st, cam);
  // OnShotFx is optional; when set, it draws the shot effects at the current hex radius.
  if (OnShotFx) OnShotFx(p, cam.Radius());
  DrawHover(p, st, cam);
  DrawFloats(p, st, cam);
  p.restore();
}

void TBoardPainter::DrawTerrain(QPainter& p, const TBattleScreenState& st,
                                const TBoardCamera& cam) {
  // All tiles first: a tile overlaps its neighbours a little (1.05 r) and must not cover
  // the grid or an overlay of a hex drawn before it.
  const double r = cam.Radius();
  const double w = cam.ViewW(), h = cam.ViewH();
  for (int row = 0; row < BoardSize; ++row) {
    for (int q = 0; q < BoardSize; ++q) {
      const QPointF c = Q(cam.HexToScreen({q, row}));
      // The rock past a small map's own area is not part of it.
      if (!Visible(c, r, w, h) || !cam.InPlay({q, row})) continue;
      // Terrain is stored row by row: cell q + BoardSize · row.
      const int terr = st.FState.Terrain[static_cast<size_t>(q + BoardSize * row)];
      const QString tile = TKelAssetManager::GetTileResName(terr);
      // Without a picture, the hex is filled flat in FlatTerrain's colour.
      if (TKelAssetManager::HasResource(tile)) {
        TKelAssetManager::DrawTileFmx(p, tile, c, 1.05 * r, 1.0);
      } else {
        p.setPen(Qt::NoPen);
        p.setBrush(Col(FlatTerrain(terr)));
        p.drawPolygon(Hex(c, r));
      }
    }
  }
}

void TBoardPainter::DrawOverlays(QPainter& p, const TBattleScreenState& st,
                                 const TBoardCamera& cam) {
  const TSimState& s = st.FState;
  const double r = cam.Radius();
  const double w = cam.ViewW(), h = cam.ViewH();
  const std::array<Byte, CellCount> preview = st.EnemyPreview();
  const TUnit* sel = st.SelectedUnit();

  // Per-cell reach lookup of the selected ship (-1 = not reachable).
  std::array<std::int16_t, CellCount> reachCost;
  reachCost.fill(-1);
  // Entries off the board are skipped so HexIndex stays inside the array.
  for (const TReachableHex& rh : st.FReach)
    if (rh.Coord.OnBoard())
      reachCost[static_cast<size_t>(HexIndex(rh.Coord))] = static_cast<std::int16_t>(rh.CostAP);

  // The grid in one stroke; the wind arrow (the same on every hex) as a stamp.
  PrepareStamps(r, cam.HexSize(), DeviceScale(p));
  const QImage& arrow = ArrowStamp(s.WindDir);
  // The grid covers every visible hex, including those past the play area, and is stroked with a
  // single drawPath.
  QPainterPath grid;
  for (int row = 0; row < BoardSize; ++row) {
    for (int q = 0; q < BoardSize; ++q) {
      const QPointF c = Q(cam.HexToScreen({q, row}));
      if (!Visible(c, r, w, h)) continue;
      grid.addPolygon(Hex(c, r));
      grid.closeSubpath();
    }
  }
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Col(0x33FFFFFF), 1));
  p.drawPath(grid);
  for (int row = 0; row < BoardSize; ++row) {
    for (int q = 0; q < BoardSize; ++q) {
      // Terrain 3 gets no wind arrow. The arrows sit 0.35 r up and to the right of the centre.
      if (s.Terrain[static_cast<size_t>(q + BoardSize * row)] == 3) continue;
      const QPointF c = Q(cam.HexToScreen({q, row}));
      if (Visible(c, r, w, h)) Blit(p, arrow, QPointF(c.x() + 0.35 * r, c.y() - 0.35 * r));
    }
  }

  const bool objectiveHex = s.Objective.Kind == vkReachHex || s.Objective.Kind == vkHoldHex;
  for (int row = 0; row < BoardSize; ++row) {
    for (int q = 0; q < BoardSize; ++q) {
      const size_t cell = static_cast<size_t>(q + BoardSize * row);
      const bool isGoal = objectiveHex && s.Objective.TargetHex == THexCoord{q, row};
      // Cells with nothing to show are skipped before any mapping to the screen.
      if (reachCost[cell] < 0 && preview[cell] == 0 && !isGoal) continue;
      const QPointF c = Q(cam.HexToScreen({q, row}));
      if (!Visible(c, r, w, h)) continue;
      // Cyan where the ship keeps move points after paying the cost, grey where the cost takes all
      // it has left (Move 3, cost 3: grey). Line widths follow the zoom but never fall below 4 and
      // 2.4 points.
      if (reachCost[cell] >= 0 && sel) {
        if (sel->Move - reachCost[cell] > 0)
          DrawHexOverlay(p, c, 0x4000D4FF, 0xFF00D4FF, std::max(4.0, 0.1 * r));
        else
          DrawHexOverlay(p, c, 0x3894A3B8, 0xD09CA3AF, std::max(2.4, 0.06 * r));
      }
      const Byte pv = preview[cell];
      // Enemy preview bits can stack on the reach overlay: pvReach (brighter when pvReachAP is
      // set) and pvFire in red.
      if (pv & pvReach) {
        const bool ap = pv & pvReachAP;
        DrawHexOverlay(p, c, ap ? 0x4AF1F5F9 : 0x1AF1F5F9, ap ? 0xC8F1F5F9 : 0x70CBD5E1, 2);
      }
      if (pv & pvFire) DrawHexOverlay(p, c, 0x34EF4444, 0xB0F87171, 2);
      // The goal is drawn last so it stays above the other overlays of its hex.
      if (isGoal) DrawObjective(p, c, r);
    }
  }
}

// Widths scale with the radius but never drop below 3 points. The plate with its label is drawn
// only when r ≥ 28.
void TBoardPainter::DrawObjective(QPainter& p, QPointF c, double r) {
  const double w = std::max(3.0, 0.14 * r);
  p.setPen(QPen(Col(0xFFFBBF24), w));
  p.setBrush(Col(0x55FBBF24));
  p.drawPolygon(Hex(c, r));
  Ring(p, c, 0.58 * r, 0xFFFFFFFF, 0.6 * w);
  p.setPen(QPen(Col(0xFFFBBF24), 0.3 * w));
  p.setBrush(Col(0xFFE11D48));
  p.drawEllipse(c, 0.34 * r, 0.34 * r);
  Disc(p, c, 0.1 * r, 0xFFFFFFFF);
  if (r >= 28) {
    const QRectF plate(c.x() - 0.45 * r, c.y() + 0.6 * r, 0.9 * r, 0.3 * r);
    p.setPen(Qt::NoPen);
    p.setBrush(Col(0xE00F172A));
    p.drawRoundedRect(plate, 3, 3);
    p.setPen(Col(0xFFFBBF24));
    p.setFont(SizedFont(0.26 * r, true));
    p.drawText(plate, Qt::AlignCenter, QStringLiteral("CÍL"));
  }
}

// Draws for the selected ship or, when nothing is selected, for the ship being animated; either
// way a planned path is needed.
void TBoardPainter::DrawPlan(QPainter& p, const TBattleScreenState& st, const TBoardCamera& cam) {
  const TSimState& s = st.FState;
  const TUnit* sel = st.SelectedUnit();
  const bool animated =
      st.FAnimating && st.FAnimUnit >= 0 && st.FAnimUnit < static_cast<int>(s.Units.size());
  if ((!sel && !st.FAnimating) || st.FPlannedPath.empty()) return;
  const TUnit* acting =
      sel ? sel : (animated ? &s.Units[static_cast<size_t>(st.FAnimUnit)] : nullptr);
  if (!acting) return;
  // remaining is the move points left after the route. Without a selection it is fixed at 1, and
  // only the route line is drawn.
  const int remaining = sel ? sel->Move - st.PlannedCost() : 1;
  const double r = cam.Radius();

  if (st.FPlannedPath.size() >= 2) {
    TColor col;
    // While animating, the route is orange for owner 2 and teal for any other owner. For a
    // selection it is red when the route costs more than the ship has, else yellow.
    if (!sel)
      col = acting->Owner == 2 ? 0xFFFF9F43 : 0xFF2DD4BF;
    else
      col = remaining < 0 ? 0xFFEF4444 : 0xFFFFD166;
    QPolygonF line;
    for (const THexCoord& h : st.FPlannedPath) line << Q(cam.HexToScreen(h));
    p.setPen(QPen(Col(col), 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(line);
    // A dot marks each step after the start hex.
    for (qsizetype i = 1; i < line.size(); ++i) Disc(p, line[i], 5, col);
  }
  if (!sel) return;

  const THexCoord end = st.FPlannedPath.back();
  const int facing = st.FPlannedEndFacing;
  const int maxR = EffectiveAttackRange(*sel);
  // The end can still fire when a move point is left and either no salvo has been fired this turn
  // or the route ends where the ship stands.
  const bool active = remaining >= 1 && (sel->SalvosThisTurn == 0 || end == sel->Pos);
  if (maxR >= 1) {
    const int minR = std::max(1, MinAttackRange(*sel));
    const bool mortar = sel->TypeId == kMortarType;
    // Every hex of the board is checked for range and arc from the route's end at the planned
    // facing.
    for (int row = 0; row < BoardSize; ++row) {
      for (int q = 0; q < BoardSize; ++q) {
        const THexCoord hx{q, row};
        const int d = end.Distance(hx);
        if (d == 0 || d > maxR) continue;
        if (!InArc(*sel, end, facing, hx)) continue;
        const QPointF c = Q(cam.HexToScreen(hx));
        // Hexes closer than the minimum range get a red hex with a small 10-point cross and no
        // zone look.
        if (d < minR) {
          if (minR > 1) {
            DrawHexOverlay(p, c, 0x38EF4444, 0xAAEF4444, 1.2);
            p.setPen(QPen(Col(0xAAEF4444), 0.7));
            p.drawLine(c + QPointF(-5, -5), c + QPointF(5, 5));
            p.drawLine(c + QPointF(-5, 5), c + QPointF(5, -5));
          }
          continue;
        }
        // The zone picks the look and the line width: 2.6 for zone 5, 2.0 for zone 3, 1.5
        // otherwise. Hexes in the bow arc use the bow look, never for the mortar type.
        const int zone = FireZone(end, facing, hx);
        const bool bow = !mortar && InBowArc(end, facing, hx);
        const TZoneLook look = ZoneLook(active, bow, zone);
        const double lw = zone == 5 ? 2.6 : (zone == 3 ? 2.0 : 1.5);
        DrawHexOverlay(p, c, look.Fill, look.Line, lw);
        p.setPen(Col(look.Line));
        if (look.Label) {
          // Labels sit in the upper part of the hex, above the centre mark.
          p.setFont(SizedFont(9, true));
          p.drawText(QRectF(c.x() - 16, c.y() - 0.85 * r, 32, 0.5 * r), Qt::AlignCenter,
                     QString::fromLatin1(look.Label));
        }
        p.setBrush(Qt::NoBrush);
        if (zone == 5) {
          Ring(p, c, 5, look.Line, 2.2);
          Cross(p, c, 9, look.Line, 0.85);
        } else {
          Ring(p, c, 4, look.Line, 1.4);
          Cross(p, c, 7, look.Line, 0.7);
        }
      }
    }
  }

  // The ghost at the end of the route, then the rings of the targets from there.
  const QPointF e = Q(cam.HexToScreen(end));
  Ring(p, e, 0.75 * r, 0xFF38BDF8, 2);
  // The ghost uses the untinted faction-0 picture at 60 % opacity, turned to the planned facing.
  TKelAssetManager::DrawShipFmx(p, TKelAssetManager::GetShipResName(sel->TypeId, 0), e, 1.8 * r,
                                60.0 * facing, 0.6);
  for (int t : TargetsInArc(s, st.FSelected, end, facing)) {
    const TUnit& tu = s.Units[static_cast<size_t>(t)];
    // Grey when the end cannot fire; green when the ship's Damage reaches the target's HP; amber
    // when it falls short.
    const TColor col = !active ? 0xFF94A3B8 : (sel->Damage < tu.HP ? 0xFFF59E0B : 0xFF10B981);
    const QPointF c = Q(cam.HexToScreen(tu.Pos));
    Ring(p, c, 0.85 * r, col, 3);
    Cross(p, c, 0.35 * r, col, 1);
  }
}

void TBoardPainter::DrawLockedTarget(QPainter& p, QPointF c, double r) {
  // Eight yellow spokes, one every 45°, run from 0.65 r to 1.15 r, crossing both rings.
  Ring(p, c, 0.9 * r, 0xFFFF1744, 3.8);
  Disc(p, c, 0.88 * r, 0x44EF4444);
  Ring(p, c, 1.05 * r, 0xFFFF9100, 2);
  p.setPen(QPen(Col(0xFFFFD600), 2.5));
  for (int k = 0; k < 8; ++k) {
    const QPointF u = Unit(k * kPi / 4);
    p.drawLine(c + u * (0.65 * r), c + u * (1.15 * r));
  }
  Cross(p, c, 0.65 * r, 0xFFFF1744, 3);
  Ring(p, c, 5, 0xFFFFFFFF, 2);
}

void TBoardPainter::DrawBurns(QPainter& p, const TBattleScreenState& st, const TBoardCamera& cam) {
  const double r = cam.Radius();
  // Each burn gets the explosion at half opacity, turned by 47° per index (burn 3: 141°), so
  // neighbouring burns are not drawn alike.
  for (size_t i = 0; i < st.FBurns.size(); ++i) {
    const THexCoord& h = st.FBurns[i].Hex;
    TKelAssetManager::DrawFxFmx(p, QStringLiteral("FX_EXPLOSION"), Q(cam.HexToScreen(h)), 0.95 * r,
                                static_cast<double>((i * 47) % 360), 0.5);
  }
}

// Precedence is selection first, then target. Next comes the side's ring for any ship the local
// player cannot move now: not theirs, not their turn, AI thinking, AI against AI, or game over.
// After that, Done for an own ship that acted or has no move left, else CanMove.
TColor TBoardPainter::RingColor(const TBattleScreenState& st, int AUnitIndex, bool AIsSelected,
                                bool AIsTarget, bool ACanAttack) {
  const TSimState& s = st.FState;
  const TUnit& u = s.Units[static_cast<size_t>(AUnitIndex)];
  const TShipColors look = SideLook(u.Owner);
  if (AIsSelected)
    return SelectionRingColor(SideLook(st.FLocalSide).Done, CurrentShipLook().CanMove);
  if (AIsTarget) {
    if (!ACanAttack) return 0xFFA7B0B8;
    const TUnit* sel = st.SelectedUnit();
    // Red when no ship is selected or its Damage falls short of the target's HP; green when it
    // reaches it.
    return !sel || sel->Damage < u.HP ? 0xFFFF1744 : 0xFF22C55E;
  }
  if (u.Owner != st.FLocalSide || s.ActivePlayer != st.FLocalSide || st.FAIThinking || st.FAIvsAI ||
      st.FGameOver)
    return look.Ring;
  if (u.HasActedThisTurn || u.Move < 1) return look.Done;
  return CurrentShipLook().CanMove;
}

// Two colours count as apart when their blue, green and red differences sum to more than 150;
// alpha is ignored. Example: 0xFFFBBE24 against 0xFFF59E0B differs by 25 + 32 + 6 = 63, so the
// next candidate is tried. When no candidate is apart from both, the first is used.
TColor TBoardPainter::SelectionRingColor(TColor AOwnDone, TColor ACanMove) {
  auto apart = [](TColor a, TColor b) {
    int d = 0;
    for (int shift : {0, 8, 16})
      d += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    return d > 150;
  };
  for (TColor c : {0xFFFBBE24u, 0xFFA855F7u, 0xFF22D3EEu})
    if (apart(c, AOwnDone) && apart(c, ACanMove)) return c;
  return 0xFFFBBE24;
}

void TBoardPainter::DrawHover(QPainter& p, const TBattleScreenState& st, const TBoardCamera& cam) {
  // Only hexes of the play area get the hover outline, drawn at 0.96 r with a pen of at least 1.5
  // points.
  if (!st.FHoverHex.OnBoard() || !cam.InPlay(st.FHoverHex)) return;
  const QPointF c = Q(cam.HexToScreen(st.FHoverHex));
  p.setPen(QPen(Col(0xCCFFFFFF), std::max(1.5, 0.06 * cam.Radius())));
  p.setBrush(Col(0x22FFFFFF));
  p.drawPolygon(Hex(c, 0.96 * cam.Radius()));
}

void TBoardPainter::DrawFloats(QPainter& p, const TBattleScreenState& st, const TBoardCamera& cam) {
  const double r = cam.Radius();
  for (const TBoardFloat& f : st.FFloats) {
    // t runs from 0 to 1 over FloatFrames. The text rises from 0.3 r to 1.5 r above the hex. It
    // stays opaque until t = 0.7, then fades to nothing at 1 (t = 0.85 gives 0.5). Its pixel size
    // is 0.55 r, kept within 12..30.
    const double t = std::clamp(static_cast<double>(f.Age) / FloatFrames, 0.0, 1.0);
    const QPointF c = Q(cam.HexToScreen(f.Hex)) - QPointF(0, (0.3 + 1.2 * t) * r);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(static_cast<int>(std::clamp(0.55 * r, 12.0, 30.0)));
    p.setFont(font);
    const QRectF box(c.x() - 3 * r, c.y() - r, 6 * r, 2 * r);
    p.setOpacity(t < 0.7 ? 1.0 : (1.0 - t) / 0.3);
    // A dark outline keeps the number readable on any water.
    p.setPen(Col(0xFF0B1320));
    for (const QPointF d : {QPointF(1, 1), QPointF(-1, 1), QPointF(1, -1), QPointF(-1, -1)})
      p.drawText(box.translated(d), Qt::AlignCenter, QString::fromStdString(f.Text));
    p.setPen(Col(f.Color));
    p.drawText(box, Qt::AlignCenter, QString::fromStdString(f.Text));
    // Opacity is reset for the next float and for whatever is painted after.
    p.setOpacity(1.0);
  }
}

// A type without cannon range gets the no-cannon icon. Otherwise the first ability with an id of 0
// or more and one of the five listed effects decides; other abilities are passed over. An empty
// string means no badge is drawn.
QString TBoardPainter::FirstTraitIcon(int ATypeId) {
  const TUnitType& t = GetUnitType(ATypeId);
  if (t.AttackRange <= 0) return QStringLiteral("TRAIT_NOCANNON");
  for (int id : t.AbilityIds) {
    const TAbility& a = GetAbility(id);
    if (a.Id < 0) continue;
    switch (a.Effect) {
      case aeDamageMult:
        return QStringLiteral("TRAIT_BROADSIDE");
      case aeExtraRange:
        return QStringLiteral("TRAIT_LONGRANGE");
      case aeSelfHeal:
        return QStringLiteral("TRAIT_REPAIR");
      case aeIgnoreTerrain:
        return QStringLiteral("TRAIT_KEEL");
      case aeAreaDamage:
        return QStringLiteral("TRAIT_FIREKEGS");
    }
  }
  return {};
}

void TBoardPainter::DrawUnit(QPainter& p, const TBattleScreenState& st, const TBoardCamera& cam,
                             int AUnitIndex, QPointF c, double AFacingDeg, bool AIsSelected,
                             bool AIsTarget, bool ACanAttack) {
  const TUnit& u = st.FState.Units[static_cast<size_t>(AUnitIndex)];
  const double g = cam.Radius();
  // h is the ship disc's radius (0.86 r, as in DiscStamp kind 2); the badge and the crown are
  // placed from it.
  const double h = 0.86 * g;
  const TShipColors look = SideLook(u.Owner);

  // Disc and ring: one stamp per colour pair (a handful per paint).
  PrepareStamps(g, cam.HexSize(), DeviceScale(p));
  Blit(p,
       DiscStamp(2, look.Fill, RingColor(st, AUnitIndex, AIsSelected, AIsTarget, ACanAttack), 3.2),
       c);

  // Faction 0 for owner 1, 1 for owner 2, 2 for any other owner.
  const int faction = u.Owner == 1 ? 0 : (u.Owner == 2 ? 1 : 2);
  const QString base = TKelAssetManager::GetShipResName(u.TypeId, faction);
  if (TKelAssetManager::HasResource(base)) {
    // Sails take the side's sail colour. The tinted name is the base picture itself when the sail
    // colour is 0.
    TKelAssetManager::DrawShipFmx(p, TKelAssetManager::GetShipTinted(base, look.Sail), c, 1.75 * g,
                                  AFacingDeg, 1.0);
  } else {
    // A plain hull in the side colour, mirror-symmetric about the heading.
    const double m = AFacingDeg * kPi / 180.0;
    QPolygonF hull;
    // The bow is 0.76 r ahead, the beam points 2.2 rad to either side at 0.456 r, and the stern
    // 0.532 r behind. A white line crosses 0.076 r aft of the centre, reaching 0.304 r to each
    // side.
    hull << c + Unit(m) * (0.76 * g) << c + Unit(m - 2.2) * (0.456 * g) << c - Unit(m) * (0.532 * g)
         << c + Unit(m + 2.2) * (0.456 * g);
    const TColor fill = u.Owner == 1 ? st.FPlayerColor : (u.Owner == 2 ? st.FAIColor : 0xFFF1FAEE);
    p.setPen(Qt::NoPen);
    p.setBrush(Col(fill));
    p.drawPolygon(hull);
    const QPointF mast = c - Unit(m) * (0.076 * g);
    const QPointF across = Unit(m + kPi / 2) * (0.304 * g);
    p.setPen(QPen(Col(0xFFFFFFFF), 2));
    p.drawLine(mast - across, mast + across);
  }

  // HP bar.
  const double ratio =
      u.MaxHP < 1 ? 0.0 : std::clamp(static_cast<double>(u.HP) / u.MaxHP, 0.0, 1.0);
  const QRectF bar(c.x() - 0.625 * g, c.y() + 0.58 * g, 1.25 * g, 0.12 * g);
  p.setPen(Qt::NoPen);
  p.fillRect(bar, Col(0xFF0F172A));
  const TColor hpCol = ratio > 0.5 ? 0xFF2ECC71 : (ratio > 0.25 ? 0xFFF39C12 : 0xFFE74C3C);
  p.fillRect(QRectF(bar.left(), bar.top(), bar.width() * ratio, bar.height()), Col(hpCol));

  // Upgrade pips.
  for (int i = 0; i < u.Upgrades; ++i) {
    // Gold 4-point dots, 6 points apart, starting 2.5 points left of the centre per upgrade; the
    // pen is still off from the bar.
    const double x = c.x() - 2.5 * u.Upgrades + 6 * i;
    p.setBrush(Col(0xFFFFD700));
    p.drawEllipse(QRectF(x, c.y() + 0.74 * g, 4, 4));
  }

  if (u.HasActedThisTurn)
    Blit(p, DiscStamp(2, static_cast<TColor>(CurrentShipLook().Shade) << 24, 0, 0), c);

  // The trait badge appears only from a radius of 22 points: a dark disc at the upper right of the
  // ship disc, with the icon at 0.476 r.
  if (g >= 22) {
    const QString icon = FirstTraitIcon(u.TypeId);
    if (!icon.isEmpty()) {
      const QPointF b(c.x() + 0.8 * h, c.y() - 0.8 * h);
      Blit(p, DiscStamp(3, 0xE60B132B, look.Ring, 1.2), b);
      TKelAssetManager::DrawFxFmx(p, icon, b, 2 * 0.238 * g, 0, 1.0);
    }
  }

  // The ship the objective protects: a gold ring and a crown.
  const TObjective& o = st.FState.Objective;
  // Only for a reach-hex or protect-unit objective whose guarded index is this ship.
  if ((o.Kind == vkReachHex || o.Kind == vkProtectUnit) && o.GuardedUnitIdx == AUnitIndex &&
      u.Alive) {
    Ring(p, c, 0.8 * h, 0xFFFBBF24, std::max(1.5, 0.05 * g));
    // The crown is 0.44 r wide and 0.28 r tall, centred 0.2 of its height above the disc's top, so
    // its base overlaps the rim.
    const double K = 0.44 * g, J = 0.28 * g;
    const double ym = c.y() - h - 0.2 * J;
    QPolygonF crown;
    crown << QPointF(c.x() - K / 2, ym + J / 2) << QPointF(c.x() - K / 2, ym - J / 2)
          << QPointF(c.x() - K / 4, ym) << QPointF(c.x(), ym - 0.65 * J)
          << QPointF(c.x() + K / 4, ym) << QPointF(c.x() + K / 2, ym - J / 2)
          << QPointF(c.x() + K / 2, ym + J / 2);
    p.setPen(QPen(Col(0xFF3B2A05), 1.2));
    p.setBrush(Col(0xFFFBBF24));
    p.drawPolygon(crown);
  }
}

}  // namespace kel

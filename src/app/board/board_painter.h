// Draws the battle from the live state on every paint: terrain, wind, the reach overlays,
// the enemy preview, the objective, the planned route with its fire zones, the ships, the
// locked target and the burning hexes. Nothing is cached between paints except the
// pictures (asset cache) and the few reused geometry buffers below.
#pragma once

#include <QHash>
#include <QImage>
#include <QLineF>
#include <QPolygonF>
#include <QVector>
#include <functional>

#include "app/battle_screen/battle_state.h"
#include "app/board/board_camera.h"

class QPainter;

namespace kel {

class TBoardPainter {
 public:
  // The board in the rectangle (0, 0, view width, view height) of the painter; the
  // camera must have been laid out for that view. The burning hexes are drawn as they
  // are: the caller drops the old ones first (TBattleScreenState::DropOldBurns).
  void DrawBoard(QPainter& ACanvas, const TBattleScreenState& AState, const TBoardCamera& ACam);
  // The running shot's effects, drawn over the burning hexes with the hex drawing radius.
  std::function<void(QPainter&, double)> OnShotFx;

  // One ship at the centre, with its disc, ring, picture, HP bar, pips, veil and badges.
  void DrawUnit(QPainter& ACanvas, const TBattleScreenState& AState, const TBoardCamera& ACam,
                int AUnitIndex, QPointF ACenter, double AFacingDeg, bool AIsSelected,
                bool AIsTarget, bool ACanAttack);

  // The ring colour of a ship as its owner's look and the turn decide it.
  static TColor RingColor(const TBattleScreenState& AState, int AUnitIndex, bool AIsSelected,
                          bool AIsTarget, bool ACanAttack);
  // The selected ship's ring: amber, unless the own fleet's colours (finished ships, ships
  // that may act) are too like it; then the first of violet and cyan that stands apart.
  static TColor SelectionRingColor(TColor AOwnDone, TColor ACanMove);
  // Icon of the first trait of the type; empty when the type has none.
  static QString FirstTraitIcon(int ATypeId);

 private:
  // A small picture drawn many times a paint (an overlay hex, the wind arrow): rendered
  // once for the current hex size and screen, then blitted.
  struct TStampKey {
    TColor Fill = 0;
    TColor Line = 0;
    int Width100 = 0;
    int Kind = 0;  // 0 overlay hex at 0.95 r, 1 wind arrow (Width100 = direction),
                   // 2 ship disc at 0.86 r, 3 trait badge at 0.28 r
    friend bool operator==(const TStampKey&, const TStampKey&) = default;
    friend size_t qHash(const TStampKey& k, size_t seed) {
      return qHashMulti(seed, k.Fill, k.Line, k.Width100, k.Kind);
    }
  };

  QPolygonF FHex = QPolygonF(6);
  QHash<TStampKey, QImage> FStamps;
  double FStampR = -1;
  double FStampS = -1;
  double FStampDpr = -1;

  // The reused polygon at centre and radius (pointy top).
  const QPolygonF& Hex(QPointF ACenter, double ARadius);
  // Drops the stamps when the hex size or the screen changed.
  void PrepareStamps(double ARadius, double AHexSize, double ADpr);
  const QImage& HexStamp(TColor AFill, TColor ALine, double AWidth);
  const QImage& ArrowStamp(int ADir);
  // A disc with a ring on its edge (AKind 2 or 3).
  const QImage& DiscStamp(int AKind, TColor AFill, TColor ALine, double AWidth);
  void Blit(QPainter& p, const QImage& AStamp, QPointF ACentre);
  void DrawHexOverlay(QPainter& p, QPointF c, TColor AFill, TColor ALine, double AWidth);
  void DrawTerrain(QPainter& p, const TBattleScreenState& st, const TBoardCamera& cam);
  void DrawOverlays(QPainter& p, const TBattleScreenState& st, const TBoardCamera& cam);
  void DrawObjective(QPainter& p, QPointF c, double r);
  void DrawPlan(QPainter& p, const TBattleScreenState& st, const TBoardCamera& cam);
  void DrawLockedTarget(QPainter& p, QPointF c, double r);
  void DrawBurns(QPainter& p, const TBattleScreenState& st, const TBoardCamera& cam);
  // The hex under the pointer, and the damage numbers and sinking labels rising.
  void DrawHover(QPainter& p, const TBattleScreenState& st, const TBoardCamera& cam);
  void DrawFloats(QPainter& p, const TBattleScreenState& st, const TBoardCamera& cam);
};

}  // namespace kel

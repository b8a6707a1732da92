/*
 * The board widget. It turns paint, resize, wheel, mouse and pinch events into camera moves,
 * waypoint drags and hex callbacks, and it paints by laying out the camera and then handing the
 * shared battle state to the painter. Each entry point that needs screen coordinates calls
 * LayoutCamera first, so the camera always matches the current widget size. A 16 ms timer steps
 * animated zooms. Flags set on press and updated on move decide whether the release counts as a
 * click, a board drag or a waypoint drag, or is swallowed by a gesture or a HUD tap.
 */
#include "app/board/board_view.h"

#include <QGestureEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/battle_screen/planning.h"

namespace kel {

TBoardView::TBoardView(TBattleScreenState& ABattle, QWidget* AParent)
    : QWidget(AParent), FBattle(ABattle) {
  // Qt does not erase the widget before paintEvent, so each paint relies on the board drawing to
  // cover the whole view.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Moves without a button held report the hex under the pointer (hover).
  setMouseTracking(true);
  grabGesture(Qt::PinchGesture);
  // This gives about 60 ticks a second. Each tick advances the camera's zoom animation and
  // repaints, and the timer stops itself once ZoomTick reports the animation finished.
  FZoomTimer.setInterval(16);
  connect(&FZoomTimer, &QTimer::timeout, this, [this] {
    if (!FCam.ZoomTick()) FZoomTimer.stop();
    update();
  });
}

void TBoardView::LayoutCamera(QSizeF ASize) {
  FCam.SetPlayArea(FBattle.FState.Width, FBattle.FState.Height);
  FCam.Layout(static_cast<float>(ASize.width()), static_cast<float>(ASize.height()));
  // The fit to the fleet happens once, on the first layout with a real size. Layouts at zero size,
  // before the widget is shown, leave it pending.
  if (FFitPending && ASize.width() > 0 && ASize.height() > 0) {
    FFitPending = false;
    // Centred on the middle of the local side's fleet, so the whole fleet is in view
    // wherever it fits.
    TPt lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (const TUnit& u : FBattle.FState.Units) {
      if (!u.Alive || u.Owner != FBattle.FLocalSide) continue;
      const THexCenter c = HexCenter(u.Pos);
      lo = {std::min(lo.X, c.X), std::min(lo.Y, c.Y)};
      hi = {std::max(hi.X, c.X), std::max(hi.Y, c.Y)};
    }
    // With no live ship of the local side, lo stays above hi and the fixed fallback point is used.
    // Two ships centred at (2,3) and (6,5) give a focus of (4,4).
    const TPt focus = lo.X <= hi.X ? TPt{(lo.X + hi.X) / 2, (lo.Y + hi.Y) / 2} : TPt{17.5f, 14.25f};
    const TViewInsets insets = OnStartView ? OnStartView(ASize) : TViewInsets{};
    // The scale is reset to 1 with no pan, so FitBoard always starts from the same camera whatever
    // a previous battle left.
    FCam.SetCamera(1.0f, 0, 0);
    FCam.FitBoard(focus, insets);
  }
}

void TBoardView::RenderBoard(QPainter& ACanvas, QSizeF ASize) {
  LayoutCamera(ASize);
  // The painter draws every burn it is given, so the expired ones are dropped here first. The
  // overlay and then the HUD are painted on top of the board.
  FBattle.DropOldBurns();
  FPainter.DrawBoard(ACanvas, FBattle, FCam);
  if (OnPaintOverlay) OnPaintOverlay(ACanvas);
  if (OnPaintHud) OnPaintHud(ACanvas, ASize);
}

void TBoardView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  RenderBoard(p, size());
}

void TBoardView::resizeEvent(QResizeEvent*) {
  LayoutCamera(size());
}

void TBoardView::ZoomToHex(const THexCoord& AHex, float AScale, bool ACentre) {
  LayoutCamera(size());
  // The timer starts only when the camera reports that it began an animation.
  if (FCam.ZoomToHex(AHex, AScale, ACentre)) FZoomTimer.start();
}

void TBoardView::ZoomAnimTo(float AScale, float APanX, float APanY) {
  FCam.ZoomAnimTo(AScale, APanX, APanY);
  FZoomTimer.start();
}

void TBoardView::ZoomToUnit(int AUnitIndex, bool APreferCentre) {
  const auto& units = FBattle.FState.Units;
  if (AUnitIndex < 0 || AUnitIndex >= static_cast<int>(units.size())) return;
  // While a lesson runs, selection zooms are ignored.
  if (IsLessonRunning && IsLessonRunning()) return;
  LayoutCamera(size());
  const float mn = FCam.MinBoardScale(), mx = FCam.MaxBoardScale();
  // A positive remembered level sets the scale. Otherwise the current scale is kept, and the ship
  // is only centred.
  const float scale =
      FBattle.FZoomSelLevel > 0 ? ZoomLevelToScale(FBattle.FZoomSelLevel, mn, mx) : FCam.Scale();
  // Centring needs the ship-zoom option, or a caller preference while the view is more than 1%
  // past the minimum scale. With mn = 0.5, the scale must exceed 0.505.
  const bool centre = FBattle.FZoomToShip || (APreferCentre && scale > 1.01f * mn);
  if (FBattle.FZoomSelLevel != 0 || centre)
    ZoomToHex(units[static_cast<size_t>(AUnitIndex)].Pos, scale, centre);
}

void TBoardView::ZoomOutForOverview() {
  LayoutCamera(size());
  const float mn = FCam.MinBoardScale(), mx = FCam.MaxBoardScale();
  // This returns when the current level is above 7. Otherwise it zooms to level 7 around the
  // selected ship, or around hex (10,10) when nothing is selected.
  if (ScaleToZoomLevel(FCam.Scale(), mn, mx) > 7) return;
  const TUnit* sel = FBattle.SelectedUnit();
  ZoomToHex(sel ? sel->Pos : THexCoord{10, 10}, ZoomLevelToScale(7, mn, mx), true);
}

void TBoardView::LearnZoomLevel() {
  // The level is learned only while a selection exists and a positive level is remembered, so
  // zooming never switches the feature on from level 0.
  if (!FBattle.HasSelection() || FBattle.FZoomSelLevel <= 0) return;
  FBattle.FZoomSelLevel = ZoomLevel();
  FBattle.FZoomDirty = true;
}

int TBoardView::ZoomLevel() const {
  return ScaleToZoomLevel(FCam.Scale(), FCam.MinBoardScale(), FCam.MaxBoardScale());
}

void TBoardView::wheelEvent(QWheelEvent* AEvent) {
  AEvent->accept();
  // A wheel turn cancels any running animation. Only the sign of the delta counts, giving one zoom
  // step per event.
  FZoomTimer.stop();
  const int dy = AEvent->angleDelta().y();
  if (dy == 0) return;
  if (FCam.WheelZoom(dy > 0 ? 1 : -1)) {
    LearnZoomLevel();
    update();
  }
}

void TBoardView::mousePressEvent(QMouseEvent* AEvent) {
  FZoomTimer.stop();
  FCam.StopZoom();
  FGestureUsed = false;
  FHudTapConsumed = false;
  // The HUD sees left presses first. A consumed press marks the later release to be swallowed and
  // starts no drag.
  if (AEvent->button() == Qt::LeftButton && OnHudPress && OnHudPress(AEvent->position())) {
    FHudTapConsumed = true;
    FIsMouseDown = false;
    update();
    return;
  }
  FIsMouseDown = true;
  FIsDraggingBoard = false;
  FIsDraggingWaypoint = false;
  FDragStartPt = AEvent->position();
  FDragStartPan = {FCam.PanX(), FCam.PanY()};
  // A press on a hex of the planned route after the ship's own holds that waypoint; while
  // the computer plays or a ship is moving only the board can be dragged.
  FDragWaypointIdx = -1;
  // The loop starts at 1 because index 0 is the ship's own hex. On a repeated hex, the last match
  // wins.
  const std::vector<THexCoord>& plan = FBattle.FPlannedPath;
  if (AEvent->button() == Qt::LeftButton && FBattle.HasSelection() && plan.size() >= 2 &&
      !FBattle.FAIThinking && !FBattle.FAnimating && (!MayHoldWaypoint || MayHoldWaypoint())) {
    const QPointF p = AEvent->position();
    const THexCoord h = FCam.ScreenToHex({static_cast<float>(p.x()), static_cast<float>(p.y())});
    for (size_t i = 1; i < plan.size(); ++i)
      if (plan[i] == h) FDragWaypointIdx = static_cast<int>(i);
  }
}

void TBoardView::mouseMoveEvent(QMouseEvent* AEvent) {
  if (!FIsMouseDown && AEvent->buttons() == Qt::NoButton && OnHexHover) {
    const QPointF p = AEvent->position();
    OnHexHover(FCam.ScreenToHex({static_cast<float>(p.x()), static_cast<float>(p.y())}));
    return;
  }
  if (!FIsMouseDown || FGestureUsed) return;
  const QPointF d = AEvent->position() - FDragStartPt;
  std::vector<THexCoord>& plan = FBattle.FPlannedPath;
  // A waypoint drag starts past 6 px on either axis, before the 8 px board-drag threshold, so a
  // press on a waypoint drags the waypoint rather than the board.
  if (FDragWaypointIdx >= 1 && FDragWaypointIdx < static_cast<int>(plan.size()) &&
      FBattle.HasSelection() &&
      (FIsDraggingWaypoint || std::fabs(d.x()) > 6 || std::fabs(d.y()) > 6)) {
    FIsDraggingWaypoint = true;
    const QPointF p = AEvent->position();
    const THexCoord h = FCam.ScreenToHex({static_cast<float>(p.x()), static_cast<float>(p.y())});
    // A refused hex leaves the route as it was.
    if (MayMoveWaypoint && !MayMoveWaypoint(FDragWaypointIdx, h)) return;
    // An empty result leaves the route unchanged.
    std::vector<THexCoord> route = DragWaypoint(FBattle, FDragWaypointIdx, h);
    if (route.empty()) return;
    plan = std::move(route);
    FBattle.FPlannedEndFacing = HexDirectionTo(plan[plan.size() - 2], plan.back());
    // The index is looked up again because the new route may differ in length, and the held hex
    // may now sit at another position.
    for (size_t i = 1; i < plan.size(); ++i)
      if (plan[i] == h) FDragWaypointIdx = static_cast<int>(i);
    // The callback gets false while the drag continues; the release sends true.
    if (OnWaypointDrag) OnWaypointDrag(false);
    update();
    return;
  }
  if (FIsDraggingWaypoint) return;
  // Once started, a board drag lasts until release, even if the pointer returns near the start.
  if (!FIsDraggingBoard && (std::fabs(d.x()) > 8 || std::fabs(d.y()) > 8)) FIsDraggingBoard = true;
  if (!FIsDraggingBoard) return;
  // The limits apply at the next paint (ClampPan in the layout).
  FCam.SetPan(FDragStartPan.X + static_cast<float>(d.x()),
              FDragStartPan.Y + static_cast<float>(d.y()));
  FCam.SetAutoZoomed(false);
  update();
}

void TBoardView::mouseReleaseEvent(QMouseEvent* AEvent) {
  // The gesture is classified before the flags are reset below.
  const bool click = FIsMouseDown && !FIsDraggingBoard && !FIsDraggingWaypoint && !FGestureUsed;
  const bool dragged = FIsDraggingWaypoint;
  FIsMouseDown = false;
  FIsDraggingBoard = false;
  FIsDraggingWaypoint = false;
  FDragWaypointIdx = -1;
  if (dragged) {
    const std::vector<THexCoord>& plan = FBattle.FPlannedPath;
    if (plan.size() >= 2)
      FBattle.FPlannedEndFacing = HexDirectionTo(plan[plan.size() - 2], plan.back());
    if (OnWaypointDrag) OnWaypointDrag(true);
    update();
    return;
  }
  // A release after a pinch or a HUD press only clears those flags.
  if (FGestureUsed || FHudTapConsumed) {
    FGestureUsed = false;
    FHudTapConsumed = false;
    return;
  }
  if (click && OnHexClick) {
    const QPointF p = AEvent->position();
    OnHexClick(FCam.ScreenToHex({static_cast<float>(p.x()), static_cast<float>(p.y())}),
               AEvent->button());
  }
}

void TBoardView::leaveEvent(QEvent* AEvent) {
  // The hex {-1,-1} tells the listener the pointer left the board.
  if (OnHexHover) OnHexHover({-1, -1});
  QWidget::leaveEvent(AEvent);
}

bool TBoardView::event(QEvent* AEvent) {
  if (AEvent->type() == QEvent::Gesture) {
    auto* ge = static_cast<QGestureEvent*>(AEvent);
    if (auto* pinch = static_cast<QPinchGesture*>(ge->gesture(Qt::PinchGesture))) {
      // A pinch cancels the mouse press and any zoom animation. FGestureUsed makes the rest of
      // that press's moves and its release ignored.
      if (pinch->state() == Qt::GestureStarted) {
        FIsMouseDown = false;
        FIsDraggingBoard = false;
        FGestureUsed = true;
        FZoomTimer.stop();
        FCam.StopZoom();
      }
      if (pinch->state() != Qt::GestureFinished && pinch->state() != Qt::GestureCanceled) {
        // The pinch centres are in global coordinates. They are mapped into the widget so the
        // camera zooms about the fingers, moving from the last centre to the current one.
        const QPointF now = mapFromGlobal(pinch->centerPoint().toPoint());
        const QPointF prev = mapFromGlobal(pinch->lastCenterPoint().toPoint());
        FCam.PinchZoom({static_cast<float>(prev.x()), static_cast<float>(prev.y())},
                       {static_cast<float>(now.x()), static_cast<float>(now.y())},
                       static_cast<float>(pinch->scaleFactor()));
        LearnZoomLevel();
        update();
      }
      ge->accept(pinch);
      return true;
    }
  }
  return QWidget::event(AEvent);
}

}  // namespace kel

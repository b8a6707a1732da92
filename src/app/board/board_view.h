// The board page's paint surface: draws the battle through TBoardPainter and owns the
// camera's behaviour on screen (the 16 ms zoom animation, wheel and pinch zoom, dragging
// the board, zoom on selection). What a press on a hex means is the input's business: the
// view reports clicks through OnHexClick.
#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>

#include "app/battle_screen/battle_state.h"
#include "app/board/board_camera.h"
#include "app/board/board_painter.h"

namespace kel {

class TBoardView : public QWidget {
 public:
  TBoardView(TBattleScreenState& ABattle, QWidget* AParent = nullptr);

  TBoardCamera& Camera() { return FCam; }
  const TBoardCamera& Camera() const { return FCam; }
  TBoardPainter& Painter() { return FPainter; }
  QTimer& ZoomTimer() { return FZoomTimer; }

  // The whole board into a painter of the given size (screenshots, benchmarks, tests):
  // lays the camera out for that size, drops burnt-out flames and draws.
  void RenderBoard(QPainter& ACanvas, QSizeF ASize);

  // Fits the camera to a view of that size (and applies a pending whole-board fit).
  void LayoutCamera(QSizeF ASize);
  // Shows the whole board at the next layout (a new battle; the first paint).
  void FitOnNextLayout() { FFitPending = true; }

  // Animated zoom that keeps or brings a hex into view.
  void ZoomToHex(const THexCoord& AHex, float AScale, bool ACentre);
  void ZoomAnimTo(float AScale, float APanX, float APanY);
  // The zoom on selection: to the captain's level, centred when asked or preferred.
  void ZoomToUnit(int AUnitIndex, bool APreferCentre);
  // Back to level 7 (centred on the selection, or hex (10, 10)) when closer than that.
  void ZoomOutForOverview();
  // After a zoom by hand with a ship selected: that level becomes the captain's level.
  void LearnZoomLevel();
  int ZoomLevel() const;

  // A press and release on the board without dragging it: the hex under the pointer.
  std::function<void(THexCoord, Qt::MouseButton)> OnHexClick;
  // The pointer moved over the board with no button held: the hex under it; (-1, -1)
  // when it left the board.
  std::function<void(THexCoord)> OnHexHover;
  // Layers above the board (shot effects, HUD cards, the editor), in view coordinates.
  std::function<void(QPainter&)> OnPaintOverlay;
  // The HUD cards, drawn last, in view coordinates of a view of the given size.
  std::function<void(QPainter&, QSizeF)> OnPaintHud;
  // A left press on a HUD card: true when the card took it (the release is then ignored).
  std::function<bool(QPointF)> OnHudPress;
  // A waypoint of the planned route was dragged to a new hex (the route is already
  // changed), or let go (AReleased).
  std::function<void(bool AReleased)> OnWaypointDrag;
  // A new battle's first layout in a view of this size: the window folds its cards as
  // suits the window and says what they keep of the view's top and bottom.
  std::function<TViewInsets(QSizeF)> OnStartView;
  // While a guided lesson runs the zoom on selection is off.
  std::function<bool()> IsLessonRunning;
  // A guided lesson's hold on the route's waypoints: whether a press may take one now, and
  // whether the held one (its route index) may move onto a hex.
  std::function<bool()> MayHoldWaypoint;
  std::function<bool(int, const THexCoord&)> MayMoveWaypoint;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void wheelEvent(QWheelEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void leaveEvent(QEvent*) override;
  bool event(QEvent*) override;

 private:
  TBattleScreenState& FBattle;
  TBoardCamera FCam;
  TBoardPainter FPainter;
  QTimer FZoomTimer;

  bool FFitPending = true;
  bool FIsMouseDown = false;
  bool FIsDraggingBoard = false;
  bool FGestureUsed = false;
  bool FHudTapConsumed = false;
  bool FIsDraggingWaypoint = false;
  int FDragWaypointIdx = -1;  // route index of the held waypoint, -1 for none
  QPointF FDragStartPt;
  TPt FDragStartPan;
};

}  // namespace kel

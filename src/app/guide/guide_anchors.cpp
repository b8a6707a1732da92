// The window's side of the guide's anchors: keys as rectangles over the screens, and the
// camera moved so that a step's target is in view above the guide's panel.
#include <QRectF>
#include <algorithm>
#include <cmath>

#include "app/battle_screen/battle_bars.h"
#include "app/battle_screen/planning.h"
#include "app/board/board_view.h"
#include "app/guide/guide_keys.h"
#include "app/guide/guide_overlay.h"
#include "app/guide/guide_panel.h"
#include "app/shell/main_window.h"
#include "rules/hex.h"

namespace kel {

namespace {

// The band of the guide the camera keeps its targets in: below the top bar, above the panel.
constexpr double kBandTop = 150;
constexpr double kTouchRadius = 24;

// A control counts only when it is on screen now: visible with all its parents and not
// squeezed to nothing.
bool Shown(const QWidget* AWidget) {
  return AWidget && AWidget->isVisible() && AWidget->width() > 0;
}

// Where AFrom's origin lies in ATo's coordinates (through the screen, so any nesting works).
QPointF Offset(const QWidget* AFrom, const QWidget* ATo) {
  return ATo->mapFromGlobal(AFrom->mapToGlobal(QPointF(0, 0)));
}

QRectF Square(QPointF ACentre, double AHalf) {
  return {ACentre.x() - AHalf, ACentre.y() - AHalf, 2 * AHalf, 2 * AHalf};
}

QPointF Pt(TPt APoint) {
  return {APoint.X, APoint.Y};
}

bool LiveShip(const TSimState& AState, int AIndex) {
  return AIndex >= 0 && static_cast<size_t>(AIndex) < AState.Units.size() &&
         AState.Units[static_cast<size_t>(AIndex)].Alive;
}

bool Starts(std::string_view AText, std::string_view APrefix) {
  return AText.substr(0, APrefix.size()) == APrefix;
}

// The camera ClampPan makes of a wanted scale and pan, the view's own left untouched.
TBoardCamera Clamped(const TBoardCamera& ACam, double AScale, QPointF APan) {
  TBoardCamera c = ACam;
  c.StopZoom();
  c.SetCamera(static_cast<float>(AScale), static_cast<float>(APan.x()),
              static_cast<float>(APan.y()));
  c.ClampPan();
  return c;
}

}  // namespace

bool TFormMain::GuideAnchorRect(const std::string& AKey, QRectF& ARect) {
  ARect = QRectF();
  if (!FGuide) return false;
  if (MenuAnchorRect(AKey, ARect)) return true;
  ARect = QRectF();
  const TGuideKey k = ReadGuideKey(AKey);
  const bool board = Shown(FBoard);
  if (board) FBoard->LayoutCamera(FBoard->size());
  const TBoardCamera& cam = FBoard->Camera();
  const double g = cam.Radius();
  const QPointF off = board ? Offset(FBoard, FGuide) : QPointF();
  auto centre = [&](const THexCoord& AHex) { return Pt(cam.HexToScreen(AHex)) + off; };

  switch (k.Kind) {
    case gkShip:
      if (!board || !LiveShip(FBattle.FState, k.A)) return false;
      ARect = Square(centre(FBattle.FState.Units[static_cast<size_t>(k.A)].Pos), 1.1 * g);
      return true;
    case gkCtl: {
      if (k.Name == "shipinfo") {
        const QRectF& card = FHud.FShipCardRect;
        if (!board || FHud.FShipCardUnit < 0 || !card.isValid()) return false;
        // The ⓘ sits left of the fold mark in the card's header.
        ARect = QRectF(card.right() - 44, card.top(), 22, FHud.FHudHdrH).translated(off);
        return true;
      }
      const QWidget* ctl = nullptr;
      if (k.Name == "endturn" && FBottomBar) ctl = FBottomBar->EndTurn();
      if (k.Name == "nextship" && FBottomBar) ctl = FBottomBar->Next();
      if (k.Name == "objective" && FTopBar) ctl = FTopBar->Objective();
      if (k.Name == "help" && FTopBar) ctl = FTopBar->Help();
      if (k.Name == "fleet" && FTopBar) ctl = FTopBar->Fleet();
      if (!Shown(ctl)) return false;
      ARect = QRectF(Offset(ctl, FGuide), QSizeF(ctl->size()));
      return true;
    }
    case gkShipsAll:
    case gkPlan:
    case gkArea: {
      if (!board) return false;
      for (const THexCoord& h : GuideHexes(AKey)) ARect |= Square(centre(h), 1.05 * g);
      // A wide area stays on the board, off the bars around it.
      ARect &= QRectF(off, QSizeF(FBoard->size()));
      return ARect.isValid();
    }
    case gkHex:
      if (!board || k.A < 0 || k.B < 0) return false;
      ARect = Square(centre({k.A, k.B}), g);
      return true;
    default:
      return false;
  }
}

std::vector<THexCoord> TFormMain::GuideHexes(std::string_view AList) const {
  return kel::GuideHexes(FBattle.FState, FBattle.FSelected, FBattle.FPlannedPath, AList);
}

void TFormMain::GuideFocus(const std::string& AKey) {
  if (!FGuide || !FGuide->Active()) return;
  const std::string set = FGuide->SetKey();
  if ((set != "battle" && set != "ships") || !Shown(FBoard)) return;
  const std::string frame = FGuide->StepFrame();
  if (set == "ships") {
    // The ship the step talks about shows its reach and threat.
    FBattle.FGuideShowUnit = GuideFrameShow(frame);
    FBoard->update();
  }
  FBoard->LayoutCamera(FBoard->size());

  // The route already bends through the hex the player is asked to drag.
  const std::string_view proper = std::string_view(AKey).substr(0, AKey.find('@'));
  const TGuideKey k = ReadGuideKey(proper);
  std::vector<THexCoord>& route = FBattle.FPlannedPath;
  if (k.Kind == gkDrag && k.A >= 0 && k.B >= 0 && FBattle.HasSelection() && route.size() >= 2) {
    const THexCoord via{k.A, k.B};
    if (std::find(route.begin() + 1, route.end() - 1, via) == route.end() - 1) {
      std::vector<THexCoord> bent = PathViaWaypoint(FBattle, via);
      if (bent.size() > 1) {
        route = std::move(bent);
        FBattle.FPlannedEndFacing = HexDirectionTo(route[route.size() - 2], route.back());
        RefreshBattleBars();
        Repaint();
      }
    }
  }

  if (!frame.empty()) {
    const std::vector<THexCoord> hexes = GuideHexes(frame);
    if (hexes.empty()) return;
    const int level = GuideFrameZoom(frame);
    if (level >= 1) {
      const TBoardCamera& cam = FBoard->Camera();
      FBoard->ZoomToHex(hexes.front(),
                        ZoomLevelToScale(level, cam.MinBoardScale(), cam.MaxBoardScale()), true);
    } else {
      // A control in the top bar keeps the panel at the bottom.
      const bool topBar = k.Kind == gkCtl && k.Name != "endturn" && k.Name != "nextship";
      FitHexes(hexes, !topBar);
    }
    return;
  }

  if (Starts(AKey, "plan")) {
    FitHexes(GuideHexes("plan"));
    return;
  }
  if (Starts(AKey, "ships:all")) {
    FitHexes(GuideHexes("ships:all"));
    return;
  }
  if (k.Kind == gkArea) {
    FitHexes(GuideHexes(proper));
    return;
  }
  THexCoord hex{-1, -1};
  if (k.Kind == gkShip && LiveShip(FBattle.FState, k.A))
    hex = FBattle.FState.Units[static_cast<size_t>(k.A)].Pos;
  else if ((k.Kind == gkHex || k.Kind == gkDrag) && k.A >= 0 && k.B >= 0)
    hex = {k.A, k.B};
  if (hex.Q < 0) return;
  const QPointF c = Pt(FBoard->Camera().HexToScreen(hex)) + Offset(FBoard, FGuide);
  const double e = std::max(190.0, FGuide->BottomPanelTop() - 70);
  if (c.y() >= kBandTop && c.y() <= e && c.x() >= 40 && c.x() <= FGuide->width() - 40) return;
  PanToHex(hex, (kBandTop + e) / 2);
}

void TFormMain::FitHexes(const std::vector<THexCoord>& AHexes, bool ATopPanel) {
  if (AHexes.empty() || !FGuide || !FBoard || FBoard->width() <= 0 || FBoard->height() <= 0) return;
  FBoard->LayoutCamera(FBoard->size());
  TBoardCamera& cam = FBoard->Camera();
  const double g = cam.Radius();
  const QPointF off = Offset(FBoard, FGuide);

  QPointF lo(1e9, 1e9), hi(-1e9, -1e9);
  for (const THexCoord& h : AHexes) {
    const QPointF p = Pt(cam.HexToScreen(h));
    lo = {std::min(lo.x(), p.x()), std::min(lo.y(), p.y())};
    hi = {std::max(hi.x(), p.x()), std::max(hi.y(), p.y())};
  }
  const double pad = 3 * g;
  const double bw = hi.x() - lo.x() + pad, bh = hi.y() - lo.y() + pad;
  const double bottomTop = FGuide->BottomPanelTop();
  double top = kBandTop, f = std::max(230.0, bottomTop - 70);
  // A phone leaves little board above a bottom panel; below a top panel there is more, and
  // the panel goes to the top once the hexes reach down into its bottom place.
  // Its lower end keeps clear of the report card at the board's foot.
  const double below0 = GuideTopPanelY(FGuide->width()) + FGuide->PanelHeight() + 12,
               below1 =
                   std::min(bottomTop + FGuide->PanelHeight() - 8, off.y() + FBoard->height() - 40);
  if (ATopPanel && f - top < 200 && below1 - below0 > f - top) {
    top = below0;
    f = below1;
  }
  double h = bh > f - top ? (f - top) / bh : 1.0;
  // Hexes smaller than a fingertip (a phone after a wide frame) are brought closer, as far
  // as the band allows: the lesson asks for clicks and a drag on them.
  if (h >= 1 && g < kTouchRadius) h = std::min((f - top) / bh, kTouchRadius / g);
  if (bw * h > FBoard->width()) h = FBoard->width() / bw;

  if (h >= 0.999 && h <= 1.001) {
    const QRectF box = QRectF(lo, hi).adjusted(-g, -g, g, g).translated(off);
    if (box.top() >= top && box.bottom() <= f && box.left() >= 0 && box.right() <= FGuide->width())
      return;
  }
  // At the least scale the board fills the view and cannot move; a hair above it, it may pan
  // past its edge, so the hexes can still be centred in the band.
  const double scale = std::clamp(cam.Scale() * h, 1.01 * cam.MinBoardScale(),
                                  static_cast<double>(cam.MaxBoardScale()));
  const QPointF mid = (lo + hi) / 2;
  const QPointF cell = (mid - QPointF(cam.PanX(), cam.PanY())) / cam.Scale();
  const QPointF want = QPointF(FGuide->width() / 2.0, (top + f) / 2) - off;
  const TBoardCamera to = Clamped(cam, scale, want - cell * scale);
  cam.ZoomAnimAbout({static_cast<float>(mid.x()), static_cast<float>(mid.y())}, to.Scale(),
                    to.PanX(), to.PanY());
  FBoard->ZoomTimer().start();
}

void TFormMain::PanToHex(const THexCoord& AHex, double AY) {
  if (!FGuide || !FBoard || FBoard->width() <= 0) return;
  FBoard->LayoutCamera(FBoard->size());
  const TBoardCamera& cam = FBoard->Camera();
  const double scale = cam.Scale();
  const QPointF cell = (Pt(cam.HexToScreen(AHex)) - QPointF(cam.PanX(), cam.PanY())) / scale;
  const QPointF want = QPointF(FGuide->width() / 2.0, AY) - Offset(FBoard, FGuide);
  const TBoardCamera to = Clamped(cam, scale, want - cell * scale);
  FBoard->ZoomAnimTo(to.Scale(), to.PanX(), to.PanY());
}

}  // namespace kel

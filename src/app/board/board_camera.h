// The board's camera: hex size, origin, zoom and pan, the ten zoom levels, the animated
// zoom and the hex <-> screen mapping. Plain arithmetic in device-independent points, so
// the board view, the input and the tests share one set of rules.
#pragma once

#include "rules/hex.h"

namespace kel {

struct TPt {
  float X = 0;
  float Y = 0;
  friend bool operator==(const TPt&, const TPt&) = default;
};

// Room kept at the view's top and bottom (the cards' headers).
struct TViewInsets {
  float Top = 0;
  float Bottom = 0;
};

inline constexpr int ZoomLevelCount = 10;
// Frames of an animated zoom (16 ms each).
inline constexpr int ZoomFrames = 15;
// The narrowest hex (points across) the start view shows: a finger's touch.
inline constexpr float MinTouchHex = 40.0f;

// Level 1 is the closest view (AMax), level 10 the whole board (AMin), geometric between.
float ZoomLevelToScale(int ALevel, float AMin, float AMax);
int ScaleToZoomLevel(float AScale, float AMin, float AMax);

class TBoardCamera {
 public:
  // Fitted to the view at the start of every paint: S from the width, origin, ClampPan.
  void Layout(float AWidth, float AHeight);
  // The map's own columns and rows from hex (0, 0) (0 or less: the whole board): the
  // camera fits and pans over them, not over the rock that fills the rest of the board.
  void SetPlayArea(int AWidth, int AHeight);
  int PlayWidth() const { return FPlayW; }
  int PlayHeight() const { return FPlayH; }
  bool InPlay(const THexCoord& AHex) const {
    return AHex.Q >= 0 && AHex.R >= 0 && AHex.Q < FPlayW && AHex.R < FPlayH;
  }

  float ViewW() const { return FViewW; }
  float ViewH() const { return FViewH; }
  float HexSize() const { return FHexSize; }
  // The zoom factor; an unusable value (<= 0.01) reads as 1.
  float Scale() const { return FBoardScale > 0.01f ? FBoardScale : 1.0f; }
  // Drawing radius of a hex: S x scale.
  float Radius() const { return FHexSize * Scale(); }
  float PanX() const { return FPanX; }
  float PanY() const { return FPanY; }
  void SetCamera(float AScale, float APanX, float APanY);
  void SetPan(float APanX, float APanY);

  // The start view of a battle: the board's full height in view (never closer than the
  // closest zoom, never hexes narrower than MinTouchHex), centred where the board is
  // smaller than the view, else on AFocus (a point in HexCenter's units, such as the middle
  // of the player's fleet) in the band the insets (folded cards) leave free.
  void FitBoard(TPt AFocus, TViewInsets AInsets = {});

  float MinBoardScale() const;
  float MaxBoardScale() const;
  // Scale into [Min, Max], pan so the board stays in (or, when smaller, within) the view.
  void ClampPan();

  TPt HexToScreen(const THexCoord& AHex) const;
  // A point in HexCenter's units (hex size 1, hex (0, 0) at the origin) on the screen.
  TPt BoardToScreen(TPt AUnits) const;
  // Always a hex of the play area, also for points in the margin.
  THexCoord ScreenToHex(TPt APoint) const;

  // The camera was last moved by the program (an animated zoom), not by the player.
  bool AutoZoomed() const { return FAutoZoomed; }
  void SetAutoZoomed(bool AValue) { FAutoZoomed = AValue; }

  // Starts an animated zoom that keeps the hex where it is on screen, or brings it to the
  // middle (ACentre). False (nothing started) without a view size, with a scale <= 0.01
  // or for a hex off the board.
  bool ZoomToHex(const THexCoord& AHex, float AScale, bool ACentre);
  // Animated zoom to a given camera, moving the board point under the view's centre.
  void ZoomAnimTo(float AScale, float APanX, float APanY);
  // The same, moving the board point under AAnchor (a view point) instead.
  void ZoomAnimAbout(TPt AAnchor, float AScale, float APanX, float APanY);
  bool Zooming() const { return FZooming; }
  // One 16 ms frame; false once the animation has ended (it ends exactly on its target).
  bool ZoomTick();
  void StopZoom() { FZooming = false; }

  // Scale x 1.15 for a positive step, / 1.15 otherwise, about the view's centre. False
  // when the scale did not change (at a limit).
  bool WheelZoom(int ASteps);
  // A pinch step: the board point under APrev moves to ANow; the scale times ARatio.
  void PinchZoom(TPt APrev, TPt ANow, float ARatio);
  // Pans by k x the distance of the point from the central box (25 %..75 % of the view).
  // Returns the applied delta.
  TPt FollowPan(TPt APoint, float AK);

  // The shot zoom (0 not decided, 1 zooming in, 2 shot running, 3 zooming back).
  int ShotZoomState() const { return FShotZoom; }
  void ShotZoom(const THexCoord& ASource, const THexCoord& ATarget);
  // After the shot: back to the saved camera unless the player moved it meanwhile.
  void ShotZoomBack();
  // A new shot: nothing decided, nothing saved.
  void ResetShotZoom() {
    FShotZoom = 0;
    FShotSaved = false;
  }
  // The zoom in is done (or was not needed): the shot runs.
  void SetShotZoomState(int AState) { FShotZoom = AState; }

 private:
  int FPlayW = BoardSize;
  int FPlayH = BoardSize;
  float FHexSize = 0;
  float FOriginX = 0;
  float FOriginY = 0;
  float FBoardScale = 1.0f;
  float FPanX = 0;
  float FPanY = 0;
  float FViewW = 0;
  float FViewH = 0;
  bool FAutoZoomed = false;

  bool FZooming = false;
  int FZoomT = 0;
  float FZoomFromScale = 1;
  float FZoomToScale = 1;
  TPt FZoomCell;
  TPt FZoomFromScr;
  TPt FZoomToScr;
  TPt FZoomToPan;

  int FShotZoom = 0;
  bool FShotSaved = false;
  float FShotSaveScale = 1;
  TPt FShotSavePan;

  void StartZoom(float AToScale, TPt AToPan);
  // The play area's height in S at scale 1 (its rows of 1.5 S plus the margins).
  float AreaHeightInS() const;
};

}  // namespace kel

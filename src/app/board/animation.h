// Playing one action on the board before it is applied: the acting ship sails its route
// hex by hex and turns, the shot plays (muzzle flash, smoke, flying balls or a fire-keg,
// the impact), the camera may zoom in on the shot and back, a short pause follows and the
// completion runs. This header holds the animator's record and the pure arithmetic of it
// (speeds, durations, the shot's picture list per frame), without Qt, so tests can read
// them as tables. The window drives it (TFormMain::StartAnimation / AnimTick).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/board/board_camera.h"
#include "records/ship_look.h"
#include "rules/hex.h"
#include "rules/types.h"

namespace kel {

// The animation timer's period.
inline constexpr int AnimTickMs = 20;
// Progress units of one hex of sailing.
inline constexpr float AnimUnitsPerHex = 5.0f;
// Frames of a shot: a sinking shot plays longer.
inline constexpr int ShotFramesPlain = 28;
inline constexpr int ShotFramesKill = 38;
// Frames of the flight: muzzle flash to 6, smoke to 16, the impact after.
inline constexpr int ShotFlightEnd = 16;

// Milliseconds per hex of sailing for a speed 0..3 (clamped): 110, 190, 110, 40. Speed 0
// does not sail (ships jump); its rate still plays the shot effects.
int AnimMsPerHex(int ASpeed);
// Progress units per tick: 100 / ms per hex (a hex is 5 units, a tick 20 ms).
float AnimRate(int ASpeed);
// Ticks that AFrames frames (shot or pause) last at the rate: frames / rate rounded up.
int AnimTicksFor(float AFrames, float ARate);

// The animator's state, held by the window. Reset as a whole when an animation starts.
struct TAnimState {
  std::vector<THexCoord> Path;  // route being sailed (2+ hexes), else empty
  int Seg = 0;                  // segment of Path being sailed
  float SubF = 0;               // progress inside it, 0..5
  float Rate = 5;               // progress units per tick
  Byte FinalFacing = 0;
  THexCoord ShotHex{-1, -1};  // hex the shot hits, (-1, -1) none
  float ShotAlpha = 0;        // 1 while the shot's effects run
  float ShotF = 0;            // shot frames still to play
  int ShotFrame = 0;          // the same rounded up
  THexCoord ShotFrom{-1, -1};
  bool ShotKill = false;
  int ShotTotal = 0;  // 38 for a sinking shot, 28 otherwise, 0 without a shot
  bool ShotBarrel = false;
  float PauseF = 0;
  std::function<void()> OnDone;
  unsigned Gen = 0;  // battle generation the animation belongs to
  int Ticks = 0;     // ticks run so far (tests, measurements)
};

// One thing to draw for a shot, in screen points.
enum TFxKind : Byte {
  fxPicture,  // effect picture Pic in a square of side Size centred on A, turned by Angle
  fxEllipse,  // ellipse centred on A with half-axes B.X, B.Y in Color at Opacity
  fxLine,     // line from A to B in Color, Width wide
};
enum TFxPic : Byte { fpSmoke, fpMuzzle, fpExplosion, fpHit };

struct TFxCmd {
  TFxKind Kind = fxPicture;
  TFxPic Pic = fpSmoke;
  TPt A;
  TPt B;
  float Size = 0;
  float Angle = 0;
  float Opacity = 1;
  TColor Color = 0;
  float Width = 0;
};

// Room for the busiest frame: smoke, flash, four balls and a highlight; or the seven
// explosions of a fire-keg.
struct TFxList {
  std::array<TFxCmd, 8> Items;
  int Count = 0;
  void Add(const TFxCmd& ACmd) {
    if (Count < static_cast<int>(Items.size())) Items[static_cast<size_t>(Count++)] = ACmd;
  }
};

// What a shot frame needs: the frames in all (T) and still to play, the kind of shot, the
// screen centres of the source S, the target P and its six neighbours (HexNeighbours
// order), and the hex drawing radius.
struct TShotFxInput {
  int Total = 0;
  int FramesLeft = 0;
  bool Barrel = false;
  bool Kill = false;
  TPt From;
  TPt To;
  std::array<TPt, 6> Around;
  float R = 0;
};

// The pictures, balls and lines of one shot frame, in drawing order.
TFxList ShotFxCommands(const TShotFxInput& AIn);

// The log's words on a salvo: the target's name (or "Hex [q,r]"), the hit by its fire
// zone ("Přímý zásah Z3", or "Salva" without a ship there) and the expected damage.
struct TShotLogText {
  std::string Target;
  std::string Hit;
  int Damage = 0;
};
TShotLogText ShotLogText(const TSimState& AState, const TGameAction& AAction);
// The fire-kegs' damage as the log shows it: Damage x Skill / 100, rounded.
int KegDamageShown(const TUnit& AShip);

// The picture name of an effect ("FX_SMOKE", ...).
const char* FxPicName(TFxPic APic);

}  // namespace kel

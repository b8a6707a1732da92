// The shot's effects frame by frame: smoke and the muzzle flash at the firing ship, the
// balls (or the fire-keg) in flight, then the impact on the target. The geometry is a pure
// list of draw commands; the window paints it over the board without allocating.
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/board/animation.h"
#include "app/board/assets.h"
#include "app/board/board_view.h"
#include "app/shell/main_window.h"

namespace kel {

namespace {

constexpr float kPi = 3.14159265f;

// The point ADist along ADir from AFrom; ADir is a unit vector here, so ADist is in pixels.
TPt Along(TPt AFrom, TPt ADir, float ADist) {
  return {AFrom.X + ADir.X * ADist, AFrom.Y + ADir.Y * ADist};
}

// Screen y grows downward, so lifting a point subtracts from Y.
TPt Raised(TPt AP, float AUp) {
  return {AP.X, AP.Y - AUp};
}

TFxCmd Picture(TFxPic APic, TPt ACentre, float ASize, float AAngle, float AOpacity) {
  TFxCmd c;
  c.Kind = fxPicture;
  c.Pic = APic;
  c.A = ACentre;
  c.Size = ASize;
  c.Angle = AAngle;
  c.Opacity = AOpacity;
  return c;
}

TFxCmd Ellipse(TPt ACentre, float ARx, float ARy, TColor AColor, float AOpacity = 1) {
  TFxCmd c;
  c.Kind = fxEllipse;
  c.A = ACentre;
  c.B = {ARx, ARy};
  c.Color = AColor;
  c.Opacity = AOpacity;
  return c;
}

TFxCmd Line(TPt AFrom, TPt ATo, TColor AColor, float AWidth) {
  TFxCmd c;
  c.Kind = fxLine;
  c.A = AFrom;
  c.B = ATo;
  c.Color = AColor;
  c.Width = AWidth;
  return c;
}

QColor Col(TColor c) {
  return QColor::fromRgba(c);
}

}  // namespace

// Unknown values fall back to the smoke picture.
const char* FxPicName(TFxPic APic) {
  switch (APic) {
    case fpSmoke:
      return "FX_SMOKE";
    case fpMuzzle:
      return "FX_MUZZLE";
    case fpExplosion:
      return "FX_EXPLOSION";
    case fpHit:
      return "FX_HIT";
  }
  return "FX_SMOKE";
}

// The timeline runs on frames played (t = Total - FramesLeft): smoke for t 0..16, the muzzle flash
// for 0..6, the projectile for 7..16, and the impact from 17 to Total. For example, with Total 30
// and FramesLeft 25, t is 5: the smoke is at f = 5/16 and the flash at k = 0.5 * 5 / 6, about
// 0.42.
TFxList ShotFxCommands(const TShotFxInput& AIn) {
  TFxList out;
  const float T = static_cast<float>(AIn.Total);
  if (AIn.Total <= 0) return out;
  const float t = T - static_cast<float>(AIn.FramesLeft);  // frames played
  const float r = AIn.R;
  const TPt S = AIn.From, P = AIn.To;
  const TPt d{P.X - S.X, P.Y - S.Y};
  // b is at least 1, so when From and To are the same point u stays finite, and alpha comes from
  // atan2(0, 0).
  const float b = std::max(1.0f, std::hypot(d.X, d.Y));
  const TPt u{d.X / b, d.Y / b};
  const float alpha = std::atan2(u.Y, u.X) * 180.0f / kPi;

  // The smoke rises by up to 0.3 r and grows from r to 2.4 r while its opacity falls from 0.85 to
  // 0.
  if (t <= 16) {
    const float f = t / 16;
    out.Add(Picture(fpSmoke, Raised(Along(S, u, 0.9f * r), 0.3f * r * f), r * (1 + 1.4f * f), 0,
                    0.85f * (1 - f)));
  }
  if (t <= 6) {
    // k goes from 0 to 0.5, so the flash grows from 1.7 r to 2.2 r and fades from 1 to 0.5. Its
    // centre moves out with its size, so the near edge stays at the muzzle.
    const float k = 0.5f * t / 6;
    const float s = r * (1.7f + k);
    out.Add(Picture(fpMuzzle, Along(S, u, 0.55f * r + 0.34f * s), s, alpha, 1 - k));
  }
  if (t > 6 && t <= 16) {
    // g is flight progress: at t 11, g is 0.5, which is mid-flight.
    const float g = (t - 6) / 10;
    if (AIn.Barrel) {
      // The keg flies on a higher arc than balls (0.35 b against 0.18 b), highest at g 0.5: over
      // 200 px it rises 70 px.
      const TPt c = Raised({S.X + d.X * g, S.Y + d.Y * g}, 0.35f * b * std::sin(kPi * g));
      const float l = 0.22f * r;
      out.Add(Ellipse(c, l, 0.8f * l, 0xFF7C4A1E));
      for (const float side : {-0.5f, 0.5f})
        out.Add(Line({c.X + side * l, c.Y - 0.7f * l}, {c.X + side * l, c.Y + 0.7f * l}, 0xFF3B2410,
                     1.5f));
      out.Add(Ellipse({c.X, c.Y - l}, 0.25f * l, 0.25f * l, 0xFFFFD166));
    } else {
      // Four balls, drawn from the oldest (n 3) to the lead (n 0) so the lead is on top. Each lags
      // 0.07 behind the next, is 18% smaller and 25% fainter. Trail balls with h < 0 have not left
      // yet and are skipped.
      for (int n = 3; n >= 0; --n) {
        const float h = g - 0.07f * static_cast<float>(n);
        if (h < 0) continue;
        const TPt c = Raised({S.X + d.X * h, S.Y + d.Y * h}, 0.18f * b * std::sin(kPi * h));
        const float m = 0.14f * r * (1 - 0.18f * static_cast<float>(n));
        out.Add(Ellipse(c, m, m, 0xFF111827, 1 - 0.25f * static_cast<float>(n)));
        // The highlight spans (x - 0.55 m, y - 0.55 m) .. (x - 0.05 m, y - 0.05 m).
        if (n == 0)
          out.Add(
              Ellipse({c.X - 0.3f * m, c.Y - 0.3f * m}, 0.25f * m, 0.25f * m, 0xFFCBD5E1, 0.8f));
      }
    }
  }
  if (t > 16) {
    // Impact progress from 0 to 1 over the frames after 16; when Total is 16 or less there is no
    // span, so g is 1.
    const float g = T > 16 ? (t - 16) / (T - 16) : 1.0f;
    if (AIn.Barrel) {
      out.Add(Picture(fpExplosion, P, r * (1.4f + 1.6f * g), 40 * g, 1 - 0.6f * g * g));
      // The flames around the hex fade in over the first third (3 g) and then fade to 0.5. At g
      // 0.2 the opacity is 0.9 * 0.6 = 0.54.
      const float o = (1 - 0.5f * g) * std::min(1.0f, 3 * g);
      // One flame on each of the six neighbours, turned 60 degrees apart and turning further as g
      // grows.
      for (int k = 0; k < 6; ++k)
        out.Add(Picture(fpExplosion, AIn.Around[static_cast<size_t>(k)], r * (0.6f + 0.8f * g),
                        60.0f * static_cast<float>(k) + 30 * g, o));
    } else if (AIn.Kill) {
      out.Add(Picture(fpSmoke, Raised(P, 0.6f * r * g), r * (1.4f + 2 * g), 0, 0.8f * g));
      out.Add(Picture(fpExplosion, P, r * (1.4f + 1.8f * g), 40 * g, 1 - 0.7f * g * g));
    } else {
      // A plain hit faces along the shot and fades out linearly.
      out.Add(Picture(fpHit, P, r * (1.1f + g), alpha, 1 - g));
    }
  }
  return out;
}

void DrawFx(QPainter& ACanvas, const QString& ARes, QPointF APoint, double ASize, double AAngle,
            double AOpacity) {
  // Nearly invisible effects are not drawn at all.
  if (AOpacity <= 0.01) return;
  const double o = std::min(1.0, AOpacity);
  if (TKelAssetManager::HasResource(ARes)) {
    TKelAssetManager::DrawFxFmx(ACanvas, ARes, APoint, ASize, AAngle, o);
    return;
  }
  // A missing picture still shows where the effect is.
  ACanvas.save();
  ACanvas.setOpacity(ACanvas.opacity() * o);
  ACanvas.setPen(Qt::NoPen);
  ACanvas.setBrush(Col(0xFFFF8A00));
  ACanvas.drawEllipse(APoint, 0.3 * ASize, 0.3 * ASize);
  ACanvas.restore();
}

void PaintShotFx(QPainter& ACanvas, const TAnimState& a, const TBoardCamera& cam, double r) {
  // Nothing is drawn when there is no shot hex, no frames, or the shot has faded.
  if (a.ShotHex.Q < 0 || a.ShotHex.R < 0 || a.ShotTotal <= 0 || a.ShotAlpha <= 0.05f) return;
  TShotFxInput in;
  in.Total = a.ShotTotal;
  in.FramesLeft = a.ShotFrame;
  in.Barrel = a.ShotBarrel;
  in.Kill = a.ShotKill;
  in.From = cam.HexToScreen(a.ShotFrom);
  in.To = cam.HexToScreen(a.ShotHex);
  const std::array<THexCoord, 6> around = HexNeighbours(a.ShotHex);
  for (size_t k = 0; k < 6; ++k) in.Around[k] = cam.HexToScreen(around[k]);
  in.R = static_cast<float>(r);
  // The picture names are built once; a frame allocates nothing.
  static const std::array<QString, 4> kNames = {
      QString::fromLatin1(FxPicName(fpSmoke)), QString::fromLatin1(FxPicName(fpMuzzle)),
      QString::fromLatin1(FxPicName(fpExplosion)), QString::fromLatin1(FxPicName(fpHit))};
  const TFxList list = ShotFxCommands(in);
  // Commands are painted in list order, so later ones (the lead ball, its highlight) cover earlier
  // ones.
  for (int i = 0; i < list.Count; ++i) {
    const TFxCmd& c = list.Items[static_cast<size_t>(i)];
    const QPointF pa(c.A.X, c.A.Y);
    switch (c.Kind) {
      case fxPicture:
        DrawFx(ACanvas, kNames[c.Pic], pa, c.Size, c.Angle, c.Opacity);
        break;
      case fxEllipse:
        if (c.Opacity <= 0.01f) break;
        ACanvas.save();
        ACanvas.setOpacity(ACanvas.opacity() * std::min(1.0f, c.Opacity));
        ACanvas.setPen(Qt::NoPen);
        ACanvas.setBrush(Col(c.Color));
        ACanvas.drawEllipse(pa, c.B.X, c.B.Y);
        ACanvas.restore();
        break;
      case fxLine:
        ACanvas.setPen(QPen(Col(c.Color), c.Width));
        ACanvas.drawLine(pa, QPointF(c.B.X, c.B.Y));
        break;
    }
  }
}

// Draws the window's current shot state through the board's camera.
void TFormMain::DrawShotFx(QPainter& ACanvas, double r) {
  PaintShotFx(ACanvas, FAnim, FBoard->Camera(), r);
}

}  // namespace kel

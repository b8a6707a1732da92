/*
 * Paints a pressable tile: a rounded card with an outline, a square picture centred in the space
 * above an optional caption, the caption shrunk and then elided to fit, and an optional red badge.
 * Each setter stores its value and asks for a repaint. paintEvent reads all this state together
 * with whether the button is held, which is why the constructor repaints on press and release. The
 * pressed look is either a white 3-wide outline or dimming, chosen by FLightOnPress.
 */
#include "app/screens/pic_tile.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/board/assets.h"
#include "app/shell/widgets.h"

namespace kel {

TPicTile::TPicTile(QWidget* AParent) : QAbstractButton(AParent) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  // Held-down looks follow the pointer: repaint on press, release and leaving.
  connect(this, &QAbstractButton::pressed, this, [this] { update(); });
  connect(this, &QAbstractButton::released, this, [this] { update(); });
}

void TPicTile::SetPicture(const QString& AResName) {
  FPicture = AResName;
  update();
}

void TPicTile::SetCaption(const QString& ACaption) {
  FCaption = ACaption;
  setAccessibleName(ACaption);
  update();
}

void TPicTile::SetCaptionFont(int ASize, int AHeight) {
  FCaptionSize = ASize;
  FCaptionH = AHeight;
  update();
}

void TPicTile::SetOutline(TColor AColor, double AWidth) {
  FOutline = AColor;
  FOutlineW = AWidth;
  update();
}

void TPicTile::SetTileOpacity(double AOpacity) {
  FOpacity = AOpacity;
  update();
}

void TPicTile::SetBadge(const QString& AText) {
  FBadge = AText;
  update();
}

void TPicTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setRenderHint(QPainter::TextAntialiasing);
  const bool held = isDown();
  double opacity = FOpacity;
  // Dimming multiplies the tile's own opacity, so a 0.4 tile held down paints at 0.24.
  if (held && !FLightOnPress) opacity *= 0.6;
  p.setOpacity(opacity);
  TColor outline = FOutline;
  double ow = FOutlineW;
  if (held && FLightOnPress) {
    outline = 0xFFFFFFFF;
    ow = 3;
  }
  // The card is inset by half the pen width so the whole stroke stays inside the widget.
  const QRectF r = QRectF(rect()).adjusted(ow / 2, ow / 2, -ow / 2, -ow / 2);
  p.setPen(QPen(Col(outline), ow));
  p.setBrush(Col(0xFF13233A));
  p.drawRoundedRect(r, 12, 12);

  QRectF pic = QRectF(rect()).adjusted(FPad, FPad, -FPad, -FPadBottom);
  // The caption band is taken from the bottom of the picture area, so a captioned picture is
  // smaller than an uncaptioned one.
  if (!FCaption.isEmpty()) pic.setBottom(pic.bottom() - FCaptionH);
  const double side = std::min(pic.width(), pic.height());
  // A side below 1 pixel skips loading altogether.
  if (!FPicture.isEmpty() && side >= 1) {
    const double dpr = DeviceScale(p);
    // The bitmap is requested at device pixels and then tagged with the ratio. On a 2× screen a
    // 100-pixel side asks for 200 pixels and still draws 100 logical pixels wide.
    QImage img = TKelAssetManager::GetBitmap(FPicture, static_cast<int>(std::lround(side * dpr)));
    if (!img.isNull()) {
      img.setDevicePixelRatio(dpr);
      p.drawImage(QRectF(pic.center().x() - side / 2, pic.center().y() - side / 2, side, side),
                  img);
    }
  }
  if (!FCaption.isEmpty()) {
    const QRectF cap(FPad, pic.bottom(), width() - 2 * FPad, FCaptionH);
    // A long caption on a small tile shrinks a little before it is cut.
    int size = FCaptionSize;
    // The font drops one point at a time, down to 9 at most; below that, eliding with "…" cuts the
    // text instead.
    while (size > 9 &&
           QFontMetrics(SizedFont(size, true)).horizontalAdvance(FCaption) > cap.width())
      --size;
    p.setFont(SizedFont(size, true));
    p.setPen(Qt::white);
    const QString shown =
        QFontMetrics(p.font()).elidedText(FCaption, Qt::ElideRight, static_cast<int>(cap.width()));
    p.drawText(cap, Qt::AlignCenter, shown);
  }
  if (!FBadge.isEmpty()) {
    // The badge is a fixed 52×26 pill, 4 pixels in from the top-right corner.
    const QRectF pill(width() - 52 - 4, 4, 52, 26);
    // The badge ignores the tile opacity and the press dimming, so it always paints fully opaque.
    p.setOpacity(1);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Col(0xFFDC2626));
    p.drawRoundedRect(pill, 13, 13);
    p.setFont(SizedFont(13, true));
    p.setPen(Qt::white);
    p.drawText(pill, Qt::AlignCenter, FBadge);
  }
}

}  // namespace kel

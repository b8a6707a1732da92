/*
 * Implements the small painted controls the screens share, plus a helper that draws a named bitmap
 * sharp at the painter's device scale. Each widget keeps its look in plain fields; setters change
 * a field and call update(), and paintEvent redraws only from those fields. Every TFlatButton
 * routes its click through one process-wide hook, so whatever is stored there runs for the clicks
 * of all flat buttons.
 */
#include "app/shell/widgets.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "app/board/assets.h"

namespace kel {

namespace {

// Asks the asset manager for a bitmap of side × device-pixel-ratio physical pixels, then tags the
// image with that ratio so drawImage maps it back onto side logical points without rescaling.
// Example: a 40×60 box on a 2× screen gives side 40, an 80-pixel bitmap, drawn in a 40×40 square
// whose top is 10 points below the box's top.
void DrawPicture(QPainter& p, const QString& AName, const QRectF& ABox) {
  const double side = std::min(ABox.width(), ABox.height());
  // A box under one point across would ask for a zero-pixel bitmap, so nothing is drawn.
  if (side < 1) return;
  const double dpr = DeviceScale(p);
  QImage img = TKelAssetManager::GetBitmap(AName, static_cast<int>(std::lround(side * dpr)));
  // When GetBitmap yields a null image nothing is drawn.
  if (img.isNull()) return;
  img.setDevicePixelRatio(dpr);
  const QRectF r(ABox.center().x() - side / 2, ABox.center().y() - side / 2, side, side);
  p.drawImage(r, img);
}

}  // namespace

// The parent owns the returned label. The Ignored horizontal policy lets a layout squeeze it below
// its text width, with word wrap taking the extra height instead. The colour goes through a style
// sheet as #RRGGBB, so any alpha in AColor is dropped.
QLabel* WrapLabel(QWidget* AParent, double ASize, bool ABold, TColor AColor, bool AClickThrough) {
  auto* l = new QLabel(AParent);
  l->setFont(SizedFont(ASize, ABold));
  l->setStyleSheet(
      QStringLiteral("color: %1; background: transparent;").arg(Col(AColor).name(QColor::HexRgb)));
  l->setWordWrap(true);
  if (AClickThrough) l->setAttribute(Qt::WA_TransparentForMouseEvents);
  l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return l;
}

void TCardPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Col(FOutline), 1));
  p.setBrush(Col(0xFF13233A));
  // Inset by half a pixel so the 1-pixel outline lands fully inside the widget instead of being
  // half clipped at its edges.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

QFont SizedFont(double ASize, bool ABold, const QFont& ABase) {
  QFont f = ABase;
  // Rounds to whole pixels and never goes below 1: 0.3 gives 1 and 13.6 gives 14. This sets a
  // pixel size, not a point size.
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(ASize))));
  f.setBold(ABold);
  return f;
}

TPictureBox::TPictureBox(QWidget* AParent) : QWidget(AParent) {
  setAttribute(Qt::WA_TranslucentBackground);
}

void TPictureBox::SetPicture(const QString& AResName) {
  FResName = AResName;
  update();
}

void TPictureBox::ClearPicture() {
  FResName.clear();
  update();
}

void TPictureBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF box = rect();
  // The circle uses the shorter side and is centred, the same square DrawPicture fills. The clip
  // is set before the fill, so the background is cut to the circle too.
  if (FRound) {
    const double side = std::min(box.width(), box.height());
    QPainterPath clip;
    clip.addEllipse(QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side));
    p.setClipPath(clip);
  }
  // A background of 0 means none; 0 is fully transparent anyway.
  if (FBack) p.fillRect(box, Col(FBack));
  if (!FResName.isEmpty()) DrawPicture(p, FResName, box);
}

TElidedLabel::TElidedLabel(QWidget* AParent) : QWidget(AParent) {
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void TElidedLabel::SetText(const QString& AText) {
  FText = AText;
  update();
}

void TElidedLabel::SetColor(TColor AColor) {
  FColor = AColor;
  update();
}

// The preferred width is the whole text, while minimumSizeHint allows zero width; paintEvent then
// elides whatever does not fit.
QSize TElidedLabel::sizeHint() const {
  const QFontMetrics fm(font());
  return QSize(fm.horizontalAdvance(FText), fm.height());
}

QSize TElidedLabel::minimumSizeHint() const {
  return QSize(0, QFontMetrics(font()).height());
}

void TElidedLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(Col(FColor));
  // elidedText shortens to the current width and appends an ellipsis only when the text is too
  // long.
  const QString shown = fontMetrics().elidedText(FText, Qt::ElideRight, width());
  p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

TFlatButton::TFlatButton(const QString& ACaption, QWidget* AParent) : QAbstractButton(AParent) {
  setText(ACaption);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  SetFontSize(14, true);
  // The lambda reads the hook at click time, so a hook set after the button was built still runs.
  connect(this, &QAbstractButton::clicked, this, [] {
    if (ClickSound()) ClickSound()();
  });
}

std::function<void()>& TFlatButton::ClickSound() {
  // A function-local static, so there is one hook for every TFlatButton, created on the first
  // call.
  static std::function<void()> hook;
  return hook;
}

QSize TFlatButton::minimumSizeHint() const {
  // Captions wrap or are cut: a long one must not widen a narrow (phone) window.
  return QSize(36, 30);
}

void TFlatButton::SetColors(TColor AFill, TColor ABorder, TColor AText) {
  FFill = AFill;
  FBorder = ABorder;
  FText = AText;
  update();
}

void TFlatButton::SetFontSize(double APoints, bool ABold) {
  setFont(SizedFont(APoints, ABold, font()));
  update();
}

QSize TFlatButton::sizeHint() const {
  const QFontMetrics fm(font());
  // The caption width plus 24 points of padding; the height is at least 36. Example: a font height
  // of 17 gives max(36, 33) = 36.
  return QSize(fm.horizontalAdvance(text()) + 24, std::max(36, fm.height() + 16));
}

void TFlatButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  // Pressed (and held over the button): dimmed.
  p.setOpacity(isDown() ? 0.6 : (isEnabled() ? 1.0 : 0.45));
  // With no border colour the width is 0. Otherwise the rectangle is inset by half the stroke so
  // the whole outline stays inside the widget.
  const double bw = FBorder ? FBorderW : 0;
  const QRectF r = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
  p.setPen(bw > 0 ? QPen(Col(FBorder), bw) : Qt::NoPen);
  p.setBrush(FFill ? QBrush(Col(FFill)) : Qt::NoBrush);
  p.drawRoundedRect(r, FRadius, FRadius);

  QRectF textBox = r.adjusted(6, 2, -6, -2);
  if (!FIcon.isEmpty()) {
    // The icon is a square 10 points smaller than the shorter side of r, placed 8 points from the
    // left. It is centred when there is no caption; otherwise the caption box starts 6 points
    // after it.
    const double side = std::min(r.height() - 10, r.width() - 10);
    QRectF icon(r.left() + 8, r.center().y() - side / 2, side, side);
    if (text().isEmpty()) icon.moveCenter(r.center());
    DrawPicture(p, FIcon, icon);
    textBox.setLeft(icon.right() + 6);
  }
  if (!text().isEmpty()) {
    p.setPen(Col(FText));
    p.setFont(font());
    // The caption is centred and wraps within textBox, so a long caption grows in lines rather
    // than widening the button.
    p.drawText(textBox, Qt::AlignCenter | Qt::TextWordWrap, text());
  }
}

}  // namespace kel

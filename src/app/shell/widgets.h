// Small controls the screens share: a picture box that draws a named picture sharp at any
// size, and a flat rounded button that dims while pressed.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QWidget>
#include <functional>

#include "records/ship_look.h"

namespace kel {

inline QColor Col(TColor AArgb) {
  return QColor::fromRgba(AArgb);
}

// Text sizes are device-independent points, the same unit as every other length here.
QFont SizedFont(double ASize, bool ABold, const QFont& ABase = QFont());

// A wrapping label in the menu screens' look; AClickThrough lets presses reach the card
// under it.
QLabel* WrapLabel(QWidget* AParent, double ASize, bool ABold, TColor AColor,
                  bool AClickThrough = true);

// The menu screens' rounded card (fill 0xFF13233A, 12-point corners); its children are laid
// out by the card's own layout.
class TCardPanel : public QWidget {
 public:
  explicit TCardPanel(QWidget* AParent, TColor AOutline = 0xFF38BDF8)
      : QWidget(AParent), FOutline(AOutline) {}
  void SetOutline(TColor AColor) {
    FOutline = AColor;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  TColor FOutline;
};

// Draws the picture of a resource name, square, centred and as large as fits.
class TPictureBox : public QWidget {
 public:
  explicit TPictureBox(QWidget* AParent = nullptr);
  void SetPicture(const QString& AResName);
  const QString& Picture() const { return FResName; }
  void ClearPicture();
  // Clip to a circle (portraits) and fill behind the picture.
  void SetRound(bool ARound) {
    FRound = ARound;
    update();
  }
  void SetBackground(TColor AColor) {
    FBack = AColor;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString FResName;
  bool FRound = false;
  TColor FBack = 0;
};

// A one-line label that ends in "…" when its text does not fit.
class TElidedLabel : public QWidget {
 public:
  explicit TElidedLabel(QWidget* AParent = nullptr);
  void SetText(const QString& AText);
  const QString& Text() const { return FText; }
  void SetColor(TColor AColor);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString FText;
  TColor FColor = 0xFFFFFFFF;
};

// A flat button: rounded fill, optional outline, a caption. Drops to opacity 0.6 while
// pressed and returns to 1 on release or when the pointer leaves it.
class TFlatButton : public QAbstractButton {
 public:
  explicit TFlatButton(const QString& ACaption, QWidget* AParent = nullptr);
  void SetColors(TColor AFill, TColor ABorder, TColor AText);
  void SetBorderWidth(double AWidth) {
    FBorderW = AWidth;
    update();
  }
  void SetRadius(double ARadius) {
    FRadius = ARadius;
    update();
  }
  void SetFontSize(double APoints, bool ABold);
  // A picture drawn before the caption (or alone, when the caption is empty).
  void SetIcon(const QString& AResName) {
    FIcon = AResName;
    update();
  }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // Called on every flat button's click (the window's soft click sound); empty: none.
  static std::function<void()>& ClickSound();

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  TColor FFill = 0xFF13233A;
  TColor FBorder = 0xFF38BDF8;
  TColor FText = 0xFFFFFFFF;
  double FBorderW = 1;
  double FRadius = 10;
  QString FIcon;
};

}  // namespace kel

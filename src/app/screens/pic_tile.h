// A pressable picture tile of the menu and setup screens: rounded card, a picture filling
// it above an optional caption, an optional red badge. How it answers a press is set per
// screen: the menu's tiles light their outline, the setup's dim.
#pragma once

#include <QAbstractButton>
#include <QString>

#include "records/ship_look.h"

namespace kel {

class TPicTile : public QAbstractButton {
 public:
  explicit TPicTile(QWidget* AParent = nullptr);

  void SetPicture(const QString& AResName);
  const QString& Picture() const { return FPicture; }
  // An empty caption is not shown; the picture then fills the whole tile.
  void SetCaption(const QString& ACaption);
  const QString& Caption() const { return FCaption; }
  bool CaptionShown() const { return !FCaption.isEmpty(); }
  void SetCaptionFont(int ASize, int AHeight);
  int CaptionSize() const { return FCaptionSize; }
  void SetOutline(TColor AColor, double AWidth);
  TColor Outline() const { return FOutline; }
  double OutlineWidth() const { return FOutlineW; }
  // 1 normal, 0.4 for a tile that is offered but not available now.
  void SetTileOpacity(double AOpacity);
  double TileOpacity() const { return FOpacity; }
  // A short text in a red pill at the top right; empty hides it.
  void SetBadge(const QString& AText);
  const QString& Badge() const { return FBadge; }
  // True: held down, the outline turns white and 3 wide. False: the tile dims to 0.6.
  void SetLightOnPress(bool ALight) { FLightOnPress = ALight; }
  void SetPadding(int ASides, int ABottom) {
    FPad = ASides;
    FPadBottom = ABottom;
  }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString FPicture;
  QString FCaption;
  QString FBadge;
  int FCaptionSize = 12;
  int FCaptionH = 20;
  TColor FOutline = 0xFF38BDF8;
  double FOutlineW = 1;
  double FOpacity = 1;
  bool FLightOnPress = true;
  int FPad = 6;
  int FPadBottom = 4;
};

}  // namespace kel

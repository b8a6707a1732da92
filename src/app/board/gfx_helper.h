// Pictures for the screens: a named picture into a picture box or onto a button. Boxes
// draw through the asset cache, so a picture is sharp at whatever size the screen gives.
#pragma once

#include <QImage>
#include <QString>

class QAbstractButton;
class QObject;

namespace kel {

class TPictureBox;

class TGfxHelper {
 public:
  explicit TGfxHelper(QObject* AOwner) : FOwner(AOwner) {}

  // The picture at its own size, owned by the caller; empty when the resource is missing.
  QImage LoadBmpRes(const QString& AResName) const;
  // Shows the picture in the box when both exist; otherwise the box is left as it was.
  void LoadImgToImage(const QString& AResName, TPictureBox* AImg) const;
  // Puts the picture on the button: the box is made once (a child filling the button and
  // letting presses through; the caller keeps it in AImg), the caption is cleared.
  void LoadAvatarToBtn(const QString& AResName, QAbstractButton* ABtn, TPictureBox*& AImg) const;

  QObject* Owner() const { return FOwner; }

 private:
  QObject* FOwner;
};

}  // namespace kel

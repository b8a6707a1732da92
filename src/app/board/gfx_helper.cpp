/*
 * Puts named pictures from the asset manager into picture boxes and onto buttons. For a button, a
 * picture box is made once as the button's child and lets mouse input through. A filter object
 * owned by the box keeps it the button's size, so later calls only swap the picture.
 */
#include "app/board/gfx_helper.h"

#include <QAbstractButton>
#include <QEvent>
#include <QObject>

#include "app/board/assets.h"
#include "app/shell/widgets.h"

namespace kel {

namespace {

// Keeps a picture box the size of its button.
class TFillParent : public QObject {
 public:
  // The box is this filter's parent, so the filter is deleted with the box. It watches the
  // button's events, and the first geometry is set here because no resize may come.
  TFillParent(QWidget* AChild, QWidget* AParent) : QObject(AChild), FChild(AChild) {
    AParent->installEventFilter(this);
    FChild->setGeometry(AParent->rect());
  }
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
    if (AEvent->type() == QEvent::Resize)
      FChild->setGeometry(static_cast<QWidget*>(AWatched)->rect());
    // Never consumes the event, so the button still gets its own resize.
    return false;
  }

 private:
  QWidget* FChild;
};

}  // namespace

QImage TGfxHelper::LoadBmpRes(const QString& AResName) const {
  return TKelAssetManager::GetBitmap(AResName);
}

void TGfxHelper::LoadImgToImage(const QString& AResName, TPictureBox* AImg) const {
  if (!AImg || !TKelAssetManager::HasResource(AResName)) return;
  AImg->SetPicture(AResName);
}

void TGfxHelper::LoadAvatarToBtn(const QString& AResName, QAbstractButton* ABtn,
                                 TPictureBox*& AImg) const {
  // A missing resource leaves the button's caption and any box as they were.
  if (!ABtn || !TKelAssetManager::HasResource(AResName)) return;
  if (!AImg) {
    AImg = new TPictureBox(ABtn);
    AImg->setAttribute(Qt::WA_TransparentForMouseEvents);
    new TFillParent(AImg, ABtn);
    AImg->show();
  }
  AImg->SetPicture(AResName);
  ABtn->setText(QString());
}

}  // namespace kel

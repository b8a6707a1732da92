// The about screen: the game's card with its version (five presses on it unlock the
// screenshot crop), the team, and the release notes that open the news list.
#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QScrollArea;

namespace kel {

class TGfxHelper;
class TPictureBox;

class TfrmAbout : public QWidget {
 public:
  explicit TfrmAbout(QWidget* AParent = nullptr);

  void Init(TGfxHelper* AGfx);
  void ShowAbout(const QString& AInfo, const QString& ALicense, const QString& ANotes);
  // A press on the version text; the fifth one raises OnSecret, later ones nothing.
  void InfoClick();
  void NotesClick();

  int Taps() const { return FTaps; }
  QString InfoText() const;
  QString LicenseText() const;
  QString NotesText() const;

  std::function<void()> OnBack;
  std::function<void()> OnNews;
  std::function<void()> OnSecret;

 protected:
  void paintEvent(QPaintEvent*) override;
  bool eventFilter(QObject* AObj, QEvent* AEvent) override;

 private:
  TGfxHelper* FGfx = nullptr;
  bool FImagesLoaded = false;
  int FTaps = 0;
  TPictureBox* FIcon;
  QLabel* FInfo;
  QLabel* FLicense;
  QWidget* FNotesCard;
  QLabel* FNotes;
  QScrollArea* FScroll;
};

}  // namespace kel

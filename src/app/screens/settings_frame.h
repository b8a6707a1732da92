// The settings screen: the active captain's display and play preferences on two pages.
// It works on a copy; the window writes the copy back to the profile when it is left.
// Also the usable screen area, the screenshot crop (once unlocked) and sharing the log.
#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <string>

#include "records/ship_look.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace kel {

class TFlatButton;

// Steppers: speeds cycle 0..3, the card font 0..2, the selection zoom stops at 0 and 10.
int SpeedStep(int AValue, int ADir);
int FontStep(int AValue, int ADir);
int ZoomStep(int AValue, int ADir);
// The crop row cycles off → 9:16 → 16:9 → off (modes 0, 2, 1).
int NextCropMode(int AMode);

// Padding on each side of a W x H window that leaves an area of exactly 16:9 (mode 1) or
// 9:16 (mode 2); none for mode 0.
struct TCropPad {
  double Horz = 0;  // left and right, each
  double Vert = 0;  // top and bottom, each
};
TCropPad CropPadding(int AMode, double W, double H);

// "0.56 ≈ 9:16": width / height with two decimals, and the nearest common ratio when it
// is closer than 0.03.
QString RatioText(double A, double B);
// "Plocha a × b dp · a·c × b·c px\npoměr …" for a usable area of A x B points at scale c;
// empty when either side is 0 or less.
QString ScreenInfoText(double A, double B, double AScale);

// One row of the list: a caption on the left and a value on the right, optionally with ‹ ›
// arrows around the value. The whole row is a button (toggles); it dims while pressed.
class TSetRow : public QAbstractButton {
 public:
  TSetRow(const QString& ACaption, bool AStepper, QWidget* AParent);
  void SetCaption(const QString& ACaption);
  void SetValue(const QString& AText, TColor AColor);
  // A text-only row (screen information): several lines, no value, not pressable look.
  void SetInfo(bool AInfo);
  QString Caption() const { return FCaption; }
  QString ValueText() const { return FValue; }
  TColor ValueColor() const { return FValueColor; }
  TFlatButton* Prev() const { return FPrev; }
  TFlatButton* Next() const { return FNext; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int AWidth) const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  QRect CaptionRect(int AWidth) const;
  QString FCaption;
  QString FValue;
  TColor FValueColor = 0xFFCBD5E1;
  bool FInfo = false;
  TFlatButton* FPrev = nullptr;
  TFlatButton* FNext = nullptr;
};

class TfrmSettings : public QWidget {
 public:
  explicit TfrmSettings(QWidget* AParent = nullptr);

  void SetValues(const QString& ACaptain, bool AZoom, bool AShot, bool ADetail, int ASpeed,
                 int AFont, int AZoomLvl, bool AAutoEnd, bool AAutoNext, bool AGuideOn);
  void SetSpeedOpp(int AValue);
  // The sound switch and its volume (0..10).
  void SetSound(bool AOn, int AVolume);
  void SetCropMode(int AMode);
  void ShowCropRow(bool AVisible);
  // The guide's rows (its switch and the guide-again box); off until the guide exists.
  void ShowGuideRows(bool AVisible);
  void SetScreenInfo(const QString& AText);
  void SetPage(int APage);
  void SetBackText(const QString& AText);
  // The row of a key of the guide's settings tour, its page shown first; nullptr when
  // the key is unknown. "tabs" is the tab strip.
  QWidget* GuideRow(const std::string& AKey);
  // Scrolls the list so the control shows above AMaxAbsY (window coordinates).
  void GuideScrollTo(QWidget* AC, double AMaxAbsY);

  bool ZoomToShip() const { return FZoom; }
  int ZoomLevel() const { return FZoomLvl; }
  bool AnimShot() const { return FShot; }
  bool AutoEndTurn() const { return FAutoEnd; }
  bool AutoNext() const { return FAutoNext; }
  int Speed() const { return FSpeed; }
  int SpeedOpp() const { return FSpeedOpp; }
  bool DetailedReport() const { return FDetail; }
  int HudFont() const { return FFont; }
  bool GuideOn() const { return FGuideOn; }
  int CropMode() const { return FCrop; }
  bool SoundOn() const { return FSound; }
  int Volume() const { return FVolume; }
  int Page() const { return FPage; }
  bool GuideRowsShown() const { return FGuideRows; }

  // The rows by key, for the window and the tests.
  TSetRow* RowOf(const std::string& AKey) const;
  QString HintText() const;
  QString BackText() const;
  QString TitleText() const;
  TFlatButton* BackButton() const { return FBack; }

  std::function<void()> OnBack;
  std::function<void()> OnCropChange;
  std::function<void()> OnShareLog;
  std::function<void()> OnGuide;
  std::function<void()> OnWelcome;
  std::function<void()> OnGuideTraining;
  // The switch or the volume changed (so it can be heard at once).
  std::function<void(bool, int)> OnSoundChange;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  TSetRow* AddRow(const std::string& AKey, int APage, bool AStepper);
  void Refresh();
  void LayoutPage();

  bool FZoom = false;
  int FZoomLvl = 0;
  bool FShot = true;
  bool FAutoEnd = false;
  bool FAutoNext = true;
  int FSpeed = 2;
  int FSpeedOpp = 2;
  bool FDetail = false;
  int FFont = 0;
  bool FGuideOn = true;
  int FCrop = 0;
  bool FSound = true;
  int FVolume = 7;
  int FPage = 0;
  bool FCropAllowed = false;
  bool FGuideRows = false;

  TFlatButton* FBack;
  QLabel* FTitle;
  TFlatButton* FHelp;
  QLabel* FHint;
  QAbstractButton* FTab[2];
  QWidget* FTabs;
  QScrollArea* FScroll;
  QVBoxLayout* FListLay;
  QWidget* FWelcomeBox;
  QLabel* FWelcomeTitle;
  TFlatButton* FWelcomeBtn[3];
  std::map<std::string, TSetRow*> FRows;
  std::map<std::string, int> FRowPage;
};

}  // namespace kel

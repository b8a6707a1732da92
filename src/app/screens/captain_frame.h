// The captain screen: creates a captain or edits the active one (portrait, name, two-digit
// code, ship colour, statistics, links to the settings and the online account). Bad fields
// get a red border and keep the screen open; the window stores what the screen accepted.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

#include "records/ship_look.h"

class QLabel;
class QLineEdit;
class QGridLayout;
class QScrollArea;

namespace kel {

class TFlatButton;
class TGfxHelper;
class TPictureBox;

enum TCaptainMode { cmEdit = 0, cmNew = 1, cmFirstRun = 2 };

// The longest captain name kept.
inline constexpr int CaptainNameMax = 12;

// Which fields of the captain screen pass: a name that is not blank and no other captain
// has, a code 1..99 and a chosen portrait.
struct TCaptainCheck {
  bool NameOk = false;
  bool NameFree = true;
  bool CodeOk = false;
  bool AvatarOk = false;
  bool Ok() const { return NameOk && NameFree && CodeOk && AvatarOk; }
  // What is wrong, in words, one line per field; empty when all pass.
  QString Problems() const;
};
// ATaken: the names of the other captains (compared as stored: trimmed, cut, any case).
TCaptainCheck CheckCaptain(const QString& AName, const QString& ACode, int AAvatar,
                           const QStringList& ATaken = {});
// The trimmed name cut to CaptainNameMax characters.
QString CaptainNameOf(const QString& AName);
// The trimmed code read as a number; 0 when it is not one.
int CaptainCodeOf(const QString& ACode);
// The smallest code 1..99 no captain uses; 1 when all are taken.
int FreeCaptainCode(const std::vector<int>& AUsedCodes);

// A rounded box with a fill and an outline that may change (red for a bad field).
class TBorderBox : public QWidget {
 public:
  explicit TBorderBox(QWidget* AParent = nullptr);
  void SetBorder(TColor AColor, double AWidth);
  void SetFill(TColor AColor);
  void SetDashed(bool ADashed);
  void SetRadius(double ARadius);
  TColor BorderColor() const { return FBorder; }
  double BorderWidth() const { return FWidth; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  TColor FFill = 0xFF13233A;
  TColor FBorder = 0xFF38BDF8;
  double FWidth = 1;
  double FRadius = 12;
  bool FDashed = false;
};

class TfrmCaptain : public QWidget {
 public:
  explicit TfrmCaptain(QWidget* AParent = nullptr);

  // Portrait names, colour names and colours; one picker tile per portrait.
  void Init(TGfxHelper* AGfx, const QStringList& AAvatarRes, const QStringList& AFlagNames,
            const std::vector<TColor>& AFlagColors);
  void ShowEdit(const QString& AName, int ACode, int AAvatar, int ALang, int AFlag,
                const QString& AInfo, const QString& AStats);
  void ShowNew(bool AFirstRun, int ACode);
  // Replaces the mode's title (the hotseat's second player).
  void SetTitle(const QString& ATitle);
  void SetOnlineText(const QString& AText);
  // The names the other captains have: a new or edited captain may not take one.
  void SetTakenNames(const QStringList& ANames) { FTaken = ANames; }

  // The back key: closes the picker first; new mode gives up, edit mode keeps what passes,
  // the first run stays.
  void BackPressed();
  void BtnCreateClick();
  void AvatarClick();
  void PickerBackClick();
  void PickAvatar(int AIndex);
  void FlagPrevClick();
  void FlagNextClick();

  QString CaptainName() const;
  int CaptainCode() const;
  TCaptainMode Mode() const { return FMode; }
  int Avatar() const { return FAvatar; }
  int Lang() const { return FLang; }
  int Flag() const { return FFlag; }
  bool PickerOpen() const;
  // Parts, for the window and the tests.
  QLineEdit* NameEdit() const { return FName; }
  QLineEdit* CodeEdit() const { return FCode; }
  TBorderBox* NameBox() const { return FNameBox; }
  TBorderBox* CodeBox() const { return FCodeBox; }
  TBorderBox* AvatarBox() const { return FAvatarBox; }
  QString TitleText() const;
  QString BackText() const;
  bool BackVisible() const;
  bool CreateVisible() const;
  bool StatsVisible() const;
  QString StatsText() const;
  QString FlagName() const;
  // What the last validation found wrong, in words; empty when nothing.
  QString ProblemText() const;
  int PickTileCount() const { return static_cast<int>(FPickTiles.size()); }

  std::function<void()> OnSettings;
  std::function<void()> OnOnline;
  // Accepted (true) or given up (false).
  std::function<void(bool)> OnDone;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void SetMode(TCaptainMode AMode);
  // Marks the failing boxes red; true when all pass.
  bool Validate();
  void ShowAvatar();
  void ShowFlag();
  void LayPickGridResize();

  TGfxHelper* FGfx = nullptr;
  QStringList FAvatarRes;
  QStringList FFlagNames;
  std::vector<TColor> FFlagColors;
  TCaptainMode FMode = cmEdit;
  int FAvatar = -1;
  int FLang = 0;
  int FFlag = 0;
  QStringList FTaken;

  TFlatButton* FBack;
  QLabel* FTitle;
  QScrollArea* FScroll;
  QLabel* FWelcome;
  TBorderBox* FAvatarBox;
  TPictureBox* FAvatarImg;
  QLabel* FAvatarHint;
  TBorderBox* FNameBox;
  QLineEdit* FName;
  TBorderBox* FCodeBox;
  QLineEdit* FCode;
  QLabel* FInfo;
  QLabel* FLangLabel;
  TBorderBox* FFlagSwatch;
  QLabel* FFlagLabel;
  TFlatButton* FSetRow;
  TFlatButton* FOnlineRow;
  TBorderBox* FStats;
  QLabel* FStatsLabel;
  TFlatButton* FCreate;
  QLabel* FProblem;
  QWidget* FPicker;
  QWidget* FPickGrid;
  std::vector<TFlatButton*> FPickTiles;
  std::vector<TPictureBox*> FPickImgs;
};

}  // namespace kel

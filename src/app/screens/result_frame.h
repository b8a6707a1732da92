// The result screen: the end-of-battle picture, title and description, the two sides
// with the winner marked, the statistics and the buttons (again or next, menu, replay,
// share). What it shows is decided by the battle screen; this frame lays it out.
#pragma once

#include <QRectF>
#include <QWidget>
#include <functional>

class QLabel;

namespace kel {

class TFlatButton;
class TGfxHelper;
class TPictureBox;

struct TResultLayout {
  bool Portrait = true;
  QRectF Picture, Title, Desc, Card1, Card2, Stats;
  QRectF Again, Next, Menu, Replay, Share;
};
// Positions inside the body (the frame less its margins), W x H. Empty below 50 x 50.
TResultLayout ResultLayout(double W, double H, bool AHasNext, bool AHasReplay);
// 22 for titles of fewer than 19 characters, else 17.
int ResultTitleSize(const QString& ATitle);

class TfrmResult : public QWidget {
 public:
  explicit TfrmResult(QWidget* AParent = nullptr);

  // Keeps the loader; from now on the frame lays itself out on every resize.
  void Init(TGfxHelper* AGfx);
  void ShowResult(const QString& AImgRes, const QString& ATitle, const QString& ADesc,
                  const QString& AStats, const QString& AP1Res, const QString& AP1Name,
                  const QString& AP2Res, const QString& AP2Name, bool AP1Win, bool AP2Win);
  // An empty caption hides the next button.
  void SetNext(const QString& ACaption);
  void SetReplay(bool AShow);
  void SetAgainCaption(const QString& ACaption);
  void SetMenuCaption(const QString& ACaption);
  // One more line under the description (once: a line already there is not repeated).
  void AppendDesc(const QString& ALine);

  bool HasNext() const { return FHasNext; }
  bool HasReplay() const { return FHasReplay; }
  const TResultLayout& Layout() const { return FLayout; }
  QString TitleText() const;
  QString DescText() const;
  QString StatsText() const;
  int TitleSize() const { return FTitleSize; }
  QString PictureName() const;

  std::function<void()> OnAgain;
  std::function<void()> OnMenu;
  std::function<void()> OnNext;
  std::function<void()> OnShare;
  std::function<void()> OnReplay;

 protected:
  void resizeEvent(QResizeEvent*) override;
  void paintEvent(QPaintEvent*) override;

 private:
  TGfxHelper* FGfx = nullptr;
  bool FReady = false;
  bool FHasNext = false;
  bool FHasReplay = false;
  bool FP1Win = false;
  bool FP2Win = false;
  int FTitleSize = 22;
  TResultLayout FLayout;

  TPictureBox* FPicture;
  QLabel* FTitle;
  QLabel* FDesc;
  QWidget* FCard[2];
  TPictureBox* FAvatar[2];
  QLabel* FName[2];
  QLabel* FStats;
  TFlatButton* FAgain;
  TFlatButton* FNext;
  TFlatButton* FMenu;
  TFlatButton* FReplay;
  TFlatButton* FShare;

  void DoLayout();
};

}  // namespace kel

// The battle screen's bars: the top bar (turn, objective, the small buttons) and the bottom
// bar (side banner, wind and AP, the action buttons in two rows). They show what the HUD
// rules decide (hud.h) and report presses through callbacks; the window wires them.
#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>
#include <functional>

#include "app/battle_screen/hud.h"

namespace kel {

class TPictureBox;
class TElidedLabel;

// Looks of a bar button.
enum THudButtonKind { hbNormal = 0, hbPrimary = 1, hbDanger = 2 };

// A rounded bar button: fill and 1-point outline by kind, a white 3-point outline while
// pressed, opacity 0.35 when disabled.
class THudButton : public QAbstractButton {
 public:
  THudButton(const QString& ACaption, THudButtonKind AKind, QWidget* AParent = nullptr);
  void SetKind(THudButtonKind AKind);
  THudButtonKind Kind() const { return FKind; }
  // A fill that replaces the kind's (0 = the kind's own).
  void SetFillOverride(TColor AFill);
  TColor Fill() const;
  TColor Outline() const;
  double OutlineWidth() const { return isDown() ? 3 : 1; }
  double PaintOpacity() const { return isEnabled() ? 1.0 : 0.35; }
  void SetFontSize(double APoints, bool ABold);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  THudButtonKind FKind;
  TColor FFillOverride = 0;
};

// The objective label: the whole text wrapped to at most two lines, or only "🎯" when
// narrower than 110 points.
class TObjectiveLabel : public QWidget {
 public:
  explicit TObjectiveLabel(QWidget* AParent = nullptr);
  void SetText(const QString& AText);
  const QString& Text() const { return FText; }
  QString ShownText() const;
  std::function<void()> OnClick;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int AWidth) const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  QString FText;
};

class TBattleTopBar : public QWidget {
 public:
  explicit TBattleTopBar(QWidget* AParent = nullptr);
  void SetTurn(const TTurnLabel& ALabel);
  void SetObjective(const QString& AText);
  // The network turn clock: hidden for ASeconds < 0.
  void SetClock(int ASeconds, bool AOpponentsTurn);

  TElidedLabel* Turn() const { return FTurn; }
  TObjectiveLabel* Objective() const { return FObjective; }
  QLabel* Clock() const { return FClock; }
  THudButton* Emoji() const { return FEmoji; }
  THudButton* Fleet() const { return FFleet; }
  THudButton* Menu() const { return FMenu; }
  THudButton* Log() const { return FLog; }
  THudButton* Help() const { return FHelp; }

 private:
  TElidedLabel* FTurn;
  TObjectiveLabel* FObjective;
  QLabel* FClock;
  THudButton* FEmoji;
  THudButton* FFleet;
  THudButton* FMenu;
  THudButton* FLog;
  THudButton* FHelp;
};

// A label that reports a tap (the banner's name).
class TTapLabel : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> OnClick;

 protected:
  void mouseReleaseEvent(QMouseEvent*) override;
};

class TBattleBottomBar : public QWidget {
 public:
  explicit TBattleBottomBar(QWidget* AParent = nullptr);
  void SetBanner(const TSideBanner& ABanner, const QString& AWindAP);
  void SetButtons(const THudButtons& AButtons, const QString& ANextCaption);
  // The side banner's avatar and name were tapped.
  std::function<void()> OnBannerClick;

  TPictureBox* Avatar() const { return FAvatar; }
  QLabel* Side() const { return FSide; }
  QLabel* WindAP() const { return FWindAP; }
  THudButton* RotLeft() const { return FRotLeft; }
  THudButton* RotRight() const { return FRotRight; }
  THudButton* Surrender() const { return FSurrender; }
  THudButton* Cancel() const { return FCancel; }
  THudButton* Wait() const { return FWait; }
  THudButton* Next() const { return FNext; }
  THudButton* EndTurn() const { return FEndTurn; }
  THudButton* TakeOver() const { return FTakeOver; }

 protected:
  void resizeEvent(QResizeEvent*) override;
  void paintEvent(QPaintEvent*) override;

 private:
  TPictureBox* FAvatar;
  TTapLabel* FSide;
  QLabel* FWindAP;
  THudButton* FRotLeft;
  THudButton* FRotRight;
  THudButton* FSurrender;
  THudButton* FCancel;
  THudButton* FWait;
  THudButton* FNext;
  THudButton* FEndTurn;
  THudButton* FTakeOver;
  QString FSideText;

  void Arrange();
  // The banner's two lines, each cut with "…" to the label's width.
  void ShowSideText();
};

}  // namespace kel

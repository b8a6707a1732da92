// The online screen behind menu tile 7: the account card, quick play, a game for a friend,
// invitations, the lobby, friends, the ladder, my games and shared replays, the options page
// (mission, pace, side, public game, joining by code, WiFi) and the lists. The frame only
// shows and reports presses; the window does the talking to the service.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "app/screens/online_lists.h"

class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace kel {

class TFlatButton;
class TCardPanel;

class TfrmOnline : public QWidget {
 public:
  explicit TfrmOnline(QWidget* AParent = nullptr);

  // The main page (closing the options and any list).
  void ShowMain();
  void ShowOptions();
  // Opens the list page for AKind with "Načítám…" (a new list starts at the top).
  void OpenList(TOnlineListKind AKind);
  // Fills the list when it is still the one shown; the same list keeps its scroll position.
  void FillList(const TOnlineList& AList);
  void ListFailed(TOnlineListKind AKind, const std::string& AText);
  void CloseList();
  TOnlineListKind ListKind() const { return FListKind; }
  bool OptionsOpen() const;
  bool ListOpen() const;

  void SetAccountText(const QString& AText);
  void SetInvites(int ACount);
  void SetLadderPreview(const QString& AText);
  void SetBotInfo(const TOnlineBotInfo& ABot);
  const TOnlineBotInfo& BotInfo() const { return FBot; }

  // The choices for a game this player sets up.
  int MissionId() const { return FMission; }
  void SetMissionId(int AId);
  int Pace() const { return FPace; }  // 30, 60 or 120
  void SetPace(int APace);
  Byte HostOwner() const { return FHostOwner; }
  void SetHostOwner(Byte AOwner);
  bool PublicBotOk() const { return FBotOk; }
  QString JoinCodeText() const;
  void SetJoinCodeText(const QString& AText);
  QString ReplayCodeText() const;

  // The waiting card over everything.
  void ShowWaiting(const TWaitingCard& ACard);
  void HideWaiting();
  bool WaitingShown() const;
  void SetWaitingExtra(const std::string& AText);
  QString WaitingText() const;
  QString WaitingTitle() const;

  // Tests and screenshots.
  QLabel* AccountLabel() const { return FAccount; }
  QLabel* ListInfo() const { return FListInfo; }
  const TOnlineList& Shown() const { return FList; }
  // Presses a row's button 1 or 2 as the player does (the delete arming included).
  void PressRow(int AIndex, int AButton);
  QString SummaryText() const;
  QString QuickSubLabel() const;

  std::function<void()> OnBack, OnAccount, OnQuick, OnCreate, OnWifi, OnShare, OnCancel, OnPublic,
      OnPaste, OnReplayCode;
  std::function<void(const QString&)> OnJoin;
  std::function<void(TOnlineListKind)> OnList;
  std::function<void(int AIndex, int AButton)> OnListAction;
  std::function<void(const QString&)> OnFriendAdd;

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  QWidget* BuildMain();
  QWidget* BuildOptions();
  QWidget* BuildList();
  void BuildWaiting();
  void PlaceWaiting();
  void RefreshChoices();
  void RebuildRows();
  void TickWaiting();

  QStackedWidget* FPages = nullptr;
  QLabel* FAccount = nullptr;
  TFlatButton* FInvites = nullptr;
  QLabel* FQuickSub = nullptr;
  QLabel* FLadder = nullptr;
  QLabel* FSummary = nullptr;
  QLabel* FMissionLabel = nullptr;
  std::vector<TFlatButton*> FPaceButtons;
  std::vector<TFlatButton*> FSideButtons;
  TFlatButton* FBotToggle = nullptr;
  QLineEdit* FCode = nullptr;
  QLineEdit* FReplayCode = nullptr;
  // The list page.
  QLabel* FListTitle = nullptr;
  QWidget* FFriendRow = nullptr;
  QLineEdit* FFriendEdit = nullptr;
  QLabel* FListInfo = nullptr;
  QScrollArea* FListScroll = nullptr;
  QWidget* FRows = nullptr;
  QVBoxLayout* FRowsCol = nullptr;
  TOnlineList FList;
  TOnlineListKind FListKind = olNone;
  int FArmed = -1;  // the row whose "🗑" was pressed once
  // The waiting card.
  TCardPanel* FCard = nullptr;
  QLabel* FCardTitle = nullptr;
  QLabel* FCardCode = nullptr;
  QLabel* FCardText = nullptr;
  TFlatButton* FCardShare = nullptr;
  std::string FCardBase, FCardExtra;
  QElapsedTimer FCardSince;
  QTimer FCardTimer;

  TOnlineBotInfo FBot;
  int FMission = 0;
  int FPace = 60;
  Byte FHostOwner = 1;
  bool FBotOk = true;
};

}  // namespace kel

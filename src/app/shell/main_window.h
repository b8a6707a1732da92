// The game window: a view of the battle session (which owns the live battle), the screens
// (pages of one stack), the overlays, the battle log, the timers and the background jobs. It starts
// the game in order, routes the Escape/Back chain, suspends and resumes the battle and shuts down
// orderly. The screens keep their own logic; the window wires them together.
#pragma once

#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/battle_screen/battle_feedback.h"
#include "app/battle_screen/battle_state.h"
#include "app/battle_screen/hud.h"
#include "app/board/animation.h"
#include "app/screens/online_texts.h"
#include "app/shell/background_jobs.h"
#include "app/shell/battle_log.h"
#include "app/shell/message_frame.h"
#include "app/shell/platform_hooks.h"
#include "app/tools/map_editor.h"
#include "battle/battle_session.h"
#include "net/online_account.h"
#include "records/profiles.h"
#include "records/replay.h"
#include "rules/contract.h"
#include "rules/map_v2.h"

class QKeyEvent;
class QLabel;
class QPainter;
class QRectF;
class QStackedWidget;

namespace kel {

class TBattleBottomBar;
class TBattleTopBar;
class TBoardView;
class TFlatButton;
class TGfxHelper;
class TLogPage;
class TfrmCaptain;
class TfrmCaptains;
class TfrmCampaigns;
class TfrmMenu;
class TfrmAbout;
class TfrmTest;
class TfrmCodex;
class TReplayViewer;
class TfrmEditor;
class TfrmBattleSetup;
class TKelListView;
struct TSetupMapEntry;
class TfrmSettings;
class TGuideOverlay;
class TSoundPlayer;
class TfrmResult;
class TfrmOnline;
class TOnlineWorker;
class TOnlineTransport;
struct TOnlineRebuild;
class TNetCard;
class TEmotePanel;
class TEmoteToast;
class INetLink;
class TLanTransport;
class TNetBattle;
class TWindowNetHost;
class INetBattleHost;
struct TFoundHost;
struct TNetStartInfo;
struct TTransportInfo;

// The screens of the stack.
enum TPage { pgMenu = 0, pgGame = 1, pgLog = 2, pgResult = 3 };

// Message kinds of ShowInfo: the status picture "INFO", "WARNING" or "ERROR".
enum TMsgKind { mkInfo = 0, mkWarning = 1, mkError = 2 };

class TFormMain : public QWidget, private IBattleObserver {
 public:
  // Runs the whole start-up; afterwards the board of mission 0 is shown. AHooks defaults
  // to this platform's hooks.
  explicit TFormMain(std::unique_ptr<IPlatformHooks> AHooks = nullptr, QWidget* AParent = nullptr);
  ~TFormMain() override;

  // Screens.
  void ShowMenu();
  // 0 menu screens, 1 battle on the board, 2 map editor on the board.
  void SetUIMode(int AMode);
  int UIMode() const { return FUIMode; }
  void OnMenuTile(int ATile);
  // The thin title bar of the menu pages, with its back and share buttons.
  void ShowMenuBar(const QString& ATitle);
  void ShowBoardPage();
  void ShowLogPage();
  // The developers' page (menu tile 14): the sparring bots' panel.
  void ShowTestPage();
  TPage CurrentPage() const;

  // The battle.
  void NewGame(int AMissionIndex, int ALevel);
  void TrySuspendBattle();
  void ResumeBattle();
  void ConfirmDropSuspended(TProc AThen);
  void SurrenderBattle();
  void ReturnToSetup();
  void CloseResult(bool AAgain);

  // The log: one line "hh:nn:ss text".
  void AddLog(std::string_view AText);
  // Clipboard and "keelhauls_battle_log.txt" in the documents folder.
  void btnCopyLogClick();

  // Messages.
  void ShowInfo(const QString& ATitle, const QString& AText, int ASeconds, int AKind);
  void ShowAsk(const QString& ATitle, const QString& AText, const QString& AYes, const QString& ANo,
               TProc AOnYes = nullptr, TProc AOnNo = nullptr, const QString& AAlt = QString(),
               TProc AOnAlt = nullptr);
  void ShowInput(const QString& ATitle, const QString& AText, const QString& ADefault,
                 TInputProc AOnOk);

  // Runs AFn once on the UI thread after AMs milliseconds (at once, queued, for <= 0);
  // dropped when the window is gone first.
  void RunAfter(TProc AFn, int AMs);
  void SetStatus(const QString& AText);
  QString Status() const;

  // Player input on the board and the actions it starts (battle_input.cpp).
  void BoardClick(const THexCoord& AHex, Qt::MouseButton AButton);
  // A waypoint of the planned route was dragged (the route already follows it) or let go.
  void WaypointDragged(bool AReleased);
  // Checks one local action with the session, logs and animates it; the session applies
  // it when the animation ends.
  void DoPlayerAction(const TGameAction& AAction);
  // The long text into the status line, the short one for the report card.
  void SetReport(const std::string& ALong, const std::string& AShort);
  const std::string& Report() const { return FHud.FReportShort; }
  // The HUD (hud_screen.cpp): bars, banner and cards from the battle as it stands.
  void UpdateHud();
  void UpdateSideBanner();
  // A press at a board point hit a card (and was handled there).
  bool HudHitTest(double AX, double AY);
  void SideAvatarClick();
  void ObjectiveClick();
  THudState& Hud() { return FHud; }
  TBattleTopBar* TopBar() const { return FTopBar; }
  TBattleBottomBar* BottomBar() const { return FBottomBar; }
  // "Konec tahu": asks first when a route is planned or nothing was done (turn_flow.cpp).
  void btnEndTurnClick();
  // Ends the local side's turn through the session; the next side's commander is asked.
  void EndPlayerTurn();
  // The bottom bar: turn the selected ship (or the planned end facing) by one step,
  // "Loď ukončit", "×" and "Další loď".
  void btnRotateClick(int AStep);
  void btnWaitClick();
  void btnCancelClick();
  // Drops the selection and its plan, and the texts that describe them (×, Escape, the
  // right button).
  void DropSelection();
  void NextShipClick();
  // A key of the battle screen (battle_keys.h) with the board shown; true when it did
  // something there.
  bool BattleKey(int AKey, bool AModified);
  // The pointer is over a hex of the board ((-1, -1): it left the board).
  void BoardHover(const THexCoord& AHex);

  // Action animation (animation.cpp): sails the ship along the route, turns it to the final
  // facing, plays the shot at AShotHex ((-1, -1) none), pauses, then calls AOnDone once.
  // With nothing to show (speed 0, no shot) AOnDone runs before this returns.
  void StartAnimation(int AUnit, const std::vector<THexCoord>& ARoute, Byte AFinalFacing,
                      THexCoord AShotHex, int APauseFrames, bool AOpponent, TProc AOnDone);
  // The 20 ms step of the running animation.
  void AnimTick();
  // Logs and animates an action of the opponent (computer, network, replay); AOnDone applies.
  void AnimateAction(const TGameAction& AAction, bool AOpponent, TProc AOnDone);
  // The running shot's effects; the board painter calls it with the hex drawing radius.
  void DrawShotFx(QPainter& ACanvas, double r);
  const TAnimState& Anim() const { return FAnim; }
  // Armed before a fire-keg throw: the next animation's shot is a keg, not a broadside.
  bool FNextBarrel = false;

  // Starting battles (battle_start.cpp): the setup's pick 1..5 (computer level), 6 hotseat,
  // 7/8 local network, 9 computer against computer. The setup leaves the mission in
  // FCurrentMissionId, the bonus switch in FBonusesOn and, for 9, the levels in FVsRoyalLvl
  // (Royal) and FAILevel (Pirates).
  void OnAIPicked(int APick);
  void StartHotseat();
  // Computer against computer and the automatic finish (ai_vs_ai.cpp).
  void StartAIVsAI(int AMission, int AL1, int AL2, int AB1, int AB2);
  void ContinueAIVsAI();
  // "Převzít flotilu": the captain takes the Royal fleet over.
  void btnAIVsAIClick();
  void MaybeAutoFinish();
  // Fleet command (fleet_command.cpp): "⚓" arms it, the next board click orders the fleet.
  void FleetTopClick();
  void FleetCommand(const THexCoord& AHex);
  void FleetNext();
  const std::vector<TGameAction>& FleetActions() const { return FFleetActs; }
  // The end of the battle (battle_end.cpp): the session decides, the window shows.
  void CheckGameOver(TVictoryTiming ATiming);
  void ShowGameOver(const TEndGameDecision& ADecision);
  void ShowResultScreen(const QString& APicture, const QString& ATitle, const QString& ASubtitle);
  // One line on a computer-versus-computer battle, kept in FEndSummary.
  std::string BattleSummary();
  // The name of the captain playing the side: hotseat player 2 is FP2Name or "Hráč 2".
  std::string PlayerName(Byte ASide) const;
  // The replay file this battle was saved to; empty when none.
  const std::string& LastReplay() const { return FLastReplay; }

  // Campaigns (campaign_flow.cpp): the tile list (ASel -1) or one campaign's chart, the
  // stars a captain won per map and what they unlock, starting a map.
  void LoadCampaigns();
  void ShowCampaigns(int ASel);
  void BuildCampaignScreen();
  void CampaignPick(int AIndex);
  void CampaignBack();
  int CampStarsGet(int ACamp, int AMap);
  void CampStarsSet(int ACamp, int AMap, int AStars);
  int CampStarsNeeded(int ACamp, int AMap) const;
  bool CampMapUnlocked(int ACamp, int AMap);
  // Stores the stars of the won campaign map and says what they brought.
  std::string CampaignResultText(int AStars);
  // The campaign battle just played has a next map, unlocked now.
  bool CampaignHasNext();
  void CampaignNext();
  void StartCampaignMap(int ACamp, int AMap);
  const std::vector<TCampaignV2>& Campaigns() const { return FCampaigns; }
  TfrmCampaigns* CampView() const { return FCampView; }
  bool CampaignVisible() const;

  // Escape (ABack false) or the platform's Back key (true); true when consumed.
  bool HandleBackKey(bool ABack);

  // Top bar buttons.
  void BattleMenuClick();
  void btnHelpClick();
  void LogTopClick();

  // Parts, for the screens that come next and for tests.
  TBattleScreenState& Battle() { return FBattle; }
  TBoardView* Board() const { return FBoard; }
  TfrmMessage* Msg() const { return FMsg; }
  TfrmResult* Result() const { return FResult; }
  TfrmMenu* Menu() const { return FMenu; }
  TLogPage* LogPage() const { return FLogPage; }
  TBattleLog& Log() { return FLog; }
  TProfileManager& Profiles() { return FProfiles; }
  TBackgroundJobs& Jobs() { return FJobs; }
  TSoundPlayer& Sound() { return *FSound; }
  TGfxHelper* Gfx() const { return FGfx.get(); }
  TReplay& Replay() { return FSession->Replay(); }
  TBattleSession& Session() { return *FSession; }
  // The battle as set up on the screen (mission, bonuses, mode) becomes the session's:
  // seats from the mode, counting from FRecordResult, an empty replay (session_view.cpp).
  void StartSession();
  bool FirstRun() const { return FFirstRun; }
  bool Animating() const { return FBattle.FAnimating; }
  bool KeepScreenOn() const { return FScreenOn; }
  // Timers of the window, for the turn flow, animation and online screens.
  QTimer& AnimTimer() { return FAnimTimer; }

  // Captains and settings (captain_flow.cpp). Captain screen modes: cmEdit, cmNew,
  // cmFirstRun.
  void ShowCaptainScreen(int AMode);
  void ShowCaptainList();
  void ShowCaptainsList() { ShowCaptainList(); }
  void CaptainPicked(const std::string& AId);
  void CaptainDone(bool AAccepted);
  void CaptainChanged();
  void OnCaptainsDelete(const std::string& AId);
  int FreeCaptainCode() const;
  // The hotseat's second player: the list, or a new captain when there is only one.
  void ChooseSecondCaptain();
  bool SelectingP2() const { return FSelectingP2; }
  void ShowSettings();
  void SettingsBack();
  // The active captain's preferences into the battle screen.
  void ApplyCaptainPrefs();
  void ApplyScreenCrop();
  void UpdateScreenInfo();
  // A zoom level learnt on the board into the captain's preferences.
  void SaveZoomLevel();
  // Saves the captains; on failure the player is told and memory keeps every change.
  bool SaveProfiles();
  // The window less the screenshot crop's padding.
  QRect UsableArea() const;
  bool CropUnlocked() const { return FCropUnlocked; }
  void SetCropUnlocked(bool AOn) { FCropUnlocked = AOn; }
  TfrmCaptain* CaptainFrame() const { return FCaptain; }
  TfrmCaptains* CaptainsFrame() const { return FCaptains; }
  TfrmSettings* SettingsFrame() const { return FSettings; }

  // Menu screens (menu_screens.cpp): the battle setup in its three modes, the second
  // player's choice, about and the news list.
  void ShowMapsSetup();
  void ShowHotseatSetup();
  void ShowLanSetup();
  void PickSecondPlayer();
  // The built-in missions and the free maps of the campaigns.
  std::vector<TSetupMapEntry> BuildSetupMapList();
  void ShowAboutScreen();
  void ShowNews();
  TfrmBattleSetup* Setup() const { return FSetup; }
  TfrmAbout* About() const { return FAbout; }
  TfrmTest* TestPage() const { return FTestPage; }
  TKelListView* NewsView() const { return FNewsView; }
  QWidget* CurrentScreen() const;

  // The codex (codex_flow.cpp): from the menu, or one ship's page from the battle (refused
  // while the battle is busy); its way back leads where it was opened from.
  void ShowCodex(bool AFromBattle);
  void ShowShipCodex(int AUnitIndex);
  TfrmCodex* Codex() const { return FCodex; }

  // The replay viewer (replay_flow.cpp): a recorded battle as a film on the board while the
  // player's own battle waits untouched. False, with a message, when it cannot start now.
  bool OpenReplay(const TReplay& AReplay);
  bool OpenReplayFile(const std::string& APath);
  // The result screen's ▶: the battle just finished.
  void ResultReplay();
  bool ReplayWatching() const;
  TReplayViewer* Viewer();

  // The map editor (editor_flow.cpp): menu tile 8, its map list, files, clipboard and
  // playing the map against the computer.
  void ShowEditor();
  void EditorShowList();
  void EditorLoadRow(int ARow);
  TfrmEditor* Editor() const { return FEditor; }
  TKelListView* EditorList() const { return FEditorList; }

  // Networked play on the local network (net_play.cpp): hosting, finding and joining a
  // host, the peer's actions on the board, emotes, leaving and resigning, the computer
  // taking over a fleet whose captain dropped out, the result for both sides.
  void LanHost();
  void LanJoin();
  void LanJoinHost(int AIndex);
  void LanJoinCode(const QString& ACode);
  // "Zrušit" on the waiting or joining card.
  void LanCancel();
  // The top bar's emote button: opens or closes the panel.
  void EmoteClick();
  void SendEmote(int ACode);
  // "Vzdát" in a networked battle: the peer wins, the captain's record gets the loss.
  void NetResign();
  // "Ukončit síťovou hru?" from the battle menu.
  void NetLeaveAsk();
  // Leaves the networked game and returns to the menu.
  void EndNetGame();
  // The peer's fleet goes to the computer (level 3) once nothing is queued or shown.
  void NetResumeAI();
  // The network autopilot (diagnostics and the two-window check): the computer of this
  // level plays the captain's half-turns of networked battles; 0 off. With it a join
  // takes the first host found.
  void SetNetAutopilot(int ALevel) { FNetAutoLvl = ALevel; }
  // The link the window plays LAN games on; tests put an in-process one in.
  void SetNetLink(std::unique_ptr<INetLink> ALink);
  INetLink* NetLink() const { return FNet.get(); }
  TNetBattle* NetBattle() const { return FNetBattle.get(); }
  TNetCard* NetCard() const { return FNetCard; }
  TEmotePanel* EmotePanel() const { return FEmotePanel; }
  TEmoteToast* EmoteToast() const { return FEmoteToast; }
  bool NetWaiting() const { return FNetWaiting; }
  const std::vector<TFoundHost>& FoundHosts() const { return FFoundHosts; }
  const std::string& NetRemoteName() const { return FNetRemoteName; }

  // The online screen (online_flow.cpp): the account, the lists, starting online games and
  // the waiting card, shared replays. Every service call is a job on the window's one online
  // worker; answers land on the UI thread only while the window lives and are dropped when
  // the list or card they were for is gone.
  void ShowOnline();
  // The service's address; tests point it at their own service before the first call.
  void SetOnlineUrl(std::string AUrl);
  void OnlineAccountClick();
  // After the captain's name or code changed: the call sign is renamed on the service.
  void OnlineSyncName();
  // AMode 1 quick play, 2 a game for a friend (AInvite: the call sign invited), 3 join by
  // ACode, 4 a public game.
  void OnlineStart(int AMode, const std::string& ACode = {}, const std::string& AInvite = {});
  void OnlineCancelWaiting();
  // "🔁 Odveta" on an online result: the last host invites with the fleets swapped, the last
  // guest waits up to a minute for that invitation and accepts it; against a bot, quick play.
  void OnlineRematch();
  void OnlineOpenList(int AKind, bool ASilent = false);
  void OnlineListAction(int AIndex, int AButton);
  void OnlineFriendAdd(const QString& ACallSign);
  // Fetches a shared replay by its code and saves it into the replay folder.
  void OnlineFetchReplay(const QString& AText);
  // Uploads the replay of the online battle just played (the result screen).
  void OnlineUploadReplay();
  TfrmOnline* OnlineFrame() const { return FOnline; }
  bool OnlineBattle() const { return FOnlineTransport != nullptr; }
  const TOnlineRating& OnlineKnownRating() const { return FOnlineRating; }
  // The rating line shown on the result screen of an online battle, empty before.
  const std::string& OnlineEloText() const { return FOnlineEloText; }
  // The code the last upload got, empty before.
  const std::string& OnlineReplayCode() const { return FOnlineReplayCode; }
  // Leaves an online game and waits for the leave to reach the service (at most 3 s).
  void OnlineLeaveNow(const std::string& AReason);

  // The guide (guide/): the parrot's overlay and the window's side of it.
  TGuideOverlay* Guide() const { return FGuide; }
  // Anchors and camera (guide_anchors.cpp): a key as a rectangle in the overlay's
  // coordinates (false when nothing visible names it), the camera moved for a step.
  bool GuideAnchorRect(const std::string& AKey, QRectF& ARect);
  // The menu's and the settings' keys ("tile:", "set:"); part of GuideAnchorRect.
  bool MenuAnchorRect(const std::string& AKey, QRectF& ARect);
  std::vector<THexCoord> GuideHexes(std::string_view AList) const;
  void GuideFocus(const std::string& AKey);
  // ATopPanel: the guide's panel may go to the top for this step (not while it points at a
  // control in the top bar), so the hexes may be framed below it.
  void FitHexes(const std::vector<THexCoord>& AHexes, bool ATopPanel = true);
  void PanToHex(const THexCoord& AHex, double AY);
  // Tours (guide_tours.cpp): which tour starts when, the questions and the training gate.
  void WelcomeCheck();
  void StartWelcome();
  void GuideFinished(bool ACompleted);
  void AskSettingsTour();
  void OpenWelcomeSettings();
  void AskTraining();
  // True when the gate holds the battle start AThen back to offer the training first.
  bool TrainingGate(TProc AThen);
  // Trainings (guide_training.cpp).
  void PickTraining();
  void StartTraining();
  void StartShipTraining();
  // The battle training's extra pirate, before the player's turn begins.
  void TrainingReinforceTurn();
  // A board click on AHex is taken now (always outside a battle lesson).
  bool LessonAllowsHexNow(const THexCoord& AHex) const;
  // The battle lesson runs: the guide is active with the set key "battle".
  bool BattleLesson() const;
  // Tells the guide what the player did, when it runs.
  void GuideNotify(const std::string& AEvent);
  bool TrainingActive() const { return FTrainingActive; }
  bool ShipTrainingActive() const { return FShipTrain; }

  // The log header written at start-up: "=== Keelwright v… (date) platform kind: … ===".
  static std::string LogHeaderText();
  // The build date as "yyyy-mm-dd".
  static std::string BuildDateText();

 protected:
  void keyPressEvent(QKeyEvent*) override;
  void keyReleaseEvent(QKeyEvent*) override;
  // Tab is the next ship on the battle board, not the next focus.
  bool event(QEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void closeEvent(QCloseEvent*) override;

 private:
  // The guide's overlay and the tours' state (guide/).
  TGuideOverlay* FGuide = nullptr;
  void CreateGuide();
  std::string FWelcomeDone;   // the captain welcomed since start-up
  bool FGuideSolo = false;    // the welcome was started from the settings and leads nowhere
  int FAskKind = 0;           // 0 none, 1 the settings tour, 2 the training, 3 the gate
  TProc FGateThen;            // the battle start held back by the gate
  bool FGatePassing = false;  // the held-back start runs: the gate lets it through
  int FWelcomeChain = 0;      // 1 while the settings were opened by the welcome chain
  bool FTrainingActive = false;
  bool FShipTrain = false;
  bool FTrainPirate2 = false;
  bool FMassacreTold = false;

  // Start-up, in order.
  void LoadCaptains();
  void CreateFrames();
  void CreateTimers();
  void CreateBattleScreen();
  void WriteLogHeader();

  // Captain screens (captain_flow.cpp).
  void CreateCaptainFrames();
  // The names a new (AEdit false) or the edited captain may not take.
  QStringList CaptainNamesTaken(bool AEdit) const;
  bool CaptainScreenBusy();
  // Gives up a suspended rated battle (asking first) before another captain takes over.
  void ConfirmLeaveRatedBattle(TProc AThen);
  void HotseatSetupContinue();
  // The back step of a visible captain, captain list or settings screen.
  bool CaptainScreensBack();
  // After start-up: a failed first save is shown, a first run opens the new captain.
  void CaptainStartUp();

  // Menu screens (menu_screens.cpp).
  void CreateMenuScreens();
  // The tile pictures for the language and the captain's portrait on tile 1.
  void RefreshMenuTiles();
  void OnSetupStart(int APick);
  void OnSetupBack();
  // The setup's or the news list's own step back; true when it took the key.
  bool MenuScreensBack();
  // A tile whose screen comes later: says so plainly.
  void ScreenComesLater(const QString& ATitle, const QString& AText);

  // The editor's side (editor_flow.cpp).
  void CreateEditor();
  // Runs AThen at once, or after asking when the map has edits that would be lost.
  void EditorDiscard(TProc AThen);
  QString EditorDefaultName() const;
  // The map reads without errors (AMap gets it); otherwise says why under ATitle.
  bool EditorMapReady(const QString& ATitle, const std::string& AName, TMapV2* AMap);
  void EditorSave();
  void EditorSaveAs(const std::string& AName, bool AOverwrite);
  void EditorPaste();
  void EditorImport(const TMapImport& AImport, bool AOverwrite);
  void EditorShare();
  void EditorPlay();
  bool EditorBack();
  bool EditorKey(QKeyEvent* AEvent);
  TfrmEditor* FEditor = nullptr;
  TKelListView* FEditorList = nullptr;
  std::vector<TEditorEntry> FEditorEntries;
  std::string FEditorFile;  // the file the edited map came from or went to

  // The codex's step back while it shows; true when it took the key.
  bool CodexBack();
  void CodexClosed();
  TfrmCodex* FCodex = nullptr;
  bool FCodexFromBattle = false;

  void SetScreenOn(bool AOn);
  void ApplySideColours();
  void RefreshBattleBars();
  void Repaint();
  int CaptainFlag();
  QWidget* BuildBoardPage();
  // The top bar, the status line and the bottom bar of the board page, wired.
  void BuildBattleBars(QWidget* APage);

  // Board clicks: whether the local side may click now, the plan and the enemy cases.
  bool TakesClicks() const;
  void PlanClick(const THexCoord& AHex, const std::string& ADesc);
  void EnemyClick(int AUnit, const std::string& ADesc);
  void FinishPlayerAction(const TGameAction& AAction);

  // The window as the session's observer (session_view.cpp).
  void ActionAccepted(const TSimState& ABefore, const TGameAction& AAction,
                      const TSimState& AAfter) override;
  void LogLine(const std::string& ALine) override;
  void ComputerThinking(Byte ASide) override;
  void TurnEnded(Byte ASide, const TSimState& AState) override;
  void SideToMove(Byte ASide, const TSeat& ASeat) override;
  void BattleOver(const TBattleEnd& AEnd) override;
  void CreateSession();
  // A setup or a test may change the screen's battle between moves: the session plays on
  // from it (its state, the local side, whether it counts).
  void HandScreenToSession();
  // The end as the screen shows it: selection off, the record, the result screen.
  void ShowBattleEnd(const TBattleEnd& AEnd);

  // The online screen and the online battle (online_flow.cpp, online_play.cpp).
  TOnlineWorker& Online();
  void CreateOnlineFrame();
  bool OnlineBack();
  void OnlineDialog(const TOnlineDialog& ADialog);
  void OnlineCreateAccount();
  void OnlineRegister(const std::string& AName, std::int32_t ANum);
  void OnlineAskRecovery();
  void OnlineRecover(const std::string& ACode);
  void OnlineRefreshAccount();
  void OnlineInboxPoll();
  void OnlineLobbyPoll();
  void OnlineLadderPreview();
  void OnlineWaitingUpdate(const TTransportInfo& AInfo);
  void OnlineLog(const std::string& ALine);
  // The online battle: snapshots, the clock, refused actions, the rating line.
  bool OnlineInfoChanged(const TTransportInfo& AInfo);
  void OnlineClockTick();
  // Whether an own action may still go to the service (the clock and the half-turn).
  bool OnlineActionAllowed();
  void OnlineOwnExpired();
  void OnlineRebuild(const TOnlineRebuild& ARebuild);
  void OnlineShowRating(const TTransportInfo& AInfo);
  void OnlineBattleStarted(const TNetStartInfo& AInfo);
  std::unique_ptr<TOnlineWorker> FOnlineWorker;
  // Dropped before the worker: the window owns both, and the destructor orders them.
  std::shared_ptr<TOnlineTransport> FOnlineTransport;
  TLifeToken FOnlineLife;
  std::string FOnlineUrl;
  TfrmOnline* FOnline = nullptr;
  TOnlineRating FOnlineRating;
  int FOnlineMode = 0;
  std::string FOnlineInvite;
  bool FOnlineBotOk = false;
  int FOnlineTurnSecs = 60;
  int FOnlineMission = 0;
  bool FInboxBusy = false, FLobbyBusy = false, FLadderBusy = false;
  std::int64_t FInviteSeen = 0;
  std::vector<std::string> FInviteCodes;
  std::vector<std::string> FListKeys;
  double FOnlineDeadline = 0, FOnlineSrvNow = 0;
  QElapsedTimer FOnlineWatch, FOnlineIdle;
  TPresencePrompt FOnlinePrompt;
  int FOnlineLeft = -1, FOnlineOppOff = -1;
  int FOnlineMissedSeen = 0, FOnlineOwnMissedSeen = 0;
  int FOnlineEloStart = 0;
  std::string FOnlineEloText;
  bool FOnlineVoidSeen = false;
  bool FOnlinePlayed = false;  // the battle on the board was an online one
  std::string FOnlineOpp;      // the opponent's call sign, for a rematch
  std::string FOnlineReplayCode;
  bool FOnlineWasHost = false;
  Byte FOnlineOwnOwner = 1;
  Byte FRematchOwner = 0;       // the host's fleet of the rematch being started, 0 none
  std::string FRematchPartner;  // awaited invitation's sender, empty none
  qint64 FRematchDeadline = 0;
  bool FRematchBusy = false;
  void OnlineRematchTick();

  // Networked play (net_play.cpp), the window's side of the controller.
  friend class TWindowNetHost;
  void CreateNetOverlays();
  void LayoutNetOverlays();
  // Whether the address check passes: the address others reach this game by, or a
  // message and the way back to the LAN setup.
  bool NetAddressOk(std::string& AAddress);
  // Drops the last game's controller and transport (never from inside their callbacks).
  void DropNetGame();
  void MakeNetGame();
  void NetStartBattle(const TNetStartInfo& AInfo);
  void NetInfoChanged(const TTransportInfo& AInfo);
  void NetLostConnection();
  // The battle ends on this screen with a winner the rules did not find (a resignation).
  void NetEndBattle(Byte AWinner, const std::string& ANote);
  void NetVoided(const std::string& AReason);
  // The end of a networked battle: the result goes to the peer and into the record.
  void NetBattleEnded(Byte AWinner);
  // The own half-turn ends: the hash goes out, then the battle passes to the peer.
  void NetEndOwnTurn();
  void NetAutoStart();
  void NetAutoNext();
  // The replay of the battle just played came from the network ("wifi").
  bool NetPlayed() const;
  std::unique_ptr<INetLink> FNet;
  std::unique_ptr<INetBattleHost> FNetHost;
  std::unique_ptr<TLanTransport> FNetTransport;
  std::unique_ptr<TNetBattle> FNetBattle;
  bool FNetWaiting = false;
  bool FNetJoining = false;  // searching hosts, the join card open
  bool FNetLeft = false;     // this end left: what the transport says next is not news
  bool FNetResumeAI = false;
  bool FNetVoidSeen = false;
  unsigned FNetAttempt = 0;  // host or join attempt; a timer of an older one does nothing
  std::string FNetRemoteName;
  std::string FNetRemoteAvatar;
  TColor FNetOppCol = 0;
  std::vector<TFoundHost> FFoundHosts;
  int FNetAutoLvl = 0;
  bool FNetAutoRunning = false;
  unsigned FNetAutoGen = 0;
  std::vector<TGameAction> FNetAutoActs;
  size_t FNetAutoIdx = 0;
  QElapsedTimer FEmoteWatch;
  TNetCard* FNetCard = nullptr;
  TEmotePanel* FEmotePanel = nullptr;
  TEmoteToast* FEmoteToast = nullptr;

  std::unique_ptr<IPlatformHooks> FHooks;
  std::mt19937 FRandom;
  QElapsedTimer FClock;
  qint64 FStartMs = 0;
  std::vector<std::string> FStartNotes;  // logged after the header (the log starts empty)

  TProfileManager FProfiles;
  bool FFirstRun = false;
  TBattleScreenState FBattle;
  TBattleLog FLog;
  TBackgroundJobs FJobs;
  std::unique_ptr<IJobRunner> FSessionJobs;  // the computer's searches on FJobs
  std::unique_ptr<TBattleSession> FSession;
  // Made before the screens: buttons click through it.
  std::unique_ptr<TSoundPlayer> FSound;
  // While the session applies a player's action, its end waits for the action's report.
  bool FHoldEnd = false;
  std::optional<TBattleEnd> FHeldEnd;
  bool FComputerTurn = false;  // the session's computer plays a turn (thinking or shown)
  TTurnTally FTurnTally;       // what the opponent's turn did so far
  // Damage numbers and sinking labels rising from the board fade with this timer.
  QTimer FFloatTimer;
  void ShowHits(const TSimState& ABefore, const TGameAction& AAction, const TSimState& AAfter);
  void ShowTurnSummary();
  std::unique_ptr<TGfxHelper> FGfx;

  int FUIMode = -1;
  bool FScreenOn = false;
  bool FSwallowBackRelease = false;
  THudState FHud;
  // Counts the battles started; delayed work of an older battle finds it changed.
  unsigned FBattleGen = 0;
  TAnimState FAnim;
  // The sailing route of an action: the plan when it leads there, else the cheapest one;
  // at speed 0 only the jump a shot needs.
  std::vector<THexCoord> ActionRoute(const TGameAction& AAction, int ASpeed,
                                     const std::vector<THexCoord>* APlanned) const;
  void ResetAnimation();
  // Clears the animation and calls its completion.
  void FinishAnimation();
  // Drops the animation without calling its completion (a new battle).
  void StopAnimation();
  // The end and the start of battles, computer play and fleet orders.
  bool FEndSpectator = false;        // the battle that ended was watched, not played
  std::optional<int> FEndEloBefore;  // the captain's rating before a rated battle's end
  std::string FLastReplay;
  unsigned FReplaySavedGen = ~0u;
  std::vector<TGameAction> FFleetActs;
  size_t FFleetIdx = 0;
  bool FFleetTold = false;
  void LogCaptainBonus(Byte ASide, int ALevel);
  // Hotseat: the side that now moves becomes the local side; the device changes hands.
  void HandOverHotseat();
  void ReplayFinish(const std::string& ATitle, const std::string& ADesc);

  // Campaigns: as read, the one shown (-1 the tile list) and the campaign of each tile
  // after the training tile (tile k is campaign FCampTiles[k - 1]).
  std::vector<TCampaignV2> FCampaigns;
  bool FCampsLoaded = false;
  int FCampSel = -1;
  std::vector<int> FCampTiles;
  TfrmCampaigns* FCampView = nullptr;
  void CreateCampaignView();
  bool CampaignScreenBack();

  QWidget* FMenuBar = nullptr;  // the thin title bar of menu pages
  QLabel* FMenuBarTitle = nullptr;
  TFlatButton* FMenuBarShare = nullptr;
  QStackedWidget* FStack = nullptr;
  TfrmMenu* FMenu = nullptr;
  QWidget* FGamePage = nullptr;
  TBattleTopBar* FTopBar = nullptr;
  QWidget* FGameBar = nullptr;  // the status line and the bottom bar
  TBattleBottomBar* FBottomBar = nullptr;
  QLabel* FStatus = nullptr;
  QLabel* FVersion = nullptr;
  TBoardView* FBoard = nullptr;
  TLogPage* FLogPage = nullptr;
  TfrmResult* FResult = nullptr;
  TfrmMessage* FMsg = nullptr;
  TfrmBattleSetup* FSetup = nullptr;
  TfrmAbout* FAbout = nullptr;
  TfrmTest* FTestPage = nullptr;  // made on first use: the sparring bots' panel
  TKelListView* FNewsView = nullptr;
  QWidget* FNewsBackTo = nullptr;
  TfrmCaptain* FCaptain = nullptr;
  TfrmCaptains* FCaptains = nullptr;
  TfrmSettings* FSettings = nullptr;
  bool FSelectingP2 = false;
  std::string FP1Id;
  bool FSettingsFromBattle = false;
  bool FSettingsFromCaptain = false;
  bool FCropUnlocked = false;
  bool FApplyingPrefs = false;
  std::string FStartSaveError;

  QTimer FAnimTimer;
  QTimer FInboxTimer;
  QTimer FLobbyTimer;
  QTimer FOnlineTimer;
  QTimer FSparTimer;
  QTimer FRpTimer;
  QTimer FRematchTimer;

  // Last, so it goes first: it lends the board and puts the player's battle back.
  friend class TReplayViewer;
  std::unique_ptr<TReplayViewer> FViewer;
};

// One effect picture at a point, turned by AAngle degrees in a square of side ASize;
// nothing at opacity <= 0.01, opacity capped at 1; a missing picture draws an orange disc.
void DrawFx(QPainter& ACanvas, const QString& ARes, QPointF APoint, double ASize, double AAngle,
            double AOpacity);
// The shot of the animation state over a board seen through the camera (DrawShotFx).
void PaintShotFx(QPainter& ACanvas, const TAnimState& AAnim, const TBoardCamera& ACam, double r);

}  // namespace kel

/*
 * Runs the main window. The constructor builds, in a fixed order, the captains, sound, pictures,
 * stacked pages, timers, battle screen and a first battle, then writes the log header and shows
 * the menu. A QStackedWidget holds the pages at pgMenu, pgGame, pgLog and pgResult, and the test
 * page is appended on first use. SetUIMode switches the battle bars, version label, back-to-battle
 * button and keep-screen-on between menu mode 0 and battle mode 1. FBattle is the battle-screen
 * state shared by the board callbacks and by the new-game, suspend, resume and surrender paths.
 * FBattleGen is bumped whenever a battle is replaced or given up. The destructor and closeEvent
 * stop timers and background jobs before the network objects and child widgets go.
 */
#include "app/shell/main_window.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cstdio>
#include <cstring>

#include "ai/profiles.h"
#include "app/battle_screen/battle_bars.h"
#include "app/battle_screen/battle_keys.h"
#include "app/battle_screen/net_panel.h"
#include "app/battle_screen/phone_layout.h"
#include "app/board/assets.h"
#include "app/board/board_view.h"
#include "app/board/gfx_helper.h"
#include "app/guide/guide_lesson.h"
#include "app/guide/guide_overlay.h"
#include "app/replay/replay_viewer.h"
#include "app/screens/menu_frame.h"
#include "app/screens/result_frame.h"
#include "app/screens/setup_frame.h"
#include "app/screens/test_frame.h"
#include "app/shell/log_page.h"
#include "app/shell/platform_hooks.h"
#include "app/shell/qt_ui_queue.h"
#include "app/shell/sound.h"
#include "app/shell/widgets.h"
#include "net/lan_transport.h"
#include "net/net_battle.h"
#include "net/net_link.h"
#include "rules/catalog.h"
#include "rules/format.h"
#include "rules/lang.h"
#include "rules/map_v2.h"
#include "rules/missions.h"
#include "rules/text_util.h"

namespace kel {

namespace {

// Converts using the view's explicit size, so a string_view that is not null-terminated still
// converts correctly.
QString Q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// __DATE__ ("Mmm dd yyyy") as "yyyy-mm-dd".
std::string BuildDate() {
  // Month names are three letters each, so month i starts at offset 3 × i. If no name matches,
  // month stays 1.
  static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  const char* d = __DATE__;
  int month = 1;
  for (int i = 0; i < 12; ++i)
    if (std::strncmp(d, kMonths + 3 * i, 3) == 0) month = i + 1;
  // __DATE__ pads a one-digit day with a space. A day field of " 5" gives 0 × 10 + 5 = 5, and "25"
  // gives 2 × 10 + 5 = 25.
  const int day = (d[4] == ' ' ? 0 : d[4] - '0') * 10 + (d[5] - '0');
  char buf[32];
  // %.4s copies only the four year characters that start at offset 7. Month 3 and day 5 come out
  // as yyyy-03-05.
  std::snprintf(buf, sizeof buf, "%.4s-%02d-%02d", d + 7, month, day);
  return buf;
}

// The shared look of the title-bar buttons. The height is fixed at 38, so a caller only sets the
// width.
TFlatButton* BarButton(const QString& ACaption, QWidget* AParent) {
  auto* b = new TFlatButton(ACaption, AParent);
  b->SetColors(0xFF13233A, 0xFF1E3A5F, 0xFFFFFFFF);
  b->SetFontSize(15, true);
  b->SetRadius(10);
  b->setFixedHeight(38);
  return b;
}

// A plain widget filled with AFill through its palette's Window role, which autoFillBackground
// makes it paint.
QWidget* Bar(QWidget* AParent, TColor AFill) {
  auto* w = new QWidget(AParent);
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, Col(AFill));
  w->setPalette(pal);
  return w;
}

}  // namespace

std::string TFormMain::BuildDateText() {
  return BuildDate();
}

// NDEBUG picks the build kind. The line carries version, build date, platform and kind, and
// WriteLogHeader writes it first.
std::string TFormMain::LogHeaderText() {
#ifdef NDEBUG
  const char* kind = "Release";
#else
  const char* kind = "Debug";
#endif
  return Fmt("=== Keelwright v%s (%s) %s %s: Bitevní deník spuštěn ===", kAppVersion, BuildDate(),
             "Linux", kind);
}

// AHooks may be null, in which case CreatePlatformHooks supplies them. FJobs posts its results
// through the queue returned by AppUiQueue.
TFormMain::TFormMain(std::unique_ptr<IPlatformHooks> AHooks, QWidget* AParent)
    : QWidget(AParent),
      FHooks(AHooks ? std::move(AHooks) : CreatePlatformHooks()),
      FJobs(AppUiQueue()) {
  // Start-up, in this order. The clock first, for the start-up time in the log.
  FClock.start();
  // WriteLogHeader subtracts this from the clock to report how long start-up took to reach the
  // menu.
  FStartMs = FClock.elapsed();
  // Seeded once per run from random_device, so different runs do not repeat the same random
  // sequence.
  FRandom.seed(std::random_device{}());
  setWindowTitle(QStringLiteral("Keelwright"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Col(0xFF0B1320));
  setPalette(pal);
  setFocusPolicy(Qt::StrongFocus);

  FSound = std::make_unique<TSoundPlayer>();
  // Every flat button plays its click through this window's player. The destructor sets this back
  // to null, so no button calls into a destroyed window.
  TFlatButton::ClickSound() = [this] { FSound->Play(scClick); };
  // Captains (the first one is made on a first run).
  LoadCaptains();
  // Language (the game stays Czech), the base ship look, the ship table.
  SetCurrentLanguage(0);
  FBattle.FLookBase = CurrentShipLook();
  LoadShipTable();
  // Pictures for the screens, then the screens and overlays.
  FGfx = std::make_unique<TGfxHelper>(this);
  // The level is set before the frames are built, and the first NewGame below takes it as its
  // level.
  FBattle.FAILevel = 2;
  CreateFrames();
  CreateTimers();
  SetStatus(QStringLiteral("⚓ Kapitán: ") + Q(FProfiles.CurrentName()));
  // The battle screen's defaults and the Back key.
  CreateBattleScreen();
  // The platform's Back key goes through HandleBackKey as a real Back press. The return value says
  // whether the key was used.
  FHooks->SetBackHandler([this] { return HandleBackKey(true); });
  // A battle exists from the start, so the board is never empty.
  CreateSession();
  // NewGame calls into FBoard, which exists only after CreateFrames has built the board page.
  NewGame(0, FBattle.FAILevel);
  // The log starts with its header.
  WriteLogHeader();
  ShowMenu();
  CaptainStartUp();
}

TFormMain::~TFormMain() {
  // Nothing may land in this window once it goes: stop the timers, then every background
  // thread (joined), before the child widgets are destroyed.
  for (QTimer* t : {&FAnimTimer, &FInboxTimer, &FLobbyTimer, &FOnlineTimer, &FSparTimer, &FRpTimer,
                    &FRematchTimer})
    t->stop();
  // The board's zoom timer is not in the list above, so it is stopped separately and only if the
  // board was built.
  if (FBoard) FBoard->ZoomTimer().stop();
  // Joins every job and renews the life token, so results already in the UI queue find no
  // receiver.
  FJobs.StopAll();
  // The networked game goes before the screens it reports to; an online transport before
  // its worker, and nothing the worker posts lands here any more.
  FOnlineLife.Revoke();
  // A LAN battle still joined announces that it leaves. closeEvent sets FNetLeft when it has
  // already left, so the leave is not sent twice.
  if (FNetBattle && !FNetLeft) FNetBattle->Leave("close");
  // The worker is flushed before any of the resets below, while the transports it may use still
  // exist.
  if (FOnlineWorker) FOnlineWorker->Flush(3000);
  FNetBattle.reset();
  FNetTransport.reset();
  FOnlineTransport.reset();
  FOnlineWorker.reset();
  FNet.reset();
  // The handler captures this window, so it is cleared before a late Back press could reach a
  // destroyed window.
  FHooks->SetBackHandler(nullptr);
  // Undoes keep-screen-on only if SetScreenOn last turned it on.
  if (FScreenOn) FHooks->SetKeepScreenOn(false);
  TFlatButton::ClickSound() = nullptr;
}

void TFormMain::LoadCaptains() {
  SetProfileFileName("kel_players.json");
  std::string note;
  // A failed load with an empty note adds nothing. A note waits in FStartNotes because the log
  // header is written later.
  if (!FProfiles.Load(note) && !note.empty()) FStartNotes.push_back("Kapitáni: " + note);
  // With no captain at all, one default captain is made and saved, and FFirstRun marks the first
  // run.
  if (FProfiles.Count() == 0) {
    FProfiles.AddPlayer("Kapitán", 0, 1200, 0, false, 0, false);
    std::string err;
    if (!FProfiles.Save(err)) {
      FStartNotes.push_back("Kapitáni: profil nelze uložit: " + err);
      FStartSaveError = err;  // told to the player once the screens exist
    }
    FFirstRun = true;
  }
}

void TFormMain::CreateFrames() {
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);

  // The thin title bar of the menu pages: back, title, share.
  FMenuBar = Bar(this, 0xFF0D1B2E);
  auto* mb = new QHBoxLayout(FMenuBar);
  mb->setContentsMargins(8, 6, 8, 6);
  auto* back = BarButton(QStringLiteral("‹"), FMenuBar);
  back->setFixedWidth(46);
  FMenuBarTitle = new QLabel(FMenuBar);
  FMenuBarTitle->setFont(SizedFont(17, true));
  FMenuBarTitle->setStyleSheet(QStringLiteral("color: #FFD166;"));
  // The Ignored horizontal policy lets a long title be clipped instead of widening the bar.
  FMenuBarTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  FMenuBarShare = BarButton(QStringLiteral("📤"), FMenuBar);
  FMenuBarShare->setFixedWidth(46);
  mb->addWidget(back);
  mb->addWidget(FMenuBarTitle, 1);
  mb->addWidget(FMenuBarShare);
  connect(back, &QAbstractButton::clicked, this, [this] { ShowMenu(); });
  // The share button exports the log. ShowMenuBar shows it only for the titles "Deník" and "Test".
  connect(FMenuBarShare, &QAbstractButton::clicked, this, [this] { btnCopyLogClick(); });
  FMenuBar->hide();
  col->addWidget(FMenuBar);

  FStack = new QStackedWidget(this);
  col->addWidget(FStack, 1);

  FMenu = new TfrmMenu(FStack);
  FMenu->OnMenuTile = [this](int t) { OnMenuTile(t); };
  FMenu->LoadIcons(FGfx.get());
  // Tile 14, the test page, starts hidden.
  FMenu->SetTileVisible(14, false);
  // Each page is inserted at its TPage constant, because CurrentPage casts the stack's current
  // index straight back to TPage.
  FStack->insertWidget(pgMenu, FMenu);

  FGamePage = BuildBoardPage();
  FStack->insertWidget(pgGame, FGamePage);
  CreateNetOverlays();

  FLogPage = new TLogPage(FStack);
  FLogPage->OnBackToBattle = [this] { ShowBoardPage(); };
  FLogPage->OnExport = [this] { btnCopyLogClick(); };
  FLogPage->OnReplayList = [this] { Viewer()->ShowList(); };
  FLogPage->OnLastReplay = [this] { Viewer()->OpenLast(); };
  FStack->insertWidget(pgLog, FLogPage);
  // From here on every new log line and every clear is mirrored into the page, which keeps the
  // page in step with FLog.
  FLog.OnLine = [this](const std::string& l) { FLogPage->AppendLine(Q(l)); };
  FLog.OnClear = [this] { FLogPage->ClearLines(); };

  FResult = new TfrmResult(FStack);
  FResult->Init(FGfx.get());
  FResult->OnAgain = [this] { CloseResult(true); };
  FResult->OnMenu = [this] { CloseResult(false); };
  FResult->OnReplay = [this] { ResultReplay(); };
  FResult->OnShare = [this] {
    // Joins title, description and stats one per line, then the version, as plain text. Nothing is
    // copied if there is no clipboard.
    const QString text = FResult->TitleText() + QLatin1Char('\n') + FResult->DescText() +
                         QLatin1Char('\n') + FResult->StatsText() + QLatin1Char('\n') +
                         QStringLiteral("Keelwright v") + Q(kAppVersion);
    if (QClipboard* cb = QGuiApplication::clipboard()) cb->setText(text);
  };
  FStack->insertWidget(pgResult, FResult);
  CreateCaptainFrames();
  CreateMenuScreens();
  CreateCampaignView();
  CreateOnlineFrame();
  // For an online battle Next uploads the replay; otherwise it moves on in the campaign.
  FResult->OnNext = [this] {
    if (OnlineBattle())
      OnlineUploadReplay();
    else
      CampaignNext();
  };

  FVersion = new QLabel(QStringLiteral("v") + Q(kAppVersion), this);
  FVersion->setStyleSheet(QStringLiteral("color: #64748B;"));
  FVersion->setFont(SizedFont(11, false));
  // Clicks pass through the version label to the widget beneath it.
  FVersion->setAttribute(Qt::WA_TransparentForMouseEvents);

  // The guide lies over the screens, under the message frame.
  CreateGuide();

  // The message frame lies over everything; hidden until a message comes.
  FMsg = new TfrmMessage(this);
  FMsg->hide();
}

QWidget* TFormMain::BuildBoardPage() {
  auto* page = new QWidget(FStack);
  auto* col = new QVBoxLayout(page);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);

  // The view works on FBattle directly. Clicks, drags and hovers come back through the callbacks
  // set here.
  FBoard = new TBoardView(FBattle, page);
  FBoard->OnHexClick = [this](THexCoord AHex, Qt::MouseButton AButton) {
    BoardClick(AHex, AButton);
  };
  FBoard->OnWaypointDrag = [this](bool AReleased) { WaypointDragged(AReleased); };
  // The battle lesson lets a waypoint move only at its drag step, onto its hex.
  FBoard->MayHoldWaypoint = [this] {
    // Without a running battle lesson, FGuide is never touched: the step key is empty and pending
    // is false.
    return LessonHoldsWaypoint(BattleLesson(), BattleLesson() ? FGuide->StepKey() : "",
                               BattleLesson() && FGuide->Pending());
  };
  FBoard->MayMoveWaypoint = [this](int AIdx, const THexCoord& AHex) {
    return LessonMovesWaypoint(BattleLesson(), AIdx, FBattle.FPlannedPath.size(), AHex);
  };
  FBoard->OnHexHover = [this](THexCoord AHex) { BoardHover(AHex); };
  // The battle lesson moves the camera itself; a selection must not pull it away.
  FBoard->IsLessonRunning = [this] { return BattleLesson(); };
  // Decided at the battle's first layout, when the window has its real size.
  FBoard->OnStartView = [this](QSizeF) {
    // Both cards fold or unfold together, depending on the window size. When folded, both insets
    // are the header height plus 12, so a 40 px header gives 52. Otherwise both insets are 0.
    const bool folded = CardsStartFolded(width(), height());
    FHud.FShipCardCollapsed = folded;
    FHud.FLogCardCollapsed = folded;
    const float header = folded ? static_cast<float>(FHud.FHudHdrH + 12) : 0.0f;
    return TViewInsets{header, header};
  };
  FBoard->Painter().OnShotFx = [this](QPainter& ACanvas, double r) { DrawShotFx(ACanvas, r); };
  // Runs before the column below, which lays out FTopBar and FGameBar around the board.
  BuildBattleBars(page);

  col->addWidget(FTopBar);
  col->addWidget(FBoard, 1);
  col->addWidget(FGameBar);
  return page;
}

void TFormMain::CreateTimers() {
  // The online polls and clocks run once the online screens exist; until then they are
  // made (so the shutdown order holds) but not started.
  FInboxTimer.setInterval(15000);
  FLobbyTimer.setInterval(10000);
  FOnlineTimer.setInterval(1000);
  FSparTimer.setInterval(3000);
  // FRpTimer repeats and FRematchTimer fires once. Their intervals are not set here.
  FRpTimer.setSingleShot(false);
  FRematchTimer.setSingleShot(true);
}

void TFormMain::CreateBattleScreen() {
  FBattle.FZoomSelLevel = 3;
  FBattle.FSelected = -1;
  FBattle.FLockedTargetIdx = -1;
  FBattle.FInspectedUnitIdx = -1;
  FAnimTimer.setInterval(AnimTickMs);
  // AnimTick runs every AnimTickMs while the animation timer is active.
  connect(&FAnimTimer, &QTimer::timeout, this, [this] { AnimTick(); });
  // Damage numbers rise and fade, then leave the board.
  FFloatTimer.setInterval(40);
  connect(&FFloatTimer, &QTimer::timeout, this, [this] {
    auto& f = FBattle.FFloats;
    // Every 40 ms each float ages by one and is removed when it reaches FloatFrames. If
    // FloatFrames were 25, a float would last 25 × 40 = 1000 ms.
    for (TBoardFloat& x : f) ++x.Age;
    std::erase_if(f, [](const TBoardFloat& x) { return x.Age >= FloatFrames; });
    // The timer stops itself once the last float has gone, so it costs nothing between hits.
    if (f.empty()) FFloatTimer.stop();
    // Repaints on every tick, including the last one, so removed floats disappear from the board.
    FBoard->update();
  });
  ApplyCaptainPrefs();
}

void TFormMain::WriteLogHeader() {
  // Clear also empties the log page through OnClear.
  FLog.Clear();
  AddLog(LogHeaderText());
  AddLog("Lodě: " + ShipTableSource());
  // Reports the time from the clock's start in the constructor to this point.
  AddLog(Fmt("Start: hlavní menu za %d ms", static_cast<long long>(FClock.elapsed() - FStartMs)));
  // Each start-up note is written once and then dropped.
  for (const std::string& n : FStartNotes) AddLog(n);
  FStartNotes.clear();
}

int TFormMain::CaptainFlag() {
  const TPlayerProfile* p = FProfiles.GetActive();
  // Returns -1 when no captain is active.
  return p ? p->PrefFlag : -1;
}

void TFormMain::ApplySideColours() {
  // The opponent's colour counts only in a networked game; otherwise 0 is passed.
  FBattle.ApplySideColours(CaptainFlag(), FBattle.FNetGame ? FNetOppCol : 0);
}

void TFormMain::SetScreenOn(bool AOn) {
  // Only a real change reaches the hooks, and FScreenOn tells the destructor whether there is
  // anything to undo.
  if (AOn == FScreenOn) return;
  FScreenOn = AOn;
  FHooks->SetKeepScreenOn(AOn);
}

void TFormMain::SetUIMode(int AMode) {
  FUIMode = AMode;
  // In mode 1 (battle) both bars show. In mode 0 (menu) the version label shows and the
  // back-to-battle button and keep-screen-on are off. Any non-zero mode hides the menu bar and
  // switches to the board page.
  const bool battle = AMode == 1;
  FTopBar->setVisible(battle);
  FGameBar->setVisible(battle);
  FVersion->setVisible(AMode == 0);
  FLogPage->SetBackToBattleVisible(AMode != 0);
  if (AMode != 0) {
    FMenuBar->hide();
    FStack->setCurrentIndex(pgGame);
  }
  SetScreenOn(AMode != 0);
}

void TFormMain::ShowMenu() {
  // FGuide and FSetup are checked because ShowMenu can run before either exists.
  if (FGuide) FGuide->Stop(false);
  SetUIMode(0);
  FMenuBar->hide();
  FSelectingP2 = false;
  if (FSetup) FSetup->CloseOverlay();
  FMenu->SetTileEnabled(4, true);
  // Continue is enabled only while a suspended battle is waiting.
  FMenu->SetContinueEnabled(FBattle.FBattleSuspended);
  RefreshMenuTiles();
  FStack->setCurrentIndex(pgMenu);
  FMenu->LayoutTiles();
  SetStatus(QStringLiteral("Hlavní menu"));
  // The guide welcomes a captain once the menu has settled and nothing covers it.
  RunAfter([this] { WelcomeCheck(); }, 300);
}

void TFormMain::ShowMenuBar(const QString& ATitle) {
  FMenuBarTitle->setText(ATitle);
  // The test compares the visible title text itself, so any title other than these two hides the
  // share button.
  FMenuBarShare->setVisible(ATitle == QStringLiteral("Deník") || ATitle == QStringLiteral("Test"));
  FMenuBar->show();
}

void TFormMain::OnMenuTile(int ATile) {
  // Tiles 1 to 14 each open one screen; any other value does nothing.
  switch (ATile) {
    case 1:
      ShowCaptainScreen(0);
      break;
    case 2:
      ShowCaptainScreen(1);
      break;
    case 3:
      ShowCaptainList();
      break;
    case 4:
      ShowCampaigns(-1);
      break;
    case 5:
      ShowMapsSetup();
      break;
    case 6:
      ShowHotseatSetup();
      break;
    case 7:
      ShowOnline();
      break;
    case 8:
      ShowEditor();
      break;
    case 9:
      ShowAboutScreen();
      break;
    case 10:
      ResumeBattle();
      break;
    case 11:
      ShowSettings();
      break;
    case 12:
      ShowCodex(false);
      break;
    case 13:
      ShowMenuBar(QStringLiteral("Deník"));
      ShowLogPage();
      break;
    case 14:
      // Opening the test page drops a suspended battle, so the menu's Continue is off when the
      // player returns.
      FBattle.FBattleSuspended = false;
      ShowMenuBar(QStringLiteral("Test"));
      ShowTestPage();
      break;
    default:
      break;
  }
}

void TFormMain::ShowBoardPage() {
  FStack->setCurrentIndex(pgGame);
  FBoard->update();
}

void TFormMain::ShowTestPage() {
  // The test page is built on first use and kept. It is appended after the pages CreateFrames
  // inserted, and Redraw runs on every visit.
  if (!FTestPage) {
    FTestPage = new TfrmTest(FStack);
    FStack->addWidget(FTestPage);
  }
  FTestPage->Redraw();
  FStack->setCurrentWidget(FTestPage);
  SetStatus(QStringLiteral("Test"));
}

void TFormMain::ShowLogPage() {
  FStack->setCurrentIndex(pgLog);
}

TPage TFormMain::CurrentPage() const {
  return static_cast<TPage>(FStack->currentIndex());
}

void TFormMain::NewGame(int AMissionIndex, int ALevel) {
  ++FBattleGen;  // whatever the last battle still has running lands nowhere
  StopAnimation();
  FBattle.FAIThinking = false;
  FComputerTurn = false;
  FHeldEnd.reset();
  FBattle.FBattleSuspended = false;
  FBattle.FPlayerActs = 0;
  FBattle.FAnimFollow = false;
  FBattle.FShipLab = false;
  FBattle.FAutoFinish = false;
  FBattle.FCampIdx = -1;
  FBattle.FCampMap = -1;
  FTrainingActive = false;
  FShipTrain = false;
  FTrainPirate2 = false;
  FMassacreTold = false;
  FBattle.FGuideShowUnit = -1;
  // A new battle is an ordinary one; hotseat and computer play set themselves up after.
  FBattle.FAIvsAI = false;
  FBattle.FHotseat = false;
  FBattle.FFleetMode = false;
  FBattle.FFleetRunning = false;
  FFleetActs.clear();
  FEndSpectator = false;
  FBattle.FEndWinnerSide = 0;
  // Outside a networked game the local player is always side 1. A networked game keeps the side it
  // was given.
  if (!FBattle.FNetGame) FBattle.FLocalSide = 1;
  // Runs after FLocalSide and FNetGame are settled, because the colours depend on both.
  ApplySideColours();

  FBattle.FCurrentMissionId = AMissionIndex;
  FBattle.FGameOver = false;
  FBattle.FRecordResult = false;
  FBattle.FBurns.clear();
  FBattle.FFloats.clear();
  FBattle.FHoverHex = {-1, -1};

  // The player's own map when one is active, with its saved headings.
  const TMissionDef mission =
      FBattle.FCustomActive ? FBattle.FCustomMission : GetMission(AMissionIndex);
  // A custom map is built with its saved facings. AMissionIndex is still stored as the current
  // mission id.
  FBattle.FState = FBattle.FCustomActive ? CreateMapBattleState(mission, FBattle.FCustomFacings)
                                         : CreateBattleState(mission);
  FBattle.FAILevel = ALevel;
  FBattle.FAIProfile = GetLevelProfile(ALevel);
  FBattle.ClearSelection();
  // Fitting waits for the next layout, when the board has its real size.
  FBoard->FitOnNextLayout();
  RefreshBattleBars();

  AddLog(Fmt("--- Nová hra: %s (%s), AI úroveň %d, Vítr: %s ---", BattleMapNumber(FBattle),
             MissionName(mission), ALevel, DirectionName(FBattle.FState.WindDir)));
  StartSession();
  Repaint();
}

void TFormMain::RefreshBattleBars() {
  UpdateHud();
}

void TFormMain::Repaint() {
  UpdateHud();
  if (FBoard) FBoard->update();
}

void TFormMain::AddLog(std::string_view AText) {
  // Every log write goes through FLog, which stamps the line and mirrors it to the page.
  FLog.Add(AText);
}

void TFormMain::btnCopyLogClick() {
  // The text is taken before the outcome line is added, so the export does not contain its own
  // result line.
  const std::string text = FLog.Text();
  if (QClipboard* cb = QGuiApplication::clipboard()) cb->setText(Q(text));
  const std::string path = LogExportPath();
  std::string err;
  if (ExportLogFile(text, err))
    AddLog("Log uložen do: " + path);
  else
    AddLog("Chyba zápisu logu: " + err);
  // Shown for 3 s whether or not the file was written; the log line added above says which
  // happened.
  ShowInfo(QStringLiteral("Bitevní Log"),
           QStringLiteral("Deník zkopírován do schránky i do souboru:\n") + Q(path), 3, mkInfo);
}

void TFormMain::ShowInfo(const QString& ATitle, const QString& AText, int ASeconds, int AKind) {
  // Before the message frame exists, a modal message box is used instead.
  if (!FMsg) {
    QMessageBox::information(this, ATitle, AText);
    return;
  }
  TMessageRequest r;
  // Any kind other than warning or error shows the INFO picture.
  r.Picture = AKind == mkWarning
                  ? QStringLiteral("WARNING")
                  : (AKind == mkError ? QStringLiteral("ERROR") : QStringLiteral("INFO"));
  r.Title = ATitle;
  r.Text = AText;
  // Zero or negative seconds give -1; for example, 3 s gives 3000 ms.
  r.TimeoutMs = ASeconds > 0 ? ASeconds * 1000 : -1;
  FMsg->Show(std::move(r));
}

void TFormMain::ShowAsk(const QString& ATitle, const QString& AText, const QString& AYes,
                        const QString& ANo, TProc AOnYes, TProc AOnNo, const QString& AAlt,
                        TProc AOnAlt) {
  // Without the message frame the question is dropped, and none of its callbacks runs.
  if (!FMsg) return;
  TMessageRequest r;
  r.Title = ATitle;
  r.Text = AText;
  r.Confirm = true;
  r.Yes = AYes;
  r.No = ANo;
  r.Alt = AAlt;
  r.OnYes = std::move(AOnYes);
  r.OnNo = std::move(AOnNo);
  r.OnAlt = std::move(AOnAlt);
  FMsg->Show(std::move(r));
}

void TFormMain::ShowInput(const QString& ATitle, const QString& AText, const QString& ADefault,
                          TInputProc AOnOk) {
  if (FMsg) FMsg->ShowInput(ATitle, AText, ADefault, std::move(AOnOk));
}

void TFormMain::RunAfter(TProc AFn, int AMs) {
  // An empty function is ignored.
  if (!AFn) return;
  // The window is the context: when it is destroyed first, the call is dropped.
  if (AMs <= 0)
    QMetaObject::invokeMethod(this, std::move(AFn), Qt::QueuedConnection);
  else
    QTimer::singleShot(AMs, this, std::move(AFn));
}

void TFormMain::SetStatus(const QString& AText) {
  // With no status label yet, the text is dropped, and Status returns an empty string.
  if (FStatus) FStatus->setText(AText);
}

QString TFormMain::Status() const {
  return FStatus ? FStatus->text() : QString();
}

void TFormMain::TrySuspendBattle() {
  // The cases are checked in order. A pending wait for an opponent is cancelled. A running
  // networked battle can only be left. A turn in play or AI-vs-AI play blocks the suspend. A
  // finished battle is not suspended.
  if (FNetWaiting) {
    if (OnlineBattle())
      OnlineCancelWaiting();
    else
      LanCancel();
    return;
  }
  if (FBattle.FNetGame && !FBattle.FGameOver) {
    NetLeaveAsk();  // a networked battle cannot wait in the menu
    return;
  }
  if (FBattle.FAnimating || FBattle.FAIThinking || FBattle.FAIvsAI) {
    ShowInfo(QStringLiteral("⚓ Bitva"), QStringLiteral("Počkej na dokončení tahu."), 2, mkInfo);
    return;
  }
  if (FBattle.FGameOver) return;
  // Yes suspends, No does nothing, and the third button, Vzdát, surrenders.
  ShowAsk(
      QStringLiteral("⚓ Odejít do menu?"),
      QStringLiteral("Bitva zůstane rozehraná — vrátíš se dlaždicí Pokračovat."),
      QStringLiteral("Ano"), QStringLiteral("Ne"),
      [this] {
        // The answer may come late: check again.
        if (FBattle.FAnimating || FBattle.FAIThinking || FBattle.FGameOver) return;
        FBattle.ClearSelection();
        // Set before ShowMenu, which enables Continue from this flag.
        FBattle.FBattleSuspended = true;
        AddLog("Bitva odložena — v menu Pokračovat");
        ShowMenu();
      },
      nullptr, QStringLiteral("Vzdát"), [this] { SurrenderBattle(); });
}

void TFormMain::ResumeBattle() {
  // Choosing tile 10 with nothing suspended only shows a note.
  if (!FBattle.FBattleSuspended) {
    ShowInfo(QStringLiteral("⚓ Pokračovat"), QStringLiteral("Žádná rozehraná bitva."), 2, mkInfo);
    return;
  }
  // The flag is consumed, so each suspend allows exactly one resume.
  FBattle.FBattleSuspended = false;
  SetUIMode(1);
  ShowBoardPage();
  RefreshBattleBars();
  Repaint();
  SetStatus(QStringLiteral("Pokračuješ v bitvě"));
}

void TFormMain::ConfirmDropSuspended(TProc AThen) {
  // With no suspended battle, AThen runs at once. Otherwise it runs only after Yes.
  if (!FBattle.FBattleSuspended) {
    if (AThen) AThen();
    return;
  }
  ShowAsk(QStringLiteral("⚓ Rozehraná bitva"),
          QStringLiteral("Rozehraná bitva skončí jako prohra — pokračovat?"), QStringLiteral("Ano"),
          QStringLiteral("Ne"), [this, then = std::move(AThen)] {
            FBattle.FBattleSuspended = false;
            HandScreenToSession();
            // If Surrender returns false, nothing is recorded, but AThen still runs.
            if (FSession->Surrender()) {
              // Cleared once the loss is recorded here.
              FBattle.FRecordResult = false;
              FProfiles.RecordGameResult(FBattle.FAILevel, FBattle.FAIProfile.AIElo, grLoss);
              SaveProfiles();
              AddLog("*** Rozehraná bitva vzdána (nová bitva) ***");
            }
            if (then) then();
          });
}

void TFormMain::SurrenderBattle() {
  // A networked battle is resigned through the network path, without this question.
  if (FBattle.FNetGame) {
    NetResign();
    return;
  }
  // Guarded like suspending: not while a turn is being played.
  if (FBattle.FAnimating || FBattle.FAIThinking) {
    ShowInfo(QStringLiteral("⚓ Bitva"), QStringLiteral("Počkej na dokončení tahu."), 2, mkInfo);
    return;
  }
  // The board is shown first, so the question appears over the battle being given up.
  ShowBoardPage();
  QString text = QStringLiteral("Ukončit bitvu a začít novou?");
  // The loss note appears only when this battle counts toward the record.
  if (FBattle.FRecordResult) text += QStringLiteral("\n(započte se jako prohra)");
  ShowAsk(QStringLiteral("🏳️ Vzdát bitvu"), text, QStringLiteral("Ano"), QStringLiteral("Ne"),
          [this] {
            // The answer may come late: check again.
            if (FBattle.FAnimating || FBattle.FAIThinking) return;
            // Nothing delayed of this battle may act once it is given up.
            ++FBattleGen;
            // AI-vs-AI play is switched off before the session surrenders.
            FBattle.FAIvsAI = false;
            HandScreenToSession();
            if (FSession->Surrender()) {
              FBattle.FRecordResult = false;
              FProfiles.RecordGameResult(FBattle.FAILevel, FBattle.FAIProfile.AIElo, grLoss);
              SaveProfiles();
              AddLog("*** Bitva vzdána ***");
            }
            // Goes to the campaign chart, the setup the battle came from, or the menu.
            ReturnToSetup();
          });
}

void TFormMain::ReturnToSetup() {
  // A campaign map goes back to its chart, whichever setup was open before it.
  if (FBattle.FCampIdx >= 0 && !FBattle.FNetGame) {
    ShowCampaigns(FBattle.FCampIdx);
    return;
  }
  // FSetupSrc 1 means maps, 2 hotseat, 3 LAN; any other value means the menu.
  switch (FBattle.FSetupSrc) {
    case 1:
      ShowMapsSetup();
      break;
    case 2:
      ShowHotseatSetup();
      break;
    case 3:
      ShowLanSetup();
      break;
    default:
      ShowMenu();
      break;
  }
}

void TFormMain::CloseResult(bool AAgain) {
  if (FStack->currentIndex() == pgResult) ShowBoardPage();
  // A networked battle is left for good; again means the LAN setup.
  if (FBattle.FNetGame || NetPlayed()) {
    // Read before EndNetGame, and the saved answer decides between the online and LAN paths.
    const bool online = OnlineBattle();
    EndNetGame();
    if (online) {
      ShowOnline();
      if (AAgain) OnlineRematch();
    } else if (AAgain)
      ShowLanSetup();
    else
      ShowMenu();
    return;
  }
  // A training: the same training again, or the menu.
  if (FShipTrain || FTrainingActive) {
    if (!AAgain)
      ShowMenu();
    else if (FShipTrain)
      StartShipTraining();
    else
      StartTraining();
    return;
  }
  // A campaign battle: the same map again, or back to its campaign's chart.
  if (FBattle.FCampIdx >= 0 && !FBattle.FNetGame) {
    if (AAgain)
      StartCampaignMap(FBattle.FCampIdx, FBattle.FCampMap);
    else
      ShowCampaigns(FBattle.FCampIdx);
    return;
  }
  if (!AAgain) {
    ShowMenu();
    return;
  }
  ReturnToSetup();
  // The same kind of battle again, from the setup it was started from; a battle started
  // from the command line has no setup and starts again from the menu.
  const TBattleScreenState& b = FBattle;
  // Sources 0, 1, and 2 with a second player id replay the last pick. LAN (3) and hotseat without
  // a second player only reopen their setup.
  if (b.FSetupSrc == 0 || b.FSetupSrc == 1 || (b.FSetupSrc == 2 && !b.FP2Id.empty()))
    OnAIPicked(b.FLastPick);
}

void TFormMain::BattleMenuClick() {
  // A replay is stopped first, then a finished battle's result is closed; otherwise the battle
  // tries to suspend.
  if (ReplayWatching()) {
    FViewer->Stop(true);
    return;
  }
  if (FBattle.FGameOver) {
    CloseResult(false);
    return;
  }
  TrySuspendBattle();
}

void TFormMain::btnHelpClick() {
  // The rules one paragraph each, then the keys: sections to read, not one block.
  std::string text;
  // Each rules line becomes its own paragraph: two lines a and b give "a\n\nb\n\n" before the key
  // list.
  for (std::string_view line : Split(BuiltInText(BuiltInRulesText), '\n'))
    text += std::string(line) + "\n\n";
  text += "⌨ KLÁVESY";
  for (const std::string& k : BattleKeyHelp()) text += "\n" + k;
  // Yes opens settings, the close button does nothing, and the third button only says the ship
  // codex is not built yet.
  ShowAsk(
      Q(BuiltInText(BuiltInRulesTitle)), Q(text),
      QStringLiteral("⚙ ") + Q(LangText("settings.title")), Q(LangText("common.close")),
      [this] { ShowSettings(); }, nullptr, QStringLiteral("⚓ ") + Q(LangText("menu.ships")),
      [this] {
        ShowInfo(Q(LangText("menu.ships")), QStringLiteral("Kodex lodí se teprve staví."), 2,
                 mkInfo);
      });
}

void TFormMain::LogTopClick() {
  ShowLogPage();
}

bool TFormMain::HandleBackKey(bool ABack) {
  // The checks go from the topmost layer down: campaign, guide, question, result page, replay, the
  // sub-screens, and finally the battle.
  if (CampaignScreenBack()) return true;
  if (FGuide && FGuide->Active()) {
    FGuide->Stop(false);
    return true;
  }
  // A question in front: answered as by its close button.
  if (FMsg->IsQuestion()) {
    FMsg->PressNo();
    return true;
  }
  if (FStack->currentIndex() == pgResult) {
    CloseResult(false);
    return true;
  }
  if (ReplayWatching() && FStack->currentIndex() == pgGame) {
    if (FViewer->Kino())
      FViewer->SetKino(false);
    else
      FViewer->Stop(true);
    return true;
  }
  if (CaptainScreensBack()) return true;
  if (CodexBack()) return true;
  if (EditorBack()) return true;
  if (OnlineBack()) return true;
  if (MenuScreensBack()) return true;
  // The only case that returns false is the plain menu page in menu mode.
  if (FStack->currentIndex() == pgMenu && FUIMode == 0) return false;
  if (FUIMode == 0) {
    ShowMenu();
    return true;
  }
  if (FUIMode == 1 && FStack->currentIndex() != pgGame) {
    ShowBoardPage();
    return true;
  }
  // In battle mode on the board, Back suspends at once. Escape reaches the selection handling
  // below.
  if (FUIMode == 1 && ABack) {
    TrySuspendBattle();
    return true;
  }
  // Escape during an animation is used up and does nothing.
  if (FBattle.FAnimating) return true;
  // Escape clears a selection, and in a networked game it only ever clears. With nothing selected
  // in a local battle, it suspends.
  if (FUIMode != 1 || FBattle.FSelected >= 0 || FBattle.FNetGame) {
    DropSelection();
    Repaint();
  } else {
    TrySuspendBattle();
  }
  return true;
}

void TFormMain::keyPressEvent(QKeyEvent* AEvent) {
  if (AEvent->key() == Qt::Key_Escape || AEvent->key() == Qt::Key_Back) {
    const bool back = AEvent->key() == Qt::Key_Back;
    const bool consumed = HandleBackKey(back);
    // Marks the matching release so keyReleaseEvent swallows it as well.
    if (back && consumed) FSwallowBackRelease = true;
    if (consumed)
      AEvent->accept();
    else
      AEvent->ignore();
    return;
  }
  // The editor sees keys before the battle. Ctrl, Alt or Meta makes the key count as modified for
  // BattleKey.
  if (EditorKey(AEvent)) {
    AEvent->accept();
    return;
  }
  const bool modified =
      (AEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
  if (BattleKey(AEvent->key(), modified)) {
    AEvent->accept();
    return;
  }
  QWidget::keyPressEvent(AEvent);
}

bool TFormMain::event(QEvent* AEvent) {
  // Tab would move the focus; on the battle board it is the next ship.
  if (AEvent->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(AEvent);
    // Only a plain Tab that BattleKey uses is eaten; other Tabs go on to Qt.
    if (k->key() == Qt::Key_Tab && k->modifiers() == Qt::NoModifier &&
        BattleKey(Qt::Key_Tab, false))
      return true;
  }
  return QWidget::event(AEvent);
}

void TFormMain::keyReleaseEvent(QKeyEvent* AEvent) {
  // Pairs with keyPressEvent. The flag is reset on the first Back release.
  if (AEvent->key() == Qt::Key_Back && FSwallowBackRelease) {
    FSwallowBackRelease = false;
    AEvent->accept();
    return;
  }
  QWidget::keyReleaseEvent(AEvent);
}

void TFormMain::resizeEvent(QResizeEvent* AEvent) {
  QWidget::resizeEvent(AEvent);
  // The screenshot crop's padding, the message frame and the version label.
  ApplyScreenCrop();
  LayoutNetOverlays();
}

void TFormMain::closeEvent(QCloseEvent* AEvent) {
  // Background work stops before the window goes, so no result finds it half destroyed.
  FJobs.StopAll();
  // With an online transport, the battle is left through the online path. FNetAutoGen is bumped
  // and FNetAutoRunning cleared before the leave.
  if (FOnlineTransport) {
    // The resign note is logged only while a networked battle is unfinished.
    if (FBattle.FNetGame && !FBattle.FGameOver)
      AddLog("Online: zavření aplikace za hry — vzdávám (leave)");
    ++FNetAutoGen;
    FNetAutoRunning = false;
    OnlineLeaveNow("close");
  } else if (FNetBattle && !FNetLeft) {
    // A LAN battle leaves once and sets FNetLeft, so the destructor does not leave again.
    FNetLeft = true;
    FNetBattle->Leave("close");
  }
  QWidget::closeEvent(AEvent);
}

}  // namespace kel

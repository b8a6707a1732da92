/*
 * Plays a recorded battle on the main window's battle screen. Open saves the player's battle
 * state, HUD and camera, marks the battle as over, starts the watch and runs a 150 ms timer. Each
 * Tick asks the watch for one step: it loads a frame's state, shows the end card, or animates an
 * action whose result comes back through ActionAccepted from the viewer's own session. FGen is
 * bumped on every open, restart and stop, so animation callbacks from an earlier run are dropped.
 * Stop puts the saved screen back, and a filter on the board keeps the overlay placed and ends
 * cinema mode on a click.
 */
#include "app/replay/replay_viewer.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>
#include <filesystem>
#include <utility>

#include "app/battle_screen/battle_bars.h"
#include "app/board/board_view.h"
#include "app/replay/replay_list.h"
#include "app/replay/replay_list_page.h"
#include "app/replay/replay_texts.h"
#include "app/shell/main_window.h"
#include "app/shell/qt_ui_queue.h"
#include "app/shell/widgets.h"
#include "records/user_dirs.h"
#include "rules/format.h"

namespace kel {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// A tick that finds the watch paused or busy, or the board animating, does nothing. So playback
// advances at most one step per 150 ms.
constexpr int kTickMs = 150;
// Button side and spacing. The bar's fixed size in BuildControls is derived from these two values.
constexpr int kButton = 46;
constexpr int kGap = 6;

}  // namespace

// The session gets a job runner whose Run does nothing, so it never computes turns. FWatch is
// built on FSession, so FNoJobs, FSession and FWatch must stay declared in that order.
TReplayViewer::TReplayViewer(TFormMain& AWindow)
    : W(AWindow), FSession(AppUiQueue(), FNoJobs), FWatch(FSession) {
  // Subscribing lets the session call ActionAccepted for each action it applies during playback.
  FSession.Subscribe(this);
  FTimer.setInterval(kTickMs);
  connect(&FTimer, &QTimer::timeout, this, [this] { Tick(); });
  BuildControls();
}

// The timer is stopped first so no Tick fires while the viewer is being destroyed. Unsubscribing
// stops the session from calling back into it.
TReplayViewer::~TReplayViewer() {
  FTimer.stop();
  FSession.Unsubscribe(this);
}

void TReplayViewer::BuildControls() {
  // The bar and caption box are children of the game page, not the board. Layout therefore has to
  // place them over the board by hand.
  QWidget* page = W.FGamePage;
  FBar = new TCardPanel(page, 0xFF38BDF8);
  auto* row = new QHBoxLayout(FBar);
  row->setContentsMargins(kGap, kGap, kGap, kGap);
  row->setSpacing(kGap);
  const std::pair<TRpButton, const char*> buttons[] = {{rbPause, "⏸"}, {rbSpeed, "1×"},
                                                       {rbNext, "⏭"},    {rbKino, "🎬"},
                                                       {rbShare, "📤"},   {rbStop, "✕"}};
  // Only the pause and speed buttons are kept, because UpdateBar rewrites their captions. Every
  // other button just passes its kind to BarClick.
  for (const auto& [which, caption] : buttons) {
    auto* b = new TFlatButton(QString::fromUtf8(caption), FBar);
    b->SetColors(0xFF13233A, 0xFF1E3A5F, 0xFFFFFFFF);
    b->SetFontSize(16, true);
    b->setFixedSize(kButton, kButton);
    b->setFocusPolicy(Qt::NoFocus);
    row->addWidget(b);
    connect(b, &QAbstractButton::clicked, this, [this, w = which] { BarClick(w); });
    if (which == rbPause) FPause = b;
    if (which == rbSpeed) FSpeed = b;
  }
  // Six buttons and seven gaps (two margins plus five spacings): 6×46 + 7×6 = 318 px wide, and 46
  // + 2×6 = 58 px high.
  FBar->setFixedSize(6 * kButton + 7 * kGap, kButton + 2 * kGap);
  FBar->hide();

  FCaptionBox = new QLabel(page);
  FCaptionBox->setWordWrap(true);
  FCaptionBox->setFont(SizedFont(14, true));
  FCaptionBox->setStyleSheet(
      QStringLiteral("QLabel { background: rgba(11, 19, 32, 200); color: #FFFFFF; "
                     "border-radius: 10px; padding: 8px 12px; }"));
  // Mouse events pass through the caption to what lies under it, so a click over the text still
  // reaches the board.
  FCaptionBox->setAttribute(Qt::WA_TransparentForMouseEvents);
  FCaptionBox->hide();

  // The board's resize, move, paint and mouse events are watched to keep the bar and caption
  // placed and to leave cinema mode.
  W.FBoard->installEventFilter(this);
}

bool TReplayViewer::OpenFile(const std::string& APath, bool AFromList) {
  TReplay replay;
  std::string err;
  // A file that loads but holds no frames is refused as well. The loader's error text is added
  // when there is one.
  if (!replay.LoadFromFile(APath, err) || replay.Frames.empty()) {
    QString text = QStringLiteral("Záznam nejde načíst.");
    if (!err.empty()) text += QStringLiteral("\n") + Q(err);
    W.ShowInfo(QStringLiteral("▶ Záznam"), text, 0, mkError);
    return false;
  }
  return Open(replay, AFromList);
}

bool TReplayViewer::Open(const TReplay& AReplay, bool AFromList) {
  TBattleScreenState& b = W.FBattle;
  TViewerBusy busy;
  busy.Watching = Active();
  busy.Animating = b.FAnimating;
  busy.Thinking = b.FAIThinking;
  // Network and computer-against-computer battles block a replay only while they still run. Once
  // over, they can be set aside.
  busy.NetGame = b.FNetGame && !b.FGameOver;
  busy.NetWaiting = W.FNetWaiting;
  busy.AIvsAI = b.FAIvsAI && !b.FGameOver;
  const std::string refusal = ReplayStartRefusal(busy);
  if (!refusal.empty()) {
    W.ShowInfo(QStringLiteral("▶ Záznam"), Q(refusal), 3, mkInfo);
    return false;
  }
  if (AReplay.Frames.empty()) {
    W.ShowInfo(QStringLiteral("▶ Záznam"), QStringLiteral("Záznam nejde načíst."), 0, mkError);
    return false;
  }
  std::string info;
  // Whatever Verify reports only goes into the log line. Its outcome does not stop the replay from
  // playing.
  AReplay.Verify(info);
  W.AddLog(ReplayOpenLogLine(AReplay, info));

  // The player's battle waits as it is; one still on the board waits like a suspended one.
  FSaved = b;
  FSavedHud = W.FHud;
  FSavedCam = W.FBoard->Camera();
  // Only the saved copy is marked as suspended. The live state is overwritten for the film anyway.
  if (!b.FGameOver && !b.FBattleSuspended && W.FUIMode == 1) FSaved.FBattleSuspended = true;
  W.FMsg->CloseOverlay();

  // Nobody plays on the board while the film runs: the battle counts as over.
  b.ClearSelection();
  b.FGameOver = true;
  b.FLocalSide = 1;
  b.FAIvsAI = false;
  b.FHotseat = false;
  b.FNetGame = false;
  b.FFleetMode = false;
  b.FFleetRunning = false;
  b.FAutoFinish = false;
  b.FShipLab = false;
  b.FBurns.clear();
  b.FFloats.clear();
  b.FFollowAI = true;
  // A zero opponent speed is raised to 2 for playback. The player's own value comes back with
  // FSaved on Stop.
  if (b.FSpeedOpp == 0) b.FSpeedOpp = 2;

  // Any ActionDone still pending from an earlier film now sees a stale generation and does
  // nothing.
  ++FGen;
  FFromList = AFromList;
  FKino = false;
  // The watch must be started before FrameStarted, which reads the session's state and the watch's
  // frame caption.
  FWatch.Start(AReplay);
  // The film's map from its start, whatever the board showed before.
  W.FBoard->ZoomTimer().stop();
  W.FBoard->FitOnNextLayout();
  W.SetUIMode(1);
  W.ShowBoardPage();
  // The battle's own buttons have nothing to do here; the status line keeps the caption.
  W.FBottomBar->hide();
  // The first frame is shown at once instead of waiting for the first tick.
  FrameStarted();
  FBar->show();
  FBar->raise();
  Layout();
  UpdateBar();
  FTimer.start();
  return true;
}

void TReplayViewer::Stop(bool ANavigate) {
  // A second call, or a call when nothing plays, returns here.
  if (!Active()) return;
  FTimer.stop();
  // Cinema mode is left first, so the board gets its HUD paint and press handlers back before the
  // screen is restored.
  SetKino(false);
  FWatch.Stop();
  // Bumping the generation drops the completion callback of the animation stopped on the next
  // line.
  ++FGen;
  W.StopAnimation();
  FBar->hide();
  FCaptionBox->hide();
  FCaption.clear();
  W.FBottomBar->show();
  // Speeds, follow, the fire marks and the battle itself as the player left them.
  W.FBattle = FSaved;
  W.FHud = FSavedHud;
  W.FBoard->ZoomTimer().stop();
  W.FBoard->Camera() = FSavedCam;
  W.FMsg->CloseOverlay();
  W.AddLog("▶ Přehrávání ukončeno");
  W.Repaint();
  // The player's battle waits (suspended or over): the way back leads to the menu screens.
  W.SetUIMode(0);
  // Tick calls this without navigation when the window has moved to another page. That page stays
  // on screen.
  if (ANavigate) {
    if (FFromList)
      ShowList();
    else
      W.ShowMenu();
  } else {
    // A page opened over the film leads back to the menu, where the player's battle waits.
    W.FSettingsFromBattle = false;
    W.FCodexFromBattle = false;
    if (W.CurrentPage() == pgLog) W.ShowMenuBar(QStringLiteral("Deník"));
  }
}

bool TReplayViewer::OpenLast() {
  std::string path = W.FLastReplay;
  std::error_code ec;
  // FLastReplay is used only while it still names an existing regular file. Otherwise the first
  // file ReplayFiles returns is taken. A failed file check fills ec instead of throwing.
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
    const std::vector<std::string> files = ReplayFiles();
    path = files.empty() ? std::string() : files.front();
  }
  if (path.empty()) {
    W.ShowInfo(QStringLiteral("▶ Záznamy bitev"), QString::fromUtf8(kNoReplaysText), 4, mkInfo);
    return false;
  }
  // The replay opens as not coming from the list, so stopping it leads to the menu.
  return OpenFile(path, false);
}

void TReplayViewer::ShowList() {
  // The list page is created and added to the stack only once. Its files are read again on every
  // call.
  if (!FList) {
    FList = new TfrmReplays(W.FStack);
    W.FStack->addWidget(FList);
    FList->OnPlay = [this](const std::string& APath) {
      // After the press: the row goes away under it.
      W.RunAfter([this, APath] { OpenFile(APath, true); }, 0);
    };
    FList->OnSend = [this](const std::vector<std::string>& AFiles) { PackSelected(AFiles); };
    FList->OnNote = [this](const QString& AText) {
      W.ShowInfo(QStringLiteral("📤 Záznamy"), AText, 3, mkInfo);
    };
    FList->OnClose = [this] {
      W.ShowLogPage();
      if (W.FUIMode == 0) W.ShowMenuBar(QStringLiteral("Deník"));
    };
  }
  FList->ShowFiles(ReplayFiles());
  // The menu bar's path is set only in UI mode 0. During a battle the bar is left alone.
  if (W.FUIMode == 0) W.ShowMenuBar(QStringLiteral("Deník › ▶ Záznamy"));
  W.FStack->setCurrentWidget(FList);
  W.SetStatus(QStringLiteral("▶ Záznamy bitev"));
}

void TReplayViewer::PackSelected(const std::vector<std::string>& AFiles) {
  // Into the documents folder, never beside the program.
  const std::string zip = ReplayZipPath(DocumentsDir(), TLocalDateTime::Now());
  const TReplayPack pack = PackReplays(AFiles, zip);
  // The log line is written only on success. The message is shown either way, as an error when
  // packing failed.
  if (pack.Ok) W.AddLog(Fmt("📤 Záznamy: %d bitev -> %s", pack.Packed, zip));
  W.ShowInfo(QStringLiteral("📤 Záznamy"),
             Q(ReplayPackText(pack, static_cast<int>(AFiles.size()), zip)), 0,
             pack.Ok ? mkInfo : mkError);
}

void TReplayViewer::Tick() {
  // A timer that outlives the film stops itself.
  if (!Active()) {
    FTimer.stop();
    return;
  }
  // If the window left the game page or battle mode, the film ends in place without navigating.
  if (W.FUIMode != 1 || W.CurrentPage() != pgGame) {
    Stop(false);
    return;
  }
  // Nothing advances while paused, while the watch is busy, after the end, or while the board is
  // still animating.
  if (FWatch.Paused() || FWatch.Busy() || FWatch.Ended() || W.FBattle.FAnimating) return;
  const TWatchStep step = FWatch.Tick();
  switch (step.Kind) {
    case wsNone:
      return;
    case wsFrame:
      FrameStarted();
      return;
    case wsEnd:
      ShowEnd();
      return;
    case wsAction: {
      SetCaption(Q(step.Caption));
      // The generation is captured so ActionDone can tell whether the film was restarted or
      // stopped in the meantime.
      const unsigned gen = FGen;
      W.AnimateAction(step.Action, true, [this, gen] { ActionDone(gen); });
      return;
    }
  }
}

void TReplayViewer::ActionDone(unsigned AGen) {
  // Tick returns early once the watch has ended. So when the last action finishes, the end card
  // has to be shown from here.
  if (AGen != FGen || !Active()) return;
  FWatch.ActionShown();
  W.Repaint();
  if (FWatch.Ended()) ShowEnd();
}

void TReplayViewer::ActionAccepted(const TSimState& ABefore, const TGameAction& AAction,
                                   const TSimState& AAfter) {
  // The board takes the state after the action, and hit marks are drawn from the difference
  // between before and after.
  W.FBattle.FState = AAfter;
  W.ShowHits(ABefore, AAction, AAfter);
}

void TReplayViewer::FrameStarted() {
  TBattleScreenState& b = W.FBattle;
  // Each half-turn starts from the session's state, not from what the board showed. Old burn marks
  // are aged out and the frame's caption replaces the previous one.
  b.FState = FSession.State();
  b.DropOldBurns();
  SetCaption(Q(FWatch.FrameCaption()));
  W.Repaint();
}

void TReplayViewer::ShowEnd() {
  SetCaption(Q(FWatch.EndCaption()));
  UpdateBar();
  // In cinema mode only the caption changes. Otherwise a question box offers restart, close (no
  // callback, so the film stays at its end) or stop with navigation.
  if (FKino) return;
  const TReplay& r = FWatch.Replay();
  W.ShowAsk(
      QStringLiteral("🏁 ") + Q(r.Title), Q(FWatch.EndCardText()), QStringLiteral("↺ Znovu"),
      QStringLiteral("Zavřít"), [this] { Restart(); }, nullptr, QStringLiteral("✕ Konec"),
      [this] { Stop(true); });
}

void TReplayViewer::Restart() {
  if (!Active()) return;
  // The new generation makes the stopped animation's callback a no-op. Marks and the overlay from
  // the last run are cleared before the first frame is shown again.
  ++FGen;
  W.StopAnimation();
  W.FBattle.FBurns.clear();
  W.FBattle.FFloats.clear();
  W.FMsg->CloseOverlay();
  FWatch.Restart();
  FrameStarted();
  UpdateBar();
}

void TReplayViewer::BarClick(TRpButton AButton) {
  if (!Active()) return;
  TBattleScreenState& b = W.FBattle;
  switch (AButton) {
    case rbPause:
      // Once the film has ended, the pause button restarts it instead.
      if (FWatch.Ended())
        Restart();
      else
        FWatch.SetPaused(!FWatch.Paused());
      break;
    case rbSpeed:
      // The speed lives in the battle state's FSpeedOpp. The saved battle puts the player's own
      // value back on Stop.
      b.FSpeedOpp = WatchNextSpeed(b.FSpeedOpp);
      break;
    case rbNext:
      FWatch.Skip();
      break;
    case rbKino:
      SetKino(true);
      break;
    case rbShare:
      Share();
      break;
    case rbStop:
      Stop(true);
      // Returns before UpdateBar because the viewer has already stopped.
      return;
  }
  UpdateBar();
}

void TReplayViewer::SetKino(bool AOn) {
  const bool was = FKino;
  // Cinema mode turns on only while a replay is active. HUD handlers are swapped only on an actual
  // change, so repeating the same value never overwrites the saved ones.
  FKino = AOn && Active();
  // The cinema shows the board alone: the cards step out and take no presses.
  if (FKino && !was) {
    // std::exchange takes the board's handler and leaves null in its place, so the board paints no
    // cards and ignores presses on them.
    FPaintHud = std::exchange(W.FBoard->OnPaintHud, nullptr);
    FHudPress = std::exchange(W.FBoard->OnHudPress, nullptr);
  } else if (!FKino && was) {
    W.FBoard->OnPaintHud = std::move(FPaintHud);
    W.FBoard->OnHudPress = std::move(FHudPress);
    W.FBoard->update();
  }
  // The top and game bars come back only in battle mode. Outside it they stay hidden even when
  // cinema mode ends.
  const bool normal = W.FUIMode == 1 && !FKino;
  W.FTopBar->setVisible(normal);
  W.FGameBar->setVisible(normal);
  FBar->setVisible(Active() && !FKino);
  FCaptionBox->setVisible(FKino);
  if (FKino) {
    W.FMsg->CloseOverlay();
    FCaptionBox->setText(FCaption);
  }
  Layout();
  // Raised after Layout so the caption sits above the board and its bars.
  if (FKino) FCaptionBox->raise();
}

void TReplayViewer::Share() {
  const std::string& path = FWatch.Replay().FileName;
  std::error_code ec;
  // Only a replay stored in an existing file can be shared. Its full path is copied to the
  // clipboard when one exists, and the message repeats it.
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
    W.ShowInfo(QStringLiteral("📤 Záznam bitvy"),
               QStringLiteral("Tento záznam není uložen v souboru."), 3, mkInfo);
    return;
  }
  if (QClipboard* cb = QGuiApplication::clipboard()) cb->setText(Q(path));
  W.ShowInfo(QStringLiteral("📤 Záznam bitvy"), Q(ReplayShareText(path)), 0, mkInfo);
}

void TReplayViewer::SetCaption(const QString& AText) {
  // FCaption keeps the text so entering cinema mode can show it. The status line repeats it, and
  // Layout resizes the box to the wrapped text.
  FCaption = AText;
  FCaptionBox->setText(AText);
  W.SetStatus(QStringLiteral("▶ ") + AText);
  Layout();
}

QString TReplayViewer::PauseLabel() const {
  return Q(WatchPauseLabel(FWatch.Ended(), FWatch.Paused()));
}

QString TReplayViewer::SpeedLabel() const {
  return Q(WatchSpeedLabel(W.FBattle.FSpeedOpp));
}

void TReplayViewer::UpdateBar() {
  FPause->setText(PauseLabel());
  FSpeed->setText(SpeedLabel());
}

void TReplayViewer::Layout() {
  const QRect board = W.FBoard->geometry();
  // The bar is centred under the board, 8 px above its bottom edge. For a 600 px board at x 0, the
  // 318 px bar starts at x 141.
  QRect bar(board.x() + (board.width() - FBar->width()) / 2,
            board.bottom() + 1 - 8 - FBar->height(), FBar->width(), FBar->height());
  // On a narrow board the report card lies across the bottom: the bar stands above it.
  FLayoutCard = W.FHud.FLogCardRect;
  // The card rectangle is in board coordinates, hence the shift by the board's top-left corner.
  // FLayoutCard is kept for the paint check in eventFilter.
  const QRectF card = FLayoutCard.translated(board.topLeft());
  if (card.isValid() && QRectF(bar).intersects(card))
    bar.moveBottom(static_cast<int>(card.top()) - 8);
  FBar->move(bar.topLeft());
  // The caption spans the board less 12 px on each side, never narrower than 40 px. It is as tall
  // as its wrapped text needs, at least 40 px.
  const int w = std::max(40, board.width() - 24);
  FCaptionBox->setFixedWidth(w);
  FCaptionBox->setFixedHeight(std::max(40, FCaptionBox->heightForWidth(w)));
  FCaptionBox->move(board.x() + 12, board.y() + 8);
}

bool TReplayViewer::eventFilter(QObject* AObject, QEvent* AEvent) {
  if (AObject == W.FBoard && Active()) {
    switch (AEvent->type()) {
      case QEvent::Resize:
      case QEvent::Move:
        Layout();
        break;
      case QEvent::Paint:
        // The cards find their places while the board paints; the bar follows after.
        QTimer::singleShot(0, this, [this] {
          // Layout runs again only when the report card has moved since the last placement, not on
          // every paint.
          if (Active() && W.FHud.FLogCardRect != FLayoutCard) Layout();
        });
        break;
      case QEvent::MouseButtonPress:
        // The press position is kept so that a release can be told apart from a drag.
        FPressAt = static_cast<QMouseEvent*>(AEvent)->position().toPoint();
        break;
      case QEvent::MouseButtonRelease:
        // A click (not a drag) on the board leaves the cinema.
        if (FKino &&
            (static_cast<QMouseEvent*>(AEvent)->position().toPoint() - FPressAt).manhattanLength() <
                10)
          SetKino(false);
        break;
      default:
        break;
    }
  }
  // Events are never consumed, so the board handles them as usual.
  return QObject::eventFilter(AObject, AEvent);
}

}  // namespace kel

/*
 * Renders the game's screens into PNG files for three window sizes. For each entry of kSizes a
 * fresh TFormMain is sized, shown and settled, and a save closure grabs it at that size's pixel
 * ratio into ADir as size_screen.png and collects the paths. The per-area renderers declared above
 * take the window and the closure in turn; the battle-only size stops after the board and HUD
 * screens. Failing to create the folder or to get the exact window size ends the run with an empty
 * list, while a failed save only records the error.
 */
#include "app/shell/screenshots.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <functional>

#include "app/guide/guide_lesson.h"
#include "app/shell/log_page.h"
#include "app/shell/main_window.h"
#include "app/shell/message_frame.h"

namespace kel {

// board_screenshots.cpp
void RenderBoardScreens(TFormMain& w, const std::function<void(const char*)>& ASave);
// result_screenshots.cpp
void RenderResultScreen(TFormMain& w, const std::function<void(const char*)>& ASave);
// menu_screenshots.cpp
void RenderMenuScreens(TFormMain& w, const std::function<void(const char*)>& ASave);
// net_play.cpp
void RenderNetScreens(TFormMain& w, const std::function<void(const char*)>& ASave);
// online_screenshots.cpp
void RenderOnlineScreens(TFormMain& w, const std::function<void(const char*)>& ASave);
// campaign_screenshots.cpp
void RenderCampaignScreens(TFormMain& w, const std::function<void(const char*)>& ASave);
// captain_screenshots.cpp
void RenderCaptainScreens(TFormMain& w, const std::function<void(const char*)>& ASave);
// hud_screenshots.cpp
void RenderHudScreens(TFormMain& w, const std::function<void(const char*)>& ASave);
// codex_screenshots.cpp
void RenderCodexScreens(TFormMain& w, const std::function<void(const char*)>& ASave);
// replay_screenshots.cpp
void RenderReplayScreens(TFormMain& w, const std::function<void(const char*)>& ASave);
// editor_screenshots.cpp
void RenderEditorScreens(TFormMain& w, const std::function<void(const char*)>& ASave);
// guide_screenshots.cpp
void RenderGuideScreens(TFormMain& w, const std::function<void(const char*)>& ASave);

namespace {

struct TShotSize {
  const char* Name;
  int W;
  int H;
  double Dpr;
  bool BattleOnly;  // the battle screen alone: a second phone shape for its layout
};

// Logical sizes in points, multiplied by Dpr for the image: the phone's 360 x 640 at 3x gives 1080
// x 1920 pixels.
constexpr TShotSize kSizes[] = {{"phone", 360, 640, 3.0, false},
                                {"desktop", 1600, 900, 1.0, false},
                                {"tall", 400, 860, 2.0, true}};

void Settle() {
  // Three rounds of event processing let posted work, such as layouts and zero-delay timers,
  // finish before a picture is taken.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

QImage Grab(QWidget& AWindow, double ADpr) {
  Settle();
  // The image is in device pixels and carries the ratio, so render draws the logical window scaled
  // up; filling it black first gives uncovered areas a fixed colour.
  QImage img(static_cast<int>(AWindow.width() * ADpr), static_cast<int>(AWindow.height() * ADpr),
             QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(ADpr);
  img.fill(Qt::black);
  AWindow.render(&img);
  return img;
}

}  // namespace

QStringList RenderScreenshots(const QString& ADir, QString& AError) {
  QStringList written;
  if (!QDir().mkpath(ADir)) {
    AError = QStringLiteral("nelze vytvořit složku %1").arg(ADir);
    return {};
  }
  for (const TShotSize& size : kSizes) {
    TFormMain w;
    w.resize(size.W, size.H);
    w.show();
    Settle();
    // The platform may refuse the requested size, and pictures at another size would carry the
    // wrong name, so the run stops.
    if (w.width() != size.W || w.height() != size.H) {
      AError = QStringLiteral("okno má %1 × %2 místo %3 × %4")
                   .arg(w.width())
                   .arg(w.height())
                   .arg(size.W)
                   .arg(size.H);
      return {};
    }
    // Captures size and w by reference for this pass only; a failed write overwrites AError with
    // the latest path and the run goes on.
    auto save = [&](const char* AScreen) {
      const QString path =
          QDir(ADir).filePath(QStringLiteral("%1_%2.png").arg(size.Name).arg(AScreen));
      if (Grab(w, size.Dpr).save(path))
        written << path;
      else
        AError = QStringLiteral("nelze zapsat %1").arg(path);
    };

    // The guide keeps out of these pictures (no welcome, no training question); its own
    // pictures start its tours.
    if (TPlayerProfile* p = w.Profiles().GetActive())
      p->PrefGuide |= gfWelcomeDone | gfGuideOff | gfGateDeclined;
    // The first start asks for the captain before anything else.
    if (w.FirstRun()) {
      // Taken before ShowMenu leaves the first-run screen.
      save("captain_first_run");
      w.ShowMenu();
    }
    RenderBoardScreens(w, save);
    RenderHudScreens(w, save);
    if (size.BattleOnly) {
      w.close();
      continue;
    }

    // A new game puts a battle behind the note and question shots.
    w.NewGame(0, 2);
    w.SetStatus(QStringLiteral("⚓ Kapitán: Kapitán"));
    w.ShowInfo(QStringLiteral("⚓ Vyplouváme"),
               QStringLiteral("Mise 1: Úžina Černovouse (Eskorta)\nCíl: Doprovoď konvoj do "
                              "přístavu [4,0] (limit 16 tahů)"),
               3, mkInfo);
    save("message_note");
    // The note is closed first so the next shot shows the question alone; PressNo answers it, and
    // Settle runs the posted answer and queue drain.
    w.Msg()->CloseOverlay();
    w.TrySuspendBattle();
    save("message_question");
    w.Msg()->PressNo();
    Settle();

    // The log is shot from the board page, and the board is restored before the result screens.
    w.LogTopClick();
    save("log");
    w.ShowBoardPage();

    RenderResultScreen(w, save);

    w.ShowMenu();
    save("menu");
    RenderMenuScreens(w, save);
    RenderNetScreens(w, save);
    RenderOnlineScreens(w, save);
    RenderCaptainScreens(w, save);
    RenderCampaignScreens(w, save);
    RenderCodexScreens(w, save);
    RenderReplayScreens(w, save);
    RenderEditorScreens(w, save);
    RenderGuideScreens(w, save);
    w.close();
  }
  // An empty list always comes with an error, so callers can rely on AError, which may also be set
  // beside a non-empty list after a failed save.
  if (written.isEmpty() && AError.isEmpty()) AError = QStringLiteral("nic nevykresleno");
  return written;
}

}  // namespace kel

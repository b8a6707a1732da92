// Screenshots of the guide: the first step of each tour, a question, the battle lesson's
// drag arrow and a step with the pointing hand.
#include <QApplication>
#include <QElapsedTimer>
#include <functional>

#include "app/battle_screen/planning.h"
#include "app/board/board_view.h"
#include "app/guide/guide_overlay.h"
#include "app/guide/guide_steps.h"
#include "app/shell/main_window.h"
#include "rules/hex.h"

namespace kel {

namespace {

// Lets the guide's and the board's timers run for a while, then lands any camera move, so
// the spotlight is drawn where the target ended up.
void Settle(TFormMain& w, int AMs = 150) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < AMs) QApplication::processEvents(QEventLoop::AllEvents, 10);
  TBoardCamera& cam = w.Board()->Camera();
  while (cam.ZoomTick()) {
  }
  w.Board()->ZoomTimer().stop();
  t.restart();
  while (t.elapsed() < 130) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Waits for a tour the window starts after a delay.
bool WaitForTour(TFormMain& w, const char* ASet) {
  QElapsedTimer t;
  t.start();
  while (!(w.Guide()->Active() && w.Guide()->SetKey() == ASet)) {
    if (t.elapsed() > 3000) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// The lesson's step AKey, reached by Next as a reader would, with the battle as the
// player would have made it by then.
void GoToStep(TFormMain& w, const std::string& AKey) {
  TGuideOverlay& g = *w.Guide();
  for (int i = 0; i < g.StepCount() && g.Active() && g.StepKey() != AKey; ++i) g.NextClick();
}

}  // namespace

void RenderGuideScreens(TFormMain& w, const std::function<void(const char*)>& ASave) {
  TGuideOverlay& g = *w.Guide();

  w.ShowMenu();
  w.StartWelcome();
  if (WaitForTour(w, "welcome")) {
    Settle(w);
    ASave("guide_welcome");
  }
  g.Start("ask", QuestionSteps("training"), 8);
  Settle(w);
  ASave("guide_ask");
  g.Stop(false);

  w.ShowSettings();
  g.Start("settings", SettingsTourSteps(), 8);
  Settle(w);
  ASave("guide_settings");
  g.Stop(false);
  w.SettingsBack();

  w.StartShipTraining();
  if (WaitForTour(w, "ships")) {
    Settle(w);
    ASave("guide_ships");
  }

  w.StartTraining();
  if (WaitForTour(w, "battle")) {
    Settle(w);
    ASave("guide_battle");
    // The pointing hand: the sloop to be selected.
    GoToStep(w, "sl_select");
    Settle(w);
    ASave("guide_hand");
    // The drag arrow: the frigate selected and its route planned, as the steps before ask.
    TBattleScreenState& b = w.Battle();
    b.ClearSelection();
    b.FSelected = 0;
    b.RefreshReach();
    b.FPlannedPath = PathFromSelected(b, {9, 11});
    if (b.FPlannedPath.size() >= 2)
      b.FPlannedEndFacing =
          HexDirectionTo(b.FPlannedPath[b.FPlannedPath.size() - 2], b.FPlannedPath.back());
    GoToStep(w, "fr_drag");
    Settle(w);
    ASave("guide_drag");
  }
  g.Stop(false);
}

}  // namespace kel

// The result screen for --screenshots: a short battle really won against the computer, so
// the figures and the rating's change on the screen are the ones the game worked out.
#include <QApplication>
#include <QElapsedTimer>
#include <functional>

#include "app/battle_screen/battle_state.h"
#include "app/shell/main_window.h"
#include "app/shell/message_frame.h"
#include "rules/missions.h"

namespace kel {

void RenderResultScreen(TFormMain& w, const std::function<void(const char*)>& ASave) {
  // Our frigate with a sloop on its beam, down to its last HP: one broadside ends it.
  const THexCoord ship{10, 10};
  const THexCoord beam = ship.StepInDir(1).StepInDir(1);
  TBattleScreenState& b = w.Battle();
  b.FCustomActive = true;
  TMissionDef m;
  m.Placements = {TUnitPlacement::Create(2, 1, ship), TUnitPlacement::Create(0, 1, {12, 14}),
                  TUnitPlacement::Create(1, 2, beam)};
  b.FCustomMission = m;
  b.FCustomFacings = {0, 0, 3};
  w.OnAIPicked(2);
  w.Msg()->CloseOverlay();
  b.FSpeedMine = 0;
  b.FSpeedOpp = 0;
  b.FAnimShotOn = false;
  b.FState.Units[2].HP = 1;
  w.ShowBoardPage();
  w.BoardClick(ship, Qt::LeftButton);
  w.BoardClick(beam, Qt::LeftButton);  // aims
  w.BoardClick(beam, Qt::LeftButton);  // fires
  QElapsedTimer t;
  t.start();
  while (w.CurrentPage() != pgResult && t.elapsed() < 5000)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  if (w.CurrentPage() == pgResult) ASave("result");
  // The screens shot after this one expect the built-in missions again.
  b.FCustomActive = false;
}

}  // namespace kel

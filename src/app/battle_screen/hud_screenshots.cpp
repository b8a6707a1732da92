// Screenshots of the battle HUD: a selected ship with both cards open and the bars in
// play, and the same battle with the cards folded.
#include <QApplication>
#include <functional>

#include "app/battle_screen/hud.h"
#include "app/battle_screen/planning.h"
#include "app/board/board_view.h"
#include "app/shell/main_window.h"
#include "rules/format.h"

namespace kel {

void RenderHudScreens(TFormMain& w, const std::function<void(const char*)>& ASave) {
  w.NewGame(3, 3);
  w.SetUIMode(1);
  w.ShowBoardPage();
  TBattleScreenState& b = w.Battle();
  b.FSelected = -1;
  for (size_t i = 0; i < b.FState.Units.size(); ++i)
    if (b.FState.Units[i].Owner == 1 && !ShipTraits(b.FState.Units[i].TypeId).empty()) {
      b.FSelected = static_cast<int>(i);
      break;
    }
  if (b.FSelected < 0) return;
  b.RefreshReach();
  const TUnit& u = *b.SelectedUnit();
  b.FLastClickHex = u.Pos;
  b.FLastClickDesc = HexDescription(b.FState, u.Pos, b.FLocalSide);
  w.SetReport(b.FLastClickDesc + " — Vybrána loď k manévru",
              Fmt("Vybrána: %s · %d AP", UnitTypeName(GetUnitType(u.TypeId)), u.Move));
  const bool detailed = b.FDetailedReport;
  b.FDetailedReport = false;
  // The battle's first layout folds the cards on a phone; these show them open.
  w.Board()->ZoomToUnit(b.FSelected, true);
  w.Board()->ZoomTimer().stop();
  w.Hud().FShipCardCollapsed = false;
  w.Hud().FLogCardCollapsed = false;
  w.UpdateHud();
  ASave("battle_hud");
  w.Hud().FShipCardCollapsed = true;
  w.Hud().FLogCardCollapsed = true;
  b.FDetailedReport = true;
  w.UpdateHud();
  ASave("battle_hud_folded");
  // A desktop pointer resting on the nearest enemy: its card with the salvo's expected damage.
  const TUnit& me = *b.SelectedUnit();
  int enemy = -1;
  for (size_t i = 0; i < b.FState.Units.size(); ++i) {
    const TUnit& e = b.FState.Units[i];
    if (!e.Alive || e.Owner == me.Owner) continue;
    if (enemy < 0 ||
        me.Pos.Distance(e.Pos) < me.Pos.Distance(b.FState.Units[static_cast<size_t>(enemy)].Pos))
      enemy = static_cast<int>(i);
  }
  if (enemy >= 0) {
    const THexCoord at = b.FState.Units[static_cast<size_t>(enemy)].Pos;
    w.Board()->ZoomToHex(at, w.Board()->Camera().Scale(), true);
    w.Board()->ZoomTimer().stop();
    w.BoardHover(at);
    w.UpdateHud();
    ASave("battle_hover");
    w.BoardHover({-1, -1});
  }
  b.FDetailedReport = detailed;
  w.Hud().FShipCardCollapsed = false;
  w.Hud().FLogCardCollapsed = false;
}

}  // namespace kel

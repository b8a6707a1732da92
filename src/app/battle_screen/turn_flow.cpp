// The turn flow on the screen: "Konec tahu" asks first when it should, then the session
// ends the turn; the hotseat's hand-over of the device.
#include <QString>

#include "app/guide/guide_lesson.h"
#include "app/guide/guide_overlay.h"
#include "app/shell/main_window.h"
#include "net/net_battle.h"
#include "rules/format.h"
#include "rules/lang.h"

namespace kel {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace

void TFormMain::btnEndTurnClick() {
  const TBattleScreenState& b = FBattle;
  const bool lesson = BattleLesson();
  // The lesson ends the turn only at its own step, and not while the guide moves on.
  if ((lesson && FGuide->StepKey() != "endturn") ||
      (FGuide && FGuide->Active() && FGuide->Pending())) {
    SetStatus(QStringLiteral("🦜 ") + Q(LangText("guide.only")));
    return;
  }
  if (lesson || b.FAIThinking || b.FAnimating || b.FGameOver || b.FAIvsAI ||
      b.FState.ActivePlayer != b.FLocalSide) {
    EndPlayerTurn();  // refuses by itself
    return;
  }
  // The ship training warns once when a ship could still fire while the enemy has one of
  // the player's ships in range.
  if (FShipTrain && !FMassacreTold && !(FGuide && FGuide->Active()) &&
      ShipTrainingWarns(b.FState, b.FLocalSide)) {
    FMassacreTold = true;
    ShowAsk(QStringLiteral("🦜 ") + Q(LangText("guide.ships.massacre.title")),
            Q(LangText("guide.ships.massacre.text")), Q(LangText("guide.ships.massacre.yes")),
            Q(LangText("endturn.yes")), nullptr, [this] { EndPlayerTurn(); });
    return;
  }
  QString question;
  if (!b.FPlannedPath.empty())
    question =
        QStringLiteral("Máš naplánovanou trasu, ale loď ještě nevyplula. Opravdu ukončit tah?");
  else if (b.FPlayerActs == 0)
    question = QStringLiteral("Ještě jsi nikam neplul ani nestřílel. Opravdu ukončit tah?");
  if (question.isEmpty()) {
    EndPlayerTurn();
    return;
  }
  ShowAsk(QStringLiteral("Konec tahu"), question, QStringLiteral("Ukončit tah"),
          QStringLiteral("NE"), [this] { EndPlayerTurn(); });
}

void TFormMain::EndPlayerTurn() {
  TBattleScreenState& b = FBattle;
  if (b.FAIThinking || b.FAnimating || b.FGameOver || b.FAIvsAI) return;
  if (FNetWaiting) {
    SetStatus(QStringLiteral("Čekám na soupeře po síti — Nová hra = zrušit čekání"));
    return;
  }
  if (b.FState.ActivePlayer != b.FLocalSide) return;
  if (b.FNetGame) {
    if (FNetBattle && FNetBattle->Busy()) return;
    HandScreenToSession();
    AddLog(Fmt("--- Hráč ukončil tah %d (Vítr: %s) ---", b.FState.TurnNumber,
               DirectionName(b.FState.WindDir)));
    b.FPlayerActs = 0;
    SaveZoomLevel();
    GuideNotify("endturn");
    b.ClearSelection();
    RefreshBattleBars();
    Repaint();
    CheckGameOver(vtEndOfTurn);
    if (!b.FGameOver && b.FNetGame) NetEndOwnTurn();
    return;
  }
  HandScreenToSession();
  b.FPlayerActs = 0;
  GuideNotify("endturn");
  b.ClearSelection();
  RefreshBattleBars();
  Repaint();
  // The session logs the end, checks the end-of-turn victory, ends the turn and asks the
  // next side's commander: the computer thinks (ComputerThinking), a hotseat captain takes
  // the device (SideToMove).
  FSession->EndTurn();
}

void TFormMain::HandOverHotseat() {
  TBattleScreenState& b = FBattle;
  b.FLocalSide = b.FState.ActivePlayer;
  b.ClearSelection();
  RefreshBattleBars();
  Repaint();
  const std::string name = PlayerName(b.FLocalSide);
  SetStatus(QString::fromStdString("Na tahu: " + name));
  if (!b.FShipLab)
    ShowInfo(QStringLiteral("🔄 Předej zařízení"),
             QString::fromStdString("Na tahu je " + name + "."), 0, mkInfo);
}

}  // namespace kel

// The turn flow of a battle against the computer: "Konec tahu", the end-of-turn victory
// check, and the computer's turn searched on a background job and played back action by
// action. Delayed work carries the battle's generation and is dropped once the battle it
// belongs to has been replaced.
#include <QString>

#include "ai/ai.h"
#include "app/battle_screen/planning.h"
#include "app/shell/main_window.h"
#include "rules/actions.h"
#include "rules/catalog.h"
#include "rules/format.h"
#include "rules/gunnery.h"
#include "rules/lang.h"

namespace kel {

void TFormMain::btnEndTurnClick() {
  const TBattleScreenState& b = FBattle;
  if (b.FAIThinking || b.FAnimating || b.FGameOver || b.FAIvsAI ||
      b.FState.ActivePlayer != b.FLocalSide) {
    EndPlayerTurn();  // refuses by itself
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
  if (b.FState.ActivePlayer != b.FLocalSide) return;
  AddLog(Fmt("--- Hráč ukončil tah %d (Vítr: %s) ---", b.FState.TurnNumber,
             DirectionName(b.FState.WindDir)));
  b.FPlayerActs = 0;
  b.ClearSelection();
  RefreshBattleBars();
  Repaint();
  CheckGameOver(vtEndOfTurn);
  if (b.FGameOver || b.FState.ActivePlayer != b.FLocalSide) return;
  b.FState.EndTurn();
  if (b.FHotseat) {
    HandOverHotseat();
    return;
  }
  RunAITurn();
}

void TFormMain::RunAITurn() {
  TBattleScreenState& b = FBattle;
  if (b.FAIThinking) return;
  b.FAIThinking = true;
  SetStatus(b.FState.ActivePlayer == 1 ? QStringLiteral("Královská flotila plánuje manévry…")
                                       : QStringLiteral("Piráti manévrují a pálí salvy…"));
  RefreshBattleBars();
  Repaint();
  // The job works on copies; its result comes back with its data and is taken only by
  // the battle that asked for it.
  const unsigned gen = FBattleGen;
  // In computer play the Royal side has a computer of its own.
  const TAILevelProfile& profile =
      b.FAIvsAI && b.FState.ActivePlayer == 1 ? b.FAIProfileRoyal : b.FAIProfile;
  FJobs.Run<TAITurn>(
      [state = b.FState, profile](std::stop_token) { return PlanTurnLocked(state, profile); },
      [this, gen](TAITurn ATurn) {
        if (gen != FBattleGen) return;
        FAIPendingState = std::move(ATurn.State);
        FAIPendingActions = std::move(ATurn.Actions);
        FAIReplayIdx = 0;
        PlayNextAIAction();
      });
}

void TFormMain::PlayNextAIAction() {
  TBattleScreenState& b = FBattle;
  if (FAIReplayIdx >= FAIPendingActions.size()) {
    FinishAIReplay();
    return;
  }
  const TGameAction a = FAIPendingActions[FAIReplayIdx++];
  const unsigned gen = FBattleGen;
  // One action per pass of the event loop: the board repaints between them.
  auto next = [this, gen] {
    RunAfter(
        [this, gen] {
          if (gen == FBattleGen) PlayNextAIAction();
        },
        0);
  };
  if (a.UnitIndex < 0 || a.UnitIndex >= static_cast<int>(b.FState.Units.size())) {
    next();
    return;
  }
  FReplay.AddAction(b.FState, a);
  AnimateAction(a, true, [this, a, next] {
    FBattle.FState = ApplyAction(FBattle.FState, a);
    Repaint();
    next();
  });
}

void TFormMain::FinishAIReplay() {
  TBattleScreenState& b = FBattle;
  b.FAIThinking = false;
  // The search's own final state replaces the replayed one.
  b.FState = std::move(FAIPendingState);
  FAIPendingActions.clear();
  AddLog(Fmt(b.FState.ActivePlayer == 1 ? "--- Tah Královské flotily dokončen. (Vítr: %s) ---"
                                        : "--- Tah Pirátské flotily dokončen. (Vítr: %s) ---",
             DirectionName(b.FState.WindDir)));
  CheckGameOver(vtImmediate);
  if (b.FGameOver) return;
  CheckGameOver(vtEndOfTurn);
  if (b.FGameOver) return;
  b.FState.EndTurn();
  RefreshBattleBars();
  Repaint();
  if (b.FAIvsAI && b.FAutoFinish)
    SetStatus(QStringLiteral("🦜 ") + QString::fromStdString(LangText("auto.finish")));
  else if (b.FAIvsAI)
    SetStatus(QStringLiteral("Automatická simulace AI vs AI…"));
  else
    SetStatus(QStringLiteral("Tvůj tah — zadej kurz své flotile"));
  if (b.FAIvsAI)
    ScheduleAIVsAIPause();
  else if (!b.FHotseat && !b.FNetGame && b.FState.ActivePlayer != b.FLocalSide)
    RunAITurn();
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

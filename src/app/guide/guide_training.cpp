// The two training battles and the battle lesson's hold on the board: starting them as
// special battles against the gentlest opponent, the extra pirate of the battle training,
// and which hexes the lesson lets the player click.
#include <QString>

#include "app/battle_screen/battle_bars.h"
#include "app/board/board_camera.h"
#include "app/board/board_view.h"
#include "app/guide/guide_lesson.h"
#include "app/guide/guide_overlay.h"
#include "app/guide/guide_steps.h"
#include "app/screens/setup_frame.h"
#include "app/shell/main_window.h"
#include "rules/lang.h"
#include "rules/missions.h"

namespace kel {

namespace {

QString Lang(const char* AKey) {
  return QString::fromStdString(LangText(AKey));
}

QString Parrot(const char* AKey) {
  return QStringLiteral("🦜 ") + Lang(AKey);
}

// The battle is busy with something a new battle must not cut short.
bool TrainingRefused(const TBattleScreenState& AB) {
  return AB.FAnimating || AB.FAIThinking || AB.FNetGame;
}

// The training mission as the battle on the board, against the level-1 opponent; the
// player's own map waits aside and is put back for the next battle from the setup.
// APrepare adjusts the fresh battle before the session takes it over.
void BuildTrainingBattle(TFormMain& W, bool AShips, void (*APrepare)(TSimState&)) {
  TBattleScreenState& b = W.Battle();
  TMissionDef ownMission = b.FCustomMission;
  std::vector<Byte> ownFacings = b.FCustomFacings;
  b.FCustomActive = true;
  b.FCustomMission = AShips ? ShipTrainingMission() : TrainingMission();
  b.FCustomFacings.clear();
  b.FHotseat = false;
  b.FAIvsAI = false;
  b.FAutoFinish = false;
  b.FBonusesOn = false;
  b.FAILevel = 1;
  if (W.Setup()) W.Setup()->CloseOverlay();
  W.SetUIMode(1);
  W.ShowBoardPage();
  W.NewGame(AShips ? ShipTrainingMissionId : TrainingMissionId, b.FAILevel);
  b.FRecordResult = false;
  APrepare(b.FState);
  W.StartSession();
  b.FCustomActive = false;
  b.FCustomMission = std::move(ownMission);
  b.FCustomFacings = std::move(ownFacings);
}

// How far the lesson keeps its panel clear at the bottom: above the end-turn button.
double LessonInsetNow(TFormMain& W) {
  TGuideOverlay* g = W.Guide();
  const QWidget* btn = W.BottomBar() ? W.BottomBar()->EndTurn() : nullptr;
  if (!g || !btn) return 110;
  const int top = g->mapFromGlobal(btn->mapToGlobal(QPoint(0, 0))).y();
  return LessonInset(btn->isVisible(), top, g->height());
}

// The status line, the camera on the ship the lesson begins with, and the lesson itself
// a moment later, unless the battle is over or gone by then.
void ShowTraining(TFormMain& W, bool AShips, std::function<bool()> AStillThere) {
  TBattleScreenState& b = W.Battle();
  W.SetStatus(Parrot(AShips ? "guide.ships.training" : "guide.training"));
  const size_t ship = AShips ? 2 : 1;
  TBoardView* board = W.Board();
  if (board && ship < b.FState.Units.size() && b.FState.Units[ship].Alive) {
    const TBoardCamera& cam = board->Camera();
    board->ZoomToHex(b.FState.Units[ship].Pos,
                     ZoomLevelToScale(5, cam.MinBoardScale(), cam.MaxBoardScale()), true);
  }
  W.UpdateHud();
  if (board) board->update();
  W.RunAfter(
      [&W, AShips, still = std::move(AStillThere)] {
        if (!still() || W.Battle().FGameOver || !W.Guide()) return;
        W.Guide()->Start(AShips ? "ships" : "battle",
                         AShips ? ShipLessonSteps() : BattleLessonSteps(), LessonInsetNow(W));
      },
      300);
}

}  // namespace

void TFormMain::PickTraining() {
  if (TrainingRefused(FBattle)) return;
  // The close button (and Escape) is the way back; the two trainings are the answers.
  ShowAsk(
      Parrot("guide.pick.title"), Lang("guide.pick.text"), Lang("guide.pick.one"),
      Lang("guide.pick.back"), [this] { RunAfter([this] { StartTraining(); }, 0); }, nullptr,
      Lang("guide.pick.two"), [this] { RunAfter([this] { StartShipTraining(); }, 0); });
}

void TFormMain::StartTraining() {
  TBattleScreenState& b = FBattle;
  if (TrainingRefused(b)) return;
  if (b.FBattleSuspended) {
    ConfirmDropSuspended([this] { StartTraining(); });
    return;
  }
  if (FGuide) FGuide->Stop(false);
  // NewGame clears the training flags; they are set on the battle it built.
  BuildTrainingBattle(*this, false, PrepareTrainingBattle);
  FTrainingActive = true;
  FTrainPirate2 = false;
  const unsigned gen = FBattleGen;
  ShowTraining(*this, false, [this, gen] { return gen == FBattleGen && FTrainingActive; });
}

void TFormMain::StartShipTraining() {
  TBattleScreenState& b = FBattle;
  if (TrainingRefused(b)) return;
  if (b.FBattleSuspended) {
    ConfirmDropSuspended([this] { StartShipTraining(); });
    return;
  }
  if (FGuide) FGuide->Stop(false);
  BuildTrainingBattle(*this, true, PrepareShipTraining);
  FShipTrain = true;
  FMassacreTold = false;
  const unsigned gen = FBattleGen;
  ShowTraining(*this, true, [this, gen] { return gen == FBattleGen && FShipTrain; });
}

void TFormMain::TrainingReinforceTurn() {
  TBattleScreenState& b = FBattle;
  if (!FTrainingActive || b.FGameOver) return;
  const std::string line = TrainingReinforce(b.FState, FTrainPirate2);
  if (line.empty()) return;
  AddLog(line);
  // The session plays on from the board with the newcomer.
  HandScreenToSession();
  RefreshBattleBars();
  Repaint();
}

bool TFormMain::BattleLesson() const {
  return FGuide && FGuide->Active() && FGuide->SetKey() == "battle";
}

bool TFormMain::LessonAllowsHexNow(const THexCoord& AHex) const {
  const bool lesson = BattleLesson();
  return kel::LessonAllowsHex(lesson, lesson && FGuide->Pending(),
                              lesson ? FGuide->StepAllow() : "", FBattle.FState, FBattle.FSelected,
                              FBattle.FPlannedPath, AHex);
}

void TFormMain::GuideNotify(const std::string& AEvent) {
  if (FGuide && FGuide->Active()) FGuide->Notify(AEvent);
}

}  // namespace kel

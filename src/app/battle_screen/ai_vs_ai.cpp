// The computer plays both sides: a watched battle, or the automatic finish that sails the
// captain's ships home once the sea is clear. The session's computer seats play it; the
// window sets them up, hands the fleet back on "Převzít flotilu" and shows the texts.
#include <QString>
#include <algorithm>

#include "app/battle_screen/battle_end.h"
#include "app/shell/main_window.h"
#include "rules/format.h"
#include "rules/lang.h"
#include "rules/missions.h"

namespace kel {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace

void TFormMain::LogCaptainBonus(Byte ASide, int ALevel) {
  const std::string r = ApplyCaptainBonus(FBattle.FState, ASide, ALevel);
  if (!r.empty())
    AddLog(Fmt("Bonus kapitána úr. %d (%s): %s", ALevel, ASide == 1 ? "Královští" : "Piráti", r));
}

void TFormMain::StartAIVsAI(int AMission, int AL1, int AL2, int AB1, int AB2) {
  TBattleScreenState& b = FBattle;
  b.FAIvsAI = false;
  b.FHotseat = false;
  b.FCustomActive = false;
  b.FAILevel = AL2;
  NewGame(AMission, AL2);
  if (AB1 > 0) LogCaptainBonus(1, AB1);
  if (AB2 > 0) LogCaptainBonus(2, AB2);
  b.FVsRoyalLvl = AL1;
  b.FAIProfileRoyal = GetLevelProfile(AL1);
  if (const std::string r = ApplyAIShipBonus(b.FState, 1, b.FAIProfileRoyal); !r.empty())
    AddLog("Královští — " + r);
  if (const std::string r = ApplyAIShipBonus(b.FState, 2, b.FAIProfile); !r.empty())
    AddLog("Piráti — " + r);
  SetUIMode(1);
  ShowBoardPage();
  b.FAIvsAI = true;
  b.ClearSelection();
  const std::string royal = LevelShortName(b.FAIProfileRoyal, 1);
  const std::string pirate = LevelShortName(b.FAIProfile, 1);
  SetStatus(Q(Fmt("AI vs AI: %s × %s — Převzít flotilu = hraješ dál sám", royal, pirate)));
  AddLog(Fmt("=== AI vs AI: %s (Královští) × %s (Piráti), mise %d (%s) ===", royal, pirate,
             AMission + 1, MissionName(GetMission(AMission))));
  RefreshBattleBars();
  Repaint();
  StartSession();
  ContinueAIVsAI();
}

void TFormMain::ContinueAIVsAI() {
  TBattleScreenState& b = FBattle;
  if (!b.FAIvsAI || b.FAIThinking || b.FGameOver) return;
  // The session ends a battle already won (a watched battle stays a watched one), else its
  // computer plays the side to move.
  HandScreenToSession();
  FSession->Begin();
}

void TFormMain::btnAIVsAIClick() {
  TBattleScreenState& b = FBattle;
  if (!b.FAIvsAI) return;
  b.FAIvsAI = false;
  // A watched battle taken over is no longer a fair record; the automatic finish still is.
  FSession->TakeOver();
  b.FRecordResult = FSession->Counts();
  AddLog("=== Hráč převzal Královskou flotilu ===");
  if (b.FAIThinking || b.FAnimating)
    SetStatus(QStringLiteral("Flotilu převezmeš po dokončení tahu AI…"));
  else if (b.FState.ActivePlayer != 1)
    FSession->Begin();  // the Pirates' computer plays its turn now
  else
    SetStatus(QStringLiteral("Tvůj tah — flotila je tvoje"));
  RefreshBattleBars();
  Repaint();
}

void TFormMain::MaybeAutoFinish() {
  TBattleScreenState& b = FBattle;
  if (b.FAutoFinish || b.FGameOver || b.FAIvsAI || b.FNetGame || b.FHotseat || b.FShipLab ||
      FTrainingActive || FShipTrain || BattleLesson() || b.FCurrentMissionId == TrainingMissionId ||
      b.FCurrentMissionId == ShipTrainingMissionId)
    return;
  HandScreenToSession();
  if (b.FLocalSide != 1 || !FSession->AutoFinishDue()) return;
  FSession->StartAutoFinish();
  b.FAutoFinish = true;
  b.FAIProfileRoyal = GetLevelProfile(5);
  b.FAIvsAI = true;
  b.FFleetMode = false;
  b.ClearSelection();
  AddLog("=== Fešák: moře je čisté — vede lodě do cíle ===");
  SetStatus(QStringLiteral("🦜 ") + Q(LangText("auto.finish")));
  RefreshBattleBars();
  Repaint();
  ShowInfo(QStringLiteral("🦜 ") + Q(LangText("guide.name")), Q(LangText("auto.finish.text")), 3,
           mkInfo);
  const unsigned gen = FBattleGen;
  RunAfter(
      [this, gen] {
        if (gen == FBattleGen) ContinueAIVsAI();
      },
      800);
}

}  // namespace kel

// The window as a view of the battle session. The session owns the live battle and its
// flow (the road of an action, turn ends, the computer's turn, the end); the window starts
// it from the screen's setup, shows the computer's actions on the board before they land,
// pauses between two computer turns so the board can be seen, and follows what the session
// reports: the board's state, the log, who is thinking, the hand-over and the end.
#include <QString>
#include <algorithm>

#include "app/board/board_view.h"
#include "app/shell/main_window.h"
#include "app/shell/qt_ui_queue.h"
#include "app/shell/sound.h"
#include "rules/format.h"
#include "rules/lang.h"
#include "rules/missions.h"

namespace kel {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// The computer's searches run as the window's background jobs: stopped with the window.
class TWindowJobRunner final : public IJobRunner {
 public:
  explicit TWindowJobRunner(TBackgroundJobs& AJobs) : FJobs(AJobs) {}
  void Run(std::function<TAITurn()> AWork, std::function<void(TAITurn)> AOnDone) override {
    FJobs.Run<TAITurn>([work = std::move(AWork)](std::stop_token) { return work(); },
                       std::move(AOnDone));
  }

 private:
  TBackgroundJobs& FJobs;
};

// The animation speed table (ms per hex) times four; speed 0 still pauses a little.
int AIVsAIPauseMs(int ASpeed) {
  static constexpr int kMsPerHex[] = {110, 190, 110, 40};
  const int s = std::clamp(ASpeed, 0, 3);
  return s == 0 ? 165 : kMsPerHex[s] * 4;
}

TSeat ComputerSeat(int ALevel, const TAILevelProfile& AProfile) {
  TSeat s;
  s.Kind = skComputer;
  s.Level = ALevel;
  s.Profile = AProfile;
  s.Name = LevelShortName(AProfile, 1);
  return s;
}

TSeat HandSeat(TSeatKind AKind, const std::string& AName) {
  TSeat s;
  s.Kind = AKind;
  s.Name = AName;
  return s;
}

}  // namespace

void TFormMain::CreateSession() {
  FSessionJobs = std::make_unique<TWindowJobRunner>(FJobs);
  FSession = std::make_unique<TBattleSession>(AppUiQueue(), *FSessionJobs);
  FSession->Subscribe(this);
  FSession->SetPresenter([this](const TGameAction& AAction, std::function<void()> AApply) {
    AnimateAction(AAction, true, [this, apply = std::move(AApply)] {
      apply();
      Repaint();
    });
  });
  FSession->SetTurnPause([this](std::function<void()> AGo) {
    RunAfter(std::move(AGo), AIVsAIPauseMs(FBattle.FSpeedOpp));
  });
}

void TFormMain::StartSession() {
  const TBattleScreenState& b = FBattle;
  TBattleSetup s;
  s.Start = b.FState;
  s.MissionId = b.FCurrentMissionId;
  s.MissionName = MissionName(b.FCustomActive ? b.FCustomMission : GetMission(b.FCurrentMissionId));
  if (b.FAIvsAI) {
    s.Seats[0] = ComputerSeat(b.FVsRoyalLvl, b.FAIProfileRoyal);
    s.Seats[1] = ComputerSeat(b.FAILevel, b.FAIProfile);
  } else if (b.FHotseat) {
    s.Seats[0] = HandSeat(skHotseat, PlayerName(1));
    s.Seats[1] = HandSeat(skHotseat, PlayerName(2));
  } else if (b.FNetGame) {
    // The peer's side is played elsewhere: its actions come through the network.
    const size_t local = b.FLocalSide == 2 ? 1 : 0;
    s.Seats[local] = HandSeat(skCaptain, FProfiles.CurrentName());
    s.Seats[1 - local] = HandSeat(skRemote, FNetRemoteName);
  } else {
    const size_t local = b.FLocalSide == 2 ? 1 : 0;
    s.Seats[local] = HandSeat(skCaptain, FProfiles.CurrentName());
    s.Seats[1 - local] = ComputerSeat(b.FAILevel, b.FAIProfile);
  }
  s.LocalSide = b.FLocalSide;
  s.Counts = b.FRecordResult;
  s.ReplayMode = b.FHotseat ? "hotseat" : (b.FNetGame ? "wifi" : "ai");
  FSession->Start(s);
  FSession->Replay().Royal = FProfiles.CurrentName();
  FComputerTurn = false;
  FHeldEnd.reset();
}

void TFormMain::HandScreenToSession() {
  if (FSession->Thinking() || FSession->Replaying()) return;
  FSession->Adopt(FBattle.FState);
  FSession->SetLocalSide(FBattle.FLocalSide);
  FSession->SetCounts(FBattle.FRecordResult);
}

void TFormMain::ActionAccepted(const TSimState& ABefore, const TGameAction& AAction,
                               const TSimState& AAfter) {
  FBattle.FState = AAfter;
  ShowHits(ABefore, AAction, AAfter);
}

void TFormMain::ShowHits(const TSimState& ABefore, const TGameAction& AAction,
                         const TSimState& AAfter) {
  TBattleScreenState& b = FBattle;
  for (const THitMark& h : ActionHits(ABefore, AAfter)) {
    if (h.Damage > 0) b.FFloats.push_back({h.Hex, Fmt("−%d", h.Damage), 0xFFFF6B6B, 0});
    if (h.Sunk) {
      // The sinking label starts a little later and higher, so both can be read.
      b.FFloats.push_back({h.Hex, "☠ potopena", 0xFFFFD166, -10});
      AddLog(SinkingLine(AAfter.Units[static_cast<size_t>(h.Unit)]));
    }
  }
  FSound->Play(SoundsAtLanding(ABefore, AAfter));
  if (!b.FFloats.empty() && !FFloatTimer.isActive()) FFloatTimer.start();
  if (FComputerTurn) TallyAction(FTurnTally, ABefore, AAction, AAfter);
}

void TFormMain::LogLine(const std::string& ALine) {
  AddLog(ALine);
}

void TFormMain::ComputerThinking(Byte ASide) {
  FComputerTurn = true;
  FTurnTally = TTurnTally{};
  FTurnTally.Side = ASide;
  FBattle.FAIThinking = true;
  SetStatus(ASide == 1 ? QStringLiteral("Královská flotila plánuje manévry…")
                       : QStringLiteral("Piráti manévrují a pálí salvy…"));
  RefreshBattleBars();
  Repaint();
}

void TFormMain::TurnEnded(Byte /*ASide*/, const TSimState& AState) {
  TBattleScreenState& b = FBattle;
  b.FState = AState;
  // The captain's own end of turn was shown by EndPlayerTurn.
  if (!FComputerTurn) return;
  FComputerTurn = false;
  b.FAIThinking = false;
  RefreshBattleBars();
  Repaint();
  if (b.FAIvsAI && b.FAutoFinish)
    SetStatus(QStringLiteral("🦜 ") + Q(LangText("auto.finish")));
  else if (b.FAIvsAI)
    SetStatus(QStringLiteral("Automatická simulace AI vs AI…"));
  else
    ShowTurnSummary();
  if (b.FAIvsAI) return;
  // The battle training's second pirate joins before the player's turn; the lesson hears
  // that the turn is back, and once more a little later should it still be moving on.
  TrainingReinforceTurn();
  GuideNotify("myturn");
  if (BattleLesson()) {
    const unsigned gen = FBattleGen;
    RunAfter(
        [this, gen] {
          if (gen == FBattleGen) GuideNotify("myturn");
        },
        700);
  }
}

void TFormMain::ShowTurnSummary() {
  TBattleScreenState& b = FBattle;
  // The computer's turn summed up on the report card, and the camera back on the next of
  // the captain's ships that may act.
  const std::string sum = TurnSummaryText(FTurnTally, b.FState);
  SetReport("Tvůj tah — zadej kurz své flotile", sum);
  b.FLastClickHex = {-1, -1};
  const TSimState& st = b.FState;
  for (int i = 0; i < static_cast<int>(st.Units.size()); ++i) {
    const TUnit& u = st.Units[static_cast<size_t>(i)];
    if (u.Owner != b.FLocalSide || !st.CanAct(i) || u.Move <= 0) continue;
    FBoard->ZoomToHex(u.Pos, FBoard->Camera().Scale(), true);
    break;
  }
  RefreshBattleBars();
  Repaint();
}

void TFormMain::SideToMove(Byte /*ASide*/, const TSeat& ASeat) {
  // The ship's bell calls a captain at this device to the helm.
  if (ASeat.Kind == skCaptain || ASeat.Kind == skHotseat) FSound->Play(scBell);
  if (ASeat.Kind == skHotseat) HandOverHotseat();
}

void TFormMain::BattleOver(const TBattleEnd& AEnd) {
  FBattle.FState = FSession->State();
  FComputerTurn = false;
  if (FHoldEnd) {
    FHeldEnd = AEnd;
    return;
  }
  ShowBattleEnd(AEnd);
}

}  // namespace kel

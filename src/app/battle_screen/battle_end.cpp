// The end of a battle on the screen: the game-over check, the captain's record, the
// result texts and picture, the saved replay and the result frame.
#include <QStackedWidget>
#include <QString>
#include <filesystem>

#include "app/battle_screen/battle_end.h"
#include "app/board/assets.h"
#include "app/guide/guide_lesson.h"
#include "app/guide/guide_overlay.h"
#include "app/screens/result_frame.h"
#include "app/shell/main_window.h"
#include "records/state_hash.h"
#include "rules/format.h"
#include "rules/lang.h"
#include "rules/missions.h"

namespace kel {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Asks for the level's own face, e.g. FACE_AI_3 for level 3, with AI_SERVER as the alternative
// passed to ResourceOr.
QString LevelFace(const TAILevelProfile& AProfile) {
  return ResourceOr(QStringLiteral("FACE_AI_%1").arg(AProfile.AILevel),
                    QStringLiteral("AI_SERVER"));
}

}  // namespace

// Counts only owners 1 and 2; lost adds each ship's missing HP, a sunk ship counting its whole
// MaxHP. A 30-HP ship at 12 HP adds 18, the same ship sunk adds 30.
std::string ResultFigures(const TSimState& AState, const TReplay& AReplay,
                          std::optional<int> AEloBefore, int AEloAfter) {
  int all[2] = {0, 0}, lost[2] = {0, 0}, salvos[2] = {0, 0};
  for (const TUnit& u : AState.Units) {
    if (u.Owner != 1 && u.Owner != 2) continue;
    ++all[u.Owner - 1];
    lost[u.Owner - 1] += u.MaxHP - (u.Alive ? u.HP : 0);
  }
  // A salvo is each replay act with an attack, credited to the side active in that frame's state.
  for (const TReplayFrame& f : AReplay.Frames)
    for (const TReplayAct& a : f.Acts)
      if (a.A.HasAttack && (f.St.ActivePlayer == 1 || f.St.ActivePlayer == 2))
        ++salvos[f.St.ActivePlayer - 1];
  std::string text = Fmt("Tah %d · přežilo: Královští %d/%d · Piráti %d/%d", AState.TurnNumber,
                         AState.CountAlive(1), all[0], AState.CountAlive(2), all[1]);
  // Each fleet dealt what the other lost.
  text += Fmt("\nPoškození: Královští %d · Piráti %d", lost[1], lost[0]);
  text += Fmt("\nSalvy: Královští %d · Piráti %d", salvos[0], salvos[1]);
  if (AEloBefore) {
    const int d = AEloAfter - *AEloBefore;
    // The sign is printed apart from the number with a true minus: 1000 → 988 gives "(−12)".
    text += Fmt("\nELO %d → %d (%s%d)", *AEloBefore, AEloAfter, d < 0 ? "−" : "+", d < 0 ? -d : d);
  }
  return text;
}

// Side 1 is the active captain; any other side is the stored second player's name, or "Hráč 2"
// when that is empty.
std::string TFormMain::PlayerName(Byte ASide) const {
  if (ASide == 1) return FProfiles.CurrentName();
  return FBattle.FP2Name.empty() ? std::string("Hráč 2") : FBattle.FP2Name;
}

std::string TFormMain::BattleSummary() {
  TBattleScreenState& b = FBattle;
  // Winner 0 while the session holds no end.
  const Byte w = FSession->End() ? FSession->End()->Winner : 0;
  b.FEndSummary = BattleSummaryText(b.FState, w, b.FAIProfileRoyal, b.FAIProfile);
  return b.FEndSummary;
}

void TFormMain::CheckGameOver(TVictoryTiming ATiming) {
  // A finished battle is not checked again.
  if (FBattle.FGameOver) return;
  HandScreenToSession();
  FSession->CheckGameOver(ATiming);  // an end comes back through BattleOver
}

void TFormMain::ShowBattleEnd(const TBattleEnd& AEnd) {
  TBattleScreenState& b = FBattle;
  // Ignores a second end notice, so the record, saves and result page run once per battle.
  if (b.FGameOver) return;
  b.FGameOver = true;
  b.FAIThinking = false;
  b.ClearSelection();
  b.FFleetMode = false;
  b.FEndSummary = AEnd.Summary;
  RefreshBattleBars();
  FEndSpectator = AEnd.Spectator;
  b.FAIvsAI = false;
  // The session logged the end's lines and decided the record, once per battle.
  SetStatus(Q(AEnd.Outcome.Status));
  // The ELO before the game is kept only when this end records a result, so ResultFigures shows a
  // change just for recorded games.
  b.FRecordResult = false;
  FEndEloBefore.reset();
  if (AEnd.Outcome.Record) {
    if (const TPlayerProfile* p = FProfiles.GetActive()) FEndEloBefore = p->Elo;
    FProfiles.RecordGameResult(b.FAILevel, b.FAIProfile.AIElo, *AEnd.Outcome.Record);
  }
  SaveProfiles();  // a refused save is shown, the result stays in memory
  // Any winner other than 1 or 2 is stored as 0, the draw case for the pictures and trophies.
  b.FEndWinnerSide = (AEnd.Winner == 1 || AEnd.Winner == 2) ? AEnd.Winner : 0;
  // Saved again after NetBattleEnded so whatever it changed in the profiles is written too.
  if (b.FNetGame) {
    NetBattleEnded(b.FEndWinnerSide);
    SaveProfiles();
  }
  Repaint();
  ShowGameOver(AEnd.Outcome.Decision);
}

void TFormMain::ShowGameOver(const TEndGameDecision& ADecision) {
  // When the network side draws the end itself, nothing is shown here.
  if (ADecision.NetOwnsRender) return;
  TBattleScreenState& b = FBattle;
  const TSimState& st = b.FState;
  const Byte w = b.FEndWinnerSide;
  const int grade = SurvivalGrade(st, w);
  // The win picture follows winner side and survival grade: Pirates winning with grade 2 give
  // END_WIN2_2; side 0 uses side 1's series until the draw case replaces it.
  QString picture = QStringLiteral("END_WIN%1_%2").arg(w == 2 ? 2 : 1).arg(grade);
  const std::string reason = GameOverReason(st, w);
  // The game's own reason, when there is one, replaces the generic subtitle.
  auto orElse = [&](const char* AText) { return reason.empty() ? std::string(AText) : reason; };
  std::string title, sub;
  switch (ADecision.Kind) {
    case egYouWin:
      title = "🏆 VÍTĚZSTVÍ!";
      sub = orElse("Cíl mise splněn.");
      break;
    case egYouLose:
      title = "💀 PORÁŽKA!";
      sub = orElse("Tvoje flotila byla poražena.");
      // The loss picture is drawn at random from 1..3.
      picture =
          QStringLiteral("END_LOSS_%1").arg(std::uniform_int_distribution<int>(1, 3)(FRandom));
      break;
    case egWinnerNamed:
      title = "🏆 Vítěz: " + ADecision.WinnerName;
      sub = b.FEndSummary.empty() ? orElse("Bitevní střetnutí bylo dohráno.") : b.FEndSummary;
      break;
    default:
      title = "⚖️ " + BuiltInText(BuiltInDraw);
      sub = "Bitevní střetnutí skončilo nerozhodně.";
      picture = QStringLiteral("END_SURRENDER_1");
      break;
  }
  // A pending end note overrides any subtitle and is cleared so it does not reappear after the
  // next battle.
  if (!b.FEndNote.empty()) {
    sub = b.FEndNote;
    b.FEndNote.clear();
  }
  // The trainings end with the guide's own words; the battle training's win is kept.
  if (ADecision.Kind == egYouWin && FShipTrain) {
    title = "🏆 " + LangText("guide.ships.win.title");
    sub = LangText("guide.ships.win.text");
  } else if (ADecision.Kind == egYouWin && FTrainingActive) {
    title = "🏆 " + LangText("guide.train.win.title");
    sub = LangText("guide.train.win.text");
    if (TPlayerProfile* p = FProfiles.GetActive()) {
      p->PrefGuide = FlagsAfterTrainingWon(p->PrefGuide);
      SaveProfiles();
    }
  }
  const bool decided = ADecision.Kind == egYouWin || ADecision.Kind == egYouLose;
  // In a watched battle a Royal win also counts for the campaign stars.
  const bool campWon = ADecision.Kind == egYouWin || (FEndSpectator && w == 1);
  if (b.FCampIdx >= 0 && !b.FNetGame && campWon) {
    const std::string stars = CampaignResultText(grade);
    if (!stars.empty()) sub += "\n" + stars;
  }
  // Decided network games show the tally against this opponent, other decided games the captain's
  // ELO and record; draws and named winners show neither.
  if (decided && NetPlayed() && !FNetRemoteName.empty()) {
    int wins = 0, losses = 0;
    FProfiles.GetNetScoreVsOpp(FNetRemoteName, wins, losses);
    sub += Fmt("\nSe soupeřem %s: výhry %d · prohry %d", FNetRemoteName, wins, losses);
  } else if (decided) {
    if (const TPlayerProfile* p = FProfiles.GetActive())
      sub += Fmt("\nELO %d · výhry %d · prohry %d", p->Elo, p->Wins, p->Losses);
  }
  ShowResultScreen(picture, Q(title), Q(sub));
}

void TFormMain::ReplayFinish(const std::string& ATitle, const std::string& ADesc) {
  TBattleScreenState& b = FBattle;
  TReplay& replay = FSession->Replay();
  // A second call for the same battle saves nothing and keeps FLastReplay as it was.
  if (FReplaySavedGen == FBattleGen) return;  // one file per battle
  FReplaySavedGen = FBattleGen;
  FLastReplay.clear();
  // Battles with no actions, the two training missions and the ship lab leave no file, and
  // FLastReplay stays cleared so no replay is offered.
  if (replay.ActionCount() == 0 || b.FCurrentMissionId == TrainingMissionId ||
      b.FCurrentMissionId == ShipTrainingMissionId || b.FShipLab)
    return;
  const std::string captain = FProfiles.CurrentName();
  if (NetPlayed()) {
    // The captain on the local side, the peer on the other.
    replay.Royal = b.FLocalSide == 2 ? FNetRemoteName : captain;
    replay.Pirate = b.FLocalSide == 2 ? captain : FNetRemoteName;
  } else if (b.FHotseat) {
    replay.Mode = "hotseat";
    replay.Royal = PlayerName(1);
    replay.Pirate = PlayerName(2);
  } else if (FEndSpectator) {
    replay.Mode = "aivsai";
    replay.Royal = LevelShortName(b.FAIProfileRoyal, 1);
    replay.Pirate = LevelShortName(b.FAIProfile, 1);
  } else {
    replay.Mode = "ai";
    const std::string ai = LevelShortName(b.FAIProfile, 1) + " (AI)";
    replay.Royal = b.FLocalSide == 2 ? ai : captain;
    replay.Pirate = b.FLocalSide == 2 ? captain : ai;
  }
  replay.LocalSide = b.FLocalSide;
  replay.Title = ATitle;
  replay.Desc = ADesc;
  replay.FinalHash = StateHash(b.FState);
  // Two battles ending within one second must not share a file.
  const std::string base = NewReplayFileName(TLocalDateTime::Now());
  std::string path = base;
  std::error_code ec;
  // Adds _2, _3… before the last five characters of the name (".json"): x.json taken gives
  // x_2.json. With the error-code form a failing check returns false instead of throwing, which
  // ends the loop.
  for (int n = 2; std::filesystem::exists(path, ec); ++n)
    path = base.substr(0, base.size() - 5) + "_" + std::to_string(n) + ".json";
  std::string err;
  if (replay.SaveToFile(path, err)) {
    FLastReplay = path;
    // Old replays are pruned only after a save succeeded.
    PruneReplays(20);
    AddLog(Fmt("▶ Záznam bitvy uložen (%d akcí): %s", replay.ActionCount(), path));
  } else {
    AddLog("▶ Záznam bitvy nejde uložit: " + path);
  }
}

void TFormMain::ShowResultScreen(const QString& APicture, const QString& ATitle,
                                 const QString& ASubtitle) {
  TBattleScreenState& b = FBattle;
  // Saving first sets FLastReplay, which decides the replay button below.
  ReplayFinish(ATitle.toStdString(), ASubtitle.toStdString());
  if (FGuide) FGuide->Stop(false);

  const TPlayerProfile* cap = FProfiles.GetActive();
  const QString capName = Q(FProfiles.CurrentName());
  const QString capFace = AvatarResName(cap ? cap->AvatarIdx : 0);
  const QString aiName = Q(LevelShortName(b.FAIProfile, 1));
  QString n1, n2, f1, f2;
  // A watched battle, or any end with a summary, shows both computer levels with their faces.
  if (FEndSpectator || !b.FEndSummary.empty()) {
    n1 = Q(LevelShortName(b.FAIProfileRoyal, 1));
    f1 = LevelFace(b.FAIProfileRoyal);
    n2 = aiName;
    f2 = LevelFace(b.FAIProfile);
  } else if (b.FHotseat) {
    n1 = capName;
    f1 = capFace;
    n2 = Q(PlayerName(2));
    f2 = b.FP2Avatar >= 0 ? AvatarResName(b.FP2Avatar) : QStringLiteral("AI_HOTSEAT");
  } else if (NetPlayed()) {
    const QString opp = Q(FNetRemoteName);
    const QString oppFace = Q(FNetRemoteAvatar.empty() ? "AI_CLIENT" : FNetRemoteAvatar);
    // The first column is always the Royal side, so names and faces swap when the local player
    // sails the Pirates.
    n1 = b.FLocalSide == 2 ? opp : capName;
    f1 = b.FLocalSide == 2 ? oppFace : capFace;
    n2 = b.FLocalSide == 2 ? capName : opp;
    f2 = b.FLocalSide == 2 ? capFace : oppFace;
  } else if (b.FLocalSide == 2) {
    n1 = aiName + QStringLiteral(" (AI)");
    f1 = LevelFace(b.FAIProfile);
    n2 = capName;
    f2 = capFace;
  } else {
    n1 = capName;
    f1 = capFace;
    n2 = aiName + QStringLiteral(" (AI)");
    f2 = LevelFace(b.FAIProfile);
  }
  const bool win1 = b.FEndWinnerSide == 1, win2 = b.FEndWinnerSide == 2;
  n1 += QStringLiteral(" · Královští");
  n2 += QStringLiteral(" · Piráti");
  if (win1) n1 += QStringLiteral("  🏆");
  if (win2) n2 += QStringLiteral("  🏆");
  const TPlayerProfile* now = FProfiles.GetActive();
  // The ELO line needs an active profile and a kept before-value; otherwise it is left out.
  const QString stats = Q(ResultFigures(b.FState, FSession->Replay(),
                                        now ? FEndEloBefore : std::nullopt, now ? now->Elo : 0));

  FResult->ShowResult(APicture, ATitle, ASubtitle, stats, f1, n1, f2, n2, win1, win2);
  std::error_code ec;
  // The replay button is offered only if the saved file still exists.
  FResult->SetReplay(!FLastReplay.empty() && std::filesystem::exists(FLastReplay, ec));
  FResult->SetAgainCaption(QStringLiteral("⟲ Znovu"));
  FResult->SetMenuCaption(Q(LangText("result.quit")));
  const bool next = b.FCampIdx >= 0 && !b.FNetGame && CampaignHasNext();
  FResult->SetNext(next ? Q(LangText("result.next")) : QString());
  // Online battles turn the next button into sharing the record and the again button into a
  // rematch.
  if (OnlineBattle()) {
    FResult->AppendDesc(Q(OnlineEloText()));
    FResult->SetNext(QStringLiteral("☁ Sdílet záznam"));
    FResult->SetAgainCaption(QStringLiteral("🔁 Odveta"));
  }
  // The result is a page of its own: the battle's bars stay behind with the board.
  FStack->setCurrentIndex(pgResult);
}

}  // namespace kel

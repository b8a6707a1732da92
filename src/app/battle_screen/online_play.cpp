// What the battle screen does only in online battles, on top of the networked battle it shares
// with the local network: the service's turn clock and the "Jsi tam?" reminder, the guard that
// keeps late actions home, the opponent's presence and missed half-turns, endings the service
// decided, a refused action taken back from the service's own list, and the rating line.
#include <QString>

#include "app/battle_screen/battle_bars.h"
#include "app/battle_screen/net_panel.h"
#include "app/battle_screen/net_texts.h"
#include "app/screens/online_frame.h"
#include "app/screens/result_frame.h"
#include "app/shell/main_window.h"
#include "battle/game_over.h"
#include "net/net_battle.h"
#include "net/online_transport.h"
#include "records/action_wire.h"
#include "rules/actions.h"
#include "rules/format.h"
#include "rules/missions.h"

namespace kel {

namespace {

// Converts the std::string texts built by Fmt into the QString that the Qt dialogs and status line
// need.
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace

// Resets every per-battle online field. The service's deadline and its "now" are paired with a
// restart of FOnlineWatch, so the elapsed time measured locally can later be added to the server's
// clock.
void TFormMain::OnlineBattleStarted(const TNetStartInfo& AInfo) {
  (void)AInfo;
  FOnlinePlayed = true;
  if (FOnline) FOnline->HideWaiting();
  const TTransportInfo info = FOnlineTransport->Info();
  FOnlineDeadline = info.DeadlineUtc;
  FOnlineSrvNow = info.ServerNowUtc;
  FOnlineWatch.start();
  FOnlineIdle.start();
  FOnlinePrompt.Reset();
  // -1 means nothing has been shown yet, so the first clock tick always rewrites the status.
  FOnlineLeft = FOnlineOppOff = -1;
  FOnlineMissedSeen = FOnlineOwnMissedSeen = 0;
  FOnlineEloStart = info.MyElo;
  FOnlineEloText.clear();
  FOnlineVoidSeen = false;
  FOnlineReplayCode.clear();
  FOnlineOpp = AInfo.OppName;
  FOnlineWasHost = AInfo.IsHost;
  // Any owner other than 2 is treated as 1.
  FOnlineOwnOwner = AInfo.LocalOwner == 2 ? 2 : 1;
  FOnlineTimer.start();
}

// Returns true when the online layer has fully handled the update. False passes it on to the
// networked battle's own handling. After a game ends, updates still count as playing only if an
// online battle was actually started.
bool TFormMain::OnlineInfoChanged(const TTransportInfo& AInfo) {
  TBattleScreenState& b = FBattle;
  const bool playing = b.FNetGame || (FOnlinePlayed && b.FGameOver);
  if (!playing) {
    if (!FNetWaiting || FNetLeft) return true;
    // Still in the lobby, either waiting or connected while the game is not running yet, so only
    // the waiting view is updated.
    if (AInfo.State == tsWaiting || (AInfo.State == tsConnected && AInfo.Status != gsRunning)) {
      OnlineWaitingUpdate(AInfo);
      return true;
    }
    if (AInfo.State == tsFinished || AInfo.State == tsError) {
      FNetWaiting = false;
      if (FOnline) FOnline->HideWaiting();
      // A cancelled wait or one with no reason closes silently.
      if (AInfo.Reason == "cancelled" || AInfo.Reason.empty()) return true;
      AddLog("Online: " + AInfo.Reason);
      if (AInfo.Reason == "version_mismatch") {
        ShowInfo(QStringLiteral("🌐 Online"),
                 Q(Fmt("Hra je v jiné verzi aplikace než tvoje (v%s) — porovnejte verze (vpravo "
                       "dole), starší zařízení aktualizujte.",
                       std::string(kAppVersion))),
                 0, mkWarning);
      } else {
        ShowInfo(QStringLiteral("🌐 Online"), Q(OnlineErrText(OnlineErrFromCode(AInfo.Reason))), 0,
                 mkWarning);
      }
    }
    return true;
  }
  // A new deadline needs a fresh server-time anchor, otherwise the countdown would keep running
  // against the old one.
  if (AInfo.DeadlineUtc != FOnlineDeadline) {
    FOnlineDeadline = AInfo.DeadlineUtc;
    FOnlineSrvNow = AInfo.ServerNowUtc;
    FOnlineWatch.start();
  }
  if (b.FGameOver) {
    if (AInfo.Status == gsFinished) OnlineShowRating(AInfo);
    // FOnlineVoidSeen keeps this dialog to a single showing, even though the same info may arrive
    // repeatedly.
    if (AInfo.Status == gsVoid && !FOnlineVoidSeen && AInfo.EndReason != "cancelled") {
      FOnlineVoidSeen = true;
      AddLog("⚠️ Online: server hru po konci zrušil (" + AInfo.EndReason +
             ") — výsledek se nepočítá, bez ELO");
      ShowInfo(
          QStringLiteral("📶 Hra zrušena"),
          Q("Server hru zrušil (" + AInfo.EndReason + ") — výsledek se nepočítá, ELO beze změny."),
          0, mkWarning);
    }
    return true;
  }
  if (FNetLeft) return true;
  // Endings other than "win" are decided by the service rather than on the board. The winner side
  // is mapped to the local side, or to the other of sides 1 and 2.
  if (AInfo.Status == gsFinished && AInfo.EndReason != "win") {
    const bool won = AInfo.WinnerSide == AInfo.MySide;
    AddLog(Fmt("Online: server ukončil hru (%s, vítěz strana %d)", AInfo.EndReason,
               static_cast<int>(AInfo.WinnerSide)));
    NetEndBattle(won ? b.FLocalSide : static_cast<Byte>(b.FLocalSide == 1 ? 2 : 1),
                 ServiceEndNote(AInfo.EndReason, won));
    OnlineShowRating(AInfo);
    return true;
  }
  // Only a count higher than the one already shown triggers the notice, so each missed half-turn
  // is announced once.
  if (AInfo.Missed > FOnlineMissedSeen) {
    FOnlineMissedSeen = AInfo.Missed;
    AddLog(Fmt("Online: soupeř netáhl — tah propadl (%d/2)", AInfo.Missed));
    ShowInfo(QStringLiteral("⏳ Soupeř netáhl"), Q(OppMissedText(AInfo.Missed)), 4, mkInfo);
  }
  if (AInfo.State == tsError) {
    AddLog("Online: spojení se serverem ztraceno (" + AInfo.Reason + ")");
    NetLostConnection();
    return true;
  }
  return false;  // the networked battle's own cases (a void game, the peer's resignation)
}

void TFormMain::OnlineOwnExpired() {
  AddLog("Online: můj tah propadl — dál hraje soupeř");
  ++FNetAutoGen;  // the autopilot's pending turn lands nowhere
  FNetAutoRunning = false;
  if (!FBattle.FGameOver) SetStatus(QStringLiteral("Tah propadl — tah soupeře (síť)…"));
  // The dialog appears only when the own missed count has grown, so a repeated catch-up stays
  // quiet.
  if (FNetBattle && FNetBattle->OwnMissed() > FOnlineOwnMissedSeen) {
    FOnlineOwnMissedSeen = FNetBattle->OwnMissed();
    ShowInfo(QStringLiteral("⏳ Tah propadl"),
             QStringLiteral("Čas vypršel — tvůj tah propadl. Dvakrát za sebou = prohra."), 4,
             mkWarning);
  }
  RefreshBattleBars();
  Repaint();
}

// Blocks an action the service would reject as late. It does this when the local copy says it is
// not our move, or the service's turn is already past our half-turn. It also blocks when the
// unchanged own deadline is too close by OnlineTooLate. Without a transport or battle, nothing is
// blocked.
bool TFormMain::OnlineActionAllowed() {
  if (!FOnlineTransport || !FNetBattle) return true;
  const TTransportInfo info = FOnlineTransport->Info();
  if (FNetBattle->SideToMove() != FNetBattle->MySide() ||
      (info.Status == gsRunning && info.Turn > FNetBattle->HalfTurn())) {
    AddLog("Online: ⏳ tah už není tvůj (propadl) — akce neodešla");
    // Applies the expiry locally as well, so the screen stops showing a turn that is no longer
    // ours.
    if (FNetBattle->CatchUpOwnExpired()) OnlineOwnExpired();
    return false;
  }
  if (FOnlineDeadline > 0 && info.SideToMove == info.MySide &&
      info.DeadlineUtc == FOnlineDeadline &&
      OnlineTooLate(FOnlineDeadline, FOnlineSrvNow, FOnlineWatch.elapsed())) {
    AddLog("Online: ⏳ čas tahu končí — akce neodešla");
    SetStatus(QStringLiteral("⏳ Čas tahu končí (0 s) — tah už nejde poslat."));
    return false;
  }
  return true;
}

void TFormMain::OnlineClockTick() {
  TBattleScreenState& b = FBattle;
  // Once the battle is gone or over, the timer stops and the sentinels are reset for the next
  // game.
  if (!FOnlineTransport || !FNetBattle || !b.FNetGame || b.FGameOver) {
    FOnlineTimer.stop();
    FOnlineLeft = FOnlineOppOff = -1;
    return;
  }
  // The local expiry catch-up waits while an animation runs or a message box is open.
  if (!b.FAnimating && !FMsg->isVisible() && FNetBattle->CatchUpOwnExpired()) OnlineOwnExpired();
  const TTransportInfo info = FOnlineTransport->Info();
  // It counts as our turn only when the service and the local copy agree.
  const bool own =
      info.SideToMove == info.MySide && FNetBattle->SideToMove() == FNetBattle->MySide();
  const int left = info.Status == gsRunning ? OnlineSecondsLeft(FOnlineDeadline, FOnlineSrvNow,
                                                                FOnlineWatch.elapsed(), own)
                                            : -1;
  const bool busy = FMsg->isVisible() || CurrentPage() != pgGame;
  // Due decides the "Jsi tam?" reminder from the turn length, the idle time, the seconds left,
  // whether the autopilot is on and whether the screen is busy.
  if (own &&
      FOnlinePrompt.Due(info.TurnSeconds, FOnlineIdle.elapsed(), left, FNetAutoLvl > 0, busy))
    ShowInfo(QStringLiteral("⏳ Jsi tam?"),
             Q(Fmt("Zbývá %d s — pak tah propadne (2 propadlé za sebou = prohra).", left)), 0,
             mkWarning);
  const int off = OppOfflineSeconds(info.OppLastSeenS);
  // A negative offline time means the opponent is online. The log records only the changes between
  // online and offline.
  if ((off < 0) != (FOnlineOppOff < 0))
    AddLog(off < 0 ? std::string("Online: soupeř je zpět online")
                   : Fmt("Online: soupeř je offline (%d s)", off));
  // The status is rewritten only when a shown value changed, and not during an animation, which
  // owns the status line.
  if (left != FOnlineLeft || off != FOnlineOppOff) {
    FOnlineLeft = left;
    FOnlineOppOff = off;
    if (!b.FAnimating) SetStatus(Q(OnlineClockStatus(left, off, own)));
  }
}

// Replays the service's action list from a fresh mission state. Before each action it calls
// EndTurn until the counter, which starts at 1, reaches that action's turn. The list is read in
// order and stops at the first action past upTo. For example, with upTo 3 and actions at turns 1,
// 1 and 2, two actions are applied, then one EndTurn, one action, and one more EndTurn. Any action
// that cannot be parsed or is illegal aborts the rebuild and leaves the shown state untouched.
void TFormMain::OnlineRebuild(const TOnlineRebuild& ARebuild) {
  TBattleScreenState& b = FBattle;
  if (!FNetBattle || !b.FNetGame || b.FGameOver) return;
  // The battle as the service has it, up to this controller's half-turn: the refused action
  // is taken back and both copies agree again.
  const std::int32_t upTo = FNetBattle->HalfTurn();
  TSimState st = CreateBattleState(GetMission(FNetBattle->Setup().MissionId));
  std::int32_t half = 1;
  for (const TOnlineAction& a : ARebuild.Actions) {
    if (a.Turn > upTo) break;
    while (half < a.Turn) {
      st.EndTurn();
      ++half;
    }
    TGameAction act;
    std::string why;
    if (!ActionFromJson(JsonParse(a.Data, 16), act) || !IsLegalAction(st, act, why)) {
      AddLog("Online: záznam serveru nejde přehrát — stav zůstává");
      return;
    }
    st = ApplyAction(st, act);
  }
  while (half < upTo) {
    st.EndTurn();
    ++half;
  }
  // The animation is stopped before the state is swapped, so that it does not keep playing over
  // the replaced battle. The session also adopts the rebuilt state.
  StopAnimation();
  b.FAnimating = false;
  b.FState = st;
  b.ClearSelection();
  FSession->Adopt(st);
  AddLog("Online: akce odmítnuta (" + ARebuild.Reason + ") — stav obnoven ze serveru");
  SetStatus(Q(OnlineErrText(OnlineErrFromCode(ARebuild.Reason))));
  RefreshBattleBars();
  Repaint();
}

void TFormMain::OnlineShowRating(const TTransportInfo& AInfo) {
  // The rating is shown once per battle. An empty line sets nothing, so a later info update can
  // still show it.
  if (!FOnlineEloText.empty()) return;
  const std::string line =
      OnlineRatingLine(AInfo.MyElo, AInfo.MyEloDelta != 0, AInfo.MyEloDelta, FOnlineEloStart);
  if (line.empty()) return;
  FOnlineEloText = line;
  AddLog("Online: " + line);
  if (const TPlayerProfile* p = FProfiles.GetActive())
    FOnlineRating = {p->Id, AInfo.MyElo, FOnlineRating.ProfileId == p->Id ? FOnlineRating.Rank : 0};
  if (FResult) FResult->AppendDesc(Q(line));
}

}  // namespace kel

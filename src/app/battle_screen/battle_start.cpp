// Starting a battle from the setup's pick: against the computer (levels 1..5), hotseat (6),
// the local network (7 host, 8 join; net_play.cpp) and computer against computer (9).
#include <QString>

#include "app/battle_screen/battle_end.h"
#include "app/shell/main_window.h"
#include "rules/format.h"
#include "rules/missions.h"

namespace kel {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace

// Handles the setup's pick: 1..5 against the computer at that level, 6 hotseat, 7/8 host or join
// on the network, 9 computer against computer.
void TFormMain::OnAIPicked(int APick) {
  TBattleScreenState& b = FBattle;
  // Picks are ignored while a ship is animated or the computer is thinking.
  if (b.FAnimating || b.FAIThinking) return;
  if (b.FBattleSuspended) {
    // A suspended battle must be dropped first. The continuation re-runs this handler with the
    // same pick.
    ConfirmDropSuspended([this, APick] { OnAIPicked(APick); });
    return;
  }
  // Single battles and hotseat may first offer the training; the network and computer
  // against computer never.
  if (APick >= 1 && APick <= 6 && TrainingGate([this, APick] { OnAIPicked(APick); })) return;
  const bool lan = APick == 7 || APick == 8;
  b.FLastPick = APick;
  b.FHotseat = false;
  const int mission = b.FCurrentMissionId;
  // Network play is refused on the player's own map, before any state changes.
  if (lan && b.FCustomActive) {
    ShowInfo(QStringLiteral("⚓ Vlastní mapa"),
             QStringLiteral("Vlastní mapu nelze hrát po síti (soupeř ji nemá). Zvol misi šipkami."),
             4, mkWarning);
    return;
  }
  if (lan) {
    // An empty board until the peer is there; the battle starts when both sides are known.
    SetUIMode(1);
    ShowBoardPage();
    ++FBattleGen;
    FSession->Stop();
    b.FAIvsAI = false;
    b.FNetGame = false;
    b.ClearSelection();
    // An empty battle, so the board shows nothing until both network sides are known.
    b.FState = TSimState();
    b.FGameOver = false;
    b.FRecordResult = false;
    b.FBattleSuspended = false;
    RefreshBattleBars();
    Repaint();
    if (APick == 7)
      LanHost();
    else
      LanJoin();
    return;
  }
  if (APick == 6) {
    StartHotseat();
    return;
  }
  if (APick == 9) {
    // The royal level comes from FVsRoyalLvl and the pirate level from FAILevel.
    StartAIVsAI(mission, b.FVsRoyalLvl, b.FAILevel, 0, 0);
    return;
  }
  // Any other pick is ignored, but FLastPick and FHotseat have already been changed.
  if (APick < 1 || APick > 5) return;

  SetUIMode(1);
  ShowBoardPage();
  b.FAIvsAI = false;
  // The pick doubles as the computer's level.
  b.FAILevel = APick;
  NewGame(mission, APick);
  // Only this path sets FRecordResult to true. The network and hotseat paths clear it.
  b.FRecordResult = true;
  const int level = CaptainLevelOf(FProfiles.GetActive());
  LogCaptainBonus(1, level);
  // The computer's ship bonus goes to side 2, and only a non-empty report is logged.
  if (const std::string r = ApplyAIShipBonus(b.FState, 2, b.FAIProfile); !r.empty())
    AddLog("Piráti — " + r);
  StartSession();
  const std::string number = BattleMapNumber(b), name = BattleMapName(b);
  const std::string ai = LevelShortName(b.FAIProfile, 1);
  // The log uses the lowercase map number, the status line and the card the capitalized one.
  AddLog(Fmt("Bitva: %s (%s), soupeř %s, kapitán úroveň %d (%s)", BattleMapNumber(b, true), name,
             ai, level, CaptainBonusText(level)));
  SetStatus(Q(Fmt("⚓ Bitva zahájena (%s: %s)", number, name)));
  int ships = 0;
  // Counts the local side's live ships for the departure card.
  for (const TUnit& u : b.FState.Units) ships += u.Alive && u.Owner == b.FLocalSide ? 1 : 0;
  ShowInfo(QStringLiteral("⚓ Vyplouváme"),
           Q(Fmt("%s: %s\nSoupeř: %s\nCíl: %s\nBonus kapitána: %s\nPočet lodí: %d | Vítr: %s",
                 number, name, ai, BattleObjectiveText(b.FState.Objective), CaptainBonusText(level),
                 ships, DirectionName(b.FState.WindDir))),
           3, mkInfo);
  RefreshBattleBars();
  Repaint();
}

void TFormMain::StartHotseat() {
  TBattleScreenState& b = FBattle;
  SetUIMode(1);
  ShowBoardPage();
  b.FAIvsAI = false;
  NewGame(b.FCurrentMissionId, b.FAILevel);
  b.FHotseat = true;
  // The first captain always plays side 1.
  b.FLocalSide = 1;
  b.FRecordResult = false;  // two captains on one device: never rated
  if (b.FBonusesOn) {
    LogCaptainBonus(1, CaptainLevelOf(FProfiles.GetActive()));
    TPlayerProfile p2;
    // The second captain's level comes from the profile with id FP2Id. With an empty or unknown
    // id, a level-0 bonus is logged.
    const bool known = !b.FP2Id.empty() && FProfiles.FindById(b.FP2Id, p2);
    LogCaptainBonus(2, known ? CaptainLevelOf(&p2) : 0);
  }
  StartSession();
  AddLog(Fmt("=== Hotseat: %s (Královští) × %s (Piráti), %s ===", PlayerName(1), PlayerName(2),
             BattleMapNumber(b, true)));
  SetStatus(Q("Na tahu: " + PlayerName(1)));
  RefreshBattleBars();
  Repaint();
}

}  // namespace kel

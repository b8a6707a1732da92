// The end of a battle as plain values: who won as the screen presents it, what is logged
// and recorded, the computer-versus-computer summary, the reason and the picture. The
// battle session and the screens use them; these functions only decide.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ai/profiles.h"
#include "records/profiles.h"
#include "rules/contract.h"
#include "rules/types.h"

namespace kel {

// What the captain's bonus of that level gives: "+1 AP šalupám, +10 % salvy" …, "bez bonusu".
std::string CaptainBonusText(int ALevel);
// (wins + network wins) div 3, at most 5; 0 without a captain.
int CaptainLevelOf(const TPlayerProfile* AProfile);

// The battle's situation when a winner is found.
struct TEndInput {
  Byte Winner = 0;         // 1, 2, anything else: no winner
  bool Spectator = false;  // computer-versus-computer play, not the automatic finish
  bool Hotseat = false;
  Byte LocalSide = 1;
  bool Counts = false;      // the battle still counts for the captain's record
  std::string Summary;      // BattleSummaryText, for a spectator
  std::string WinnerLabel;  // the summary's label of the winner, for a spectator
  std::string HotseatWinner;
};

struct TEndOutcome {
  TEndGameDecision Decision;
  std::vector<std::string> Log;
  std::string Status;
  std::optional<TGameResult> Record;  // what the captain's record gets, if anything
};

TEndOutcome DecideGameOver(const TEndInput& AIn);

// "Plavčík (Královští)" / "Lodník (Piráti)".
std::string SummaryLabel(const TAILevelProfile& AProfile, Byte ASide);
// One line on a computer-versus-computer battle; AWinner 0 for none.
std::string BattleSummaryText(const TSimState& AState, Byte AWinner, const TAILevelProfile& ARoyal,
                              const TAILevelProfile& APirate);

// The first reason that applies, empty when none does.
std::string GameOverReason(const TSimState& AState, Byte AWinner);
// 3 all of the side's ships survived, 1 fewer than 70 % (or it has none), else 2.
int SurvivalGrade(const TSimState& AState, Byte ASide);

// Objective line of the start note (the setup card words it its own way): "Znič všechny pirátské
// lodě v oblasti" …
std::string BattleObjectiveText(const TObjective& AObjective);

}  // namespace kel

// The decisions behind the end of a battle, without a screen: see game_over.h.
#include <algorithm>

#include "battle/game_over.h"
#include "rules/catalog.h"
#include "rules/format.h"
#include "rules/lang.h"

namespace kel {

// Builds up to three parts from fixed thresholds. The AP part is for sloops only at levels 1–3 and
// for all ships at 4 and up. The salvo part is 10 % at levels 2–4 and 15 % at 5 and up. The HP
// part comes from level 3. For example, level 3 gives "+1 AP šalupám, +10 % salvy, +2 HP". Level 0
// or below gives "bez bonusu".
std::string CaptainBonusText(int ALevel) {
  std::vector<std::string> parts;
  if (ALevel > 3)
    parts.push_back("+1 AP všem (šalupám +2)");
  else if (ALevel > 0)
    parts.push_back("+1 AP šalupám");
  if (ALevel > 4)
    parts.push_back("+15 % salvy");
  else if (ALevel > 1)
    parts.push_back("+10 % salvy");
  if (ALevel > 2) parts.push_back("+2 HP");
  if (parts.empty()) return "bez bonusu";
  std::string s = parts[0];
  for (size_t i = 1; i < parts.size(); ++i) s += ", " + parts[i];
  return s;
}

int CaptainLevelOf(const TPlayerProfile* AProfile) {
  if (!AProfile) return 0;
  // Integer division, clamped to 0..5. For example, 7 wins and 4 network wins give 11 / 3 = 3,
  // while 20 in all would give 6 and is cut to 5.
  return std::clamp((AProfile->Wins + AProfile->NetWins) / 3, 0, 5);
}

// First decides from side 1's point of view, where 1 is a win. Spectator and hotseat then rename
// the kind. A local side 2 flips the result. The record is taken last, from the final kind.
TEndOutcome DecideGameOver(const TEndInput& AIn) {
  TEndOutcome o;
  TEndGameDecision& d = o.Decision;
  const Byte w = AIn.Winner;
  if (w == 1 || w == 2) {
    if (AIn.Spectator)
      o.Log.push_back("*** AI vs AI: " + AIn.Summary + " ***");
    else
      o.Log.push_back(w == 1 ? "*** VÍTĚZSTVÍ! Královská flotila ovládla moře! ***"
                             : "*** PORÁŽKA! Flotila padla do rukou pirátů. ***");
    d.Kind = w == 1 ? egYouWin : egYouLose;
    d.Result = w == 1 ? erWin : erLoss;
    d.WinnerName =
        AIn.Spectator ? AIn.WinnerLabel : (w == 1 ? "Královská flotila" : "Pirátská flotila");
    o.Status = BuiltInText(w == 1 ? BuiltInVictory : BuiltInDefeat);
    // A spectator keeps the winner label set above. A hotseat battle replaces it with the hotseat
    // winner's name.
    if (AIn.Spectator) {
      d.Kind = egWinnerNamed;
    } else if (AIn.Hotseat) {
      d.Kind = egWinnerNamed;
      d.WinnerName = AIn.HotseatWinner;
      o.Log.push_back("*** Hotseat: vítěz " + AIn.HotseatWinner + " ***");
    }
    // Result is flipped even for spectator and hotseat endings. Kind and Status flip only while
    // the kind is still egYouWin/egYouLose, so a named winner stays named.
    if (AIn.LocalSide == 2) {
      // The screen speaks to the local captain: Royal's win is their loss.
      d.Result = d.Result == erWin ? erLoss : erWin;
      if (d.Kind == egYouWin || d.Kind == egYouLose) {
        d.Kind = d.Kind == egYouWin ? egYouLose : egYouWin;
        o.Status = BuiltInText(d.Kind == egYouWin ? BuiltInVictory : BuiltInDefeat);
      }
    }
    // Reads the kind after the flip, so a local pirate captain with Winner 2 records grWin.
    // Spectator and hotseat battles never set Record.
    if (AIn.Counts && !AIn.Spectator && !AIn.Hotseat) {
      if (d.Kind == egYouWin) o.Record = grWin;
      if (d.Kind == egYouLose) o.Record = grLoss;
    }
  } else {
    o.Log.push_back("*** Bitevní střet ukončen nerozhodně / předčasně. ***");
    d.Kind = egNoContest;
    d.Result = erDraw;
    o.Status = BuiltInText(BuiltInDraw);
  }
  return o;
}

std::string SummaryLabel(const TAILevelProfile& AProfile, Byte ASide) {
  return LevelShortName(AProfile, 1) + (ASide == 1 ? " (Královští)" : " (Piráti)");
}

std::string BattleSummaryText(const TSimState& AState, Byte AWinner, const TAILevelProfile& ARoyal,
                              const TAILevelProfile& APirate) {
  if (AWinner != 1 && AWinner != 2)
    return Fmt("%s (Královští) × %s (Piráti): nerozhodně — bez výsledku po %d tazích.",
               LevelShortName(ARoyal, 1), LevelShortName(APirate, 1), AState.TurnNumber);
  const Byte loser = AWinner == 1 ? 2 : 1;
  // For the winner, count and maxHp include sunk ships, while live and hp count only ships afloat.
  // Units owned by neither side are skipped.
  int count = 0, live = 0, hp = 0, maxHp = 0, lCount = 0, lLive = 0;
  for (const TUnit& u : AState.Units) {
    if (u.Owner == AWinner) {
      ++count;
      maxHp += u.MaxHP;
      if (u.Alive) {
        ++live;
        hp += u.HP;
      }
    } else if (u.Owner == loser) {
      ++lCount;
      if (u.Alive) ++lLive;
    }
  }
  // A loser with no ship left wins the first reason. Otherwise it depends on whether the winner is
  // the objective's side. For example, pirates winning while Royal ships still sail with objective
  // side 1 gives "ubránil cíl mise".
  const char* reason = lLive == 0                         ? "zničil všechny lodě"
                       : AWinner == AState.Objective.Side ? "splnil cíl mise"
                                                          : "ubránil cíl mise";
  const TAILevelProfile& wp = AWinner == 1 ? ARoyal : APirate;
  const TAILevelProfile& lp = AWinner == 1 ? APirate : ARoyal;
  return Fmt("%s porazil %s v tahu %d — %s. Zbylo mu %d/%d lodí (trup %d/%d HP), soupeři %d/%d.",
             SummaryLabel(wp, AWinner), SummaryLabel(lp, loser), AState.TurnNumber, reason, live,
             count, hp, maxHp, lLive, lCount);
}

// The checks run in a fixed order and the first match is returned. The guarded Royal ship's fate
// comes before whole-fleet sinkings, which come before objective and turn-cap reasons.
std::string GameOverReason(const TSimState& AState, Byte AWinner) {
  const TObjective& o = AState.Objective;
  const int g = o.GuardedUnitIdx;
  // The guarded index is range-checked before use, and only a Royal-owned guarded ship counts.
  if (o.Kind == vkReachHex && g >= 0 && g < static_cast<int>(AState.Units.size()) &&
      AState.Units[static_cast<size_t>(g)].Owner == 1) {
    const TUnit& u = AState.Units[static_cast<size_t>(g)];
    const std::string name = UnitTypeName(GetUnitType(u.TypeId));
    if (!u.Alive) return Fmt("Chráněná loď (%s) byla potopena.", name);
    if (u.Pos == o.TargetHex) return Fmt("Chráněná loď (%s) doplula do cíle.", name);
  }
  if (AState.CountAlive(1) == 0) return "Královská flotila byla potopena.";
  if (AState.CountAlive(2) == 0) return "Pirátská flotila byla potopena.";
  if (o.Kind == vkReachHex && AWinner == 1) return "Královská loď doplula do cíle.";
  if (o.Kind == vkHoldHex && AWinner == o.Side)
    return Fmt("Pozice [%d,%d] udržena %d kol.", o.TargetHex.Q, o.TargetHex.R, o.TurnLimit);
  const int cap = o.GameTurnLimit();
  // A cap of 0 or less means no cap. The cap is only the reason when the pirates won.
  if (cap > 0 && AState.TurnNumber >= cap && AWinner == 2)
    return Fmt("Vypršel limit %d tahů.", cap);
  return {};
}

int SurvivalGrade(const TSimState& AState, Byte ASide) {
  int all = 0, alive = 0;
  for (const TUnit& u : AState.Units) {
    if (u.Owner != ASide) continue;
    ++all;
    if (u.Alive) ++alive;
  }
  // Compares without division. With 10 ships, 7 alive gives 70 < 70, which is false, so the grade
  // is 2. With 6 alive, 60 < 70 gives 1. A side with no ships gets 1.
  if (all == 0 || alive * 10 < all * 7) return 1;
  return alive == all ? 3 : 2;
}

std::string BattleObjectiveText(const TObjective& AObjective) {
  const TObjective& o = AObjective;
  switch (o.Kind) {
    case vkDestroyAll:
      return "Znič všechny pirátské lodě v oblasti";
    case vkReachHex:
      return Fmt("Doprovoď konvoj do přístavu [%d,%d] (limit %d tahů)", o.TargetHex.Q,
                 o.TargetHex.R, o.TurnLimit);
    case vkHoldHex:
      return Fmt("Drž pozici [%d,%d] %d kol v řadě (limit %d tahů)", o.TargetHex.Q, o.TargetHex.R,
                 o.TurnLimit, o.GameTurnLimit());
    case vkProtectUnit:
      return "Chraň klíčovou loď před potopením";
    case vkSurviveTurns:
      return Fmt("Přežij %d tahů", o.TurnLimit);
    default:
      return "Splň cíl mise";
  }
}

}  // namespace kel

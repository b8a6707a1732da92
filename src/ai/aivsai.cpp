/*
 * Plays a whole battle between two computer opponents with no screen, writing the same log lines
 * the game shows and recording a replay. RunAIVsAI copies the start state and applies the captain
 * and ship bonuses. It then loops: the active side's turn is planned under the search lock, and
 * its actions are logged, recorded and applied one by one. After each turn it checks for victory
 * and ends the turn. The result holds the winner, the final state, the turn times of each side, a
 * summary and the replay.
 */
#include "ai/aivsai.h"

#include <chrono>

#include "ai/ai.h"
#include "ai/profiles.h"
#include "records/state_hash.h"
#include "rules/actions.h"
#include "rules/catalog.h"
#include "rules/format.h"
#include "rules/gunnery.h"
#include "rules/missions.h"
#include "rules/rounding.h"

namespace kel {

std::string DirectionName(int d) {
  static const char* const kNames[] = {"→ V (Východní)",       "↘ JV (Jihovýchodní)",
                                       "↙ JZ (Jihozápadní)",   "← Z (Západní)",
                                       "↖ SZ (Severozápadní)", "↗ SV (Severovýchodní)"};
  // Indices outside 0..5, such as a no-wind value, get the calm-weather label.
  return d >= 0 && d < 6 ? kNames[d] : "Bezvětří";
}

namespace {

const char* SideName(Byte side) {
  // Any side other than 1 is named as the pirates.
  return side == 1 ? "Královští" : "Piráti";
}

std::string ShipName(const TSimState& st, int i) {
  if (i < 0 || i >= static_cast<int>(st.Units.size())) return "Loď";
  return UnitTypeName(GetUnitType(st.Units[static_cast<size_t>(i)].TypeId));
}

// The log line of an opponent's action as the screen writes it before animating it.
std::string ActionLogLine(const TSimState& st, const TGameAction& a) {
  const int turn = st.TurnNumber;
  const TUnit& s = st.Units[static_cast<size_t>(a.UnitIndex)];
  const std::string side = s.Owner == 1 ? "Flotila" : "Piráti";
  const std::string name = ShipName(st, a.UnitIndex);
  // The move part is written only when the destination differs from the current hex, which chooses
  // between the fire-in-place and the sail-then-fire wording.
  const bool moved = !(a.MoveTo == s.Pos);
  switch (a.Kind) {
    case akMove:
      return Fmt("Tah %d [%s]: %s pluje na [%d,%d] (kurz %s)", turn, side, name, a.MoveTo.Q,
                 a.MoveTo.R, DirectionName(a.NewFacing));
    case akRotate:
      return Fmt("Tah %d [%s]: %s otáčí příď na kurz %s", turn, side, name,
                 DirectionName(a.NewFacing));
    case akAttack: {
      const int t = UnitIndexAt(st, a.AttackTarget);
      std::string tname = Fmt("Hex [%d,%d]", a.AttackTarget.Q, a.AttackTarget.R);
      std::string hit = "Salva";
      int dmg = 0;
      // An empty target hex keeps the coordinate name, the plain volley word and 0 damage.
      if (t >= 0) {
        tname = ShipName(st, t);
        // Damage and zone are read from the hex and facing the ship fires from (MoveTo,
        // NewFacing), in the state before the action.
        dmg = ComputeDamage(st, a.UnitIndex, t, a.MoveTo, a.NewFacing);
        switch (FireZone(a.MoveTo, a.NewFacing, a.AttackTarget)) {
          case 0:
            hit = "Zásah příďovými děly";
            break;
          case 1:
            hit = "Okrajový zásah Z1";
            break;
          case 3:
            hit = "Přímý zásah Z3";
            break;
          case 5:
            hit = "Plný středový zásah Z5";
            break;
          default:
            hit = "Zásah salvou";
            break;
        }
      }
      if (!moved)
        return Fmt("Tah %d [%s]: %s pálí na %s — %s (-%d HP)", turn, side, name, tname, hit, dmg);
      return Fmt("Tah %d [%s]: %s pluje na [%d,%d] (kurz %s) a pálí na %s — %s (-%d HP)", turn,
                 side, name, a.MoveTo.Q, a.MoveTo.R, DirectionName(a.NewFacing), tname, hit, dmg);
    }
    case akAbility: {
      // Damage is scaled by the skill percentage and rounded half to even: Damage 25 and Skill 90
      // give 22.5, which is shown as 22.
      const int dmg = RoundHalfEven(static_cast<double>(s.Damage) * s.Skill / 100.0);
      if (!moved)
        return Fmt(
            "Tah %d [%s]: %s odpaluje Zápalné sudy na [%d,%d] — plošný zásah i sousedních hexů "
            "(-%d HP)",
            turn, side, name, a.AttackTarget.Q, a.AttackTarget.R, dmg);
      return Fmt(
          "Tah %d [%s]: %s pluje na [%d,%d] (kurz %s) a odpaluje Zápalné sudy na [%d,%d] — "
          "plošný zásah i sousedních hexů (-%d HP)",
          turn, side, name, a.MoveTo.Q, a.MoveTo.R, DirectionName(a.NewFacing), a.AttackTarget.Q,
          a.AttackTarget.R, dmg);
    }
    case akWait:
      return Fmt("Tah %d [%s]: %s drží pozici", turn, side, name);
    default:
      return Fmt("Tah %d [%s]: %s", turn, side, name);
  }
}

struct TTally {
  // Count and MaxHP include sunk ships; Live and HP count only the ships still afloat.
  int Count = 0, Live = 0, HP = 0, MaxHP = 0;
};

TTally Tally(const TSimState& st, Byte side) {
  TTally t;
  for (const TUnit& u : st.Units) {
    if (u.Owner != side) continue;
    ++t.Count;
    t.MaxHP += u.MaxHP;
    if (u.Alive) {
      ++t.Live;
      t.HP += u.HP;
    }
  }
  return t;
}

// The spectator's one-line account of a finished battle.
std::string BattleSummary(const TSimState& st, Byte w, const std::string& royal,
                          const std::string& pirate) {
  if (w != 1 && w != 2)
    return Fmt("%s (Královští) × %s (Piráti): nerozhodně — bez výsledku po %d tazích.", royal,
               pirate, st.TurnNumber);
  const Byte l = w == 1 ? 2 : 1;
  const std::string wl = (w == 1 ? royal : pirate) + " (" + SideName(w) + ")";
  const std::string ll = (l == 1 ? royal : pirate) + " (" + SideName(l) + ")";
  const TTally a = Tally(st, w), b = Tally(st, l);
  // If the loser has no live ships, that wording is used; otherwise the winner either held the
  // objective's side or defended against it.
  const char* reason = b.Live == 0              ? "zničil všechny lodě"
                       : w == st.Objective.Side ? "splnil cíl mise"
                                                : "ubránil cíl mise";
  return Fmt("%s porazil %s v tahu %d — %s. Zbylo mu %d/%d lodí (trup %d/%d HP), soupeři %d/%d.",
             wl, ll, st.TurnNumber, reason, a.Live, a.Count, a.HP, a.MaxHP, b.Live, b.Count);
}

}  // namespace

TAIVsAIResult RunAIVsAI(const TAIVsAISetup& setup,
                        const std::function<void(const std::string&)>& log) {
  TAIVsAIResult res;
  // Works on a copy, so setup.Start stays the untouched starting position.
  TSimState st = setup.Start;
  const TAILevelProfile royalP = GetLevelProfile(setup.RoyalLevel);
  const TAILevelProfile pirateP = GetLevelProfile(setup.PirateLevel);
  const std::string royal = LevelShortName(royalP), pirate = LevelShortName(pirateP);

  log(Fmt("--- Nová hra: Mise %d (%s), AI úroveň %d, Vítr: %s ---", setup.MissionNumber,
          setup.MissionName, setup.PirateLevel, DirectionName(st.WindDir)));
  TReplay& rec = res.Replay;
  rec.AppVersion = std::string(kAppVersion);
  rec.MissionId = setup.MissionId;
  rec.MissionName = setup.MissionName;
  rec.Created = TLocalDateTime::Now();
  const struct {
    Byte Side;
    int Level;
  } captains[] = {{1, setup.RoyalCaptainBonus}, {2, setup.PirateCaptainBonus}};
  // Captain bonuses go to both sides before any turn; an empty result string means nothing is
  // logged.
  for (const auto& c : captains) {
    const std::string r = ApplyCaptainBonus(st, c.Side, c.Level);
    if (!r.empty()) log(Fmt("Bonus kapitána úr. %d (%s): %s", c.Level, SideName(c.Side), r));
  }
  // The royal ship bonus depends on the setup switch, while the pirate ship bonus is always
  // applied.
  if (setup.RoyalShipBonus)
    if (const std::string r = ApplyAIShipBonus(st, 1, royalP); !r.empty()) log("Královští — " + r);
  if (const std::string r = ApplyAIShipBonus(st, 2, pirateP); !r.empty()) log("Piráti — " + r);
  log(Fmt("=== AI vs AI: %s (Královští) × %s (Piráti), mise %d (%s) ===", royal, pirate,
          setup.MissionNumber, setup.MissionName));

  // Checked before the loop, so a start that is already decided plays no turn at all.
  Byte w = st.CheckVictory(vtImmediate);
  while (w == 0) {
    const Byte side = st.ActivePlayer;
    // The timing includes any wait for the search lock, not only the search itself.
    const auto t0 = std::chrono::steady_clock::now();
    const TAITurn turn = PlanTurnLocked(st, side == 1 ? royalP : pirateP);
    res.TurnMs[side == 1 ? 1 : 2].push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    // Played back one by one, as the screen animates them, into the battle and the replay.
    for (const TGameAction& a : turn.Actions) {
      // Actions naming no existing ship are skipped: they are not logged, recorded or applied.
      if (a.UnitIndex < 0 || a.UnitIndex >= static_cast<int>(st.Units.size())) continue;
      log(ActionLogLine(st, a));
      // The replay is given the state before the action, so recording must come before
      // ApplyAction.
      rec.AddAction(st, a);
      st = ApplyAction(st, a);
    }
    // The search's own final state is adopted; it is the same state the playback reached.
    st = turn.State;
    log(Fmt(side == 1 ? "--- Tah Královské flotily dokončen. (Vítr: %s) ---"
                      : "--- Tah Pirátské flotily dokončen. (Vítr: %s) ---",
            DirectionName(st.WindDir)));
    w = st.CheckVictory(vtImmediate);
    // End-of-turn conditions are checked only when there is no immediate win.
    if (w == 0) w = st.CheckVictory(vtEndOfTurn);
    // The round cap stops the game after the pirates' turn once TurnNumber reaches MaxRounds,
    // without ending that turn, and leaves w at 0 as a draw; with MaxRounds 30, the pirates' turn
    // 30 is the last one.
    if (w != 0 || (st.ActivePlayer == 2 && st.TurnNumber >= setup.MaxRounds)) break;
    st.EndTurn();
    // Checked again after EndTurn, so the loop condition sees the new state.
    w = st.CheckVictory(vtImmediate);
  }

  res.Winner = w;
  res.Final = st;
  res.Summary = BattleSummary(st, w, royal, pirate);
  if (w == 1 || w == 2)
    log("*** AI vs AI: " + res.Summary + " ***");
  else
    log("*** Bitevní střet ukončen nerozhodně / předčasně. ***");
  rec.Mode = "aivsai";
  rec.Royal = royal;
  rec.Pirate = pirate;
  rec.LocalSide = 1;
  // Only a winner of 1 or 2 gets a victory title; anything else, including the round cap, is
  // written as a draw.
  if (w == 1 || w == 2) {
    rec.Title = "🏆 Vítěz: " + (w == 1 ? royal : pirate) + " (" + SideName(w) + ")";
    rec.Desc = res.Summary;
  } else {
    rec.Title = "⚖️ Remíza.";
    rec.Desc = "Bitevní střetnutí skončilo nerozhodně.";
  }
  // The hash of the final state, taken after every action has been added to the replay.
  rec.FinalHash = StateHash(st);
  return res;
}

}  // namespace kel

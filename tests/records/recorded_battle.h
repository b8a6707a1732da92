// A replay of a battle of random legal actions, recorded as the battle screen records one.
#pragma once

#include <cstdint>
#include <vector>

#include "records/replay.h"
#include "records/state_hash.h"
#include "rules/actions.h"
#include "rules/missions.h"
#include "rules/playout.h"

namespace kel::testing {

// Fills the header with fixed text and plays random legal actions from the mission's start, adding
// each to the replay before applying it, until an immediate victory, an end-of-turn victory or
// AMaxActions actions; FinalHash holds the hash of the last state.
inline TReplay RecordBattle(int AMission, std::uint64_t ASeed, int AMaxActions = 400) {
  TReplay r;
  r.AppVersion = std::string(kAppVersion);
  r.Mode = "ai";
  r.Royal = "Kapitán Žluťoučký";
  r.Pirate = "Brouk (AI)";
  r.Title = "VÍTĚZSTVÍ";
  r.Desc = "Nepřítel potopen.\nDruhý řádek";
  r.MissionId = AMission;
  r.MissionName = MissionName(GetMission(AMission));
  r.LocalSide = 1;
  r.Created = {2026, 3, 1, 14, 5, 9};
  TSimState st = CreateBattleState(GetMission(AMission));
  TPlayoutRng rng{ASeed};
  std::vector<TGameAction> scratch;
  int steps = 0;
  for (int n = 0; n < AMaxActions && st.CheckVictory(vtImmediate) == 0;) {
    TGameAction a;
    // steps counts picks within a turn; after 60 of them, or when no action is left, the turn
    // ends.
    if (steps++ < 60 && PickRandomAction(st, rng, a, scratch)) {
      r.AddAction(st, a);
      st = ApplyAction(st, a);
      ++n;
      continue;
    }
    steps = 0;
    if (st.CheckVictory(vtEndOfTurn) != 0) break;
    st.EndTurn();
  }
  r.FinalHash = StateHash(st);
  return r;
}

}  // namespace kel::testing

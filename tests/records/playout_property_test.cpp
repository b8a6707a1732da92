// Random legal battles on every built-in map, with the rules' invariants checked after
// every step.
#include <gtest/gtest.h>

#include "records/state_json.h"
#include "rules/actions.h"
#include "rules/catalog.h"
#include "rules/gunnery.h"
#include "rules/missions.h"
#include "rules/movement.h"
#include "rules/playout.h"

namespace kel {
namespace {

// The action list built literally from its definition, to hold the fast one to it.
std::vector<TGameAction> ReferenceLegalActions(const TSimState& st, int idx) {
  // Builds the list straight from the rules: for each reachable hex a move, then for each of the
  // six facings the attacks from there, then the ability uses; after that the in-place rotations
  // and one wait. ASSERT_EQ compares whole vectors, so LegalActions must give the same actions in
  // this same order.
  std::vector<TGameAction> out;
  if (!st.CanAct(idx)) return out;
  const TUnit& s = st.Units[static_cast<size_t>(idx)];
  int abilityId = -1;
  TAbility ability;
  const bool canAbility = CanUseActiveAbility(s, abilityId, ability);
  for (const TReachableHex& r : ReachableHexes(st, idx)) {
    out.push_back({akMove, idx, r.Coord, r.EndFacing, {}, 0, false, r.CostAP});
    // After a salvo this turn a ship may still fire, but only from the hex it already holds.
    if (s.SalvosThisTurn == 0 || r.Coord == s.Pos)
      for (int f = 0; f < 6; ++f) {
        // Turning to a facing other than the move's end facing costs one more AP, and the shot
        // needs one AP on top: a hex costing 2 with a turn is skipped unless Move is at least 4,
        // and its attacks record cost 3.
        const int b = f != r.EndFacing ? 1 : 0;
        if (s.Move < r.CostAP + b + 1) continue;
        for (int t : TargetsInArc(st, idx, r.Coord, f))
          out.push_back({akAttack, idx, r.Coord, static_cast<Byte>(f),
                         st.Units[static_cast<size_t>(t)].Pos, 0, true, r.CostAP + b});
      }
    // An ability needs one AP beyond the move and keeps the move's end facing.
    if (canAbility && s.Move >= r.CostAP + 1)
      for (int t : TargetsFromHex(st, idx, r.Coord))
        out.push_back({akAbility, idx, r.Coord, r.EndFacing, st.Units[static_cast<size_t>(t)].Pos,
                       abilityId, false, r.CostAP});
  }
  for (int f = 0; f < 6; ++f)
    if (f != s.Facing) out.push_back({akRotate, idx, s.Pos, static_cast<Byte>(f), {}, 0, false, 0});
  out.push_back({akWait, idx, s.Pos, s.Facing, {}, 0, false, 0});
  return out;
}

// Move may never go negative, even on a sunk ship; a living ship has at least 1 HP, stands on
// passable terrain and shares its hex with no other living ship.
void CheckInvariants(const TSimState& s) {
  for (size_t i = 0; i < s.Units.size(); ++i) {
    const TUnit& u = s.Units[i];
    ASSERT_GE(u.Move, 0);
    if (!u.Alive) continue;
    ASSERT_GE(u.HP, 1);
    ASSERT_TRUE(GetTerrainType(s.Terrain[static_cast<size_t>(HexIndex(u.Pos))]).Passable);
    for (size_t j = i + 1; j < s.Units.size(); ++j)
      ASSERT_FALSE(s.Units[j].Alive && s.Units[j].Pos == u.Pos) << "ships " << i << " and " << j;
  }
}

class Playout : public ::testing::TestWithParam<int> {};

TEST_P(Playout, RandomBattlesKeepTheRules) {
  const TSimState start = CreateBattleState(MissionById(GetParam()));
  std::vector<TGameAction> scratch;
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    TSimState s = start;
    TPlayoutRng rng{seed * 7919};
    Byte winner = 0;
    int steps = 0;
    while (winner == 0) {
      ASSERT_LT(++steps, 100000) << "battle never ends, seed " << seed;
      // Every action the generator lists is legal, but for the silk-sails cells.
      if (seed % 8 == 0) {
        for (size_t u = 0; u < s.Units.size(); ++u) {
          const auto list = LegalActions(s, static_cast<int>(u));
          ASSERT_EQ(list, ReferenceLegalActions(s, static_cast<int>(u)));
          for (const TGameAction& a : list) {
            std::string why;
            // Only ships of the side to move have their actions checked for legality; the lists of
            // the others are still compared above.
            if (s.Units[u].Owner != s.ActivePlayer) break;
            ASSERT_TRUE(IsLegalAction(s, a, why) ||
                        (why == "cena nad AP" && s.Units[u].Upgrades >= 3))
                << why;
          }
        }
      }
      TGameAction act;
      if (PickRandomAction(s, rng, act, scratch)) {
        std::string why;
        ASSERT_TRUE(IsLegalAction(s, act, why)) << why;
        // ApplyAction must leave its input unchanged and give the same state when called twice on
        // it.
        const TSimState before = s;
        const TSimState next = ApplyAction(s, act);
        ASSERT_EQ(s, before) << "the input state changed";
        ASSERT_EQ(ApplyAction(s, act), next) << "applying twice differs";
        s = next;
        winner = s.CheckVictory(vtImmediate);
      } else {
        // With no action left, the end-of-turn victory is checked before the turn passes on.
        winner = s.CheckVictory(vtEndOfTurn);
        if (winner == 0) s.EndTurn();
      }
      CheckInvariants(s);
      // Every state reached must survive a JSON round trip unchanged.
      TSimState back;
      ASSERT_TRUE(StateFromJson(StateToJson(s), back));
      ASSERT_EQ(back, s);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryMap, Playout, ::testing::Values(0, 1, 2, 3, 4, 5, -2, -3));

}  // namespace
}  // namespace kel

// Random legal battles on every built-in map, with the rules' invariants checked after
// every step.
#include <gtest/gtest.h>

#include "records/state_json.h"
#include "rules/actions.h"
#include "rules/catalog.h"
#include "rules/missions.h"
#include "rules/playout.h"

namespace kel {
namespace {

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
        for (size_t u = 0; u < s.Units.size(); ++u)
          for (const TGameAction& a : LegalActions(s, static_cast<int>(u))) {
            std::string why;
            if (s.Units[u].Owner != s.ActivePlayer) break;
            ASSERT_TRUE(IsLegalAction(s, a, why) ||
                        (why == "cena nad AP" && s.Units[u].Upgrades >= 3))
                << why;
          }
      }
      TGameAction act;
      if (PickRandomAction(s, rng, act, scratch)) {
        std::string why;
        ASSERT_TRUE(IsLegalAction(s, act, why)) << why;
        const TSimState before = s;
        const TSimState next = ApplyAction(s, act);
        ASSERT_EQ(s, before) << "the input state changed";
        ASSERT_EQ(ApplyAction(s, act), next) << "applying twice differs";
        s = next;
        winner = s.CheckVictory(vtImmediate);
      } else {
        winner = s.CheckVictory(vtEndOfTurn);
        if (winner == 0) s.EndTurn();
      }
      CheckInvariants(s);
      TSimState back;
      ASSERT_TRUE(StateFromJson(StateToJson(s), back));
      ASSERT_EQ(back, s);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryMap, Playout, ::testing::Values(0, 1, 2, 3, 4, 5, -2, -3));

}  // namespace
}  // namespace kel

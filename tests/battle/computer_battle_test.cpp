// A whole computer-against-computer battle through the battle session, as the command line
// plays one.
#include <gtest/gtest.h>

#include "ai/ai.h"
#include "ai/ai_fixtures.h"
#include "battle/computer_battle.h"
#include "records/state_hash.h"
#include "rules/actions.h"

namespace kel {
namespace {

using namespace kel::test;

// Runs whole computer-against-computer battles through RunAIVsAI and checks that the log lines,
// the returned result and the recorded replay agree with one another. MissionSetup turns a
// zero-based mission index into a setup: the start state comes from that mission, the shown number
// is index + 1, and each side gets its own level. Each test turns AITimeBudget off and seeds the
// AI random state before running, so the search does not depend on the clock. Each test turns the
// shared flag back on afterward so later tests see it set.
TAIVsAISetup MissionSetup(int mission, int royal, int pirate) {
  TAIVsAISetup s;
  s.Start = CreateBattleState(GetMission(mission));
  s.MissionId = mission;
  s.MissionNumber = mission + 1;
  s.MissionName = MissionName(GetMission(mission));
  s.RoyalLevel = royal;
  s.PirateLevel = pirate;
  return s;
}

TEST(AIVsAI, BattleLogReplayAndResultAgree) {
  // The budget is a global, so it is switched back on right after the run and before any ASSERT
  // can leave the test early.
  AITimeBudget = false;
  SetAIRandomState(31);
  std::vector<std::string> log;
  // Every log line the battle emits is collected in order, so the tests can check exact positions
  // from the front and the back.
  const TAIVsAIResult r =
      RunAIVsAI(MissionSetup(0, 5, 3), [&log](const std::string& l) { log.push_back(l); });
  AITimeBudget = true;
  ASSERT_GE(log.size(), 5u);
  // The opening order is fixed: game header, the Royal ship bonus, the Pirate ship bonus, the
  // match title, then the first turn's first move.
  EXPECT_EQ(log[0], "--- Nová hra: Mise 1 (" + MissionName(GetMission(0)) +
                        "), AI úroveň 3, Vítr: ↖ SZ (Severozápadní) ---");
  EXPECT_TRUE(
      log[1].starts_with("Královští — bonus lodí AI 40 % (Neptun): typ 4 DMG 0→0, HP 28→40"))
      << log[1];
  EXPECT_TRUE(log[2].starts_with("Piráti — bonus lodí AI 20 % (Kapitán): ")) << log[2];
  EXPECT_EQ(log[3], "=== AI vs AI: Neptun (Královští) × Kapitán (Piráti), mise 1 (" +
                        MissionName(GetMission(0)) + ") ===");
  EXPECT_TRUE(log[4].starts_with("Tah 1 [Flotila]: Obchodní konvoj ")) << log[4];

  // A winner of 0 means no result, as the round-cap test shows, so this seeded battle must end
  // decisively.
  ASSERT_NE(r.Winner, 0);
  EXPECT_TRUE(log.back().starts_with("*** AI vs AI: ")) << log.back();
  EXPECT_NE(log.back().find(r.Summary), std::string::npos);
  // The OR of the two victory checks must equal the winner, so at most one of them may report a
  // side.
  EXPECT_EQ(r.Final.CheckVictory(vtImmediate) | r.Final.CheckVictory(vtEndOfTurn), r.Winner);

  // The replay: every half-turn plays again, and its actions lead to the final state.
  std::string info;
  EXPECT_TRUE(r.Replay.Verify(info)) << info;
  EXPECT_EQ(r.Replay.Mode, "aivsai");
  EXPECT_EQ(r.Replay.Royal, "Neptun");
  EXPECT_EQ(r.Replay.Pirate, "Kapitán");
  EXPECT_EQ(r.Replay.FinalHash, StateHash(r.Final));
  // The last frame keeps the state at the start of the last half-turn, and replaying its actions
  // from there must rebuild the final state exactly.
  TSimState st = r.Replay.Frames.back().St;
  for (const TReplayAct& a : r.Replay.Frames.back().Acts) st = ApplyAction(st, a.A);
  EXPECT_EQ(st, r.Final);
  // One search time per half-turn played.
  EXPECT_EQ(r.TurnMs[1].size() + r.TurnMs[2].size(),
            static_cast<size_t>(2 * r.Final.TurnNumber - (r.Final.ActivePlayer == 1 ? 1 : 0)));
}

TEST(AIVsAI, SameSeedSameBattle) {
  AITimeBudget = false;
  auto run = [](std::uint32_t seed) {
    SetAIRandomState(seed);
    return RunAIVsAI(MissionSetup(5, 1, 2), [](const std::string&) {});
  };
  // Each call reseeds with 77 before running, so the second battle starts from the same random
  // state as the first.
  const TAIVsAIResult a = run(77), b = run(77);
  AITimeBudget = true;
  EXPECT_EQ(a.Final, b.Final);
  EXPECT_EQ(a.Replay.Frames, b.Replay.Frames);
}

TEST(AIVsAI, FleetsThatNeverMeetStopAtTheRoundCap) {
  // A rock wall splits the board: nobody can reach anybody, and no round limit.
  TAIVsAISetup s;
  // A 20×20 board with one frigate per side, at (2,2) and (15,15), on opposite sides of column 10.
  s.Start = Battle(20, 20, {Ship(Frigate, 1, 2, 2), Ship(Frigate, 2, 15, 15)});
  // Index 10 + 20 * r is column 10 of row r: r = 0 gives 10 and r = 19 gives 390, so the wall runs
  // the full height of the board.
  for (int r = 0; r < 20; ++r) s.Start.Terrain[static_cast<size_t>(10 + 20 * r)] = 3;
  s.RoyalLevel = 4;
  s.PirateLevel = 4;
  // With no way to meet, only this cap ends the battle: it stops in turn 3 with the Pirates active
  // and Winner 0.
  s.MaxRounds = 3;
  std::vector<std::string> log;
  const TAIVsAIResult r = RunAIVsAI(s, [&log](const std::string& l) { log.push_back(l); });
  EXPECT_EQ(r.Winner, 0);
  EXPECT_EQ(r.Final.TurnNumber, 3);
  EXPECT_EQ(r.Final.ActivePlayer, 2);
  EXPECT_EQ(log.back(), "*** Bitevní střet ukončen nerozhodně / předčasně. ***");
  EXPECT_EQ(r.Summary,
            "Admirál (Královští) × Admirál (Piráti): nerozhodně — bez výsledku po 3 tazích.");
  EXPECT_EQ(r.Replay.Title, "⚖️ Remíza.");
}

}  // namespace
}  // namespace kel

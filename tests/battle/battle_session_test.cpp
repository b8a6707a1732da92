// The battle session without a screen: whole battles with computer seats, a hotseat battle,
// refusals, the end of a battle, late work of a replaced battle, two battles side by side.
#include "battle/battle_session.h"

#include <gtest/gtest.h>

#include <deque>

#include "battle/computer_battle.h"
#include "records/state_hash.h"
#include "rules/actions.h"
#include "rules/missions.h"
#include "rules/playout.h"

namespace kel {
namespace {

// What observers were told, in order.
struct TRecorder final : IBattleObserver {
  std::vector<std::string> Events;
  std::vector<std::string> Log;
  std::vector<TBattleEnd> Ends;
  std::vector<Byte> ToMove;
  // The hash of ABefore with AAction applied must equal the hash of AAfter on every accepted
  // action, so each action the session reports is checked against the rules.
  void ActionAccepted(const TSimState& ABefore, const TGameAction& AAction,
                      const TSimState& AAfter) override {
    // The state before is the one the rules judged; the one after is the battle's.
    EXPECT_EQ(StateHash(ApplyAction(ABefore, AAction)), StateHash(AAfter));
    Events.push_back("action");
  }
  void LogLine(const std::string& ALine) override { Log.push_back(ALine); }
  void ComputerThinking(Byte ASide) override { Events.push_back("think " + std::to_string(ASide)); }
  void TurnEnded(Byte ASide, const TSimState&) override {
    Events.push_back("end " + std::to_string(ASide));
  }
  // ToMove records each handover, and the hotseat test checks that it alternates.
  void SideToMove(Byte ASide, const TSeat&) override {
    ToMove.push_back(ASide);
    Events.push_back("move " + std::to_string(ASide));
  }
  void BattleOver(const TBattleEnd& AEnd) override {
    Ends.push_back(AEnd);
    Events.push_back("over");
  }
};

// Holds the searches until the test lets them finish, as a slow background thread would.
class THeldJobs final : public IJobRunner {
 public:
  explicit THeldJobs(IUiQueue& AQueue) : FQueue(AQueue) {}
  void Run(std::function<TAITurn()> AWork, std::function<void(TAITurn)> AOnDone) override {
    FHeld.push_back({std::move(AWork), std::move(AOnDone)});
  }
  size_t Held() const { return FHeld.size(); }
  void FinishOne() {
    auto job = std::move(FHeld.front());
    FHeld.pop_front();
    // The capture job.first() runs the search when the lambda is built. The lambda is mutable so
    // that done can take the result by move.
    FQueue.Post([r = job.first(), done = std::move(job.second)]() mutable { done(std::move(r)); });
  }

 private:
  IUiQueue& FQueue;
  std::deque<std::pair<std::function<TAITurn()>, std::function<void(TAITurn)>>> FHeld;
};

// A computer seat at the given level, with its level profile and the profile's short name as the
// seat's name.
TSeat Computer(int ALevel) {
  return {skComputer, ALevel, GetLevelProfile(ALevel), LevelShortName(GetLevelProfile(ALevel))};
}
// A human seat with level 0 and an empty profile; the kind defaults to a single captain.
TSeat Captain(const std::string& AName, TSeatKind AKind = skCaptain) {
  return {AKind, 0, {}, AName};
}

TBattleSetup MissionSetup(int AMission, TSeat ARoyal, TSeat APirates) {
  TBattleSetup s;
  const TMissionDef m = MissionById(AMission);
  s.Start = CreateBattleState(m);
  s.MissionId = m.Id;
  s.MissionName = MissionName(m);
  // Seats[0] is the Royal side (owner 1) and Seats[1] is the Pirates (owner 2).
  s.Seats[0] = std::move(ARoyal);
  s.Seats[1] = std::move(APirates);
  return s;
}

// The battle as it stands once every ship of ALoser has sunk.
TSimState Sunk(TSimState AState, Byte ALoser) {
  for (TUnit& u : AState.Units)
    if (u.Owner == ALoser) {
      u.Alive = false;
      u.HP = 0;
    }
  return AState;
}

// Plays the queue until nothing more is posted.
void PumpAll(TPumpedUiQueue& AQueue) {
  // Pump returns how many tasks it ran. Looping until zero also runs the tasks that earlier tasks
  // posted.
  while (AQueue.Pump() > 0) {
  }
}

// Whole computer battles on every built-in mission and training: the same seed gives the
// same battle the command line played before the battle moved into the session.
TEST(BattleSession, ComputerBattlesAsTheCommandLinePlayedThem) {
  struct TCase {
    int Mission, Royal, Pirates;
    int Winner, Rounds;
    std::int64_t Hash;
  };
  // Each row holds the mission, the Royal and Pirate levels, the expected winner, the final turn
  // number and the state hash. The negative ids are the trainings.
  const TCase cases[] = {
      {0, 1, 5, 2, 3, 740816669},  {0, 3, 3, 1, 4, 613045576},  {0, 5, 2, 1, 9, 322036751},
      {1, 1, 5, 2, 2, 405886784},  {1, 3, 3, 1, 6, 981464606},  {1, 5, 2, 1, 10, 926798910},
      {2, 1, 5, 2, 3, 390313140},  {2, 3, 3, 1, 3, 312568511},  {2, 5, 2, 1, 3, 942949682},
      {3, 1, 5, 2, 3, 263910151},  {3, 3, 3, 2, 4, 394139518},  {3, 5, 2, 1, 4, 30259731},
      {4, 1, 5, 2, 6, 564438322},  {4, 3, 3, 2, 9, 327335793},  {4, 5, 2, 1, 11, 834833800},
      {5, 1, 5, 2, 14, 539152296}, {5, 3, 3, 2, 16, 976896799}, {5, 5, 2, 1, 11, 262371656},
      {-2, 1, 5, 1, 4, 816375081}, {-2, 3, 3, 1, 2, 783884968}, {-2, 5, 2, 1, 1, 397078458},
      {-3, 1, 5, 2, 5, 537981706}, {-3, 3, 3, 1, 5, 662473265}, {-3, 5, 2, 1, 5, 90069213},
  };
  // With the time budget off, a search depends only on the random seed, so the hashes repeat. It
  // is switched back on after the loop.
  AITimeBudget = false;
  for (const TCase& c : cases) {
    SCOPED_TRACE("mission " + std::to_string(c.Mission) + " levels " + std::to_string(c.Royal) +
                 "/" + std::to_string(c.Pirates));
    const TMissionDef m = MissionById(c.Mission);
    TAIVsAISetup s;
    s.Start = CreateBattleState(m);
    s.MissionId = m.Id;
    s.MissionNumber = m.Id + 1;
    s.MissionName = MissionName(m);
    s.RoyalLevel = c.Royal;
    s.PirateLevel = c.Pirates;
    // The seed is reset for every case, so each battle starts from the same random state.
    SetAIRandomState(7);
    const TAIVsAIResult r = RunAIVsAI(s, [](const std::string&) {});
    EXPECT_EQ(r.Winner, c.Winner);
    EXPECT_EQ(r.Final.TurnNumber, c.Rounds);
    EXPECT_EQ(StateHash(r.Final), c.Hash);
    EXPECT_EQ(r.Replay.FinalHash, c.Hash);
    std::string info;
    // Verify replays the recorded actions and reports a mismatch in info.
    EXPECT_TRUE(r.Replay.Verify(info)) << info;
  }
  AITimeBudget = true;
}

TEST(BattleSession, HotseatHandsOverEveryTurnAndNeverRecords) {
  // A mission with a round cap, so random play reaches its end.
  int mission = -1;
  // Takes the first built-in mission with a round cap, so random play is sure to end.
  for (int id = 0; id <= 5 && mission < 0; ++id)
    if (MissionById(id).Objective.GameTurnLimit() > 0) mission = id;
  ASSERT_GE(mission, 0);
  TPumpedUiQueue queue;
  TInlineJobRunner jobs(queue);
  TBattleSession s(queue, jobs);
  TRecorder rec;
  s.Subscribe(&rec);
  TBattleSetup setup =
      MissionSetup(mission, Captain("Adam", skHotseat), Captain("Bára", skHotseat));
  setup.ReplayMode = "hotseat";
  setup.Counts = true;  // a hotseat battle still never records
  s.Start(setup);
  s.Begin();
  TPlayoutRng rng{99};
  std::vector<TGameAction> scratch;
  // Each half-turn plays random legal actions until none are left or the battle ends. Play returns
  // an empty string when it accepts an action.
  for (int half = 0; half < 500 && !s.Over(); ++half) {
    // In hotseat, the local side follows whichever side is active.
    ASSERT_EQ(s.LocalSide(), s.State().ActivePlayer);
    TGameAction a;
    while (!s.Over() && PickRandomAction(s.State(), rng, a, scratch)) {
      ASSERT_EQ(s.Play(a), "");
    }
    if (!s.Over()) {
      ASSERT_TRUE(s.EndTurn());
    }
    // Pumping delivers the handover and end-of-turn notices before the next half-turn.
    PumpAll(queue);
  }
  ASSERT_TRUE(s.Over());
  // The device changes hands at every change of side, starting with the Royal captain.
  ASSERT_GE(rec.ToMove.size(), 2u);
  // Handovers alternate 1, 2, 1, 2…, starting with the Royal captain.
  for (size_t i = 0; i < rec.ToMove.size(); ++i) EXPECT_EQ(rec.ToMove[i], i % 2 == 0 ? 1 : 2);
  ASSERT_EQ(rec.Ends.size(), 1u);
  const TBattleEnd& end = rec.Ends[0];
  // A battle capped by rounds can end without a winner, so names are checked only when a side won.
  if (end.Winner == 1 || end.Winner == 2) {
    EXPECT_EQ(end.Outcome.Decision.Kind, egWinnerNamed);
    EXPECT_EQ(end.Outcome.Decision.WinnerName, end.Winner == 1 ? "Adam" : "Bára");
  }
  // No result is recorded, even though Counts was set.
  EXPECT_FALSE(end.Outcome.Record.has_value());
  std::string info;
  EXPECT_TRUE(s.Replay().Verify(info)) << info;
  EXPECT_EQ(s.Replay().FinalHash, StateHash(s.State()));
}

TEST(BattleSession, RefusedActionsChangeNothing) {
  TPumpedUiQueue queue;
  TInlineJobRunner jobs(queue);
  TBattleSession s(queue, jobs);
  TRecorder rec;
  s.Subscribe(&rec);
  s.Start(MissionSetup(3, Captain("Adam"), Computer(2)));
  s.Begin();
  const TSimState& st = s.State();
  // Takes the first unit of each side.
  int own = -1, enemy = -1;
  for (int i = 0; i < static_cast<int>(st.Units.size()); ++i) {
    if (st.Units[static_cast<size_t>(i)].Owner == 1 && own < 0) own = i;
    if (st.Units[static_cast<size_t>(i)].Owner == 2 && enemy < 0) enemy = i;
  }
  ASSERT_GE(own, 0);
  ASSERT_GE(enemy, 0);
  TGameAction onto;  // sails onto its own hex's neighbour that is the enemy's: refused by rules
  onto.Kind = akMove;
  onto.UnitIndex = own;
  onto.MoveTo = st.Units[static_cast<size_t>(enemy)].Pos;
  onto.NewFacing = 0;
  onto.Cost = 1;
  TGameAction theirs;  // a legal-looking turn of a Pirate ship in the Royal turn
  theirs.Kind = akRotate;
  theirs.UnitIndex = enemy;
  theirs.MoveTo = st.Units[static_cast<size_t>(enemy)].Pos;
  theirs.NewFacing = static_cast<Byte>((st.Units[static_cast<size_t>(enemy)].Facing + 1) % 6);
  theirs.Cost = 1;
  // An index of 999 is beyond the unit list.
  TGameAction ghost = theirs;
  ghost.UnitIndex = 999;
  const std::int64_t before = StateHash(st);
  for (const TGameAction& a : {onto, theirs, ghost}) {
    std::string why;
    ASSERT_FALSE(IsLegalAction(s.State(), a, why));
    // A refused Play returns the rules' own reason, and neither the state nor the replay moves.
    EXPECT_EQ(s.Play(a), why) << "the rules' own reason comes back";
    EXPECT_EQ(StateHash(s.State()), before);
    EXPECT_EQ(s.Replay().ActionCount(), 0);
  }
  // The only event allowed is the handover to the Royal side that Begin may report.
  EXPECT_TRUE(rec.Events.empty() || rec.Events == std::vector<std::string>{"move 1"});

  // The computer's side cannot be moved from the screen, even with a legal action.
  ASSERT_TRUE(s.EndTurn());
  // The inline runner finishes the search at once, so after EndTurn the computer may still be
  // thinking, may be replaying its moves, or may already have handed back to the Royal side.
  EXPECT_TRUE(s.Thinking() || s.Replaying() || s.State().ActivePlayer == 1);
  TPumpedUiQueue q2;
  TInlineJobRunner j2(q2);
  TBattleSession held(q2, j2);
  TBattleSetup hs = MissionSetup(3, Captain("Adam"), Computer(2));
  // The Pirates' computer seat is made active before the session starts, and Begin is never
  // called. Play and EndTurn from the screen are then refused.
  hs.Start.EndTurn();  // the Pirates move first here
  held.Start(hs);
  TGameAction legal;
  std::vector<TGameAction> scratch;
  TPlayoutRng rng{5};
  ASSERT_TRUE(PickRandomAction(held.State(), rng, legal, scratch));
  EXPECT_EQ(held.Play(legal), "soupeř je na tahu");
  EXPECT_EQ(held.Replay().ActionCount(), 0);
  EXPECT_FALSE(held.EndTurn());
}

// The end of a battle as the screen presents and records it.
TEST(BattleSession, GameOverDecisions) {
  // Each row sinks one side and sets the local side and Counts. It gives the decision kind,
  // result, record and winner name the screen should get. Example: a Pirate captain (local side 2)
  // whose own side sinks gets egYouLose, a recorded grLoss, and the Royal fleet as winner.
  struct TCase {
    const char* Name;
    TSeat Royal, Pirates;
    Byte Local;
    bool Counts;
    Byte Loser;
    TEndGameKind Kind;
    TEndResult Result;
    std::optional<TGameResult> Record;
    std::string WinnerName;
  };
  const TCase cases[] = {
      {"win against the computer", Captain("Adam"), Computer(3), 1, true, 2, egYouWin, erWin, grWin,
       "Královská flotila"},
      {"loss against the computer", Captain("Adam"), Computer(3), 1, true, 1, egYouLose, erLoss,
       grLoss, "Pirátská flotila"},
      {"a Pirate captain's loss", Computer(3), Captain("Adam"), 2, true, 2, egYouLose, erLoss,
       grLoss, "Královská flotila"},
      {"a Pirate captain's win", Computer(3), Captain("Adam"), 2, true, 1, egYouWin, erWin, grWin,
       "Pirátská flotila"},
      {"a battle that does not count", Captain("Adam"), Computer(3), 1, false, 2, egYouWin, erWin,
       std::nullopt, "Královská flotila"},
      {"hotseat", Captain("Adam", skHotseat), Captain("Bára", skHotseat), 1, true, 1, egWinnerNamed,
       erLoss, std::nullopt, "Bára"},
      {"watched", Computer(5), Computer(1), 1, true, 2, egWinnerNamed, erWin, std::nullopt,
       SummaryLabel(GetLevelProfile(5), 1)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPumpedUiQueue queue;
    TInlineJobRunner jobs(queue);
    TBattleSession s(queue, jobs);
    TRecorder rec;
    s.Subscribe(&rec);
    TBattleSetup setup = MissionSetup(0, c.Royal, c.Pirates);
    // The battle starts already decided, so the first immediate check ends it.
    setup.Start = Sunk(setup.Start, c.Loser);
    setup.LocalSide = c.Local;
    setup.Counts = c.Counts;
    s.Start(setup);
    ASSERT_TRUE(s.CheckGameOver(vtImmediate));
    ASSERT_EQ(rec.Ends.size(), 1u);
    const TEndOutcome& o = rec.Ends[0].Outcome;
    EXPECT_EQ(o.Decision.Kind, c.Kind);
    EXPECT_EQ(o.Decision.Result, c.Result);
    EXPECT_EQ(o.Record, c.Record);
    EXPECT_EQ(o.Decision.WinnerName, c.WinnerName);
    // The lines sent to the observer's log are the outcome's own log.
    EXPECT_EQ(rec.Log, o.Log);
    // Exactly one result a battle: later checks, turn ends and surrender add nothing.
    EXPECT_FALSE(s.CheckGameOver(vtImmediate));
    EXPECT_FALSE(s.CheckGameOver(vtEndOfTurn));
    EXPECT_FALSE(s.EndTurn());
    EXPECT_FALSE(s.Surrender());
    EXPECT_EQ(rec.Ends.size(), 1u);
    // After the decision, the battle no longer counts.
    EXPECT_FALSE(s.Counts());
  }
}

// The Pirates' search is held in the job runner while the captain surrenders.
TEST(BattleSession, SurrenderCountsOnceAndDropsLateWork) {
  TPumpedUiQueue queue;
  THeldJobs jobs(queue);
  TBattleSession s(queue, jobs);
  TRecorder rec;
  s.Subscribe(&rec);
  TBattleSetup setup = MissionSetup(3, Captain("Adam"), Computer(2));
  setup.Counts = true;
  s.Start(setup);
  s.Begin();
  ASSERT_TRUE(s.EndTurn());
  ASSERT_EQ(jobs.Held(), 1u);
  const std::int64_t before = StateHash(s.State());
  // The first surrender is accepted and the second is refused.
  EXPECT_TRUE(s.Surrender());
  EXPECT_FALSE(s.Surrender());
  // The held search then completes, but the state stays as it was at the surrender.
  jobs.FinishOne();
  PumpAll(queue);
  EXPECT_EQ(StateHash(s.State()), before);
  // The session sends no BattleOver for a surrender.
  EXPECT_TRUE(rec.Ends.empty()) << "a surrender is the caller's to show";
}

TEST(BattleSession, LateComputerTurnOfAReplacedBattleChangesNothing) {
  TPumpedUiQueue queue;
  THeldJobs jobs(queue);
  TRecorder rec;
  {
    TBattleSession s(queue, jobs);
    s.Subscribe(&rec);
    s.Start(MissionSetup(3, Captain("Adam"), Computer(3)));
    s.Begin();
    ASSERT_TRUE(s.EndTurn());
    ASSERT_TRUE(s.Thinking());
    // A new battle starts while the old one's search still runs.
    s.Start(MissionSetup(0, Captain("Adam"), Computer(3)));
    s.Begin();
    const std::int64_t fresh = StateHash(s.State());
    const size_t events = rec.Events.size();
    // The old search's completion lands without changing the new battle, adding events or
    // recording actions.
    jobs.FinishOne();
    PumpAll(queue);
    EXPECT_EQ(StateHash(s.State()), fresh);
    EXPECT_EQ(rec.Events.size(), events);
    EXPECT_EQ(s.Replay().ActionCount(), 0);
    // And one whose session is gone lands nowhere either.
    ASSERT_TRUE(s.EndTurn());
    ASSERT_EQ(jobs.Held(), 1u);
  }
  // The completion runs after the session is gone; finishing without a crash is the check.
  jobs.FinishOne();
  PumpAll(queue);  // would touch a destroyed session
}

TEST(BattleSession, ComputerActionsArePresentedBeforeTheyLand) {
  TPumpedUiQueue queue;
  TInlineJobRunner jobs(queue);
  TBattleSession s(queue, jobs);
  std::vector<std::function<void()>> shown;
  // The presenter gets each computer action together with a callback that applies it. The test
  // keeps these callbacks, so it decides when each action lands.
  s.SetPresenter([&](const TGameAction&, std::function<void()> AApply) {
    shown.push_back(std::move(AApply));
  });
  s.Start(MissionSetup(3, Captain("Adam"), Computer(3)));
  s.Begin();
  ASSERT_TRUE(s.EndTurn());
  // The first pump delivers the search result, and exactly one action is handed to the presenter.
  PumpAll(queue);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(s.Replaying());
  const std::int64_t before = StateHash(s.State());
  PumpAll(queue);
  EXPECT_EQ(StateHash(s.State()), before) << "nothing lands until the screen has shown it";
  // While an action is waiting to be shown, any action from the screen gets a non-empty refusal.
  EXPECT_NE(s.Refusal(TGameAction{}), "");
  // Applies the last shown action and pumps until the next one is shown, as long as the Pirates
  // are still to move.
  while (!shown.empty() && !s.Over() && s.State().ActivePlayer == 2) {
    auto apply = std::move(shown.back());
    shown.clear();
    apply();
    PumpAll(queue);
  }
  EXPECT_FALSE(s.Replaying());
  std::string info;
  EXPECT_TRUE(s.Replay().Verify(info)) << info;
}

TEST(BattleSession, AutomaticFinishCountsAndTakeOverHandsTheFleetBack) {
  // A convoy to bring home, judged at the end of a turn (as campaign maps may be).
  int mission = -1;
  // Takes the first reach-hex mission.
  for (int id = 0; id <= 5 && mission < 0; ++id)
    if (MissionById(id).Objective.Kind == vkReachHex) mission = id;
  ASSERT_GE(mission, 0);
  for (const bool takeOver : {false, true}) {
    SCOPED_TRACE(takeOver ? "taken over" : "sailed home");
    TPumpedUiQueue queue;
    TInlineJobRunner jobs(queue);
    TBattleSession s(queue, jobs);
    TRecorder rec;
    s.Subscribe(&rec);
    TBattleSetup setup = MissionSetup(mission, Captain("Adam"), Computer(3));
    setup.Start = Sunk(setup.Start, 2);
    // With the objective judged only at the end of a turn, sinking the Pirates decides nothing at
    // once (checked below), so an automatic finish is due.
    setup.Start.Objective.Timing = vtEndOfTurn;
    setup.Counts = true;
    s.Start(setup);
    ASSERT_EQ(setup.Start.CheckVictory(vtImmediate), 0);
    ASSERT_TRUE(s.AutoFinishDue());
    s.StartAutoFinish();
    EXPECT_FALSE(s.Spectator());
    if (takeOver) {
      // Taking over gives the Royal seat back to a captain, keeps Counts, and hands the move to
      // side 1 exactly once.
      s.TakeOver();
      EXPECT_EQ(s.Seat(1).Kind, skCaptain);
      EXPECT_TRUE(s.Counts()) << "the automatic finish taken back still counts";
      EXPECT_EQ(rec.ToMove, std::vector<Byte>{1});
      continue;
    }
    s.Begin();
    // Pumping is capped at 2000 rounds so that a stuck battle fails instead of hanging.
    for (int i = 0; i < 2000 && !s.Over(); ++i) PumpAll(queue);
    ASSERT_TRUE(s.Over());
    ASSERT_EQ(rec.Ends.size(), 1u);
    EXPECT_FALSE(rec.Ends[0].Spectator);
    // A finished battle is recorded as grWin when side 1 wins and grLoss otherwise.
    EXPECT_EQ(rec.Ends[0].Outcome.Record,
              std::optional<TGameResult>(rec.Ends[0].Winner == 1 ? grWin : grLoss));
  }
}

TEST(BattleSession, TwoBattlesInOneProcessKeepApart) {
  // The time budget is turned off so that both searches depend only on their seeds.
  AITimeBudget = false;
  TPumpedUiQueue qa, qb;
  TInlineJobRunner ja(qa), jb(qb);
  TBattleSession a(qa, ja), b(qb, jb);
  TRecorder ra, rb;
  a.Subscribe(&ra);
  b.Subscribe(&rb);
  a.Start(MissionSetup(0, Computer(3), Computer(2)));
  b.Start(MissionSetup(4, Computer(1), Computer(4)));
  a.Begin();
  b.Begin();
  // Interleaved, as two battles of one service would be.
  for (int i = 0; i < 100000 && !(a.Over() && b.Over()); ++i) {
    qa.Pump();
    qb.Pump();
  }
  AITimeBudget = true;
  ASSERT_TRUE(a.Over());
  ASSERT_TRUE(b.Over());
  for (TBattleSession* s : {&a, &b}) {
    std::string info;
    EXPECT_TRUE(s->Replay().Verify(info)) << info;
    EXPECT_EQ(s->Replay().FinalHash, StateHash(s->State()));
  }
  // Each replay keeps its own mission id, so the two sessions share nothing.
  EXPECT_EQ(a.Replay().MissionId, 0);
  EXPECT_EQ(b.Replay().MissionId, 4);
  EXPECT_EQ(ra.Ends.size(), 1u);
  EXPECT_EQ(rb.Ends.size(), 1u);
  // After Start, the session's generation number is not zero.
  EXPECT_NE(a.Generation(), 0u);
}

}  // namespace
}  // namespace kel

namespace kel {
namespace {

// A battle changed by hand between moves plays on from the change; the search's turn is
// never overwritten, and a decided battle never counts again.
TEST(BattleSession, AdoptedStatePlaysOnAndCountingEndsWithTheBattle) {
  TPumpedUiQueue queue;
  THeldJobs jobs(queue);
  TBattleSession s(queue, jobs);
  TRecorder rec;
  s.Subscribe(&rec);
  s.Start(MissionSetup(3, Captain("Adam"), Computer(2)));
  // With Counts on, an adopted state in which the Pirates have sunk is decided as a recorded Royal
  // win.
  s.SetCounts(true);
  s.Adopt(Sunk(s.State(), 2));
  EXPECT_TRUE(s.CheckGameOver(vtImmediate));
  ASSERT_EQ(rec.Ends.size(), 1u);
  EXPECT_EQ(rec.Ends[0].Winner, 1);
  EXPECT_EQ(rec.Ends[0].Outcome.Record, std::optional<TGameResult>(grWin));
  // Once the battle is decided, turning Counts on again has no effect.
  s.SetCounts(true);
  EXPECT_FALSE(s.Counts());

  s.Start(MissionSetup(3, Captain("Adam"), Computer(2)));
  ASSERT_TRUE(s.EndTurn());
  ASSERT_TRUE(s.Thinking());
  const std::int64_t during = StateHash(s.State());
  // Adopt while the computer is thinking is ignored, so the search's turn is not overwritten.
  s.Adopt(Sunk(s.State(), 2));
  EXPECT_EQ(StateHash(s.State()), during);
}

}  // namespace
}  // namespace kel

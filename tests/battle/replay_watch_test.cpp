// Watching a recorded battle through the session: whole recordings play to their end with
// the battle's final hash, and the edge cases of a record (empty half-turns, ships that are
// not there, skipping, actions the rules refuse, a record that differs from the battle).
#include "battle/replay_watch.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "records/recorded_battle.h"
#include "records/state_hash.h"
#include "rules/actions.h"
#include "rules/catalog.h"
#include "rules/missions.h"

namespace kel {
namespace {

// Plays recorded battles back through TReplayWatch on top of a TBattleSession, which does not
// advance on its own: the queue only stores posted callbacks and never runs them. The job runner
// works inline, so the watch moves only when the test calls Tick. Drive converts each tick's step
// into a string ("ship N", "frame N", "end") and acknowledges every action with ActionShown so
// playback can go on. SmallRecord builds a three-action record by hand. The edge-case tests edit
// copies of it and compare the steps seen, the halt text and the resulting state.
class TPumpQueue final : public IUiQueue {
 public:
  void Post(std::function<void()> AFn) override { FQueue.push_back(std::move(AFn)); }

 private:
  std::deque<std::function<void()>> FQueue;
};

// Members are built in declaration order and each takes a reference to the one above it, so Queue
// must come before Jobs, Jobs before Session, and Session before Watch.
struct TWatchRig {
  TPumpQueue Queue;
  TInlineJobRunner Jobs{Queue};
  TBattleSession Session{Queue, Jobs};
  TReplayWatch Watch{Session};
};

// Keeps the unit's current position and facing, so the action changes nothing on the board; AUnit
// must index an existing unit.
TGameAction Wait(const TSimState& AState, int AUnit) {
  TGameAction a;
  a.Kind = akWait;
  a.UnitIndex = AUnit;
  a.MoveTo = AState.Units[static_cast<size_t>(AUnit)].Pos;
  a.NewFacing = AState.Units[static_cast<size_t>(AUnit)].Facing;
  return a;
}

// Starts from a Wait so the position stays put, then changes only the facing, at a cost of 1.
TGameAction Turn(const TSimState& AState, int AUnit, Byte AFacing) {
  TGameAction a = Wait(AState, AUnit);
  a.Kind = akRotate;
  a.NewFacing = AFacing;
  a.Cost = 1;
  return a;
}

// Two Royal ships act in turn 1, one Pirate in reply; the second Pirate is already sunk.
TReplay SmallRecord() {
  // Two placements per side; unit 3 is the second Pirate ship, sunk just below, so only unit 2 can
  // act for the Pirates.
  TMissionDef m;
  m.Placements = {{0, 1, {3, 3}}, {1, 1, {5, 3}}, {0, 2, {10, 10}}, {1, 2, {12, 10}}};
  TSimState st = CreateBattleState(m);
  // Royal moves first, so the two Royal actions form the first half-turn.
  st.ActivePlayer = 1;
  st.Units[3].Alive = false;
  TReplay r;
  r.Royal = "Jana";
  r.Pirate = "Brouk (AI)";
  r.Title = "VÍTĚZSTVÍ";
  r.Desc = "Nepřítel potopen.\nDruhý řádek";
  r.MissionName = "Malá zátoka";
  // Each action is recorded with the state before it and then applied. After EndTurn the Pirate
  // action falls into a second half-turn, which is why playback reports "frame 2" before "ship 2".
  for (const TGameAction& a : {Wait(st, 0), Turn(st, 1, 3)}) {
    r.AddAction(st, a);
    st = ApplyAction(st, a);
  }
  st.EndTurn();
  const TGameAction a = Wait(st, 2);
  r.AddAction(st, a);
  st = ApplyAction(st, a);
  // The hash of the state after the last action is what FinalMatches and the end card compare the
  // played state against.
  r.FinalHash = StateHash(st);
  return r;
}

// Ticks until the end card, showing each action at once; what happened, in order.
std::vector<std::string> Drive(TReplayWatch& AWatch, int AMaxTicks = 10000) {
  std::vector<std::string> seen;
  // AMaxTicks bounds the loop, so a watch that never ends still lets the test finish.
  for (int i = 0; i < AMaxTicks && !AWatch.Ended(); ++i) {
    const TWatchStep s = AWatch.Tick();
    // Frame() is zero-based, so the second half-turn is reported as "frame 2". The first half-turn
    // gets no frame entry, because Start already opened it.
    if (s.Kind == wsFrame) seen.push_back("frame " + std::to_string(AWatch.Frame() + 1));
    if (s.Kind == wsEnd) seen.push_back("end");
    if (s.Kind == wsAction) {
      seen.push_back("ship " + std::to_string(s.Action.UnitIndex));
      // Until an action is acknowledged, Tick returns wsNone, as SkipPauseAndRestart shows, so
      // each action is marked shown at once.
      AWatch.ActionShown();
    }
  }
  return seen;
}

TEST(ReplayWatch, RecordedBattlesPlayToTheirFinalHash) {
  for (const auto& [mission, seed] : {std::pair{0, 7ull}, {2, 11ull}, {4, 3ull}}) {
    const TReplay r = testing::RecordBattle(mission, seed, 120);
    TWatchRig rig;
    ASSERT_TRUE(rig.Watch.Start(r));
    EXPECT_TRUE(rig.Session.Watching());
    // Nothing of this screen may move a ship while a record plays.
    EXPECT_EQ(rig.Session.Play(Wait(rig.Session.State(), 0)), "záznam se jen přehrává");
    int actions = 0;
    // rfind with position 0 is a prefix test, so only action entries are counted and frames and
    // the end are not.
    for (const std::string& s : Drive(rig.Watch)) actions += s.rfind("ship", 0) == 0;
    EXPECT_TRUE(rig.Watch.Ended()) << mission;
    EXPECT_EQ(rig.Watch.Halt(), "") << mission;
    EXPECT_EQ(actions, r.ActionCount()) << mission;
    EXPECT_TRUE(rig.Watch.FinalMatches()) << mission;
    EXPECT_EQ(StateHash(rig.Session.State()), r.FinalHash) << mission;
    // Watching records nothing of its own.
    EXPECT_EQ(rig.Session.Replay().ActionCount(), 0);
  }
}

TEST(ReplayWatch, EdgeCasesOfARecord) {
  using TEdit = std::function<void(TReplay&)>;
  // The unedited record gives ship 0 and ship 1 in half-turn 1, then frame 2 with ship 2, then the
  // end.
  const std::vector<std::string> plain = {"ship 0", "ship 1", "frame 2", "ship 2", "end"};
  struct Case {
    const char* Name;
    TEdit Edit;
    std::vector<std::string> Seen;
    std::string Halt;
  };
  const Case cases[] = {
      {"untouched", [](TReplay&) {}, plain, ""},
      {"empty first half-turn moves on at the first tick",
       [](TReplay& r) {
         // The empty copy of frame 0 is left on the first tick, and every later half-turn moves up
         // one number, so the Pirate turn now shows as frame 3.
         r.Frames.insert(r.Frames.begin(), TReplayFrame{r.Frames[0].St, {}});
       },
       {"frame 2", "ship 0", "ship 1", "frame 3", "ship 2", "end"},
       ""},
      {"a ship index outside the fleet is passed over",
       [](TReplay& r) {
         TReplayAct a = r.Frames[0].Acts[1];
         // Index 99 is outside the four-unit fleet: the action is dropped with no step and no
         // halt, so the plain sequence still holds.
         a.A.UnitIndex = 99;
         r.Frames[0].Acts.insert(r.Frames[0].Acts.begin() + 1, a);
       },
       plain, ""},
      {"a sunk ship is passed over",
       [](TReplay& r) {
         TReplayAct a = r.Frames[1].Acts[0];
         // Unit 3 is the ship SmallRecord marks as sunk, so its action is dropped the same way.
         a.A.UnitIndex = 3;
         r.Frames[1].Acts.insert(r.Frames[1].Acts.begin(), a);
       },
       plain, ""},
      {"an action the rules refuse stops playback before it",
       [](TReplay& r) {
         TReplayAct again = r.Frames[0].Acts[0];
         // Ship 0 acting a second time in half-turn 1 is refused before its hash is ever compared.
         // The halt names action 3 of half-turn 1, and nothing after it is played.
         again.Hash = 0;
         r.Frames[0].Acts.push_back(again);
       },
       {"ship 0", "ship 1", "end"},
       "Záznam se zastavil v půltahu 1, akci 3: loď už jednala"},
      {"a battle that differs from the record stops playback",
       [](TReplay& r) { r.Frames[1].Acts[0].Hash += 1; },
       {"ship 0", "ship 1", "frame 2", "end"},
       "Záznam se zastavil v půltahu 2, akci 1: bitva se od záznamu liší"},
  };
  // Every case edits a fresh record and drives a fresh rig, so no edit or leftover state reaches
  // the next case.
  for (const Case& c : cases) {
    TReplay r = SmallRecord();
    c.Edit(r);
    TWatchRig rig;
    ASSERT_TRUE(rig.Watch.Start(r)) << c.Name;
    EXPECT_EQ(Drive(rig.Watch), c.Seen) << c.Name;
    EXPECT_EQ(rig.Watch.Halt(), c.Halt) << c.Name;
    if (!c.Halt.empty()) {
      // The end card says where and why.
      EXPECT_NE(rig.Watch.EndCaption().find(c.Halt), std::string::npos) << c.Name;
      EXPECT_NE(rig.Watch.EndCardText().find(c.Halt), std::string::npos) << c.Name;
    } else {
      // The caption joins Title and Desc, and each newline in Desc becomes " · ": "Nepřítel
      // potopen.\nDruhý řádek" shows as "Nepřítel potopen. · Druhý řádek".
      EXPECT_EQ(rig.Watch.EndCaption(), "🏁 VÍTĚZSTVÍ — Nepřítel potopen. · Druhý řádek");
    }
  }
}

TEST(ReplayWatch, RefusedActionLeavesTheBattleAsItWas) {
  TReplay r = SmallRecord();
  TReplayAct again = r.Frames[0].Acts[0];
  again.Hash = 0;
  r.Frames[0].Acts.push_back(again);
  TWatchRig rig;
  ASSERT_TRUE(rig.Watch.Start(r));
  Drive(rig.Watch);
  TSimState expected = r.Frames[0].St;
  // Only the first two recorded actions count, because the refused third one must not have touched
  // the session's state.
  for (size_t i = 0; i < 2; ++i) expected = ApplyAction(expected, r.Frames[0].Acts[i].A);
  EXPECT_EQ(StateHash(rig.Session.State()), StateHash(expected));
}

TEST(ReplayWatch, SkipPauseAndRestart) {
  const TReplay r = SmallRecord();
  TWatchRig rig;
  ASSERT_TRUE(rig.Watch.Start(r));
  // The caption for the first half-turn is ready straight after Start, before any tick.
  EXPECT_EQ(rig.Watch.FrameCaption(), "Tah 1 — na tahu Jana (Královští)");

  TWatchStep s = rig.Watch.Tick();
  ASSERT_EQ(s.Kind, wsAction);
  EXPECT_EQ(s.Caption, "Tah 1 · Jana: " + UnitTypeName(GetUnitType(0)) + " drží pozici");
  // Busy until the action was shown.
  EXPECT_EQ(rig.Watch.Tick().Kind, wsNone);
  // Acknowledging the action frees the watch for the next tick.
  rig.Watch.ActionShown();

  // Paused: nothing moves.
  rig.Watch.SetPaused(true);
  // A pause yields wsNone even though the watch is free and actions remain.
  EXPECT_EQ(rig.Watch.Tick().Kind, wsNone);
  rig.Watch.SetPaused(false);

  // Skipped: the next half-turn starts from its own state; the turn of ship 1 never lands.
  rig.Watch.Skip();
  // After Skip, the next tick opens the next half-turn and loads that frame's stored state. The
  // rotation of ship 1 therefore never reaches the session.
  s = rig.Watch.Tick();
  ASSERT_EQ(s.Kind, wsFrame);
  EXPECT_EQ(s.Caption, "Tah 1 — na tahu Brouk (AI) (Piráti)");
  EXPECT_EQ(rig.Session.State(), r.Frames[1].St);

  EXPECT_EQ(Drive(rig.Watch), (std::vector<std::string>{"ship 2", "end"}));
  EXPECT_TRUE(rig.Watch.FinalMatches());
  // Once ended, ticking yields nothing more and does not start again.
  EXPECT_EQ(rig.Watch.Tick().Kind, wsNone);

  // Restart goes back to frame 0 and its stored state, and a full run then gives the same five
  // entries as the plain sequence.
  rig.Watch.Restart();
  EXPECT_FALSE(rig.Watch.Ended());
  EXPECT_EQ(rig.Watch.Frame(), 0);
  EXPECT_EQ(rig.Session.State(), r.Frames[0].St);
  EXPECT_EQ(Drive(rig.Watch).size(), 5u);
}

TEST(ReplayWatch, RecordWithoutHalfTurnsIsRefused) {
  TWatchRig rig;
  TReplay empty;
  // A record with no frames is refused, and neither the watch nor the session is left in watching
  // mode.
  EXPECT_FALSE(rig.Watch.Start(empty));
  EXPECT_FALSE(rig.Watch.Active());
  EXPECT_FALSE(rig.Session.Watching());
}

TEST(ReplayWatch, FinalStateThatDiffersIsSaid) {
  TReplay r = SmallRecord();
  // Every action still plays and there is no halt; only the final comparison fails, and the end
  // card says so.
  r.FinalHash += 1;
  TWatchRig rig;
  ASSERT_TRUE(rig.Watch.Start(r));
  Drive(rig.Watch);
  EXPECT_FALSE(rig.Watch.FinalMatches());
  EXPECT_NE(rig.Watch.EndCardText().find("Konečný stav se od nahraného liší."), std::string::npos);
}

TEST(ReplayWatch, BarLabels) {
  EXPECT_EQ(WatchPauseLabel(true, false), "↺");
  EXPECT_EQ(WatchPauseLabel(false, true), "▶");
  EXPECT_EQ(WatchPauseLabel(false, false), "⏸");
  const std::pair<int, const char*> speeds[] = {{0, "∞"}, {1, "½×"}, {2, "1×"}, {3, "2×"}};
  int s = 0;
  // Speeds run 0, 1, 2, 3, and WatchNextSpeed after 3 wraps to 0, which the final check confirms.
  for (const auto& [speed, label] : speeds) {
    EXPECT_EQ(WatchSpeedLabel(speed), label);
    EXPECT_EQ(s, speed);
    s = WatchNextSpeed(s);
  }
  EXPECT_EQ(s, 0);
}

}  // namespace
}  // namespace kel

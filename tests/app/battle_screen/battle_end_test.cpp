// The end of a battle: the decision as the captain sees it, the computer-play summary, the
// reasons and pictures, then the whole path on the screen: one recorded result, the result
// frame and the saved replay.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/battle_screen/battle_end.h"
#include "app/screens/result_frame.h"
#include "app/shell/main_window.h"
#include "app_fixture.h"
#include "rules/format.h"
#include "rules/lang.h"
#include "rules/missions.h"

namespace kel {
namespace {

using testing::Pump;

// The frigate's hex in every board set up below; Beam and Sink aim from it.
const THexCoord kShip{10, 10};
// Two hexes off the starboard beam of a ship heading east: in its broadside.
THexCoord Beam() {
  return kShip.StepInDir(1).StepInDir(1);
}

// Builds a battle from the given placements through CreateBattleState, with side 1 to move, so a
// test can fire or check the end at once without playing an opening turn.
TSimState Battle(std::initializer_list<TUnitPlacement> AShips) {
  TMissionDef m;
  m.Placements = AShips;
  TSimState st = CreateBattleState(m);
  st.ActivePlayer = 1;
  return st;
}

// Each captain level from 0 to 5 maps to one fixed bonus text; the profile checks then pin the
// level for two win counts and for no profile.
TEST(CaptainBonus, TextPerLevel) {
  const std::pair<int, const char*> cases[] = {
      {0, "bez bonusu"},
      {1, "+1 AP šalupám"},
      {2, "+1 AP šalupám, +10 % salvy"},
      {3, "+1 AP šalupám, +10 % salvy, +2 HP"},
      {4, "+1 AP všem (šalupám +2), +10 % salvy, +2 HP"},
      {5, "+1 AP všem (šalupám +2), +15 % salvy, +2 HP"},
  };
  // Streaming the level makes a failed row say which level broke.
  for (const auto& [level, text] : cases) EXPECT_EQ(CaptainBonusText(level), text) << level;
  TPlayerProfile p;
  p.Wins = 7;
  p.NetWins = 2;
  // Seven wins, two of them in net play, give level 3; forty wins reach the top level, 5.
  EXPECT_EQ(CaptainLevelOf(&p), 3);
  p.Wins = 40;
  EXPECT_EQ(CaptainLevelOf(&p), 5);
  // Without a profile there is no captain, so the level is 0 and there is no bonus.
  EXPECT_EQ(CaptainLevelOf(nullptr), 0);
}

// Each row feeds DecideGameOver one mix of winner, viewing mode, local side and counting flag,
// then checks the kind, the shown name, the status, the record and the log lines together.
TEST(GameOverDecision, KindNameStatusAndRecord) {
  const std::string win = BuiltInText(BuiltInVictory), loss = BuiltInText(BuiltInDefeat);
  struct Case {
    Byte W;
    bool Spectator, Hotseat;
    Byte Local;
    bool Counts;
    TEndGameKind Kind;
    std::string Name, Status;
    std::optional<TGameResult> Record;
    std::vector<std::string> Log;
  };
  const std::string royalWon = "*** VÍTĚZSTVÍ! Královská flotila ovládla moře! ***";
  const std::string piratesWon = "*** PORÁŽKA! Flotila padla do rukou pirátů. ***";
  // Only rows with Counts set and neither spectator nor hotseat produce a record. Winner 3 is the
  // no-contest row: it gets the draw text, an empty name and no record.
  const Case cases[] = {
      {1, false, false, 1, true, egYouWin, "Královská flotila", win, grWin, {royalWon}},
      {2, false, false, 1, true, egYouLose, "Pirátská flotila", loss, grLoss, {piratesWon}},
      // The captain commands the Pirates: the texts and the record turn round.
      {1, false, false, 2, true, egYouLose, "Královská flotila", loss, grLoss, {royalWon}},
      {2, false, false, 2, true, egYouWin, "Pirátská flotila", win, grWin, {piratesWon}},
      {1, false, false, 1, false, egYouWin, "Královská flotila", win, std::nullopt, {royalWon}},
      {1,
       true,
       false,
       1,
       true,
       egWinnerNamed,
       "Plavčík (Královští)",
       win,
       std::nullopt,
       {"*** AI vs AI: S ***"}},
      {2,
       false,
       true,
       2,
       true,
       egWinnerNamed,
       "Jana",
       loss,
       std::nullopt,
       {piratesWon, "*** Hotseat: vítěz Jana ***"}},
      {3,
       false,
       false,
       1,
       true,
       egNoContest,
       "",
       BuiltInText(BuiltInDraw),
       std::nullopt,
       {"*** Bitevní střet ukončen nerozhodně / předčasně. ***"}},
  };
  for (const Case& c : cases) {
    // The trace names the row, since the rows carry no label of their own.
    SCOPED_TRACE(Fmt("w %d spectator %d hotseat %d local %d", c.W, int{c.Spectator}, int{c.Hotseat},
                     c.Local));
    TEndInput in;
    in.Winner = c.W;
    in.Spectator = c.Spectator;
    in.Hotseat = c.Hotseat;
    in.LocalSide = c.Local;
    in.Counts = c.Counts;
    // Summary, WinnerLabel and HotseatWinner are the same for every row; only the spectator row
    // shows the label and the summary (inside its log line), and only the hotseat row shows the
    // hotseat name.
    in.Summary = "S";
    in.WinnerLabel = "Plavčík (Královští)";
    in.HotseatWinner = "Jana";
    const TEndOutcome o = DecideGameOver(in);
    EXPECT_EQ(o.Decision.Kind, c.Kind);
    EXPECT_EQ(o.Decision.WinnerName, c.Name);
    EXPECT_EQ(o.Status, c.Status);
    EXPECT_EQ(o.Record, c.Record);
    EXPECT_EQ(o.Log, c.Log);
  }
}

// Two Royal ships against one pirate at turn 7. The first text is the plain win by sinking every
// ship; the objective and draw variants then reuse the same state.
TEST(GameOverDecision, SummaryOfAComputerBattle) {
  const TAILevelProfile p1 = GetLevelProfile(1), p2 = GetLevelProfile(2);
  TSimState st = Battle({TUnitPlacement::Create(0, 1, {2, 2}), TUnitPlacement::Create(0, 1, {4, 2}),
                         TUnitPlacement::Create(1, 2, {9, 9})});
  st.TurnNumber = 7;
  // With one Royal ship lost and the other at 20 HP, 1 of 2 ships is left, and with the pirate
  // sunk the enemy keeps 0 of 1.
  st.Units[1].Alive = false;
  st.Units[0].HP = 20;
  st.Units[2].Alive = false;
  EXPECT_EQ(BattleSummaryText(st, 1, p1, p2),
            "Plavčík (Královští) porazil Lodník (Piráti) v tahu 7 — zničil všechny lodě. Zbylo "
            "mu 1/2 lodí (trup 20/44 HP), soupeři 0/1.");
  // With the pirate afloat again and an objective for side 1, a Royal win ends with the
  // mission-goal clause and a Pirate win ends with the defended-goal clause.
  st.Units[2].Alive = true;
  st.Objective.Side = 1;
  EXPECT_NE(BattleSummaryText(st, 1, p1, p2).find("— splnil cíl mise."), std::string::npos);
  // rfind from position 0 checks that the text starts with the Pirate captain as the victor.
  EXPECT_EQ(
      BattleSummaryText(st, 2, p1, p2).rfind("Lodník (Piráti) porazil Plavčík (Královští)", 0), 0u);
  EXPECT_NE(BattleSummaryText(st, 2, p1, p2).find("— ubránil cíl mise."), std::string::npos);
  // Winner 0 gives the draw text, which names the turn count instead of a victor.
  EXPECT_EQ(BattleSummaryText(st, 0, p1, p2),
            "Plavčík (Královští) × Lodník (Piráti): nerozhodně — bez výsledku po 7 tazích.");
}

// Each case edits a fresh three-ship battle and checks the reason GameOverReason gives for the
// stated winner. Index 0 is a type 4 Royal ship, index 1 a Royal frigate and index 2 the one
// pirate.
TEST(GameOverDecision, ReasonAndPictureGrade) {
  const THexCoord port{15, 3};
  struct Case {
    const char* What;
    std::function<void(TSimState&)> Set;
    Byte W;
    std::string Reason;
  };
  // Turns the battle into a reach-the-port goal; AGuard is the index of the unit that must arrive,
  // or -1 for none.
  auto reach = [&](TSimState& s, int AGuard) {
    s.Objective.Kind = vkReachHex;
    s.Objective.TargetHex = port;
    s.Objective.GuardedUnitIdx = AGuard;
  };
  const Case cases[] = {
      {"guarded ship sunk",
       [&](TSimState& s) {
         reach(s, 0);
         s.Units[0].Alive = false;
       },
       2, "Chráněná loď (Obchodní konvoj) byla potopena."},
      {"guarded ship home",
       [&](TSimState& s) {
         reach(s, 0);
         s.Units[0].Pos = port;
       },
       1, "Chráněná loď (Obchodní konvoj) doplula do cíle."},
      {"royal fleet sunk",
       [](TSimState& s) {
         // No reach goal is set here, so losing both Royal ships gives the fleet reason, not the
         // guarded-ship one.
         s.Units[0].Alive = false;
         s.Units[1].Alive = false;
       },
       2, "Královská flotila byla potopena."},
      {"pirates sunk", [](TSimState& s) { s.Units[2].Alive = false; }, 1,
       "Pirátská flotila byla potopena."},
      {"reach without a guard", [&](TSimState& s) { reach(s, -1); }, 1,
       "Královská loď doplula do cíle."},
      {"hold",
       [&](TSimState& s) {
         s.Objective.Kind = vkHoldHex;
         s.Objective.Side = 1;
         s.Objective.TargetHex = port;
         s.Objective.TurnLimit = 3;
       },
       1, "Pozice [15,3] udržena 3 kol."},
      {"round cap",
       [](TSimState& s) {
         // A turn number equal to the limit gives the time-out reason for the Pirates.
         s.Objective.TurnLimit = 10;
         s.TurnNumber = 10;
       },
       2, "Vypršel limit 10 tahů."},
      {"none", [](TSimState&) {}, 1, ""},
  };
  for (const Case& c : cases) {
    // Rebuilt for every case so that one case's edits never reach the next.
    TSimState st =
        Battle({TUnitPlacement::Create(4, 1, {2, 2}), TUnitPlacement::Create(0, 1, {4, 2}),
                TUnitPlacement::Create(1, 2, {9, 9})});
    c.Set(st);
    EXPECT_EQ(GameOverReason(st, c.W), c.Reason) << c.What;
  }

  // Ten Royal ships: all alive 3, seven 2 (70 % is enough), six 1; no ships at all 1.
  TMissionDef m;
  // Ten frigates of side 1 along row 1, so side 2 has no ships at all.
  for (int i = 0; i < 10; ++i) m.Placements.push_back(TUnitPlacement::Create(0, 1, {i, 1}));
  TSimState st = CreateBattleState(m);
  EXPECT_EQ(SurvivalGrade(st, 1), 3);
  // Three sunk leave seven afloat, the lowest count that still earns grade 2; one more loss leaves
  // six and grade 1.
  for (int i = 0; i < 3; ++i) st.Units[static_cast<size_t>(i)].Alive = false;
  EXPECT_EQ(SurvivalGrade(st, 1), 2);
  st.Units[3].Alive = false;
  EXPECT_EQ(SurvivalGrade(st, 1), 1);
  EXPECT_EQ(SurvivalGrade(st, 2), 1);
}

// Each test gets a shown 800x600 main window, and replays are written under the fixture's Docs
// folder.
class BattleEnd : public testing::TAppTest {
 protected:
  void SetUp() override {
    TAppTest::SetUp();
    SetReplayDir(Docs + "/replays");
    W = std::make_unique<TFormMain>();
    W->resize(800, 600);
    W->show();
    Pump();
  }
  void TearDown() override {
    // The window goes first, then the replay folder is reset to empty for whatever runs next.
    W.reset();
    SetReplayDir("");
    TAppTest::TearDown();
  }
  // A rated battle against level 2: our frigate, a pirate sloop with 1 HP in its broadside.
  void StartRated() {
    // Sets up a custom two-ship mission with the frigate facing 0 and the sloop facing 3, then
    // starts it as a computer pick at level 2.
    TBattleScreenState& b = W->Battle();
    b.FCustomActive = true;
    b.FCustomMission.Placements = {TUnitPlacement::Create(0, 1, kShip),
                                   TUnitPlacement::Create(1, 2, Beam())};
    b.FCustomFacings = {0, 3};
    b.FCurrentMissionId = 0;
    W->OnAIPicked(2);
    testing::InstantActions(b);
    // Starting the battle rebuilds FState, so the sloop's HP can only be lowered afterwards.
    b.FState.Units[1].HP = 1;
  }
  // Fires the frigate's broadside at the sloop.
  void Sink() {
    // MoveTo equal to the ship's own hex fires the salvo without sailing; no facing or cost is
    // set.
    TGameAction a;
    a.Kind = akAttack;
    a.UnitIndex = 0;
    a.MoveTo = kShip;
    a.AttackTarget = Beam();
    a.HasAttack = true;
    W->DoPlayerAction(a);
    Pump();
  }
  std::unique_ptr<TFormMain> W;
};

// One salvo sinks the last pirate. The win must be recorded exactly once, the result page must
// show its texts, and one replay must be saved that verifies.
TEST_F(BattleEnd, AWonBattleCountsOnceShowsTheResultAndSavesItsReplay) {
  StartRated();
  TBattleScreenState& b = W->Battle();
  ASSERT_TRUE(b.FRecordResult);
  Sink();
  ASSERT_TRUE(b.FGameOver);
  const TPlayerProfile& p = *W->Profiles().GetActive();
  EXPECT_EQ(p.Wins, 1);
  EXPECT_EQ(p.EloHistory.size(), 1u);
  // Recording clears FRecordResult, and that is what keeps the two later checks from adding a
  // second rating entry.
  EXPECT_FALSE(b.FRecordResult);
  W->CheckGameOver(vtImmediate);  // a second check changes nothing
  W->CheckGameOver(vtEndOfTurn);
  EXPECT_EQ(W->Profiles().GetActive()->EloHistory.size(), 1u);
  EXPECT_EQ(b.FEndWinnerSide, 1);

  EXPECT_EQ(W->CurrentPage(), pgResult);
  TfrmResult& r = *W->Result();
  EXPECT_EQ(r.TitleText(), "🏆 VÍTĚZSTVÍ!");
  EXPECT_EQ(r.DescText().toStdString(),
            Fmt("Pirátská flotila byla potopena.\nELO %d · výhry 1 · prohry 0", p.Elo));
  // The right column holds the battle's figures and the rating's change.
  EXPECT_EQ(r.StatsText().toStdString(),
            Fmt("Tah 1 · přežilo: Královští 1/1 · Piráti 0/1\nPoškození: Královští %d · Piráti 0\n"
                "Salvy: Královští 1 · Piráti 0\nELO 1200 → %d (+%d)",
                b.FState.Units[1].MaxHP, p.Elo, p.Elo - 1200));
  EXPECT_EQ(r.PictureName(), "END_WIN1_3");
  EXPECT_TRUE(r.HasReplay());

  // The replay file holds this battle and plays back to the same end.
  const std::string file = W->LastReplay();
  ASSERT_FALSE(file.empty());
  // The replay folder holds this one file and nothing else.
  EXPECT_EQ(ReplayFiles(), std::vector<std::string>{file});
  TReplay rp;
  ASSERT_TRUE(rp.LoadFromFile(file));
  std::string info;
  // When playback does not reach the recorded end, Verify writes the reason into info.
  EXPECT_TRUE(rp.Verify(info)) << info;
  EXPECT_EQ(rp.Mode, "ai");
  EXPECT_EQ(rp.Pirate, "Lodník (AI)");
  EXPECT_EQ(rp.Title, "🏆 VÍTĚZSTVÍ!");
  // The one action is the salvo fired by Sink.
  EXPECT_EQ(rp.ActionCount(), 1);
}

// The Royals win, but the local side is switched to 2 after the start, so the captain's record
// gets a loss and no win.
TEST_F(BattleEnd, TheCaptainOfThePiratesLosesWhenTheRoyalsWin) {
  StartRated();
  TBattleScreenState& b = W->Battle();
  b.FLocalSide = 2;
  // The sloop is sunk by setting its state, not by an action, so the replay has nothing to hold.
  b.FState.Units[1].Alive = false;
  W->CheckGameOver(vtImmediate);
  ASSERT_TRUE(b.FGameOver);
  const TPlayerProfile& p = *W->Profiles().GetActive();
  EXPECT_EQ(p.Wins, 0);
  EXPECT_EQ(p.Losses, 1);
  EXPECT_EQ(W->Result()->TitleText(), "💀 PORÁŽKA!");
  EXPECT_EQ(W->Status().toStdString(), BuiltInText(BuiltInDefeat));
  EXPECT_TRUE(W->Result()->PictureName().startsWith("END_LOSS_"));
  // No action was played: there is nothing to replay.
  EXPECT_TRUE(W->LastReplay().empty());
  EXPECT_FALSE(W->Result()->HasReplay());
}

// The 25 old files plus the one saved here make 26. Keeping 20 drops the six oldest, 00 to 05, so
// the oldest one kept is 06.
TEST_F(BattleEnd, OnlyTheNewestTwentyReplaysStay) {
  const std::string dir = ReplayDir();
  for (int i = 0; i < 25; ++i) {
    // The zero padding for i below 10 makes the names sort as text in the same order as by number.
    std::ofstream(dir + "/bitva_20200101_0000" + (i < 10 ? "0" : "") + std::to_string(i) + ".json")
        << "{}";
  }
  StartRated();
  Sink();
  const auto files = ReplayFiles();
  ASSERT_EQ(files.size(), 20u);
  // The newest file, the one from this battle, comes first in the list.
  EXPECT_EQ(files.front(), W->LastReplay());
  EXPECT_EQ(std::filesystem::path(files.back()).filename(), "bitva_20200101_000006.json");
}

}  // namespace
}  // namespace kel

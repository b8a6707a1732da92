// Starting battles from the setup's pick, hotseat hand-over, the computer against itself,
// the automatic finish and "Převzít flotilu", and late work of an old battle.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "app/screens/result_frame.h"
#include "app/shell/main_window.h"
#include "app/shell/message_frame.h"
#include "app_fixture.h"
#include "rules/actions.h"
#include "rules/format.h"
#include "rules/lang.h"
#include "rules/missions.h"

namespace kel {
namespace {

using testing::Pump;
using testing::PumpUntil;

// The frigate's hex. Beam is two steps in direction 1 from it, the hex where OwnMap places the
// pirate sloop.
const THexCoord kShip{10, 10};
THexCoord Beam() {
  return kShip.StepInDir(1).StepInDir(1);
}

// Each test starts with a shown window whose replays go under the fixture's Docs folder; TearDown
// drops the window before resetting that folder.
class BattleModes : public testing::TAppTest {
 protected:
  void SetUp() override {
    TAppTest::SetUp();
    SetReplayDir(Docs + "/replays");
    W = Make();
  }
  void TearDown() override {
    W.reset();
    SetReplayDir("");
    TAppTest::TearDown();
  }
  // Static so that the escort test can replace W with a fresh window on each round.
  static std::unique_ptr<TFormMain> Make() {
    auto w = std::make_unique<TFormMain>();
    w->resize(800, 600);
    w->show();
    Pump();
    return w;
  }
  // Our own map: a frigate heading east, a pirate sloop in its broadside.
  static void OwnMap(TBattleScreenState& b, const TObjective& AObjective = {}) {
    b.FCustomActive = true;
    // Resetting the whole mission first keeps placements or an objective from an earlier call out
    // of this one.
    b.FCustomMission = TMissionDef{};
    b.FCustomMission.Placements = {TUnitPlacement::Create(0, 1, kShip),
                                   TUnitPlacement::Create(1, 2, Beam())};
    b.FCustomMission.Objective = AObjective;
    // Facing 0 for the frigate and 3 for the sloop, in placement order.
    b.FCustomFacings = {0, 3};
    b.FCurrentMissionId = 0;
  }
  // A salvo from the frigate at the sloop without moving; callers lower the sloop's HP first when
  // it has to sink.
  static TGameAction Fire() {
    TGameAction a;
    a.Kind = akAttack;
    a.UnitIndex = 0;
    a.MoveTo = kShip;
    a.AttackTarget = Beam();
    a.HasAttack = true;
    return a;
  }
  // True when any log line so far contains the text.
  bool Logged(const std::string& AText) const {
    for (const std::string& l : W->Log().Lines())
      if (l.find(AText) != std::string::npos) return true;
    return false;
  }
  std::unique_ptr<TFormMain> W;
};

// A map of a campaign or the player's own has no mission number: the texts name the map.
TEST_F(BattleModes, AMapWithoutANumberIsNamed) {
  // Mission id 0 with a custom map active means there is no mission number, so the texts name the
  // map by its NameCZ.
  TBattleScreenState& b = W->Battle();
  b.FCurrentMissionId = 0;
  b.FCustomActive = true;
  b.FCustomMission = GetMission(3);
  b.FCustomMission.NameCZ = "Racčí mys";
  W->OnAIPicked(2);
  EXPECT_TRUE(W->Msg()->BodyText().startsWith(QStringLiteral("Mapa: Racčí mys\nSoupeř: ")))
      << W->Msg()->BodyText().toStdString();
  EXPECT_EQ(W->Status().toStdString(), "⚓ Bitva zahájena (Mapa: Racčí mys)");
  EXPECT_TRUE(Logged("--- Nová hra: Mapa (Racčí mys), AI úroveň 2"));
  EXPECT_TRUE(Logged("Bitva: mapa (Racčí mys), soupeř "));
}

// FCurrentMissionId 2 shows as "Mise 3" in every text, and level 3 is shown as the opponent
// Kapitán. The fresh profile's captain level 0 brings no bonus.
TEST_F(BattleModes, PicksStartTheirBattles) {
  TBattleScreenState& b = W->Battle();
  b.FCurrentMissionId = 2;
  W->OnAIPicked(3);
  EXPECT_EQ(b.FAILevel, 3);
  EXPECT_EQ(b.FCurrentMissionId, 2);
  EXPECT_TRUE(b.FRecordResult);
  EXPECT_FALSE(b.FHotseat);
  EXPECT_EQ(W->Msg()->TitleText(), "⚓ Vyplouváme");
  EXPECT_TRUE(W->Msg()->BodyText().startsWith(QString::fromStdString(
      Fmt("Mise 3: %s\nSoupeř: Kapitán\nCíl: ", MissionName(GetMission(2))))))
      << W->Msg()->BodyText().toStdString();
  EXPECT_TRUE(Logged(Fmt("Bitva: mise 3 (%s), soupeř Kapitán, kapitán úroveň 0 (bez bonusu)",
                         MissionName(GetMission(2)))));
  EXPECT_EQ(W->Status().toStdString(),
            Fmt("⚓ Bitva zahájena (Mise 3: %s)", MissionName(GetMission(2))));

  // An own map cannot go over the network (the peer does not have it): a note, and the
  // battle stays as it was. The LAN picks themselves are net_play_test's.
  const TSimState before = b.FState;
  b.FCustomActive = true;
  // Picks 7 and 8 are refused for a custom map. The state, the record flag set by the first pick
  // and the network wait all stay as they were.
  for (int pick : {7, 8}) {
    W->OnAIPicked(pick);
    EXPECT_EQ(W->Msg()->TitleText(), "⚓ Vlastní mapa");
    EXPECT_EQ(b.FState, before);
    EXPECT_TRUE(b.FRecordResult);
    EXPECT_FALSE(W->NetWaiting());
  }
}

// Pick 6 starts hotseat on the own map. Hotseat clears the record flag at the start and leaves
// neither a rating entry nor a loss at the end.
TEST_F(BattleModes, HotseatHandsTheDeviceOverAndNeverCounts) {
  TBattleScreenState& b = W->Battle();
  OwnMap(b);
  b.FCustomMission.Placements[1].TypeId = 0;  // a pirate frigate: it reaches two hexes
  b.FP2Name = "Jana";
  b.FBonusesOn = true;
  W->OnAIPicked(6);
  testing::InstantActions(b);
  ASSERT_TRUE(b.FHotseat);
  EXPECT_FALSE(b.FRecordResult);
  EXPECT_EQ(W->Status(), "Na tahu: Kapitán");
  // The own map has no mission number.
  EXPECT_TRUE(Logged("=== Hotseat: Kapitán (Královští) × Jana (Piráti), mapa ==="));

  // Each end of turn hands the move to the other side and shows the hand-over message, so after
  // three ends side 2 is to move.
  const std::pair<Byte, const char*> turns[] = {{2, "Jana"}, {1, "Kapitán"}, {2, "Jana"}};
  for (const auto& [side, name] : turns) {
    W->EndPlayerTurn();
    EXPECT_EQ(b.FLocalSide, side);
    EXPECT_EQ(b.FState.ActivePlayer, side);
    EXPECT_FALSE(b.FAIThinking);
    EXPECT_EQ(W->Status().toStdString(), std::string("Na tahu: ") + name);
    EXPECT_EQ(W->Msg()->TitleText(), "🔄 Předej zařízení");
    EXPECT_EQ(W->Msg()->BodyText().toStdString(), std::string("Na tahu je ") + name + ".");
  }
  // Jana sinks the Royal frigate.
  b.FState.Units[0].HP = 1;
  TGameAction a;
  a.Kind = akAttack;
  a.UnitIndex = 1;
  a.MoveTo = Beam();
  a.AttackTarget = kShip;
  a.HasAttack = true;
  bool legal = false;
  // Tries the six facings until IsLegalAction accepts the salvo from the sloop's own hex. Keeping
  // the current facing costs 0, any other facing costs 1.
  for (Byte f = 0; f < 6 && !legal; ++f) {
    a.NewFacing = f;
    a.Cost = f == b.FState.Units[1].Facing ? 0 : 1;
    std::string why;
    legal = IsLegalAction(b.FState, a, why);
  }
  ASSERT_TRUE(legal);
  W->DoPlayerAction(a);
  ASSERT_TRUE(b.FGameOver);
  EXPECT_TRUE(Logged("*** Hotseat: vítěz Jana ***"));
  EXPECT_EQ(W->Result()->TitleText(), "🏆 Vítěz: Jana");
  // Side 2's player wins, so the active profile must show neither a rating entry nor a loss.
  EXPECT_EQ(W->Profiles().GetActive()->EloHistory.size(), 0u);
  EXPECT_EQ(W->Profiles().GetActive()->Losses, 0);
  TReplay rp;
  ASSERT_TRUE(rp.LoadFromFile(W->LastReplay()));
  EXPECT_EQ(rp.Mode, "hotseat");
  EXPECT_EQ(rp.Pirate, "Jana");
}

// The computer plays both sides of mission 3 until the battle ends by itself, given up to two
// minutes.
TEST_F(BattleModes, TheComputerPlaysBothSidesToTheResultScreen) {
  TBattleScreenState& b = W->Battle();
  testing::InstantActions(b);
  W->StartAIVsAI(2, 1, 1, 0, 0);
  EXPECT_TRUE(b.FAIvsAI);
  EXPECT_TRUE(Logged(Fmt("=== AI vs AI: Plavčík (Královští) × Plavčík (Piráti), mise 3 (%s) ===",
                         MissionName(GetMission(2)))));
  ASSERT_TRUE(PumpUntil([&] { return b.FGameOver; }, 120000));
  EXPECT_FALSE(b.FAIvsAI);
  EXPECT_EQ(W->CurrentPage(), pgResult);
  // Asserted, because the log line, the result description and the checks after it all compare
  // against this summary.
  ASSERT_FALSE(b.FEndSummary.empty());
  EXPECT_TRUE(Logged("*** AI vs AI: " + b.FEndSummary + " ***"));
  EXPECT_TRUE(W->Result()->TitleText().startsWith("🏆 Vítěz: Plavčík ("));
  EXPECT_EQ(W->Result()->DescText().toStdString(), b.FEndSummary);
  // A watched battle is nobody's record.
  EXPECT_EQ(W->Profiles().GetActive()->EloHistory.size(), 0u);

  TReplay rp;
  ASSERT_TRUE(rp.LoadFromFile(W->LastReplay()));
  std::string info;
  EXPECT_TRUE(rp.Verify(info)) << info;
  EXPECT_EQ(rp.Mode, "aivsai");
  EXPECT_GT(rp.ActionCount(), 0);
  EXPECT_TRUE(W->Result()->HasReplay());
}

// The old battle's search and delayed steps are let run out: first until no job is running, then
// for another second of events. The new battle's state must stay exactly as it began.
TEST_F(BattleModes, ANewBattleDropsTheOldComputerPlay) {
  TBattleScreenState& b = W->Battle();
  W->StartAIVsAI(0, 1, 1, 0, 0);
  ASSERT_TRUE(b.FAIThinking);
  W->NewGame(1, 2);  // the search and the pause of the old battle land nowhere
  const TSimState fresh = b.FState;
  ASSERT_TRUE(PumpUntil(
      [&] {
        W->Jobs().Reap();
        return W->Jobs().Running() == 0;
      },
      30000));
  Pump(5);
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 1000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(b.FState, fresh);
  EXPECT_FALSE(b.FAIThinking);
  EXPECT_FALSE(b.FAIvsAI);
}

// Both rounds sink the only pirate on an escort map whose goal is checked at the end of the turn.
// The game then goes on under the computer, and in both rounds the win and one rating entry are
// added.
TEST_F(BattleModes, TheSeaClearedOnAnEscortMissionTheParrotFinishesAndItCounts) {
  // "Převzít flotilu" hands the fleet back at once; the result counts all the same.
  for (const bool takeOver : {false, true}) {
    SCOPED_TRACE(takeOver ? "taken over" : "finished by the computer");
    // A fresh window each round, so the first round's finished battle does not carry over.
    W = Make();
    TBattleScreenState& b = W->Battle();
    TObjective escort;
    escort.Kind = vkReachHex;
    escort.Timing = vtEndOfTurn;
    escort.Side = 1;
    escort.TargetHex = {18, 2};
    // No guarded ship, so no particular unit has to reach the target.
    escort.GuardedUnitIdx = -1;
    escort.TurnLimit = 30;
    OwnMap(b, escort);
    // Read before the pick so that the counts after the game can be compared to them.
    const int wins = W->Profiles().GetActive()->Wins;
    const size_t rated = W->Profiles().GetActive()->EloHistory.size();
    W->OnAIPicked(1);
    testing::InstantActions(b);
    b.FState.Units[1].HP = 1;
    W->DoPlayerAction(Fire());
    ASSERT_FALSE(b.FState.Units[1].Alive);
    EXPECT_FALSE(b.FGameOver);  // the escort's goal is checked at the end of the turn
    EXPECT_TRUE(b.FAutoFinish);
    EXPECT_TRUE(b.FAIvsAI);
    EXPECT_TRUE(Logged("=== Fešák: moře je čisté — vede lodě do cíle ==="));
    EXPECT_EQ(W->Status().toStdString(), "🦜 " + LangText("auto.finish"));
    if (takeOver) {
      // Takes the fleet back while the automatic finish is running.
      W->btnAIVsAIClick();
      EXPECT_FALSE(b.FAIvsAI);
      EXPECT_EQ(W->Status(), "Tvůj tah — flotila je tvoje");
      EXPECT_TRUE(Logged("=== Hráč převzal Královskou flotilu ==="));
      Pump(3);
      QElapsedTimer t;  // the parrot's delayed start finds the fleet handed back
      t.start();
      while (t.elapsed() < 1000) QApplication::processEvents(QEventLoop::AllEvents, 20);
      EXPECT_FALSE(b.FAIThinking);
      // The player ends the turn by hand; the battle must still end and count.
      W->EndPlayerTurn();
    }
    // Allows up to a minute for the remaining play and the end-of-turn check to end the battle.
    ASSERT_TRUE(PumpUntil([&] { return b.FGameOver; }, 60000));
    EXPECT_EQ(b.FEndWinnerSide, 1);
    EXPECT_EQ(W->Result()->TitleText(), "🏆 VÍTĚZSTVÍ!");
    EXPECT_EQ(W->Profiles().GetActive()->Wins, wins + 1);
    EXPECT_EQ(W->Profiles().GetActive()->EloHistory.size(), rated + 1);
  }
}

}  // namespace
}  // namespace kel

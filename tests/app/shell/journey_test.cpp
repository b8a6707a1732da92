// A new player's first evening, through the screens: the first run asks for a captain and
// lands on the menu, where the guide's welcome is closed; the maps setup offers the training,
// which is declined, and starts a rated battle against level 1, and the win
// moves the captain's rating by the Elo rule and leaves a replay that verifies.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <QLineEdit>
#include <filesystem>

#include "ai/profiles.h"
#include "app/guide/guide_overlay.h"
#include "app/screens/captain_frame.h"
#include "app/screens/result_frame.h"
#include "app/screens/setup_frame.h"
#include "app/shell/main_window.h"
#include "app_fixture.h"
#include "records/profiles.h"
#include "records/replay.h"

namespace kel {
namespace {

using testing::Pump;

class Journey : public testing::TAppTest {
 protected:
  void SetUp() override {
    TAppTest::SetUp();
    SetReplayDir(Docs + "/replays");
    std::filesystem::remove(CaptainFile());
  }
  void TearDown() override {
    W.reset();
    SetReplayDir("");
    TAppTest::TearDown();
  }
  std::unique_ptr<TFormMain> W;
};

TEST_F(Journey, FirstCaptainFirstBattleWonRatingAndReplay) {
  W = std::make_unique<TFormMain>();
  W->resize(800, 600);
  W->show();
  Pump();
  ASSERT_TRUE(W->FirstRun());
  TfrmCaptain& cap = *W->CaptainFrame();
  ASSERT_TRUE(cap.isVisible());
  cap.NameEdit()->setText(QStringLiteral("Morgan"));
  cap.CodeEdit()->setText(QStringLiteral("7"));
  cap.AvatarClick();
  cap.PickAvatar(2);
  cap.BtnCreateClick();
  Pump();
  ASSERT_FALSE(cap.isVisible());
  EXPECT_EQ(W->CurrentPage(), pgMenu);
  // The parrot welcomes the new captain, who closes the tour at once.
  TGuideOverlay& guide = *W->Guide();
  ASSERT_TRUE(testing::PumpUntil([&] { return guide.Active(); }));
  EXPECT_EQ(guide.SetKey(), "welcome");
  guide.CloseClick();
  guide.NextClick();  // "yes, close"
  ASSERT_FALSE(guide.Active());
  const int elo0 = W->Profiles().GetActive()->Elo;

  // "Mapy": the second built-in mission (sink the whole pirate fleet), level 1.
  W->OnMenuTile(5);
  Pump();
  TfrmBattleSetup& setup = *W->Setup();
  ASSERT_TRUE(setup.isVisible());
  setup.SelectMission(1);
  setup.PickClick(1);
  setup.StartClick();
  Pump();
  // Before the first battle the training is offered; not tonight.
  ASSERT_TRUE(guide.Active());
  EXPECT_EQ(guide.StepKey(), "gate");
  guide.SkipClick();
  ASSERT_TRUE(testing::PumpUntil([&] { return W->UIMode() == 1; }));
  TBattleScreenState& b = W->Battle();
  testing::InstantActions(b);
  ASSERT_EQ(W->UIMode(), 1);
  ASSERT_TRUE(b.FRecordResult);
  ASSERT_EQ(b.FAILevel, 1);

  // The pirates go down (as if sunk by the broadsides); ending the turn checks the
  // objective and the battle is won.
  for (TUnit& u : b.FState.Units)
    if (u.Owner == 2) u.HP = 0;
  W->EndPlayerTurn();
  // The computer's reply comes back from a background job; a busy machine may take a while.
  for (int i = 0; i < 1000 && !b.FGameOver; ++i) {
    Pump(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(b.FGameOver);
  EXPECT_EQ(W->CurrentPage(), pgResult);
  const TPlayerProfile& p = *W->Profiles().GetActive();
  EXPECT_EQ(p.Wins, 1);
  EXPECT_EQ(p.Losses, 0);
  EXPECT_EQ(p.Elo, TProfileManager::CalcNewElo(elo0, GetLevelProfile(1).AIElo, 1.0, 32));
  EXPECT_GT(p.Elo, elo0);

  // Stored on disk, and the battle's replay plays back to the same end.
  TProfileManager disk;
  disk.Load();
  ASSERT_NE(disk.GetActive(), nullptr);
  EXPECT_EQ(disk.GetActive()->Elo, p.Elo);
  const std::vector<std::string> files = ReplayFiles();
  ASSERT_EQ(files.size(), 1u);
  TReplay rp;
  ASSERT_TRUE(rp.LoadFromFile(files[0]));
  std::string info;
  EXPECT_TRUE(rp.Verify(info)) << info;
}

}  // namespace
}  // namespace kel

// Settings: the steppers and the crop cycle, the screen information, the screenshot crop,
// and preferences changed on the screen reaching the battle and the captain's file.
#include <gtest/gtest.h>

#include <QLayout>

#include "app/screens/captain_frame.h"
#include "app/screens/settings_frame.h"
#include "app/shell/main_window.h"
#include "app/shell/sound.h"
#include "app/shell/widgets.h"
#include "app_fixture.h"

namespace kel {
namespace {

using testing::Pump;

TEST(SettingsRules, SteppersAndTheCropCycle) {
  struct TCase {
    int (*Step)(int, int);
    int From, Dir, Want;
  };
  // Speed wraps over 0–3 and font over 0–2 in both directions, while zoom stops at 0 and 10.
  const TCase cases[] = {
      {SpeedStep, 3, 1, 0},  {SpeedStep, 0, -1, 3}, {SpeedStep, 1, 1, 2}, {SpeedStep, 2, -1, 1},
      {FontStep, 2, 1, 0},   {FontStep, 0, -1, 2},  {FontStep, 1, 1, 2},  {ZoomStep, 0, -1, 0},
      {ZoomStep, 10, 1, 10}, {ZoomStep, 3, -1, 2},  {ZoomStep, 9, 1, 10},
  };
  for (const TCase& c : cases) EXPECT_EQ(c.Step(c.From, c.Dir), c.Want) << c.From << " " << c.Dir;
  // Off, then 9:16, then 16:9, then off again.
  EXPECT_EQ(NextCropMode(0), 2);
  EXPECT_EQ(NextCropMode(2), 1);
  EXPECT_EQ(NextCropMode(1), 0);
}

TEST(SettingsRules, CropPaddingLeavesTheTargetRatio) {
  struct TCase {
    int Mode;
    double W, H, Horz, Vert;
  };
  // A square 1000 × 1000 at 9:16 keeps a width of 562.5, so each side pads (1000 − 562.5) / 2 =
  // 218.75. Mode 1 at 2000 × 900 keeps a width of 900 × 16 / 9 = 1600, so it pads 200 left and
  // right. A window already 16:9, or zero wide, gets no padding.
  const TCase cases[] = {
      {1, 1000, 1000, 0, 218.75}, {2, 1000, 1000, 218.75, 0}, {0, 1000, 1000, 0, 0},
      {1, 1920, 1080, 0, 0},      {1, 2000, 900, 200, 0},     {2, 0, 500, 0, 0},
  };
  for (const TCase& c : cases) {
    const TCropPad p = CropPadding(c.Mode, c.W, c.H);
    EXPECT_DOUBLE_EQ(p.Horz, c.Horz) << c.Mode << " " << c.W << "x" << c.H;
    EXPECT_DOUBLE_EQ(p.Vert, c.Vert) << c.Mode << " " << c.W << "x" << c.H;
  }
}

TEST(SettingsRules, ScreenInformation) {
  // The ratio has two decimals, and ≈ with a name appears only near a known ratio; 1.43 has none.
  const std::pair<std::pair<double, double>, const char*> ratios[] = {
      {{360, 640}, "0.56 ≈ 9:16"},
      {{1000, 700}, "1.43"},
      {{1600, 900}, "1.78 ≈ 16:9"},
      {{800, 800}, "1.00 ≈ 1:1"},
      {{1280, 800}, "1.60 ≈ 16:10"}};
  for (const auto& [size, want] : ratios)
    EXPECT_EQ(RatioText(size.first, size.second), QString::fromUtf8(want));
  // The px size is dp times the scale: 360 × 3 = 1080. A zero width gives an empty text.
  EXPECT_EQ(ScreenInfoText(360, 640, 3),
            QStringLiteral("Plocha 360 × 640 dp · 1080 × 1920 px\npoměr 0.56 ≈ 9:16"));
  EXPECT_TRUE(ScreenInfoText(0, 640, 1).isEmpty());
}

class Settings : public testing::TWindowTest {
 protected:
  // S() dereferences without a check, so the settings frame must already exist when a test calls
  // it.
  TfrmSettings& S() { return *W->SettingsFrame(); }
  TSetRow& Row(const char* AKey) { return *S().RowOf(AKey); }
};

TEST_F(Settings, ChangesReachTheBattleAndTheCaptainsFile) {
  TPlayerProfile* p = W->Profiles().GetActive();
  // These starting preferences differ from what the clicks below set, so each saved value proves
  // that a click reached it.
  p->PrefSpeedMine = 2;
  p->PrefSpeedOpp = 3;
  p->PrefAutoEnd = false;
  p->PrefHudFont = 0;
  p->PrefZoomLevel = 1;
  p->PrefDetailed = false;
  p->PrefGuide = 1 | 8;
  W->ShowMenu();
  W->OnMenuTile(11);
  ASSERT_TRUE(S().isVisible());
  EXPECT_EQ(S().BackText(), QStringLiteral("‹ Menu"));
  EXPECT_EQ(S().HintText(), QStringLiteral("Ukládá se do profilu kapitána Kapitán"));
  EXPECT_EQ(Row("speed").ValueText(), QStringLiteral("Normálně"));

  // From speed 2, two Prev clicks reach 0, shown in grey. speedopp starts at 3, and Next wraps it
  // to 0.
  Row("speed").Prev()->click();
  Row("speed").Prev()->click();
  EXPECT_EQ(Row("speed").ValueText(), QStringLiteral("Bez animace"));
  EXPECT_EQ(Row("speed").ValueColor(), 0xFFCBD5E1u);
  Row("speedopp").Next()->click();  // wraps from "Rychle"
  EXPECT_EQ(Row("speedopp").ValueText(), QStringLiteral("Bez animace"));
  Row("autoend").click();
  EXPECT_EQ(Row("autoend").ValueText(), QStringLiteral("ANO"));
  EXPECT_EQ(Row("autoend").ValueColor(), 0xFFFFD166u);
  // From zoom 1, the second Prev click stays at 0, which shows the lower bound.
  Row("zoomsel").Prev()->click();
  Row("zoomsel").Prev()->click();
  EXPECT_EQ(Row("zoomsel").ValueText(), QStringLiteral("Vypnuto"));
  S().SetPage(1);
  Row("font").Next()->click();
  Row("detail").click();
  EXPECT_EQ(Row("volume").ValueText(), QStringLiteral("7"));
  // Twelve clicks from 7 stop at 10.
  for (int i = 0; i < 12; ++i) Row("volume").Next()->click();  // stops at 10
  EXPECT_EQ(Row("volume").ValueText(), QStringLiteral("10"));
  Row("sound").click();
  EXPECT_EQ(Row("sound").ValueText(), QStringLiteral("NE"));
  // Turning the sound off greys the volume row and sets the gain to 0 at once, while the profile
  // keeps its old values until the screen is left.
  EXPECT_EQ(Row("volume").ValueColor(), 0xFFCBD5E1u);  // greyed while the sound is off
  EXPECT_EQ(W->Sound().Gain(), 0.0f);                  // and heard so at once
  // Nothing is stored before the screen is left.
  EXPECT_EQ(W->Profiles().GetActive()->PrefSpeedMine, 2);

  // Leaving through the back key applies the changes to the battle and writes them to the file.
  // Font pref 1 becomes a HUD font of 14.
  W->HandleBackKey(false);
  EXPECT_FALSE(S().isVisible());
  EXPECT_EQ(W->CurrentPage(), pgMenu);
  const TBattleScreenState& b = W->Battle();
  EXPECT_EQ(b.FSpeedMine, 0);
  EXPECT_EQ(b.FSpeedOpp, 0);
  EXPECT_FALSE(b.FFollowAI);
  EXPECT_TRUE(b.FAutoEndTurn);
  EXPECT_EQ(b.FZoomSelLevel, 0);
  EXPECT_EQ(b.FHudFont, 14);
  EXPECT_TRUE(b.FDetailedReport);

  // A new manager loads the captain file again, so these values come from disk, not from the
  // window's memory.
  TProfileManager disk;
  disk.Load();
  const TPlayerProfile* d = disk.GetActive();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->PrefSpeedMine, 0);
  EXPECT_EQ(d->PrefSpeedOpp, 0);
  EXPECT_TRUE(d->PrefAutoEnd);
  EXPECT_EQ(d->PrefZoomLevel, 0);
  EXPECT_EQ(d->PrefHudFont, 1);
  EXPECT_TRUE(d->PrefDetailed);
  EXPECT_EQ(d->PrefGuide, 1 | 8);  // the guide's flags untouched
  EXPECT_FALSE(d->PrefSound);
  EXPECT_EQ(d->PrefVolume, 10);
}

TEST_F(Settings, FromTheBattleAndBackToIt) {
  // Page 1 is chosen before opening to show that opening from the battle starts on page 0. While
  // FAnimating is set, ShowSettings does not open the screen. Going back returns to the game with
  // UI mode 1 and mission 2 kept, and with the new screenshot setting.
  W->NewGame(2, 2);
  W->SetUIMode(1);
  W->ShowBoardPage();
  S().SetPage(1);
  // Not while a ship sails.
  W->Battle().FAnimating = true;
  W->ShowSettings();
  EXPECT_FALSE(S().isVisible());
  W->Battle().FAnimating = false;

  W->ShowSettings();
  ASSERT_TRUE(S().isVisible());
  EXPECT_EQ(S().Page(), 0);
  EXPECT_EQ(S().BackText(), QStringLiteral("‹ Bitva"));
  Row("shot").click();
  const bool shot = S().AnimShot();
  S().BackButton()->click();
  Pump();
  EXPECT_EQ(W->CurrentPage(), pgGame);
  EXPECT_EQ(W->UIMode(), 1);
  EXPECT_EQ(W->Battle().FAnimShotOn, shot);
  EXPECT_EQ(W->Battle().FCurrentMissionId, 2);

  // Opened again from the menu, it says so.
  W->ShowMenu();
  W->ShowSettings();
  EXPECT_EQ(S().BackText(), QStringLiteral("‹ Menu"));
}

TEST_F(Settings, FromTheCaptainScreenBackToIt) {
  // Opened from the captain screen, the back button names the profile, and SettingsBack makes the
  // captain frame visible again.
  W->ShowCaptainScreen(0);
  W->CaptainFrame()->OnSettings();
  ASSERT_TRUE(S().isVisible());
  EXPECT_EQ(S().BackText(), QStringLiteral("‹ Profil"));
  W->SettingsBack();
  EXPECT_TRUE(W->CaptainFrame()->isVisible());
}

TEST_F(Settings, GuideRowsSwitchToTheirPage) {
  // GuideRow returns the row and switches to the page holding it. An unknown key gives nullptr.
  // "tabs" gives a widget without changing the page from 0.
  S().SetPage(0);
  QWidget* font = S().GuideRow("font");
  EXPECT_EQ(font, S().RowOf("font"));
  EXPECT_EQ(S().Page(), 1);
  EXPECT_EQ(S().GuideRow("speed"), S().RowOf("speed"));
  EXPECT_EQ(S().Page(), 0);
  EXPECT_EQ(S().GuideRow("nothing"), nullptr);
  EXPECT_NE(S().GuideRow("tabs"), nullptr);
  EXPECT_EQ(S().Page(), 0);
}

TEST_F(Settings, TheCropRowOnceUnlockedFramesTheWindow) {
  // The crop row stays hidden until unlocked, and settings is reopened after unlocking before the
  // row shows. On 1000 × 1000, 9:16 leaves a usable area 218 from the left and 1000 − 436 wide,
  // and 16:9 does the same from the top. Off restores the whole window.
  W->resize(1000, 1000);
  Pump();
  W->ShowSettings();
  S().SetPage(1);
  EXPECT_FALSE(Row("crop").isVisible());
  EXPECT_TRUE(Row("screen").Caption().startsWith(QStringLiteral("Plocha 1000 × 1000 dp")));

  W->SetCropUnlocked(true);
  W->ShowSettings();
  S().SetPage(1);
  ASSERT_TRUE(Row("crop").isVisible());
  Row("crop").click();  // 9:16
  EXPECT_EQ(Row("crop").ValueText(), QStringLiteral("9:16"));
  EXPECT_EQ(W->UsableArea(), QRect(218, 0, 1000 - 2 * 218, 1000));
  EXPECT_TRUE(Row("screen").Caption().contains(QStringLiteral("9:16")));
  Row("crop").click();  // 16:9
  EXPECT_EQ(W->UsableArea(), QRect(0, 218, 1000, 1000 - 2 * 218));
  Row("crop").click();  // off
  EXPECT_EQ(Row("crop").ValueText(), QStringLiteral("Vypnuto"));
  EXPECT_EQ(W->UsableArea(), QRect(0, 0, 1000, 1000));
}

}  // namespace
}  // namespace kel

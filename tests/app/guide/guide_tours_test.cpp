// The guide's tours on the window: the menu's and the settings' anchors at both window
// shapes, the welcome that chains into the settings tour and the training question, the
// captain's guide flags, and the gate that offers the training before the first battle.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <filesystem>

#include "app/guide/guide_lesson.h"
#include "app/guide/guide_overlay.h"
#include "app/guide/guide_steps.h"
#include "app/screens/campaign_frame.h"
#include "app/screens/captain_frame.h"
#include "app/screens/menu_frame.h"
#include "app/screens/settings_frame.h"
#include "app/screens/setup_frame.h"
#include "app/shell/main_window.h"
#include "app/shell/message_frame.h"
#include "app/shell/widgets.h"
#include "app_fixture.h"
#include "records/profiles.h"
#include "rules/lang.h"

namespace kel {
namespace {

using testing::Pump;
using testing::PumpUntil;

// A captain who has not met the guide yet (flags 0) unless a test says otherwise.
class Tours : public testing::TAppTest {
 protected:
  void SetUp() override {
    TAppTest::SetUp();
    SeedCaptain(0);
  }
  void TearDown() override {
    W.reset();
    TAppTest::TearDown();
  }
  void Open(int AW = 800, int AH = 600) {
    W = std::make_unique<TFormMain>();
    W->resize(AW, AH);
    W->show();
    Pump();
  }
  TGuideOverlay& G() { return *W->Guide(); }
  TPlayerProfile& Captain() { return *W->Profiles().GetActive(); }
  int DiskFlags() {
    TProfileManager disk;
    disk.Load();
    return disk.GetActive() ? disk.GetActive()->PrefGuide : -1;
  }
  // The tour and step the guide shows, e.g. "ask/gate"; empty when it shows nothing.
  std::string Showing() {
    return G().Active() ? G().SetKey() + "/" + G().StepKey() : std::string();
  }
  bool WaitShowing(const std::string& AWhat, int AMs = 2000) {
    return PumpUntil([&] { return Showing() == AWhat; }, AMs);
  }
  // Nothing starts within AMs.
  bool StaysQuiet(int AMs = 500) {
    return !PumpUntil([&] { return G().Active(); }, AMs);
  }
  void NextToEnd() {
    for (int i = 0; i < 40 && G().Active(); ++i) G().NextClick();
  }
  void CloseAndConfirm() {
    G().CloseClick();
    ASSERT_TRUE(G().Confirming());
    G().NextClick();
  }
  int Count(const std::string& AText) {
    int n = 0;
    for (const std::string& l : W->Log().Lines()) n += l.find(AText) != std::string::npos;
    return n;
  }
  QAbstractButton* SettingsButton(const char* ALangKey) {
    const QString caption = QString::fromStdString(LangText(ALangKey));
    for (QAbstractButton* b : W->SettingsFrame()->findChildren<QAbstractButton*>())
      if (b->text() == caption) return b;
    return nullptr;
  }
  // A single battle against level 1 from the maps setup, as the player starts it.
  void StartSingleBattle() {
    W->OnMenuTile(5);
    Pump();
    W->Setup()->SelectMission(1);
    W->Setup()->PickClick(1);
    W->Setup()->StartClick();
    Pump();
  }

  std::unique_ptr<TFormMain> W;
};

// Where an anchor's rectangle lies on the screen: its centre in the window's coordinates.
QPoint CentreInWindow(TGuideOverlay& AG, const QRectF& ARect) {
  return AG.mapTo(AG.window(), ARect.center().toPoint());
}

bool Inside(const QWidget* AW, const QPoint& AWindowPoint) {
  const QPoint local = AW->mapFrom(AW->window(), AWindowPoint);
  return AW->rect().contains(local);
}

TEST_F(Tours, EveryMenuAndSettingsStepFindsItsTargetOnBothWindowShapes) {
  struct TShape {
    int W, H;
  };
  for (const TShape shape : {TShape{360, 640}, TShape{1600, 900}}) {
    SCOPED_TRACE(std::to_string(shape.W) + "x" + std::to_string(shape.H));
    Open(shape.W, shape.H);
    ASSERT_EQ(W->width(), shape.W);
    const QRectF guideArea(QPointF(0, 0), QSizeF(G().size()));

    // The welcome tour over the menu: each tile's rectangle is that tile on the screen.
    W->ShowMenu();
    Pump();
    for (const TGuideStep& s : WelcomeTourSteps()) {
      SCOPED_TRACE(s.Key);
      QRectF r;
      if (s.Anchor == "none") {
        EXPECT_FALSE(W->MenuAnchorRect(s.Anchor, r));
        continue;
      }
      ASSERT_TRUE(W->MenuAnchorRect(s.Anchor, r)) << s.Anchor;
      EXPECT_TRUE(guideArea.contains(r)) << s.Anchor;
      const int tile = std::stoi(s.Anchor.substr(5));
      EXPECT_TRUE(Inside(W->Menu()->TileControl(tile), CentreInWindow(G(), r)));
    }

    // The settings tour as the "?" button starts it: every row ends above the guide's
    // panel, unless the list cannot scroll any further.
    W->OnMenuTile(11);
    Pump();
    TfrmSettings& set = *W->SettingsFrame();
    ASSERT_TRUE(set.isVisible());
    set.OnGuide();
    Pump();
    QScrollBar* bar = set.findChild<QScrollArea*>()->verticalScrollBar();
    const double limit = G().BottomPanelTop() - 12;
    for (const TGuideStep& s : SettingsTourSteps()) {
      SCOPED_TRACE(s.Key);
      QRectF r;
      ASSERT_TRUE(W->MenuAnchorRect(s.Anchor, r)) << s.Anchor;
      EXPECT_TRUE(guideArea.contains(r)) << s.Anchor;
      QWidget* row = set.GuideRow(s.Anchor.substr(4));
      ASSERT_NE(row, nullptr);
      EXPECT_TRUE(Inside(row, CentreInWindow(G(), r)));
      if (s.Anchor != "set:tabs" && bar->value() < bar->maximum()) {
        EXPECT_LE(r.bottom(), limit + 1) << s.Anchor;
      }
    }
    W->SettingsBack();
    W.reset();
  }
}

TEST_F(Tours, AnchorsNameOnlyWhatShowsNow) {
  Open(360, 640);
  QRectF r;
  // The card-font row lives on the second page: asked for on the first, the page switches
  // and the row comes back scrolled into the list's view.
  W->OnMenuTile(11);
  Pump();
  TfrmSettings& set = *W->SettingsFrame();
  set.SetPage(0);
  Pump();
  ASSERT_TRUE(W->MenuAnchorRect("set:font", r));
  EXPECT_EQ(set.Page(), 1);
  QScrollArea* list = set.findChild<QScrollArea*>();
  const QRect view(list->viewport()->mapTo(W.get(), QPoint(0, 0)), list->viewport()->size());
  EXPECT_TRUE(view.contains(CentreInWindow(G(), r)));
  EXPECT_TRUE(Inside(set.RowOf("font"), CentreInWindow(G(), r)));

  struct TCase {
    const char* Key;
    const char* Where;
  };
  // Keys of a screen that is not showing, and keys this part does not know.
  const TCase cases[] = {
      {"tile:4", "settings"},   {"set:nosuch", "settings"}, {"tile:0", "menu"},
      {"tile:13x", "menu"},     {"set:font", "menu"},       {"tile:5", "battle"},
      {"set:center", "battle"}, {"ship:0", "menu"},         {"", "menu"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Key) + " on " + c.Where);
    if (std::string(c.Where) == "menu")
      W->ShowMenu();
    else if (std::string(c.Where) == "battle") {
      W->NewGame(0, 1);
      W->SetUIMode(1);
    } else
      W->ShowSettings();
    Pump();
    r = QRectF(1, 1, 1, 1);
    EXPECT_FALSE(W->MenuAnchorRect(c.Key, r));
    EXPECT_TRUE(r.isNull());
  }
  // The log button is "tile:13".
  W->ShowMenu();
  Pump();
  ASSERT_TRUE(W->MenuAnchorRect("tile:13", r));
  EXPECT_TRUE(Inside(W->Menu()->TileControl(13), CentreInWindow(G(), r)));
}

TEST_F(Tours, TheGateHoldsABattleBackUntilTheTrainingIsWonOrDeclined) {
  struct TCase {
    int Flags;
    bool Holds;
  };
  const TCase cases[] = {
      {0, true},
      {gfWelcomeDone, true},
      {gfGuideOff, true},  // the gate outlives the guide
      {gfTrainingWon, false},
      {gfGateDeclined, false},
  };
  Open();
  ASSERT_TRUE(WaitShowing("welcome/hello"));
  CloseAndConfirm();
  int runs = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Flags);
    Captain().PrefGuide = c.Flags;
    EXPECT_EQ(W->TrainingGate([&runs] { ++runs; }), c.Holds);
    EXPECT_EQ(runs, 0);
    if (!c.Holds) continue;
    EXPECT_EQ(Showing(), "ask/gate");
    // While the question shows, nothing else is held back.
    EXPECT_FALSE(W->TrainingGate([] {}));
    // Closed, the held-back start runs, and the flags stay.
    CloseAndConfirm();
    EXPECT_TRUE(PumpUntil([&] { return runs == 1; }));
    EXPECT_EQ(Captain().PrefGuide, c.Flags);
    runs = 0;
  }
  // Without a captain nothing is held back.
  W->Profiles().DeletePlayer(W->Profiles().ActiveId());
  EXPECT_FALSE(W->TrainingGate([] {}));
}

TEST_F(Tours, TheCampaignScreenOpensWithTheTrainingTile) {
  Open();
  W->OnMenuTile(4);
  ASSERT_TRUE(W->CampaignVisible());
  ASSERT_FALSE(W->CampView()->Tiles().empty());
  const TCampTile& t = W->CampView()->Tiles()[0];
  EXPECT_EQ(t.Title, QString::fromStdString(LangText("guide.training")));
  EXPECT_EQ(t.Icon, QStringLiteral("🦜"));
  EXPECT_EQ(t.Sub, QStringLiteral("▶"));
  Captain().PrefGuide = gfTrainingWon;
  W->ShowCampaigns(-1);
  EXPECT_EQ(W->CampView()->Tiles()[0].Sub, QStringLiteral("✔"));
  // The first campaign is tile 1.
  W->CampaignPick(1);
  EXPECT_EQ(W->CampView()->TitleText(), QString::fromStdString(W->Campaigns()[0].NameCZ));
}

// The tours below need the overlay running: they drive it by its buttons.

TEST_F(Tours, TheWelcomeLeavesTheCaptainsFlags) {
  struct TCase {
    const char* Name;
    int Before;
    bool Tick;    // the "do not start" line clicked once
    char Ending;  // 'n' Next to the end, 's' Skip, 'c' close and confirm
    int After;
    bool AskFollows;
  };
  const TCase cases[] = {
      {"finished", 0, false, 'n', gfWelcomeDone, true},
      {"finished with the box ticked", 0, true, 'n', gfWelcomeDone | gfGuideOff, true},
      {"skipped", gfGateDeclined, false, 's', gfWelcomeDone | gfGateDeclined, true},
      {"closed", 0, false, 'c', gfWelcomeDone, false},
      {"closed with the box ticked", 0, true, 'c', gfWelcomeDone | gfGuideOff, false},
      // Started again with the guide off, the box comes ticked: unticking switches it on.
      {"box unticked", gfWelcomeDone | gfGuideOff, true, 'n', gfWelcomeDone, true},
  };
  Open();
  ASSERT_TRUE(WaitShowing("welcome/hello"));  // the menu's own welcome, closed at once
  CloseAndConfirm();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (G().Active()) CloseAndConfirm();  // a question closed leads nowhere
    ASSERT_TRUE(StaysQuiet(300));
    Captain().PrefGuide = c.Before;
    W->StartWelcome();
    ASSERT_EQ(Showing(), "welcome/hello");
    EXPECT_EQ(G().Checked(), GuideIsOff(c.Before));
    if (c.Tick) G().CheckClick();
    if (c.Ending == 's') {
      G().SkipClick();
    } else if (c.Ending == 'c') {
      G().NextClick();
      CloseAndConfirm();
    } else {
      NextToEnd();
    }
    EXPECT_FALSE(G().Active());
    EXPECT_EQ(Captain().PrefGuide, c.After);
    EXPECT_EQ(DiskFlags(), c.After);
    if (c.AskFollows)
      EXPECT_TRUE(WaitShowing("ask/settings"));
    else
      EXPECT_TRUE(StaysQuiet());
  }
}

TEST_F(Tours, TheWelcomeComesOncePerCaptainPerRunWhileTheGuideIsOn) {
  Open();
  ASSERT_TRUE(WaitShowing("welcome/hello"));
  EXPECT_EQ(Count("Start: Fešák za "), 1);
  // Back on the menu later in the run: no second welcome.
  CloseAndConfirm();
  W->ShowMenu();
  EXPECT_TRUE(StaysQuiet());
  // Another captain is welcomed in turn, without a second start-up line.
  W->Profiles().AddPlayer("Anne", 1, 1200, 0, false, 0, false);
  W->ShowMenu();
  ASSERT_TRUE(WaitShowing("welcome/hello"));
  CloseAndConfirm();
  EXPECT_EQ(Count("Start: Fešák za "), 1);
  // A captain with the guide off is not welcomed, nor one covered by a message.
  W->Profiles().AddPlayer("Mary", 2, 1200, 0, false, 0, false);
  W->Profiles().GetActive()->PrefGuide = gfGuideOff;
  W->ShowMenu();
  EXPECT_TRUE(StaysQuiet());
  W->Profiles().AddPlayer("Grace", 3, 1200, 0, false, 0, false);
  W->ShowMenu();
  W->ShowInfo(QStringLiteral("⚓"), QStringLiteral("…"), 0, mkInfo);
  EXPECT_TRUE(StaysQuiet());
  W->Msg()->CloseOverlay();
  W->ShowMenu();
  EXPECT_TRUE(WaitShowing("welcome/hello"));
}

TEST_F(Tours, AFirstRunIsLedFromTheWelcomeThroughTheSettingsToTheTraining) {
  std::filesystem::remove(CaptainFile());
  Open();
  ASSERT_TRUE(W->FirstRun());
  TfrmCaptain& cap = *W->CaptainFrame();
  ASSERT_TRUE(cap.isVisible());
  cap.NameEdit()->setText(QStringLiteral("Morgan"));
  cap.CodeEdit()->setText(QStringLiteral("7"));
  cap.AvatarClick();
  cap.PickAvatar(2);
  cap.BtnCreateClick();
  // The new captain is welcomed on the menu and shown round it.
  ASSERT_TRUE(WaitShowing("welcome/hello"));
  EXPECT_EQ(G().StepCount(), 12);
  NextToEnd();
  EXPECT_EQ(Captain().PrefGuide, gfWelcomeDone);
  // Yes to the settings tour: the settings open and the tour explains them.
  ASSERT_TRUE(WaitShowing("ask/settings"));
  G().NextClick();
  ASSERT_TRUE(WaitShowing("settings/intro"));
  EXPECT_TRUE(W->SettingsFrame()->isVisible());
  NextToEnd();
  // Leaving the settings offers the training; "not now" points at the campaign tile.
  W->SettingsFrame()->BackButton()->click();
  ASSERT_TRUE(WaitShowing("ask/training"));
  EXPECT_EQ(W->CurrentPage(), pgMenu);
  G().SkipClick();
  ASSERT_TRUE(WaitShowing("ask/later"));
  QRectF r;
  EXPECT_TRUE(W->MenuAnchorRect("tile:4", r));
  G().NextClick();
  EXPECT_TRUE(StaysQuiet());
  EXPECT_EQ(DiskFlags(), gfWelcomeDone);
}

TEST_F(Tours, ClosingTheSettingsTourOrDecliningItEndsTheChainDifferently) {
  Open();
  ASSERT_TRUE(WaitShowing("welcome/hello"));
  NextToEnd();
  // No to the settings tour: the training is offered at once.
  ASSERT_TRUE(WaitShowing("ask/settings"));
  G().SkipClick();
  ASSERT_TRUE(WaitShowing("ask/training"));
  // Later the chain again, the settings tour closed this time: leaving offers nothing.
  CloseAndConfirm();
  W->AskSettingsTour();
  G().NextClick();
  ASSERT_TRUE(WaitShowing("settings/intro"));
  CloseAndConfirm();
  W->SettingsFrame()->BackButton()->click();
  EXPECT_EQ(W->CurrentPage(), pgMenu);
  EXPECT_TRUE(StaysQuiet());
}

TEST_F(Tours, AWelcomeLeftHalfwayRunsAloneWhenStartedFromTheSettings) {
  Open();
  ASSERT_TRUE(WaitShowing("welcome/hello"));
  G().NextClick();
  G().NextClick();
  CloseAndConfirm();
  EXPECT_TRUE(G().Closed());
  EXPECT_TRUE(StaysQuiet());
  // The settings' "Menu" button: back on the menu, the welcome alone.
  W->OnMenuTile(11);
  Pump();
  W->SettingsFrame()->SetPage(1);
  QAbstractButton* again = SettingsButton("settings.fesak.menu");
  ASSERT_NE(again, nullptr);
  again->click();
  ASSERT_TRUE(WaitShowing("welcome/hello"));
  EXPECT_EQ(W->CurrentPage(), pgMenu);
  NextToEnd();
  EXPECT_TRUE(StaysQuiet());
  // The next welcome from the menu leads on again.
  W->StartWelcome();
  NextToEnd();
  EXPECT_TRUE(WaitShowing("ask/settings"));
}

TEST_F(Tours, TheSettingsGuideSwitchKeepsTheOtherFlags) {
  Open();
  ASSERT_TRUE(WaitShowing("welcome/hello"));
  CloseAndConfirm();
  Captain().PrefGuide = gfWelcomeDone | gfGateDeclined;
  W->OnMenuTile(11);
  Pump();
  TfrmSettings& set = *W->SettingsFrame();
  set.SetPage(1);
  Pump();
  ASSERT_TRUE(set.RowOf("guide")->isVisible());
  set.RowOf("guide")->click();
  // A tour running in the settings ends when they are left.
  set.OnGuide();
  ASSERT_TRUE(WaitShowing("settings/intro"));
  set.BackButton()->click();
  EXPECT_FALSE(G().Active());
  EXPECT_EQ(DiskFlags(), gfWelcomeDone | gfGateDeclined | gfGuideOff);
  W->OnMenuTile(11);
  Pump();
  set.SetPage(1);
  set.RowOf("guide")->click();
  set.BackButton()->click();
  EXPECT_EQ(DiskFlags(), gfWelcomeDone | gfGateDeclined);
}

TEST_F(Tours, DecliningTheGateStartsTheBattleAndStopsAsking) {
  Open();
  ASSERT_TRUE(WaitShowing("welcome/hello"));
  CloseAndConfirm();
  StartSingleBattle();
  // Held back: the question instead of the battle.
  ASSERT_EQ(Showing(), "ask/gate");
  EXPECT_EQ(W->UIMode(), 0);
  G().SkipClick();
  ASSERT_TRUE(PumpUntil([&] { return W->UIMode() == 1; }));
  EXPECT_TRUE(W->Battle().FRecordResult);
  EXPECT_EQ(W->Battle().FAILevel, 1);
  EXPECT_EQ(DiskFlags(), gfWelcomeDone | gfGateDeclined);
  // The next start is not held back.
  W->Msg()->CloseOverlay();
  W->ShowMenu();
  StartSingleBattle();
  EXPECT_EQ(W->UIMode(), 1);
  EXPECT_FALSE(G().Active());
}

TEST_F(Tours, ClosingTheGateStartsTheBattleButAsksAgainNextTime) {
  Open();
  ASSERT_TRUE(WaitShowing("welcome/hello"));
  CloseAndConfirm();
  StartSingleBattle();
  ASSERT_EQ(Showing(), "ask/gate");
  CloseAndConfirm();
  ASSERT_TRUE(PumpUntil([&] { return W->UIMode() == 1; }));
  EXPECT_FALSE(G().Active());  // the held-back start passes the gate once
  EXPECT_EQ(Captain().PrefGuide, gfWelcomeDone);
  W->Msg()->CloseOverlay();
  W->ShowMenu();
  StartSingleBattle();
  EXPECT_EQ(Showing(), "ask/gate");
  // Accepted, the training replaces the held-back battle.
  const int battles = Count("Bitva: ");
  G().NextClick();
  Pump();
  EXPECT_FALSE(PumpUntil([&] { return Count("Bitva: ") > battles; }, 400));
}

TEST_F(Tours, TheGateGuardsCampaignMapsButNotComputerAgainstComputer) {
  Open();
  ASSERT_TRUE(WaitShowing("welcome/hello"));
  CloseAndConfirm();
  W->LoadCampaigns();
  W->StartCampaignMap(0, 0);
  EXPECT_EQ(Showing(), "ask/gate");
  EXPECT_EQ(W->Battle().FCampIdx, -1);
  G().SkipClick();
  ASSERT_TRUE(PumpUntil([&] { return W->Battle().FCampIdx == 0; }));
  Captain().PrefGuide = 0;
  W->Msg()->CloseOverlay();
  W->ShowMenu();
  W->OnAIPicked(9);
  EXPECT_FALSE(G().Active());
}

}  // namespace
}  // namespace kel

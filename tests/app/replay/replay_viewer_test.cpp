// The replay viewer on the battle screen: the board follows the record half-turn by
// half-turn (edge cases of a record as the screen shows them), the bar, the player's own
// battle waiting untouched, bad files, and a won battle watched again from the result screen.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <fstream>
#include <functional>

#include "app/battle_screen/battle_bars.h"
#include "app/board/board_view.h"
#include "app/replay/replay_list.h"
#include "app/replay/replay_texts.h"
#include "app/replay/replay_viewer.h"
#include "app/screens/menu_frame.h"
#include "app/screens/result_frame.h"
#include "app/shell/log_page.h"
#include "app_fixture.h"
#include "records/state_hash.h"
#include "rules/actions.h"
#include "rules/missions.h"

namespace kel {
namespace {

using testing::Pump;
using testing::PumpUntil;

TGameAction Wait(const TSimState& AState, int AUnit) {
  TGameAction a;
  a.Kind = akWait;
  a.UnitIndex = AUnit;
  a.MoveTo = AState.Units[static_cast<size_t>(AUnit)].Pos;
  a.NewFacing = AState.Units[static_cast<size_t>(AUnit)].Facing;
  return a;
}

TGameAction Turn(const TSimState& AState, int AUnit, Byte AFacing) {
  TGameAction a = Wait(AState, AUnit);
  a.Kind = akRotate;
  a.NewFacing = AFacing;
  a.Cost = 1;
  return a;
}

// The Royal frigate waits and the sloop turns; the Pirate frigate waits in reply; the
// Pirate sloop is sunk from the start.
TReplay SmallRecord() {
  TMissionDef m;
  m.Placements = {{0, 1, {3, 3}}, {1, 1, {5, 3}}, {0, 2, {10, 10}}, {1, 2, {12, 10}}};
  TSimState st = CreateBattleState(m);
  st.ActivePlayer = 1;
  st.Units[3].Alive = false;
  TReplay r;
  r.Royal = "Jana";
  r.Pirate = "Brouk (AI)";
  r.Title = "VÍTĚZSTVÍ";
  r.Desc = "Nepřítel potopen.";
  r.MissionName = "Malá zátoka";
  for (const TGameAction& a : {Wait(st, 0), Turn(st, 1, 3)}) {
    r.AddAction(st, a);
    st = ApplyAction(st, a);
  }
  st.EndTurn();
  const TGameAction a = Wait(st, 2);
  r.AddAction(st, a);
  st = ApplyAction(st, a);
  r.FinalHash = StateHash(st);
  return r;
}

class ReplayViewerTest : public testing::TWindowTest {
 protected:
  void SetUp() override {
    testing::TWindowTest::SetUp();
    SetReplayDir(Docs + "/replays");
  }
  void TearDown() override {
    testing::TWindowTest::TearDown();
    SetReplayDir("");
  }
  TReplayViewer& V() { return *W->Viewer(); }
  // Actions shown at once for the rest of the film.
  void Instant() {
    W->Battle().FSpeedOpp = 0;
    W->Battle().FAnimShotOn = false;
  }
  // What each tick showed until the end card: "frame" (a half-turn started), an action's
  // caption words after "Jana: " or "Brouk (AI): ", "end". AOnTick runs before each tick.
  std::vector<std::string> Drive(const std::function<void(int)>& AOnTick = {}) {
    std::vector<std::string> seen;
    for (int i = 0; i < 100 && !V().Watch().Ended(); ++i) {
      if (AOnTick) AOnTick(i);
      const QString before = V().Caption();
      const int frame = V().Watch().Frame();
      V().Tick();
      const std::string c = V().Caption().toStdString();
      if (V().Watch().Frame() != frame)
        seen.push_back("frame");
      else if (V().Watch().Ended())
        seen.push_back("end");
      else if (V().Caption() != before)
        seen.push_back(c.substr(c.find(": ") + 2));
    }
    return seen;
  }
};

TEST(ReplayStartRefusal, BusyWindowsSayWhy) {
  const std::pair<TViewerBusy, std::string> cases[] = {
      {{}, ""},
      {{.Watching = true}, "Záznam se už přehrává."},
      {{.Animating = true}, "Počkej na dokončení tahu."},
      {{.Thinking = true}, "Počkej na dokončení tahu."},
      {{.NetGame = true}, "Během síťové hry nejde záznam přehrát."},
      {{.NetWaiting = true}, "Během síťové hry nejde záznam přehrát."},
      {{.AIvsAI = true}, "Počkej na dokončení tahu."},
  };
  for (const auto& [busy, text] : cases) EXPECT_EQ(ReplayStartRefusal(busy), text);
}

TEST_F(ReplayViewerTest, TheBoardFollowsTheRecord) {
  const std::vector<std::string> plain = {"Fregata drží pozici", "Šalupa mění kurz", "frame",
                                          "Fregata drží pozici", "end"};
  struct Case {
    const char* Name;
    std::function<void(TReplay&)> Edit;
    std::function<void(TReplayViewer&, int)> OnTick;
    std::vector<std::string> Seen;
    std::string Halt;
  };
  const Case cases[] = {
      {"untouched", [](TReplay&) {}, {}, plain, ""},
      {"empty first half-turn: the next one at the first tick",
       [](TReplay& r) {
         r.Frames.insert(r.Frames.begin(), TReplayFrame{r.Frames[0].St, {}});
       },
       {},
       {"frame", "Fregata drží pozici", "Šalupa mění kurz", "frame", "Fregata drží pozici", "end"},
       ""},
      {"ship index outside the fleet: passed without a caption",
       [](TReplay& r) {
         TReplayAct a = r.Frames[0].Acts[1];
         a.A.UnitIndex = 99;
         r.Frames[0].Acts.insert(r.Frames[0].Acts.begin() + 1, a);
       },
       {},
       plain,
       ""},
      {"sunk ship: passed without a caption",
       [](TReplay& r) {
         TReplayAct a = r.Frames[1].Acts[0];
         a.A.UnitIndex = 3;
         r.Frames[1].Acts.insert(r.Frames[1].Acts.begin(), a);
       },
       {},
       plain,
       ""},
      {"skip after the first action: the rest of the half-turn is not shown",
       [](TReplay&) {},
       [](TReplayViewer& AViewer, int ATick) {
         if (ATick == 1) AViewer.BarClick(rbNext);
       },
       {"Fregata drží pozici", "frame", "Fregata drží pozici", "end"},
       ""},
      {"an illegal action: the film stops before it and says where",
       [](TReplay& r) {
         TReplayAct again = r.Frames[0].Acts[0];
         again.Hash = 0;
         r.Frames[0].Acts.push_back(again);
       },
       {},
       {"Fregata drží pozici", "Šalupa mění kurz", "end"},
       "Záznam se zastavil v půltahu 1, akci 3: loď už jednala"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TReplay r = SmallRecord();
    c.Edit(r);
    ASSERT_TRUE(W->OpenReplay(r));
    Instant();
    // The board shows the first half-turn as recorded.
    EXPECT_EQ(W->Battle().FState, r.Frames[0].St);
    std::vector<std::string> seen = Drive([&](int i) {
      if (c.OnTick) c.OnTick(V(), i);
      // A half-turn starts from its own recorded state, whatever was played before it.
      if (V().Watch().Act() == 0)
        EXPECT_EQ(W->Battle().FState, r.Frames[static_cast<size_t>(V().Watch().Frame())].St);
    });
    EXPECT_EQ(seen, c.Seen);
    EXPECT_EQ(V().Watch().Halt(), c.Halt);
    if (c.Halt.empty()) {
      EXPECT_EQ(StateHash(W->Battle().FState), r.FinalHash);
    } else {
      // The refused action was never applied: the board is as after the two before it.
      EXPECT_EQ(W->Battle().FState.Units[0], r.Frames[1].St.Units[0]);
      EXPECT_NE(V().Caption().toStdString().find(c.Halt), std::string::npos);
      EXPECT_NE(W->Msg()->BodyText().toStdString().find(c.Halt), std::string::npos);
    }
    // The end card: restart, close, or leave.
    EXPECT_TRUE(W->Msg()->IsQuestion());
    EXPECT_EQ(W->Msg()->TitleText(), QStringLiteral("🏁 VÍTĚZSTVÍ"));
    EXPECT_EQ(V().PauseLabel(), QStringLiteral("↺"));
    V().Stop(true);
    EXPECT_FALSE(W->ReplayWatching());
    // The menu's idle battle does not turn into one to continue.
    EXPECT_FALSE(W->Battle().FBattleSuspended);
  }
}

TEST_F(ReplayViewerTest, EndCardRestartsAndTheBarSteers) {
  const TReplay r = SmallRecord();
  ASSERT_TRUE(W->OpenReplay(r));
  Instant();
  EXPECT_EQ(V().PauseLabel(), QStringLiteral("⏸"));
  // The battle's own buttons step aside for the bar.
  EXPECT_TRUE(V().Bar()->isVisible());
  EXPECT_TRUE(W->BottomBar()->isHidden());
  V().BarClick(rbPause);
  EXPECT_EQ(V().PauseLabel(), QStringLiteral("▶"));
  V().Tick();  // paused: nothing moves
  EXPECT_EQ(V().Watch().Act(), 0);
  V().BarClick(rbPause);
  // Speed cycles ∞ → ½× → 1× → 2× → ∞.
  std::vector<QString> speeds;
  for (int i = 0; i < 4; ++i) {
    V().BarClick(rbSpeed);
    speeds.push_back(V().SpeedLabel());
  }
  EXPECT_EQ(speeds, (std::vector<QString>{"½×", "1×", "2×", "∞"}));
  while (!V().Watch().Ended()) V().Tick();
  W->Msg()->PressYes();  // "↺ Znovu"
  Pump();
  EXPECT_FALSE(V().Watch().Ended());
  EXPECT_EQ(W->Battle().FState, r.Frames[0].St);
  // The cinema hides the bars and shows the caption over the board; a click leaves it.
  V().BarClick(rbKino);
  EXPECT_TRUE(V().Kino());
  EXPECT_FALSE(V().Bar()->isVisible());
  EXPECT_FALSE(W->TopBar()->isVisible());
  EXPECT_TRUE(V().CaptionBox()->isVisible());
  EXPECT_EQ(V().CaptionBox()->text(), V().Caption());
  QWidget* board = W->Board();
  const QPointF at(50, 50);
  QMouseEvent press(QEvent::MouseButtonPress, at, board->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, board->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(board, &press);
  QApplication::sendEvent(board, &release);
  EXPECT_FALSE(V().Kino());
  EXPECT_TRUE(V().Bar()->isVisible());
  EXPECT_TRUE(W->TopBar()->isVisible());
  // Escape leaves the viewer for the menu.
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(W.get(), &esc);
  EXPECT_FALSE(W->ReplayWatching());
  EXPECT_EQ(W->CurrentPage(), pgMenu);
  EXPECT_FALSE(W->BottomBar()->isHidden());
}

TEST_F(ReplayViewerTest, LeavingTheBoardStopsTheFilmAndLeadsBackToTheMenu) {
  // Settings from the help, and the log from the top bar.
  ASSERT_TRUE(W->OpenReplay(SmallRecord()));
  W->ShowSettings();
  V().Tick();
  EXPECT_FALSE(W->ReplayWatching());
  W->SettingsBack();
  EXPECT_EQ(W->CurrentPage(), pgMenu);

  ASSERT_TRUE(W->OpenReplay(SmallRecord()));
  W->LogTopClick();
  V().Tick();
  EXPECT_FALSE(W->ReplayWatching());
  EXPECT_EQ(W->CurrentPage(), pgLog);
  EXPECT_FALSE(W->LogPage()->BackToBattleVisible());
  EXPECT_EQ(W->UIMode(), 0);
}

TEST_F(ReplayViewerTest, ThePlayersBattleWaitsUntouched) {
  // A rated battle against level 2 with the captain's slow settings, left in the menu or
  // still on the board (the log page is open over it).
  for (const bool suspended : {true, false}) {
    SCOPED_TRACE(suspended ? "suspended" : "on the board");
    W->Battle().FCurrentMissionId = 1;
    W->OnAIPicked(2);
    TBattleScreenState& b = W->Battle();
    b.FSpeedOpp = 0;
    b.FFollowAI = false;
    if (suspended) {
      b.FBattleSuspended = true;
      W->ShowMenu();
    } else {
      W->ShowLogPage();
    }
    const TSimState before = b.FState;
    const TSimState sessionBefore = W->Session().State();
    const TBoardCamera& cam = W->Board()->Camera();
    const float scale = cam.Scale(), panX = cam.PanX(), panY = cam.PanY();
    const int recorded = W->Session().Replay().ActionCount();

    ASSERT_TRUE(W->OpenReplay(SmallRecord()));
    // Watched at normal speed, following the ships.
    EXPECT_EQ(b.FSpeedOpp, 2);
    EXPECT_TRUE(b.FFollowAI);
    EXPECT_TRUE(b.FGameOver);
    EXPECT_EQ(W->CurrentPage(), pgGame);
    V().BarClick(rbSpeed);
    while (!V().Watch().Ended()) {
      V().Tick();
      PumpUntil([&] { return !b.FAnimating; });
    }
    V().BarClick(rbStop);

    EXPECT_EQ(W->CurrentPage(), pgMenu);
    EXPECT_EQ(b.FSpeedOpp, 0);
    EXPECT_FALSE(b.FFollowAI);
    // Either way the battle waits for "Pokračovat".
    EXPECT_TRUE(b.FBattleSuspended);
    EXPECT_FALSE(b.FGameOver);
    EXPECT_EQ(b.FState, before);
    EXPECT_EQ(W->Session().State(), sessionBefore);
    EXPECT_EQ(W->Session().Replay().ActionCount(), recorded);
    EXPECT_TRUE(W->Session().Counts());
    // The board looks where it looked before the film.
    EXPECT_EQ(cam.Scale(), scale);
    EXPECT_EQ(cam.PanX(), panX);
    EXPECT_EQ(cam.PanY(), panY);
    W->ResumeBattle();
    EXPECT_EQ(W->CurrentPage(), pgGame);
    EXPECT_FALSE(b.FGameOver);
    b.FBattleSuspended = false;
  }
}

TEST_F(ReplayViewerTest, AFileThatCannotBeReadChangesNothing) {
  const std::string garbage = Docs + "/bitva_zlomena.json";
  std::ofstream(garbage) << "{\"v\":";
  const std::string noFrames = Docs + "/bitva_prazdna.json";
  TReplay empty = SmallRecord();
  empty.Frames.clear();
  ASSERT_TRUE(empty.SaveToFile(noFrames));
  for (const std::string& path : {Docs + "/neni.json", garbage, noFrames, Docs}) {
    SCOPED_TRACE(path);
    W->ShowMenu();
    const TSimState before = W->Battle().FState;
    EXPECT_FALSE(W->OpenReplayFile(path));
    EXPECT_FALSE(W->ReplayWatching());
    EXPECT_EQ(W->CurrentPage(), pgMenu);
    EXPECT_EQ(W->Battle().FState, before);
    EXPECT_TRUE(W->Msg()->BodyText().startsWith(QStringLiteral("Záznam nejde načíst.")));
    W->Msg()->CloseOverlay();
  }
}

TEST_F(ReplayViewerTest, ShareNamesTheFile) {
  TReplay r = SmallRecord();
  const std::string file = ReplayDir() + "/bitva_20260301_140509.json";
  ASSERT_TRUE(r.SaveToFile(file));
  ASSERT_TRUE(W->OpenReplayFile(file));
  V().BarClick(rbShare);
  EXPECT_EQ(W->Msg()->BodyText().toStdString(), ReplayShareText(file));
  V().Stop(true);
  // A replay handed over by code has no file to share.
  ASSERT_TRUE(W->OpenReplay(SmallRecord()));
  V().BarClick(rbShare);
  EXPECT_EQ(W->Msg()->BodyText(), QStringLiteral("Tento záznam není uložen v souboru."));
}

TEST_F(ReplayViewerTest, TheLogPagesPlayButtonTakesTheNewestReplay) {
  W->OnMenuTile(13);
  W->LogPage()->OnLastReplay();
  EXPECT_FALSE(W->ReplayWatching());
  EXPECT_EQ(W->Msg()->BodyText(), QString::fromUtf8(kNoReplaysText));
  TReplay r = SmallRecord();
  const std::string older = ReplayDir() + "/bitva_20260301_140509.json";
  const std::string newer = ReplayDir() + "/bitva_20260302_101010.json";
  ASSERT_TRUE(r.SaveToFile(older));
  ASSERT_TRUE(r.SaveToFile(newer));
  W->LogPage()->OnLastReplay();
  ASSERT_TRUE(W->ReplayWatching());
  EXPECT_EQ(V().Watch().Replay().FileName, newer);
}

// A battle is won, its replay opened from the result screen and played to the end card at
// the battle's own speed, ending in the battle's final state.
TEST_F(ReplayViewerTest, AWonBattleWatchedFromTheResultScreen) {
  const THexCoord ship{10, 10};
  const THexCoord beam = ship.StepInDir(1).StepInDir(1);
  TBattleScreenState& b = W->Battle();
  b.FCustomActive = true;
  b.FCustomMission.Placements = {TUnitPlacement::Create(0, 1, ship),
                                 TUnitPlacement::Create(1, 2, beam)};
  b.FCustomFacings = {0, 3};
  b.FCurrentMissionId = 0;
  W->OnAIPicked(2);
  testing::InstantActions(b);
  b.FState.Units[1].HP = 1;
  TGameAction fire;
  fire.Kind = akAttack;
  fire.UnitIndex = 0;
  fire.MoveTo = ship;
  fire.AttackTarget = beam;
  fire.HasAttack = true;
  W->DoPlayerAction(fire);
  Pump();
  ASSERT_EQ(W->CurrentPage(), pgResult);
  ASSERT_TRUE(W->Result()->HasReplay());
  const std::int64_t battleHash = StateHash(b.FState);

  W->Result()->OnReplay();
  ASSERT_TRUE(W->ReplayWatching());
  EXPECT_EQ(W->CurrentPage(), pgGame);
  ASSERT_TRUE(PumpUntil([&] { return V().Watch().Ended(); }, 10000));
  EXPECT_EQ(V().Watch().Halt(), "");
  EXPECT_TRUE(V().Watch().FinalMatches());
  EXPECT_EQ(StateHash(b.FState), battleHash);
  EXPECT_EQ(V().Watch().Replay().FinalHash, battleHash);
  EXPECT_TRUE(W->Msg()->IsQuestion());
  EXPECT_EQ(W->Msg()->TitleText(), QStringLiteral("🏁 🏆 VÍTĚZSTVÍ!"));
  W->Msg()->PressAlt();  // "✕ Konec"
  Pump();
  EXPECT_FALSE(W->ReplayWatching());
  EXPECT_EQ(W->CurrentPage(), pgMenu);
}

}  // namespace
}  // namespace kel

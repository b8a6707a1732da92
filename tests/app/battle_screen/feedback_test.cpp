// Seeing what happened and playing with mouse and keys on a desktop: hits and sinkings on
// the board and in the log, the opponent's turn summed up, the hover card with its
// expected damage, the selection ring that stands apart from any captain colour, and the
// battle keys.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "app/battle_screen/battle_feedback.h"
#include "app/battle_screen/battle_keys.h"
#include "app/battle_screen/planning.h"
#include "app/board/board_painter.h"
#include "app/board/board_view.h"
#include "app/shell/main_window.h"
#include "app/shell/sound.h"
#include "app_fixture.h"
#include "records/ship_look.h"
#include "rules/format.h"
#include "rules/missions.h"

namespace kel {
namespace {

using testing::Pump;

const THexCoord kShip{10, 10};
THexCoord Beam() {
  return kShip.StepInDir(1).StepInDir(1);
}

// Our frigate at kShip heading east, a pirate sloop in its broadside and a galleon far off.
TSimState Duel() {
  TMissionDef m;
  m.Placements = {TUnitPlacement::Create(0, 1, kShip), TUnitPlacement::Create(1, 2, Beam()),
                  TUnitPlacement::Create(2, 2, {2, 2})};
  TSimState st = CreateBattleState(m);
  st.ActivePlayer = 1;
  st.TurnNumber = 1;
  for (TUnit& u : st.Units) u.Facing = u.Owner == 1 ? 0 : 3;
  return st;
}

TEST(BattleFeedback, HitsSinkingsAndTheTurnSummedUp) {
  const TSimState before = Duel();
  TSimState after = before;
  after.Units[0].HP -= 4;        // our frigate hit
  after.Units[1].Alive = false;  // the sloop sank
  after.Units[2].Pos = {3, 2};   // the galleon sailed
  const auto hits = ActionHits(before, after);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].Unit, 0);
  EXPECT_EQ(hits[0].Damage, 4);
  EXPECT_FALSE(hits[0].Sunk);
  EXPECT_EQ(hits[1].Unit, 1);
  EXPECT_EQ(hits[1].Damage, before.Units[1].HP);
  EXPECT_TRUE(hits[1].Sunk);
  EXPECT_EQ(SinkingLine(after.Units[1]),
            Fmt("☠ Šalupa (Piráti) potopena na [%d,%d]", Beam().Q, Beam().R));
  EXPECT_TRUE(ActionHits(before, before).empty());

  // The pirates' turn: a salvo that hit the frigate, a sailing galleon, a keg that missed.
  struct TCase {
    const char* What;
    std::vector<std::pair<TGameAction, TSimState>> Acts;
    std::string Text;
  };
  TGameAction shot;
  shot.Kind = akAttack;
  shot.UnitIndex = 1;
  shot.MoveTo = Beam();
  shot.HasAttack = true;
  TGameAction sail;
  sail.Kind = akMove;
  sail.UnitIndex = 2;
  sail.MoveTo = {3, 2};
  TSimState hurt = before;
  hurt.Units[0].HP -= 4;
  TSimState sailed = hurt;
  sailed.Units[2].Pos = {3, 2};
  TSimState sunk = before;
  sunk.Units[0].Alive = false;
  const int maxHp = before.Units[0].MaxHP;
  const TCase cases[] = {
      {"nothing", {}, "Tah soupeře: bez salvy."},
      {"a hit and a sail",
       {{shot, hurt}, {sail, sailed}},
       Fmt("Tah soupeře: 1 salva, poškození 4. Zasaženo: Fregata %d/%d HP. 1 loď plula.", maxHp - 4,
           maxHp)},
      {"two salvos, one sinks",
       {{shot, hurt}, {shot, sunk}},
       Fmt("Tah soupeře: 2 salvy, poškození %d. Zasaženo: Fregata potopena.", maxHp)},
  };
  for (const TCase& c : cases) {
    TTurnTally t;
    TSimState st = before;
    for (const auto& [a, next] : c.Acts) {
      TallyAction(t, st, a, next);
      st = next;
    }
    EXPECT_EQ(TurnSummaryText(t, st), c.Text) << c.What;
  }
}

TEST(BattleKeys, EveryKeyAndItsCommand) {
  const std::pair<int, TBattleKey> cases[] = {
      {Qt::Key_Return, bkEndTurn}, {Qt::Key_Enter, bkEndTurn}, {Qt::Key_N, bkNextShip},
      {Qt::Key_Tab, bkNextShip},   {Qt::Key_Space, bkConfirm}, {Qt::Key_Q, bkTurnLeft},
      {Qt::Key_E, bkTurnRight},    {Qt::Key_F, bkFleet},       {Qt::Key_Plus, bkZoomIn},
      {Qt::Key_Equal, bkZoomIn},   {Qt::Key_Minus, bkZoomOut}, {Qt::Key_Left, bkPanLeft},
      {Qt::Key_Right, bkPanRight}, {Qt::Key_Up, bkPanUp},      {Qt::Key_Down, bkPanDown},
      {Qt::Key_Escape, bkNone},    {Qt::Key_A, bkNone},
  };
  for (const auto& [key, cmd] : cases) {
    EXPECT_EQ(BattleKeyFor(key, false), cmd) << key;
    EXPECT_EQ(BattleKeyFor(key, true), bkNone) << key;  // Ctrl+N and the like are not ours
  }
  EXPECT_FALSE(BattleKeyHelp().empty());
}

TEST(BattleFeedback, TheSelectionRingStandsApartFromEveryCaptainColour) {
  const TColor canMove = BuiltInShipLook().CanMove;
  auto apart = [](TColor a, TColor b) {
    int d = 0;
    for (int s : {0, 8, 16})
      d += std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF));
    return d > 150;
  };
  for (TColor captain : CaptainColors) {
    const TColor sel = TBoardPainter::SelectionRingColor(captain, canMove);
    EXPECT_TRUE(apart(sel, captain)) << std::hex << captain;
    EXPECT_TRUE(apart(sel, canMove)) << std::hex << captain;
  }
  EXPECT_EQ(TBoardPainter::SelectionRingColor(0xFFFFFFFF, canMove), 0xFFFBBE24u);
}

class Feedback : public testing::TWindowTest {
 protected:
  void Start() {
    TBattleScreenState& b = W->Battle();
    b.FCustomActive = true;
    TMissionDef m;
    const TSimState st = Duel();
    for (const TUnit& u : st.Units)
      m.Placements.push_back(TUnitPlacement::Create(u.TypeId, u.Owner, u.Pos));
    b.FCustomMission = m;
    b.FCustomFacings = {0, 3, 3};
    W->OnAIPicked(2);
    W->Msg()->CloseOverlay();
    testing::InstantActions(b);
  }
  bool Logged(const std::string& AText) const {
    for (const std::string& l : W->Log().Lines())
      if (l.find(AText) != std::string::npos) return true;
    return false;
  }
  QImage Paint() {
    QImage img(800, 500, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    W->Board()->RenderBoard(p, img.size());
    return img;
  }
};

TEST_F(Feedback, ASinkingIsLoggedLabelledAndReported) {
  Start();
  TBattleScreenState& b = W->Battle();
  b.FState.Units[1].HP = 1;
  EXPECT_TRUE(W->Sound().Muted()) << "tests run silent";
  W->Sound().ClearAsked();
  W->BoardClick(kShip, Qt::LeftButton);
  W->BoardClick(Beam(), Qt::LeftButton);  // locks
  W->BoardClick(Beam(), Qt::LeftButton);  // fires
  Pump();
  ASSERT_FALSE(b.FState.Units[1].Alive);
  EXPECT_TRUE(Logged(Fmt("☠ Šalupa (Piráti) potopena na [%d,%d]", Beam().Q, Beam().R)));
  std::vector<std::string> floats;
  for (const TBoardFloat& f : b.FFloats) floats.push_back(f.Text);
  EXPECT_EQ(floats, (std::vector<std::string>{"−1", "☠ potopena"}));
  EXPECT_NE(W->Report().find("Zásah: Šalupa potopena"), std::string::npos) << W->Report();
  // And heard: the broadside as it is shown, then the hit and the sinking as it lands.
  const std::deque<TSoundCue> heard = W->Sound().Asked();
  EXPECT_EQ(std::vector<TSoundCue>(heard.begin(), heard.end()),
            (std::vector<TSoundCue>{scBroadside, scHit, scSink}));
  Paint();
  // The labels rise and are gone after their time.
  EXPECT_TRUE(testing::PumpUntil([&] { return b.FFloats.empty(); }));
}

TEST_F(Feedback, HoverShowsTheShipAndTheExpectedDamageBeforeAnyClick) {
  Start();
  TBattleScreenState& b = W->Battle();
  THoverCard c = HoverCardFor(b, {0, 0});
  EXPECT_FALSE(c.Show);
  W->BoardHover(Beam());
  EXPECT_EQ(b.FHoverHex, Beam());
  c = HoverCardFor(b, Beam());
  ASSERT_TRUE(c.Show);
  EXPECT_NE(c.Title.find("Šalupa"), std::string::npos) << c.Title;
  EXPECT_NE(c.Body.find("AP "), std::string::npos) << c.Body;
  EXPECT_EQ(c.Damage, -1);  // nothing selected: no salvo to preview

  W->BoardClick(kShip, Qt::LeftButton);
  c = HoverCardFor(b, Beam());
  const TTargetLock lock = LockTarget(b, 1);
  ASSERT_GT(lock.Damage, 0);
  EXPECT_EQ(c.Damage, lock.Damage);
  EXPECT_NE(c.Body.find(Fmt("očekávané poškození %d", lock.Damage)), std::string::npos) << c.Body;
  EXPECT_EQ(b.FLockedTargetIdx, -1);  // the preview locked nothing
  Paint();

  W->BoardHover({-1, -1});
  EXPECT_FALSE(b.FHoverHex.OnBoard());
}

TEST_F(Feedback, KeysPlayTheTurn) {
  Start();
  TBattleScreenState& b = W->Battle();
  W->ShowBoardPage();
  ASSERT_TRUE(W->BattleKey(Qt::Key_N, false));
  ASSERT_EQ(b.FSelected, 0);
  const Byte facing = b.FState.Units[0].Facing;
  W->BattleKey(Qt::Key_E, false);  // turns in place at once
  Pump();
  EXPECT_EQ(b.FState.Units[0].Facing, (facing + 1) % 6);
  // A planned route sails with Space.
  W->BoardClick(kShip, Qt::LeftButton);
  const THexCoord to = b.FState.Units[0].Pos.StepInDir(b.FState.Units[0].Facing);
  W->BoardClick(to, Qt::LeftButton);
  ASSERT_FALSE(b.FPlannedPath.empty());
  W->BattleKey(Qt::Key_Space, false);
  Pump();
  EXPECT_EQ(b.FState.Units[0].Pos, to);
  // Zoom and pan move the camera.
  const float scale = W->Board()->Camera().Scale();
  W->BattleKey(Qt::Key_Plus, false);
  EXPECT_GT(W->Board()->Camera().Scale(), scale);
  // Enter ends the turn as the button does: the computer plays and its turn is summed up.
  const int turn = b.FState.TurnNumber;
  W->BattleKey(Qt::Key_Return, false);
  if (W->Msg()->IsQuestion()) W->Msg()->PressYes();
  ASSERT_TRUE(testing::PumpUntil(
      [&] {
        return b.FState.TurnNumber > turn && b.FState.ActivePlayer == 1 && !b.FAIThinking &&
               !b.FAnimating;
      },
      20000));
  EXPECT_EQ(W->Report().rfind("Tah soupeře: ", 0), 0u) << W->Report();
}

}  // namespace
}  // namespace kel

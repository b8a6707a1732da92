// The battle played with clicks on the board: select, plan, sail, lock and fire, and the
// actions the window refuses. Offscreen, without animation.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMouseEvent>
#include <functional>

#include "app/battle_screen/planning.h"
#include "app/board/board_view.h"
#include "app/shell/main_window.h"
#include "app_fixture.h"
#include "rules/catalog.h"
#include "rules/format.h"
#include "rules/missions.h"

namespace kel {
namespace {

using testing::Pump;

const THexCoord kShip{10, 10};

class BattleInput : public testing::TAppTest {
 protected:
  void SetUp() override {
    TAppTest::SetUp();
    W = std::make_unique<TFormMain>();
    W->resize(800, 600);
    W->show();
    Pump();
    testing::InstantActions(W->Battle());
  }
  void TearDown() override {
    W.reset();
    TAppTest::TearDown();
  }
  // A frigate of ours at kShip heading east against the given pirates.
  void Start(std::initializer_list<TUnitPlacement> APirates) {
    TMissionDef m;
    m.Placements = {TUnitPlacement::Create(0, 1, kShip)};
    m.Placements.insert(m.Placements.end(), APirates.begin(), APirates.end());
    TBattleScreenState& b = W->Battle();
    b.FState = CreateBattleState(m);
    b.FState.ActivePlayer = 1;
    for (TUnit& u : b.FState.Units) u.Facing = u.Owner == 1 ? 0 : 3;
    b.ClearSelection();
  }
  // A click as the board reports it.
  void Click(const THexCoord& AHex, Qt::MouseButton AButton = Qt::LeftButton) {
    W->Board()->OnHexClick(AHex, AButton);
    Pump(1);
  }
  std::string Status() const { return W->Status().toStdString(); }
  std::string LastLog() const {
    return W->Log().Lines().empty() ? std::string() : W->Log().Lines().back();
  }
  const TUnit& Unit(int AIndex) const {
    return W->Battle().FState.Units[static_cast<size_t>(AIndex)];
  }

  std::unique_ptr<TFormMain> W;
};

bool Has(const std::string& AText, const std::string& APart) {
  return AText.find(APart) != std::string::npos;
}

TEST_F(BattleInput, SelectPlanAndSail) {
  Start({TUnitPlacement::Create(0, 2, {2, 2})});
  TBattleScreenState& b = W->Battle();
  const int ap = Unit(0).Move;
  Click(kShip);
  ASSERT_EQ(b.FSelected, 0);
  EXPECT_TRUE(Has(Status(), " — Vybrána loď k manévru")) << Status();
  EXPECT_EQ(W->Report(), "Vybrána: Fregata · " + std::to_string(ap) + " AP");

  // Three hexes east: planned, not sailed.
  const THexCoord to{13, 10};
  Click(to);
  ASSERT_EQ(b.FPlannedPath.size(), 4u);
  EXPECT_EQ(Unit(0).Pos, kShip);
  EXPECT_EQ(W->Report(), "Plavba sem: 3 AP, zbude " + std::to_string(ap - 3));
  EXPECT_TRUE(Has(Status(), "klikni znovu pro plavbu")) << Status();

  // The second click sails.
  Click(to);
  EXPECT_EQ(Unit(0).Pos, to);
  EXPECT_EQ(Unit(0).Move, ap - 3);
  EXPECT_TRUE(Has(LastLog(), "Tah 1 [Hráč]: Fregata pluje na [13,10] (kurz → V (Východní))"))
      << LastLog();
  EXPECT_EQ(W->Report(), Fmt("Plavba na [13,10] · 3 AP, zbývá %d", ap - 3));
  EXPECT_EQ(b.FSelected, 0);  // AP left: still selected, with a fresh reach
  EXPECT_TRUE(b.FPlannedPath.empty());
  EXPECT_EQ(W->Replay().ActionCount(), 1);

  // Rock and out of reach: refused with the reason, nothing moves.
  b.FState.Terrain[static_cast<size_t>(HexIndex({14, 10}))] = 3;
  Click({14, 10});
  EXPECT_EQ(W->Report(), "Útes je neprůjezdný");
  Click({13, 2});
  EXPECT_EQ(W->Report(), Fmt("Mimo dojezd (loď má %d AP)", ap - 3));
  EXPECT_EQ(Unit(0).Pos, to);
  // The right button drops the selection.
  Click(to, Qt::RightButton);
  EXPECT_EQ(b.FSelected, -1);
}

// Dragging the route's end with the mouse: rock, an enemy ship and a hex beyond the AP are
// refused and leave the route as it was; open sea in reach re-plans it.
TEST_F(BattleInput, ADraggedWaypointMovesOnlyWhereTheShipCanSail) {
  const THexCoord enemy{12, 12}, rock{13, 11}, far{18, 10}, open{12, 11};
  Start({TUnitPlacement::Create(0, 2, enemy)});
  TBattleScreenState& b = W->Battle();
  b.FState.Terrain[static_cast<size_t>(HexIndex(rock))] = 3;
  W->ShowBoardPage();
  Pump();
  Click(kShip);
  const THexCoord to{13, 10};
  Click(to);
  const std::vector<THexCoord> planned = b.FPlannedPath;
  ASSERT_EQ(planned.size(), 4u);

  QWidget* v = W->Board();
  auto at = [&](const THexCoord& AHex) {
    const TPt p = W->Board()->Camera().HexToScreen(AHex);
    return QPointF(p.X, p.Y);
  };
  auto drag = [&](const THexCoord& AFrom, const THexCoord& ATo) {
    const QPointF p0 = at(AFrom), p1 = at(ATo);
    QMouseEvent press(QEvent::MouseButtonPress, p0, v->mapToGlobal(p0), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent move(QEvent::MouseMove, p1, v->mapToGlobal(p1), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, p1, v->mapToGlobal(p1), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(v, &press);
    QApplication::sendEvent(v, &move);
    QApplication::sendEvent(v, &release);
    Pump(1);
  };
  const THexCoord refused[] = {rock, enemy, far};
  for (const THexCoord& h : refused) {
    SCOPED_TRACE(Fmt("[%d,%d]", h.Q, h.R));
    drag(to, h);
    EXPECT_EQ(b.FPlannedPath, planned);
    EXPECT_EQ(b.FSelected, 0);
    EXPECT_EQ(Unit(0).Pos, kShip);  // a drag never sails
  }
  drag(to, open);
  ASSERT_GE(b.FPlannedPath.size(), 2u);
  EXPECT_EQ(b.FPlannedPath.back(), open);
  EXPECT_TRUE(RouteIsSailable(b.FState, b.FPlannedPath, 0));
  EXPECT_TRUE(Has(Status(), "Cíl: [12,11]")) << Status();
  EXPECT_EQ(Unit(0).Pos, kShip);
  // The dragged plan sails with the second click like any other.
  Click(open);
  EXPECT_EQ(Unit(0).Pos, open);
}

TEST_F(BattleInput, ASalvoAndNoSecondSalvoFromAnotherHex) {
  const THexCoord beam = kShip.StepInDir(1).StepInDir(1);
  Start({TUnitPlacement::Create(2, 2, beam), TUnitPlacement::Create(0, 2, {2, 2})});
  TBattleScreenState& b = W->Battle();
  const int hp = Unit(1).HP;
  Click(kShip);
  Click(beam);  // the first click locks
  EXPECT_EQ(b.FLockedTargetIdx, 1);
  EXPECT_TRUE(Has(Status(), "🎯 CÍL ZAMĚŘEN: Řadová galeona")) << Status();
  EXPECT_EQ(Unit(1).HP, hp);
  Click(beam);  // the second fires
  EXPECT_LT(Unit(1).HP, hp);
  EXPECT_EQ(Unit(0).SalvosThisTurn, 1);
  EXPECT_TRUE(Has(LastLog(), "Tah 1 [Hráč]: Fregata pálí na Řadová galeona")) << LastLog();
  EXPECT_TRUE(Has(W->Report(), "Salva vypálena")) << W->Report();

  // A second salvo after sailing on is refused and changes nothing.
  const TSimState before = b.FState;
  TGameAction again;
  again.Kind = akAttack;
  again.UnitIndex = 0;
  again.MoveTo = kShip.StepInDir(0);
  again.NewFacing = 0;
  again.AttackTarget = beam;
  again.HasAttack = true;
  again.Cost = 1;
  W->DoPlayerAction(again);
  EXPECT_EQ(Status(),
            "Po salvě lze vypálit druhou salvu jen z místa — nebo ustup (pohyb ukončí tah lodi).");
  EXPECT_EQ(b.FState.Units[0].Pos, before.Units[0].Pos);
  EXPECT_EQ(b.FState.Units[1].HP, before.Units[1].HP);
}

TEST_F(BattleInput, TheRulesRefuseWhatThePlanWouldNotOffer) {
  Start({TUnitPlacement::Create(0, 2, {2, 2})});
  TBattleScreenState& b = W->Battle();
  const size_t logLines = W->Log().Lines().size();
  TGameAction jump;  // five hexes in one step, past the AP
  jump.Kind = akMove;
  jump.UnitIndex = 0;
  jump.MoveTo = {18, 10};
  jump.Cost = 1;
  W->DoPlayerAction(jump);
  EXPECT_TRUE(Has(Status(), "Tah nelze provést: ")) << Status();
  EXPECT_EQ(Unit(0).Pos, kShip);
  EXPECT_EQ(W->Log().Lines().size(), logLines);
  EXPECT_TRUE(W->Replay().ActionCount() == 0);
  // Not the local side's turn: clicks do nothing.
  b.FState.ActivePlayer = 2;
  Click(kShip);
  EXPECT_EQ(b.FSelected, -1);
}

TEST_F(BattleInput, SinkingTheLastPirateEndsTheBattleAtOnce) {
  const THexCoord beam = kShip.StepInDir(1).StepInDir(1);
  Start({TUnitPlacement::Create(1, 2, beam)});
  TBattleScreenState& b = W->Battle();
  b.FState.Units[1].HP = 1;
  Click(kShip);
  Click(beam);
  Click(beam);
  EXPECT_FALSE(Unit(1).Alive);
  EXPECT_TRUE(b.FGameOver);
  EXPECT_EQ(b.FSelected, -1);
  Click(kShip);  // the board takes no more clicks
  EXPECT_EQ(b.FSelected, -1);
}

TEST_F(BattleInput, EndOfTurnThenTheComputerPlaysItsTurnBack) {
  W->NewGame(0, 1);
  TBattleScreenState& b = W->Battle();
  ASSERT_EQ(b.FState.ActivePlayer, 1);
  const int turn = b.FState.TurnNumber;
  W->EndPlayerTurn();
  EXPECT_TRUE(b.FAIThinking);
  EXPECT_EQ(Status(), "Piráti manévrují a pálí salvy…");
  W->EndPlayerTurn();            // refused while the computer thinks
  Click(b.FState.Units[1].Pos);  // and so are clicks
  EXPECT_EQ(b.FSelected, -1);
  ASSERT_TRUE(testing::PumpUntil([&] { return !b.FAIThinking; }, 30000));
  EXPECT_EQ(b.FState.ActivePlayer, 1);
  EXPECT_EQ(b.FState.TurnNumber, turn + 1);
  EXPECT_EQ(Status(), "Tvůj tah — zadej kurz své flotile");
  int ended = 0, pirates = 0;
  for (const std::string& l : W->Log().Lines()) {
    ended += Has(l, Fmt("--- Hráč ukončil tah %d", turn)) ? 1 : 0;
    pirates += Has(l, Fmt("Tah %d [Piráti]: ", turn)) ? 1 : 0;
  }
  EXPECT_EQ(ended, 1);
  EXPECT_GT(pirates, 0);
  EXPECT_TRUE(Has(LastLog(), "--- Tah Pirátské flotily dokončen.")) << LastLog();
  EXPECT_EQ(W->Replay().ActionCount(), pirates);
}

TEST_F(BattleInput, ANewBattleDropsTheComputersTurnOfTheOldOne) {
  W->NewGame(0, 1);
  TBattleScreenState& b = W->Battle();
  W->EndPlayerTurn();
  ASSERT_TRUE(b.FAIThinking);
  W->NewGame(1, 1);
  const TSimState fresh = b.FState;
  EXPECT_FALSE(b.FAIThinking);
  // Let the old search finish and its result come back.
  ASSERT_TRUE(testing::PumpUntil(
      [&] {
        W->Jobs().Reap();
        return W->Jobs().Running() == 0;
      },
      30000));
  Pump(5);
  EXPECT_EQ(b.FState.TurnNumber, fresh.TurnNumber);
  EXPECT_EQ(b.FState.ActivePlayer, 1);
  for (size_t i = 0; i < fresh.Units.size(); ++i)
    EXPECT_EQ(b.FState.Units[i].Pos, fresh.Units[i].Pos) << i;
  EXPECT_EQ(W->Replay().ActionCount(), 0);
}

TEST_F(BattleInput, BottomBarButtonsTurnFinishAndPickTheNextShip) {
  const THexCoord mate{4, 4};
  Start({TUnitPlacement::Create(0, 2, {2, 18})});
  TBattleScreenState& b = W->Battle();
  // A second ship of ours, after the pirate in the ship list.
  TUnit second = b.FState.Units[0];
  second.Pos = mate;
  b.FState.Units.push_back(second);
  b.FAutoEndTurn = false;
  b.FAutoNextShip = true;
  const int ap = Unit(0).Move;

  // "Další loď" with the last own ship selected wraps to the first.
  Click(mate);
  ASSERT_EQ(b.FSelected, 2);
  W->NextShipClick();
  EXPECT_EQ(b.FSelected, 0);
  EXPECT_EQ(Status(), Fmt("Fregata — zbývá %d AP", ap));

  // A turn in place happens at once, one step per press.
  W->btnRotateClick(1);
  EXPECT_EQ(Unit(0).Facing, 1);
  EXPECT_EQ(Unit(0).Move, ap - 1);
  EXPECT_TRUE(Has(LastLog(), "otáčí příď na kurz ↘ JV (Jihovýchodní)")) << LastLog();
  // With a plan the button turns the planned end facing only.
  Click({12, 11});
  ASSERT_GE(b.FPlannedPath.size(), 2u);
  const Byte planned = b.FPlannedEndFacing;
  W->btnRotateClick(-1);
  EXPECT_EQ(b.FPlannedEndFacing, (planned + 5) % 6);
  EXPECT_EQ(Unit(0).Facing, 1);

  // "Loď ukončit" ends the ship's turn; the next ship is picked a moment later.
  W->btnWaitClick();
  EXPECT_TRUE(Unit(0).HasActedThisTurn);
  EXPECT_EQ(b.FSelected, -1);
  ASSERT_TRUE(testing::PumpUntil([&] { return b.FSelected == 2; }, 3000));
  // "×" drops it again.
  W->btnCancelClick();
  EXPECT_EQ(b.FSelected, -1);
}

TEST_F(BattleInput, TheTurnEndsByItselfHalfASecondAfterTheLastShip) {
  Start({TUnitPlacement::Create(0, 2, {2, 18})});
  TBattleScreenState& b = W->Battle();
  b.FAutoEndTurn = true;
  Click(kShip);
  W->btnWaitClick();
  EXPECT_EQ(Status(), "Všechny lodě odehrály — klikni Konec tahu");
  EXPECT_FALSE(b.FAIThinking);  // not at once
  QElapsedTimer t;
  t.start();
  ASSERT_TRUE(testing::PumpUntil([&] { return b.FAIThinking || b.FState.TurnNumber > 1; }, 5000));
  EXPECT_GE(t.elapsed(), 400);
  ASSERT_TRUE(testing::PumpUntil([&] { return !b.FAIThinking; }, 30000));
  EXPECT_EQ(b.FState.ActivePlayer, 1);
  EXPECT_EQ(b.FState.TurnNumber, 2);
}

TEST_F(BattleInput, SurrenderWaitsForTheComputersTurnAndCountsOnce) {
  W->NewGame(0, 1);
  TBattleScreenState& b = W->Battle();
  b.FRecordResult = true;
  auto surrenders = [&] {
    int n = 0;
    for (const std::string& l : W->Log().Lines()) n += Has(l, "*** Bitva vzdána ***") ? 1 : 0;
    return n;
  };
  // Asked on the player's turn, answered while the computer already thinks: refused.
  W->SurrenderBattle();
  ASSERT_TRUE(W->Msg()->IsQuestion());
  W->EndPlayerTurn();
  ASSERT_TRUE(b.FAIThinking);
  W->Msg()->PressYes();
  EXPECT_TRUE(b.FRecordResult);
  // Asked while it thinks: no question at all.
  W->SurrenderBattle();
  EXPECT_FALSE(W->Msg()->IsQuestion());
  ASSERT_TRUE(testing::PumpUntil([&] { return !b.FAIThinking; }, 30000));
  EXPECT_EQ(surrenders(), 0);
  // On the player's turn it counts, once.
  W->SurrenderBattle();
  ASSERT_TRUE(W->Msg()->IsQuestion());
  W->Msg()->PressYes();
  Pump();
  EXPECT_FALSE(b.FRecordResult);
  EXPECT_EQ(surrenders(), 1);
}

}  // namespace
}  // namespace kel

namespace kel {
namespace {

// However a plan is dropped, nothing goes on describing it: not the status line, not the
// report card.
TEST_F(BattleInput, DroppingAPlanClearsItsTexts) {
  struct TCase {
    const char* Name;
    std::function<void()> Drop;
  };
  const TCase cases[] = {
      {"×", [this] { W->btnCancelClick(); }},
      {"right button", [this] { Click(kShip, Qt::RightButton); }},
      {"Escape", [this] { W->HandleBackKey(false); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Start({TUnitPlacement::Create(0, 2, {2, 2})});
    W->SetUIMode(1);
    W->ShowBoardPage();
    Click(kShip);
    Click({13, 10});
    ASSERT_TRUE(Has(Status(), "Cíl: [13,10]")) << Status();
    c.Drop();
    const TBattleScreenState& b = W->Battle();
    EXPECT_FALSE(b.HasSelection());
    EXPECT_TRUE(b.FPlannedPath.empty());
    EXPECT_FALSE(Has(Status(), "Cíl:")) << Status();
    EXPECT_FALSE(Has(Status(), "Zbývá")) << Status();
    const std::string card = ReportCardBody(b, W->Hud(), Status());
    EXPECT_FALSE(Has(card, "Plavba")) << card;
    EXPECT_FALSE(Has(card, "zbude")) << card;
    EXPECT_FALSE(W->Msg()->IsQuestion());  // Escape only dropped the plan
  }
}

}  // namespace
}  // namespace kel

// The codex in the window: every page reached from menu tile 12 through its tabs and tiles,
// stepping within a tab, and the ship card's ⓘ with its way back to the battle.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <set>

#include "app/board/board_view.h"
#include "app/codex/codex_frame.h"
#include "app/screens/menu_frame.h"
#include "app/screens/pic_tile.h"
#include "app_fixture.h"

namespace kel::testing {
namespace {

class CodexWindow : public TWindowTest {};

TEST_F(CodexWindow, EveryPageIsReachedFromTheMenuAndLeadsBack) {
  W->OnMenuTile(12);
  TfrmCodex* c = W->Codex();
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(W->CurrentScreen(), c);
  EXPECT_EQ(c->BackText(), QStringLiteral("‹ Menu"));
  std::set<int> seen;
  for (int tab = 0; tab < CodexTabCount; ++tab) {
    c->ClickTab(tab);
    ASSERT_TRUE(PumpUntil([&] { return c->Tab() == tab; })) << tab;
    const std::vector<int> tiles = c->TileItems();
    ASSERT_FALSE(tiles.empty()) << tab;
    for (size_t k = 0; k < tiles.size(); ++k) {
      c->ClickTile(static_cast<int>(k));
      ASSERT_TRUE(PumpUntil([&] { return c->DetailIdx() == tiles[k]; })) << tab << "/" << k;
      const TCodexItem& it = c->Items()[static_cast<size_t>(tiles[k])];
      EXPECT_EQ(c->NameText().toStdString(), it.Name);
      EXPECT_EQ(c->DiagramShown(), !it.Diagram.empty()) << it.Key;
      EXPECT_FALSE(c->InfoText().isEmpty()) << it.Key;
      EXPECT_EQ(c->StepShown(), tiles.size() > 1);
      seen.insert(tiles[k]);
      // Escape from a page opened from a tile goes back to the tiles, not the menu.
      EXPECT_TRUE(W->HandleBackKey(false));
      EXPECT_EQ(c->DetailIdx(), -1);
      EXPECT_EQ(W->CurrentScreen(), c);
    }
  }
  EXPECT_EQ(seen.size(), c->Items().size());
  EXPECT_TRUE(W->HandleBackKey(true));
  EXPECT_EQ(W->CurrentPage(), pgMenu);
}

// A tab shows its own tiles only, at once: the last tab's are gone before the next picture.
TEST_F(CodexWindow, ATabShowsOnlyItsOwnTiles) {
  W->OnMenuTile(12);
  TfrmCodex* c = W->Codex();
  for (int tab : {ctRules, ctShips, ctObjects, ctTerrain}) {
    c->ShowTab(tab);
    size_t shown = 0;
    // The tiles have no meta-object of their own: find them among the buttons.
    for (QAbstractButton* b : c->findChildren<QAbstractButton*>())
      if (dynamic_cast<TPicTile*>(b) && !b->isHidden()) ++shown;
    EXPECT_EQ(shown, c->TileItems().size()) << tab;
  }
}

TEST_F(CodexWindow, SteppingWrapsWithinTheTab) {
  W->OnMenuTile(12);
  TfrmCodex* c = W->Codex();
  c->ShowTab(ctTerrain);
  const std::vector<int> terrain = c->TileItems();
  ASSERT_EQ(terrain.size(), 4u);
  c->ShowDetail(terrain.front(), QString(), QString());
  c->Step(-1);
  EXPECT_EQ(c->DetailIdx(), terrain.back());
  c->Step(1);
  EXPECT_EQ(c->DetailIdx(), terrain.front());
  EXPECT_EQ(c->BackText(), QStringLiteral("‹ Terén"));

  // A sideways swipe steps; a drag along the text does not.
  QWidget* view = c->findChild<QScrollArea*>(QStringLiteral("layDetail"))->viewport();
  auto drag = [&](QPointF AFrom, QPointF ATo) {
    QMouseEvent down(QEvent::MouseButtonPress, AFrom, view->mapToGlobal(AFrom), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QMouseEvent up(QEvent::MouseButtonRelease, ATo, view->mapToGlobal(ATo), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &down);
    QApplication::sendEvent(view, &up);
  };
  drag({300, 200}, {300, 80});
  EXPECT_EQ(c->DetailIdx(), terrain.front());
  drag({300, 200}, {200, 190});
  EXPECT_EQ(c->DetailIdx(), terrain[1]);
}

TEST_F(CodexWindow, ShipInfoOpensItsPageAndLeadsBackToTheBattle) {
  W->NewGame(0, 2);
  W->SetUIMode(1);
  InstantActions(W->Battle());
  TSimState& st = W->Battle().FState;
  int ship = -1;
  for (size_t i = 0; i < st.Units.size() && ship < 0; ++i)
    if (st.Units[i].Owner == W->Battle().FLocalSide) ship = static_cast<int>(i);
  ASSERT_GE(ship, 0);
  struct TCase {
    int HullBonus;
    bool TypeLine;
  };
  for (const TCase& k : {TCase{0, false}, TCase{2, true}}) {
    SCOPED_TRACE(k.HullBonus);
    TUnit& u = st.Units[static_cast<size_t>(ship)];
    u.MaxHP = GetUnitType(u.TypeId).MaxHP + k.HullBonus;
    W->Battle().FSelected = ship;
    W->UpdateHud();
    W->Board()->repaint();
    const QRectF card = W->Hud().FShipCardRect;
    ASSERT_TRUE(card.isValid());
    ASSERT_TRUE(W->HudHitTest(card.right() - 30, card.top() + 12));
    TfrmCodex* c = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (c = W->Codex()) && W->CurrentScreen() == c; }));
    ASSERT_GE(c->DetailIdx(), 0);
    EXPECT_EQ(c->Items()[static_cast<size_t>(c->DetailIdx())].TypeId, u.TypeId);
    EXPECT_EQ(c->BackText(), QStringLiteral("‹ Bitva"));
    // The battle line over the page names a bonus only when the ship has one.
    bool line = false, typeLine = false;
    for (QLabel* l : c->findChildren<QLabel*>()) {
      if (!l->isVisible()) continue;
      line = line || l->text().startsWith(QStringLiteral("Tato loď v bitvě"));
      typeLine = typeLine || l->text().contains(QStringLiteral("(typ: HP"));
    }
    EXPECT_TRUE(line);
    EXPECT_EQ(typeLine, k.TypeLine);
    // Stepping to the next ship keeps the way back to the battle.
    c->Step(1);
    EXPECT_EQ(c->BackText(), QStringLiteral("‹ Bitva"));
    EXPECT_TRUE(W->HandleBackKey(true));
    EXPECT_EQ(W->CurrentPage(), pgGame);
    EXPECT_EQ(W->UIMode(), 1);
  }
  // While a shot is in flight the codex waits.
  W->Battle().FAnimating = true;
  W->ShowShipCodex(ship);
  EXPECT_EQ(W->CurrentPage(), pgGame);
  W->Battle().FAnimating = false;
}

}  // namespace
}  // namespace kel::testing

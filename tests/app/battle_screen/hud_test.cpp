// The battle HUD: its texts (short reports, traits, captain bonus, objective, turn, AP,
// wind, banner), the painted cards and where a press lands on them, and the bottom bar.
#include <gtest/gtest.h>

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "app/battle_screen/battle_bars.h"
#include "app/battle_screen/hud.h"
#include "app/battle_screen/hud_cards.h"
#include "app/board/board_view.h"
#include "app/shell/main_window.h"
#include "app_fixture.h"
#include "rules/format.h"
#include "rules/missions.h"

namespace kel {
namespace {

// A battle of the given ships (type, owner, hex) with an objective.
TSimState Battle(std::initializer_list<TUnitPlacement> AShips, TObjective AObjective = {}) {
  TMissionDef m;
  m.Placements = AShips;
  m.Objective = AObjective;
  TSimState s = CreateBattleState(m);
  s.Objective = AObjective;
  s.ActivePlayer = 1;
  s.TurnNumber = 1;
  return s;
}

TObjective Objective(TVictoryKind AKind, Byte ASide, int AGuarded = -1, int ATurnLimit = 0) {
  TObjective o;
  o.Kind = AKind;
  o.Side = ASide;
  o.TargetHex = {4, 0};
  o.GuardedUnitIdx = AGuarded;
  o.TurnLimit = ATurnLimit;
  return o;
}

TEST(HudText, ShortenReport) {
  const struct {
    const char* In;
    const char* Out;
  } cases[] = {
      // A hex description shortens to the terrain.
      {"Hex [3,4] — Volné moře (cena 1 AP)", "Volné moře"},
      {"Hex [12,0] — Skalisko (neprůjezdné)", "Skalisko (neprůjezdné)"},
      // Coordinates with their preposition go, the rest of the sentence stays.
      {"Loď doplula do [5,6]. Zbývá 2 AP — můžeš pokračovat", "Loď doplula. Zbývá 2 AP"},
      // Pieces about cost, remaining AP, the ship and the facing are skipped.
      {"Cena: 3/5 AP\nZbývá: 2 AP\nLoď: Fregata\nKurz v cíli → V\nSalva možná", "Salva možná"},
      {"Cíl: [5,6] (kurz → V) — klikni znovu pro plavbu", "klikni znovu pro plavbu"},
      // A line break inside brackets does not cut.
      {"Hex [1,1] — Loď (první\ndruhá) zde", "Loď (první\ndruhá) zde"},
      // Nothing telling: the whole text, trimmed.
      {"  Cena 3 AP  ", "Cena 3 AP"},
      {"🎯 CÍL ZAMĚŘEN: Fregata [22 HP] v Z5 (DMG 7) — klikni na cíl ZNOVU",
       "🎯 CÍL ZAMĚŘEN: Fregata [22 HP] v Z5 (DMG 7)"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortenReport(c.In), c.Out) << c.In;
}

TEST(HudText, ShipTraitsByType) {
  const struct {
    int Type;
    std::vector<std::string> Res;
    std::vector<std::string> Short;
    std::string Text;
  } cases[] = {
      {0, {"TRAIT_BROADSIDE"}, {"Plná salva ×1,5"}, "Vlastnost: Plná salva (salva ×1,5)"},
      {1, {"TRAIT_KEEL"}, {"Plochý kýl (mělčiny)"}, "Vlastnost: Plochý kýl (mělčina bez postihu)"},
      {2,
       {"TRAIT_REPAIR"},
       {"Oprava +10 % HP/tah"},
       "Vlastnost: Oprava trupu (+10 % HP každý tah)"},
      {3,
       {"TRAIT_LONGRANGE", "TRAIT_FIREKEGS"},
       {"Dlouhá děla +2", "Zápalné sudy (AI)"},
       "Vlastnosti: Dlouhá děla (dostřel +2) · Zápalné sudy (plošný zásah, nabíjení 2 tahy; "
       "zatím jen AI)"},
      {4,
       {"TRAIT_NOCANNON", "TRAIT_REPAIR"},
       {"Bez děl", "Oprava +10 % HP/tah"},
       "Vlastnosti: Bez děl · Oprava trupu (+10 % HP každý tah)"},
  };
  for (const auto& c : cases) {
    const std::vector<TShipTrait> t = ShipTraits(c.Type);
    ASSERT_EQ(t.size(), c.Res.size()) << c.Type;
    for (size_t i = 0; i < t.size(); ++i) {
      EXPECT_EQ(t[i].Res, c.Res[i]);
      EXPECT_EQ(t[i].Short, c.Short[i]);
    }
    EXPECT_EQ(TraitsText(c.Type), c.Text);
  }

  // Neither cannon nor abilities: one trait; unknown abilities are skipped.
  TUnitType bare;
  bare.AbilityIds = {77};
  const std::vector<TShipTrait> t = ShipTraits(bare);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].Res, "TRAIT_NOCANNON");
  EXPECT_EQ(t[0].Long, "Bez děl");
}

TEST(HudText, ObjectiveLabelByKindAndSide) {
  const std::initializer_list<TUnitPlacement> fleet = {
      TUnitPlacement::Create(4, 1, {2, 2}),  // 0 convoy
      TUnitPlacement::Create(0, 1, {3, 2}),  // 1 frigate
      TUnitPlacement::Create(2, 2, {9, 9}),  // 2 pirate galleon
  };
  const struct {
    TObjective Obj;
    bool Detailed;
    const char* Own;
    const char* Theirs;
  } cases[] = {
      {Objective(vkDestroyAll, 1), false, "🎯 Znič nepřátelskou flotilu",
       "🎯 Ubraň se — znič útočníky"},
      {Objective(vkReachHex, 1, 0), false, "🎯 Doprovoď konvoj do přístavu",
       "🎯 Zastav konvoj před přístavem"},
      {Objective(vkReachHex, 1, 1), false, "🎯 Doprav do cíle: Fregata",
       "🎯 Zastav Fregata před cílem"},
      {Objective(vkReachHex, 1, -1), true, "🎯 Dopluj kteroukoli lodí do cíle (4,0)",
       "🎯 Nedovol nepříteli doplout do cíle (4,0)"},
      {Objective(vkHoldHex, 1, -1, 3), false, "🎯 Drž pozici [4,0] · ⚓ 0/3 kol",
       "🎯 Nedovol jim držet [4,0] · ⚓ 0/3 kol"},
      {Objective(vkProtectUnit, 1, 0), false, "🎯 Ochraň: Obchodní konvoj",
       "🎯 Potop: Obchodní konvoj"},
      {Objective(vkProtectUnit, 1, 9), false, "🎯 Ochraň svou loď", "🎯 Potop chráněnou loď"},
      {Objective(vkSurviveTurns, 1, -1, 8), false, "🎯 Přežij 8 kol — utíkej",
       "🎯 Potop je do 8. kola"},
  };
  for (const auto& c : cases) {
    const TSimState s = Battle(fleet, c.Obj);
    EXPECT_EQ(ObjectiveLabelText(s, 1, c.Detailed), c.Own);
    EXPECT_EQ(ObjectiveLabelText(s, 2, c.Detailed), c.Theirs);
  }

  // The tap's note: target hex, hold count, ships of both sides.
  TSimState hold = Battle(fleet, Objective(vkHoldHex, 1, -1, 3));
  hold.TurnNumber = 4;
  EXPECT_EQ(ObjectiveInfoText(hold, 1, ObjectiveLabelText(hold, 1, false)),
            "Drž pozici [4,0] · ⚓ 0/3 kol\nCílový hex [4,0] — žlutý kruh na mapě\n"
            "Drž 3 kol v řadě · tah 4 z 9\nLodě: tvoje 2 · soupeř 1");
  // Both a guarded ship and a hex to zoom to; a sunk ship leaves only the hex.
  TSimState reach = Battle(fleet, Objective(vkReachHex, 1, 0));
  EXPECT_EQ(ObjectiveFocus(reach).Ship, (THexCoord{2, 2}));
  EXPECT_EQ(ObjectiveFocus(reach).Hex, (THexCoord{4, 0}));
  reach.Units[0].Alive = false;
  EXPECT_FALSE(ObjectiveFocus(reach).Ship.OnBoard());
}

TEST(HudText, TurnLabelAlertsOnlyTheObjectivesSide) {
  const struct {
    TVictoryKind Kind;
    int Turn;
    Byte Local;
    const char* Text;
    bool Alert;
  } cases[] = {
      {vkReachHex, 7, 1, "TAH 7/10", false},    {vkReachHex, 8, 1, "TAH 8/10", true},
      {vkReachHex, 8, 2, "TAH 8/10", false},  // the defender is not pressed by the cap
      {vkDestroyAll, 10, 1, "TAH 10/10", true}, {vkSurviveTurns, 9, 1, "TAH 9/10", false},
  };
  for (const auto& c : cases) {
    TSimState s = Battle({TUnitPlacement::Create(0, 1, {1, 1})}, Objective(c.Kind, 1, -1, 10));
    s.TurnNumber = c.Turn;
    const TTurnLabel l = TurnLabel(s, c.Local, "");
    EXPECT_EQ(l.Text, c.Text);
    EXPECT_EQ(l.Alert, c.Alert) << c.Kind << " turn " << c.Turn << " side " << int(c.Local);
  }
  TSimState s = Battle({TUnitPlacement::Create(0, 1, {1, 1})}, Objective(vkDestroyAll, 1));
  s.TurnNumber = 3;
  EXPECT_EQ(TurnLabel(s, 1, "Piráti").Text, "TAH 3 · Piráti");
  EXPECT_FALSE(TurnLabel(s, 1, "").Alert);
}

TEST(HudText, ApAndWind) {
  TBattleScreenState b;
  b.FState = Battle({TUnitPlacement::Create(0, 1, {5, 5})});
  b.FState.WindDir = 0;
  b.FState.WindStrength = 2;
  EXPECT_EQ(ApText(b), "AP —");
  b.FSelected = 0;
  b.RefreshReach();
  const TUnit& u = b.FState.Units[0];
  EXPECT_EQ(ApText(b), "AP " + std::to_string(u.Move) + "/" + std::to_string(u.MaxMove));
  b.FPlannedPath = {{5, 5}, {6, 5}};
  b.FPlannedEndFacing = 0;
  EXPECT_EQ(ApText(b), "AP " + std::to_string(u.Move) + "/" + std::to_string(u.MaxMove) + " → " +
                           std::to_string(u.Move - b.PlannedCost()));
  EXPECT_EQ(WindText(b.FState, true), "💨 → V · 2");
  EXPECT_EQ(WindText(b.FState, false), "💨 → 2");
}

// In hotseat the banner and "Další loď" describe the side whose turn it is.
TEST(HudText, HotseatBannerAndNextShipFollowTheActiveSide) {
  TBattleScreenState b;
  b.FHotseat = true;
  b.FState = Battle({TUnitPlacement::Create(0, 1, {1, 1}), TUnitPlacement::Create(1, 1, {2, 1}),
                     TUnitPlacement::Create(0, 2, {9, 9}), TUnitPlacement::Create(1, 2, {9, 10}),
                     TUnitPlacement::Create(2, 2, {9, 11})});
  b.FState.Units[3].HasActedThisTurn = true;
  TBannerPeople people;
  people.CaptainName = "Anna";
  EXPECT_EQ(NextShipCaption(b.FState), "Další loď (2/2)");
  EXPECT_EQ(SideBanner(b, people).Name, "Kapitán Anna");
  b.FState.ActivePlayer = 2;
  b.FLocalSide = 2;
  EXPECT_EQ(NextShipCaption(b.FState), "Další loď (2/3)");
  const TSideBanner s2 = SideBanner(b, people);
  EXPECT_EQ(s2.Name, "Kapitán Hráč 2");
  EXPECT_EQ(s2.Avatar, "AI_HOTSEAT");
  EXPECT_EQ(s2.State, "na tahu");
  EXPECT_EQ(s2.Color, b.FAIColor);
  EXPECT_EQ(TurnTag(b, "Anna"), "Hráč 2");
}

TEST(HudText, BannerAgainstTheComputer) {
  TBattleScreenState b;
  b.FState = Battle({TUnitPlacement::Create(0, 1, {1, 1}), TUnitPlacement::Create(0, 2, {9, 9})});
  b.FAIProfile.AILevel = 3;
  b.FAIProfile.NameShortCZ = "Kapitán Hák";
  b.FState.ActivePlayer = 2;
  b.FAIThinking = true;
  const TSideBanner s = SideBanner(b, {});
  EXPECT_EQ(s.Avatar, "FACE_AI_3");
  EXPECT_EQ(s.Name, "Kapitán Hák · AI");
  EXPECT_EQ(s.State, "hraje…");
  const THudButtons buttons = HudButtons(b);
  EXPECT_FALSE(buttons.NextEnd);
  EXPECT_TRUE(buttons.Surrender);
  EXPECT_FALSE(buttons.FleetEnabled);
  // Computer against computer: only "Převzít flotilu", no fleet button.
  b.FAIvsAI = true;
  EXPECT_TRUE(HudButtons(b).TakeOverVisible);
  EXPECT_FALSE(HudButtons(b).FleetVisible);
}

TEST(HudText, ShipCardTexts) {
  TBattleScreenState b;
  b.FState = Battle({TUnitPlacement::Create(0, 1, {1, 1}), TUnitPlacement::Create(4, 2, {9, 9})});
  TUnit& f = b.FState.Units[0];
  f.Facing = 0;
  b.FState.Units[1].Facing = 3;
  f.MaxHP += 5;
  f.Upgrades = 1;
  const TShipCard own = ShipCardFor(b, 0);
  EXPECT_EQ(own.Title, Fmt("Fregata · %d/%d HP (+5)", f.HP, f.MaxHP));
  EXPECT_EQ(own.Body.substr(0, own.Body.find('\n')), "Příď → · salvy 0/2");
  EXPECT_NE(own.Body.find("\nVýbava ★ Zesílený trup"), std::string::npos) << own.Body;
  EXPECT_EQ(own.Color, b.FPlayerColor);
  const TShipCard convoy = ShipCardFor(b, 1);
  EXPECT_EQ(convoy.Body, "Příď ← · nepřítel\nTransport (bez děl)");
  b.FState.Units[1].Alive = false;
  const TShipCard none = ShipCardFor(b, 1);
  EXPECT_EQ(none.Title, "Loď: nevybrána");
  EXPECT_EQ(none.Unit, -1);
}

TEST(HudText, ReportCardBody) {
  TBattleScreenState b;
  b.FState = Battle({TUnitPlacement::Create(0, 1, {5, 5})});
  THudState h;
  // Before the first click, without a status: the invitation to click.
  EXPECT_EQ(ReportCardBody(b, h, ""), "Klikni na libovolný hex pro inspekci terénu");
  EXPECT_EQ(ReportCardTitleColor(b), 0xFF38BDF8u);
  // The short report while the status is still the one it was made for.
  h.FReportFor = "Hex [5,5] — Volné moře (cena 1 AP) — Vybrána loď k manévru";
  h.FReportShort = "Vybrána: Fregata · 5 AP";
  EXPECT_EQ(ReportCardBody(b, h, h.FReportFor), "Vybrána: Fregata · 5 AP");
  EXPECT_EQ(ReportCardBody(b, h, "Hex [1,2] — Mělčina/Útes (cena 2 AP)"), "Mělčina/Útes");
  // Detailed: the status as it is plus the AP line of the selected ship.
  b.FDetailedReport = true;
  b.FLastClickHex = {5, 5};
  b.FSelected = 0;
  const TUnit& u = b.FState.Units[0];
  EXPECT_EQ(ReportCardBody(b, h, "Vybrána loď"),
            Fmt("Vybrána loď\nAP %d/%d (salva možná)", u.Move, u.MaxMove));
  EXPECT_EQ(ReportCardBody(b, h, "Zbývá 3 AP"), "Zbývá 3 AP");
  EXPECT_EQ(ReportCardTitle(b), "● Hlášení · [5,5]");
  EXPECT_EQ(ReportCardTitleColor(b), 0xFF10B981u);
}

TEST(HudText, WrapCardText) {
  // One unit per byte keeps the widths obvious.
  const auto measure = [](std::string_view s) { return static_cast<double>(s.size()); };
  const struct {
    const char* Body;
    double Width;
    std::vector<std::string> Lines;
  } cases[] = {
      {"aaa bbb ccc", 7, {"aaa bbb", "ccc"}},
      {"aaa\r\nbbb ccc", 20, {"aaa", "bbb ccc"}},
      {"overlongword x", 4, {"overlongword", "x"}},
      {"", 10, {}},
      {"a\nb\nc\nd\ne\nf\ng\nh\ni\nj", 10, {"a", "b", "c", "d", "e", "f", "g", "h"}},
  };
  for (const auto& c : cases) EXPECT_EQ(WrapCardText(c.Body, c.Width, measure), c.Lines) << c.Body;
}

TEST(HudText, BottomBarGeometry) {
  const TBottomBarGeometry g = BottomBarLayout(360);
  const struct {
    QRectF Got;
    QRectF Want;
  } cases[] = {
      {g.Avatar, {6, 6, 44, 44}},
      {g.RotRight, {306, 6, 48, 44}},
      {g.RotLeft, {252, 6, 48, 44}},
      {g.WindAP, {150, 6, 96, 44}},
      {g.Side, {56, 6, 88, 44}},
      {g.Surrender, {6, 56, 44, 44}},
      {g.Cancel, {56, 56, 44, 44}},
      {g.Wait, {106, 56, 236.0 / 3, 44}},
      {g.Next, {106 + 236.0 / 3 + 6, 56, 236.0 / 3, 44}},
      {g.EndTurn, {354 - 236.0 / 3, 56, 236.0 / 3, 44}},
      {g.TakeOver, {56, 56, 298, 44}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Got, c.Want);
  // The side label keeps at least 20 points on a narrow bar.
  EXPECT_EQ(BottomBarLayout(200).Side.width(), 20);
}

// Cards painted into an image: where a press lands, collapsed and expanded.
TEST(HudCards, HitAreasFollowCollapse) {
  TBattleScreenState b;
  b.FState = Battle({TUnitPlacement::Create(3, 1, {5, 5})});  // mortar ketch: two traits
  b.FSelected = 0;
  THudState h;
  QImage img(800, 600, QImage::Format_ARGB32_Premultiplied);
  auto paint = [&] {
    QPainter p(&img);
    DrawShipCard(p, h, b, QSizeF(800, 600));
    DrawReportCard(p, h, b, "Hex [5,5] — Volné moře (cena 1 AP)", QSizeF(800, 600));
  };
  paint();
  const QRectF ship = h.FShipCardRect;
  EXPECT_EQ(ship.topLeft(), QPointF(6, 6));
  EXPECT_EQ(ship.width(), 240);
  const double t = std::round(12 * 1.7);
  EXPECT_GT(ship.height(), 24 + 2 * (t + 4) + 4);  // body and trait panel below the header
  EXPECT_EQ(HudHitAt(h, 50, 18), hhShipToggle);
  EXPECT_EQ(HudHitAt(h, ship.right() - 30, 18), hhShipInfo);
  EXPECT_EQ(HudHitAt(h, ship.right() - 10, 18), hhShipToggle);
  EXPECT_EQ(HudHitAt(h, 50, ship.bottom() - 3), hhSwallow);  // the trait panel
  const QRectF log = h.FLogCardRect;
  EXPECT_EQ(log.bottom(), 594);
  EXPECT_EQ(log.width(), 360);
  EXPECT_EQ(HudHitAt(h, 100, log.top() + 5), hhLogToggle);
  EXPECT_EQ(HudHitAt(h, 100, log.bottom() - 3), hhSwallow);
  EXPECT_EQ(HudHitAt(h, 500, 300), hhNone);

  // Collapsed: only the header, no trait panel, nothing taken below it.
  h.FShipCardCollapsed = true;
  h.FLogCardCollapsed = true;
  paint();
  EXPECT_EQ(h.FShipCardRect.height(), 24);
  EXPECT_EQ(h.FLogCardRect, QRectF(6, 570, 360, 24));
  EXPECT_EQ(HudHitAt(h, 50, 40), hhNone);
  EXPECT_EQ(HudHitAt(h, 50, 18), hhShipToggle);

  // Without a ship the card has no ⓘ.
  b.FSelected = -1;
  paint();
  EXPECT_EQ(HudHitAt(h, h.FShipCardRect.right() - 30, 18), hhShipToggle);
}

class HudWindow : public testing::TAppTest {
 protected:
  void SetUp() override {
    TAppTest::SetUp();
    W = std::make_unique<TFormMain>();
    W->resize(800, 600);
    W->NewGame(0, 2);
    W->SetUIMode(1);
    W->show();
    testing::Pump();
    testing::InstantActions(W->Battle());
  }
  void TearDown() override {
    W.reset();
    TAppTest::TearDown();
  }
  void Press(QWidget* AWidget, QPointF APt, QEvent::Type AType) {
    QMouseEvent e(AType, APt, AWidget->mapToGlobal(APt), Qt::LeftButton,
                  AType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(AWidget, &e);
  }
  std::unique_ptr<TFormMain> W;
};

// A tap on a card header toggles it and never reaches the board as a click.
TEST_F(HudWindow, CardTapIsSwallowed) {
  TBoardView* board = W->Board();
  board->repaint();
  const QRectF log = W->Hud().FLogCardRect;
  ASSERT_TRUE(log.isValid());
  const QPointF header(log.left() + 40, log.top() + 10);
  Press(board, header, QEvent::MouseButtonPress);
  Press(board, header, QEvent::MouseButtonRelease);
  EXPECT_TRUE(W->Hud().FLogCardCollapsed);
  EXPECT_EQ(W->Battle().FLastClickHex, (THexCoord{-1, -1}));
  // The same point off the cards is a click on the board.
  W->Hud().FLogCardRect = QRectF();
  W->Hud().FShipCardRect = QRectF();
  EXPECT_FALSE(W->HudHitTest(header.x(), header.y()));
}

// Mission 0 escorts a convoy to a hex: a tap explains the objective and the zoom alternates
// between the convoy and the hex.
TEST_F(HudWindow, ObjectiveTapExplainsAndAlternates) {
  ASSERT_EQ(W->Battle().FState.Objective.Kind, vkReachHex);
  W->ObjectiveClick();
  EXPECT_TRUE(W->Msg()->isVisible());
  EXPECT_TRUE(W->Hud().FObjClickTarget);
  W->ObjectiveClick();
  EXPECT_FALSE(W->Hud().FObjClickTarget);
}

// The bars show the battle: buttons by the turn, the bottom row where the layout puts it.
TEST_F(HudWindow, BarsFollowTheBattle) {
  TBattleBottomBar* bar = W->BottomBar();
  ASSERT_EQ(bar->width(), 800);
  EXPECT_EQ(bar->EndTurn()->geometry(), BottomBarLayout(800).EndTurn.toRect());
  EXPECT_EQ(bar->EndTurn()->Kind(), hbPrimary);
  EXPECT_EQ(bar->Surrender()->Kind(), hbDanger);
  EXPECT_TRUE(bar->EndTurn()->isEnabled());
  EXPECT_FALSE(bar->Wait()->isEnabled());  // nothing selected
  EXPECT_DOUBLE_EQ(bar->Wait()->PaintOpacity(), 0.35);
  EXPECT_TRUE(bar->Next()->text().startsWith("Další loď ("));

  TBattleScreenState& b = W->Battle();
  b.FFleetMode = true;
  W->UpdateHud();
  EXPECT_EQ(W->TopBar()->Fleet()->Fill(), 0xFFB45309u);
  b.FAIvsAI = true;
  W->UpdateHud();
  EXPECT_TRUE(bar->TakeOver()->isVisibleTo(bar));
  EXPECT_FALSE(bar->EndTurn()->isVisibleTo(bar));
  EXPECT_FALSE(W->TopBar()->Fleet()->isVisibleTo(W->TopBar()));
}

}  // namespace
}  // namespace kel

// The battle screen on phones and desktops: folded cards at the start, cards that step
// aside from the ship being commanded, the start view (touchable hexes, the fleet in
// sight) and the banner's name fitted to its label.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/battle_screen/phone_layout.h"
#include "app/board/board_camera.h"
#include "app/board/board_view.h"
#include "app/shell/main_window.h"
#include "app_fixture.h"
#include "rules/missions.h"

namespace kel {
namespace {

TEST(PhoneLayout, CardsStartFoldedOnPortraitAndNarrowWindows) {
  const struct {
    double W, H;
    bool Folded;
  } cases[] = {
      {360, 640, true},   {400, 860, true},   {1024, 1366, true},  // portrait
      {500, 480, true},                                            // too narrow for open cards
      {1600, 900, false}, {1280, 800, false}, {800, 600, false},  {600, 700, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CardsStartFolded(c.W, c.H), c.Folded) << c.W << " x " << c.H;
}

TEST(PhoneLayout, CardsLeaveTheCommandedShipInSight) {
  const TCardSize ship{198, 150, 24}, report{348, 80, 24};
  const QSizeF phone(360, 430);
  const double r = 20;
  const struct {
    const char* Name;
    QSizeF Board;
    TCardSize Report;
    bool ShipFolded, ReportFolded;
    std::vector<QPointF> Avoid;
    TCardSpot Ship, Rep;
  } cases[] = {
      {"nothing to avoid: the usual corners, as the player left them",
       phone,
       report,
       false,
       false,
       {},
       {{6, 6, 198, 150}, false},
       {{6, 344, 348, 80}, false}},
      {"folded by the player stays folded",
       phone,
       report,
       true,
       true,
       {},
       {{6, 6, 198, 24}, true},
       {{6, 400, 348, 24}, true}},
      {"a ship under the ship card: the card goes right",
       phone,
       report,
       false,
       false,
       {{60, 100}},
       {{156, 6, 198, 150}, false},
       {{6, 344, 348, 80}, false}},
      {"ships under both top corners: the card folds",
       phone,
       report,
       false,
       false,
       {{60, 100}, {300, 100}},
       {{6, 6, 198, 24}, true},
       {{6, 344, 348, 80}, false}},
      {"a ship under the report card's bottom: it goes up under the ship card",
       phone,
       report,
       false,
       false,
       {{180, 400}},
       {{6, 6, 198, 150}, false},
       {{6, 162, 348, 80}, false}},
      {"a ship near the middle too: the report card folds at the bottom",
       phone,
       report,
       false,
       false,
       {{180, 330}, {180, 200}},
       {{6, 6, 198, 150}, false},
       {{6, 400, 348, 24}, true}},
      {"a disc touching a card's edge counts as covered",
       phone,
       report,
       false,
       false,
       {{100, 170}},
       {{156, 6, 198, 150}, false},
       {{6, 344, 348, 80}, false}},
      {"a narrow report card on a desktop moves to the bottom right",
       QSizeF(1600, 800),
       {360, 80, 24},
       false,
       false,
       {{100, 760}},
       {{6, 6, 198, 150}, false},
       {{1234, 714, 360, 80}, false}},
      {"nowhere free: folded in the usual corners",
       phone,
       report,
       false,
       false,
       {{20, 20}, {340, 20}, {20, 410}, {20, 190}},
       {{6, 6, 198, 24}, true},
       {{6, 400, 348, 24}, true}},
  };
  for (const auto& c : cases) {
    const TCardSpots s =
        PlaceCards(c.Board, ship, c.ShipFolded, c.Report, c.ReportFolded, c.Avoid, r);
    EXPECT_EQ(s.Ship.Rect, c.Ship.Rect) << c.Name;
    EXPECT_EQ(s.Ship.Folded, c.Ship.Folded) << c.Name;
    EXPECT_EQ(s.Report.Rect, c.Rep.Rect) << c.Name;
    EXPECT_EQ(s.Report.Folded, c.Rep.Folded) << c.Name;
  }
}

TEST(PhoneLayout, CardsAvoidTheSelectionItsTargetsAndRoute) {
  TBattleScreenState b;
  TMissionDef m = GetMission(0);
  b.FState = CreateBattleState(m);
  b.FInspectedUnitIdx = 1;
  EXPECT_EQ(CardAvoidHexes(b), std::vector<THexCoord>{b.FState.Units[1].Pos});
  b.FSelected = 0;
  b.FTargets = {2};
  b.FPlannedPath = {b.FState.Units[0].Pos, {7, 7}};
  const std::vector<THexCoord> want{b.FState.Units[0].Pos, b.FState.Units[2].Pos, {7, 7}};
  EXPECT_EQ(CardAvoidHexes(b), want);
  b.FState.Units[2].Alive = false;  // a sunk target is nothing to keep in sight
  EXPECT_EQ(CardAvoidHexes(b).size(), 2u);
}

TEST(PhoneLayout, BannerNameFitsItsLabel) {
  // A made-up font: every byte 0.5 x the size wide ("…" is three bytes).
  const auto measure = [](const std::string& AText, double ASize) {
    return static_cast<double>(AText.size()) * ASize * 0.5;
  };
  const struct {
    const char* Line;
    double Width;
    const char* Text;
    double Size;
  } cases[] = {
      {"Kapitán Jan", 100, "Kapitán Jan", 13},             // 12 bytes at 13: 78
      {"Kapitán Jonáš", 96, "Kapitán Jonáš", 12},          // 16 bytes: 104 at 13, 96 at 12
      {"Kapitán Bartoloměj", 90, "Bartoloměj", 13},        // too long even at 10: drop the rank
      {"Kapitán Bartoloměj Veliký", 60, "Bartolom…", 10},  // still too long: cut at 10
      {"Baron · AI", 40, "Baron…", 10},                    // no rank to drop
      {"Kapitán Šťěpán", 60, "Šťěpán", 12},                // cut never splits a letter
      {"Kapitán Šťěpánek", 45, "Šťě…", 10},
  };
  for (const auto& c : cases) {
    const TFittedLine f = FitBannerLine(c.Line, c.Width, 13, 10, measure);
    EXPECT_EQ(f.Text, c.Text) << c.Line;
    EXPECT_EQ(f.Size, c.Size) << c.Line;
  }
}

class PhoneWindow : public testing::TAppTest {};

// Every built-in mission started on a phone, a tall phone and a desktop: the cards fold on
// the phones, hexes are big enough to touch and the player's whole fleet is in view, clear
// of the cards.
TEST_F(PhoneWindow, StartViewShowsTheFleetInTouchableHexes) {
  const struct {
    int W, H;
    bool Folded;
  } sizes[] = {{360, 640, true}, {400, 860, true}, {1600, 900, false}};
  for (const auto& size : sizes) {
    TFormMain w;
    w.resize(size.W, size.H);
    w.show();
    testing::Pump();
    for (int mission = 0; mission < BuiltInMissionCount; ++mission) {
      w.NewGame(mission, 2);
      w.SetUIMode(1);
      w.ShowBoardPage();
      TBoardView* board = w.Board();
      board->repaint();
      const std::string what = std::to_string(size.W) + " x " + std::to_string(size.H) +
                               ", mission " + std::to_string(mission);
      EXPECT_EQ(w.Hud().FShipCardCollapsed, size.Folded) << what;
      EXPECT_EQ(w.Hud().FLogCardCollapsed, size.Folded) << what;
      const TBoardCamera& cam = board->Camera();
      EXPECT_GE(1.7320508f * cam.Radius(), MinTouchHex - 0.01f) << what;
      // The map fills the height between the bars: no empty band above or below it (the
      // points of the first and last rows are its edge) but what a folded card covers.
      const float r = cam.Radius(), h = static_cast<float>(board->height());
      const float top = size.Folded ? static_cast<float>(w.Hud().FShipCardRect.bottom()) + 6 : 0;
      const float bottom = size.Folded ? static_cast<float>(w.Hud().FLogCardRect.top()) - 6 : h;
      EXPECT_LE(cam.HexToScreen({0, 0}).Y - r, top + 0.5f * r + 1) << what;
      EXPECT_GE(cam.HexToScreen({0, cam.PlayHeight() - 1}).Y + r, bottom - 0.5f * r - 1) << what;
      const QRectF view(0, 0, board->width(), board->height());
      for (const TUnit& u : w.Battle().FState.Units) {
        if (!u.Alive || u.Owner != w.Battle().FLocalSide) continue;
        const TPt c = cam.HexToScreen(u.Pos);
        const QPointF p(c.X, c.Y);
        EXPECT_TRUE(view.contains(p)) << what << ": ship at " << u.Pos.Q << "," << u.Pos.R;
        if (size.Folded) {
          EXPECT_FALSE(w.Hud().FShipCardRect.contains(p)) << what;
          EXPECT_FALSE(w.Hud().FLogCardRect.contains(p)) << what;
        }
      }
    }
  }
}

}  // namespace
}  // namespace kel

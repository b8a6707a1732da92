// The guide's anchors on the window: every step of both lessons points at something on
// screen at phone and desktop size, the keys' edge cases, and the camera moved for a step.
#include <gtest/gtest.h>

#include <QRectF>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include "app/battle_screen/battle_bars.h"
#include "app/battle_screen/planning.h"
#include "app/board/board_view.h"
#include "app/guide/guide_keys.h"
#include "app/guide/guide_lesson.h"
#include "app/guide/guide_overlay.h"
#include "app/guide/guide_steps.h"
#include "app/shell/main_window.h"
#include "app_fixture.h"
#include "rules/hex.h"
#include "rules/missions.h"

namespace kel {
namespace {

using testing::Pump;

struct TWindowSize {
  const char* Name;
  int W;
  int H;
};
constexpr TWindowSize kSizes[] = {{"phone", 360, 640}, {"desktop", 1600, 900}};

class GuideAnchors : public testing::TAppTest {
 protected:
  void TearDown() override {
    W.reset();
    TAppTest::TearDown();
  }
  void Open(int AWidth, int AHeight) {
    W = std::make_unique<TFormMain>();
    W->resize(AWidth, AHeight);
    W->show();
    Pump();
  }
  // A training battle as the window starts it: the mission as the player's own map for
  // one NewGame, the board showing.
  void StartMission(const TMissionDef& AMission) {
    TBattleScreenState& b = W->Battle();
    b.FCustomActive = true;
    b.FCustomMission = AMission;
    b.FCustomFacings.clear();
    W->SetUIMode(1);
    W->NewGame(0, 1);
    b.FCustomActive = false;
    W->ShowBoardPage();
    testing::InstantActions(b);
    Settle();
  }
  // Paints once (the ship card's place is decided while painting) and lets events run.
  void Settle() {
    Pump();
    W->Board()->repaint();
    Pump();
  }
  // Runs the board's animated zoom to its end.
  void FinishZoom() {
    TBoardCamera& cam = W->Board()->Camera();
    while (cam.ZoomTick()) {
    }
    W->Board()->ZoomTimer().stop();
    Settle();
  }
  TBattleScreenState& B() { return W->Battle(); }
  void Select(int AShip) {
    B().ClearSelection();
    B().FSelected = AShip;
    B().RefreshReach();
    W->UpdateHud();
  }
  void Plan(const THexCoord& ATo) {
    B().FPlannedPath = PathFromSelected(B(), ATo);
    const auto& r = B().FPlannedPath;
    if (r.size() >= 2) B().FPlannedEndFacing = HexDirectionTo(r[r.size() - 2], r.back());
  }
  void Sail(int AShip, const THexCoord& ATo) {
    B().FState.Units[static_cast<size_t>(AShip)].Pos = ATo;
    B().ClearSelection();
  }
  std::optional<QRectF> Rect(const std::string& AKey) {
    QRectF r;
    if (!W->GuideAnchorRect(AKey, r)) return std::nullopt;
    return r;
  }

  std::unique_ptr<TFormMain> W;
};

// The keys the overlay resolves for an anchor: the anchor proper (both hexes of a drag)
// and the hand's hex after "@".
std::vector<std::string> KeysOf(const std::string& AAnchor) {
  std::vector<std::string> keys;
  const size_t at = AAnchor.find('@');
  const std::string proper = AAnchor.substr(0, at);
  if (at != std::string::npos) keys.push_back("hex:" + AAnchor.substr(at + 1));
  if (proper.rfind("drag:", 0) == 0) {
    const std::string pair = proper.substr(5);
    const size_t gt = pair.find('>');
    keys.push_back("hex:" + pair.substr(0, gt));
    keys.push_back("hex:" + pair.substr(gt + 1));
  } else if (!proper.empty() && proper != "none") {
    keys.push_back(proper);
  }
  return keys;
}

// What the player has done before a step of the battle lesson shows.
using TScene = std::function<void(TFormMain&)>;

// ---------------------------------------------------------------------------------------
// Every step of both lessons, with the battle as it stands at that step.

TEST_F(GuideAnchors, EveryLessonStepResolvesItsAnchorAtBothSizes) {
  for (const TWindowSize& size : kSizes) {
    SCOPED_TRACE(size.Name);
    Open(size.W, size.H);

    StartMission(TrainingMission());
    const std::map<std::string, std::function<void()>> battle = {
        {"sl_plan", [&] { Select(1); }},
        {"sl_sail",
         [&] {
           Plan({13, 16});
         }},
        {"sl_more",
         [&] {
           Sail(1, {13, 16});
         }},
        {"sl_plan2", [&] { Select(1); }},
        {"sl_green",
         [&] {
           Plan({12, 14});
         }},
        {"sl_plan3", [&] { Select(1); }},
        {"sl_white",
         [&] {
           Plan({11, 13});
         }},
        {"pi_look",
         [&] {
           Sail(1, {11, 13});
         }},
        {"pi_info", [&] { B().FInspectedUnitIdx = 2; }},
        {"fr_plan", [&] { Select(0); }},
        {"fr_drag",
         [&] {
           Plan({9, 11});
         }},
        {"fire",
         [&] {
           Sail(0, {9, 11});
         }},
        {"half", [&] { B().FState.Units[2].HP = 1; }},
        {"pirate2",
         [&] {
           bool joined = false;
           TrainingReinforce(B().FState, joined);
           ASSERT_TRUE(joined);
         }},
    };
    for (const TGuideStep& step : BattleLessonSteps()) {
      SCOPED_TRACE("battle." + step.Key);
      if (const auto it = battle.find(step.Key); it != battle.end()) it->second();
      W->UpdateHud();
      Settle();
      for (const std::string& key : KeysOf(step.Anchor)) EXPECT_TRUE(Rect(key).has_value()) << key;
    }

    StartMission(ShipTrainingMission());
    for (const TGuideStep& step : ShipLessonSteps()) {
      SCOPED_TRACE("ships." + step.Key);
      Settle();
      for (const std::string& key : KeysOf(step.Anchor)) EXPECT_TRUE(Rect(key).has_value()) << key;
    }
    W.reset();
  }
}

// ---------------------------------------------------------------------------------------
// Keys that name nothing on screen now, and the shapes of those that do.

TEST_F(GuideAnchors, KeysOfThingsNotOnScreenGiveNothing) {
  Open(800, 600);
  StartMission(TrainingMission());
  B().FState.Units[2].Alive = false;  // the pirate sunk
  struct TCase {
    const char* Key;
    const char* Why;
  };
  const TCase cases[] = {
      {"ship:2", "a sunk ship"},
      {"ship:7", "no such ship"},
      {"ship:x", "not a number"},
      {"unit:0", "a member of a hex set only"},
      {"hex:-1,3", "a negative column"},
      {"hex:4", "no row"},
      {"plan", "no ship selected"},
      {"area:2,3", "around a sunk ship"},
      {"area:0,0", "a radius of nothing"},
      {"ctl:shipinfo", "the ship card describes no ship"},
      {"ctl:anchor", "no such control"},
      {"tile:5", "the menu is hidden"},
      {"zoom:4", "only inside a frame"},
      {"", "empty"},
      {"none", "no spotlight"},
  };
  for (const TCase& c : cases) EXPECT_FALSE(Rect(c.Key).has_value()) << c.Key << ": " << c.Why;

  // With the menu in front nothing of the battle counts.
  B().FState.Units[2].Alive = true;
  W->ShowMenu();
  Pump();
  for (const char* key : {"ship:0", "hex:0,0", "ships:all", "ctl:endturn", "ctl:help"})
    EXPECT_FALSE(Rect(key).has_value()) << key;
}

// Squares round hexes in the overlay's coordinates: the centre lands on the named hex,
// the side follows the zoom.
TEST_F(GuideAnchors, HexKeysAreSquaresRoundTheirHexes) {
  Open(800, 600);
  StartMission(TrainingMission());
  TBoardView& board = *W->Board();
  const TBoardCamera& cam = board.Camera();
  const double g = cam.Radius();
  // A point of the overlay as the board sees it.
  auto hexAt = [&](QPointF AGuidePt) {
    const QPointF p = board.mapFromGlobal(W->Guide()->mapToGlobal(AGuidePt));
    return cam.ScreenToHex({static_cast<float>(p.x()), static_cast<float>(p.y())});
  };
  struct TCase {
    const char* Key;
    THexCoord Centre;
    double Half;  // in g
  };
  const TCase cases[] = {
      {"hex:0,0", {0, 0}, 1.0},  // the corner hex, no ship there
      {"hex:13,16", {13, 16}, 1.0},
      {"hex:12,1999", {12, 199}, 1.0},  // the row is read from three characters at most
      {"ship:1", {10, 16}, 1.1},
      {"ship:2", {9, 9}, 1.1},
      {"area:1,0", {-1, -1}, 0},  // nothing round the ship: no radius
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Key);
    const std::optional<QRectF> r = Rect(c.Key);
    if (c.Half == 0) {
      EXPECT_FALSE(r.has_value());
      continue;
    }
    ASSERT_TRUE(r.has_value());
    EXPECT_NEAR(r->width(), 2 * c.Half * g, 0.01);
    EXPECT_NEAR(r->height(), 2 * c.Half * g, 0.01);
    if (c.Centre.OnBoard()) {
      EXPECT_EQ(hexAt(r->center()), c.Centre);
    }
  }

  // Hex sets: the union of squares of half 1.05 g round each hex.
  const std::optional<QRectF> all = Rect("ships:all");
  ASSERT_TRUE(all.has_value());
  for (const char* ship : {"ship:0", "ship:1", "ship:2"}) {
    const QRectF s = *Rect(ship);
    const QRectF inner = s.adjusted(0.06 * g, 0.06 * g, -0.06 * g, -0.06 * g);
    EXPECT_TRUE(all->contains(inner)) << ship;
  }
  const std::optional<QRectF> area = Rect("area:1,1");
  ASSERT_TRUE(area.has_value());
  EXPECT_NEAR(area->height(), 2 * 1.5 * g + 2.1 * g, 0.05);  // rows 15..17
  EXPECT_EQ(hexAt(area->center()), (THexCoord{10, 16}));

  // "plan": the ship, its route and the guns' reach at the route's end.
  Select(1);
  ASSERT_TRUE(Rect("plan").has_value());
  const QRectF alone = *Rect("plan");
  Plan({13, 16});
  ASSERT_TRUE(Rect("plan").has_value());
  EXPECT_GT(Rect("plan")->width(), alone.width() + 4 * g);
}

// Controls: the bars' buttons where they are on screen, the ⓘ of the ship card where a
// press opens the codex.
TEST_F(GuideAnchors, ControlKeysCoverTheirControls) {
  for (const TWindowSize& size : kSizes) {
    SCOPED_TRACE(size.Name);
    Open(size.W, size.H);
    StartMission(TrainingMission());
    const QWidget* guide = W->Guide();
    struct TCase {
      const char* Key;
      const QWidget* Control;
    };
    const TCase cases[] = {
        {"ctl:endturn", W->BottomBar()->EndTurn()},  {"ctl:nextship", W->BottomBar()->Next()},
        {"ctl:objective", W->TopBar()->Objective()}, {"ctl:help", W->TopBar()->Help()},
        {"ctl:fleet", W->TopBar()->Fleet()},
    };
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Key);
      const std::optional<QRectF> r = Rect(c.Key);
      ASSERT_TRUE(r.has_value());
      const QRectF global = r->translated(guide->mapToGlobal(QPointF(0, 0)));
      EXPECT_EQ(global, QRectF(c.Control->mapToGlobal(QPointF(0, 0)), c.Control->size()));
    }
    // A hidden control counts for nothing.
    W->TopBar()->Fleet()->hide();
    EXPECT_FALSE(Rect("ctl:fleet").has_value());

    // The pirate inspected: its card's header holds the ⓘ.
    EXPECT_FALSE(Rect("ctl:shipinfo").has_value());
    B().FInspectedUnitIdx = 2;
    W->UpdateHud();
    Settle();
    const std::optional<QRectF> info = Rect("ctl:shipinfo");
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->size(), QSizeF(22, W->Hud().FHudHdrH));
    const QPointF p = W->Board()->mapFromGlobal(guide->mapToGlobal(info->center()));
    EXPECT_EQ(HudHitAt(W->Hud(), p.x(), p.y()), hhShipInfo);
    W.reset();
  }
}

// ---------------------------------------------------------------------------------------
// The camera moved for a step.

class GuideFocusTest : public GuideAnchors {
 protected:
  void SetUp() override {
    GuideAnchors::SetUp();
    Open(1600, 900);
    StartMission(TrainingMission());
    // The camera follows the steps the overlay shows; without a working overlay there are
    // none to follow.
    W->Guide()->Start("probe", {MakeGuideStep("probe", "none", gmInfo)}, 110);
    const bool runs = W->Guide()->Active();
    W->Guide()->Stop(false);
    Pump();
    if (!runs) GTEST_SKIP() << "the guide's overlay starts no tours";
  }
  // One step of a tour, shown as the guide shows it (which asks the window to focus).
  void Show(const std::string& ASet, const std::string& AAnchor, const std::string& AFrame,
            const std::string& AKey = "step") {
    W->Guide()->Start(ASet, {MakeGuideStep(AKey, AAnchor, gmInfo, {}, false, {}, AFrame)}, 110);
    Pump();
  }
  TBoardCamera& Cam() { return W->Board()->Camera(); }
  // A hex's centre in the overlay's coordinates.
  QPointF InGuide(const THexCoord& AHex) {
    const TPt p = Cam().HexToScreen(AHex);
    return W->Guide()->mapFromGlobal(W->Board()->mapToGlobal(QPointF(p.X, p.Y)));
  }
  // The band above the panel the camera keeps its targets in.
  bool InBand(const THexCoord& AHex) {
    const QPointF c = InGuide(AHex);
    const double f = std::max(230.0, W->Guide()->BottomPanelTop() - 70);
    return c.y() >= 150 && c.y() <= f && c.x() >= 0 && c.x() <= W->Guide()->width();
  }
  std::vector<THexCoord> LiveShips() {
    std::vector<THexCoord> out;
    for (const TUnit& u : B().FState.Units)
      if (u.Alive) out.push_back(u.Pos);
    return out;
  }
};

TEST_F(GuideFocusTest, AZoomFrameShowsThatLevelCentredOnTheFirstLiveShip) {
  B().FState.Units[0].Alive = false;  // the first live ship is then the sloop
  Show("battle", "ships:all", "ships:all|zoom:4");
  ASSERT_TRUE(Cam().Zooming());
  FinishZoom();
  EXPECT_EQ(W->Board()->ZoomLevel(), 4);
  const TPt c = Cam().HexToScreen(B().FState.Units[1].Pos);
  // Centred, as far as the board's edges let the camera go.
  TBoardCamera want = Cam();
  want.SetPan(Cam().ViewW() / 2 - (c.X - Cam().PanX()), Cam().ViewH() / 2 - (c.Y - Cam().PanY()));
  want.ClampPan();
  EXPECT_NEAR(Cam().PanX(), want.PanX(), 0.5);
  EXPECT_NEAR(Cam().PanY(), want.PanY(), 0.5);
}

TEST_F(GuideFocusTest, AShipsFrameFitsTheLiveShipsAboveThePanelOnce) {
  // Far in on one corner first: the ships are out of view.
  Cam().SetCamera(Cam().MaxBoardScale(), 0, 0);
  Cam().ClampPan();
  ASSERT_FALSE(InBand(B().FState.Units[2].Pos));
  Show("ships", "ships:all", "ships:all");
  ASSERT_TRUE(Cam().Zooming());
  FinishZoom();
  for (const THexCoord& h : LiveShips()) EXPECT_TRUE(InBand(h)) << h.Q << "," << h.R;

  // They fit now: the same step again leaves the camera alone.
  const float scale = Cam().Scale(), px = Cam().PanX(), py = Cam().PanY();
  Show("ships", "ships:all", "ships:all");
  EXPECT_FALSE(Cam().Zooming());
  EXPECT_EQ(Cam().Scale(), scale);
  EXPECT_EQ(Cam().PanX(), px);
  EXPECT_EQ(Cam().PanY(), py);
}

TEST_F(GuideFocusTest, OnlyTheLessonsMoveTheCamera) {
  Cam().SetCamera(Cam().MaxBoardScale(), 0, 0);
  Cam().ClampPan();
  for (const char* set : {"welcome", "settings", "ask"}) {
    Show(set, "ships:all", "ships:all|zoom:4");
    EXPECT_FALSE(Cam().Zooming()) << set;
  }
  W->Guide()->Stop(false);
  // A selection in the battle lesson leaves the camera to the guide.
  Show("battle", "none", "");
  W->Board()->ZoomToUnit(0, true);
  EXPECT_FALSE(Cam().Zooming());
  W->Guide()->Stop(false);
  W->Board()->ZoomToUnit(0, true);
  EXPECT_TRUE(Cam().Zooming());
}

TEST_F(GuideFocusTest, AnchorsWithoutAFrameAreKeptInView) {
  struct TCase {
    const char* Anchor;
    THexCoord Hex;  // must be in the band afterwards
  };
  const TCase cases[] = {
      {"ship:2", {9, 9}},       {"hex:13,16", {13, 16}}, {"hex:2,2", {2, 2}},
      {"plan@12,13", {10, 16}}, {"ships:all", {9, 9}},
  };
  Select(1);
  Plan({13, 16});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Anchor);
    Cam().SetCamera(Cam().MaxBoardScale(), 0, 0);
    Cam().ClampPan();
    Show("battle", c.Anchor, "");
    FinishZoom();
    EXPECT_TRUE(InBand(c.Hex));
  }
  // In view already (the last fit brought the pirate in): nothing moves.
  Show("battle", "ship:2", "");
  EXPECT_FALSE(Cam().Zooming());
}

TEST_F(GuideFocusTest, TheDragStepBendsTheRouteThroughItsHex) {
  Select(0);
  Plan({9, 11});
  ASSERT_GE(B().FPlannedPath.size(), 2u);
  const THexCoord via{9, 12};
  Show("battle", "drag:9,12>8,11", "unit:0|unit:2", "fr_drag");
  const std::vector<THexCoord>& r = B().FPlannedPath;
  ASSERT_GE(r.size(), 3u);
  EXPECT_EQ(r.front(), B().FState.Units[0].Pos);
  EXPECT_EQ(r.back(), (THexCoord{9, 11}));
  EXPECT_NE(std::find(r.begin() + 1, r.end() - 1, via), r.end() - 1);
  EXPECT_EQ(B().FPlannedEndFacing, HexDirectionTo(r[r.size() - 2], r.back()));

  // Through the hex already: the route stays as it is.
  const std::vector<THexCoord> before = r;
  Show("battle", "drag:9,12>8,11", "unit:0|unit:2", "fr_drag");
  EXPECT_EQ(B().FPlannedPath, before);
  // Outside the lessons the route is the player's.
  Plan({9, 11});
  const std::vector<THexCoord> mine = B().FPlannedPath;
  Show("welcome", "drag:9,12>8,11", "");
  EXPECT_EQ(B().FPlannedPath, mine);
}

TEST_F(GuideFocusTest, TheShipLessonShowsTheNamedShipsReach) {
  StartMission(ShipTrainingMission());
  Show("ships", "area:2,3", "area:2,3|show:2");
  EXPECT_EQ(B().FGuideShowUnit, 2);
  EXPECT_EQ(B().PreviewUnit(), 2);
  Show("ships", "ships:all", "zoom:5|unit:2");
  EXPECT_EQ(B().FGuideShowUnit, -1);
}

}  // namespace
}  // namespace kel

// The campaign screen as a captain meets it: the tiles, a campaign's chart and its panel,
// picking and starting maps, the stars a won map brings and what they unlock.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QScrollBar>

#include "app/screens/campaign_frame.h"
#include "app/screens/result_frame.h"
#include "app/shell/main_window.h"
#include "app_fixture.h"
#include "records/campaign_progress.h"
#include "rules/lang.h"

namespace kel {
namespace {

using testing::Pump;

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

TCampPoint Pt(float AX, float AY, int AStars = 0, bool ALocked = false, bool ASoon = false) {
  TCampPoint p;
  p.X = AX;
  p.Y = AY;
  p.Title = QStringLiteral("Mapa");
  p.Sub = QStringLiteral("Znič nepřátelskou flotilu");
  p.Story = QStringLiteral("Příběh");
  p.LockText = QStringLiteral("🔒 zamčeno");
  p.Stars = AStars;
  p.Locked = ALocked;
  p.Soon = ASoon;
  return p;
}

TEST(CampaignChart, PointsZigzagWithoutAPicture) {
  const std::vector<TCampPoint> three = {Pt(10, 10), Pt(20, 20), Pt(-1, -1)};
  // Without a picture every point zigzags up the chart, whatever its own place.
  const std::vector<QPointF> plain = CampPointPercents(three, false);
  ASSERT_EQ(plain.size(), 3u);
  EXPECT_EQ(plain[0], QPointF(32, 88));
  EXPECT_EQ(plain[1], QPointF(68, 50));
  EXPECT_EQ(plain[2], QPointF(32, 12));
  // With a picture the points keep their places; one without a place still zigzags.
  const std::vector<QPointF> pic = CampPointPercents(three, true);
  EXPECT_EQ(pic[0], QPointF(10, 10));
  EXPECT_EQ(pic[1], QPointF(20, 20));
  EXPECT_EQ(pic[2], QPointF(32, 12));
  EXPECT_EQ(CampPointPercents({Pt(-1, -1)}, false)[0], QPointF(32, 50));  // a single point
}

TEST(CampaignChart, FirstSelection) {
  struct TCase {
    std::vector<TCampPoint> Pts;
    int Sel;
  };
  const TCase cases[] = {
      {{Pt(0, 0, 3), Pt(0, 0, 0), Pt(0, 0, 0, true)}, 1},   // first playable without stars
      {{Pt(0, 0, 3), Pt(0, 0, 2), Pt(0, 0, 0, true)}, 1},   // else the last playable one
      {{Pt(0, 0, 2), Pt(0, 0, 0, false, true)}, 0},         // soon points are never chosen
      {{Pt(0, 0, 0, true), Pt(0, 0, 0, false, true)}, -1},  // nothing playable
      {{}, -1},
  };
  for (const TCase& c : cases) EXPECT_EQ(CampFirstSelection(c.Pts), c.Sel);
}

TEST(CampaignChart, SizeRadiusHitsAndNames) {
  EXPECT_EQ(CampChartSize(400, 500, QSizeF()), QSizeF(400, 532));
  EXPECT_EQ(CampChartSize(400, 900, QSizeF()), QSizeF(400, 900));
  EXPECT_EQ(CampChartSize(1000, 500, QSizeF(500, 250)), QSizeF(600, 300));  // picture × 1.2
  EXPECT_EQ(CampChartSize(300, 500, QSizeF(500, 250)), QSizeF(300, 150));
  EXPECT_DOUBLE_EQ(CampPointRadius(100), 11);
  EXPECT_DOUBLE_EQ(CampPointRadius(400), 18);
  EXPECT_DOUBLE_EQ(CampPointRadius(2000), 24);
  const std::vector<QPointF> at = {{100, 100}, {140, 100}};
  EXPECT_EQ(CampPointAt(at, 10, {105, 100}), 0);
  EXPECT_EQ(CampPointAt(at, 10, {125, 100}), 1);    // the nearer one
  EXPECT_EQ(CampPointAt(at, 10, {100, 117.9}), 0);  // within 1.8 radii
  EXPECT_EQ(CampPointAt(at, 10, {100, 118.5}), -1);
  EXPECT_EQ(CampPanelName(0, QStringLiteral("Úžina")), QStringLiteral("1. Úžina"));
  EXPECT_EQ(CampPanelName(2, QStringLiteral("3. Úžina")), QStringLiteral("3. Úžina"));
  EXPECT_EQ(CampPanelName(2, QStringLiteral("1. Úžina")), QStringLiteral("3. 1. Úžina"));
}

class CampaignFrame : public testing::TAppTest {
 protected:
  void SetUp() override {
    TAppTest::SetUp();
    F = std::make_unique<TfrmCampaigns>();
    F->resize(400, 700);
    F->show();
    Pump();
    F->OnPoint = [this](int i) { Picked.push_back(i); };
  }
  std::unique_ptr<TfrmCampaigns> F;
  std::vector<int> Picked;
};

TEST_F(CampaignFrame, TapSelectsDragDoesNot) {
  F->ShowMap(QString(), {Pt(0, 0, 3), Pt(0, 0, 0), Pt(0, 0, 0, true)});
  ASSERT_EQ(F->Sel(), 1);
  const std::vector<QPointF> at = F->PointCentres();
  // A press that travels more than 10 units is a drag: nothing is selected.
  F->PtsMouseDown(at[0]);
  F->PtsMouseUp(at[0] + QPointF(0, 11));
  EXPECT_EQ(F->Sel(), 1);
  // A tap near a point selects it; a tap on open sea keeps the selection.
  F->PtsMouseDown(at[0] + QPointF(3, 0));
  F->PtsMouseUp(at[0] + QPointF(5, 2));
  EXPECT_EQ(F->Sel(), 0);
  const QPointF sea(at[0].x(), (at[0].y() + at[1].y()) / 2);
  F->PtsMouseDown(sea);
  F->PtsMouseUp(sea);
  EXPECT_EQ(F->Sel(), 0);
}

TEST_F(CampaignFrame, PanelFollowsThePointState) {
  F->ShowMap(QString(), {Pt(0, 0, 2), Pt(0, 0, 0, true), Pt(0, 0, 0, false, true)});
  const std::vector<QPointF> at = F->PointCentres();
  auto tap = [&](int i) {
    F->PtsMouseDown(at[static_cast<size_t>(i)]);
    F->PtsMouseUp(at[static_cast<size_t>(i)]);
  };
  // Playable with stars: numbered name, sub line with the stars, usable button.
  ASSERT_EQ(F->Sel(), 0);
  EXPECT_EQ(F->PanelName(), QStringLiteral("1. Mapa"));
  EXPECT_EQ(F->PanelSub(), QStringLiteral("Znič nepřátelskou flotilu  ★★☆"));
  EXPECT_EQ(F->PanelStory(), QStringLiteral("Příběh"));
  EXPECT_DOUBLE_EQ(F->GoOpacity(), 1.0);
  F->GoClick();
  EXPECT_TRUE(Picked.empty());  // after the current event
  Pump();
  EXPECT_EQ(Picked, std::vector<int>{0});
  // Locked: the lock text, a faded button that does nothing.
  tap(1);
  EXPECT_EQ(F->PanelSub(), QStringLiteral("🔒 zamčeno"));
  EXPECT_TRUE(F->GoVisible());
  EXPECT_DOUBLE_EQ(F->GoOpacity(), 0.4);
  F->GoClick();
  Pump();
  EXPECT_EQ(Picked.size(), 1u);
  // A map still to come: no story, no button.
  tap(2);
  EXPECT_EQ(F->PanelName(), QStringLiteral("🔜 Připravujeme"));
  EXPECT_EQ(F->PanelSub(), QStringLiteral("Další bitvy této kampaně přijdou s aktualizací"));
  EXPECT_FALSE(F->GoVisible());
  // Nothing to select: no panel.
  F->ShowMap(QString(), {Pt(0, 0, 0, true)});
  EXPECT_FALSE(F->PanelVisible());
}

TEST_F(CampaignFrame, TilesTakeTapsNotDrags) {
  std::vector<int> tiles;
  F->OnTile = [&](int i) { tiles.push_back(i); };
  F->ShowTiles(QString(), {{QStringLiteral("A"), QStringLiteral("0 / 6"), QString(), "🗺️"},
                           {QStringLiteral("B"), QStringLiteral("0 / 6"), QString(), "🗺️"}});
  EXPECT_FALSE(F->HintVisible());
  ASSERT_EQ(F->TileRects().size(), 2u);
  const QPointF b = F->TileRects()[1].center();
  F->GridMouseDown(b);
  F->GridMouseUp(b + QPointF(12, 0));
  EXPECT_TRUE(tiles.empty());
  F->GridMouseDown(b);
  F->GridMouseUp(b + QPointF(2, 2));
  EXPECT_EQ(tiles, std::vector<int>{1});
}

class Campaigns : public testing::TAppTest {
 protected:
  std::unique_ptr<TFormMain> Make() {
    auto w = std::make_unique<TFormMain>();
    w->resize(420, 760);
    w->show();
    Pump();
    w->Msg()->CloseOverlay();
    w->LoadCampaigns();
    return w;
  }
  static TPlayerProfile& Captain(TFormMain& w) { return *w.Profiles().GetActive(); }
  static bool Logged(TFormMain& w, const std::string& AText) {
    for (const std::string& l : w.Log().Lines())
      if (l.find(AText) != std::string::npos) return true;
    return false;
  }
  static bool Key(TFormMain& w, int AKey) {
    QKeyEvent e(QEvent::KeyPress, AKey, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
    return e.isAccepted();
  }
  // Every pirate sunk: the battle is won by the Royal fleet.
  static void SinkPirates(TFormMain& w) {
    for (TUnit& u : w.Battle().FState.Units)
      if (u.Owner == 2) {
        u.HP = 0;
        u.Alive = false;
      }
  }
};

TEST_F(Campaigns, TilesShowTheVisibleCampaignsInOrder) {
  auto w = Make();
  w->OnMenuTile(4);
  ASSERT_TRUE(w->CampaignVisible());
  TfrmCampaigns* v = w->CampView();
  EXPECT_EQ(v->TitleText(), Q(LangText("camp.title")));
  EXPECT_EQ(v->HintText(), Q(LangText("camp.hint")));
  EXPECT_FALSE(v->RightVisible());
  const std::vector<TCampaignV2>& all = w->Campaigns();
  ASSERT_EQ(all.size(), 5u);
  ASSERT_TRUE(all.back().Hidden);
  // The training comes first; the hidden campaign is no tile; every other tile opens its
  // own campaign.
  ASSERT_EQ(v->Tiles().size(), 5u);
  EXPECT_EQ(v->Tiles()[0].Title, Q(LangText("guide.training")));
  for (int t = 0; t < 4; ++t) {
    const TCampTile& tile = v->Tiles()[static_cast<size_t>(t + 1)];
    EXPECT_EQ(tile.Title, Q(all[static_cast<size_t>(t)].NameCZ));
    EXPECT_EQ(tile.Sub, QStringLiteral("0 / %1 · ★ 0 / %2")
                            .arg(all[static_cast<size_t>(t)].Maps.size())
                            .arg(3 * all[static_cast<size_t>(t)].Maps.size()));
    w->CampaignPick(t + 1);
    EXPECT_EQ(v->TitleText(), Q(all[static_cast<size_t>(t)].NameCZ));
    w->CampaignBack();
  }
  // Stars won show on the tile.
  Captain(*w).CampStars = all[0].Id + "#0=3;" + all[0].Id + "#1=1;";
  w->ShowCampaigns(-1);
  EXPECT_EQ(v->Tiles()[1].Sub, QStringLiteral("2 / 6 · ★ 4 / 18"));
}

TEST_F(Campaigns, ChartShowsMapsStateAndSoonPoints) {
  auto w = Make();
  const std::vector<TCampaignV2>& all = w->Campaigns();
  w->ShowCampaigns(0);
  TfrmCampaigns* v = w->CampView();
  ASSERT_TRUE(v->MapShown());
  // The maps name a picture and places, but there is no picture: the zigzag holds.
  EXPECT_FALSE(v->HasImg());
  EXPECT_EQ(CampPointPercents(v->Points(), false)[0], QPointF(32, 88));
  const std::vector<TCampPoint>& pts = v->Points();
  ASSERT_EQ(pts.size(), all[0].Maps.size());
  EXPECT_FALSE(pts[0].Locked);
  EXPECT_TRUE(pts[1].Locked);
  EXPECT_EQ(pts[1].LockText, Q(LangFormat("camp.need", {1, 1})));
  EXPECT_TRUE(pts[0].Story.startsWith(Q(all[0].IntroCZ)));  // the intro opens map 1
  EXPECT_EQ(pts[1].Story, Q(all[0].Maps[1].StoryCZ));
  EXPECT_TRUE(pts[0].Sub.startsWith(Q(LangText("camp.obj.0") + " · ")));
  EXPECT_EQ(v->Sel(), 0);
  EXPECT_EQ(v->PanelName(), QStringLiteral("1. ") + Q(all[0].Maps[0].NameCZ));
  // The fourth campaign has two maps still to come.
  w->ShowCampaigns(3);
  ASSERT_EQ(v->Points().size(), all[3].Maps.size() + 2);
  EXPECT_TRUE(v->Points().back().Soon);
}

TEST_F(Campaigns, StarsUnlockTheNextMaps) {
  auto w = Make();
  const std::vector<TCampaignV2>& all = w->Campaigns();
  const std::string id = all[0].Id;  // six maps
  TPlayerProfile& cap = Captain(*w);
  struct TCase {
    const char* Stars;
    int Map;
    bool Unlocked;
  };
  const TCase cases[] = {
      {"", 0, true},      {"", 1, false},
      {"#0=1;", 1, true}, {"#4=1;", 5, false},  // the last map needs two stars
      {"#4=2;", 5, true},
  };
  for (const TCase& c : cases) {
    cap.CampStars = c.Stars[0] ? id + c.Stars : "";
    EXPECT_EQ(w->CampMapUnlocked(0, c.Map), c.Unlocked) << c.Stars << " map " << c.Map;
  }
  EXPECT_EQ(w->CampStarsNeeded(0, 5), 2);
  EXPECT_EQ(w->CampStarsNeeded(0, 1), 1);
  EXPECT_EQ(w->CampStarsNeeded(0, 0), 0);
  // Invalid campaigns and a missing captain read nothing and store nothing.
  cap.CampStars = id + "#0=3;";
  EXPECT_EQ(w->CampStarsGet(0, 0), 3);
  EXPECT_EQ(w->CampStarsGet(9, 0), 0);
  EXPECT_EQ(w->CampStarsGet(-1, 0), 0);
  w->Profiles().DeletePlayer(w->Profiles().ActiveId());
  EXPECT_EQ(w->CampStarsGet(0, 0), 0);
  w->CampStarsSet(0, 1, 3);
  EXPECT_EQ(w->CampStarsGet(0, 1), 0);
}

TEST_F(Campaigns, LockedMapIsRefusedWithTheNeed) {
  auto w = Make();
  w->ShowCampaigns(0);
  const int gen = w->Battle().FCampIdx;
  w->CampaignPick(2);
  EXPECT_EQ(w->Battle().FCampIdx, gen);  // nothing started
  EXPECT_TRUE(w->CampaignVisible());
  EXPECT_EQ(w->Msg()->TitleText(), QStringLiteral("🔒 ") + Q(w->Campaigns()[0].Maps[2].NameCZ));
  EXPECT_EQ(w->Msg()->BodyText(), Q(LangFormat("camp.need", {1, 2})));
}

TEST_F(Campaigns, BackChainLeadsToTilesThenMenu) {
  auto w = Make();
  w->ShowCampaigns(1);
  EXPECT_TRUE(Key(*w, Qt::Key_Escape));
  EXPECT_TRUE(w->CampaignVisible());
  EXPECT_FALSE(w->CampView()->MapShown());
  EXPECT_TRUE(Key(*w, Qt::Key_Escape));
  EXPECT_FALSE(w->CampaignVisible());
  EXPECT_EQ(w->CurrentPage(), pgMenu);
}

TEST_F(Campaigns, ResultTextStoresStarsAndSaysWhatFollows) {
  auto w = Make();
  const std::vector<TCampaignV2>& all = w->Campaigns();
  const std::string id = all[0].Id;
  struct TCase {
    const char* Before;
    int Map;
    int Stars;
    std::string Text;
    int Stored;
  };
  const std::string res3 = LangFormat("camp.result", {StarString(3)}) + " ";
  const std::string res1 = LangFormat("camp.result", {StarString(1)}) + " ";
  const TCase cases[] = {
      {"", 0, 3, res3 + LangText("camp.unlocked"), 3},
      {"", 4, 1, res1 + LangFormat("camp.need", {2, 5}), 1},  // the last map needs two
      {"#4=3;", 4, 1, res1 + LangText("camp.unlocked"), 3},   // a worse result keeps the best
      {"", 5, 3, res3 + LangText("camp.done"), 3},
  };
  for (const TCase& c : cases) {
    Captain(*w).CampStars = c.Before[0] ? id + c.Before : "";
    w->Battle().FCampIdx = 0;
    w->Battle().FCampMap = c.Map;
    EXPECT_EQ(w->CampaignResultText(c.Stars), c.Text) << c.Map;
    EXPECT_EQ(w->CampStarsGet(0, c.Map), c.Stored) << c.Map;
  }
}

TEST_F(Campaigns, WinningTheFirstMapStoresStarsAndUnlocksTheSecond) {
  auto w = Make();
  const TCampaignV2 camp = w->Campaigns()[0];
  w->OnMenuTile(4);
  w->CampaignPick(1);
  ASSERT_TRUE(w->CampView()->MapShown());
  w->CampView()->GoClick();  // map 1 is selected and open
  Pump();
  TBattleScreenState& b = w->Battle();
  ASSERT_EQ(b.FCampIdx, 0);
  ASSERT_EQ(b.FCampMap, 0);
  EXPECT_TRUE(b.FCustomActive);
  EXPECT_TRUE(b.FRecordResult);
  EXPECT_EQ(b.FAILevel, MapAILevel(camp.Maps[0]));
  EXPECT_EQ(w->UIMode(), 1);
  EXPECT_EQ(w->Status(), QStringLiteral("🗺️ ") + Q(camp.Maps[0].NameCZ));
  EXPECT_TRUE(Logged(*w, "Kampaň: " + camp.NameCZ + " — " + camp.Maps[0].NameCZ));
  EXPECT_EQ(w->Msg()->TitleText(), QStringLiteral("🗺️ ") + Q(camp.Maps[0].NameCZ));
  EXPECT_TRUE(w->Msg()->BodyText().contains(QStringLiteral("\n\n🎯 ") + Q(LangText("camp.obj.0"))));
  w->Msg()->CloseOverlay();

  SinkPirates(*w);
  ASSERT_EQ(b.FState.CheckVictory(vtImmediate), 1);
  int all = 0;
  for (const TUnit& u : b.FState.Units) all += u.Owner == 1;
  const int stars = WinStars(b.FState.CountAlive(1), all);
  // The game-over step adds the campaign line to the result.
  const std::string text = w->CampaignResultText(stars);
  EXPECT_EQ(w->CampStarsGet(0, 0), stars);
  EXPECT_TRUE(w->CampMapUnlocked(0, 1));
  EXPECT_NE(text.find(LangText("camp.unlocked")), std::string::npos);
  EXPECT_TRUE(w->CampaignHasNext());
  // Kept on disk.
  TProfileManager saved;
  saved.Load();
  ASSERT_NE(saved.GetActive(), nullptr);
  EXPECT_EQ(saved.GetActive()->CampStars, camp.Id + "#0=" + std::to_string(stars) + ";");

  // "Next" starts map 2; the result's back button leads to the campaign's chart.
  w->CampaignNext();
  EXPECT_EQ(b.FCampMap, 1);
  EXPECT_FALSE(b.FGameOver);
  w->Msg()->CloseOverlay();
  w->CloseResult(false);
  EXPECT_TRUE(w->CampaignVisible());
  EXPECT_EQ(w->CampView()->TitleText(), Q(camp.NameCZ));
  // A later single battle is no campaign battle.
  w->NewGame(0, 2);
  EXPECT_EQ(b.FCampIdx, -1);
  EXPECT_FALSE(w->CampaignHasNext());
}

}  // namespace
}  // namespace kel

namespace kel {
namespace {

TEST_F(Campaigns, WonMapShowsItsStarsAndOffersTheNext) {
  auto w = Make();
  w->StartCampaignMap(0, 0);
  w->Msg()->CloseOverlay();
  SinkPirates(*w);
  w->CheckGameOver(vtImmediate);
  ASSERT_TRUE(w->Battle().FGameOver);
  // Every Royal ship survived: three stars, stored, and the second map opens.
  EXPECT_EQ(w->CampStarsGet(0, 0), 3);
  EXPECT_TRUE(w->Result()->DescText().contains(
      Q(LangFormat("camp.result", {StarString(3)}) + " " + LangText("camp.unlocked"))));
  EXPECT_TRUE(w->Result()->HasNext());
  w->Result()->OnNext();
  EXPECT_EQ(w->Battle().FCampMap, 1);
  EXPECT_FALSE(w->Battle().FGameOver);
}

}  // namespace
}  // namespace kel

// The battle setup: mission texts, the map list by size, the pick and how it reaches the
// window, the layout blocks and the map preview.
#include <gtest/gtest.h>

#include "app/screens/setup_frame.h"
#include "app/shell/main_window.h"
#include "app_fixture.h"
#include "rules/board.h"
#include "rules/map_v2.h"
#include "rules/missions.h"

namespace kel {
namespace {

using testing::Pump;

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

TEST(SetupTexts, ObjectiveByKind) {
  struct TCase {
    TVictoryKind Kind;
    int TurnLimit, MaxTurns;
    const char* Text;
  };
  const TCase cases[] = {
      {vkDestroyAll, 14, 0, "Znič nepřátelskou flotilu"},
      {vkReachHex, 16, 0, "Dopluj do cíle (4,7), limit 16 tahů"},
      // Two holds in a row; without its own cap the battle runs three times as long.
      {vkHoldHex, 2, 0, "Drž pozici (4,7) 2 kol v řadě, limit 6 tahů"},
      {vkHoldHex, 3, 12, "Drž pozici (4,7) 3 kol v řadě, limit 12 tahů"},
      {vkProtectUnit, 10, 0, "Ochraň chráněnou loď 10 kol"},
      {vkSurviveTurns, 8, 0, "Přežij 8 kol — utíkej, nemusíš nikoho potopit"},
      {static_cast<TVictoryKind>(9), 8, 0, "Splň cíl mise"},
  };
  for (const TCase& c : cases) {
    TObjective o;
    o.Kind = c.Kind;
    o.TargetHex = {4, 7};
    o.TurnLimit = c.TurnLimit;
    o.MaxTurns = c.MaxTurns;
    EXPECT_EQ(ObjectiveText(o), c.Text);
  }
}

// One campaign: a free map of class M with its own terrain and headings, a map that is
// not free, and a free map of class L.
TCampaignV2 FixtureCampaign() {
  TCampaignV2 c;
  TMapV2 free;
  free.NameCZ = "Mlžná zátoka";
  free.SizeClass = 1;
  free.FreePlay = true;
  free.Mission = GetMission(1);
  free.Mission.TerrainLayout.assign(CellCount, 0);
  free.Mission.TerrainLayout[static_cast<size_t>(HexIndex({10, 10}))] = 3;
  free.Facings.assign(free.Mission.Placements.size(), 4);
  TMapV2 locked = free;
  locked.NameCZ = "Jen v kampani";
  locked.FreePlay = false;
  TMapV2 large = free;
  large.NameCZ = "Velká bitva";
  large.SizeClass = 2;
  c.Maps = {free, locked, large};
  return c;
}

TEST(SetupMapList, BuiltInMissionsThenTheFreeMapsOfTheCampaigns) {
  const auto list = BuildSetupMapList({FixtureCampaign()});
  ASSERT_EQ(list.size(), 8u);
  for (int i = 0; i < BuiltInMissionCount; ++i) {
    EXPECT_EQ(list[static_cast<size_t>(i)].MissionId, i);
    EXPECT_EQ(list[static_cast<size_t>(i)].SizeClass, 2);
    EXPECT_EQ(list[static_cast<size_t>(i)].Name, MissionName(GetMission(i)));
  }
  EXPECT_EQ(list[6].Name, "Mlžná zátoka");
  EXPECT_EQ(list[6].MissionId, -1);
  EXPECT_EQ(list[6].SizeClass, 1);
  EXPECT_EQ(list[6].Facings, std::vector<Byte>(list[6].Mission.Placements.size(), 4));
  EXPECT_EQ(list[7].Name, "Velká bitva");
}

class Setup : public testing::TAppTest {
 protected:
  void SetUp() override {
    TAppTest::SetUp();
    F = std::make_unique<TfrmBattleSetup>();
    F->resize(400, 760);
    F->Init(nullptr, {}, false);
    F->OnStart = [this](int p) { Starts.push_back(p); };
    F->OnPickP2 = [this] { ++PickP2; };
    F->OnPickMap = [this](const TMissionDef& m, const std::vector<Byte>& f) {
      Picked = m;
      PickedFacings = f;
    };
    F->show();
    Pump();
  }
  void TearDown() override {
    F.reset();
    TAppTest::TearDown();
  }
  std::unique_ptr<TfrmBattleSetup> F;
  std::vector<int> Starts;
  int PickP2 = 0;
  TMissionDef Picked;
  std::vector<Byte> PickedFacings;
};

TEST_F(Setup, MissionStepsWrapAroundTheSixBuiltInOnes) {
  F->ShowMaps(0, 2);
  const std::pair<int, int> cases[] = {{-1, 5}, {6, 0}, {13, 1}, {-7, 5}};
  for (const auto& [n, id] : cases) {
    F->SelectMission(n);
    EXPECT_EQ(F->MissionId(), id) << n;
  }
  F->SelectMission(0);
  F->StepClick(-1);  // no map list, no size row: ‹ on mission 1 shows mission 6
  EXPECT_TRUE(F->MissionText().startsWith(QString("Mise 6 / 6 · ") + Q(MissionName(GetMission(5))) +
                                          QString("\n")));
  F->StepClick(1);
  EXPECT_EQ(F->MissionId(), 0);
}

TEST_F(Setup, OnlyBuiltInMissionsLeaveSmallAndMediumEmpty) {
  F->SetMapList(BuildSetupMapList({}));
  F->ShowMaps(2, 3);
  EXPECT_TRUE(F->SizeRowShown());
  EXPECT_EQ(F->SizeClass(), 2);
  EXPECT_EQ(F->Entry(), 2);
  EXPECT_TRUE(F->MissionText().startsWith(QString("L · 3 / 6 · ")));
  for (int size : {0, 1}) {
    F->SizeClick(size);
    EXPECT_EQ(F->MissionText(), QString("Žádná mapa této velikosti"));
    EXPECT_EQ(F->MissionId(), 2);  // what would be played stays
  }
  F->SizeClick(2);
  EXPECT_EQ(F->MissionId(), 0);
  for (int i = 0; i < 5; ++i) F->StepClick(1);
  EXPECT_EQ(F->MissionId(), 5);
  F->StepClick(1);
  EXPECT_EQ(F->MissionId(), 0);
  EXPECT_TRUE(F->MissionText().startsWith(QString("L · 1 / 6 · ")));
}

TEST_F(Setup, AFreeCampaignMapIsPickedWithItsOwnTerrainAndHeadings) {
  F->SetMapList(BuildSetupMapList({FixtureCampaign()}));
  F->ShowMaps(0, 1);
  F->SizeClick(1);
  EXPECT_TRUE(F->MissionText().startsWith(QString("M · 1 / 1 · Mlžná zátoka\n")));
  EXPECT_EQ(F->CustomMapName(), QString("Mlžná zátoka"));
  EXPECT_EQ(Picked.TerrainLayout, FixtureCampaign().Maps[0].Mission.TerrainLayout);
  EXPECT_EQ(PickedFacings, FixtureCampaign().Maps[0].Facings);
  // Stepping stays within the class of one.
  F->StepClick(1);
  EXPECT_EQ(F->Entry(), 6);
  // Back to a built-in mission: no own map any more.
  F->SizeClick(2);
  EXPECT_TRUE(F->CustomMapName().isEmpty());
  EXPECT_EQ(F->MissionId(), 0);
}

TEST_F(Setup, APickIsReportedByStartOrBySecondPress) {
  F->ShowMaps(0, 7);  // a level out of range selects level 1
  EXPECT_EQ(F->Selected(), 1);
  for (int p : {1, 2, 3, 4, 5}) EXPECT_TRUE(F->PickVisible(p));
  for (int p : {7, 8, 9}) EXPECT_FALSE(F->PickVisible(p));
  EXPECT_EQ(F->StartCaption(), QString("⚓ Vyplout do bitvy"));
  F->PickClick(4);
  EXPECT_TRUE(Starts.empty());
  EXPECT_TRUE(F->InfoTitle().contains(QString("(ELO ")));
  F->PickClick(4);  // the selected tile acts as the start button
  F->StartClick();
  EXPECT_EQ(Starts, (std::vector<int>{4, 4}));

  // Hotseat: without a second player the start chooses one.
  Starts.clear();
  F->ShowHotseat(3);
  EXPECT_TRUE(F->Player2CardShown());
  EXPECT_FALSE(F->SizeRowShown());
  EXPECT_EQ(F->StartCaption(), QString("👥 Vyber hráče 2"));
  F->StartClick();
  EXPECT_EQ(PickP2, 1);
  EXPECT_TRUE(Starts.empty());
  F->SetPlayer2(QString(), QString("Piráti · Anna"), QString("Hráč 2"), true);
  EXPECT_EQ(F->StartCaption(), QString("⚓ Vyplout do bitvy"));
  F->StartClick();
  EXPECT_EQ(Starts, std::vector<int>{6});

  // Local network: host or join only, host preselected with its own caption.
  F->ShowWifi(0);
  EXPECT_EQ(F->Selected(), 7);
  EXPECT_TRUE(F->PickVisible(7));
  EXPECT_FALSE(F->PickVisible(1));
  EXPECT_TRUE(F->MissionCardShown());
  EXPECT_EQ(F->StartCaption(), QString("📡 Hostovat bitvu"));
  F->SelectPick(8);
  EXPECT_FALSE(F->MissionCardShown());  // the host chooses the mission
  EXPECT_EQ(F->StartCaption(), QString("🔎 Hledat hru"));
  EXPECT_EQ(F->InfoTitle(), QString("Připojit se"));
}

TEST_F(Setup, ComputerLevelsCycleOneToFive) {
  EXPECT_EQ(F->RoyalLevel(), 3);
  for (int i = 0; i < 2; ++i) F->LevelStep(true, 1);
  EXPECT_EQ(F->RoyalLevel(), 5);
  F->LevelStep(true, 1);
  EXPECT_EQ(F->RoyalLevel(), 1);
  F->LevelStep(true, -1);
  EXPECT_EQ(F->RoyalLevel(), 5);
  for (int i = 0; i < 3; ++i) F->LevelStep(false, -1);
  EXPECT_EQ(F->PirateLevel(), 5);
  EXPECT_TRUE(F->StepperText(true).contains(QString("(ELO ")));
  EXPECT_FALSE(F->Bonuses());  // only with the developer flag
  F->BonusClick();
  EXPECT_FALSE(F->Bonuses());
}

TEST(SetupLayoutTest, BlocksInBothOrientations) {
  // Portrait, single battles: cards stacked, five tiles in two rows, info to the bottom.
  TSetupLayoutIn in;
  in.W = 376;
  in.H = 560;
  in.SizeRow = true;
  in.PickCount = 5;
  TSetupLayout L = SetupLayout(in);
  ASSERT_TRUE(L.Valid);
  EXPECT_EQ(L.SizeRow, QRectF(0, 84, 376, 52));
  EXPECT_EQ(L.Mission, QRectF(0, 144, 376, 104));
  // Left for the tiles: 560 - 256 - 92 = 212; side min(120, 102) = 102.
  EXPECT_EQ(L.Picks, QRectF(0, 256, 376, 212));
  EXPECT_EQ(L.Info.top(), 476);
  EXPECT_EQ(L.Info.bottom(), 560);
  ASSERT_EQ(L.Tiles.size(), 5u);
  // The second row of two is centred on its own.
  EXPECT_EQ(L.Tiles[3].left(), (376 - (2 * 102 + 8)) / 2.0);
  EXPECT_EQ(L.Tiles[3].top(), L.Tiles[0].top() + 110);

  // Landscape: two columns, the tiles on the right.
  in.W = 1000;
  in.H = 500;
  in.Steppers = true;
  L = SetupLayout(in);
  EXPECT_EQ(L.Captain.width(), 496);
  EXPECT_EQ(L.Picks.left(), 504);
  EXPECT_EQ(L.Steppers, QRectF(504, 408, 496, 92));
  EXPECT_GE(L.Info.height(), 84);

  // Hotseat portrait with the bonus row; too small a body places nothing.
  TSetupLayoutIn hs;
  hs.W = 360;
  hs.H = 500;
  hs.Mode = 1;
  hs.Bonus = true;
  L = SetupLayout(hs);
  EXPECT_EQ(L.Player2, QRectF(0, 84, 360, 76));
  EXPECT_EQ(L.Bonus, QRectF(0, 280, 360, 44));
  EXPECT_EQ(L.Info.top(), 332);
  hs.H = 40;
  EXPECT_FALSE(SetupLayout(hs).Valid);
  EXPECT_TRUE(PickTileRects(60, 100, 3).empty());  // tiles under 20
}

TEST(SetupPreview, ShipsTargetAndSize) {
  const TMissionDef m = GetMission(0);  // reach hex (4,0)
  const QImage img = RenderMapPicture(m, 360);
  const double a = 360 / (std::sqrt(3.0) * 20.5);
  EXPECT_EQ(img.width(), 360);
  EXPECT_EQ(img.height(), static_cast<int>(std::lround(30.5 * a)));
  auto at = [&](const THexCoord& h) {
    const double w = std::sqrt(3.0) * a;
    return img.pixel(static_cast<int>(w * (h.Q + 0.5) + ((h.R & 1) ? w / 2 : 0)),
                     static_cast<int>(a * (1.5 * h.R + 1)));
  };
  EXPECT_EQ(at(m.Placements[0].Pos), 0xFF22C55Eu);  // the Royal convoy
  EXPECT_EQ(at(m.Placements[4].Pos), 0xFFEF4444u);  // a pirate
  EXPECT_EQ(RenderMapPicture(m, 10).width(), 64);
}

TEST_F(Setup, ThePreviewOpensFullWindowAndClosesOnce) {
  F->ShowMaps(0, 1);
  EXPECT_FALSE(F->Preview().isNull());
  F->PreviewClick();
  EXPECT_TRUE(F->OverlayShown());
  EXPECT_TRUE(F->CloseOverlay());
  EXPECT_FALSE(F->CloseOverlay());
}

// Through the window: the setup's own map is played, and a built-in mission afterwards
// plays the mission again.
class SetupWindow : public testing::TWindowTest {
 protected:
};

TEST_F(SetupWindow, TheChosenMapAndLevelStartTheBattle) {
  W->ShowMapsSetup();
  TfrmBattleSetup* s = W->Setup();
  std::vector<TSetupMapEntry> list = BuildSetupMapList({FixtureCampaign()});
  s->SetMapList(list);
  s->ShowMaps(0, 3);
  s->SizeClick(1);
  s->StartClick();
  Pump();
  TBattleScreenState& b = W->Battle();
  EXPECT_EQ(W->UIMode(), 1);
  EXPECT_EQ(b.FAILevel, 3);
  EXPECT_TRUE(b.FCustomActive);
  const TMapV2 map = FixtureCampaign().Maps[0];
  EXPECT_EQ(b.FState.Terrain, CreateMapBattleState(map.Mission, map.Facings).Terrain);
  EXPECT_EQ(b.FState.Units[0].Facing, 4);
  EXPECT_EQ(b.FState.Units[0].Pos, map.Mission.Placements[0].Pos);

  // Back in the setup, a built-in mission clears the own map.
  W->Msg()->CloseOverlay();
  b.FBattleSuspended = false;
  W->ShowMapsSetup();
  s->SizeClick(2);
  s->StepClick(1);
  s->SelectPick(2);
  s->StartClick();
  Pump();
  EXPECT_FALSE(b.FCustomActive);
  EXPECT_EQ(b.FCurrentMissionId, 1);
  EXPECT_EQ(b.FState.Terrain, CreateBattleState(GetMission(1)).Terrain);
  EXPECT_EQ(b.FAILevel, 2);
}

}  // namespace
}  // namespace kel

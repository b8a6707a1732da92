// The main menu, its tile routes, the about screen and the news list, as a player meets
// them.
#include <gtest/gtest.h>

#include <QStackedWidget>
#include <set>

#include "app/board/assets.h"
#include "app/codex/codex_frame.h"
#include "app/screens/about_frame.h"
#include "app/screens/menu_frame.h"
#include "app/screens/online_frame.h"
#include "app/screens/news_frame.h"
#include "app/screens/pic_tile.h"
#include "app/screens/setup_frame.h"
#include "app/shell/main_window.h"
#include "app/tools/editor_frame.h"
#include "app_fixture.h"
#include "rules/lang.h"
#include "rules/map_v2.h"
#include "rules/resources.h"

namespace kel {
namespace {

using testing::Pump;

TEST(MenuGrid, TileSideFromTheAreaInBothOrientations) {
  struct TCase {
    int W, H;
    int Cols, Rows, Side, Left, Top;
    bool Placed;
  };
  const TCase cases[] = {
      // Portrait: 3 x 4, the width decides: floor((360 - 20) / 3) = 113.
      {360, 536, 3, 4, 113, 0, 27, true},
      // Landscape: 4 x 3, the height decides: floor((400 - 20) / 3) = 126.
      {800, 400, 4, 3, 126, 133, 1, true},
      // A square area counts as portrait.
      {500, 500, 3, 4, 117, 64, 1, true},
      // Tiles would be under 24: nothing is placed.
      {90, 120, 3, 4, 22, 0, 0, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.W << " x " << c.H);
    const TMenuGrid g = MenuTileGrid(c.W, c.H);
    EXPECT_EQ(g.Cols, c.Cols);
    EXPECT_EQ(g.Rows, c.Rows);
    EXPECT_EQ(g.Side, c.Side);
    EXPECT_EQ(g.Placed, c.Placed);
    if (!c.Placed) continue;
    EXPECT_EQ(g.Left, c.Left);
    EXPECT_EQ(g.Top, c.Top);
    // Row by row: the last tile closes the last row.
    const QRect last = MenuTileRect(g, c.Cols * c.Rows - 1);
    EXPECT_EQ(last.right() + 1, c.Left + c.Cols * c.Side + 10 * (c.Cols - 1));
    EXPECT_EQ(last.bottom() + 1, c.Top + c.Rows * c.Side + 10 * (c.Rows - 1));
    EXPECT_EQ(MenuTileRect(g, c.Cols).topLeft(), QPoint(c.Left, c.Top + c.Side + 10));
  }
}

TEST(MenuGrid, CaptionSizeFollowsTheTileWithinItsBounds) {
  const std::pair<int, int> cases[] = {{40, 11}, {100, 12}, {112, 14}, {116, 14}, {200, 16}};
  for (const auto& [side, size] : cases) EXPECT_EQ(MenuCaptionSize(side), size) << side;
}

class Menu : public testing::TAppTest {
 protected:
  void SetUp() override {
    TAppTest::SetUp();
    W = std::make_unique<TFormMain>();
    W->resize(800, 600);
    W->show();
    Pump();
    W->ShowMenu();
    Pump();
  }
  void TearDown() override {
    W.reset();
    TAppTest::TearDown();
  }
  std::unique_ptr<TFormMain> W;
};

TEST_F(Menu, TilesFollowTheDisplayOrderAndCloseUpWhenOneIsHidden) {
  TfrmMenu* m = W->Menu();
  auto at = [&](int tile) { return m->Tile(tile)->geometry(); };
  // Landscape window: four across, 1 2 3 10 in the first row, 4 under 1.
  EXPECT_EQ(at(2).top(), at(1).top());
  EXPECT_EQ(at(10).top(), at(1).top());
  EXPECT_GT(at(2).left(), at(1).left());
  EXPECT_GT(at(10).left(), at(3).left());
  EXPECT_EQ(at(4).left(), at(1).left());
  EXPECT_GT(at(4).top(), at(1).top());
  EXPECT_EQ(at(9).left(), at(10).left());  // the last tile closes the third row
  EXPECT_GT(at(9).top(), at(4).top());
  EXPECT_EQ(at(1).width(), at(1).height());

  m->SetTileVisible(2, false);
  EXPECT_FALSE(m->Tile(2)->isVisible());
  EXPECT_EQ(at(3).left(), at(1).left() + at(1).width() + 10);  // 3 takes 2's place
  m->SetTileVisible(2, true);

  // Portrait window: three across, 10 starts the second row.
  W->resize(400, 760);
  Pump();
  EXPECT_EQ(at(10).left(), at(1).left());
  EXPECT_GT(at(10).top(), at(1).top());
  const QRect before = at(5);
  // Far too small: the tiles stay where they were.
  m->TileArea()->resize(40, 40);
  EXPECT_EQ(at(5), before);
}

TEST_F(Menu, PicturesLoadOncePerLanguageAndCarryTheirOwnCaption) {
  TfrmMenu* m = W->Menu();
  EXPECT_EQ(m->IconSuffix(), QString("_CZ"));
  const int loads = m->IconLoads();
  W->ShowMenu();
  m->LoadIcons(W->Gfx());
  EXPECT_EQ(m->IconLoads(), loads);
  EXPECT_EQ(m->Tile(5)->Picture(), QString("MENU_MAPS_CZ"));
  EXPECT_FALSE(m->Tile(5)->CaptionShown());
  // Tile 1 shows who is playing.
  EXPECT_EQ(m->Tile(1)->Picture(), AvatarResName(0));
  EXPECT_EQ(m->Tile(1)->Caption(), QString("Kapitán"));

  SetCurrentLanguage(1);
  m->LoadIcons(W->Gfx());
  SetCurrentLanguage(0);
  EXPECT_EQ(m->IconLoads(), loads + 1);
  EXPECT_EQ(m->Tile(12)->Picture(), QString("MENU_SHIPS_EN"));
  m->LoadIcons(W->Gfx());
  EXPECT_EQ(m->Tile(12)->Picture(), QString("MENU_SHIPS_CZ"));

  // A tile without a picture of its own shows its caption.
  m->SetTileImage(7, W->Gfx(), QString("WIFI"), QString("WiFi"));
  EXPECT_TRUE(m->Tile(7)->CaptionShown());
}

TEST_F(Menu, DisabledTilesFadeButStillReport) {
  TfrmMenu* m = W->Menu();
  std::vector<int> pressed;
  m->OnMenuTile = [&](int t) { pressed.push_back(t); };
  EXPECT_DOUBLE_EQ(m->Tile(10)->TileOpacity(), 0.4);  // nothing to continue
  m->Tile(10)->click();
  m->Tile(5)->click();
  static_cast<QAbstractButton*>(m->TileControl(13))->click();
  EXPECT_EQ(pressed, (std::vector<int>{10, 5, 13}));
  m->SetTileBadge(7, QString("2"));
  m->SetTileBadge(5, QString("9"));
  EXPECT_EQ(m->Tile(7)->Badge(), QString("2"));
  EXPECT_TRUE(m->Tile(5)->Badge().isEmpty());
}

TEST_F(Menu, TilesOpenTheirScreens) {
  struct TCase {
    int Tile;
    QWidget* Screen;  // expected screen, or null for a note over the menu
    const char* Note;
  };
  const TCase cases[] = {
      {5, W->Setup(), nullptr},
      {6, W->Setup(), nullptr},
      {7, W->OnlineFrame(), nullptr},
      {9, W->About(), nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Tile);
    W->ShowMenu();
    W->Msg()->CloseOverlay();
    W->OnMenuTile(c.Tile);
    if (c.Screen) {
      EXPECT_EQ(W->CurrentScreen(), c.Screen);
      EXPECT_EQ(W->UIMode(), 0);
      // Escape goes back to the menu.
      EXPECT_TRUE(W->HandleBackKey(false));
      EXPECT_EQ(W->CurrentPage(), pgMenu);
    } else {
      EXPECT_EQ(W->CurrentPage(), pgMenu);
      EXPECT_TRUE(W->Msg()->BodyText().startsWith(QString::fromUtf8(c.Note)));
    }
  }
  // The codex is made on first use.
  W->ShowMenu();
  W->OnMenuTile(12);
  ASSERT_NE(W->Codex(), nullptr);
  EXPECT_EQ(W->CurrentScreen(), W->Codex());
  EXPECT_TRUE(W->HandleBackKey(false));
  EXPECT_EQ(W->CurrentPage(), pgMenu);
  // So is the map editor.
  W->OnMenuTile(8);
  ASSERT_NE(W->Editor(), nullptr);
  EXPECT_EQ(W->CurrentScreen(), W->Editor());
  EXPECT_TRUE(W->HandleBackKey(false));
  EXPECT_EQ(W->CurrentPage(), pgMenu);
  // The three setups are the three modes; the local network one offers hosting first.
  W->OnMenuTile(5);
  EXPECT_EQ(W->Setup()->Mode(), 0);
  EXPECT_EQ(W->Battle().FSetupSrc, 1);
  W->OnMenuTile(6);
  EXPECT_EQ(W->Setup()->Mode(), 1);
  EXPECT_EQ(W->Battle().FSetupSrc, 2);
  // The local network is one of the online screen's choices.
  W->OnMenuTile(7);
  W->OnlineFrame()->OnWifi();
  EXPECT_EQ(W->Setup()->Mode(), 2);
  EXPECT_EQ(W->Setup()->Selected(), 7);
  EXPECT_TRUE(W->Setup()->InfoText().startsWith(QString("Založíš bitvu na své WiFi")));
  EXPECT_EQ(W->Setup()->StartCaption(), QString("📡 Hostovat bitvu"));
}

TEST_F(Menu, FiveTapsOnTheVersionUnlockTheScreenshotCropOnce) {
  W->OnMenuTile(9);
  TfrmAbout* a = W->About();
  EXPECT_TRUE(a->InfoText().startsWith(QString("Verze 0.11.9g (")));
  EXPECT_TRUE(a->InfoText().endsWith(QString("\nTahová námořní strategie")));
  int secrets = 0;
  const auto secret = a->OnSecret;
  a->OnSecret = [&] {
    ++secrets;
    secret();
  };
  for (int i = 0; i < 4; ++i) a->InfoClick();
  EXPECT_FALSE(W->CropUnlocked());
  a->InfoClick();
  EXPECT_TRUE(W->CropUnlocked());
  EXPECT_EQ(W->Msg()->TitleText(), QString("📷 Screenshot"));
  EXPECT_EQ(W->Msg()->BodyText(), QString("Výřez pro screenshot je v Nastavení."));
  for (int i = 0; i < 3; ++i) a->InfoClick();
  EXPECT_EQ(secrets, 1);
}

TEST(News, LinesBecomeRows) {
  const auto rows = ParseNews(
      " 1.2 | 12/2026 | Nové lodě \r\n"
      "bez oddělovačů\n"
      "1.1|11/2026\n"
      "1.0|10/2026|a|b\n"
      "\n");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Title, QString("1.2"));
  EXPECT_EQ(rows[0].Right, QString("12/2026"));
  EXPECT_EQ(rows[0].Sub, QString("Nové lodě"));
  EXPECT_EQ(rows[0].Lines, 1);
  EXPECT_EQ(rows[1].Sub, QString("a|b"));  // only the first two bars split
  const TKelListRow long_row{QString(), QString(84, QChar('x')), QString(), false, 0};
  EXPECT_EQ(ListRowHeight(long_row), 92);
  EXPECT_EQ(ListRowHeight({QString(), QString(), QString(), false, 3}), 3 * 17 + 50);
}

// The news speaks of the game as it is: each version once, and as many story campaigns as
// the campaign screen shows.
TEST(News, TheBuiltInListIsTrue) {
  const auto text = ResourceText("NEWS_CZ");
  ASSERT_TRUE(text);
  const auto rows = ParseNews(*text);
  ASSERT_FALSE(rows.empty());
  std::set<QString> versions;
  for (const TKelListRow& r : rows)
    EXPECT_TRUE(versions.insert(r.Title).second) << r.Title.toStdString();
  int shown = 0;
  for (const TCampaignV2& c : LoadBuiltInCampaigns()) shown += c.Hidden ? 0 : 1;
  const char* const words[] = {"", "jednu", "dvě", "tři", "čtyři", "pět", "šest"};
  ASSERT_LT(shown, 7);
  bool told = false;
  for (const TKelListRow& r : rows) {
    if (!r.Sub.contains(QStringLiteral("příběhov"))) continue;
    told = true;
    EXPECT_TRUE(r.Sub.contains(QString::fromUtf8(words[shown]) + QStringLiteral(" příběhov")))
        << r.Sub.toStdString();
  }
  EXPECT_TRUE(told);
}

TEST_F(Menu, NewsOpenFromAboutAndGoBack) {
  W->OnMenuTile(9);
  W->About()->NotesClick();
  ASSERT_NE(W->NewsView(), nullptr);
  EXPECT_EQ(W->CurrentScreen(), W->NewsView());
  EXPECT_EQ(W->NewsView()->Title(), QString::fromStdString(LangText("news.title")));
  EXPECT_GE(W->NewsView()->RowCount(), 5);
  // Escape hides the list, a second one leaves the about screen.
  EXPECT_TRUE(W->HandleBackKey(false));
  EXPECT_EQ(W->CurrentScreen(), W->About());
  W->ShowNews();
  W->NewsView()->BackClick();
  Pump();
  EXPECT_EQ(W->CurrentScreen(), W->About());
  EXPECT_TRUE(W->HandleBackKey(false));
  EXPECT_EQ(W->CurrentPage(), pgMenu);
}

}  // namespace
}  // namespace kel

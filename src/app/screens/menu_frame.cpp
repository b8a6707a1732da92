/*
 * Lays out the main menu: a header with the title, the test and log buttons, and an area holding
 * twelve TPicTile tiles. MenuTileGrid picks a grid for the area's size and MenuTileRect places
 * only the visible tiles in kMenuTileOrder, so a hidden tile leaves no gap. LayoutTiles runs on
 * every resize of the area (through eventFilter) and after each visibility change. Each press goes
 * to OnMenuTile with the tile number, 13 for the log and 14 for the test button; disabling a tile
 * only fades it. LoadIcons chooses pictures in the interface language where they exist.
 */
#include "app/screens/menu_frame.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/board/assets.h"
#include "app/screens/pic_tile.h"
#include "app/shell/widgets.h"
#include "rules/lang.h"

namespace kel {

namespace {

// The gap in pixels between tiles, used both when sizing the grid and when placing tiles.
constexpr int kGap = 10;

bool ValidTile(int ATile) {
  return ATile >= 1 && ATile <= 12;
}

}  // namespace

// Example: W 500, H 400 gives 4 x 3; byW = (500 - 30) / 4 = 117.5, byH = (400 - 20) / 3 = 126.7,
// so Side = 117, Left = (500 - 498) / 2 = 1 and Top = (400 - 371) / 2 = 14.
TMenuGrid MenuTileGrid(int W, int H) {
  TMenuGrid g;
  if (W > H) {
    g.Cols = 4;
    g.Rows = 3;
  }
  // A zero or negative size returns an unplaced grid with Side 0.
  if (W <= 0 || H <= 0) return g;
  const double byW = (W - kGap * (g.Cols - 1)) / static_cast<double>(g.Cols);
  const double byH = (H - kGap * (g.Rows - 1)) / static_cast<double>(g.Rows);
  g.Side = static_cast<int>(std::floor(std::min(byW, byH)));
  // Tiles under 24 px are not placed, and LayoutTiles then leaves every tile where it was.
  if (g.Side < 24) return g;
  g.Left = (W - (g.Cols * g.Side + kGap * (g.Cols - 1))) / 2;
  g.Top = (H - (g.Rows * g.Side + kGap * (g.Rows - 1))) / 2;
  g.Placed = true;
  return g;
}

// Tiles fill rows left to right: with 4 columns, K = 5 is column 1 of row 1.
QRect MenuTileRect(const TMenuGrid& AGrid, int K) {
  return QRect(AGrid.Left + (K % AGrid.Cols) * (AGrid.Side + kGap),
               AGrid.Top + (K / AGrid.Cols) * (AGrid.Side + kGap), AGrid.Side, AGrid.Side);
}

// Example: side 100 gives 12.5, rounded to 12; side 117 gives 14.6, so 15; side 200 gives 25,
// clamped to 16.
int MenuCaptionSize(int ASide) {
  // Halves go to the even neighbour, like every rounding of the game.
  return std::clamp(static_cast<int>(std::lrint(ASide / 8.0)), 11, 16);
}

QString MenuTileBaseName(int ATile) {
  static const char* const kNames[] = {"MENU_PROFILE",  "MENU_PROFILE_NEW", "MENU_PROFILE_SWITCH",
                                       "MENU_CAMPAIGN", "MENU_MAPS",        "MENU_HOTSEAT",
                                       "MENU_NET",      "MENU_EDITOR",      "MENU_ABOUT",
                                       "MENU_CONTINUE", "MENU_SETTINGS",    "MENU_SHIPS"};
  // Tile numbers start at 1, so the table is read at ATile - 1; any other number gives an empty
  // name.
  return ValidTile(ATile) ? QString::fromLatin1(kNames[ATile - 1]) : QString();
}

QString MenuTileCaption(int ATile) {
  static const char* const kCaptions[] = {"Profil", "Nový profil", "Změnit profil", "Kampaň",
                                          "Mapy",   "Hotseat",     "WiFi",          "Editor",
                                          "O hře",  "Pokračovat",  "Nastavení",     ""};
  // Tile 12 takes its caption from the language texts, so its empty table entry is never shown.
  if (ATile == 12) return QString::fromStdString(LangText("menu.ships"));
  return ValidTile(ATile) ? QString::fromUtf8(kCaptions[ATile - 1]) : QString();
}

TfrmMenu::TfrmMenu(QWidget* AParent) : QWidget(AParent) {
  auto* header = new QWidget(this);
  header->setFixedHeight(56);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(12, 8, 12, 8);
  row->setSpacing(8);
  auto* title = new QLabel(QStringLiteral("⚓ Keelwright"), header);
  title->setFont(SizedFont(20, true));
  title->setStyleSheet(QStringLiteral("color: #FFD166;"));
  // The test button has no text; LoadIcons gives it its icon.
  FTest = new TFlatButton(QString(), header);
  FTest->SetColors(0xFF13233A, 0xFFFFD166, 0xFFFFFFFF);
  FTest->setFixedSize(44, 40);
  FTest->setAccessibleName(QStringLiteral("Test"));
  FLog = new TFlatButton(QStringLiteral("📜 Deník"), header);
  FLog->SetColors(0xFF13233A, 0xFF38BDF8, 0xFFFFFFFF);
  FLog->SetFontSize(15, true);
  FLog->setFixedHeight(40);
  FLog->setMinimumWidth(110);
  // The filter lights the log button while it is held.
  FLog->installEventFilter(this);
  row->addWidget(title, 1);
  row->addWidget(FTest);
  row->addWidget(FLog);
  connect(FLog, &QAbstractButton::clicked, this, [this] { TileClick(13); });
  connect(FTest, &QAbstractButton::clicked, this, [this] { TileClick(14); });

  FArea = new QWidget(this);
  FArea->installEventFilter(this);
  // Every tile starts visible and enabled, stored at index t - 1.
  for (int t = 1; t <= 12; ++t) {
    auto* tile = new TPicTile(FArea);
    tile->SetCaption(MenuTileCaption(t));
    tile->setObjectName(QStringLiteral("recTile%1").arg(t));
    connect(tile, &QAbstractButton::clicked, this, [this, t] { TileClick(t); });
    FTiles[static_cast<size_t>(t - 1)] = tile;
    FVisible[static_cast<size_t>(t - 1)] = true;
    FEnabled[static_cast<size_t>(t - 1)] = true;
  }

  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  col->addWidget(header);
  col->addWidget(FArea, 1);
  // The version label of the window sits at the bottom right.
  col->addSpacing(22);
}

void TfrmMenu::LoadIcons(TGfxHelper*) {
  // The accessible description marks that the test icon was already set, so it is set only once.
  if (FTest->accessibleDescription().isEmpty()) {
    FTest->SetIcon(QStringLiteral("DEBUGRED"));
    FTest->setAccessibleDescription(QStringLiteral("DEBUGRED"));
  }
  // Language 1 uses the _EN pictures, any other the _CZ ones. FIconSfx starts empty, so the first
  // call always loads.
  const QString sfx = CurrentLanguage() == 1 ? QStringLiteral("_EN") : QStringLiteral("_CZ");
  if (sfx == FIconSfx) return;
  FIconSfx = sfx;
  ++FIconLoads;
  for (int t = 1; t <= 12; ++t) {
    TPicTile* tile = Tile(t);
    const QString base = MenuTileBaseName(t);
    // A picture in the language carries its own caption; a plain one gets the caption.
    if (TKelAssetManager::HasResource(base + sfx)) {
      tile->SetPicture(base + sfx);
      tile->SetCaption(QString());
    } else {
      tile->SetPicture(TKelAssetManager::HasResource(base) ? base : QString());
      tile->SetCaption(MenuTileCaption(t));
    }
  }
}

void TfrmMenu::LayoutTiles() {
  // The area is inset 12 px left and right and 8 px top and bottom; translated(12, 8) below puts
  // each tile back at that offset.
  const TMenuGrid g = MenuTileGrid(FArea->width() - 24, FArea->height() - 16);
  if (!g.Placed) return;
  const int capSize = MenuCaptionSize(g.Side);
  int k = 0;
  // k counts only visible tiles, so the rest close up in display order.
  for (int t : kMenuTileOrder) {
    TPicTile* tile = Tile(t);
    if (!FVisible[static_cast<size_t>(t - 1)]) {
      tile->hide();
      continue;
    }
    tile->setGeometry(MenuTileRect(g, k++).translated(12, 8));
    tile->SetCaptionFont(capSize, capSize + 8);
    tile->show();
  }
}

void TfrmMenu::SetTileEnabled(int ATile, bool AEnabled) {
  if (!ValidTile(ATile)) return;
  FEnabled[static_cast<size_t>(ATile - 1)] = AEnabled;
  // A disabled tile is drawn at 40 % opacity; TileClick still reports its press.
  Tile(ATile)->SetTileOpacity(AEnabled ? 1.0 : 0.4);
}

bool TfrmMenu::TileEnabled(int ATile) const {
  return ValidTile(ATile) && FEnabled[static_cast<size_t>(ATile - 1)];
}

void TfrmMenu::SetTileBadge(int ATile, const QString& AText) {
  // Badges on any tile but 7 are ignored.
  if (ATile == 7) Tile(7)->SetBadge(AText);
}

void TfrmMenu::SetTileVisible(int ATile, bool AVisible) {
  // The test button sits in the header, so hiding it needs no relayout.
  if (ATile == 14) {
    FTest->setVisible(AVisible);
    return;
  }
  if (!ValidTile(ATile)) return;
  FVisible[static_cast<size_t>(ATile - 1)] = AVisible;
  Tile(ATile)->setVisible(AVisible);
  LayoutTiles();
}

bool TfrmMenu::TileVisible(int ATile) const {
  // isHidden reads only the button's own flag, so the answer holds even while the menu itself is
  // hidden.
  if (ATile == 14) return !FTest->isHidden();
  return ValidTile(ATile) && FVisible[static_cast<size_t>(ATile - 1)];
}

// The caption is replaced as given, even when empty; the graphics helper is not used.
void TfrmMenu::SetTileImage(int ATile, TGfxHelper*, const QString& AResName,
                            const QString& ACaption) {
  if (!ValidTile(ATile)) return;
  Tile(ATile)->SetPicture(AResName);
  Tile(ATile)->SetCaption(ACaption);
}

QWidget* TfrmMenu::TileControl(int ATile) const {
  if (ATile == 13) return FLog;
  return ValidTile(ATile) ? Tile(ATile) : nullptr;
}

TPicTile* TfrmMenu::Tile(int ATile) const {
  return ValidTile(ATile) ? FTiles[static_cast<size_t>(ATile - 1)] : nullptr;
}

void TfrmMenu::TileClick(int ATile) {
  if (OnMenuTile) OnMenuTile(ATile);
}

bool TfrmMenu::eventFilter(QObject* AObj, QEvent* AEvent) {
  // A resize of the tile area lays the tiles out again; every event still goes on to the base
  // filter.
  if (AObj == FArea && AEvent->type() == QEvent::Resize) LayoutTiles();
  // The log button lights up like a tile while held.
  if (AObj == FLog) {
    if (AEvent->type() == QEvent::MouseButtonPress) {
      // Pressed: white outline 3 px wide; release or the pointer leaving restores the blue 1 px
      // outline.
      FLog->SetColors(0xFF13233A, 0xFFFFFFFF, 0xFFFFFFFF);
      FLog->SetBorderWidth(3);
    } else if (AEvent->type() == QEvent::MouseButtonRelease || AEvent->type() == QEvent::Leave) {
      FLog->SetColors(0xFF13233A, 0xFF38BDF8, 0xFFFFFFFF);
      FLog->SetBorderWidth(1);
    }
  }
  return QWidget::eventFilter(AObj, AEvent);
}

// One solid dark fill behind the header and the tiles.
void TfrmMenu::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Col(0xFF0B1320));
}

}  // namespace kel

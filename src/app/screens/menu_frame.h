// The main menu: twelve picture tiles in a grid that fits the window in either
// orientation, the log button and the hidden test button in the header. The window
// decides what each tile opens (TFormMain::OnMenuTile).
#pragma once

#include <QRect>
#include <QWidget>
#include <array>
#include <functional>

namespace kel {

class TFlatButton;
class TGfxHelper;
class TPicTile;

// The tiles in display order, left to right and top to bottom.
inline constexpr std::array<int, 12> kMenuTileOrder = {1, 2, 3, 10, 4, 5, 6, 7, 8, 12, 11, 9};

// The grid of the tile area W x H: 4 x 3 when wider than high, else 3 x 4, gap 10,
// square tiles as large as fit, centred. Placed is false when a tile would be under 24.
struct TMenuGrid {
  int Cols = 3;
  int Rows = 4;
  int Side = 0;
  int Left = 0;
  int Top = 0;
  bool Placed = false;
};
TMenuGrid MenuTileGrid(int W, int H);
// The K-th visible tile (0-based) of the grid.
QRect MenuTileRect(const TMenuGrid& AGrid, int K);
// Caption size of a tile of side ASide: ASide / 8, 11 to 16.
int MenuCaptionSize(int ASide);
// Picture base name and caption of a tile 1..12.
QString MenuTileBaseName(int ATile);
QString MenuTileCaption(int ATile);

class TfrmMenu : public QWidget {
 public:
  explicit TfrmMenu(QWidget* AParent = nullptr);

  // Pictures for the interface language; nothing happens when it did not change since
  // the last load.
  void LoadIcons(TGfxHelper* AGfx);
  void LayoutTiles();
  // Tiles 1..12; a disabled tile is shown faded and still reports its press.
  void SetTileEnabled(int ATile, bool AEnabled);
  bool TileEnabled(int ATile) const;
  // Only tile 7 carries a badge.
  void SetTileBadge(int ATile, const QString& AText);
  // Tiles 1..12 (the grid closes up), 14 the test button.
  void SetTileVisible(int ATile, bool AVisible);
  bool TileVisible(int ATile) const;
  void SetTileImage(int ATile, TGfxHelper* AGfx, const QString& AResName, const QString& ACaption);
  // The control of tile 1..12, the log button for 13, nothing otherwise.
  QWidget* TileControl(int ATile) const;
  TPicTile* Tile(int ATile) const;
  const QString& IconSuffix() const { return FIconSfx; }
  // How many times LoadIcons really loaded pictures.
  int IconLoads() const { return FIconLoads; }
  QWidget* TileArea() const { return FArea; }

  // Tile 10 (continue) is offered only with a suspended battle.
  void SetContinueEnabled(bool AEnabled) { SetTileEnabled(10, AEnabled); }
  bool ContinueEnabled() const { return TileEnabled(10); }

  // A tile 1..12, 13 the log button, 14 the test button.
  std::function<void(int)> OnMenuTile;

 protected:
  void paintEvent(QPaintEvent*) override;
  bool eventFilter(QObject* AObj, QEvent* AEvent) override;

 private:
  void TileClick(int ATile);

  std::array<TPicTile*, 12> FTiles{};
  std::array<bool, 12> FVisible{};
  std::array<bool, 12> FEnabled{};
  QString FIconSfx;
  int FIconLoads = 0;
  QWidget* FArea = nullptr;
  TFlatButton* FLog = nullptr;
  TFlatButton* FTest = nullptr;
};

}  // namespace kel

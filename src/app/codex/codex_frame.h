// The codex screen ("Lodě a moře"): tabs of picture tiles, and a page per item with its
// picture, figures, diagram, table and text. Stepping walks the items of one tab in a
// circle (buttons or a sideways swipe). The window decides where the way back leads.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/codex/codex_pages.h"

class QBoxLayout;
class QLabel;
class QScrollArea;
class QSvgRenderer;

namespace kel {

class TFlatButton;
class TGfxHelper;
class TPicTile;
class TPictureBox;

// An SVG picture given as text, as large as the width allows up to a given multiple of its
// own size, keeping its proportions.
class TSvgView : public QWidget {
 public:
  explicit TSvgView(QWidget* AParent = nullptr);
  ~TSvgView() override;
  // False (and nothing shown) when the text is not a picture.
  bool SetSvg(const QString& AText, double AMaxScale = 2);
  bool HasPicture() const;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int AWidth) const override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QSvgRenderer* FSvg = nullptr;
  double FMaxScale = 2;
};

// The picture resource of an item.
QString CodexPicture(const TCodexItem& AItem);
// A table as rich text rows, the head in gold.
QString CodexTableHtml(const TCodexTable& ATable);

class TfrmCodex : public QWidget {
 public:
  explicit TfrmCodex(QWidget* AParent = nullptr);

  void Init(TGfxHelper* AGfx, const QString& ATitle, const QString& ABack, const QStringList& ATabs,
            std::vector<TCodexItem> AItems);
  void SetBackText(const QString& ABack);
  void ShowTab(int ATab);
  // An empty ABackText means the page was opened from a tile ("‹ " + the tab then).
  void ShowDetail(int AItemIdx, const QString& ABackText, const QString& AExtra);
  void ShowList();
  // From a page opened from a tile, back to the tiles; otherwise OnBack.
  void GoBack();
  // -1 previous, +1 next item of the page's tab, in a circle.
  void Step(int ADir);

  const std::vector<TCodexItem>& Items() const { return FItems; }
  int Tab() const { return FTab; }
  int DetailIdx() const { return FDetailIdx; }
  bool FromList() const { return FFromList; }
  // The item of each tile shown, in order.
  const std::vector<int>& TileItems() const { return FTileIdx; }
  void ClickTile(int AK);
  void ClickTab(int ATab);
  QString BackText() const;
  QString NameText() const;
  QString StatsText() const;
  QString InfoText() const;
  QString TableText() const;
  bool DiagramShown() const;
  bool StepShown() const;

  std::function<void()> OnBack;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  bool eventFilter(QObject* AObj, QEvent* AEvent) override;

 private:
  void LayoutTiles();
  void LayoutDetail();

  TGfxHelper* FGfx = nullptr;
  std::vector<TCodexItem> FItems;
  QStringList FTabNames;
  int FTab = 0;
  std::vector<TPicTile*> FTiles;
  std::vector<int> FTileIdx;
  int FDetailIdx = -1;
  bool FFromList = false;
  QString FListBack;
  int FSwipeX = 0;
  int FSwipeY = 0;
  bool FSwiping = false;

  TFlatButton* FBack = nullptr;
  QLabel* FTitle = nullptr;
  QWidget* FTabsRow = nullptr;
  std::vector<TFlatButton*> FTabs;
  QScrollArea* FGrid = nullptr;
  QWidget* FGridArea = nullptr;
  QScrollArea* FDetail = nullptr;
  QBoxLayout* FCols = nullptr;
  TPictureBox* FPic = nullptr;
  QLabel* FName = nullptr;
  QLabel* FStats = nullptr;
  TSvgView* FDiagram = nullptr;
  QLabel* FExtra = nullptr;
  QLabel* FTable = nullptr;
  QLabel* FInfo = nullptr;
  QWidget* FNav = nullptr;
  TFlatButton* FPrev = nullptr;
  TFlatButton* FNext = nullptr;
  QLabel* FPos = nullptr;
};

}  // namespace kel

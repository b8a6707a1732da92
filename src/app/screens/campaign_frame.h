// The campaign screen: the campaigns as a grid of tiles and, for one campaign, its maps
// as numbered points on a chart with their state (locked, playable, stars won), a panel
// with the selected map's objective, opponent and story, and "⚓ Vyplout". The frame only
// shows what the window gives it and reports the player's picks.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QBoxLayout;

namespace kel {

class TFlatButton;
class TGfxHelper;

struct TCampTile {
  QString Title;
  QString Sub;
  QString Res;   // picture stretched over the tile; empty for none
  QString Icon;  // shown large when there is no picture
};

struct TCampPoint {
  float X = -1;  // percent of the chart's width; below 0 placed automatically
  float Y = -1;
  QString Title;
  QString Sub;
  QString Story;
  QString LockText;
  int Stars = 0;
  bool Locked = false;
  bool Soon = false;  // a map still to come
};

// Where the points stand, in percent of the chart: their own place only on a chart with a
// picture; otherwise (and for points without one) a zigzag up the chart, first at the bottom.
std::vector<QPointF> CampPointPercents(const std::vector<TCampPoint>& APts, bool AHasImg);
// The first playable point without stars, else the last playable one, else -1.
int CampFirstSelection(const std::vector<TCampPoint>& APts);
// The chart's size: with a picture min(AFrameW, picture width * 1.2) wide in the picture's
// aspect; without one AFrameW wide and max(AVisibleH, width * 1.33) high.
QSizeF CampChartSize(double AFrameW, double AVisibleH, QSizeF APicture);
// A point's radius: 4.5 % of the chart's width, 11..24.
double CampPointRadius(double AChartW);
// The point nearest to AAt within 1.8 radii of its centre; -1 for none.
int CampPointAt(const std::vector<QPointF>& ACentres, double ARadius, QPointF AAt);
// The panel's name of point AIndex (from 0): the title as it is when it already starts with
// its number and ".", else "n. title".
QString CampPanelName(int AIndex, const QString& ATitle);

class TfrmCampaigns : public QWidget {
 public:
  explicit TfrmCampaigns(QWidget* AParent = nullptr);

  void Init(TGfxHelper* AGfx);
  // The right button is shown only with a caption.
  void SetHeader(const QString& ATitle, const QString& ABack, const QString& ARight);
  void ShowTiles(const QString& AHint, const std::vector<TCampTile>& ATiles);
  void ShowMap(const QString& AMapRes, const std::vector<TCampPoint>& APts);

  // A press and release on the chart (chart coordinates): less than 10 units apart, the
  // nearest point within 1.8 radii is selected.
  void PtsMouseDown(QPointF AAt);
  void PtsMouseUp(QPointF AAt);
  // "⚓ Vyplout": OnPoint with the selection, after the current event, for a playable point.
  void GoClick();

  bool MapShown() const;
  bool HasImg() const { return FHasImg; }
  int Sel() const { return FSel; }
  const std::vector<TCampPoint>& Points() const { return FPts; }
  const std::vector<TCampTile>& Tiles() const { return FTileData; }
  // Where things stand on screen: tiles in the grid, points on the chart.
  const std::vector<QRectF>& TileRects() const { return FTiles; }
  std::vector<QPointF> PointCentres() const;
  double PointRadius() const;
  QRectF ChartRect() const { return FChart; }
  QString TitleText() const;
  QString HintText() const;
  bool HintVisible() const;
  bool RightVisible() const;
  bool PanelVisible() const;
  QString PanelName() const;
  QString PanelSub() const;
  QString PanelStory() const;
  bool GoVisible() const;
  double GoOpacity() const;
  QScrollArea* MapScroll() const { return FMapScroll; }
  QScrollArea* GridScroll() const { return FGridScroll; }

  std::function<void()> OnBack;
  std::function<void()> OnRight;
  std::function<void(int)> OnTile;
  std::function<void(int)> OnPoint;

  // The grid's press handling (the grid widget forwards to these).
  void GridMouseDown(QPointF AAt);
  void GridMouseMove(QPointF AAt);
  void GridMouseUp(QPointF AAt);
  void PtsMouseMove(QPointF AAt);
  void PaintTiles(class QPainter& APainter);
  void PtsPaint(class QPainter& APainter);

 protected:
  void resizeEvent(QResizeEvent*) override;
  void paintEvent(QPaintEvent*) override;

 private:
  TGfxHelper* FGfx = nullptr;
  std::vector<QRectF> FTiles;
  std::vector<TCampTile> FTileData;
  std::vector<TCampPoint> FPts;
  int FSel = -1;
  bool FHasImg = false;
  QString FMapRes;
  QSizeF FPicSize;
  QRectF FChart;  // in the chart widget
  QPointF FPress;
  bool FPressed = false;
  bool FDragged = false;
  int FPressScroll = 0;
  bool FGoActive = false;

  QWidget* FHeader;
  TFlatButton* FBack;
  TFlatButton* FRight;
  QLabel* FTitle;
  QLabel* FHint;
  QStackedWidget* FBody;
  QScrollArea* FGridScroll;
  QWidget* FGrid;
  QWidget* FMapLayer;
  QBoxLayout* FMapBox;
  QScrollArea* FMapScroll;
  QWidget* FPtsBox;
  QWidget* FPanel;
  QLabel* FPtName;
  QLabel* FPtSub;
  QScrollArea* FStoryScroll;
  QLabel* FPtStory;
  TFlatButton* FGo;
  double FGoOpacity = 1;
  QWidget* FPanelHolder;

  void LayoutTiles();
  void LayoutMap();
  void FillPanel();
  void CentreSelection();
  void SetGoLook(double AOpacity);
};

}  // namespace kel

/*
 * Shows campaigns as a scrolling grid of tiles, or one campaign as a scrolling chart of numbered
 * points with a panel for the selected point, switching the two pages in a stacked body. ShowTiles
 * and ShowMap store the data, lay out rectangles and positions, and repaint; the two small painter
 * widgets hand their paint and mouse events back to the frame, which holds all state. Press, move
 * and release share FPress, FPressed, FDragged and FPressScroll, so each press ends as either a
 * drag that scrolls or a tap. A tap on a tile reports OnTile; a tap on a point selects it and
 * refills the panel, whose button reports OnPoint. Without Init's graphics helper, ShowMap never
 * loads a chart picture and draws the sea instead.
 */
#include "app/screens/campaign_frame.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "app/board/assets.h"
#include "app/board/gfx_helper.h"
#include "app/shell/widgets.h"
#include "records/campaign_progress.h"

namespace kel {

namespace {

constexpr double kDragUnits = 10;  // a press that moves this far is a drag, not a tap
constexpr double kTileGap = 12;
// Smallest tile width; LayoutTiles uses it to decide how many columns fit.
constexpr double kTileMinW = 140;
constexpr double kTileH = 150;
// Caps the grid's width so a wide window centres the grid instead of stretching it.
constexpr double kGridMaxW = 960;
constexpr double kChartMaxW = 640;  // a wide window keeps the chart a readable column
// Fixed panel width when the panel stands beside the chart; LayoutMap also uses it to centre the
// chart and panel as one block.
constexpr int kPanelSideW = 380;

// Plain Euclidean distance, used by the drag threshold and by point hit-testing.
double Dist(QPointF A, QPointF B) {
  return std::hypot(A.x() - B.x(), A.y() - B.y());
}

// A vertical-only, transparent scroll area with a thin bar; the caller sets its widget.
QScrollArea* DarkScroll(QWidget* AParent) {
  auto* s = new QScrollArea(AParent);
  s->setFrameShape(QFrame::NoFrame);
  // Content widgets are sized to the viewport's width, so there is never anything to scroll
  // sideways.
  s->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  s->setStyleSheet(QStringLiteral(
      "QScrollArea { background: transparent; }"
      "QScrollArea > QWidget > QWidget { background: transparent; }"
      "QScrollBar:vertical { background: transparent; width: 6px; margin: 0; }"
      "QScrollBar::handle:vertical { background: #334155; border-radius: 3px; min-height: 24px; }"
      "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
      "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
  // Leaves the viewport unfilled so the frame's own dark fill shows through.
  s->viewport()->setAutoFillBackground(false);
  return s;
}

// The tile grid and the chart: they paint and take presses through the frame.
class TGridBox : public QWidget {
 public:
  TGridBox(TfrmCampaigns* AFrame, QWidget* AParent) : QWidget(AParent), FFrame(AFrame) {}

 protected:
  // All drawing is done by the frame, in this widget's coordinates, which FTiles also uses.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    FFrame->PaintTiles(p);
  }
  // Only the left button starts a press; other buttons are ignored.
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) FFrame->GridMouseDown(e->position());
  }
  // Forwarded for every move; the frame ignores moves when no press is active.
  void mouseMoveEvent(QMouseEvent* e) override { FFrame->GridMouseMove(e->position()); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) FFrame->GridMouseUp(e->position());
  }

 private:
  TfrmCampaigns* FFrame;
};

// Does for the chart what TGridBox does for the grid, forwarding to the frame's Pts handlers.
class TPtsBox : public QWidget {
 public:
  TPtsBox(TfrmCampaigns* AFrame, QWidget* AParent) : QWidget(AParent), FFrame(AFrame) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    FFrame->PtsPaint(p);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) FFrame->PtsMouseDown(e->position());
  }
  void mouseMoveEvent(QMouseEvent* e) override { FFrame->PtsMouseMove(e->position()); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) FFrame->PtsMouseUp(e->position());
  }

 private:
  TfrmCampaigns* FFrame;
};

// Calls AFn whenever the watched widget changes size.
class TOnResize : public QObject {
 public:
  // Parented to the watched widget, so the filter is destroyed along with it.
  TOnResize(QWidget* AWatched, std::function<void()> AFn) : QObject(AWatched), FFn(std::move(AFn)) {
    AWatched->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Resize) FFn();
    // Returning false lets the resize reach the widget as usual.
    return false;
  }

 private:
  std::function<void()> FFn;
};

// A word-wrapped label on a transparent background, in the given size and colour.
QLabel* Text(QWidget* AParent, double ASize, bool ABold, const char* AColor) {
  auto* l = new QLabel(AParent);
  l->setFont(SizedFont(ASize, ABold));
  l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(AColor));
  l->setWordWrap(true);
  return l;
}

}  // namespace

// Without a picture, points zigzag up the chart. With n = 3, the step is 76 / 2 = 38, giving
// (32,88), (68,50) and (32,12). A single point sits at (32,50).
std::vector<QPointF> CampPointPercents(const std::vector<TCampPoint>& APts, bool AHasImg) {
  const int n = static_cast<int>(APts.size());
  std::vector<QPointF> out;
  out.reserve(APts.size());
  for (int i = 0; i < n; ++i) {
    const TCampPoint& p = APts[static_cast<size_t>(i)];
    // Stored coordinates are used only on a picture chart, and only when both are non-negative.
    // Other points fall back to the zigzag slot for their index.
    if (AHasImg && p.X >= 0 && p.Y >= 0) {
      out.emplace_back(p.X, p.Y);
      continue;
    }
    const double x = i % 2 == 0 ? 32 : 68;
    const double y = n == 1 ? 50 : 88 - 76.0 / (n - 1) * i;
    out.emplace_back(x, y);
  }
  return out;
}

// Soon and locked points are skipped. For playable stars 3, 0, 2 the result is 1. If all playable
// points have stars, the last playable index is returned. With no playable point the result is -1.
int CampFirstSelection(const std::vector<TCampPoint>& APts) {
  int last = -1;
  for (size_t i = 0; i < APts.size(); ++i) {
    const TCampPoint& p = APts[i];
    if (p.Soon || p.Locked) continue;
    if (p.Stars == 0) return static_cast<int>(i);
    last = static_cast<int>(i);
  }
  return last;
}

// Example with a picture: frame 640 and picture 400×300 give w = min(640, 480) = 480 and a height
// of 360. Without one, frame 640 and visible height 500 give 640 × 851.2.
QSizeF CampChartSize(double AFrameW, double AVisibleH, QSizeF APicture) {
  // An empty or zero-sized picture falls through to the plain sea chart.
  if (APicture.width() > 0 && APicture.height() > 0) {
    const double w = std::min(AFrameW, APicture.width() * 1.2);
    return {w, w * APicture.height() / APicture.width()};
  }
  return {AFrameW, std::max(AVisibleH, AFrameW * 1.33)};
}

// A chart 480 wide gives 21.6; a chart 200 wide gives 9, which is raised to 11.
double CampPointRadius(double AChartW) {
  return std::clamp(AChartW * 0.045, 11.0, 24.0);
}

// The search limit shrinks to each closer hit, so the nearest point wins. Because the test is <=,
// a later point at an equal distance replaces an earlier one. With radius 20, a tap must fall
// within 36 of a centre.
int CampPointAt(const std::vector<QPointF>& ACentres, double ARadius, QPointF AAt) {
  int best = -1;
  double bestD = 1.8 * ARadius;
  for (size_t i = 0; i < ACentres.size(); ++i) {
    const double d = Dist(ACentres[i], AAt);
    if (d <= bestD) {
      bestD = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

// For index 2, "3. Bay" is returned unchanged and "Bay" becomes "3. Bay".
QString CampPanelName(int AIndex, const QString& ATitle) {
  const QString num = QString::number(AIndex + 1) + QLatin1Char('.');
  if (ATitle.startsWith(num)) return ATitle;
  return num + QLatin1Char(' ') + ATitle;
}

// Builds the header, the hint, and a stacked body holding the grid page and the map page (chart
// plus panel).
TfrmCampaigns::TfrmCampaigns(QWidget* AParent) : QWidget(AParent) {
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);

  // Header: back, title, right.
  FHeader = new QWidget(this);
  FHeader->setAutoFillBackground(true);
  QPalette hp = FHeader->palette();
  hp.setColor(QPalette::Window, Col(0xFF0D1B2E));
  FHeader->setPalette(hp);
  auto* hb = new QHBoxLayout(FHeader);
  hb->setContentsMargins(8, 6, 8, 6);
  hb->setSpacing(8);
  auto headerButton = [this](const QString& ACaption) {
    auto* b = new TFlatButton(ACaption, FHeader);
    b->SetColors(0xFF13233A, 0xFF1E3A5F, 0xFFFFFFFF);
    b->SetFontSize(15, true);
    b->SetRadius(10);
    b->setFixedHeight(38);
    return b;
  };
  // Captions stay empty until SetHeader fills them.
  FBack = headerButton(QString());
  FRight = headerButton(QString());
  FTitle = new QLabel(FHeader);
  FTitle->setFont(SizedFont(17, true));
  FTitle->setStyleSheet(QStringLiteral("color: #FFD166;"));
  // An ignored horizontal policy lets a long title be cut off rather than widen the header.
  FTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  hb->addWidget(FBack);
  hb->addWidget(FTitle, 1);
  hb->addWidget(FRight);
  // Kept hidden until SetHeader supplies a caption.
  FRight->hide();
  // The callbacks may be unset, so each is checked before it is called.
  connect(FBack, &QAbstractButton::clicked, this, [this] {
    if (OnBack) OnBack();
  });
  connect(FRight, &QAbstractButton::clicked, this, [this] {
    if (OnRight) OnRight();
  });
  col->addWidget(FHeader);

  FHint = Text(this, 13, false, "#CBD5E1");
  FHint->setContentsMargins(14, 10, 14, 4);
  FHint->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  col->addWidget(FHint);

  FBody = new QStackedWidget(this);
  col->addWidget(FBody, 1);

  // The tile grid.
  FGridScroll = DarkScroll(FBody);
  FGrid = new TGridBox(this, FGridScroll);
  FGridScroll->setWidget(FGrid);
  // Not resizable, because LayoutTiles sets the grid's size itself.
  FGridScroll->setWidgetResizable(false);
  // The tiles are laid out again whenever the grid viewport changes size.
  new TOnResize(FGridScroll->viewport(), [this] { LayoutTiles(); });
  FBody->addWidget(FGridScroll);

  // The chart and the panel of the selected map.
  FMapLayer = new QWidget(FBody);
  // A QBoxLayout rather than a fixed direction, so LayoutMap can put the panel beside the chart or
  // below it.
  FMapBox = new QBoxLayout(QBoxLayout::TopToBottom, FMapLayer);
  FMapBox->setContentsMargins(0, 0, 0, 0);
  FMapBox->setSpacing(0);
  FMapScroll = DarkScroll(FMapLayer);
  FPtsBox = new TPtsBox(this, FMapScroll);
  FMapScroll->setWidget(FPtsBox);
  FMapScroll->setWidgetResizable(false);
  new TOnResize(FMapScroll->viewport(), [this] { LayoutMap(); });
  FMapBox->addWidget(FMapScroll, 1);

  // The holder adds margins around the panel in the stacked layout and sets its fixed width in the
  // side layout.
  FPanelHolder = new QWidget(FMapLayer);
  auto* holder = new QVBoxLayout(FPanelHolder);
  FPanel = new QWidget(FPanelHolder);
  holder->addWidget(FPanel);
  FPanel->setObjectName(QStringLiteral("recPanel"));
  FPanel->setAttribute(Qt::WA_StyledBackground);
  FPanel->setStyleSheet(QStringLiteral(
      "#recPanel { background: #13233A; border: 1px solid #38BDF8; border-radius: 14px; }"));
  auto* pc = new QVBoxLayout(FPanel);
  pc->setContentsMargins(14, 12, 14, 12);
  pc->setSpacing(6);
  FPtName = Text(FPanel, 17, true, "#FFD166");
  FPtSub = Text(FPanel, 13, false, "#94A3B8");
  FStoryScroll = DarkScroll(FPanel);
  // Resizable here, so the story label takes the viewport's width and wraps inside it.
  FStoryScroll->setWidgetResizable(true);
  FPtStory = Text(FStoryScroll, 14, false, "#E2E8F0");
  FPtStory->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  FStoryScroll->setWidget(FPtStory);
  FGo = new TFlatButton(QStringLiteral("⚓ Vyplout"), FPanel);
  FGo->SetColors(0xFF1E3A5F, 0xFFFFD166, 0xFFFFD166);
  FGo->SetBorderWidth(2);
  FGo->SetFontSize(17, true);
  FGo->SetRadius(12);
  FGo->setFixedHeight(48);
  // The button is never disabled; GoClick checks FGoActive and the point's state itself.
  connect(FGo, &QAbstractButton::clicked, this, [this] { GoClick(); });
  pc->addWidget(FPtName);
  pc->addWidget(FPtSub);
  pc->addWidget(FStoryScroll, 1);
  pc->addWidget(FGo);
  FMapBox->addWidget(FPanelHolder);
  FBody->addWidget(FMapLayer);
}

// Clears the selection; a later ShowMap chooses a new one.
void TfrmCampaigns::Init(TGfxHelper* AGfx) {
  FGfx = AGfx;
  FSel = -1;
}

void TfrmCampaigns::SetHeader(const QString& ATitle, const QString& ABack, const QString& ARight) {
  FTitle->setText(ATitle);
  FBack->setText(ABack);
  // The back button is at least 46 wide, otherwise its text width plus 16 of padding.
  FBack->setFixedWidth(std::max(46, FBack->sizeHint().width() + 16));
  FRight->setText(ARight);
  FRight->setVisible(!ARight.isEmpty());
}

// The tiles are copied. Clearing FPressed means a press left over from the other page cannot end
// as a tap here.
void TfrmCampaigns::ShowTiles(const QString& AHint, const std::vector<TCampTile>& ATiles) {
  FTileData = ATiles;
  FHint->setText(AHint);
  FHint->setVisible(!AHint.isEmpty());
  FBody->setCurrentWidget(FGridScroll);
  FPressed = false;
  LayoutTiles();
  // Scrolling to the top happens after LayoutTiles has sized the grid for the new tiles.
  FGridScroll->verticalScrollBar()->setValue(0);
}

// The order matters: FSel must be set before FillPanel, and LayoutMap must set FChart before
// CentreSelection reads point positions.
void TfrmCampaigns::ShowMap(const QString& AMapRes, const std::vector<TCampPoint>& APts) {
  FPts = APts;
  FHint->hide();
  FBody->setCurrentWidget(FMapLayer);
  FMapRes = AMapRes;
  // Reset so a previous campaign's picture size never carries over when no picture loads now.
  FPicSize = QSizeF();
  if (!AMapRes.isEmpty() && FGfx) {
    const QImage img = FGfx->LoadBmpRes(AMapRes);
    // The picture is loaded here only for its size; PtsPaint loads it again by name when painting.
    if (img.width() > 0) FPicSize = img.size();
  }
  FHasImg = FPicSize.width() > 0;
  FPressed = false;
  FSel = CampFirstSelection(FPts);
  FillPanel();
  LayoutMap();
  CentreSelection();
}

bool TfrmCampaigns::MapShown() const {
  return FBody->currentWidget() == FMapLayer;
}

// Example with viewport 700 and 3 tiles: usable = 676, which fits 4 columns, capped to 3. Each
// tile is (676 − 24) / 3 ≈ 217.3 wide, gridW = 676, and x0 = 12.
void TfrmCampaigns::LayoutTiles() {
  const double vw = FGridScroll->viewport()->width();
  const double usable = std::min(vw, kGridMaxW) - 2 * kTileGap;
  const int n = static_cast<int>(FTileData.size());
  int cols = std::max(1, static_cast<int>((usable + kTileGap) / (kTileMinW + kTileGap)));
  // Columns never exceed the tile count, but never drop below 2, so a single tile is only one
  // column's width.
  cols = std::min(cols, std::max(2, n));
  // Tiles are never narrower than 60, even in a very narrow viewport.
  const double tw = std::max(60.0, (usable - (cols - 1) * kTileGap) / cols);
  const double gridW = cols * tw + (cols - 1) * kTileGap;
  const double x0 = std::max(kTileGap, (vw - gridW) / 2);
  FTiles.clear();
  for (int i = 0; i < n; ++i)
    FTiles.emplace_back(x0 + (i % cols) * (tw + kTileGap),
                        kTileGap + (i / cols) * (kTileH + kTileGap), tw, kTileH);
  // Rounds the row count up; with no tiles it is 0 and the grid is only kTileGap high.
  const int rows = (n + cols - 1) / cols;
  FGrid->resize(static_cast<int>(vw), static_cast<int>(kTileGap + rows * (kTileH + kTileGap)));
  FGrid->update();
}

// The side layout is chosen from the frame's own width and height, not from the viewport's.
void TfrmCampaigns::LayoutMap() {
  // A wide window shows the panel beside the chart, a tall one below it.
  const bool side = width() >= 900 && width() > height();
  FMapBox->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  FMapBox->setSpacing(side ? 16 : 0);
  // Side by side the chart and the panel stay one centred block.
  const int block = static_cast<int>(kChartMaxW) + 16 + kPanelSideW;
  // With a frame width of 1200, the block is 640 + 16 + 380 = 1036, giving a margin of 82 on each
  // side.
  const int sideMargin = side ? std::max(12, (width() - block) / 2) : 0;
  FMapBox->setContentsMargins(sideMargin, side ? 12 : 0, sideMargin, side ? 16 : 0);
  FPanelHolder->layout()->setContentsMargins(side ? 0 : 8, side ? 0 : 8, side ? 0 : 8,
                                             side ? 0 : 8);
  if (side) {
    FPanelHolder->setFixedWidth(kPanelSideW);
    FStoryScroll->setMinimumHeight(0);
    FStoryScroll->setMaximumHeight(QWIDGETSIZE_MAX);
  } else {
    FPanelHolder->setMinimumWidth(0);
    FPanelHolder->setMaximumWidth(QWIDGETSIZE_MAX);
    // The story scrolls inside the panel so the chart keeps most of a tall window.
    const int story = std::max(40, static_cast<int>(height() * 0.2));
    FStoryScroll->setMinimumHeight(std::min(story, 90));
    FStoryScroll->setMaximumHeight(story);
  }
  const double vw = FMapScroll->viewport()->width();
  const double vh = FMapScroll->viewport()->height();
  const double frameW = std::min(vw, kChartMaxW);
  const QSizeF chart = CampChartSize(frameW, vh, FHasImg ? FPicSize : QSizeF());
  // The chart is centred horizontally at the top of the chart widget; PointCentres and PtsPaint
  // both rely on FChart.
  FChart = QRectF((vw - chart.width()) / 2, 0, chart.width(), chart.height());
  // Rounding up keeps the chart's last fractional row inside the widget.
  FPtsBox->resize(static_cast<int>(vw), static_cast<int>(std::ceil(chart.height())));
  FPtsBox->update();
}

// Converts percent to pixels. With a chart at left 80 and 480 wide, x = 32 % lands at 80 + 153.6 =
// 233.6.
std::vector<QPointF> TfrmCampaigns::PointCentres() const {
  std::vector<QPointF> out;
  for (const QPointF& p : CampPointPercents(FPts, FHasImg))
    out.emplace_back(FChart.left() + p.x() / 100 * FChart.width(),
                     FChart.top() + p.y() / 100 * FChart.height());
  return out;
}

double TfrmCampaigns::PointRadius() const {
  return CampPointRadius(FChart.width());
}

// Scrolls so the selected point sits mid-viewport. The range is set from the new chart height
// first, so the value is not clamped by an older range. QScrollBar clamps a negative value to 0.
void TfrmCampaigns::CentreSelection() {
  if (FSel < 0 || FSel >= static_cast<int>(FPts.size())) return;
  const double y = PointCentres()[static_cast<size_t>(FSel)].y();
  QScrollBar* bar = FMapScroll->verticalScrollBar();
  bar->setRange(0, std::max(0, FPtsBox->height() - FMapScroll->viewport()->height()));
  bar->setValue(static_cast<int>(y - FMapScroll->viewport()->height() / 2.0));
}

// Must run after every change of FSel or FPts, since it sets the panel and FGoActive.
void TfrmCampaigns::FillPanel() {
  if (FSel < 0 || FSel >= static_cast<int>(FPts.size())) {
    FPanel->hide();
    FGoActive = false;
    return;
  }
  FPanel->show();
  const TCampPoint& p = FPts[static_cast<size_t>(FSel)];
  // A point still to come gets fixed placeholder text; its story and button are hidden.
  if (p.Soon) {
    FPtName->setText(QStringLiteral("🔜 Připravujeme"));
    FPtSub->setText(QStringLiteral("Další bitvy této kampaně přijdou s aktualizací"));
    FPtStory->clear();
    FStoryScroll->hide();
    FGo->hide();
    FGoActive = false;
    return;
  }
  FPtName->setText(CampPanelName(FSel, p.Title));
  // A locked point shows its LockText; otherwise the subtitle is followed by the star string.
  FPtSub->setText(p.Locked
                      ? p.LockText
                      : p.Sub + QStringLiteral("  ") + QString::fromStdString(StarString(p.Stars)));
  FPtStory->setText(p.Story);
  // Set explicitly every time, so a story area hidden by a Soon point reappears.
  FStoryScroll->setVisible(!p.Story.isEmpty());
  FStoryScroll->verticalScrollBar()->setValue(0);
  FGo->show();
  // A locked point keeps its button visible but faded to 0.4, and GoClick ignores it.
  FGoActive = !p.Locked;
  SetGoLook(FGoActive ? 1.0 : 0.4);
  FGo->setCursor(FGoActive ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Blends each channel toward the panel fill, keeping full alpha. At 0.4, a channel of 255 over 19
// gives round(102 + 11.4) = 113.
void TfrmCampaigns::SetGoLook(double AOpacity) {
  // The button drawn at AOpacity over the panel's fill.
  auto fade = [AOpacity](TColor AColor) {
    const QColor c = Col(AColor), back = Col(0xFF13233A);
    auto mix = [AOpacity](int a, int b) {
      return static_cast<int>(std::lround(a * AOpacity + b * (1 - AOpacity)));
    };
    return static_cast<TColor>(0xFF000000u | (mix(c.red(), back.red()) << 16) |
                               (mix(c.green(), back.green()) << 8) | mix(c.blue(), back.blue()));
  };
  // Stored for GoOpacity, which returns the last value set here.
  FGoOpacity = AOpacity;
  FGo->SetColors(fade(0xFF1E3A5F), fade(0xFFFFD166), fade(0xFFFFD166));
}

void TfrmCampaigns::GoClick() {
  if (!FGoActive || FSel < 0 || FSel >= static_cast<int>(FPts.size())) return;
  const TCampPoint& p = FPts[static_cast<size_t>(FSel)];
  if (p.Locked || p.Soon) return;
  const int sel = FSel;
  // OnPoint runs only once control returns to the event loop. sel is copied, so the index reported
  // is the one selected at click time.
  QTimer::singleShot(0, this, [this, sel] {
    if (OnPoint) OnPoint(sel);
  });
}

// The press is kept in chart coordinates, together with the scroll value at press time.
void TfrmCampaigns::PtsMouseDown(QPointF AAt) {
  FPress = AAt;
  FPressed = true;
  FDragged = false;
  FPressScroll = FMapScroll->verticalScrollBar()->value();
}

// The finger's movement is measured on the viewport. Example: a press at content y 300 with scroll
// 100. After dragging down 30 the scroll is 70, so the event arrives at y 300 again. Subtracting
// −30 gives 330, a move of 30, so the scroll is set to 70. Without the correction the content
// under the finger would seem not to have moved.
void TfrmCampaigns::PtsMouseMove(QPointF AAt) {
  if (!FPressed) return;
  // The content moves with the drag, so the distance is taken on the viewport.
  const double scrolled = FMapScroll->verticalScrollBar()->value() - FPressScroll;
  const QPointF onView(AAt.x(), AAt.y() - scrolled);
  if (!FDragged && Dist(onView, FPress) >= kDragUnits) FDragged = true;
  if (FDragged)
    FMapScroll->verticalScrollBar()->setValue(FPressScroll -
                                              static_cast<int>(onView.y() - FPress.y()));
}

void TfrmCampaigns::PtsMouseUp(QPointF AAt) {
  if (!FPressed) return;
  FPressed = false;
  // A drag, or a release 10 or more from the press, is not a tap.
  if (FDragged || Dist(AAt, FPress) >= kDragUnits) return;
  const int hit = CampPointAt(PointCentres(), PointRadius(), AAt);
  // A tap on empty chart keeps the current selection. A tap on a locked or Soon point still
  // selects it.
  if (hit < 0) return;
  FSel = hit;
  FillPanel();
  FPtsBox->update();
}

void TfrmCampaigns::GridMouseDown(QPointF AAt) {
  FPress = AAt;
  FPressed = true;
  FDragged = false;
  FPressScroll = FGridScroll->verticalScrollBar()->value();
}

void TfrmCampaigns::GridMouseMove(QPointF AAt) {
  if (!FPressed) return;
  const double scrolled = FGridScroll->verticalScrollBar()->value() - FPressScroll;
  const QPointF onView(AAt.x(), AAt.y() - scrolled);
  if (!FDragged && Dist(onView, FPress) >= kDragUnits) FDragged = true;
  if (FDragged)
    FGridScroll->verticalScrollBar()->setValue(FPressScroll -
                                               static_cast<int>(onView.y() - FPress.y()));
}

// Picks the first tile that contains the release; gaps between tiles report nothing.
void TfrmCampaigns::GridMouseUp(QPointF AAt) {
  if (!FPressed) return;
  FPressed = false;
  if (FDragged || Dist(AAt, FPress) >= kDragUnits) return;
  for (size_t i = 0; i < FTiles.size(); ++i)
    if (FTiles[i].contains(AAt)) {
      if (OnTile) OnTile(static_cast<int>(i));
      return;
    }
}

void TfrmCampaigns::PaintTiles(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // Bounded by both vectors in case the rectangles and the data differ in length.
  for (size_t i = 0; i < FTiles.size() && i < FTileData.size(); ++i) {
    const QRectF r = FTiles[i];
    const TCampTile& t = FTileData[i];
    QPainterPath shape;
    // A half-unit inset keeps the 1-unit outline inside the tile's rectangle.
    shape.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    p.fillPath(shape, Col(0xFF13233A));
    const QRectF in = r.adjusted(4, 4, -4, -4);  // padding
    // Clipping keeps the picture and gradient inside the rounded corners. The restore comes before
    // the outline, so the outline is not clipped.
    p.save();
    p.setClipPath(shape);
    const bool pic = !t.Res.isEmpty() && TKelAssetManager::HasResource(t.Res);
    if (pic) {
      QImage img = TKelAssetManager::GetBitmap(t.Res);
      // The picture is stretched to the whole tile, without keeping its aspect ratio.
      p.drawImage(r, img);
      // A dark foot keeps the texts readable over the picture.
      QLinearGradient g(r.left(), r.bottom() - 56, r.left(), r.bottom());
      g.setColorAt(0, QColor(11, 19, 32, 0));
      g.setColorAt(1, QColor(11, 19, 32, 230));
      p.fillRect(QRectF(r.left(), r.bottom() - 56, r.width(), 56), g);
    } else {
      p.setFont(SizedFont(44, false));
      p.setPen(Qt::white);
      p.drawText(QRectF(in.left(), in.top() + 6, in.width(), 64), Qt::AlignCenter, t.Icon);
    }
    p.setPen(Qt::white);
    p.setFont(SizedFont(13, true));
    // The title sits in a 36-high box above the subtitle line, aligned to its bottom.
    const QRectF title(in.left() + 4, in.bottom() - 58, in.width() - 8, 36);
    p.drawText(title, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap, t.Title);
    p.setPen(Col(0xFF94A3B8));
    p.setFont(SizedFont(11, false));
    p.drawText(QRectF(in.left() + 4, in.bottom() - 20, in.width() - 8, 18), Qt::AlignCenter, t.Sub);
    p.restore();
    p.setPen(QPen(Col(0xFF38BDF8), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
  }
}

void TfrmCampaigns::PtsPaint(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF c = FChart;
  if (FHasImg) {
    // The picture is reloaded on every paint by its resource name.
    p.drawImage(c, FGfx ? FGfx->LoadBmpRes(FMapRes) : QImage());
  } else {
    // Open sea: deep at the bottom where the campaign starts, lighter toward its end, with a
    // few faint swells.
    QLinearGradient g(c.topLeft(), c.bottomLeft());
    g.setColorAt(0, Col(0xFF123A5C));
    g.setColorAt(1, Col(0xFF0B1C30));
    QPainterPath sea;
    sea.addRoundedRect(c, 18, 18);
    p.fillPath(sea, g);
    p.save();
    p.setClipPath(sea);
    p.setPen(QPen(QColor(255, 255, 255, 18), 1.5));
    const double step = 46;
    // A swell every 46 units, starting 30 below the chart's top.
    for (double y = c.top() + 30; y < c.bottom(); y += step) {
      QPainterPath wave;
      // The start is shifted by row, so the crests do not line up: at y = 100 the shift is 37.
      const double shift = std::fmod(y * 0.37, 60);
      wave.moveTo(c.left() - 60 + shift, y);
      // Starting 60 to the left and ending 60 past the right edge, so each shifted swell still
      // spans the full width.
      for (double x = c.left() - 60 + shift; x < c.right() + 60; x += 60)
        wave.quadTo(x + 15, y - 6, x + 30, y), wave.quadTo(x + 45, y + 6, x + 60, y);
      p.drawPath(wave);
    }
    p.restore();
  }
  const std::vector<QPointF> at = PointCentres();
  const double r = PointRadius();
  // The dashed route is drawn only on the plain sea chart, never over a picture.
  if (!FHasImg && at.size() > 1) {
    QPen dash(Col(0xA0FFFFFF), 2);
    dash.setStyle(Qt::DashLine);
    p.setPen(dash);
    // From rim to rim: the faded discs must not show the line through them.
    for (size_t i = 1; i < at.size(); ++i) {
      const QPointF d = at[i] - at[i - 1];
      const double len = std::hypot(d.x(), d.y());
      // Skipped when the discs touch or overlap: with r = 20, len must exceed 46.
      if (len <= 2 * (r + 3)) continue;
      // A step of r + 3 along the segment, taken off each end.
      const QPointF u = d / len * (r + 3);
      p.drawLine(at[i - 1] + u, at[i] - u);
    }
  }
  for (size_t i = 0; i < at.size() && i < FPts.size(); ++i) {
    const TCampPoint& pt = FPts[i];
    const QPointF o = at[i];
    // The halo is drawn before the disc, so 4 units of it show around the selected point.
    if (static_cast<int>(i) == FSel) {
      p.setPen(Qt::NoPen);
      p.setBrush(Col(0xC0FFFFFF));
      p.drawEllipse(o, r + 4, r + 4);
    }
    TColor fill, text;
    QString label;
    if (pt.Soon) {
      fill = 0x90334155;
      text = 0xFF94A3B8;
      label = QStringLiteral("?");
    } else if (pt.Locked) {
      fill = 0xE0334155;
      text = 0xFF94A3B8;
      label = QString::number(i + 1);
    } else {
      // Playable points are gold once they have stars and amber before.
      fill = pt.Stars > 0 ? 0xFFFFD166 : 0xFFF59E0B;
      text = 0xFF0B132B;
      label = QString::number(i + 1);
    }
    p.setPen(QPen(Col(0xFF0B132B), 2));
    p.setBrush(Col(fill));
    p.drawEllipse(o, r, r);
    p.setPen(Col(text));
    // The label font scales with the radius, so numbers fit the disc at any chart width.
    p.setFont(SizedFont(r * 0.95, true));
    p.drawText(QRectF(o.x() - r, o.y() - r, 2 * r, 2 * r), Qt::AlignCenter, label);
    if (!pt.Soon && !pt.Locked && pt.Stars > 0) {
      const QString stars = QString::fromStdString(StarString(pt.Stars));
      p.setPen(Col(0xFFFFD166));
      p.setFont(SizedFont(r * 0.7, false));
      // Stars go in a box 6r wide, just below the disc, so they can spread past it.
      p.drawText(QRectF(o.x() - 3 * r, o.y() + r, 6 * r, 0.9 * r), Qt::AlignCenter, stars);
    }
  }
}

// These getters read the labels and stored values directly.
QString TfrmCampaigns::TitleText() const {
  return FTitle->text();
}
QString TfrmCampaigns::HintText() const {
  return FHint->text();
}
bool TfrmCampaigns::HintVisible() const {
  // isHidden reflects an explicit hide on this widget, not whether an ancestor is hidden.
  return !FHint->isHidden();
}
bool TfrmCampaigns::RightVisible() const {
  return !FRight->isHidden();
}
bool TfrmCampaigns::PanelVisible() const {
  return !FPanel->isHidden();
}
QString TfrmCampaigns::PanelName() const {
  return FPtName->text();
}
QString TfrmCampaigns::PanelSub() const {
  return FPtSub->text();
}
QString TfrmCampaigns::PanelStory() const {
  return FPtStory->text();
}
bool TfrmCampaigns::GoVisible() const {
  return !FGo->isHidden();
}
double TfrmCampaigns::GoOpacity() const {
  return FGoOpacity;
}

// Laid out again only on the map page, because the side-or-below choice reads the frame's size.
void TfrmCampaigns::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (MapShown()) LayoutMap();
}

// A dark fill behind the transparent scroll areas and labels.
void TfrmCampaigns::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Col(0xFF0B1320));
}

}  // namespace kel

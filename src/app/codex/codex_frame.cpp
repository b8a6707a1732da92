/*
 * Builds and runs the codex screen: a header with the back button and title, a row of tab buttons,
 * a scrolled grid of tiles for the current tab, and a scrolled item page with a step bar. Init
 * stores the items and shows tab 0. ShowTab rebuilds the tiles, and a tile opens ShowDetail, which
 * swaps the grid for the page. ShowList and GoBack return. FDetailIdx at -1 means the list is
 * shown; resizes and the back caption depend on it. Button clicks run after the current event, and
 * a filter on the page's viewport turns sideways drags into steps.
 */
#include "app/codex/codex_frame.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "app/board/assets.h"
#include "app/screens/pic_tile.h"
#include "app/shell/widgets.h"

namespace kel {

namespace {

constexpr TColor kGold = 0xFFFFD166;
constexpr TColor kEdge = 0xFF1E3A5F;
constexpr TColor kGrey = 0xFF94A3B8;
// Below this width the page is one column (a phone held upright).
constexpr int kTwoColumns = 820;
// Minimum sideways travel, in pixels, from press to release for a swipe.
constexpr int kSwipe = 40;

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Vertical scrolling only, with the content as wide as the viewport. Everything is transparent, so
// the screen's own dark fill shows through.
QScrollArea* Scroller(QWidget* AParent, QWidget* AContent) {
  auto* s = new QScrollArea(AParent);
  s->setWidgetResizable(true);
  s->setFrameShape(QFrame::NoFrame);
  s->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  s->setWidget(AContent);
  s->viewport()->setAutoFillBackground(false);
  AContent->setStyleSheet(QStringLiteral("background: transparent;"));
  s->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  s->verticalScrollBar()->setStyleSheet(QStringLiteral(
      "QScrollBar:vertical { background: #0B1320; width: 8px; }"
      "QScrollBar::handle:vertical { background: #334155; border-radius: 4px; min-height: 30px; }"
      "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"));
  return s;
}

TFlatButton* NavButton(const QString& ACaption, QWidget* AParent) {
  auto* b = new TFlatButton(ACaption, AParent);
  b->SetColors(0xFF13233A, 0xFF38BDF8, 0xFFFFFFFF);
  b->SetFontSize(18, true);
  b->setFixedSize(64, 44);
  return b;
}

}  // namespace

TSvgView::TSvgView(QWidget* AParent) : QWidget(AParent), FSvg(new QSvgRenderer(this)) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

TSvgView::~TSvgView() = default;

// Text that is empty or not valid SVG loads empty data, so HasPicture turns false and
// heightForWidth gives 0. updateGeometry is called because the height depends on the picture.
bool TSvgView::SetSvg(const QString& AText, double AMaxScale) {
  FMaxScale = AMaxScale;
  const bool ok = !AText.isEmpty() && FSvg->load(AText.toUtf8()) && FSvg->isValid();
  if (!ok) FSvg->load(QByteArray());
  updateGeometry();
  update();
  return ok;
}

bool TSvgView::HasPicture() const {
  return FSvg->isValid();
}

int TSvgView::heightForWidth(int AWidth) const {
  if (!FSvg->isValid()) return 0;
  const QSizeF s = FSvg->viewBoxF().size();
  if (s.width() <= 0) return 0;
  // The width is capped at the view box times FMaxScale. For a 200x100 view box with scale 2 and
  // AWidth 560, w is 400 and the height 200.
  const double w = std::min<double>(AWidth, s.width() * FMaxScale);
  return static_cast<int>(std::ceil(w * s.height() / s.width()));
}

QSize TSvgView::sizeHint() const {
  if (!FSvg->isValid()) return {0, 0};
  return FSvg->viewBoxF().size().toSize();
}

void TSvgView::paintEvent(QPaintEvent*) {
  if (!FSvg->isValid()) return;
  const QSizeF s = FSvg->viewBoxF().size();
  // Skips an empty view box, which would divide by zero, and views narrower than 20 px.
  if (s.width() <= 0 || s.height() <= 0 || width() < 20) return;
  // As large as fits, centred, never over the page's limit.
  const double k = std::min({width() / s.width(), height() / s.height(), FMaxScale});
  const QSizeF d(s.width() * k, s.height() * k);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  FSvg->render(&p, QRectF(QPointF((width() - d.width()) / 2, (height() - d.height()) / 2), d));
}

// Ship types, ship pictures and tiles get their resource names from the asset manager by PicId;
// any other kind uses the item's own Res name.
QString CodexPicture(const TCodexItem& AItem) {
  switch (AItem.PicKind) {
    case cpShipType:
      return TKelAssetManager::GetShipResName(AItem.PicId, 1);
    case cpShipPicture:
      return TKelAssetManager::ShipPictureName(AItem.PicId);
    case cpTile:
      return TKelAssetManager::GetTileResName(AItem.PicId);
    default:
      return Q(AItem.Res);
  }
}

QString CodexTableHtml(const TCodexTable& ATable) {
  // A table with no head gives an empty string; ShowDetail then hides the label.
  if (ATable.Head.empty()) return {};
  QString h = QStringLiteral("<table cellspacing='0' cellpadding='5'><tr>");
  for (const std::string& c : ATable.Head)
    h +=
        QStringLiteral("<th align='left' style='color:#FFD166;'>%1</th>").arg(Q(c).toHtmlEscaped());
  h += QStringLiteral("</tr>");
  for (size_t r = 0; r < ATable.Rows.size(); ++r) {
    // Every other row a shade darker, so the eye keeps the line across.
    h += r % 2 ? QStringLiteral("<tr>") : QStringLiteral("<tr style='background-color:#0F1C30;'>");
    for (size_t c = 0; c < ATable.Rows[r].size(); ++c) {
      // Figures centred under their heads, words from the left.
      const QString cell = Q(ATable.Rows[r][c]);
      // The first column is always left-aligned; later cells of up to six characters are centred,
      // so "12" is centred and a seven-letter word is not.
      h += QStringLiteral("<td%1>%2</td>")
               .arg(c && cell.size() <= 6 ? QStringLiteral(" align='center'") : QString(),
                    cell.toHtmlEscaped());
    }
    h += QStringLiteral("</tr>");
  }
  return h + QStringLiteral("</table>");
}

TfrmCodex::TfrmCodex(QWidget* AParent) : QWidget(AParent) {
  auto* header = new QWidget(this);
  header->setFixedHeight(56);
  auto* hrow = new QHBoxLayout(header);
  hrow->setContentsMargins(12, 8, 12, 8);
  hrow->setSpacing(12);
  FBack = new TFlatButton(QString(), header);
  FBack->SetColors(kEdge, 0xFF38BDF8, 0xFFFFFFFF);
  FBack->SetFontSize(15, true);
  FBack->setMinimumWidth(110);
  FBack->setObjectName(QStringLiteral("recBtnBack"));
  FTitle = new QLabel(header);
  FTitle->setFont(SizedFont(20, true));
  FTitle->setStyleSheet(QStringLiteral("color: #FFD166;"));
  FTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  hrow->addWidget(FBack);
  hrow->addWidget(FTitle, 1);
  // After the current event: the press must not land on what the way back shows.
  connect(FBack, &QAbstractButton::clicked, this,
          [this] { QTimer::singleShot(0, this, [this] { GoBack(); }); });

  FTabsRow = new QWidget(this);
  auto* trow = new QHBoxLayout(FTabsRow);
  trow->setContentsMargins(12, 0, 12, 6);
  trow->setSpacing(8);
  for (int t = 0; t < CodexTabCount; ++t) {
    auto* b = new TFlatButton(QString(), FTabsRow);
    b->SetFontSize(14, false);
    b->setFixedHeight(40);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setMinimumWidth(40);
    b->setObjectName(QStringLiteral("recTab%1").arg(t));
    connect(b, &QAbstractButton::clicked, this,
            [this, t] { QTimer::singleShot(0, this, [this, t] { ShowTab(t); }); });
    FTabs.push_back(b);
    trow->addWidget(b);
  }

  // The grid area has no layout: LayoutTiles places the tiles by hand, and its minimum height sets
  // how far the grid scrolls.
  FGridArea = new QWidget;
  FGrid = Scroller(this, FGridArea);
  FGrid->setObjectName(QStringLiteral("sbGrid"));
  // The columns follow the viewport's width, so the viewport's resizes also lay the tiles out
  // again.
  FGrid->viewport()->installEventFilter(this);

  // The page: picture, name and figures, the battle line, diagram | table and text.
  auto* page = new QWidget;
  auto* pcol = new QVBoxLayout(page);
  pcol->setContentsMargins(14, 6, 14, 14);
  pcol->setSpacing(12);
  // Starts stacked; LayoutDetail turns it sideways on wide screens.
  FCols = new QBoxLayout(QBoxLayout::TopToBottom);
  FCols->setSpacing(16);
  auto* left = new QVBoxLayout;
  left->setSpacing(8);
  auto* top = new QHBoxLayout;
  top->setSpacing(12);
  FPic = new TPictureBox(page);
  FPic->setFixedSize(112, 112);
  auto* naming = new QVBoxLayout;
  FName = WrapLabel(page, 22, true, kGold, false);
  FStats = WrapLabel(page, 14, false, 0xFFE2E8F0, false);
  naming->addWidget(FName);
  naming->addWidget(FStats);
  naming->addStretch(1);
  top->addWidget(FPic, 0, Qt::AlignTop);
  top->addLayout(naming, 1);
  left->addLayout(top);
  // The battle line right under the figures, where a phone shows it without scrolling.
  FExtra = WrapLabel(page, 14, true, 0xFF38BDF8, false);
  left->addWidget(FExtra);
  FDiagram = new TSvgView(page);
  FDiagram->setObjectName(QStringLiteral("pbMap"));
  left->addWidget(FDiagram);
  left->addStretch(1);
  auto* right = new QVBoxLayout;
  right->setSpacing(12);
  FTable = new QLabel(page);
  FTable->setTextFormat(Qt::RichText);
  FTable->setWordWrap(true);
  FTable->setFont(SizedFont(13, false));
  FTable->setStyleSheet(QStringLiteral("color: #E2E8F0;"));
  FInfo = WrapLabel(page, 14, false, 0xFFCBD5E1, false);
  right->addWidget(FTable);
  right->addWidget(FInfo);
  right->addStretch(1);
  FCols->addLayout(left, 1);
  FCols->addLayout(right, 1);
  pcol->addLayout(FCols);
  pcol->addStretch(1);
  FDetail = Scroller(this, page);
  FDetail->setObjectName(QStringLiteral("layDetail"));
  // Presses and releases on the page feed the swipe detection in eventFilter.
  FDetail->viewport()->installEventFilter(this);

  FNav = new QWidget(this);
  auto* nrow = new QHBoxLayout(FNav);
  // Room below for the window's version label.
  nrow->setContentsMargins(12, 4, 12, 24);
  FPrev = NavButton(QStringLiteral("‹"), FNav);
  FNext = NavButton(QStringLiteral("›"), FNav);
  FPrev->setObjectName(QStringLiteral("recPrev"));
  FNext->setObjectName(QStringLiteral("recNext"));
  FPos = new QLabel(FNav);
  FPos->setAlignment(Qt::AlignCenter);
  FPos->setFont(SizedFont(14, false));
  FPos->setStyleSheet(QStringLiteral("color: #94A3B8;"));
  nrow->addWidget(FPrev);
  nrow->addWidget(FPos, 1);
  nrow->addWidget(FNext);
  connect(FPrev, &QAbstractButton::clicked, this, [this] { Step(-1); });
  connect(FNext, &QAbstractButton::clicked, this, [this] { Step(1); });

  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  col->addWidget(header);
  col->addWidget(FTabsRow);
  col->addWidget(FGrid, 1);
  col->addWidget(FDetail, 1);
  col->addWidget(FNav);
  // The screen starts on the tile list.
  FDetail->hide();
  FNav->hide();
}

void TfrmCodex::Init(TGfxHelper* AGfx, const QString& ATitle, const QString& ABack,
                     const QStringList& ATabs, std::vector<TCodexItem> AItems) {
  FGfx = AGfx;
  FItems = std::move(AItems);
  FTabNames = ATabs;
  FTitle->setText(ATitle);
  FListBack = ABack;
  FBack->setText(ABack);
  for (int t = 0; t < CodexTabCount; ++t)
    FTabs[static_cast<size_t>(t)]->setText(t < ATabs.size() ? ATabs[t] : QString());
  ShowTab(0);
}

void TfrmCodex::SetBackText(const QString& ABack) {
  FListBack = ABack;
  // While a page is shown the button keeps the page's caption; the new text appears at the next
  // ShowList.
  if (FDetailIdx < 0) FBack->setText(ABack);
}

void TfrmCodex::ShowTab(int ATab) {
  if (ATab < 0 || ATab >= CodexTabCount) return;
  FTab = ATab;
  for (int t = 0; t < CodexTabCount; ++t) {
    TFlatButton* b = FTabs[static_cast<size_t>(t)];
    const bool on = t == ATab;
    // The chosen tab gets a gold edge and text, a 3 px border and bold type; the rest are grey
    // with a 1 px border.
    b->SetColors(0xFF13233A, on ? kGold : kEdge, on ? kGold : kGrey);
    b->SetBorderWidth(on ? 3 : 1);
    b->SetFontSize(14, on);
  }
  // Hidden at once: the deletion waits for the event loop, the next picture may not.
  for (TPicTile* tile : FTiles) {
    tile->hide();
    tile->deleteLater();
  }
  FTiles.clear();
  // FTileIdx[k] is the item index behind tile k.
  FTileIdx = CodexTabItems(FItems, ATab);
  for (size_t k = 0; k < FTileIdx.size(); ++k) {
    const TCodexItem& it = FItems[static_cast<size_t>(FTileIdx[k])];
    auto* tile = new TPicTile(FGridArea);
    tile->SetPicture(CodexPicture(it));
    tile->SetCaption(Q(it.Name));
    tile->setObjectName(QStringLiteral("codexTile%1").arg(k));
    // Each tile captures its own item index, and the page opens after the click has been handled.
    const int idx = FTileIdx[k];
    connect(tile, &QAbstractButton::clicked, this, [this, idx] {
      QTimer::singleShot(0, this, [this, idx] { ShowDetail(idx, QString(), QString()); });
    });
    tile->show();
    FTiles.push_back(tile);
  }
  // Choosing a tab while a page is open goes back to the tiles. When ShowDetail changes tab this
  // runs too, and the page is shown again right after.
  if (FDetailIdx >= 0) ShowList();
  LayoutTiles();
}

void TfrmCodex::ShowDetail(int AItemIdx, const QString& ABackText, const QString& AExtra) {
  if (AItemIdx < 0 || AItemIdx >= static_cast<int>(FItems.size())) return;
  const TCodexItem& it = FItems[static_cast<size_t>(AItemIdx)];
  // An item from another tab switches to that tab first, so the tiles and the way back match the
  // page.
  if (it.Tab != FTab) ShowTab(it.Tab);
  FDetailIdx = AItemIdx;
  FFromList = ABackText.isEmpty();
  const QString tab = FTab < FTabNames.size() ? FTabNames[FTab] : QString();
  FBack->setText(FFromList ? QStringLiteral("‹ ") + tab : ABackText);
  FPic->SetPicture(CodexPicture(it));
  FName->setText(Q(it.Name));
  FStats->setText(Q(it.Stats));
  FStats->setVisible(!it.Stats.empty());
  FDiagram->setVisible(FDiagram->SetSvg(Q(it.Diagram), it.DiagramScale));
  FExtra->setText(AExtra);
  FExtra->setVisible(!AExtra.isEmpty());
  FTable->setText(CodexTableHtml(it.Table));
  FTable->setVisible(!it.Table.Head.empty());
  FInfo->setText(Q(it.Info));
  const std::vector<int> same = CodexTabItems(FItems, it.Tab);
  // pos is the item's place within its tab: the third of five items shows "3 / 5".
  const auto pos = std::find(same.begin(), same.end(), AItemIdx) - same.begin();
  FPos->setText(QStringLiteral("%1 / %2").arg(pos + 1).arg(same.size()));
  FPrev->setVisible(same.size() > 1);
  FNext->setVisible(same.size() > 1);
  FTabsRow->hide();
  FGrid->hide();
  FDetail->show();
  FNav->show();
  LayoutDetail();
  // Each new page starts scrolled to the top.
  FDetail->verticalScrollBar()->setValue(0);
}

void TfrmCodex::ShowList() {
  FDetailIdx = -1;
  FDetail->hide();
  FNav->hide();
  FTabsRow->show();
  FGrid->show();
  FBack->setText(FListBack);
  LayoutTiles();
}

void TfrmCodex::GoBack() {
  // Pages opened from elsewhere, including those reached by stepping from them, leave through
  // OnBack.
  if (FDetailIdx >= 0 && FFromList) {
    ShowList();
    return;
  }
  if (OnBack) OnBack();
}

void TfrmCodex::Step(int ADir) {
  if (FDetailIdx < 0) return;
  const std::vector<int> same = CodexTabItems(FItems, FItems[static_cast<size_t>(FDetailIdx)].Tab);
  if (same.size() < 2) return;
  const auto n = static_cast<long>(same.size());
  const long pos = std::find(same.begin(), same.end(), FDetailIdx) - same.begin();
  // Wraps both ways. From pos 0 with ADir -1 and n 4: -1 % 4 is -1 in C++, and (-1 + 4) % 4 gives
  // 3, the last item.
  const long next = ((pos + (ADir < 0 ? -1 : 1)) % n + n) % n;
  // Stepping keeps where the page leads back to.
  const QString back = FFromList ? QString() : FBack->text();
  ShowDetail(same[static_cast<size_t>(next)], back, QString());
}

void TfrmCodex::ClickTile(int AK) {
  // Goes through the button's click, so the same deferred path as a user's press runs.
  if (AK >= 0 && AK < static_cast<int>(FTiles.size())) FTiles[static_cast<size_t>(AK)]->click();
}

void TfrmCodex::ClickTab(int ATab) {
  if (ATab >= 0 && ATab < CodexTabCount) FTabs[static_cast<size_t>(ATab)]->click();
}

QString TfrmCodex::BackText() const {
  return FBack->text();
}
QString TfrmCodex::NameText() const {
  return FName->text();
}
QString TfrmCodex::StatsText() const {
  return FStats->text();
}
QString TfrmCodex::InfoText() const {
  return FInfo->text();
}
QString TfrmCodex::TableText() const {
  return FTable->text();
}
bool TfrmCodex::DiagramShown() const {
  // True only when the diagram is both visible and holds a valid picture.
  return !FDiagram->isHidden() && FDiagram->HasPicture();
}
bool TfrmCodex::StepShown() const {
  return !FNext->isHidden();
}

void TfrmCodex::LayoutTiles() {
  // 24 px leaves the 12 px margin that the tiles start at on each side; narrower than 60 px is
  // left as it was.
  const int w = FGrid->viewport()->width() - 24;
  if (w < 60) return;
  // Tiles about 170 wide, at least two in a row.
  const int gap = 10;
  // For w 560: 570 / 180 gives 3 columns, side is (560 - 20) / 3 = 180 and h is 210.
  const int cols = std::max(2, (w + gap) / (170 + gap));
  const int side = (w - gap * (cols - 1)) / cols;
  const int h = side + side / 6;
  for (size_t k = 0; k < FTiles.size(); ++k) {
    const int c = static_cast<int>(k) % cols, r = static_cast<int>(k) / cols;
    FTiles[k]->setGeometry(12 + c * (side + gap), 8 + r * (h + gap), side, h);
    // The caption font grows with the tile: a 180 px tile gives 16, the cap.
    FTiles[k]->SetCaptionFont(std::clamp(side / 11, 11, 16), std::clamp(side / 11, 11, 16) + 8);
  }
  const int rows = (static_cast<int>(FTiles.size()) + cols - 1) / cols;
  // Room for every row plus 8 px above and below: 7 tiles in 3 columns make 3 rows.
  FGridArea->setMinimumHeight(16 + rows * (h + gap));
}

void TfrmCodex::LayoutDetail() {
  const bool wide = width() >= kTwoColumns;
  FCols->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  const int pic = wide ? 160 : 96;
  FPic->setFixedSize(pic, pic);
  // The diagram gets the column's width, so its height follows it.
  const int colW = wide ? (width() - 28 - 16) / 2 : width() - 28;
  // The diagram's height is worked out for a width of at most 560 px.
  FDiagram->setFixedHeight(FDiagram->heightForWidth(std::min(colW, 560)));
}

void TfrmCodex::resizeEvent(QResizeEvent* AEvent) {
  QWidget::resizeEvent(AEvent);
  LayoutTiles();
  // The page is laid out again only while it is shown.
  if (FDetailIdx >= 0) LayoutDetail();
}

bool TfrmCodex::eventFilter(QObject* AObj, QEvent* AEvent) {
  // Events are passed on, so presses and drags still reach the scroll area and its content.
  if (AObj == FGrid->viewport() && AEvent->type() == QEvent::Resize) LayoutTiles();
  if (AObj == FDetail->viewport()) {
    if (AEvent->type() == QEvent::MouseButtonPress) {
      const auto* m = static_cast<QMouseEvent*>(AEvent);
      FSwipeX = m->position().toPoint().x();
      FSwipeY = m->position().toPoint().y();
      FSwiping = true;
    } else if (AEvent->type() == QEvent::MouseButtonRelease && FSwiping) {
      FSwiping = false;
      const auto* m = static_cast<QMouseEvent*>(AEvent);
      const int dx = m->position().toPoint().x() - FSwipeX;
      const int dy = m->position().toPoint().y() - FSwipeY;
      // A sideways swipe steps (to the left: the next page); a drag along the text does not.
      if (std::abs(dx) >= kSwipe && std::abs(dx) > 2 * std::abs(dy)) Step(dx < 0 ? 1 : -1);
    }
  }
  return QWidget::eventFilter(AObj, AEvent);
}

void TfrmCodex::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Fills the whole screen, because the scroll areas above are transparent.
  p.fillRect(rect(), Col(0xFF0B1320));
}

}  // namespace kel

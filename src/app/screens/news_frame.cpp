/*
 * Builds a full-window list screen with a header, an optional hint and a scrolling column of row
 * cards. ParseNews turns a news text into rows, and SetRows makes one card per row, each sized
 * from its row's line estimate and allowed to grow when the window narrows the text. Presses on
 * cards, back and the right button reach OnRowClick, OnBack and OnRight through zero-delay timers,
 * so each handler runs after the current event has finished. SetRows deletes and rebuilds every
 * card, so a row index is valid only until the next call.
 */
#include "app/screens/news_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/shell/widgets.h"
#include "rules/text_util.h"

namespace kel {

namespace {

// A row card; a press on it calls OnPress after the press has finished.
class TRowCard : public QWidget {
 public:
  // FLocked is fixed at construction and only chooses the border colour in paintEvent.
  TRowCard(QWidget* AParent, bool ALocked) : QWidget(AParent), FLocked(ALocked) {
    setCursor(Qt::PointingHandCursor);
  }
  std::function<void()> OnPress;
  QWidget* Texts = nullptr;
  QWidget* Right = nullptr;
  // Sub is measured with heightForWidth to decide whether the card must grow. While it is null,
  // the card keeps its fixed height.
  QLabel* Sub = nullptr;
  // SetRows sets TitleH and BaseH: the title label's height and the height from ListRowHeight,
  // below which the card does not shrink.
  int TitleH = 22;
  int BaseH = 92;

 protected:
  void resizeEvent(QResizeEvent*) override {
    // The date keeps its column; the texts take the rest.
    const int tw = std::max(0, width() - 14 - 12 - 92 - 8);
    // A narrow window wraps the text into more lines than the count allows for: grow.
    if (Sub && tw > 0) {
      // Needed height is 8 above, the title, 2 spacing, the wrapped text and 8 below, but at least
      // BaseH. A 22 px title and 51 px of text give 91, so a BaseH of 92 stands.
      const int need = std::max(BaseH, 8 + TitleH + 2 + Sub->heightForWidth(tw) + 8);
      if (need != height()) {
        // Changing the height leads to another resize event. Returning here leaves the children to
        // be placed at the new height, not the stale one.
        setFixedHeight(need);
        return;
      }
    }
    const int h = height() - 16;
    if (Right) Right->setGeometry(width() - 12 - 92, 8, 92, h);
    if (Texts) Texts->setGeometry(14, 8, tw, h);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Col(FLocked ? 0xFF334155 : 0xFF38BDF8), 1));
    p.setBrush(Col(0xFF13233A));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  }
  void mouseReleaseEvent(QMouseEvent* AEvent) override {
    // Fires only when the release lands inside the card, so dragging off the card drops the press.
    if (rect().contains(AEvent->position().toPoint()) && OnPress) OnPress();
  }

 private:
  bool FLocked;
};

QString Trimmed(std::string_view s) {
  // Uses the view's explicit length, so no terminating zero is needed, and strips surrounding
  // whitespace.
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).trimmed();
}

}  // namespace

std::vector<TKelListRow> ParseNews(std::string_view AText) {
  std::vector<TKelListRow> rows;
  for (const TNewsEntry& e : ParseNewsText(AText)) {
    TKelListRow r;
    r.Title = Trimmed(e.Version);
    r.Right = Trimmed(e.Date);
    r.Sub = Trimmed(e.Text);
    // Estimates 42 characters per line. A 100-character text gives 100 / 42 + 1 = 3 lines, and an
    // empty one still gives 1.
    r.Lines = static_cast<int>(r.Sub.size()) / 42 + 1;
    rows.push_back(std::move(r));
  }
  return rows;
}

int ListRowHeight(const TKelListRow& ARow) {
  // Three lines give 17 * 3 + 50 = 101 px.
  return ARow.Lines <= 0 ? 92 : 17 * ARow.Lines + 50;
}

TKelListView::TKelListView(QWidget* AParent) : QWidget(AParent) {
  auto* header = new QWidget(this);
  header->setFixedHeight(56);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(12, 8, 12, 8);
  row->setSpacing(10);
  FBack = new TFlatButton(QString(), header);
  FBack->SetColors(0xFF1E3A5F, 0xFF38BDF8, 0xFFFFFFFF);
  FBack->SetFontSize(15, true);
  FBack->setFixedWidth(120);
  FTitle = new QLabel(header);
  FTitle->setFont(SizedFont(20, true));
  FTitle->setStyleSheet(QStringLiteral("color: #FFD166;"));
  // The ignored horizontal policy lets a long title be cut instead of widening the header.
  FTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  FRight = new TFlatButton(QString(), header);
  FRight->SetColors(0xFF13233A, 0xFFFFD166, 0xFFFFD166);
  FRight->SetFontSize(18, true);
  FRight->setFixedWidth(52);
  FRight->hide();
  row->addWidget(FBack);
  row->addWidget(FTitle, 1);
  row->addWidget(FRight);
  connect(FBack, &QAbstractButton::clicked, this, [this] { BackClick(); });
  connect(FRight, &QAbstractButton::clicked, this, [this] {
    // Deferred like BackClick and RowClick, so OnRight runs after the click event has finished.
    QTimer::singleShot(0, this, [this] {
      if (OnRight) OnRight();
    });
  });

  FHint = WrapLabel(this, 13, false, 0xFF94A3B8);
  FHint->setContentsMargins(14, 0, 14, 4);
  FHint->hide();

  FScroll = new QScrollArea(this);
  FScroll->setWidgetResizable(true);
  FScroll->setFrameShape(QFrame::NoFrame);
  FScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  // FList gets no parent here; setWidget below makes the scroll area its owner.
  FList = new QWidget;
  FList->setStyleSheet(QStringLiteral("background: transparent;"));
  FListCol = new QVBoxLayout(FList);
  FListCol->setContentsMargins(12, 4, 12, 12);
  FListCol->setSpacing(8);
  // The trailing stretch keeps the cards at the top. SetRows inserts each card by index, before
  // it.
  FListCol->addStretch(1);
  FScroll->setWidget(FList);
  FScroll->viewport()->setAutoFillBackground(false);
  FScroll->verticalScrollBar()->setStyleSheet(QStringLiteral(
      "QScrollBar:vertical { background: #0B1320; width: 8px; }"
      "QScrollBar::handle:vertical { background: #334155; border-radius: 4px; min-height: 30px; }"
      "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"));

  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  col->addWidget(header);
  col->addWidget(FHint);
  col->addWidget(FScroll, 1);
}

void TKelListView::SetHeader(const QString& ATitle, const QString& ABack, const QString& ARight) {
  FTitle->setText(ATitle);
  FBack->setText(ABack);
  FRight->setText(ARight);
  FRight->setVisible(!ARight.isEmpty());
}

void TKelListView::SetHint(const QString& AText) {
  FHint->setText(AText);
  FHint->setVisible(!AText.isEmpty());
}

QString TKelListView::Title() const {
  return FTitle->text();
}

void TKelListView::SetRows(const std::vector<TKelListRow>& ARows) {
  // Deleting a card also takes it out of FListCol, so only the stretch is left before the new
  // cards go in.
  for (QWidget* w : FRows) delete w;
  FRows.clear();
  for (size_t i = 0; i < ARows.size(); ++i) {
    const TKelListRow& r = ARows[i];
    auto* card = new TRowCard(FList, r.Locked);
    card->setFixedHeight(ListRowHeight(r));
    auto* textBox = new QWidget(card);
    // The text box lets mouse events through, so presses over the texts still reach the card.
    textBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* texts = new QVBoxLayout(textBox);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    auto* title = WrapLabel(card, 14, true, r.Locked ? 0xFF94A3B8 : 0xFFFFFFFF);
    title->setText(r.Title);
    // A row with no line count gets a 40 px title instead of 22. TitleH below takes the same
    // value, so the grow check agrees with it.
    title->setFixedHeight(r.Lines > 0 ? 22 : 40);
    auto* sub = WrapLabel(card, 12, false, 0xFF94A3B8);
    sub->setText(r.Sub);
    sub->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    texts->addWidget(title);
    texts->addWidget(sub, 1);
    auto* right = WrapLabel(card, 18, true, r.Locked ? 0xFF94A3B8 : 0xFFFFD166);
    right->setText(r.Right);
    right->setAlignment(Qt::AlignCenter);
    card->Texts = textBox;
    card->Right = right;
    card->Sub = sub;
    card->TitleH = r.Lines > 0 ? 22 : 40;
    card->BaseH = ListRowHeight(r);
    const int index = static_cast<int>(i);
    // The index is captured by value, so each card reports its own position in ARows.
    card->OnPress = [this, index] { RowClick(index); };
    FListCol->insertWidget(static_cast<int>(i), card);
    FRows.push_back(card);
  }
  // New content starts scrolled to the top.
  FScroll->verticalScrollBar()->setValue(0);
}

void TKelListView::BackClick() {
  QTimer::singleShot(0, this, [this] {
    if (OnBack) OnBack();
  });
}

void TKelListView::RowClick(int AIndex) {
  QTimer::singleShot(0, this, [this, AIndex] {
    if (OnRowClick) OnRowClick(AIndex);
  });
}

void TKelListView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Col(0xFF0B1320));
}

}  // namespace kel

/*
 * Shows the saved replays as clickable rows and hands the player's choices to the window through
 * callbacks. TfrmReplays owns a TReplayPick for the selection, one TReplayRow per file, and
 * FSummaries, the unmarked text of each row. Each change to the selection goes through FPick
 * first; then the affected rows are repainted and UpdateButtons refreshes the send caption.
 * Playing, packing, notes and closing are all left to OnPlay, OnSend, OnNote and OnClose.
 */
#include "app/replay/replay_list_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/shell/widgets.h"
#include "rules/format.h"

namespace kel {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

constexpr int kRowH = 68;

TFlatButton* PageButton(const QString& ACaption, QWidget* AParent, TColor ABorder) {
  auto* b = new TFlatButton(ACaption, AParent);
  b->SetColors(0xFF13233A, ABorder, 0xFFFFFFFF);
  b->SetFontSize(15, true);
  b->setMinimumHeight(46);
  return b;
}

}  // namespace

TReplayRow::TReplayRow(const QString& AText, QWidget* AParent) : QWidget(AParent), FText(AText) {
  // 62 pixels, so that with the column's 6-pixel spacing each row takes kRowH.
  setFixedHeight(kRowH - 6);
  setFont(SizedFont(12, false));
  setCursor(Qt::PointingHandCursor);
}

void TReplayRow::SetText(const QString& AText) {
  FText = AText;
  update();
}

void TReplayRow::SetSelected(bool ASelected) {
  FSelected = ASelected;
  update();
}

QRectF TReplayRow::PlayBox() const {
  // A box as tall as the row less 8 and 1.3 times as wide, 4 pixels in from the right and top
  // edges. For a 62-pixel row it is 54 by 70.2.
  const double h = height() - 8;
  return QRectF(width() - 4 - h * 1.3, 4, h * 1.3, h);
}

void TReplayRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(Col(0xFF38BDF8), 1));
  p.setBrush(Col(FSelected ? 0xFF2B5A8A : 0xFF1E3A5F));
  p.drawRoundedRect(r, 10, 10);
  const QRectF play = PlayBox();
  p.setBrush(Col(0xFF13233A));
  p.drawRoundedRect(play, 8, 8);
  p.setPen(Col(0xFFFFD166));
  p.setFont(SizedFont(15, true));
  p.drawText(play, Qt::AlignCenter, QStringLiteral("▶"));
  p.setPen(Col(0xFFFFFFFF));
  p.setFont(font());
  // Two lines on a narrow screen, so the date and the outcome stay readable.
  const QRectF text = r.adjusted(12, 2, -(play.width() + 16), -2);
  p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, FText);
}

void TReplayRow::mouseReleaseEvent(QMouseEvent* AEvent) {
  // Only a left-button release still inside the row acts, so dragging off a row before releasing
  // does nothing.
  if (AEvent->button() != Qt::LeftButton || !rect().contains(AEvent->position().toPoint())) return;
  // The play box is checked first; any other point of the row toggles its selection instead.
  if (PlayBox().contains(AEvent->position())) {
    if (OnPlay) OnPlay();
  } else if (OnToggle) {
    OnToggle();
  }
}

TfrmReplays::TfrmReplays(QWidget* AParent) : QWidget(AParent) {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Col(0xFF0B1320));
  setPalette(pal);

  FTitle = new QLabel(QStringLiteral("▶ Záznamy bitev"), this);
  FTitle->setFont(SizedFont(17, true));
  FTitle->setStyleSheet(QStringLiteral("color: #FFD166;"));
  auto* hint = new QLabel(
      QStringLiteral("Klik na řádek ho vybere, ▶ ho přehraje. Vybrané bitvy se zabalí do zipu "
                     "ve složce dokumentů."),
      this);
  hint->setWordWrap(true);
  hint->setFont(SizedFont(12, false));
  hint->setStyleSheet(QStringLiteral("color: #CBD5E1;"));

  FEmpty = new QLabel(QString::fromUtf8(kNoReplaysText), this);
  FEmpty->setWordWrap(true);
  FEmpty->setFont(SizedFont(14, true));
  FEmpty->setStyleSheet(QStringLiteral("color: #CBD5E1;"));
  FEmpty->setAlignment(Qt::AlignCenter);

  FScroll = new QScrollArea(this);
  FScroll->setWidgetResizable(true);
  FScroll->setFrameShape(QFrame::NoFrame);
  // Clears the background of the scroll area, its viewport and the rows box, so the page's own
  // colour shows behind the rows.
  FScroll->setStyleSheet(
      QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                     "{ background: transparent; }"));
  FRowsBox = new QWidget;
  FRowsCol = new QVBoxLayout(FRowsBox);
  FRowsCol->setContentsMargins(0, 0, 0, 0);
  FRowsCol->setSpacing(6);
  // The stretch stays last and keeps the rows packed at the top; ShowFiles inserts each row before
  // it.
  FRowsCol->addStretch(1);
  FScroll->setWidget(FRowsBox);

  FAll = PageButton(QStringLiteral("☑ Vše"), this, 0xFF38BDF8);
  FSend = PageButton(QStringLiteral("📤 Poslat vybrané (0)"), this, 0xFFFFD166);
  FClose = PageButton(QStringLiteral("Zavřít"), this, 0xFF38BDF8);
  connect(FAll, &QAbstractButton::clicked, this, [this] { AllClick(); });
  connect(FSend, &QAbstractButton::clicked, this, [this] { SendClick(); });
  connect(FClose, &QAbstractButton::clicked, this, [this] { CloseClick(); });

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  buttons->addWidget(FAll, 1);
  buttons->addWidget(FSend, 2);
  buttons->addWidget(FClose, 1);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(12, 12, 12, 12);
  col->setSpacing(10);
  col->addWidget(FTitle);
  col->addWidget(hint);
  col->addWidget(FEmpty);
  col->addWidget(FScroll, 1);
  col->addLayout(buttons);
}

void TfrmReplays::ShowFiles(std::vector<std::string> AFiles) {
  // The old rows are deleted by the event loop rather than at once.
  for (TReplayRow* r : FRows) r->deleteLater();
  FRows.clear();
  FSummaries.clear();
  FPick.Load(std::move(AFiles));
  const std::vector<std::string>& files = FPick.Files();
  for (size_t i = 0; i < files.size(); ++i) {
    // The summary is kept so a row's label can be rebuilt with a new mark without reading the file
    // again.
    FSummaries.push_back(ReplayRowText(files[i]));
    auto* row = new TReplayRow(Q(ReplayRowLabel(false, FSummaries.back())), FRowsBox);
    const int idx = static_cast<int>(i);
    row->OnToggle = [this, idx] { RowClick(idx); };
    row->OnPlay = [this, idx] { PlayClick(idx); };
    FRowsCol->insertWidget(static_cast<int>(i), row);
    FRows.push_back(row);
  }
  FEmpty->setVisible(files.empty());
  FScroll->setVisible(!files.empty());
  UpdateButtons();
}

void TfrmReplays::RowClick(int AIndex) {
  // Out-of-range indexes are ignored. After the toggle, both the row's colour and its mark are
  // taken from FPick.
  if (AIndex < 0 || AIndex >= RowCount()) return;
  FPick.Toggle(AIndex);
  const bool sel = FPick.Selected(AIndex);
  FRows[static_cast<size_t>(AIndex)]->SetSelected(sel);
  FRows[static_cast<size_t>(AIndex)]->SetText(
      Q(ReplayRowLabel(sel, FSummaries[static_cast<size_t>(AIndex)])));
  UpdateButtons();
}

void TfrmReplays::PlayClick(int AIndex) {
  if (AIndex < 0 || AIndex >= RowCount() || !OnPlay) return;
  OnPlay(FPick.Files()[static_cast<size_t>(AIndex)]);
}

void TfrmReplays::AllClick() {
  FPick.ToggleAll();
  // ToggleAll may change every flag, so every row is refreshed.
  for (int i = 0; i < RowCount(); ++i) {
    const bool sel = FPick.Selected(i);
    FRows[static_cast<size_t>(i)]->SetSelected(sel);
    FRows[static_cast<size_t>(i)]->SetText(
        Q(ReplayRowLabel(sel, FSummaries[static_cast<size_t>(i)])));
  }
  UpdateButtons();
}

void TfrmReplays::SendClick() {
  // With nothing selected the player gets a note and OnSend is not called, so OnSend never sees an
  // empty selection.
  if (FPick.Count() == 0) {
    if (OnNote) OnNote(QStringLiteral("Zaškrtni aspoň jednu bitvu (klik na řádek)."));
    return;
  }
  if (OnSend) OnSend(FPick.SelectedFiles());
}

void TfrmReplays::CloseClick() {
  if (OnClose) OnClose();
}

QString TfrmReplays::RowText(int AIndex) const {
  if (AIndex < 0 || AIndex >= RowCount()) return {};
  return FRows[static_cast<size_t>(AIndex)]->Text();
}

QString TfrmReplays::SendCaption() const {
  return FSend->text();
}

bool TfrmReplays::EmptyShown() const {
  // isHidden reads the label's own flag, so the answer holds even while the page itself is not
  // shown.
  return !FEmpty->isHidden();
}

void TfrmReplays::UpdateButtons() {
  FSend->setText(Q(Fmt("📤 Poslat vybrané (%d)", FPick.Count())));
  // "Vše" is disabled only when the list has no files.
  FAll->setEnabled(!FPick.Files().empty());
}

}  // namespace kel

/*
 * Builds the log page: a read-only plain-text view on a dark palette above a row of four buttons.
 * Each button only calls its matching callback, and only when one is set. AppendLine adds a line
 * and pulls the scroll bar to its maximum, so the newest entry stays in view. ClearLines and Text
 * act on the same view. The owner sets the back button's visibility and reads it back.
 */
#include "app/shell/log_page.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/shell/widgets.h"

namespace kel {

TLogPage::TLogPage(QWidget* AParent) : QWidget(AParent) {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Col(0xFF0B1320));
  setPalette(pal);

  FText = new QPlainTextEdit(this);
  FText->setReadOnly(true);
  FText->setFrameShape(QFrame::NoFrame);
  FText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // If this family is missing on a device, the Monospace style hint lets Qt pick another
  // fixed-width font.
  QFont mono(QStringLiteral("DejaVu Sans Mono"));
  mono.setStyleHint(QFont::Monospace);
  FText->setFont(SizedFont(12, false, mono));
  FText->setStyleSheet(
      QStringLiteral("QPlainTextEdit { background: #0E1A2B; color: #E2E8F0; border-radius: 10px; "
                     "padding: 6px; }"));

  FBack = new TFlatButton(QStringLiteral("⚓ Zpět do bitvy"), this);
  FBack->SetColors(0xFF13233A, 0xFFFFD166, 0xFFFFD166);
  FBack->SetFontSize(15, true);
  FBack->setMinimumHeight(46);
  FExport = new TFlatButton(QStringLiteral("📋 Exportovat"), this);
  FExport->SetColors(0xFF13233A, 0xFF38BDF8, 0xFFFFFFFF);
  FExport->SetFontSize(15, true);
  FExport->setMinimumHeight(46);
  FReplays = new TFlatButton(QStringLiteral("▶ Záznamy"), this);
  FReplays->SetColors(0xFF13233A, 0xFF38BDF8, 0xFFFFFFFF);
  FReplays->SetFontSize(15, true);
  FReplays->setMinimumHeight(46);
  FLastReplay = new TFlatButton(QStringLiteral("▶"), this);
  FLastReplay->SetColors(0xFF13233A, 0xFFFFD166, 0xFFFFD166);
  FLastReplay->SetFontSize(17, true);
  FLastReplay->setFixedSize(46, 46);
  FLastReplay->setToolTip(QStringLiteral("Přehrát poslední bitvu"));
  connect(FReplays, &QAbstractButton::clicked, this, [this] {
    if (OnReplayList) OnReplayList();
  });
  connect(FLastReplay, &QAbstractButton::clicked, this, [this] {
    if (OnLastReplay) OnLastReplay();
  });
  connect(FBack, &QAbstractButton::clicked, this, [this] {
    if (OnBackToBattle) OnBackToBattle();
  });
  connect(FExport, &QAbstractButton::clicked, this, [this] {
    if (OnExport) OnExport();
  });

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  // Stretch 1 on the three captioned buttons shares the spare width equally among them. The square
  // replay button keeps its fixed 46 × 46 size.
  buttons->addWidget(FBack, 1);
  buttons->addWidget(FExport, 1);
  buttons->addWidget(FReplays, 1);
  buttons->addWidget(FLastReplay);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(12, 12, 12, 12);
  col->setSpacing(10);
  col->addWidget(FText, 1);
  col->addLayout(buttons);
}

void TLogPage::AppendLine(const QString& ALine) {
  FText->appendPlainText(ALine);
  // The scroll is set after the append, so the maximum already includes the new line.
  FText->verticalScrollBar()->setValue(FText->verticalScrollBar()->maximum());
}

void TLogPage::ClearLines() {
  FText->clear();
}

QString TLogPage::Text() const {
  return FText->toPlainText();
}

void TLogPage::SetBackToBattleVisible(bool AVisible) {
  FBack->setVisible(AVisible);
}

bool TLogPage::BackToBattleVisible() const {
  // isHidden, not isVisible, so the answer reflects the button's own flag even while the stack
  // shows another page and this one is off screen.
  return !FBack->isHidden();
}

}  // namespace kel

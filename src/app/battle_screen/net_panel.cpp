/*
 * Builds the overlays for networked play that sit over the board. TNetCard is a centred card whose
 * title, text, connect-code line, found-host buttons, code entry row and cancel button are shown
 * or hidden per mode. TEmotePanel is a row of emote buttons, and TEmoteToast is a label that hides
 * itself. ShowWaiting and ShowJoin switch the card's mode, SetHosts rebuilds the host buttons and
 * re-places the card, and Place sizes the card from what is visible. Presses leave only through
 * the On callbacks, each skipped when unset.
 */
#include "app/battle_screen/net_panel.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "app/battle_screen/battle_bars.h"
#include "app/battle_screen/net_texts.h"

namespace kel {

namespace {

QLabel* PlainLabel(QWidget* AParent, double ASize, bool ABold, TColor AColor) {
  QLabel* l = WrapLabel(AParent, ASize, ABold, AColor);
  // Names and codes from the network are text, never markup.
  l->setTextFormat(Qt::PlainText);
  return l;
}

}  // namespace

// Lays out the card top to bottom in the order the widgets are added below, and starts hidden.
// Mouse events are re-enabled on the code label, since selecting its text needs them.
TNetCard::TNetCard(QWidget* AParent) : TCardPanel(AParent) {
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(16, 14, 16, 14);
  col->setSpacing(10);
  FTitle = PlainLabel(this, 17, true, 0xFFFFD166);
  FText = PlainLabel(this, 13, false, 0xFFE2E8F0);
  FCode = PlainLabel(this, 15, true, 0xFF38BDF8);
  FCode->setTextInteractionFlags(Qt::TextSelectableByMouse);
  FCode->setAttribute(Qt::WA_TransparentForMouseEvents, false);
  FHostBox = new QWidget(this);
  FHostRows = new QVBoxLayout(FHostBox);
  FHostRows->setContentsMargins(0, 0, 0, 0);
  FHostRows->setSpacing(6);

  FEditRow = new QWidget(this);
  auto* row = new QHBoxLayout(FEditRow);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  FEdit = new QLineEdit(FEditRow);
  FEdit->setPlaceholderText(QStringLiteral("kel|192.168.1.10:19840|"));
  // The typed connect string is capped at 200 characters.
  FEdit->setMaxLength(200);
  FEdit->setFont(SizedFont(13, false));
  FEdit->setStyleSheet(
      QStringLiteral("QLineEdit { background: #0B1320; color: white; border: 1px solid #38BDF8; "
                     "border-radius: 8px; padding: 6px; }"));
  FConnect = new TFlatButton(QStringLiteral("Připojit"), FEditRow);
  FConnect->SetColors(0xFF1E3A5F, 0xFF38BDF8, 0xFFFFFFFF);
  FConnect->setMinimumHeight(36);
  row->addWidget(FEdit, 1);
  row->addWidget(FConnect);

  FCancel = new TFlatButton(QStringLiteral("Zrušit"), this);
  FCancel->SetColors(0xFF7F1D1D, 0xFFF87171, 0xFFFFFFFF);
  FCancel->setMinimumHeight(40);

  col->addWidget(FTitle);
  col->addWidget(FText);
  col->addWidget(FCode);
  col->addWidget(FHostBox);
  col->addWidget(FEditRow);
  col->addWidget(FCancel);

  // Both the Connect button and Return in the field go through ConnectClick, so both trim the
  // input and drop it when empty.
  connect(FConnect, &QAbstractButton::clicked, this, [this] { ConnectClick(); });
  connect(FEdit, &QLineEdit::returnPressed, this, [this] { ConnectClick(); });
  connect(FCancel, &QAbstractButton::clicked, this, [this] { CancelClick(); });
  hide();
}

// Waiting mode sets FJoin to false, clears any old host buttons, and hides the host list and the
// edit row. The code line is shown only for a non-empty ACode, and raise puts the card above its
// siblings.
void TNetCard::ShowWaiting(const QString& ATitle, const QString& AText, const QString& ACode) {
  FJoin = false;
  FTitle->setText(ATitle);
  FText->setText(AText);
  FCode->setText(ACode);
  FCode->setVisible(!ACode.isEmpty());
  SetHosts({});
  FHostBox->hide();
  FEditRow->hide();
  show();
  raise();
}

// Join mode has no code line, shows an empty host list and clears the field. The window re-places
// the card after showing it (LayoutNetOverlays).
void TNetCard::ShowJoin(const QString& ATitle, const QString& AText) {
  FJoin = true;
  FTitle->setText(ATitle);
  FText->setText(AText);
  FCode->clear();
  FCode->hide();
  SetHosts({});
  FHostBox->show();
  FEdit->clear();
  FEditRow->show();
  show();
  raise();
}

void TNetCard::SetText(const QString& AText) {
  FText->setText(AText);
}

// Replaces every host button. Old buttons are taken out of the layout, hidden and given to
// deleteLater, so a button whose click led here is not destroyed under its own signal. Then one
// button is made per host, and its click reports the host's index.
void TNetCard::SetHosts(const std::vector<TFoundHost>& AHosts) {
  for (TFlatButton* b : FHostButtons) {
    FHostRows->removeWidget(b);
    b->hide();
    b->deleteLater();
  }
  FHostButtons.clear();
  for (size_t i = 0; i < AHosts.size(); ++i) {
    const TFoundHost& h = AHosts[i];
    // The button paints its caption as plain text.
    auto* b =
        new TFlatButton(QStringLiteral("📡 %1 · %2:%3")
                            .arg(QString::fromStdString(h.Name), QString::fromStdString(h.Address))
                            .arg(h.Port),
                        FHostBox);
    b->SetColors(0xFF1E3A5F, 0xFFFFD166, 0xFFFFFFFF);
    b->setMinimumHeight(40);
    // The index is captured instead of the host, so PickHost checks it against the current count
    // at press time.
    const int index = static_cast<int>(i);
    connect(b, &QAbstractButton::clicked, this, [this, index] { PickHost(index); });
    FHostRows->addWidget(b);
    b->show();
    FHostButtons.push_back(b);
  }
  // Re-placed at once, because the card's height depends on the number of host rows.
  if (parentWidget()) Place(parentWidget()->size());
}

// Width is the parent width minus 24, clamped to 200..440. For example, a 360 px parent gives 336,
// and the inner width is 304 after the 16+16 margins. Height sums each visible row at that inner
// width, plus 28 for the 14+14 margins and 10 per gap. It is capped at the larger of 120 and the
// parent height minus 24, and the top stays at least 12.
void TNetCard::Place(QSize AParent) {
  const int w = std::max(200, std::min(440, AParent.width() - 24));
  // The wrapped texts decide the height at this width; each row gets at least its minimum.
  const int inner = w - 32;
  int want = 28, rows = 0;
  for (QWidget* c :
       {static_cast<QWidget*>(FTitle), static_cast<QWidget*>(FText), static_cast<QWidget*>(FCode),
        FHostBox, FEditRow, static_cast<QWidget*>(FCancel)}) {
    if (c->isHidden()) continue;
    int h = c->hasHeightForWidth() ? c->heightForWidth(inner) : c->sizeHint().height();
    // Each host row counts as 46: a 40 px minimum button height plus 6 px of spacing. Two hosts
    // give 92.
    if (c == FHostBox) h = HostCount() * 46;
    want += std::max({h, c->minimumHeight(), c->minimumSizeHint().height()});
    ++rows;
  }
  want += std::max(0, rows - 1) * 10;
  const int h = std::min(want, std::max(120, AParent.height() - 24));
  setFixedSize(w, h);
  move((AParent.width() - w) / 2, std::max(12, (AParent.height() - h) / 2));
}

QString TNetCard::TitleText() const {
  return FTitle->text();
}

QString TNetCard::BodyText() const {
  return FText->text();
}

QString TNetCard::CodeText() const {
  return FCode->text();
}

// Returns an empty string for an index out of range.
QString TNetCard::HostCaption(int AIndex) const {
  if (AIndex < 0 || AIndex >= HostCount()) return {};
  return FHostButtons[static_cast<size_t>(AIndex)]->text();
}

void TNetCard::PickHost(int AIndex) {
  if (AIndex >= 0 && AIndex < HostCount() && OnPickHost) OnPickHost(AIndex);
}

// Reports the trimmed field only when it is not empty.
void TNetCard::ConnectClick() {
  const QString code = FEdit->text().trimmed();
  if (!code.isEmpty() && OnConnect) OnConnect(code);
}

void TNetCard::CancelClick() {
  if (OnCancel) OnCancel();
}

// Makes one button per emote code from 1 to EmoteCount, each reporting its own code. FButtons is
// indexed by code - 1.
TEmotePanel::TEmotePanel(QWidget* AParent) : QWidget(AParent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(6, 6, 6, 6);
  row->setSpacing(4);
  setStyleSheet(QStringLiteral("background: #0B1320; border-radius: 10px;"));
  setAttribute(Qt::WA_StyledBackground);
  for (int c = 1; c <= EmoteCount; ++c) {
    auto* b = new THudButton(QString::fromStdString(EmoteGlyph(c)), hbNormal, this);
    b->setFixedSize(36, 36);
    connect(b, &QAbstractButton::clicked, this, [this, c] { Press(c); });
    row->addWidget(b);
    FButtons[static_cast<size_t>(c - 1)] = b;
  }
  hide();
}

// Sized to its content, then pinned 6 px from the parent's right edge (clamped at 0 when wider)
// and 4 px below ATop.
void TEmotePanel::Place(QSize AParent, int ATop) {
  adjustSize();
  move(std::max(0, AParent.width() - width() - 6), ATop + 4);
  raise();
}

void TEmotePanel::Press(int ACode) {
  if (OnEmote) OnEmote(ACode);
}

// Mouse events pass through the toast, so it never blocks the board beneath it. The single-shot
// timer hides it.
TEmoteToast::TEmoteToast(QWidget* AParent) : QLabel(AParent) {
  setTextFormat(Qt::PlainText);
  setFont(SizedFont(18, true));
  setAlignment(Qt::AlignCenter);
  setStyleSheet(
      QStringLiteral("color: white; background: rgba(11, 19, 32, 220); border: 1px solid #FFD166; "
                     "border-radius: 12px; padding: 6px 14px;"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  FTimer.setSingleShot(true);
  connect(&FTimer, &QTimer::timeout, this, [this] { hide(); });
  hide();
}

// Resized to the new text and centred horizontally 8 px below ATop. Only the latest AMs counts.
void TEmoteToast::Toast(const QString& AText, int AMs, QSize AParent, int ATop) {
  setText(AText);
  adjustSize();
  move((AParent.width() - width()) / 2, ATop + 8);
  show();
  raise();
  FTimer.start(AMs);  // a newer toast restarts the time
}

}  // namespace kel

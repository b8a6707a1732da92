/*
 * Builds the captains list screen: a header with a back button and title, a hint line, and a
 * scrolling, centred column holding one row per captain and an optional new-captain card. SetList
 * throws away and rebuilds every row on each call, reading DisabledId and ShowNewCard as they
 * stand at that moment. Row presses go to OnPick, the card to OnNew and the back button to OnBack.
 * Deleting takes two presses on the same row's box: the first arms it (FArmedDel) and relabels it,
 * the second calls OnDelete, and any other press disarms it first.
 */
#include "app/screens/captains_frame.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/board/gfx_helper.h"
#include "app/screens/captain_frame.h"
#include "app/shell/widgets.h"

namespace kel {

namespace {

// Card fill, the normal outline, and the gold that marks the active captain and the new card.
constexpr TColor kCard = 0xFF13233A;
constexpr TColor kBlue = 0xFF38BDF8;
constexpr TColor kGold = 0xFFFFD166;

// The label ignores the mouse, so a press on text laid inside a row button still reaches the
// button.
QLabel* Label(const QString& AText, double ASize, bool ABold, TColor AColor, QWidget* AParent) {
  auto* l = new QLabel(AText, AParent);
  l->setFont(SizedFont(ASize, ABold));
  l->setStyleSheet(
      QStringLiteral("color: %1; background: transparent;").arg(Col(AColor).name(QColor::HexRgb)));
  l->setAttribute(Qt::WA_TransparentForMouseEvents);
  return l;
}

}  // namespace

TfrmCaptains::TfrmCaptains(QWidget* AParent) : QWidget(AParent) {
  auto* header = new QHBoxLayout;
  header->setContentsMargins(12, 10, 12, 4);
  FBack = new TFlatButton(QStringLiteral("‹ Menu"), this);
  FBack->SetColors(kCard, kBlue, 0xFFFFFFFF);
  FBack->SetFontSize(15, true);
  FBack->setMinimumHeight(44);
  FBack->setFixedWidth(104);
  FTitle = Label(QString(), 20, true, kGold, this);
  FTitle->setAlignment(Qt::AlignCenter);
  // The Ignored horizontal policy lets a long title be cut instead of widening the header.
  FTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  header->addWidget(FBack);
  header->addWidget(FTitle, 1);
  header->addSpacing(60);
  connect(FBack, &QAbstractButton::clicked, this, [this] { BtnBackClick(); });

  FHint = Label(QString(), 13, false, 0xFFCBD5E1, this);
  FHint->setAlignment(Qt::AlignCenter);
  FHint->setWordWrap(true);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The area and its viewport are made transparent so the background painted by paintEvent shows
  // through.
  scroll->setStyleSheet(
      QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                     "{ background: transparent; }"));
  auto* body = new QWidget;
  scroll->setWidget(body);
  auto* outer = new QHBoxLayout(body);
  outer->setContentsMargins(8, 8, 8, 8);
  FList = new QWidget(body);
  // The list is capped at 560 px and centred between two equal stretches; its layout ends with a
  // stretch, so rows pack at the top and new rows go in just before that stretch.
  FList->setMaximumWidth(560);
  FListLay = new QVBoxLayout(FList);
  FListLay->setContentsMargins(0, 0, 0, 0);
  FListLay->setSpacing(8);
  FListLay->addStretch(1);
  outer->addStretch(1);
  outer->addWidget(FList, 100);
  outer->addStretch(1);

  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  col->addLayout(header);
  col->addWidget(FHint);
  col->addWidget(scroll, 1);
}

void TfrmCaptains::Init(TGfxHelper* AGfx, const QStringList& AAvatarRes) {
  FGfx = AGfx;
  FAvatarRes = AAvatarRes;
}

void TfrmCaptains::SetList(const QString& ATitle, const std::vector<std::string>& AIds,
                           const QStringList& ANames, const QStringList& AInfos,
                           const std::vector<int>& AAvatars, const std::string& AActiveId,
                           bool ACanDelete) {
  FTitle->setText(ATitle);
  // Row indices are about to change, so no delete box may stay armed.
  FArmedDel = -1;
  // The old rows go later: SetList may run inside one of their own clicks.
  auto drop = [this](QWidget* AW) {
    AW->hide();
    FListLay->removeWidget(AW);
    AW->deleteLater();
  };
  // Each row's holder widget is the parent of its button, so dropping it removes the delete box
  // and labels too.
  for (TRow& r : FRows) drop(r.Button->parentWidget());
  FRows.clear();
  if (FNewCard) drop(FNewCard);
  FNewCard = nullptr;

  for (size_t i = 0; i < AIds.size(); ++i) {
    const int idx = static_cast<int>(i);
    const bool active = AIds[i] == AActiveId;
    // An empty DisabledId disables no row.
    const bool disabled = !DisabledId.empty() && AIds[i] == DisabledId;
    auto* holder = new QWidget(FList);
    holder->setFixedHeight(76);
    auto* row = new TFlatButton(QString(), holder);
    row->SetColors(kCard, active ? kGold : kBlue, 0xFFFFFFFF);
    row->SetBorderWidth(active ? 2 : 1);
    row->SetRadius(12);
    auto* lay = new QHBoxLayout(row);
    lay->setContentsMargins(8, 8, 8, 8);
    lay->setSpacing(10);
    auto* face = new TPictureBox(row);
    face->setFixedSize(60, 60);
    face->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A missing avatar entry counts as 0 and an out-of-range one shows the first portrait; with 5
    // portraits, a = 7 loads FAvatarRes[0].
    const int a = i < AAvatars.size() ? AAvatars[i] : 0;
    if (FGfx && !FAvatarRes.isEmpty())
      FGfx->LoadImgToImage(FAvatarRes[a >= 0 && a < FAvatarRes.size() ? a : 0], face);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    const QString name = idx < ANames.size() ? ANames[idx] : QString();
    auto* nameLbl = Label(active ? QStringLiteral("✓ ") + name : name, 17, true,
                          active ? kGold : 0xFFFFFFFF, row);
    auto* info = Label(idx < AInfos.size() ? AInfos[idx] : QString(), 13, false, 0xFFCBD5E1, row);
    texts->addStretch(1);
    texts->addWidget(nameLbl);
    texts->addWidget(info);
    texts->addStretch(1);
    lay->addWidget(face);
    lay->addLayout(texts, 1);

    auto* hl = new QHBoxLayout(holder);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(8);
    hl->addWidget(row, 1);
    TFlatButton* del = nullptr;
    if (ACanDelete) {
      del = new TFlatButton(QStringLiteral("🗑"), holder);
      del->SetColors(0xFF7F1D1D, 0xFFEF4444, 0xFFFFFFFF);
      del->SetFontSize(18, false);
      del->SetRadius(12);
      del->setFixedWidth(76);
      hl->addWidget(del);
      // The index is captured by value; DeletePressed checks it against the current rows again.
      connect(del, &QAbstractButton::clicked, this, [this, idx] { DeletePressed(idx); });
    }
    // A disabled row is only faded to 45 %; its press still disarms a delete box but never reaches
    // OnPick.
    if (disabled) {
      auto* fade = new QGraphicsOpacityEffect(holder);
      fade->setOpacity(0.45);
      holder->setGraphicsEffect(fade);
    }
    const std::string id = AIds[i];
    connect(row, &QAbstractButton::clicked, this, [this, id, disabled] {
      Disarm();
      if (!disabled && OnPick) OnPick(id);
    });
    // Inserting at count() - 1 keeps the trailing stretch last.
    FListLay->insertWidget(FListLay->count() - 1, holder);
    // FRows follows the order of AIds, so Row, DeleteBox and RowName use the same indices as the
    // caller's lists.
    FRows.push_back({id, row, del, nameLbl});
  }

  if (ShowNewCard) {
    FNewCard = new TFlatButton(QStringLiteral("+ Nový kapitán"), FList);
    // The card's own colours are set to 0, and a dashed gold TBorderBox laid over it draws its
    // edge while letting presses through to the card.
    FNewCard->SetColors(0, 0, kGold);
    FNewCard->SetFontSize(17, true);
    FNewCard->setFixedHeight(76);
    auto* dash = new TBorderBox(FNewCard);
    dash->SetFill(0);
    dash->SetBorder(kGold, 2);
    dash->SetDashed(true);
    dash->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* dl = new QHBoxLayout(FNewCard);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->addWidget(dash);
    connect(FNewCard, &QAbstractButton::clicked, this, [this] {
      Disarm();
      if (OnNew) OnNew();
    });
    FListLay->insertWidget(FListLay->count() - 1, FNewCard);
  }
}

void TfrmCaptains::SetHint(const QString& AHint) {
  FHint->setText(AHint);
}

void TfrmCaptains::SetBackText(const QString& AText) {
  FBack->setText(AText);
}

void TfrmCaptains::BtnBackClick() {
  Disarm();
  if (OnBack) OnBack();
}

// Only the armed row's box gets its bin icon back, and only when that row still exists and has a
// box; the armed index is cleared in every case.
void TfrmCaptains::Disarm() {
  if (FArmedDel >= 0 && FArmedDel < RowCount()) {
    TFlatButton* d = FRows[static_cast<size_t>(FArmedDel)].Delete;
    if (d) {
      d->setText(QStringLiteral("🗑"));
      d->SetFontSize(18, false);
    }
  }
  FArmedDel = -1;
}

// Out-of-range indices are ignored. A press on another row's box moves the arm there instead of
// deleting.
void TfrmCaptains::DeletePressed(int AIndex) {
  if (AIndex < 0 || AIndex >= RowCount()) return;
  if (FArmedDel == AIndex) {
    // The id is copied and the arm cleared before OnDelete, because the callback may call SetList
    // and destroy the row entries.
    const std::string id = FRows[static_cast<size_t>(AIndex)].Id;
    FArmedDel = -1;
    if (OnDelete) OnDelete(id);  // may rebuild the rows
    return;
  }
  Disarm();
  FArmedDel = AIndex;
  TFlatButton* d = FRows[static_cast<size_t>(AIndex)].Delete;
  d->setText(QStringLiteral("Smazat?"));
  d->SetFontSize(14, true);
}

// Out-of-range indices give nullptr here and in DeleteBox, and an empty string in RowName.
TFlatButton* TfrmCaptains::Row(int AIndex) const {
  return AIndex >= 0 && AIndex < RowCount() ? FRows[static_cast<size_t>(AIndex)].Button : nullptr;
}

TFlatButton* TfrmCaptains::DeleteBox(int AIndex) const {
  return AIndex >= 0 && AIndex < RowCount() ? FRows[static_cast<size_t>(AIndex)].Delete : nullptr;
}

QString TfrmCaptains::RowName(int AIndex) const {
  return AIndex >= 0 && AIndex < RowCount() ? FRows[static_cast<size_t>(AIndex)].Name->text()
                                            : QString();
}

QString TfrmCaptains::TitleText() const {
  return FTitle->text();
}

QString TfrmCaptains::HintText() const {
  return FHint->text();
}

QString TfrmCaptains::BackText() const {
  return FBack->text();
}

// One solid dark fill behind the transparent header, hint and list.
void TfrmCaptains::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Col(0xFF0B1320));
}

}  // namespace kel

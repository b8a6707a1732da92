/*
 * Builds the about screen: a fixed header with a back button above a scrolling column of three
 * cards. The cards hold the game's icon and version text, the team and licence text, and the
 * clickable release notes. Texts come from outside through ShowAbout, which also loads the icon on
 * its first call if Init supplied a graphics helper. Clicks on the version label and the notes
 * card reach this widget's own event filter. The filter turns them into InfoClick and NotesClick,
 * and from there into the OnSecret and OnNews callbacks.
 */
#include "app/screens/about_frame.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/board/gfx_helper.h"
#include "app/shell/widgets.h"

namespace kel {

namespace {}  // namespace

TfrmAbout::TfrmAbout(QWidget* AParent) : QWidget(AParent) {
  auto* header = new QWidget(this);
  header->setFixedHeight(56);
  auto* hrow = new QHBoxLayout(header);
  hrow->setContentsMargins(12, 8, 12, 8);
  hrow->setSpacing(12);
  auto* back = new TFlatButton(QStringLiteral("‹ Zpět"), header);
  back->SetColors(0xFF1E3A5F, 0xFF38BDF8, 0xFFFFFFFF);
  back->SetFontSize(15, true);
  back->setFixedWidth(110);
  auto* title = new QLabel(QStringLiteral("O hře"), header);
  title->setFont(SizedFont(20, true));
  title->setStyleSheet(QStringLiteral("color: #FFD166;"));
  hrow->addWidget(back);
  hrow->addWidget(title, 1);
  // The back button only forwards to OnBack. Nothing happens while that is unset.
  connect(back, &QAbstractButton::clicked, this, [this] {
    if (OnBack) OnBack();
  });

  // The content widget gets its parent when the scroll area's setWidget takes it below.
  auto* content = new QWidget;
  content->setStyleSheet(QStringLiteral("background: transparent;"));
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(12, 4, 12, 12);
  col->setSpacing(10);

  // The game's card: icon, name, the version text (pressed five times: the secret).
  auto* app = new TCardPanel(content);
  {
    auto* row = new QHBoxLayout(app);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(14);
    FIcon = new TPictureBox(app);
    FIcon->setFixedSize(72, 72);
    auto* texts = new QVBoxLayout;
    auto* name = WrapLabel(app, 22, true, 0xFFFFD166, false);
    name->setText(QStringLiteral("Keelwright"));
    FInfo = WrapLabel(app, 13, false, 0xFFCBD5E1, false);
    // Labels emit no clicks, so releases on the version text are caught in eventFilter.
    FInfo->installEventFilter(this);
    texts->addWidget(name);
    texts->addWidget(FInfo);
    row->addWidget(FIcon, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
  }

  auto* team = new TCardPanel(content);
  {
    auto* c = new QVBoxLayout(team);
    c->setContentsMargins(14, 12, 14, 12);
    auto* head = WrapLabel(team, 15, true, 0xFFFFD166, false);
    head->setText(QStringLiteral("Posádka"));
    FLicense = WrapLabel(team, 13, false, 0xFFCBD5E1, false);
    c->addWidget(head);
    c->addWidget(FLicense);
  }

  FNotesCard = new TCardPanel(content, 0xFFFFD166);
  FNotesCard->setCursor(Qt::PointingHandCursor);
  FNotesCard->installEventFilter(this);
  {
    auto* c = new QVBoxLayout(FNotesCard);
    c->setContentsMargins(14, 12, 14, 12);
    auto* head = WrapLabel(FNotesCard, 15, true, 0xFFFFD166, false);
    head->setText(QStringLiteral("📰 Co je nového ›"));
    // The card's labels let mouse events through, so a press anywhere on the card reaches the
    // card's own filter.
    head->setAttribute(Qt::WA_TransparentForMouseEvents);
    FNotes = WrapLabel(FNotesCard, 13, false, 0xFFCBD5E1, false);
    FNotes->setAttribute(Qt::WA_TransparentForMouseEvents);
    c->addWidget(head);
    c->addWidget(FNotes);
  }

  col->addWidget(app);
  col->addWidget(team);
  col->addWidget(FNotesCard);
  col->addStretch(1);

  FScroll = new QScrollArea(this);
  // A resizable widget with no horizontal scrolling keeps the column at the viewport's width, so
  // the word-wrapped labels reflow.
  FScroll->setWidgetResizable(true);
  FScroll->setFrameShape(QFrame::NoFrame);
  FScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FScroll->setWidget(content);
  FScroll->viewport()->setAutoFillBackground(false);
  FScroll->verticalScrollBar()->setStyleSheet(QStringLiteral(
      "QScrollBar:vertical { background: #0B1320; width: 8px; }"
      "QScrollBar::handle:vertical { background: #334155; border-radius: 4px; min-height: 30px; }"
      "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"));
  FScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));

  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  main->setSpacing(0);
  main->addWidget(header);
  main->addWidget(FScroll, 1);
}

void TfrmAbout::Init(TGfxHelper* AGfx) {
  FGfx = AGfx;
}

void TfrmAbout::ShowAbout(const QString& AInfo, const QString& ALicense, const QString& ANotes) {
  // The icon load is attempted only once. Without a helper it is skipped and never retried,
  // because the flag is set either way.
  if (!FImagesLoaded) {
    if (FGfx) FGfx->LoadImgToImage(QStringLiteral("APP_ICON"), FIcon);
    FImagesLoaded = true;
  }
  FInfo->setText(AInfo);
  FLicense->setText(ALicense);
  FNotes->setText(ANotes);
  // Every showing starts scrolled to the top.
  FScroll->verticalScrollBar()->setValue(0);
}

void TfrmAbout::InfoClick() {
  // Counted for the whole run: the secret opens once.
  if (++FTaps == 5 && OnSecret) OnSecret();
}

void TfrmAbout::NotesClick() {
  if (OnNews) OnNews();
}

QString TfrmAbout::InfoText() const {
  return FInfo->text();
}
QString TfrmAbout::LicenseText() const {
  return FLicense->text();
}
QString TfrmAbout::NotesText() const {
  return FNotes->text();
}

bool TfrmAbout::eventFilter(QObject* AObj, QEvent* AEvent) {
  // Only button releases count, and the event is passed on rather than consumed.
  if (AEvent->type() == QEvent::MouseButtonRelease) {
    if (AObj == FInfo) InfoClick();
    if (AObj == FNotesCard) NotesClick();
  }
  return QWidget::eventFilter(AObj, AEvent);
}

void TfrmAbout::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The background is painted by hand. The scroll area and its content are transparent so this
  // colour shows through.
  p.fillRect(rect(), Col(0xFF0B1320));
}

}  // namespace kel

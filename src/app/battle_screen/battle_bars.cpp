/*
 * Builds and paints the battle screen's two bars. THudButton paints its own rounded face from the
 * kind table (or a fill override), with outline width and opacity following the pressed and
 * enabled state. TObjectiveLabel wraps the objective to at most two lines and falls back to a
 * target emoji when narrow. The top bar stacks turn and objective in a stretching column beside
 * fixed-size small buttons. The bottom bar uses no layout: Arrange places each child at the
 * rectangle BottomBarLayout gives for the width, then ShowSideText refits the banner text to the
 * width the name label ended up with; avatar and name taps both go to OnBannerClick.
 */
#include "app/battle_screen/battle_bars.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "app/battle_screen/phone_layout.h"
#include "app/shell/widgets.h"

namespace kel {

namespace {

// Shared background colour of both bars, applied through the palette by FillBackground.
constexpr TColor kBarFill = 0xFF0D1B2E;

struct TKindLook {
  TColor Fill;
  TColor Line;
};

// Indexed by THudButtonKind, so the row order must follow hbNormal = 0, hbPrimary = 1, hbDanger =
// 2, and a button's kind must stay within 0..2.
constexpr TKindLook kLooks[] = {
    {0xFF1E3A5F, 0xFF38BDF8},  // normal
    {0xFFB45309, 0xFFF59E0B},  // primary
    {0xFF7F1D1D, 0xFFEF4444},  // danger
};

// The avatar of the side banner; a tap on it is a tap on the banner.
class TTapPicture : public TPictureBox {
 public:
  using TPictureBox::TPictureBox;
  // When left empty a release does nothing; the bottom bar sets it to forward to OnBannerClick.
  std::function<void()> OnClick;

 protected:
  // Fires only when the left button is released inside the picture, so dragging off the avatar
  // before letting go cancels the tap.
  void mouseReleaseEvent(QMouseEvent* AEvent) override {
    if (AEvent->button() == Qt::LeftButton && rect().contains(AEvent->position().toPoint()) &&
        OnClick)
      OnClick();
  }
};

// A child QWidget paints its palette's Window colour only with autoFillBackground on.
void FillBackground(QWidget* w) {
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, Col(kBarFill));
  w->setPalette(pal);
}

}  // namespace

// NoFocus keeps a press from moving keyboard focus onto the button.
THudButton::THudButton(const QString& ACaption, THudButtonKind AKind, QWidget* AParent)
    : QAbstractButton(AParent), FKind(AKind) {
  setText(ACaption);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  setFont(SizedFont(15, true));
}

void THudButton::SetKind(THudButtonKind AKind) {
  FKind = AKind;
  update();
}

// The early return skips a repaint when the colour is unchanged; setting 0 restores the kind's
// fill, because Fill treats 0 as no override.
void THudButton::SetFillOverride(TColor AFill) {
  if (FFillOverride == AFill) return;
  FFillOverride = AFill;
  update();
}

TColor THudButton::Fill() const {
  return FFillOverride ? FFillOverride : kLooks[FKind].Fill;
}

// While held down the outline is white whatever the kind, and OutlineWidth makes it 3 points
// thick.
TColor THudButton::Outline() const {
  return isDown() ? 0xFFFFFFFF : kLooks[FKind].Line;
}

// updateGeometry makes the layout ask again, because sizeHint measures the caption in the current
// font.
void THudButton::SetFontSize(double APoints, bool ABold) {
  setFont(SizedFont(APoints, ABold));
  updateGeometry();
}

// Width is the caption's advance plus 24 points of padding, height fixed at 40; a caption 60
// points wide asks for 84 × 40.
QSize THudButton::sizeHint() const {
  const QFontMetricsF fm(font());
  return {static_cast<int>(fm.horizontalAdvance(text()) + 24), 40};
}

// Lets a layout squeeze the button to 32 × 32, below the hint; paintEvent then wraps or elides the
// caption to fit.
QSize THudButton::minimumSizeHint() const {
  return {32, 32};
}

void THudButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(PaintOpacity());
  const double w = OutlineWidth();
  // The rectangle is inset by half the pen width so the 3-point pressed outline is not clipped at
  // the widget edge.
  const QRectF r = QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
  p.setPen(QPen(Col(Outline()), w));
  p.setBrush(Col(Fill()));
  p.drawRoundedRect(r, 8, 8);
  p.setPen(Col(0xFFFFFFFF));
  const QRectF box = r.adjusted(4, 2, -4, -2);
  // A caption too wide for one line breaks into two in a smaller font (narrow phones).
  QFont f = font();
  // One line when the caption fits, or when it has no space to break at; such a caption is then
  // cut with "…" instead of wrapped.
  if (QFontMetricsF(f).horizontalAdvance(text()) <= box.width() || !text().contains(' ')) {
    p.setFont(f);
    p.drawText(box, Qt::AlignCenter,
               QFontMetricsF(f).elidedText(text(), Qt::ElideRight, box.width()));
    return;
  }
  // The pixel size is the box height over 2.6 so two lines fit, clamped between 9 and the font's
  // current pixel size; a 36-high box gives 13, so a 20-pixel font shrinks to 13.
  f.setPixelSize(std::max(9, std::min(f.pixelSize(), static_cast<int>(box.height() / 2.6))));
  p.setFont(f);
  p.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, text());
}

// The Ignored horizontal policy lets the row give the label any width regardless of its hint, down
// to the emoji-only form.
TObjectiveLabel::TObjectiveLabel(QWidget* AParent) : QWidget(AParent) {
  setFont(SizedFont(13, false));
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void TObjectiveLabel::SetText(const QString& AText) {
  if (AText == FText) return;
  FText = AText;
  updateGeometry();  // a longer text may need the second line
  update();
}

// Under 110 wide only the emoji is shown, so one line is asked for; otherwise the wrapped text is
// measured within a ten-line box and clamped to one or two lines, plus 2. A text needing three
// lines still gets two lines of height.
int TObjectiveLabel::heightForWidth(int AWidth) const {
  const QFontMetricsF fm(font());
  const double one = fm.height();
  const double h =
      AWidth < 110
          ? one
          : fm.boundingRect(QRectF(0, 0, AWidth, 10 * one), Qt::TextWordWrap, FText).height();
  return static_cast<int>(std::clamp(h, one, 2 * one)) + 2;
}

// The 110 threshold must match heightForWidth's, or the height would be computed for a different
// text than the one painted.
QString TObjectiveLabel::ShownText() const {
  return width() < 110 ? QStringLiteral("🎯") : FText;
}

// Falls back to 18 when the font metrics report no height.
QSize TObjectiveLabel::sizeHint() const {
  return {160, QFontMetricsF(font()).height() > 0
                   ? static_cast<int>(QFontMetricsF(font()).height()) + 2
                   : 18};
}

QSize TObjectiveLabel::minimumSizeHint() const {
  return {24, sizeHint().height()};
}

void TObjectiveLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(font());
  p.setPen(Col(0xFFE2E8F0));
  // Wrapped, not cut: a long objective takes a second line.
  p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, ShownText());
}

// The same release-inside test as the avatar: a press dragged off the label does not fire.
void TObjectiveLabel::mouseReleaseEvent(QMouseEvent* AEvent) {
  if (AEvent->button() == Qt::LeftButton && rect().contains(AEvent->position().toPoint()) &&
      OnClick)
    OnClick();
}

void TTapLabel::mouseReleaseEvent(QMouseEvent* AEvent) {
  if (AEvent->button() == Qt::LeftButton && rect().contains(AEvent->position().toPoint()) &&
      OnClick)
    OnClick();
}

// Turn and objective share a vertical stack given stretch 1, so they take whatever width the
// fixed-size buttons leave.
TBattleTopBar::TBattleTopBar(QWidget* AParent) : QWidget(AParent) {
  FillBackground(this);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 5, 8, 5);
  row->setSpacing(6);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(1);
  FTurn = new TElidedLabel(this);
  FTurn->setFont(SizedFont(14, false));
  FTurn->SetColor(0xFFFFD166);
  FObjective = new TObjectiveLabel(this);
  titles->addWidget(FTurn);
  titles->addWidget(FObjective);
  row->addLayout(titles, 1);

  FClock = new QLabel(this);
  FClock->setFont(SizedFont(14, true));
  // Stays hidden until SetClock receives a time of 0 or more.
  FClock->hide();
  // Makes a normal-kind button of the given width and 40 high, so the small buttons never stretch.
  auto small = [this](const QString& ACaption, int AWidth) {
    auto* b = new THudButton(ACaption, hbNormal, this);
    b->setFixedSize(AWidth, 40);
    return b;
  };
  FEmoji = small(QStringLiteral("😀"), 40);
  FEmoji->hide();
  FFleet = small(QStringLiteral("⚓"), 40);
  FMenu = small(QStringLiteral("‹ Menu"), 72);
  FMenu->SetFontSize(14, true);
  FLog = small(QStringLiteral("📜"), 40);
  FHelp = small(QStringLiteral("?"), 40);
  // Added in this order, so the clock sits leftmost and help rightmost after the title column.
  for (QWidget* w :
       {static_cast<QWidget*>(FClock), static_cast<QWidget*>(FEmoji), static_cast<QWidget*>(FFleet),
        static_cast<QWidget*>(FMenu), static_cast<QWidget*>(FLog), static_cast<QWidget*>(FHelp)})
    row->addWidget(w);
}

// An alert turns the text red and bold; the font is replaced only when its bold state differs.
void TBattleTopBar::SetTurn(const TTurnLabel& ALabel) {
  FTurn->SetText(QString::fromStdString(ALabel.Text));
  FTurn->SetColor(ALabel.Alert ? 0xFFFF0000 : 0xFFFFD166);
  QFont f = FTurn->font();
  if (f.bold() != ALabel.Alert) {
    f.setBold(ALabel.Alert);
    FTurn->setFont(f);
  }
}

void TBattleTopBar::SetObjective(const QString& AText) {
  FObjective->SetText(AText);
}

// Light blue while the opponent moves, otherwise red at 10 seconds or fewer and white above; 11 s
// shows white, 10 s red.
void TBattleTopBar::SetClock(int ASeconds, bool AOpponentsTurn) {
  FClock->setVisible(ASeconds >= 0);
  if (ASeconds < 0) return;
  const TColor c = AOpponentsTurn ? 0xFF87CEFA : (ASeconds <= 10 ? 0xFFFF0000 : 0xFFFFFFFF);
  FClock->setText(QStringLiteral("⏳ %1 s").arg(ASeconds));
  FClock->setStyleSheet(QStringLiteral("color: %1;").arg(Col(c).name(QColor::HexRgb)));
}

TBattleBottomBar::TBattleBottomBar(QWidget* AParent) : QWidget(AParent) {
  FillBackground(this);
  // The height is fixed and no layout is installed: every child is placed by Arrange.
  setFixedHeight(static_cast<int>(BottomBarHeight));
  auto* avatar = new TTapPicture(this);
  avatar->SetRound(true);
  avatar->SetBackground(0xFF13233A);
  avatar->setCursor(Qt::PointingHandCursor);
  // Avatar and name both route to the same OnBannerClick, which may be unset.
  avatar->OnClick = [this] {
    if (OnBannerClick) OnBannerClick();
  };
  FAvatar = avatar;
  FSide = new TTapLabel(this);
  FSide->setFont(SizedFont(13, true));
  FSide->setTextFormat(Qt::PlainText);  // the banner may name a peer
  FSide->setCursor(Qt::PointingHandCursor);
  FSide->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  FSide->OnClick = [this] {
    if (OnBannerClick) OnBannerClick();
  };
  FWindAP = new QLabel(this);
  FWindAP->setFont(SizedFont(13, true));
  FWindAP->setStyleSheet(QStringLiteral("color: #E2E8F0;"));
  FWindAP->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  FRotLeft = new THudButton(QStringLiteral("⟲"), hbNormal, this);
  FRotRight = new THudButton(QStringLiteral("⟳"), hbNormal, this);
  FSurrender = new THudButton(QStringLiteral("🏳"), hbDanger, this);
  FCancel = new THudButton(QStringLiteral("×"), hbNormal, this);
  FWait = new THudButton(QStringLiteral("Loď ukončit"), hbNormal, this);
  FNext = new THudButton(QStringLiteral("Další loď"), hbNormal, this);
  FEndTurn = new THudButton(QStringLiteral("Konec tahu"), hbPrimary, this);
  FTakeOver = new THudButton(QStringLiteral("Převzít flotilu"), hbPrimary, this);
  // Shown only when SetButtons is told TakeOverVisible.
  FTakeOver->hide();
  for (THudButton* b : {FRotLeft, FRotRight, FCancel}) b->SetFontSize(20, true);
  for (THudButton* b : {FWait, FNext, FEndTurn}) b->SetFontSize(13, true);
}

// The avatar is reloaded only when its picture name changes; the two-line text is kept whole in
// FSideText and refitted by ShowSideText.
void TBattleBottomBar::SetBanner(const TSideBanner& ABanner, const QString& AWindAP) {
  const QString avatar = QString::fromStdString(ABanner.Avatar);
  if (FAvatar->Picture() != avatar) FAvatar->SetPicture(avatar);
  FSideText = QString::fromStdString(ABanner.Name + "\n" + ABanner.State);
  FSide->setStyleSheet(QStringLiteral("color: %1;").arg(Col(ABanner.Color).name(QColor::HexRgb)));
  FWindAP->setText(AWindAP);
  ShowSideText();
}

// While the take-over button shows, cancel, wait, next and end turn are hidden, and the rotate and
// surrender buttons stay.
void TBattleBottomBar::SetButtons(const THudButtons& AButtons, const QString& ANextCaption) {
  for (THudButton* b : {FRotLeft, FRotRight, FCancel, FWait}) b->setEnabled(AButtons.ShipButtons);
  FNext->setEnabled(AButtons.NextEnd);
  FEndTurn->setEnabled(AButtons.NextEnd);
  FSurrender->setEnabled(AButtons.Surrender);
  FNext->setText(ANextCaption);
  FTakeOver->setVisible(AButtons.TakeOverVisible);
  for (THudButton* b : {FCancel, FWait, FNext, FEndTurn}) b->setVisible(!AButtons.TakeOverVisible);
}

void TBattleBottomBar::ShowSideText() {
  // Below 200 wide no geometry is changed here, matching Arrange, and the text is fitted to the
  // label's current width.
  if (width() >= 200) {
    // The wind and AP keep only the width their text needs; the name gets the rest.
    const TBottomBarGeometry g = BottomBarLayout(width());
    const QFontMetricsF wm(FWindAP->font());
    double need = 0;
    for (const QString& l : FWindAP->text().split(QLatin1Char('\n')))
      need = std::max(need, wm.horizontalAdvance(l) + 4);
    const double windW = std::min(g.WindAP.width(), need);
    const double windX = g.WindAP.right() - windW;
    FWindAP->setGeometry(QRectF(windX, g.WindAP.top(), windW, g.WindAP.height()).toRect());
    // The name label grows into the freed space, up to 6 points before the wind text, and never
    // becomes narrower than its own slot.
    FSide->setGeometry(QRectF(g.Side.left(), g.Side.top(),
                              std::max(g.Side.width(), windX - 6 - g.Side.left()), g.Side.height())
                           .toRect());
  }
  QStringList lines = FSideText.split(QLatin1Char('\n'));
  // At least 10, so the fitting and eliding get a positive width even before the label is placed.
  const double w = std::max(10, FSide->width());
  // The name smaller, or without "Kapitán ", before it is cut.
  const TFittedLine name = FitBannerLine(
      lines.value(0).toStdString(), w, 13, 10, [this](const std::string& AText, double ASize) {
        // Measures at the trial size in the label's bold font, so the chosen fit matches what the
        // label will draw.
        return QFontMetricsF(SizedFont(ASize, true, FSide->font()))
            .horizontalAdvance(QString::fromStdString(AText));
      });
  const QFont font = SizedFont(name.Size, true, FSide->font());
  // Replaced only when it differs, sparing the label a font change and relayout on each refresh.
  if (FSide->font() != font) FSide->setFont(font);
  lines[0] = QString::fromStdString(name.Text);
  const QFontMetricsF fm(font);
  // Lines after the name keep the fitted font and are cut with "…", never wrapped.
  for (qsizetype i = 1; i < lines.size(); ++i)
    lines[i] = fm.elidedText(lines[i], Qt::ElideRight, w);
  FSide->setText(lines.join(QLatin1Char('\n')));
}

// Under 200 wide the children keep their last positions.
void TBattleBottomBar::Arrange() {
  if (width() < 200) return;
  const TBottomBarGeometry g = BottomBarLayout(width());
  auto put = [](QWidget* w, const QRectF& r) { w->setGeometry(r.toRect()); };
  put(FAvatar, g.Avatar);
  put(FRotRight, g.RotRight);
  put(FRotLeft, g.RotLeft);
  put(FWindAP, g.WindAP);
  put(FSide, g.Side);
  put(FSurrender, g.Surrender);
  put(FCancel, g.Cancel);
  put(FWait, g.Wait);
  put(FNext, g.Next);
  put(FEndTurn, g.EndTurn);
  put(FTakeOver, g.TakeOver);
  // Runs after placement because the text fitting reads FSide's new width.
  ShowSideText();
}

void TBattleBottomBar::resizeEvent(QResizeEvent*) {
  Arrange();
}

void TBattleBottomBar::paintEvent(QPaintEvent*) {
  // A hairline between the bar and the board above.
  QPainter p(this);
  p.setPen(Col(0xFF1E3A5F));
  p.drawLine(0, 0, width(), 0);
}

}  // namespace kel

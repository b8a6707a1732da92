/*
 * Draws the guide's tour over the window. The overlay itself is the dim layer with a spotlight
 * around the current step's anchor, and a sibling host widget carries the panel, portrait, name
 * plate and buttons. Start loads the steps and starts a 60 ms timer. ShowStep fills the texts,
 * ResolveSpot asks OnResolveAnchor where the anchor is and picks a top or bottom panel, and
 * LayoutPanel places the parts and masks the host. Notify and the button clicks move between steps
 * or into the close question (FConfirm); Stop hides both widgets and reports through OnFinished.
 */
#include "app/guide/guide_overlay.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <tuple>

#include "app/guide/guide_panel.h"
#include "app/shell/widgets.h"
#include "rules/lang.h"

namespace kel {

namespace {

constexpr TColor kGold = 0xFFFFD166;
constexpr TColor kOrange = 0xFFFB923C;
constexpr TColor kArrow = 0xFFFFFFFF;
constexpr TColor kArrowHalo = 0xE0061220;
constexpr TColor kPanelFill = 0xF70D1B2E;
constexpr TColor kMedalFill = 0xFF13233A;
constexpr TColor kGrey = 0xFF64748B;
constexpr TColor kDarkText = 0xFF2A1A04;
constexpr TColor kLightText = 0xFFCBD5E1;
constexpr TColor kCounterText = 0xFF94A3B8;
constexpr TColor kInfoBox = 0xFFE2E8F0;
constexpr TColor kDimInfo = 0xB8040A14;
constexpr TColor kDimAwait = 0x80040A14;

QRectF Rect(const TGuideBox& B) {
  return {B.X, B.Y, B.W, B.H};
}
TGuideBox Box(const QRectF& R) {
  return {R.x(), R.y(), R.width(), R.height()};
}
QString Q(const std::string& AText) {
  return QString::fromStdString(AText);
}
std::string LangOf(std::string_view AKey) {
  return LangText(AKey);
}
bool SameEvent(std::string_view A, std::string_view B) {
  // The four-iterator std::equal returns false on different lengths, so only texts of equal length
  // can match. For example, "ShipMoved" matches "shipmoved".
  return std::equal(A.begin(), A.end(), B.begin(), B.end(), [](char x, char y) {
    // Each char is cast to unsigned char because std::tolower is undefined for negative values
    // other than EOF.
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

void SetLabelColor(QWidget* ALabel, TColor AColor) {
  QPalette pal = ALabel->palette();
  pal.setColor(QPalette::WindowText, Col(AColor));
  ALabel->setPalette(pal);
}

QLabel* PanelLabel(QWidget* AParent, double ASize, bool ABold, TColor AColor, Qt::Alignment AAlign,
                   bool AWrap) {
  auto* l = new QLabel(AParent);
  l->setFont(SizedFont(ASize, ABold));
  l->setTextFormat(Qt::PlainText);
  l->setAlignment(AAlign);
  l->setWordWrap(AWrap);
  // Presses on a label fall through to the host, whose handler keeps them off the layers below.
  l->setAttribute(Qt::WA_TransparentForMouseEvents);
  SetLabelColor(l, AColor);
  return l;
}

// A rounded rectangle with one square corner, where the portrait sits.
QPainterPath PanelPath(const QRectF& R, double ARad, bool ASquareTopLeft, bool ASquareBottomLeft) {
  // Runs clockwise from the top-left corner. Each arcTo sweeps -90 degrees, which is clockwise in
  // Qt's angle convention. A squared corner is drawn as a straight line into that corner instead
  // of an arc.
  const double d = 2 * ARad;
  QPainterPath p;
  p.moveTo(R.left() + (ASquareTopLeft ? 0 : ARad), R.top());
  p.lineTo(R.right() - ARad, R.top());
  p.arcTo(QRectF(R.right() - d, R.top(), d, d), 90, -90);
  p.lineTo(R.right(), R.bottom() - ARad);
  p.arcTo(QRectF(R.right() - d, R.bottom() - d, d, d), 0, -90);
  if (ASquareBottomLeft) {
    p.lineTo(R.left(), R.bottom());
  } else {
    p.lineTo(R.left() + ARad, R.bottom());
    p.arcTo(QRectF(R.left(), R.bottom() - d, d, d), 270, -90);
  }
  if (ASquareTopLeft) {
    p.lineTo(R.left(), R.top());
  } else {
    p.lineTo(R.left(), R.top() + ARad);
    p.arcTo(QRectF(R.left(), R.top(), d, d), 180, -90);
  }
  p.closeSubpath();
  return p;
}

// A rounded box with centred text, as the hand's instruction and the nudge bubble are drawn.
void TextBubble(QPainter& ACanvas, const QRectF& ABox, TColor AFill, const QFont& AFont,
                const QString& AText) {
  ACanvas.save();
  ACanvas.setOpacity(0.96);
  ACanvas.setPen(Qt::NoPen);
  ACanvas.setBrush(Col(AFill));
  ACanvas.drawRoundedRect(ABox, 12, 12);
  ACanvas.setFont(AFont);
  ACanvas.setPen(Col(kDarkText));
  ACanvas.drawText(ABox.adjusted(8, 0, -8, 0), Qt::AlignCenter, AText);
  ACanvas.restore();
}

// A label used as a check box: it reacts to a left-button press alone, with no release or drag
// check, and then calls OnClick when one is set.
class TGuideCheckLine : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> OnClick;

 protected:
  void mousePressEvent(QMouseEvent* AEvent) override {
    if (AEvent->button() == Qt::LeftButton && OnClick) OnClick();
  }
};

}  // namespace

// The panel, portrait and name plate: a sibling of the dim layer lying right above it,
// covering the same area but taking clicks only on its own parts (its mask).
class TGuidePanelHost : public QWidget {
 public:
  // The host keeps a raw pointer to its owner and paints through PaintPanel, so it must not paint
  // after the overlay is gone.
  TGuidePanelHost(QWidget* AParent, TGuideOverlay* AOwner) : QWidget(AParent), FOwner(AOwner) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    FOwner->PaintPanel(p);
  }
  // A press on the panel's background stays here, whatever lies under it.
  void mousePressEvent(QMouseEvent* AEvent) override { AEvent->accept(); }

 private:
  TGuideOverlay* FOwner;
};

// The child widgets are parented to Host, so Qt deletes them with it. Host is a QPointer so that
// it reads null if its parent deletes it first.
struct TGuideOverlay::TParts {
  QPointer<TGuidePanelHost> Host;
  QLabel* Step = nullptr;
  TElidedLabel* Title = nullptr;
  QLabel* Text = nullptr;
  QLabel* Wait = nullptr;
  TGuideCheckLine* Check = nullptr;
  TFlatButton* Skip = nullptr;
  TFlatButton* Next = nullptr;
  TFlatButton* Close = nullptr;
  QTimer Timer;
  QPixmap Medal;
  QString Name;
  TGuideLayout Layout;
  QRegion Mask;
  QRegion Animated;      // where the last paint drew what pulses or moves
  unsigned TourGen = 0;  // a delayed advance belongs to the tour that noted it
};

TGuideOverlay::TGuideOverlay(QWidget* AParent) : QWidget(AParent), FParts(new TParts) {
  TParts& p = *FParts;
  // The dim layer starts out letting clicks through. ShowStep and CloseClick switch it through
  // SetDimTakesClicks.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // The host is parented to AParent so it becomes the overlay's sibling. Without a parent it
  // becomes the overlay's child, and LayoutPanel then uses rect() instead of geometry().
  p.Host = new TGuidePanelHost(AParent ? AParent : this, this);

  p.Step = PanelLabel(p.Host, 12, false, kCounterText, Qt::AlignCenter, false);
  p.Title = new TElidedLabel(p.Host);
  p.Title->setFont(SizedFont(19, true));
  p.Title->SetColor(0xFFFFFFFF);
  p.Title->setAttribute(Qt::WA_TransparentForMouseEvents);
  p.Text = PanelLabel(p.Host, 17, false, kLightText, Qt::AlignLeft | Qt::AlignTop, true);
  p.Wait = PanelLabel(p.Host, 15, true, kGold, Qt::AlignLeft | Qt::AlignVCenter, true);

  p.Skip = new TFlatButton(QString(), p.Host);
  p.Skip->SetColors(0, kGrey, kLightText);
  p.Skip->SetBorderWidth(1.5);
  p.Skip->SetRadius(10);
  p.Skip->SetFontSize(14, false);
  connect(p.Skip, &QAbstractButton::clicked, this, [this] { SkipClick(); });

  p.Next = new TFlatButton(QString(), p.Host);
  p.Next->SetColors(kGold, 0, kDarkText);
  p.Next->SetRadius(10);
  p.Next->SetFontSize(15, true);
  connect(p.Next, &QAbstractButton::clicked, this, [this] { NextClick(); });

  p.Close = new TFlatButton(QStringLiteral("✕"), p.Host);
  p.Close->SetColors(0, kGrey, kCounterText);
  p.Close->SetBorderWidth(1.5);
  p.Close->SetRadius(16);
  p.Close->SetFontSize(16, true);
  connect(p.Close, &QAbstractButton::clicked, this, [this] { CloseClick(); });

  p.Check = new TGuideCheckLine(p.Host);
  p.Check->setFont(SizedFont(13, false));
  p.Check->setTextFormat(Qt::PlainText);
  p.Check->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  p.Check->setCursor(Qt::PointingHandCursor);
  SetLabelColor(p.Check, kLightText);
  p.Check->OnClick = [this] { CheckClick(); };
  p.Check->hide();

  // The timer steps assume this interval. At 0.35 radians a tick the pulse takes 18 ticks, about
  // 1.1 s, per cycle, and a nudge of 30 ticks lasts about 1.8 s.
  p.Timer.setInterval(60);
  connect(&p.Timer, &QTimer::timeout, this, [this] { TimerTick(); });

  hide();
  p.Host->hide();
}

TGuideOverlay::~TGuideOverlay() {
  // The host is the parent's child: it goes with the overlay (unless the parent, tearing
  // down its children, took it first).
  if (FParts->Host && FParts->Host->parentWidget() != this) delete FParts->Host.data();
}

void TGuideOverlay::Place(const QRect& AArea) {
  setGeometry(AArea);
  LayoutPanel();
}

void TGuideOverlay::Start(const std::string& ASetKey, std::vector<TGuideStep> ASteps,
                          double AInset) {
  // An empty list is ignored, and any tour already running goes on untouched.
  if (ASteps.empty()) return;
  TParts& p = *FParts;
  // The generation is raised before anything else, so an advance scheduled by the previous tour
  // finds a different TourGen and drops itself.
  ++p.TourGen;
  FSetKey = ASetKey;
  FSteps = std::move(ASteps);
  FClosed = false;
  FNudge = 0;
  FConfirm = false;
  FPending = false;
  FQuiet = false;
  FShowCheck = false;
  // FClickThrough is true only for the "settings" set and is passed to GuideStepTexts.
  FClickThrough = ASetKey == "settings";
  FInset = AInset;
  FIdx = 0;
  FActive = true;
  show();
  p.Host->show();
  // Raising the overlay lifts it above its siblings; KeepPanelAbove then sets the host right above
  // it.
  raise();
  KeepPanelAbove();
  p.Timer.start();
  ShowStep();
}

void TGuideOverlay::Stop(bool ACompleted) {
  // A second Stop does nothing, so OnFinished fires once per tour. FClosed is left as the caller
  // set it.
  if (!FActive) return;
  FActive = false;
  FParts->Timer.stop();
  hide();
  FParts->Host->hide();
  if (OnFinished) OnFinished(ACompleted);
}

void TGuideOverlay::Notify(const std::string& AEvent) {
  // Events are ignored during the close question, while an earlier advance is pending, and when no
  // step is current.
  if (!FActive || FConfirm || FPending || FIdx < 0 || FIdx >= StepCount()) return;
  const TGuideStep& step = FSteps[static_cast<size_t>(FIdx)];
  if (step.Mode != gmAwait || !SameEvent(step.Event, AEvent)) return;
  // FPending blocks Notify and board clicks until the timer fires, so a repeated event cannot skip
  // two steps.
  FPending = true;
  const int idx = FIdx;
  const unsigned gen = FParts->TourGen;
  QTimer::singleShot(350, this, [this, idx, gen] {
    // A tour started meanwhile cleared the flag itself and may have its own event pending.
    if (gen != FParts->TourGen) return;
    FPending = false;
    if (!FActive || FIdx != idx) return;
    // The step was done while the close question showed: the player carries on.
    if (FConfirm) FConfirm = false;
    NextClick();
  });
}

void TGuideOverlay::SetMedalBitmap(const QPixmap& ABmp) {
  if (ABmp.isNull() || ABmp.width() == 0) return;
  const int w = ABmp.width(), h = ABmp.height();
  // The medal is a square cut from the source. For a 256-pixel-wide source it is 160 pixels wide
  // at (62, 8); other sizes scale by the same ratios.
  const int s = static_cast<int>(std::lround(w * 160.0 / 256));
  const int x = static_cast<int>(std::lround(w * 62.0 / 256));
  const int y = static_cast<int>(std::lround(h * 8.0 / 256));
  QPixmap medal = ABmp.copy(x, y, s, s);
  medal.setDevicePixelRatio(1);
  FParts->Medal = medal;
  FParts->Host->update();
}

QPixmap TGuideOverlay::Medal() const {
  return FParts->Medal;
}

double TGuideOverlay::BottomPanelTop() {
  // Before the first measurement a panel height of 200 is assumed and stored, which is why this
  // method is not const. For example, height 800, inset 110 and panel 200 give 490.
  if (FPanelH <= 0) FPanelH = 200;
  return height() - FInset - FPanelH;
}

std::string TGuideOverlay::StepKey() const {
  // Each of the three step readers returns an empty string when no tour runs or no step is
  // current.
  if (!FActive || FIdx < 0 || FIdx >= StepCount()) return {};
  return FSteps[static_cast<size_t>(FIdx)].Key;
}

std::string TGuideOverlay::StepAllow() const {
  if (!FActive || FIdx < 0 || FIdx >= StepCount()) return {};
  return FSteps[static_cast<size_t>(FIdx)].Allow;
}

std::string TGuideOverlay::StepFrame() const {
  if (!FActive || FIdx < 0 || FIdx >= StepCount()) return {};
  return FSteps[static_cast<size_t>(FIdx)].Frame;
}

void TGuideOverlay::ShowCheck(bool AVisible, bool AChecked) {
  FShowCheck = AVisible;
  FChecked = AChecked;
  const bool info = FActive && FIdx >= 0 && FIdx < StepCount() &&
                    FSteps[static_cast<size_t>(FIdx)].Mode == gmInfo;
  // The check line shows only on an info step of a running tour and never during the close
  // question.
  FParts->Check->setVisible(FShowCheck && info && !FConfirm);
  RefreshCheckText();
  ResolveSpot();
  LayoutPanel();
  update();
}

void TGuideOverlay::SetQuiet(bool AQuiet) {
  // Repaints only on a change, and only while a tour runs.
  if (FQuiet == AQuiet) return;
  FQuiet = AQuiet;
  if (FActive) update();
}

unsigned TGuideOverlay::AccentColor() const {
  const bool warn =
      FActive && FIdx >= 0 && FIdx < StepCount() && FSteps[static_cast<size_t>(FIdx)].Warn;
  // A Warn step turns the dashed outline, the panel border, the portrait ring and the Next button
  // orange.
  return warn ? kOrange : kGold;
}

void TGuideOverlay::SetDimTakesClicks(bool ATakes) {
  // The Qt attribute is the inverse: a transparent widget takes no clicks.
  setAttribute(Qt::WA_TransparentForMouseEvents, !ATakes);
}

bool TGuideOverlay::DimTakesClicks() const {
  return !testAttribute(Qt::WA_TransparentForMouseEvents);
}

void TGuideOverlay::RefreshCheckText() {
  FParts->Check->setText((FChecked ? QStringLiteral("☑ ") : QStringLiteral("☐ ")) +
                         Q(LangText("guide.nostart")));
}

void TGuideOverlay::ShowStep() {
  if (FIdx < 0 || FIdx >= StepCount()) return;
  TParts& p = *FParts;
  const TGuideStep& step = FSteps[static_cast<size_t>(FIdx)];
  // GuideStepTexts decides both the texts and which buttons show for this step. It is told about
  // FClickThrough and reads the language strings through LangOf.
  const TGuideStepTexts t = GuideStepTexts(FSetKey, FSteps, FIdx, FClickThrough, LangOf);
  p.Name = Q(t.Name);
  p.Step->setText(Q(t.Counter));
  p.Title->SetText(Q(t.Title));
  p.Text->setText(Q(t.Text));
  p.Skip->setText(Q(t.Skip));
  p.Next->setText(Q(t.Next));
  p.Wait->setText(Q(t.Wait));
  FHandText = t.Hand;
  // A new step restarts the hand at the start of its motion.
  FHandT = 0;

  p.Next->setVisible(t.ShowNext);
  p.Wait->setVisible(t.ShowWait);
  // Visibility is set before ResolveSpot, because the panel height it measures depends on whether
  // the check line is hidden.
  p.Check->setVisible(FShowCheck && step.Mode == gmInfo);
  p.Skip->setVisible(t.ShowSkip);
  p.Step->setVisible(t.ShowCounter);
  RefreshCheckText();
  SetDimTakesClicks(t.DimTakesClicks);

  const TColor accent = AccentColor();
  p.Next->SetColors(accent, 0, kDarkText);
  p.Host->update();

  // ResolveSpot runs before LayoutPanel because it sets FTopMode, which the layout reads.
  ResolveSpot();
  LayoutPanel();
  update();

  // OnFocus runs last, once the step is shown. If the window then pans, the next timer tick
  // resolves the spot again.
  if (OnFocus && !step.Anchor.empty() && step.Anchor != "none") OnFocus(step.Anchor);
}

void TGuideOverlay::ResolveSpot() {
  // All three flags are cleared first, so a failed lookup leaves no spotlight and the whole area
  // is dimmed.
  FHasSpot = false;
  FArrow = false;
  FHandOn = false;
  if (!FActive || FIdx < 0 || FIdx >= StepCount()) return;
  const TGuideAnchorParts a = SplitGuideAnchor(FSteps[static_cast<size_t>(FIdx)].Anchor);
  if (a.HasHand && OnResolveAnchor) {
    QRectF r;
    // The hand's hex is looked up on its own, so the hand can point elsewhere than the spotlight.
    if (OnResolveAnchor("hex:" + a.HandHex, r)) {
      FHandRect = r;
      FHandOn = true;
    }
  }
  if (a.Proper.starts_with("drag:")) {
    // Both ends or nothing: half an arrow would point nowhere.
    QRectF r1, r2;
    if (a.Drag && OnResolveAnchor && OnResolveAnchor("hex:" + a.DragFrom, r1) &&
        OnResolveAnchor("hex:" + a.DragTo, r2)) {
      // The spot covers both ends, so neither hex of the drag is dimmed.
      FSpot = r1.united(r2);
      FHasSpot = true;
      FSpotRound = false;
      FArrow = true;
      FArrowA = r1.center();
      FArrowB = r2.center();
      // The arrow's radius is 35% of the smaller side of the start hex's rectangle; a 40 by 46 box
      // gives 14.
      FArrowR = 0.35 * std::min(r1.width(), r1.height());
      FArrowRB = r2;
    }
  } else if (!a.Proper.empty() && a.Proper != "none" && OnResolveAnchor) {
    QRectF r;
    if (OnResolveAnchor(a.Proper, r)) {
      FSpot = r;
      FHasSpot = true;
      FSpotRound = GuideSpotRound(a.Proper);
    }
  }

  FPanelH = MeasurePanelHeight();
  const bool top = GuideTopMode(FHasSpot, Box(FSpot), a.Proper, width(), height(), FInset, FPanelH);
  // LayoutPanel runs here only when the side changed. The other callers lay out anyway.
  if (top != FTopMode) {
    FTopMode = top;
    LayoutPanel();
  }
}

double TGuideOverlay::MeasurePanelHeight() const {
  const QString text = FParts->Text->text();
  const QFontMetricsF fm(SizedFont(17, false));
  // GuidePanelHeight chooses the text width, and this callback returns the wrapped height of the
  // body text at that width in the body's 17-point font.
  return GuidePanelHeight(width(), !FParts->Check->isHidden(), [&](double ATw) {
    return fm.boundingRect(QRectF(0, 0, ATw, 1e6), Qt::TextWordWrap, text).height();
  });
}

void TGuideOverlay::LayoutPanel() {
  TParts& p = *FParts;
  // The host covers the overlay's area: its rect() when it is the overlay's child, or geometry(),
  // in the shared parent's coordinates, when it is a sibling.
  p.Host->setGeometry(p.Host->parentWidget() == this ? rect() : geometry());
  if (width() <= 0 || height() <= 0) return;
  FPanelH = MeasurePanelHeight();
  TGuideLayoutIn in;
  in.W = width();
  in.H = height();
  in.PanelH = FPanelH;
  in.Inset = FInset;
  in.Top = FTopMode;
  in.Check = !p.Check->isHidden();
  in.Skip = !p.Skip->isHidden();
  in.Counter = !p.Step->isHidden();
  in.NextChars = static_cast<int>(p.Next->text().toUcs4().size());
  const TGuideLayout l = GuideLayout(in);
  // The whole layout is compared, so the host is repainted only when something in it changed.
  const bool moved = !(l == p.Layout);
  p.Layout = l;

  const QPointF o(l.Panel.X, l.Panel.Y);
  auto place = [&](QWidget* AWidget, const TGuideBox& ABox) {
    // Layout boxes are relative to the panel, so each one is shifted by the panel's origin.
    AWidget->setGeometry(Rect(ABox).translated(o).toAlignedRect());
  };
  place(p.Close, l.Close);
  place(p.Title, l.Title);
  // On a phone a long title steps its font down before it would be cut short.
  double size = 19;
  // The size drops by one point from 19 and stops at 13 even if the title is still too wide.
  while (size > 13 &&
         QFontMetricsF(SizedFont(size, true)).horizontalAdvance(p.Title->Text()) > l.Title.W)
    size -= 1;
  p.Title->setFont(SizedFont(size, true));
  place(p.Check, l.Check);
  place(p.Text, l.Text);
  place(p.Next, l.Next);
  place(p.Skip, l.Skip);
  place(p.Step, l.Counter);
  place(p.Wait, l.Wait);

  // Only the panel, the portrait and the plate take clicks; the rest of the host lets
  // them through to the dim layer or the window.
  QRegion mask(Rect(l.Panel).adjusted(-1, -1, 1, 1).toAlignedRect());
  mask += Rect(l.Medal).adjusted(-2, -2, 2, 2).toAlignedRect();
  mask += Rect(l.Plate).adjusted(-1, -1, 1, 1).toAlignedRect();
  // LayoutPanel also runs on every timer tick, so setMask is called only when the region changed.
  if (mask != p.Mask) {
    p.Mask = mask;
    p.Host->setMask(mask);
  }
  if (moved) p.Host->update();
}

void TGuideOverlay::KeepPanelAbove() {
  QWidget* host = FParts->Host;
  QWidget* parent = parentWidget();
  // This only works when the host is the overlay's sibling.
  if (!host || !parent || host->parentWidget() != parent) return;
  const QObjectList& kids = parent->children();
  const qsizetype me = kids.indexOf(this);
  if (me < 0) return;
  // A parent's children list runs from the bottom of the stack to the top. Stacking the host under
  // the first widget above the overlay puts it directly above the overlay; with none, it goes to
  // the top.
  for (qsizetype i = me + 1; i < kids.size(); ++i) {
    auto* w = qobject_cast<QWidget*>(kids[i]);
    if (w && w != host) {
      host->stackUnder(w);
      return;
    }
  }
  host->raise();
}

bool TGuideOverlay::event(QEvent* AEvent) {
  const bool r = QWidget::event(AEvent);
  // When something raises or lowers the overlay, the host follows so it stays right above it.
  if (AEvent->type() == QEvent::ZOrderChange) KeepPanelAbove();
  return r;
}

void TGuideOverlay::resizeEvent(QResizeEvent* AEvent) {
  QWidget::resizeEvent(AEvent);
  ResolveSpot();
  LayoutPanel();
}

void TGuideOverlay::mousePressEvent(QMouseEvent* AEvent) {
  // Reached only while the dim layer takes clicks. The event is accepted either way, so nothing
  // underneath receives it.
  if (AEvent->button() == Qt::LeftButton) DimClick();
  AEvent->accept();
}

void TGuideOverlay::TimerTick() {
  FPulse += 0.35;
  // The pulse phase stays within 0 to 2π.
  if (FPulse > 2 * std::numbers::pi) FPulse -= 2 * std::numbers::pi;
  if (FNudge > 0) --FNudge;
  FHandT += 0.03;
  // FHandT runs from 0 to 1.25 in about 42 ticks, about 2.5 s, then starts again with a full
  // repaint.
  const bool wrapped = FHandT > 1.25;
  if (wrapped) FHandT = 0;
  // Only what pulses and moves is repainted while the spotlight stands still: a full
  // repaint would redraw the whole window under the dim layer every tick.
  const auto still = [this] {
    // Everything that changes the spotlight, arrow, hand target or panel position is compared; the
    // pulse and hand time are not.
    return std::make_tuple(FHasSpot, FSpot, FSpotRound, FArrow, FArrowRB, FHandOn, FHandRect,
                           FTopMode, FParts->Layout.Panel.Y, FParts->Layout.Panel.H);
  };
  const auto before = still();
  ResolveSpot();
  LayoutPanel();
  TParts& p = *FParts;
  // A restart of the hand or any move of the spotlight or panel repaints everything, which also
  // rebuilds Animated.
  if (wrapped || before != still()) {
    update();
    return;
  }
  // If the last paint drew nothing animated, nothing needs repainting.
  if (p.Animated.isEmpty()) return;
  // The hand may travel along the arrow by a step since the last paint.
  const int m = 8 + static_cast<int>(std::ceil(
                        0.03 * std::hypot(FArrowB.x() - FArrowA.x(), FArrowB.y() - FArrowA.y())));
  QRegion dirty;
  for (const QRect& r : p.Animated) dirty += r.adjusted(-m, -m, m, m);
  update(dirty);
}

void TGuideOverlay::DimClick() {
  if (!FActive || FConfirm || FIdx < 0 || FIdx >= StepCount()) return;
  // Only an info step with Next shown gets the nudge bubble. Awaited steps are advanced by Notify,
  // not by Next.
  if (FSteps[static_cast<size_t>(FIdx)].Mode != gmInfo || FParts->Next->isHidden()) return;
  // The bubble shows for 30 timer ticks.
  FNudge = 30;
  update();
}

void TGuideOverlay::NextClick() {
  if (!FActive) return;
  // In the close question Next means "yes": the tour ends, not completed, with FClosed set.
  if (FConfirm) {
    FConfirm = false;
    FClosed = true;
    Stop(false);
    return;
  }
  // Next on the last step completes the tour.
  if (FIdx + 1 < StepCount()) {
    ++FIdx;
    ShowStep();
  } else {
    Stop(true);
  }
}

void TGuideOverlay::SkipClick() {
  if (!FActive) return;
  // In the close question Skip means "no". ShowStep restores the step's texts and buttons that
  // CloseClick replaced.
  if (FConfirm) {
    FConfirm = false;
    ShowStep();
    return;
  }
  // Ends the tour as not completed. Unlike a confirmed close, FClosed stays false.
  Stop(false);
}

void TGuideOverlay::CloseClick() {
  if (!FActive || FConfirm) return;
  TParts& p = *FParts;
  FConfirm = true;
  FNudge = 0;
  // With the hand text cleared, no hand or instruction bubble is drawn while the question shows.
  FHandText.clear();
  p.Title->SetText(Q(LangText("guide.close.title")));
  p.Text->setText(Q(LangText("guide.close.text")));
  p.Next->setText(Q(LangText("guide.close.yes")));
  p.Skip->setText(Q(LangText("guide.close.no")));
  p.Next->show();
  p.Skip->show();
  p.Wait->hide();
  p.Check->hide();
  p.Step->hide();
  // The dim layer takes clicks, so the board and window below are blocked while the question is
  // open.
  SetDimTakesClicks(true);
  // The question's texts and hidden parts change the panel's height, so the spot and layout are
  // worked out again.
  ResolveSpot();
  LayoutPanel();
  update();
}

void TGuideOverlay::CheckClick() {
  FChecked = !FChecked;
  RefreshCheckText();
}

void TGuideOverlay::paintEvent(QPaintEvent*) {
  // Cleared on each paint. PaintDim and its helpers add what they draw, and TimerTick repaints
  // only that.
  FParts->Animated = QRegion();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  PaintDim(p);
}

void TGuideOverlay::PaintDim(QPainter& ACanvas) {
  // FQuiet turns off the whole dim layer, including the spotlight, hand and nudge.
  if (!FActive || FIdx < 0 || FIdx >= StepCount() || FQuiet) return;
  const TGuideStep& step = FSteps[static_cast<size_t>(FIdx)];
  // The computer's moves stay fully visible.
  if (step.Key == "aiturn") return;
  // Info steps dim more strongly than awaited steps.
  const QColor dim = Col(step.Mode == gmInfo ? kDimInfo : kDimAwait);
  if (!FHasSpot) {
    // Without a spot the whole area is dimmed and only the nudge is drawn: no outline, hand or
    // arrow.
    ACanvas.fillRect(rect(), dim);
    PaintNudge(ACanvas);
    return;
  }
  // GuideDimBands returns the rectangles around the spot, leaving the spot itself undimmed.
  for (const TGuideBox& b : GuideDimBands(width(), height(), Box(FSpot)))
    ACanvas.fillRect(Rect(b), dim);

  // The opacity swings between 0.3 and 1.0 with the pulse.
  const double o = 0.65 + 0.35 * std::sin(FPulse);
  QPen dashed(Col(AccentColor()), 3, Qt::DashLine);
  ACanvas.save();
  ACanvas.setBrush(Qt::NoBrush);
  ACanvas.setOpacity(o);
  QRegion& animated = FParts->Animated;
  // The drag's target ring, or the spotlight's outline.
  // The outline keeps inside the window for controls at its edge.
  const QRectF spot =
      FArrow ? FArrowRB
             : FSpot.adjusted(-8, -8, 8, 8).intersected(QRectF(rect()).adjusted(2, 2, -2, -2));
  ACanvas.setPen(dashed);
  if (FArrow || FSpotRound)
    ACanvas.drawEllipse(spot);
  else
    ACanvas.drawRoundedRect(spot, 10, 10);
  // The 4-pixel margin covers the 3-pixel dashed pen.
  animated += spot.adjusted(-4, -4, 4, 4).toAlignedRect();
  ACanvas.restore();
  PaintHand(ACanvas);
}

void TGuideOverlay::PaintArrow(QPainter& ACanvas) {
  // Draws nothing unless ResolveSpot found both ends of a drag.
  if (!FArrow) return;
  const TGuideArrowShape s =
      GuideArrowShape({FArrowA.x(), FArrowA.y()}, {FArrowB.x(), FArrowB.y()}, FArrowR, FPulse);
  // White on a dark halo: the planned route under it is drawn in gold.
  QPainterPath path;
  path.addEllipse(FArrowA, s.Ring, s.Ring);
  QPolygonF head;
  if (s.Shaft) {
    path.moveTo(s.From.X, s.From.Y);
    path.lineTo(s.End.X, s.End.Y);
    head << QPointF(s.End.X, s.End.Y) << QPointF(s.Head1.X, s.Head1.Y)
         << QPointF(s.Head2.X, s.Head2.Y);
  }
  ACanvas.save();
  ACanvas.setBrush(Qt::NoBrush);
  // The pen width follows the radius within 2.5 to 4.5: a radius of 10 gives 3, and 20 would give
  // 6 but is held at 4.5.
  const double w = std::clamp(0.3 * FArrowR, 2.5, 4.5);
  // The halo is drawn first at twice the width, then the white stroke on top of it.
  for (const auto& [colour, width] : {std::pair{kArrowHalo, 2 * w}, std::pair{kArrow, w}}) {
    ACanvas.setPen(QPen(Col(colour), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    ACanvas.setBrush(Qt::NoBrush);
    ACanvas.drawPath(path);
    if (!head.isEmpty()) {
      ACanvas.setBrush(Col(colour));
      ACanvas.drawPolygon(head);
    }
  }
  ACanvas.restore();
  // The dirty area covers the ring at the start and the shaft's bounding box, both padded by the
  // ring's radius.
  const double ring = 1.05 * FArrowR + 8;
  FParts->Animated +=
      QRectF(FArrowA.x() - ring, FArrowA.y() - ring, 2 * ring, 2 * ring)
          .united(QRectF(FArrowA, FArrowB).normalized().adjusted(-ring, -ring, ring, ring))
          .toAlignedRect();
}

void TGuideOverlay::PaintHand(QPainter& ACanvas) {
  // The nudge is drawn first, so the hand and arrow lie above it.
  PaintNudge(ACanvas);
  // Without a step, a spot or a hand text, or during the close question, only the arrow is drawn.
  if (FIdx < 0 || FIdx >= StepCount() || !FHasSpot || FHandText.empty() || FConfirm) {
    PaintArrow(ACanvas);
    return;
  }
  const QString text = Q(FHandText);
  const QFont font = SizedFont(15, true);
  TGuideHandIn in;
  in.Arrow = FArrow;
  in.A = {FArrowA.x(), FArrowA.y()};
  in.B = {FArrowB.x(), FArrowB.y()};
  in.HandT = FHandT;
  // The hand points at the hand hex when it was resolved, otherwise at the spotlight.
  in.Target = Box(FHandOn ? FHandRect : FSpot);
  in.LayerW = width();
  in.LayerH = height();
  in.Top = FTopMode;
  in.PanelTop = FParts->Layout.Panel.Y;
  in.PanelBottom = FParts->Layout.Panel.Bottom();
  in.Bob = 5 * std::sin(FPulse);
  in.TextW = QFontMetricsF(font).horizontalAdvance(text);
  // Awaited steps are marked as Repeated for GuideHandPlace.
  in.Repeated = FSteps[static_cast<size_t>(FIdx)].Mode == gmAwait;
  const TGuideHand h = GuideHandPlace(in);

  ACanvas.save();
  ACanvas.setFont(SizedFont(34, false));
  ACanvas.setPen(Qt::white);
  ACanvas.drawText(Rect(h.Glyph), Qt::AlignCenter,
                   h.Above ? QStringLiteral("👇") : QStringLiteral("👆"));
  ACanvas.restore();
  // The arrow stays readable where the hand passes over it.
  PaintArrow(ACanvas);
  FParts->Animated += Rect(h.Glyph).adjusted(-4, -8, 4, 8).toAlignedRect();
  // An empty box means no instruction bubble.
  if (h.Box.Empty()) return;
  const bool await = FSteps[static_cast<size_t>(FIdx)].Mode == gmAwait;
  TextBubble(ACanvas, Rect(h.Box), await ? kGold : kInfoBox, font, text);
  FParts->Animated += Rect(h.Box).adjusted(-2, -8, 2, 8).toAlignedRect();
}

void TGuideOverlay::PaintNudge(QPainter& ACanvas) {
  if (FNudge <= 0 || FParts->Next->isHidden()) return;
  const QString text = Q(LangText("guide.tapnext"));
  const QFont font = SizedFont(15, true);
  const TGuideLayout& l = FParts->Layout;
  // Layout boxes are relative to the panel, so Next's right edge is shifted by Panel.X into
  // overlay coordinates.
  const TGuideBox b =
      GuideNudgeBox(QFontMetricsF(font).horizontalAdvance(text), l.Panel.X + l.Next.Right(),
                    FTopMode, l.Panel.Y, l.Panel.Bottom());
  TextBubble(ACanvas, Rect(b), kGold, font, text);
  FParts->Animated += Rect(b).adjusted(-2, -2, 2, 2).toAlignedRect();
}

void TGuideOverlay::PaintPanel(QPainter& ACanvas) {
  // Called from the host's paintEvent. Without a tour or a panel box nothing is drawn.
  if (!FActive) return;
  const TGuideLayout& l = FParts->Layout;
  if (l.Panel.Empty()) return;
  ACanvas.setRenderHint(QPainter::Antialiasing);
  ACanvas.setRenderHint(QPainter::TextAntialiasing);
  const QColor accent = Col(AccentColor());

  // The panel; its corner behind the portrait stays square.
  const double pw = 3.5;
  // Inset by half the pen width, so the border stays inside the panel box and the host's mask.
  const QRectF panel = Rect(l.Panel).adjusted(pw / 2, pw / 2, -pw / 2, -pw / 2);
  ACanvas.setPen(QPen(accent, pw));
  ACanvas.setBrush(Col(kPanelFill));
  // The squared corner follows the portrait: top-left when the panel is at the top, bottom-left
  // when it is at the bottom.
  ACanvas.drawPath(PanelPath(panel, 20, FTopMode, !FTopMode));

  // The portrait in its circle.
  const QRectF medal = Rect(l.Medal).adjusted(pw / 2, pw / 2, -pw / 2, -pw / 2);
  ACanvas.setPen(Qt::NoPen);
  ACanvas.setBrush(Col(kMedalFill));
  ACanvas.drawEllipse(medal);
  // Without a medal only the filled circle and its ring are drawn.
  if (!FParts->Medal.isNull()) {
    ACanvas.save();
    QPainterPath clip;
    clip.addEllipse(medal);
    ACanvas.setClipPath(clip);
    ACanvas.setRenderHint(QPainter::SmoothPixmapTransform);
    // The whole pixmap is scaled into the circle and clipped to it.
    ACanvas.drawPixmap(medal, FParts->Medal, QRectF(FParts->Medal.rect()));
    ACanvas.restore();
  }
  ACanvas.setPen(QPen(accent, pw));
  ACanvas.setBrush(Qt::NoBrush);
  ACanvas.drawEllipse(medal);

  // The name plate under it.
  const QRectF plate = Rect(l.Plate).adjusted(0.75, 0.75, -0.75, -0.75);
  ACanvas.setPen(QPen(accent, 1.5));
  ACanvas.setBrush(Col(kPanelFill));
  ACanvas.drawRoundedRect(plate, 8, 8);
  ACanvas.setFont(SizedFont(12, true));
  ACanvas.setPen(accent);
  ACanvas.drawText(Rect(l.Plate), Qt::AlignCenter, FParts->Name);
}

// These use isHidden, not isVisible, so they report each part's own state even while the host is
// hidden.
bool TGuideOverlay::NextShown() const {
  return !FParts->Next->isHidden();
}
bool TGuideOverlay::SkipShown() const {
  return !FParts->Skip->isHidden();
}
bool TGuideOverlay::CounterShown() const {
  return !FParts->Step->isHidden();
}
bool TGuideOverlay::WaitShown() const {
  return !FParts->Wait->isHidden();
}
bool TGuideOverlay::CheckShown() const {
  return !FParts->Check->isHidden();
}
QString TGuideOverlay::NextCaption() const {
  return FParts->Next->text();
}
QString TGuideOverlay::SkipCaption() const {
  return FParts->Skip->text();
}
QString TGuideOverlay::CounterText() const {
  return FParts->Step->text();
}
QString TGuideOverlay::WaitText() const {
  return FParts->Wait->text();
}
QString TGuideOverlay::CheckText() const {
  return FParts->Check->text();
}
QString TGuideOverlay::TitleText() const {
  return FParts->Title->Text();
}
QString TGuideOverlay::BodyText() const {
  return FParts->Text->text();
}
QRectF TGuideOverlay::PanelRect() const {
  return Rect(FParts->Layout.Panel);
}
QWidget* TGuideOverlay::PanelWidget() const {
  return FParts->Host;
}
QWidget* TGuideOverlay::NextButton() const {
  return FParts->Next;
}
QWidget* TGuideOverlay::SkipButton() const {
  return FParts->Skip;
}
QWidget* TGuideOverlay::CloseButton() const {
  return FParts->Close;
}
QWidget* TGuideOverlay::CheckLine() const {
  return FParts->Check;
}

}  // namespace kel

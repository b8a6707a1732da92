/*
 * Builds and runs the single message overlay, which turns each request into a note, a question or
 * a text prompt, shown one at a time. Show either displays a request through Display or, while a
 * question is open, appends it to FQueue. Display fills the widgets and stores the callbacks, then
 * LayoutMessage sizes the panel through the free layout functions and masks the widget. A button
 * press clears the callbacks, hides the frame and posts the chosen callback and then DrainQueue
 * onto the event loop; a note's countdown ends through CloseOverlay, which posts only DrainQueue.
 */
#include "app/shell/message_frame.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "app/board/assets.h"
#include "app/shell/widgets.h"
#include "rules/rounding.h"

namespace kel {

namespace {

constexpr int kPad = 15;
constexpr int kTopRow = 70;
constexpr int kButtonH = 70;
// Content starts below the 12-pixel top margin, the picture and title row and an 8-pixel gap: 12 +
// 70 + 8 = 90.
constexpr int kContentTop = 12 + kTopRow + 8;
constexpr int kInputH = 44;

}  // namespace

int MessageButtonWidth(int ACaptionLength) {
  // Grows by 9.5 per character from 24 and is kept within 70 to 150: 4 characters give 62, raised
  // to 70; 8 give 100; 14 give 157, cut to 150.
  const double w = 24.0 + 9.5 * ACaptionLength;
  return static_cast<int>(std::clamp(w, 70.0, 150.0));
}

int MessageTextWidth(double AArea) {
  // Same panel width as PanelW in LayoutMessageBox, less the 30 of side padding, so the text is
  // measured at the width LayoutMessage gives it (w - 2 * kPad).
  return static_cast<int>(std::min(440.0, AArea - 24)) - 30;
}

TMessageLayout LayoutMessageBox(double AArea, double BArea, double ATextH, bool AInput,
                                const std::vector<int>& AButtonW) {
  TMessageLayout l;
  l.PanelW = static_cast<int>(std::min(440.0, AArea - 24));
  const double f = ATextH + 12 + (AInput ? kInputH : 0);
  // Text plus 12 plus the input row, at least 65, plus 180 for the top row, buttons and margins,
  // capped at the area less 24. Example: text 40 with no input gives f 52, raised to 65, so 245;
  // LayoutMessage then leaves 245 - 180 = 65 for the text.
  l.PanelH = static_cast<int>(std::min(BArea - 24, std::max(65.0, f) + 180));
  l.ButtonW = AButtonW;
  const int room = l.PanelW - 30;
  int sum = 0;
  for (int w : AButtonW) sum += w + 8;
  // Each button counts with an 8-pixel gap, and when they overflow the room all shrink by one
  // factor. Example: a 440 panel gives room 410; three 150 buttons sum to 474, k is about 0.865,
  // and each becomes 129. The sum > 0 test keeps the division off zero.
  if (sum > room && sum > 0) {
    const double k = static_cast<double>(room) / sum;
    for (int& w : l.ButtonW) w = static_cast<int>(w * k);
  }
  return l;
}

TfrmMessage::TfrmMessage(QWidget* AParent) : QWidget(AParent) {
  // Starts hidden until Display shows it; the timer ticks once a second for a note's countdown.
  hide();
  FTimer.setInterval(1000);
  connect(&FTimer, &QTimer::timeout, this, [this] { CountdownTick(); });

  FImgStatus = new TPictureBox(this);
  FTitle = new QLabel(this);
  FTitle->setFont(SizedFont(14, true));
  FTitle->setStyleSheet(QStringLiteral("color: white;"));
  FTitle->setWordWrap(true);
  // Texts may carry a peer's name: shown as typed, never as markup.
  FTitle->setTextFormat(Qt::PlainText);
  FText = new QLabel(this);
  FText->setTextFormat(Qt::PlainText);
  FText->setFont(SizedFont(14, true));
  FText->setStyleSheet(QStringLiteral("color: white;"));
  FText->setWordWrap(true);
  FText->setAlignment(Qt::AlignCenter);
  FInput = new QLineEdit(this);
  FInput->setFont(SizedFont(15, false));
  FInput->setStyleSheet(
      QStringLiteral("QLineEdit { background: #13233A; color: white; border: 1px solid #38BDF8;"
                     " border-radius: 8px; padding: 4px 8px; }"));
  FInput->hide();

  FYes = new TFlatButton(QString(), this);
  FYes->SetColors(0xFF1F3B2D, 0xFF34D399, 0xFFFFFFFF);
  FAlt = new TFlatButton(QString(), this);
  FAlt->SetColors(0xFF3A2A12, 0xFFFFD166, 0xFFFFFFFF);
  FClose = new TFlatButton(QString(), this);
  FClose->SetColors(0xFF13233A, 0xFF38BDF8, 0xFFFFFFFF);
  for (TFlatButton* b : {FYes, FAlt, FClose}) {
    b->SetFontSize(14, true);
    b->SetRadius(12);
  }
  connect(FYes, &QAbstractButton::clicked, this, [this] { PressYes(); });
  connect(FAlt, &QAbstractButton::clicked, this, [this] { PressAlt(); });
  connect(FClose, &QAbstractButton::clicked, this, [this] { PressNo(); });
  // Enter in the text field answers the same way as the first button.
  connect(FInput, &QLineEdit::returnPressed, this, [this] { PressYes(); });
}

bool TfrmMessage::Show(TMessageRequest ARequest) {
  // Only an open question holds back a new request; over a note or a closed frame the request is
  // displayed at once, replacing the note.
  if (IsQuestion()) {
    FQueue.push_back(std::move(ARequest));
    return false;
  }
  Display(std::move(ARequest));
  return true;
}

bool TfrmMessage::ShowMsg(const QString& ATitle, const QString& AText, int ATimeoutMs,
                          bool AConfirm, const QString& AYesCaption, const QString& ANoCaption,
                          const QString& AAltCaption) {
  TMessageRequest r;
  r.Title = ATitle;
  r.Text = AText;
  r.TimeoutMs = ATimeoutMs;
  r.Confirm = AConfirm;
  r.Yes = AYesCaption;
  r.No = ANoCaption;
  r.Alt = AAltCaption;
  return Show(std::move(r));
}

bool TfrmMessage::ShowInput(const QString& ATitle, const QString& AText, const QString& ADefault,
                            TInputProc AOnOk) {
  TMessageRequest r;
  r.Title = ATitle;
  r.Text = AText;
  r.Confirm = true;
  r.Yes = QStringLiteral("OK");
  r.No = QStringLiteral("Zrušit");
  r.Input = true;
  r.InputDefault = ADefault;
  r.OnInput = std::move(AOnOk);
  return Show(std::move(r));
}

void TfrmMessage::Display(TMessageRequest r) {
  // Clears the countdown and input row of the previous message, because a note can be replaced
  // while it is still showing.
  FTimer.stop();
  FInputMode = false;
  FInput->hide();

  FQuestion = r.Confirm;
  // Callbacks are kept only for a question; a note's are cleared, so pressing its close button
  // runs nothing.
  if (FQuestion) {
    OnConfirmYes = std::move(r.OnYes);
    OnConfirmNo = std::move(r.OnNo);
    OnConfirmAlt = std::move(r.OnAlt);
    OnInput = std::move(r.OnInput);
  } else {
    OnConfirmYes = nullptr;
    OnConfirmNo = nullptr;
    OnConfirmAlt = nullptr;
    OnInput = nullptr;
  }
  // An unknown picture name clears the box instead of leaving the previous message's picture.
  if (TKelAssetManager::HasResource(r.Picture))
    FImgStatus->SetPicture(r.Picture);
  else
    FImgStatus->ClearPicture();

  FTitle->setText(r.Title);
  FTitle->setVisible(!r.Title.isEmpty());
  FText->setText(r.Text);
  // A long text of several paragraphs (the rules help) reads as sections: left-aligned and
  // regular; a short note stays a bold centred line.
  const bool sections = r.Text.contains(QStringLiteral("\n\n"));
  FText->setFont(SizedFont(sections ? 13 : 14, !sections));
  FText->setAlignment(sections ? (Qt::AlignLeft | Qt::AlignTop) : Qt::AlignCenter);
  FText->show();

  if (FQuestion) {
    FYes->setText(r.Yes);
    FCloseBaseText = r.No;
    FClose->setText(r.No);
    FYes->show();
    FSecsLeft = 0;
  } else {
    FYes->hide();
    FCloseBaseText = QStringLiteral("OK");
    // A note with TimeoutMs under 1 waits for its button; otherwise the milliseconds become whole
    // seconds through RoundHalfEven, so 3000 gives 3, the button reads "OK (3)", and the timer
    // counts it down.
    if (r.TimeoutMs < 1) {
      FSecsLeft = 0;
      FClose->setText(FCloseBaseText);
    } else {
      FSecsLeft = RoundHalfEven(r.TimeoutMs / 1000.0);
      FClose->setText(QStringLiteral("%1 (%2)").arg(FCloseBaseText).arg(FSecsLeft));
      FTimer.start();
    }
  }
  FClose->show();
  FAlt->setText(r.Alt);
  // The extra button appears only on a question that gives it a caption.
  FAlt->setVisible(FQuestion && !r.Alt.isEmpty());

  if (r.Input) {
    FInputMode = true;
    FInput->setText(r.InputDefault);
    FInput->show();
  }

  // The overlay covers its whole parent, so a question's dimming and blocking reach everywhere; it
  // is shown before LayoutMessage, which reads width() and height().
  if (parentWidget()) setGeometry(parentWidget()->rect());
  show();
  raise();
  LayoutMessage(width(), height());
  if (FInputMode) FInput->setFocus();
}

void TfrmMessage::LayoutMessage(double AArea, double BArea) {
  std::vector<TFlatButton*> shown;
  std::vector<int> widths;
  // Only buttons not hidden are measured, and shown and widths keep the same order, so ButtonW[i]
  // from the layout belongs to shown[i].
  for (TFlatButton* b : {FYes, FAlt, FClose}) {
    if (b->isHidden()) continue;
    shown.push_back(b);
    widths.push_back(MessageButtonWidth(static_cast<int>(b->text().length())));
  }
  const int textW = std::max(40, MessageTextWidth(AArea));
  // Measures the wrapped text at the layout width inside a very tall rectangle so the height is
  // not clipped; the alignment is passed so left-aligned sections measure as they will draw.
  const QRect tr =
      QFontMetrics(FText->font())
          .boundingRect(QRect(0, 0, textW, 100000),
                        static_cast<int>(FText->alignment()) | Qt::TextWordWrap, FText->text());
  const TMessageLayout l = LayoutMessageBox(AArea, BArea, tr.height(), FInputMode, widths);

  // The panel is at least 120 each way and is centred in the widget.
  const int w = std::max(120, l.PanelW), h = std::max(120, l.PanelH);
  FPanelRect = QRect((width() - w) / 2, (height() - h) / 2, w, h);
  const int x0 = FPanelRect.left(), y0 = FPanelRect.top();
  FImgStatus->setGeometry(x0 + kPad, y0 + 12, kTopRow, kTopRow);
  FTitle->setGeometry(x0 + kPad + kTopRow + 10, y0 + 12, w - 2 * kPad - kTopRow - 10, kTopRow);
  // Space left for the text after the top block (90), an 8 gap, the button row (70) and the bottom
  // margin (12): h - 180.
  const int content = h - kContentTop - 8 - kButtonH - 12;
  const int textH = std::max(20, content - (FInputMode ? kInputH : 0));
  FText->setGeometry(x0 + kPad, y0 + kContentTop, w - 2 * kPad, textH);
  FInput->setGeometry(x0 + kPad, y0 + kContentTop + textH + 4, w - 2 * kPad, kInputH - 8);

  const int by = y0 + h - 12 - kButtonH;
  // The middle button sits between its neighbours: centred on the panel it would run into a
  // wide first button.
  int left = x0 + kPad, right = x0 + w - kPad;
  // left and right bound the free space between the outer buttons. For a panel at x0 0 with w 440,
  // a Yes of 100 moves left to 115 and a Close of 70 moves right to 355, so a 100-wide middle
  // button sits at (115 + 355 - 100) / 2 = 185.
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] == FYes) left += l.ButtonW[i];
    if (shown[i] == FClose) right -= l.ButtonW[i];
  }
  for (size_t i = 0; i < shown.size(); ++i) {
    TFlatButton* b = shown[i];
    const int bw = l.ButtonW[i];
    int x;
    if (b == FYes)
      x = x0 + kPad;
    else if (b == FClose)
      x = x0 + w - kPad - bw;
    else
      x = (left + right - bw) / 2;
    b->setGeometry(x, by, bw, kButtonH);
  }
  // The mask depends on FPanelRect, so it is reapplied after every layout.
  ApplyMask();
  update();
}

// A question clears the mask so the whole covering widget takes the presses and nothing under it
// can be clicked.
void TfrmMessage::ApplyMask() {
  // A note lets presses outside its panel reach the screen under it.
  if (FQuestion)
    clearMask();
  else
    setMask(QRegion(FPanelRect));
}

void TfrmMessage::resizeEvent(QResizeEvent*) {
  // Lays out only while shown; Display lays out itself after showing.
  if (isVisible()) LayoutMessage(width(), height());
}

void TfrmMessage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Only a question dims the whole overlay around the panel.
  if (FQuestion) p.fillRect(rect(), Col(0x99040A14));
  p.setPen(QPen(Col(0xFF38BDF8), 1.5));
  p.setBrush(Col(0xF70D1B2E));
  // Inset by one pixel so the 1.5-wide border is not cut at the panel's edge, which is also the
  // mask's edge for a note.
  p.drawRoundedRect(QRectF(FPanelRect).adjusted(1, 1, -1, -1), 16, 16);
}

void TfrmMessage::CountdownTick() {
  // Starting from 3, the ticks show 2, then 1, and the third tick reaches 0 and closes.
  --FSecsLeft;
  if (FSecsLeft > 0) {
    FClose->setText(QStringLiteral("%1 (%2)").arg(FCloseBaseText).arg(FSecsLeft));
    return;
  }
  // Ran out: closes silently, no callback.
  CloseOverlay();
}

void TfrmMessage::CloseOverlay() {
  FTimer.stop();
  hide();
  FInputMode = false;
  FInput->hide();
  FQuestion = false;
  // DrainQueue is posted rather than called, so the caller that closes the frame finishes before a
  // queued message appears.
  QTimer::singleShot(0, this, [this] { DrainQueue(); });
}

void TfrmMessage::Press(int AWhich) {
  TProc cb;
  if (AWhich == 0) {
    // The input callback is wrapped with the field text read now, before the field is hidden and
    // possibly refilled by the next message.
    if (FInputMode && OnInput)
      cb = [f = OnInput, text = FInput->text()] { f(text); };
    else
      cb = OnConfirmYes;
  } else if (AWhich == 1) {
    cb = OnConfirmNo;
  } else {
    cb = OnConfirmAlt;
  }
  // Every callback is cleared before any runs, so a second press cannot fire this answer again.
  OnConfirmYes = nullptr;
  OnConfirmNo = nullptr;
  OnConfirmAlt = nullptr;
  OnInput = nullptr;
  // The answer runs after this press is handled and the overlay is closed, so it may
  // show a new message at once; a queued message comes after it.
  FTimer.stop();
  hide();
  FInputMode = false;
  FInput->hide();
  FQuestion = false;
  // Both are posted with zero delay on this object and run in posting order: the answer first,
  // then DrainQueue, which waits if the answer has already shown a message.
  if (cb) QTimer::singleShot(0, this, std::move(cb));
  QTimer::singleShot(0, this, [this] { DrainQueue(); });
}

void TfrmMessage::PressYes() {
  Press(0);
}

void TfrmMessage::PressNo() {
  Press(1);
}

void TfrmMessage::PressAlt() {
  Press(2);
}

void TfrmMessage::DrainQueue() {
  // Does nothing while a message is showing, such as one an answer has just displayed, or when the
  // queue is empty; otherwise it shows the oldest request.
  if (isVisible() || FQueue.empty()) return;
  TMessageRequest next = std::move(FQueue.front());
  FQueue.pop_front();
  Display(std::move(next));
}

QString TfrmMessage::TitleText() const {
  return FTitle->text();
}

QString TfrmMessage::BodyText() const {
  return FText->text();
}

QString TfrmMessage::CloseCaption() const {
  return FClose->text();
}

QString TfrmMessage::YesCaption() const {
  return FYes->text();
}

QString TfrmMessage::AltCaption() const {
  return FAlt->text();
}

// isHidden reads the button's own hidden flag, so the answer holds while the whole frame is
// hidden, when isVisible would be false for every button.
bool TfrmMessage::YesVisible() const {
  return !FYes->isHidden();
}

bool TfrmMessage::AltVisible() const {
  return !FAlt->isHidden();
}

}  // namespace kel

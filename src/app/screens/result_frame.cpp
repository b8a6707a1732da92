/*
 * Lays out and fills the end-of-battle frame. ResultLayout is a pure function from the body size
 * and the two optional buttons to a set of rectangles. DoLayout applies those rectangles offset by
 * the margin and hides every widget whose rectangle is empty. ShowResult switches next and replay
 * off, so SetNext and SetReplay must be called after it; each of them lays the frame out again.
 * Relayout on resize starts only after Init.
 */
#include "app/screens/result_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <algorithm>

#include "app/board/gfx_helper.h"
#include "app/shell/widgets.h"

namespace kel {

namespace {

// Applied on every side, so the body handed to ResultLayout is 32 smaller than the frame in each
// direction.
constexpr int kMargin = 16;

// One side: avatar and name in a rounded card, outlined gold for the winner.
class TSideCard : public QWidget {
 public:
  explicit TSideCard(QWidget* AParent) : QWidget(AParent) {}
  void SetWinner(bool AWinner) {
    FWinner = AWinner;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The winner's card gets a 2-wide gold pen, any other a 1-wide blue one; the rectangle is
    // inset by half the pen so the stroke stays inside.
    const double w = FWinner ? 2 : 1;
    p.setPen(QPen(Col(FWinner ? 0xFFFFD166 : 0xFF38BDF8), w));
    p.setBrush(Col(0xFF13233A));
    p.drawRoundedRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), 12, 12);
  }

 private:
  bool FWinner = false;
};

// The buttons stack up from the bottom. Menu, replay and share sit on a 46-high row at H−46, and
// again and next sit on a 50-high row at H−104, 8 above it. Example with C = 300 and replay shown:
// menu is 192 wide, replay starts at x+200 and share at x+254, with 8-pixel gaps between them.
void PlaceButtons(TResultLayout& l, double x, double C, double H, bool AHasNext, bool AHasReplay) {
  l.Share = QRectF(x + C - 46, H - 46, 46, 46);
  if (AHasReplay) {
    l.Menu = QRectF(x, H - 46, C - 108, 46);
    l.Replay = QRectF(l.Share.left() - 8 - 46, H - 46, 46, 46);
  } else {
    l.Menu = QRectF(x, H - 46, C - 54, 46);
    // An empty rectangle makes DoLayout hide the replay button.
    l.Replay = QRectF();
  }
  if (AHasNext) {
    // Two buttons of equal width with an 8-pixel gap between them.
    const double half = (C - 8) / 2;
    l.Again = QRectF(x, H - 104, half, 50);
    l.Next = QRectF(x + half + 8, H - 104, half, 50);
  } else {
    l.Again = QRectF(x, H - 104, C, 50);
    l.Next = QRectF();
  }
}

}  // namespace

TResultLayout ResultLayout(double W, double H, bool AHasNext, bool AHasReplay) {
  TResultLayout l;
  // Below 50 in either direction, every rectangle stays empty and Portrait keeps its default of
  // true.
  if (W < 50 || H < 50) return l;
  // The layout is landscape only when the body is wider than tall and at least 560 wide; a 500×300
  // body stays portrait.
  l.Portrait = !(W > H && W >= 560);
  if (l.Portrait) {
    // The picture leaves room for four lines of figures (turn, damage, salvos, rating).
    const double s = std::max(48.0, std::min({H - 438, 0.6 * W, 220.0}));
    l.Picture = QRectF((W - s) / 2, 0, s, s);
    l.Title = QRectF(0, s + 8, W, 36);
    l.Desc = QRectF(0, l.Title.bottom(), W, 62);
    l.Card1 = QRectF(0, l.Desc.bottom() + 8, W, 56);
    l.Card2 = QRectF(0, l.Card1.bottom() + 8, W, 56);
    PlaceButtons(l, 0, W, H, AHasNext, AHasReplay);
    const double top = l.Card2.bottom() + 8;
    // The statistics fill the space down to 8 above the again row, but are never less than 44
    // high.
    l.Stats = QRectF(0, top, W, std::max(44.0, l.Again.top() - 8 - top));
  } else {
    // Two columns with a 16-pixel gap: the picture, title and description on the left; the cards,
    // statistics and buttons on the right.
    const double col = (W - 16) / 2;
    const double s = std::max(40.0, std::min(H - 96, col));
    l.Picture = QRectF((col - s) / 2, 0, s, s);
    l.Title = QRectF(0, s + 8, col, 36);
    l.Desc = QRectF(0, l.Title.bottom(), col, std::max(40.0, H - l.Title.bottom()));
    const double x = col + 16;
    l.Card1 = QRectF(x, 0, col, 56);
    l.Card2 = QRectF(x, 64, col, 56);
    // The statistics end at H−120, 16 above the again row at H−104.
    l.Stats = QRectF(x, 128, col, std::max(24.0, H - 248));
    PlaceButtons(l, x, col, H, AHasNext, AHasReplay);
  }
  return l;
}

int ResultTitleSize(const QString& ATitle) {
  // QString::length counts UTF-16 units, so an emoji in the title counts as two characters.
  return ATitle.length() < 19 ? 22 : 17;
}

TfrmResult::TfrmResult(QWidget* AParent) : QWidget(AParent) {
  setAutoFillBackground(false);
  FPicture = new TPictureBox(this);
  FTitle = new QLabel(this);
  FTitle->setAlignment(Qt::AlignCenter);
  FTitle->setTextFormat(Qt::PlainText);
  FTitle->setStyleSheet(QStringLiteral("color: #FFD166;"));
  FDesc = new QLabel(this);
  FDesc->setWordWrap(true);
  FDesc->setTextFormat(Qt::PlainText);
  FDesc->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  FDesc->setFont(SizedFont(14, false));
  FDesc->setStyleSheet(QStringLiteral("color: #CBD5E1;"));
  for (int i = 0; i < 2; ++i) {
    FCard[i] = new TSideCard(this);
    FAvatar[i] = new TPictureBox(FCard[i]);
    FAvatar[i]->SetRound(true);
    FAvatar[i]->SetBackground(0xFF0B1320);
    FName[i] = new QLabel(FCard[i]);
    FName[i]->setFont(SizedFont(15, false));
    FName[i]->setTextFormat(Qt::PlainText);  // a peer's name is text, not markup
    FName[i]->setStyleSheet(QStringLiteral("color: white;"));
    auto* row = new QHBoxLayout(FCard[i]);
    row->setContentsMargins(6, 6, 10, 6);
    row->setSpacing(10);
    FAvatar[i]->setFixedSize(44, 44);
    row->addWidget(FAvatar[i]);
    row->addWidget(FName[i], 1);
  }
  FStats = new QLabel(this);
  FStats->setWordWrap(true);
  FStats->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  FStats->setFont(SizedFont(13, false));
  FStats->setStyleSheet(QStringLiteral("color: #CBD5E1;"));

  FAgain = new TFlatButton(QStringLiteral("⟲ Znovu"), this);
  FAgain->SetColors(0xFF1A2A40, 0xFFFFD166, 0xFFFFD166);
  FAgain->SetBorderWidth(2);
  FAgain->SetFontSize(17, true);
  FNext = new TFlatButton(QStringLiteral("Další mise ›"), this);
  FNext->SetColors(0xFF1A2A40, 0xFFFFD166, 0xFFFFD166);
  FNext->SetBorderWidth(2);
  FNext->SetFontSize(17, true);
  FNext->hide();
  FMenu = new TFlatButton(QStringLiteral("Menu"), this);
  FMenu->SetColors(0xFF13233A, 0xFF38BDF8, 0xFFFFFFFF);
  FMenu->SetFontSize(15, true);
  FReplay = new TFlatButton(QStringLiteral("▶"), this);
  FReplay->SetColors(0xFF13233A, 0xFF38BDF8, 0xFFFFFFFF);
  FReplay->SetFontSize(18, true);
  FReplay->hide();
  FShare = new TFlatButton(QStringLiteral("📤"), this);
  FShare->SetColors(0xFF13233A, 0xFF38BDF8, 0xFFFFFFFF);
  FShare->SetFontSize(18, false);

  // Any of the five callbacks may be left unset; a click then does nothing.
  auto fire = [](const std::function<void()>& f) {
    if (f) f();
  };
  connect(FAgain, &QAbstractButton::clicked, this, [this, fire] { fire(OnAgain); });
  connect(FNext, &QAbstractButton::clicked, this, [this, fire] { fire(OnNext); });
  connect(FMenu, &QAbstractButton::clicked, this, [this, fire] { fire(OnMenu); });
  connect(FReplay, &QAbstractButton::clicked, this, [this, fire] { fire(OnReplay); });
  connect(FShare, &QAbstractButton::clicked, this, [this, fire] { fire(OnShare); });
}

void TfrmResult::Init(TGfxHelper* AGfx) {
  FGfx = AGfx;
  FReady = true;
  DoLayout();
}

void TfrmResult::ShowResult(const QString& AImgRes, const QString& ATitle, const QString& ADesc,
                            const QString& AStats, const QString& AP1Res, const QString& AP1Name,
                            const QString& AP2Res, const QString& AP2Name, bool AP1Win,
                            bool AP2Win) {
  // The old pictures are cleared first, so without a loader (before Init) the boxes show nothing
  // rather than the previous battle's images.
  FPicture->ClearPicture();
  FAvatar[0]->ClearPicture();
  FAvatar[1]->ClearPicture();
  if (FGfx) {
    FGfx->LoadImgToImage(AImgRes, FPicture);
    FGfx->LoadImgToImage(AP1Res, FAvatar[0]);
    FGfx->LoadImgToImage(AP2Res, FAvatar[1]);
  }
  // Every new result starts with next and replay hidden, until the caller turns them on again.
  FHasNext = false;
  FHasReplay = false;
  FTitle->setText(ATitle);
  FTitleSize = ResultTitleSize(ATitle);
  FTitle->setFont(SizedFont(FTitleSize, true));
  FDesc->setText(ADesc);
  FStats->setText(AStats);
  FName[0]->setText(AP1Name);
  FName[1]->setText(AP2Name);
  FP1Win = AP1Win;
  FP2Win = AP2Win;
  // The cast relies on the constructor having created both cards as TSideCard.
  static_cast<TSideCard*>(FCard[0])->SetWinner(AP1Win);
  static_cast<TSideCard*>(FCard[1])->SetWinner(AP2Win);
  DoLayout();
}

void TfrmResult::SetNext(const QString& ACaption) {
  // An empty caption only hides the button; its previous text stays on it.
  FHasNext = !ACaption.isEmpty();
  if (FHasNext) FNext->setText(ACaption);
  DoLayout();
}

void TfrmResult::SetReplay(bool AShow) {
  FHasReplay = AShow;
  DoLayout();
}

void TfrmResult::SetAgainCaption(const QString& ACaption) {
  FAgain->setText(ACaption);
}

void TfrmResult::SetMenuCaption(const QString& ACaption) {
  FMenu->setText(ACaption);
}

QString TfrmResult::TitleText() const {
  return FTitle->text();
}

void TfrmResult::AppendDesc(const QString& ALine) {
  // A line is skipped when it already appears anywhere in the text, even as part of a longer line,
  // so repeated calls add nothing. New lines are joined with a newline.
  if (ALine.isEmpty() || FDesc->text().contains(ALine)) return;
  FDesc->setText(FDesc->text().isEmpty() ? ALine : FDesc->text() + QLatin1Char('\n') + ALine);
}

QString TfrmResult::DescText() const {
  return FDesc->text();
}

QString TfrmResult::StatsText() const {
  return FStats->text();
}

QString TfrmResult::PictureName() const {
  return FPicture->Picture();
}

void TfrmResult::resizeEvent(QResizeEvent*) {
  // Before Init, resizes do not lay anything out.
  if (FReady) DoLayout();
}

void TfrmResult::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Col(0xFF0B1320));
}

void TfrmResult::DoLayout() {
  const QRectF body = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
  // A body under 50 in either direction leaves all widgets where they were.
  if (body.width() < 50 || body.height() < 50) return;
  FLayout = ResultLayout(body.width(), body.height(), FHasNext, FHasReplay);
  const QPointF o = body.topLeft();
  auto place = [&](QWidget* w, const QRectF& r) {
    // Widgets with empty rectangles are hidden; this is how next and replay appear only when their
    // flags are set.
    w->setVisible(!r.isEmpty());
    // Rectangles are moved by the body's top-left corner (16, 16) and rounded to whole pixels.
    if (!r.isEmpty()) w->setGeometry(r.translated(o).toRect());
  };
  place(FPicture, FLayout.Picture);
  place(FTitle, FLayout.Title);
  place(FDesc, FLayout.Desc);
  place(FCard[0], FLayout.Card1);
  place(FCard[1], FLayout.Card2);
  place(FStats, FLayout.Stats);
  place(FAgain, FLayout.Again);
  place(FNext, FLayout.Next);
  place(FMenu, FLayout.Menu);
  place(FReplay, FLayout.Replay);
  place(FShare, FLayout.Share);
}

}  // namespace kel

/*
 * Builds the two-page settings screen and the pure helpers behind it. The frame holds each setting
 * as a member. A row click or arrow press changes that member, through the step functions where
 * there are any, and then Refresh rewrites all captions and values from the members and the
 * language table. Rows are created once, in order, in one column under a scroll area, and kept in
 * a key-to-row map together with their page number. LayoutPage shows the current page's rows, with
 * the crop and guide rows only when allowed. Values come in through the Set methods; sound, crop,
 * sharing, the guide and back report out through the On callbacks.
 */
#include "app/screens/settings_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/shell/widgets.h"
#include "rules/lang.h"

namespace kel {

namespace {

// The screen's palette, as ARGB values.
constexpr TColor kBack = 0xFF0B1320;
constexpr TColor kCard = 0xFF13233A;
constexpr TColor kGold = 0xFFFFD166;
constexpr TColor kGrey = 0xFFCBD5E1;
constexpr TColor kLine = 0xFF1E3A5F;

// Looks the key up in the language table and converts the result to a QString.
QString L(const char* AKey) {
  return QString::fromStdString(LangText(AKey));
}

// A page tab: gold text and a thick gold underline when selected.
class TTabButton : public QAbstractButton {
 public:
  TTabButton(const QString& ACaption, QWidget* AParent) : QAbstractButton(AParent) {
    setText(ACaption);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFont(SizedFont(15, true));
    setMinimumHeight(42);
    // The Ignored horizontal policy lets the two tabs share the row equally, whatever the width of
    // their captions.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override { return QSize(80, 42); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setOpacity(isDown() ? 0.6 : 1.0);
    const bool on = isChecked();
    p.setPen(Col(on ? kGold : kGrey));
    p.setFont(font());
    // The bottom 4 pixels are kept free for the underline, which is at most 3 high.
    p.drawText(rect().adjusted(4, 0, -4, -4), Qt::AlignCenter | Qt::TextWordWrap, text());
    const int h = on ? 3 : 1;
    // The selected tab gets a 3-pixel gold bar, an unselected one a 1-pixel line.
    p.fillRect(QRect(0, height() - h, width(), h), Col(on ? kGold : kLine));
  }
};

QString YesNo(bool AOn) {
  return AOn ? L("common.yes") : L("common.no");
}

}  // namespace

// Steps through four values with wraparound: going back from 0 gives 3 and going forward from 3
// gives 0. Input is clamped first, so 7 going forward counts as 3 and gives 0.
int SpeedStep(int AValue, int ADir) {
  const int v = std::clamp(AValue, 0, 3);
  return ADir < 0 ? (v + 3) % 4 : (v + 1) % 4;
}

// The same wraparound over three values: 2 going forward gives 0, and 0 going back gives 2.
int FontStep(int AValue, int ADir) {
  const int v = std::clamp(AValue, 0, 2);
  return ADir < 0 ? (v + 2) % 3 : (v + 1) % 3;
}

int ZoomStep(int AValue, int ADir) {
  // Zoom does not wrap: 10 going forward stays 10. Any non-negative ADir, including 0, counts as
  // forward.
  return std::clamp(AValue + (ADir < 0 ? -1 : 1), 0, 10);
}

// The cycle runs off (0) → 9:16 (2) → 16:9 (1) → off. Any other input goes to off.
int NextCropMode(int AMode) {
  switch (AMode) {
    case 0:
      return 2;
    case 2:
      return 1;
    default:
      return 0;
  }
}

// Padding that leaves a centred area of the mode's shape. Mode 1 is 16:9; any other positive mode
// is 9:16 (0.5625). Example: mode 2 at 1000×900 gives Horz = (1000 − 506.25)/2 = 246.875. Mode 1
// at 1000×900 gives Vert = (900 − 562.5)/2 = 168.75.
TCropPad CropPadding(int AMode, double W, double H) {
  TCropPad pad;
  // Mode 0 or an empty size returns the default pad.
  if (AMode <= 0 || W <= 0 || H <= 0) return pad;
  const double e = AMode == 1 ? 16.0 / 9.0 : 0.5625;
  if (W / H > e)
    pad.Horz = (W - H * e) / 2;
  else
    pad.Vert = (H - W / e) / 2;
  return pad;
}

QString RatioText(double A, double B) {
  if (A <= 0 || B <= 0) return QString();
  struct TRatio {
    int N, D;
  };
  static constexpr TRatio kRatios[] = {{1, 1}, {5, 4},  {4, 3}, {3, 2},  {16, 10},
                                       {5, 3}, {16, 9}, {2, 1}, {20, 9}, {21, 9}};
  // Comparing the longer side to the shorter one lets portrait and landscape match the same entry
  // in the table.
  const double g = std::max(A, B) / std::min(A, B);
  const TRatio* best = nullptr;
  double bestDiff = 0;
  for (const TRatio& r : kRatios) {
    const double d = std::fabs(g - static_cast<double>(r.N) / r.D);
    // On a tie the first entry wins, because only a strictly smaller difference replaces it.
    if (!best || d < bestDiff) {
      best = &r;
      bestDiff = d;
    }
  }
  // The number printed is A/B itself, below 1 in portrait, using the system locale's decimal mark.
  // Example: 1920×1080 gives "1.78 ≈ 16:9", and 1080×1920 gives "0.56 ≈ 9:16".
  QString text = QLocale::system().toString(A / B, 'f', 2);
  // The suffix needs a match within 0.03. For 390×844 the nearest entry is 20:9, 0.058 away, so
  // only "0.46" is shown.
  if (best && bestDiff < 0.03) {
    const bool landscape = A >= B;
    text += QStringLiteral(" ≈ %1:%2")
                .arg(landscape ? best->N : best->D)
                .arg(landscape ? best->D : best->N);
  }
  return text;
}

QString ScreenInfoText(double A, double B, double AScale) {
  if (A <= 0 || B <= 0) return QString();
  // A scale of 0 or below counts as 1. Example: 400×800 dp at scale 2.5 gives 1000×2000 px and a
  // ratio of "0.50 ≈ 1:2".
  const double c = AScale > 0 ? AScale : 1;
  return QStringLiteral("Plocha %1 × %2 dp · %3 × %4 px\npoměr %5")
      .arg(std::round(A), 0, 'f', 0)
      .arg(std::round(B), 0, 'f', 0)
      .arg(std::round(A * c), 0, 'f', 0)
      .arg(std::round(B * c), 0, 'f', 0)
      .arg(RatioText(A, B));
}

TSetRow::TSetRow(const QString& ACaption, bool AStepper, QWidget* AParent)
    : QAbstractButton(AParent), FCaption(ACaption) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  setFont(SizedFont(15, false));
  // Height-for-width lets a caption that wraps make its row taller.
  QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
  sp.setHeightForWidth(true);
  setSizePolicy(sp);
  // Only stepper rows get arrows; the rest of the class treats a row as a stepper when FPrev is
  // set.
  if (AStepper) {
    auto arrow = [this](const QString& AText) {
      auto* b = new TFlatButton(AText, this);
      b->SetColors(0xFF1A2A40, 0xFF38BDF8, 0xFFFFFFFF);
      b->SetFontSize(18, true);
      b->SetRadius(8);
      return b;
    };
    FPrev = arrow(QStringLiteral("‹"));
    FNext = arrow(QStringLiteral("›"));
  }
}

void TSetRow::SetCaption(const QString& ACaption) {
  FCaption = ACaption;
  // updateGeometry is needed because the row height depends on how the caption wraps.
  updateGeometry();
  update();
}

void TSetRow::SetValue(const QString& AText, TColor AColor) {
  FValue = AText;
  FValueColor = AColor;
  update();
}

void TSetRow::SetInfo(bool AInfo) {
  FInfo = AInfo;
  // An info row shows the arrow cursor, does not dim when pressed and has no value column.
  setCursor(AInfo ? Qt::ArrowCursor : Qt::PointingHandCursor);
  updateGeometry();
  update();
}

// The value column: arrows 40 wide on both sides of a 110-wide value, or the value alone.
static int ValueWidth(bool AStepper, bool AInfo) {
  if (AInfo) return 0;
  // A stepper's column is 40 + 110 + 40 plus an 8-pixel gap, 198 in all; a plain value takes 120.
  return AStepper ? 40 + 110 + 40 + 8 : 120;
}

QRect TSetRow::CaptionRect(int AWidth) const {
  const int right = ValueWidth(FPrev != nullptr, FInfo);
  // The caption is 14 in from each edge, beside the value column, and at least 40 wide. Example: a
  // stepper row 320 wide gives 320 − 28 − 198 = 94. Only the width is used; the height stays 0.
  return QRect(14, 0, std::max(40, AWidth - 28 - right), 0);
}

int TSetRow::heightForWidth(int AWidth) const {
  const QRect r = CaptionRect(AWidth);
  const QFontMetrics fm(font());
  // The caption is measured with wrapping in a box tall enough never to cut it.
  const QRect need = fm.boundingRect(QRect(0, 0, r.width(), 10000), Qt::TextWordWrap, FCaption);
  // 10 pixels are added above and below the text; the minimum is 54 for normal rows and 44 for
  // info rows.
  return std::max(FInfo ? 44 : 54, need.height() + 20);
}

QSize TSetRow::sizeHint() const {
  return QSize(320, heightForWidth(320));
}

QSize TSetRow::minimumSizeHint() const {
  return QSize(200, 44);
}

void TSetRow::resizeEvent(QResizeEvent* AEvent) {
  QAbstractButton::resizeEvent(AEvent);
  if (!FPrev) return;
  // The arrows are 36 high and centred vertically. Next sits 10 from the right and prev starts 200
  // from the right, leaving the 110-wide value between them.
  const int y = (height() - 36) / 2;
  FNext->setGeometry(width() - 10 - 40, y, 40, 36);
  FPrev->setGeometry(width() - 10 - 40 - 110 - 40, y, 40, 36);
}

void TSetRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Info rows do not dim when pressed.
  p.setOpacity(isDown() && !FInfo ? 0.6 : 1.0);
  p.setPen(QPen(Col(kLine), 1));
  p.setBrush(Col(kCard));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

  QRect cap = CaptionRect(width());
  cap.setTop(0);
  cap.setHeight(height());
  p.setFont(font());
  p.setPen(Col(FInfo ? kGrey : 0xFFFFFFFF));
  p.drawText(cap, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, FCaption);
  // Info rows and rows without a value draw only the caption.
  if (FInfo || FValue.isEmpty()) return;
  QRect val;
  // A stepper's value is centred between the arrows; any other value is right-aligned, 120 wide
  // and 14 from the right edge.
  if (FPrev)
    val = QRect(width() - 10 - 40 - 110, 0, 110, height());
  else
    val = QRect(width() - 14 - 120, 0, 120, height());
  p.setFont(SizedFont(15, true));
  p.setPen(Col(FValueColor));
  p.drawText(val, Qt::AlignVCenter | (FPrev ? Qt::AlignHCenter : Qt::AlignRight),
             fontMetrics().elidedText(FValue, Qt::ElideRight, val.width()));
}

TfrmSettings::TfrmSettings(QWidget* AParent) : QWidget(AParent) {
  auto button = [this](const QString& AText, TColor ABorder) {
    auto* b = new TFlatButton(AText, this);
    // Gold-bordered buttons also get gold text; all others get white text.
    b->SetColors(kCard, ABorder, ABorder == kGold ? kGold : 0xFFFFFFFF);
    b->SetFontSize(15, true);
    b->setMinimumHeight(44);
    return b;
  };
  auto* header = new QHBoxLayout;
  header->setContentsMargins(12, 10, 12, 2);
  FBack = button(L("common.menu"), 0xFF38BDF8);
  FBack->setFixedWidth(104);
  FTitle = new QLabel(L("settings.title"), this);
  FTitle->setFont(SizedFont(20, true));
  FTitle->setStyleSheet(QStringLiteral("color: #FFD166;"));
  FTitle->setAlignment(Qt::AlignCenter);
  FTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  FHelp = button(QStringLiteral("?"), kGold);
  FHelp->setFixedWidth(44);
  header->addWidget(FBack);
  header->addWidget(FTitle, 1);
  // 60 plus the 44-wide help button equals the 104-wide back button, which keeps the title
  // centred.
  header->addSpacing(60);
  header->addWidget(FHelp);
  connect(FBack, &QAbstractButton::clicked, this, [this] {
    if (OnBack) OnBack();
  });
  connect(FHelp, &QAbstractButton::clicked, this, [this] {
    if (OnGuide) OnGuide();
  });

  FHint = new QLabel(this);
  FHint->setFont(SizedFont(13, false));
  FHint->setStyleSheet(QStringLiteral("color: #CBD5E1;"));
  FHint->setAlignment(Qt::AlignCenter);
  FHint->setWordWrap(true);

  FTabs = new QWidget(this);
  auto* tabs = new QHBoxLayout(FTabs);
  tabs->setContentsMargins(12, 0, 12, 0);
  tabs->setSpacing(0);
  const char* tabKeys[2] = {"settings.page.game", "settings.page.more"};
  for (int i = 0; i < 2; ++i) {
    FTab[i] = new TTabButton(L(tabKeys[i]), FTabs);
    tabs->addWidget(FTab[i], 1);
    connect(FTab[i], &QAbstractButton::clicked, this, [this, i] { SetPage(i); });
  }

  FScroll = new QScrollArea(this);
  // A resizable widget makes the body follow the viewport's width, which is why the horizontal bar
  // stays off.
  FScroll->setWidgetResizable(true);
  FScroll->setFrameShape(QFrame::NoFrame);
  FScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Transparent, so the background painted by paintEvent shows through the scroll area.
  FScroll->setStyleSheet(
      QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                     "{ background: transparent; }"));
  auto* body = new QWidget;
  FScroll->setWidget(body);
  auto* outer = new QHBoxLayout(body);
  outer->setContentsMargins(12, 10, 12, 12);
  auto* column = new QWidget(body);
  // The column grows up to 640 wide and is centred by the stretches on either side.
  column->setMaximumWidth(640);
  FListLay = new QVBoxLayout(column);
  FListLay->setContentsMargins(0, 0, 0, 0);
  FListLay->setSpacing(8);
  outer->addStretch(1);
  outer->addWidget(column, 100);
  outer->addStretch(1);

  // Page 0.
  TSetRow* r = AddRow("center", 0, false);
  connect(r, &QAbstractButton::clicked, this, [this] {
    FZoom = !FZoom;
    Refresh();
  });
  r = AddRow("zoomsel", 0, true);
  connect(r->Prev(), &QAbstractButton::clicked, this, [this] {
    FZoomLvl = ZoomStep(FZoomLvl, -1);
    Refresh();
  });
  connect(r->Next(), &QAbstractButton::clicked, this, [this] {
    FZoomLvl = ZoomStep(FZoomLvl, 1);
    Refresh();
  });
  // Member pointers let one lambda body flip whichever field belongs to its key.
  const std::pair<const char*, bool TfrmSettings::*> toggles0[] = {
      {"shot", &TfrmSettings::FShot},
      {"autoend", &TfrmSettings::FAutoEnd},
      {"autonext", &TfrmSettings::FAutoNext}};
  for (const auto& [key, field] : toggles0) {
    r = AddRow(key, 0, false);
    // The member pointer is copied into the lambda because the array ends when the constructor
    // returns.
    connect(r, &QAbstractButton::clicked, this, [this, f = field] {
      this->*f = !(this->*f);
      Refresh();
    });
  }
  const std::pair<const char*, int TfrmSettings::*> speeds[] = {
      {"speed", &TfrmSettings::FSpeed}, {"speedopp", &TfrmSettings::FSpeedOpp}};
  for (const auto& [key, field] : speeds) {
    r = AddRow(key, 0, true);
    connect(r->Prev(), &QAbstractButton::clicked, this, [this, f = field] {
      this->*f = SpeedStep(this->*f, -1);
      Refresh();
    });
    connect(r->Next(), &QAbstractButton::clicked, this, [this, f = field] {
      this->*f = SpeedStep(this->*f, 1);
      Refresh();
    });
  }

  // Page 1.
  r = AddRow("detail", 1, false);
  connect(r, &QAbstractButton::clicked, this, [this] {
    FDetail = !FDetail;
    Refresh();
  });
  r = AddRow("font", 1, true);
  connect(r->Prev(), &QAbstractButton::clicked, this, [this] {
    FFont = FontStep(FFont, -1);
    Refresh();
  });
  connect(r->Next(), &QAbstractButton::clicked, this, [this] {
    FFont = FontStep(FFont, 1);
    Refresh();
  });
  r = AddRow("sound", 1, false);
  connect(r, &QAbstractButton::clicked, this, [this] {
    FSound = !FSound;
    Refresh();
    // Refresh runs before the callback, so the row already shows the new state when the callback
    // is told.
    if (OnSoundChange) OnSoundChange(FSound, FVolume);
  });
  r = AddRow("volume", 1, true);
  // One loop wires both arrows; the volume stays within 0..10 and does not wrap.
  for (auto [button, dir] : {std::pair{r->Prev(), -1}, std::pair{r->Next(), 1}}) {
    connect(button, &QAbstractButton::clicked, this, [this, d = dir] {
      FVolume = std::clamp(FVolume + d, 0, 10);
      Refresh();
      if (OnSoundChange) OnSoundChange(FSound, FVolume);
    });
  }
  r = AddRow("guide", 1, false);
  connect(r, &QAbstractButton::clicked, this, [this] {
    FGuideOn = !FGuideOn;
    Refresh();
  });

  // The guide-again box: three buttons in a row.
  FWelcomeBox = new QWidget(column);
  auto* wl = new QVBoxLayout(FWelcomeBox);
  wl->setContentsMargins(8, 8, 8, 8);
  wl->setSpacing(6);
  FWelcomeTitle = new QLabel(FWelcomeBox);
  FWelcomeTitle->setFont(SizedFont(14, false));
  FWelcomeTitle->setStyleSheet(QStringLiteral("color: #CBD5E1;"));
  wl->addWidget(FWelcomeTitle);
  auto* wb = new QHBoxLayout;
  wb->setSpacing(8);
  const char* fesak[3] = {"settings.fesak.menu", "settings.fesak.settings",
                          "settings.fesak.training"};
  for (int i = 0; i < 3; ++i) {
    FWelcomeBtn[i] = new TFlatButton(L(fesak[i]), FWelcomeBox);
    FWelcomeBtn[i]->SetColors(0xFF1A2A40, kGold, kGold);
    FWelcomeBtn[i]->SetFontSize(14, true);
    FWelcomeBtn[i]->setMinimumHeight(42);
    wb->addWidget(FWelcomeBtn[i], 1);
  }
  wl->addLayout(wb);
  connect(FWelcomeBtn[0], &QAbstractButton::clicked, this, [this] {
    if (OnWelcome) OnWelcome();
  });
  connect(FWelcomeBtn[1], &QAbstractButton::clicked, this, [this] {
    if (OnGuide) OnGuide();
  });
  connect(FWelcomeBtn[2], &QAbstractButton::clicked, this, [this] {
    if (OnGuideTraining) OnGuideTraining();
  });
  FListLay->addWidget(FWelcomeBox);

  r = AddRow("screen", 1, false);
  // Refresh gives this row no caption; its text comes only from SetScreenInfo and survives later
  // refreshes.
  r->SetInfo(true);
  r = AddRow("crop", 1, false);
  connect(r, &QAbstractButton::clicked, this, [this] {
    FCrop = NextCropMode(FCrop);
    Refresh();
    if (OnCropChange) OnCropChange();
  });
  r = AddRow("share", 1, false);
  connect(r, &QAbstractButton::clicked, this, [this] {
    if (OnShareLog) OnShareLog();
  });
  // The stretch at the end keeps the rows at the top when a page is short.
  FListLay->addStretch(1);

  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  col->addLayout(header);
  col->addWidget(FHint);
  col->addWidget(FTabs);
  col->addWidget(FScroll, 1);

  // Refresh looks up every key in FRows, so it must run after all rows exist. SetPage(0) then
  // hides the rows of page 1.
  Refresh();
  SetPage(0);
}

TSetRow* TfrmSettings::AddRow(const std::string& AKey, int APage, bool AStepper) {
  // Rows are parented to the column, so they scroll with the list.
  auto* row = new TSetRow(QString(), AStepper, FListLay->parentWidget());
  FRows[AKey] = row;
  FRowPage[AKey] = APage;
  FListLay->addWidget(row);
  return row;
}

void TfrmSettings::SetValues(const QString& ACaptain, bool AZoom, bool AShot, bool ADetail,
                             int ASpeed, int AFont, int AZoomLvl, bool AAutoEnd, bool AAutoNext,
                             bool AGuideOn) {
  // Captions, hint and tab texts are read again here, so a language change takes effect on the
  // next SetValues.
  FTitle->setText(L("settings.title"));
  FHint->setText(
      QString::fromStdString(LangFormat("settings.hint", {TFmtArg(ACaptain.toStdString())})));
  FTab[0]->setText(L("settings.page.game"));
  FTab[1]->setText(L("settings.page.more"));
  FZoom = AZoom;
  FShot = AShot;
  FDetail = ADetail;
  // The same ranges as the step functions: speed 0..3, font 0..2, zoom 0..10.
  FSpeed = std::clamp(ASpeed, 0, 3);
  FFont = std::clamp(AFont, 0, 2);
  FZoomLvl = std::clamp(AZoomLvl, 0, 10);
  FAutoEnd = AAutoEnd;
  FAutoNext = AAutoNext;
  FGuideOn = AGuideOn;
  Refresh();
}

void TfrmSettings::SetSound(bool AOn, int AVolume) {
  FSound = AOn;
  FVolume = std::clamp(AVolume, 0, 10);
  Refresh();
}

void TfrmSettings::SetSpeedOpp(int AValue) {
  FSpeedOpp = std::clamp(AValue, 0, 3);
  Refresh();
}

void TfrmSettings::SetCropMode(int AMode) {
  FCrop = std::clamp(AMode, 0, 2);
  Refresh();
}

void TfrmSettings::ShowCropRow(bool AVisible) {
  FCropAllowed = AVisible;
  LayoutPage();
}

void TfrmSettings::ShowGuideRows(bool AVisible) {
  FGuideRows = AVisible;
  LayoutPage();
}

void TfrmSettings::SetScreenInfo(const QString& AText) {
  // Refresh skips the screen row, so this text stays in place.
  FRows["screen"]->SetCaption(AText);
}

void TfrmSettings::SetBackText(const QString& AText) {
  FBack->setText(AText);
}

void TfrmSettings::Refresh() {
  // Maps each row key to its language key. The guide row gets its parrot prefix separately, and
  // the screen row's caption is set from outside.
  const std::pair<const char*, const char*> captions[] = {
      {"center", "settings.center"},     {"zoomsel", "settings.zoomsel"},
      {"shot", "settings.shot"},         {"autoend", "settings.autoend"},
      {"autonext", "settings.autonext"}, {"speed", "settings.speed"},
      {"speedopp", "settings.speedopp"}, {"detail", "settings.detail"},
      {"font", "settings.font"},         {"crop", "settings.crop"},
      {"share", "settings.share"},       {"sound", "settings.sound"},
      {"volume", "settings.volume"}};
  for (const auto& [key, lang] : captions) FRows[key]->SetCaption(L(lang));
  FRows["guide"]->SetCaption(QStringLiteral("🦜 ") + L("settings.guide"));
  FWelcomeTitle->setText(L("settings.welcome"));
  FRows["share"]->SetValue(QStringLiteral("📤"), 0xFFFFFFFF);

  auto toggle = [this](const char* AKey, bool AOn) {
    FRows[AKey]->SetValue(YesNo(AOn), AOn ? kGold : kGrey);
  };
  toggle("center", FZoom);
  toggle("shot", FShot);
  toggle("autoend", FAutoEnd);
  toggle("autonext", FAutoNext);
  toggle("detail", FDetail);
  toggle("guide", FGuideOn);
  toggle("sound", FSound);
  // A volume of 0 shows a word instead of a number; the value is gold only when sound is on and
  // the volume is above 0.
  FRows["volume"]->SetValue(FVolume > 0 ? QString::number(FVolume) : L("settings.volume.0"),
                            FSound && FVolume > 0 ? kGold : kGrey);
  auto speed = [this](const char* AKey, int AValue) {
    // Reads the text for the key "settings.spd.N", where N is 0..3; 0 is shown grey.
    FRows[AKey]->SetValue(L(("settings.spd." + std::to_string(AValue)).c_str()),
                          AValue > 0 ? kGold : kGrey);
  };
  speed("speed", FSpeed);
  speed("speedopp", FSpeedOpp);
  FRows["zoomsel"]->SetValue(FZoomLvl > 0 ? QString::number(FZoomLvl) : L("common.off"),
                             FZoomLvl > 0 ? kGold : kGrey);
  static const char* kFonts[] = {"12", "14", "16"};
  // The font index picks a label of 12, 14 or 16.
  FRows["font"]->SetValue(QString::fromLatin1(kFonts[std::clamp(FFont, 0, 2)]), kGold);
  // Slot 0 is never read, because the crop value is only looked up when FCrop is above 0.
  static const char* kCrops[] = {nullptr, "16:9", "9:16"};
  FRows["crop"]->SetValue(FCrop > 0 ? QString::fromLatin1(kCrops[FCrop]) : L("common.off"),
                          FCrop > 0 ? kGold : kGrey);
}

void TfrmSettings::LayoutPage() {
  // A row is visible when it belongs to the current page; the crop and guide rows also need their
  // flags.
  for (const auto& [key, row] : FRows) {
    bool shown = FRowPage[key] == FPage;
    if (key == "crop") shown = shown && FCropAllowed;
    if (key == "guide") shown = shown && FGuideRows;
    row->setVisible(shown);
  }
  // The guide flag controls the welcome box on page 1 and the help button in the header as well.
  FWelcomeBox->setVisible(FPage == 1 && FGuideRows);
  FHelp->setVisible(FGuideRows);
  for (int i = 0; i < 2; ++i) FTab[i]->setChecked(i == FPage);
}

void TfrmSettings::SetPage(int APage) {
  FPage = std::clamp(APage, 0, 1);
  LayoutPage();
  // Every page switch scrolls back to the top.
  FScroll->verticalScrollBar()->setValue(0);
}

// Returns the widget the guide should point at, switching to its page first. "tabs" returns the
// tab bar without switching, and "welcome" returns the box on page 1. Unknown keys, and the screen
// and crop rows, return null.
QWidget* TfrmSettings::GuideRow(const std::string& AKey) {
  if (AKey == "tabs") return FTabs;
  QWidget* w = nullptr;
  int page = 0;
  if (AKey == "welcome") {
    w = FWelcomeBox;
    page = 1;
  } else {
    const auto it = FRows.find(AKey);
    if (it == FRows.end() || AKey == "screen" || AKey == "crop") return nullptr;
    w = it->second;
    page = FRowPage[AKey];
  }
  if (page != FPage) SetPage(page);
  return w;
}

void TfrmSettings::GuideScrollTo(QWidget* AC, double AMaxAbsY) {
  // The tab bar lies outside the scroll area and hidden widgets have no place in it, so neither is
  // scrolled to.
  if (!AC || AC == FTabs || !AC->isVisible()) return;
  QWidget* win = window();
  // Positions are taken in window coordinates, the same space as AMaxAbsY.
  const double t = AC->mapTo(win, QPoint(0, 0)).y();
  const double b = t + AC->height();
  const double top = FScroll->mapTo(win, QPoint(0, 0)).y();
  QScrollBar* bar = FScroll->verticalScrollBar();
  double o = bar->value();
  // A bottom below AMaxAbsY scrolls down by the overshoot: a bottom at 900 with a limit of 800
  // moves the view by 100. Otherwise, a top hidden above the scroll area scrolls up by the
  // difference.
  if (b > AMaxAbsY)
    o += b - AMaxAbsY;
  else if (top > t)
    o -= top - t;
  // The offset is kept within the bar's range, and changes under 1 pixel are skipped.
  o = std::clamp(o, 0.0, static_cast<double>(bar->maximum()));
  if (std::fabs(o - bar->value()) > 1) bar->setValue(static_cast<int>(std::lround(o)));
}

TSetRow* TfrmSettings::RowOf(const std::string& AKey) const {
  const auto it = FRows.find(AKey);
  // Uses find, so an unknown key returns null without adding an entry to the map.
  return it == FRows.end() ? nullptr : it->second;
}

QString TfrmSettings::HintText() const {
  return FHint->text();
}

QString TfrmSettings::BackText() const {
  return FBack->text();
}

QString TfrmSettings::TitleText() const {
  return FTitle->text();
}

void TfrmSettings::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Col(kBack));
}

}  // namespace kel

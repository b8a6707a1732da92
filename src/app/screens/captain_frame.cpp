/*
 * Provides the captain form: a card with portrait, name and code, a ship-colour chooser, settings
 * and online rows, statistics and a create button, plus a full-screen portrait picker laid over
 * it. The host calls Init with portrait resources and flag names and colours, then ShowNew or
 * ShowEdit, which go through SetMode to choose the visible rows and reset the marks. Create and
 * back both run Validate, which applies the free CheckCaptain helpers to the fields and FTaken,
 * and report through OnDone; the host then reads the values back through the accessors. TBorderBox
 * draws the rounded boxes around the fields, and TResizeHost lets the picker re-place its tiles on
 * each resize.
 */
#include "app/screens/captain_frame.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/board/gfx_helper.h"
#include "app/shell/widgets.h"
#include "rules/lang.h"

namespace kel {

namespace {

constexpr TColor kBack = 0xFF0B1320;
constexpr TColor kCard = 0xFF13233A;
constexpr TColor kBlue = 0xFF38BDF8;
constexpr TColor kGold = 0xFFFFD166;
constexpr TColor kRed = 0xFFEF4444;
constexpr TColor kGrey = 0xFFCBD5E1;

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Makes a label whose colour comes from a style sheet with a transparent background, so the page
// painted behind it shows through.
QLabel* Label(const QString& AText, double ASize, bool ABold, TColor AColor, QWidget* AParent) {
  auto* l = new QLabel(AText, AParent);
  l->setFont(SizedFont(ASize, ABold));
  l->setStyleSheet(
      QStringLiteral("color: %1; background: transparent;").arg(Col(AColor).name(QColor::HexRgb)));
  return l;
}

// Flat button with the form's card fill and a chosen border; every button built here is at least
// 44 px tall.
TFlatButton* Button(const QString& ACaption, QWidget* AParent, TColor ABorder = kBlue) {
  auto* b = new TFlatButton(ACaption, AParent);
  b->SetColors(kCard, ABorder, 0xFFFFFFFF);
  b->SetFontSize(15, true);
  b->SetRadius(10);
  b->setMinimumHeight(44);
  return b;
}

// Frameless, transparent line edit; the TBorderBox around it draws the visible border.
QLineEdit* Edit(QWidget* AParent) {
  auto* e = new QLineEdit(AParent);
  e->setFrame(false);
  e->setFont(SizedFont(18, true));
  e->setStyleSheet(
      QStringLiteral("QLineEdit { color: white; background: transparent; border: none; }"));
  return e;
}

// A plain area that reports its resizes (the picker lays its tiles out itself).
class TResizeHost : public QWidget {
 public:
  using QWidget::QWidget;
  // Called after each resize of this widget; the picker grid uses it to re-place its tiles.
  std::function<void()> OnResize;

 protected:
  void resizeEvent(QResizeEvent* AEvent) override {
    QWidget::resizeEvent(AEvent);
    if (OnResize) OnResize();
  }
};

}  // namespace

// Checks the form values without touching widgets. The name must be non-empty after trimming and
// unlike every taken name, both compared after CaptainNameOf and ignoring case, so "drake "
// clashes with "Drake". The code must be 1..99 and the avatar index 0 or more.
TCaptainCheck CheckCaptain(const QString& AName, const QString& ACode, int AAvatar,
                           const QStringList& ATaken) {
  TCaptainCheck c;
  c.NameOk = !AName.trimmed().isEmpty();
  const QString name = CaptainNameOf(AName);
  for (const QString& t : ATaken)
    if (c.NameOk && CaptainNameOf(t).compare(name, Qt::CaseInsensitive) == 0) c.NameFree = false;
  const int code = CaptainCodeOf(ACode);
  c.CodeOk = code >= 1 && code <= 99;
  c.AvatarOk = AAvatar >= 0;
  return c;
}

// One line of text per failed check, in the order name, taken name, code, portrait; when every
// flag holds the result is an empty string.
QString TCaptainCheck::Problems() const {
  QStringList lines;
  if (!NameOk) lines << QStringLiteral("Jméno nesmí být prázdné.");
  if (!NameFree) lines << QStringLiteral("Toto jméno už má jiný kapitán — zvol jiné.");
  if (!CodeOk) lines << QStringLiteral("Kód musí být číslo od 1 do 99.");
  if (!AvatarOk) lines << QStringLiteral("Vyber portrét — klikni na „?“.");
  return lines.join(QLatin1Char('\n'));
}

// Trims, then cuts to CaptainNameMax characters; names are read and compared in this form.
QString CaptainNameOf(const QString& AName) {
  return AName.trimmed().left(CaptainNameMax);
}

// Any text that is not a whole number gives 0, which the 1..99 check rejects; " 07 " gives 7.
int CaptainCodeOf(const QString& ACode) {
  bool ok = false;
  const int v = ACode.trimmed().toInt(&ok);
  return ok ? v : 0;
}

// Lowest code from 1 to 99 missing from the list, so {1, 2, 4} gives 3; when all 99 are taken it
// falls back to 1, which two captains then share.
int FreeCaptainCode(const std::vector<int>& AUsedCodes) {
  for (int c = 1; c <= 99; ++c)
    if (std::find(AUsedCodes.begin(), AUsedCodes.end(), c) == AUsedCodes.end()) return c;
  return 1;
}

TBorderBox::TBorderBox(QWidget* AParent) : QWidget(AParent) {}

void TBorderBox::SetBorder(TColor AColor, double AWidth) {
  FBorder = AColor;
  FWidth = AWidth;
  update();
}

void TBorderBox::SetFill(TColor AColor) {
  FFill = AColor;
  update();
}

void TBorderBox::SetDashed(bool ADashed) {
  FDashed = ADashed;
  update();
}

void TBorderBox::SetRadius(double ARadius) {
  FRadius = ARadius;
  update();
}

// The rectangle is inset by half the pen width so the whole stroke stays inside the widget; a
// width of 0 draws no outline and a fill of 0 no background.
void TBorderBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double bw = FWidth;
  QPen pen(Col(FBorder), bw);
  if (FDashed) pen.setStyle(Qt::DashLine);
  p.setPen(bw > 0 ? pen : QPen(Qt::NoPen));
  p.setBrush(FFill ? QBrush(Col(FFill)) : Qt::NoBrush);
  p.drawRoundedRect(QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), FRadius, FRadius);
}

// Builds the header, the scrolling form and the hidden portrait picker; which rows show is left to
// SetMode, called last with cmEdit.
TfrmCaptain::TfrmCaptain(QWidget* AParent) : QWidget(AParent) {
  // Header: back, title.
  auto* header = new QHBoxLayout;
  header->setContentsMargins(12, 10, 12, 6);
  FBack = Button(QStringLiteral("‹ Menu"), this);
  FBack->setFixedWidth(104);
  FTitle = Label(QString(), 20, true, kGold, this);
  FTitle->setAlignment(Qt::AlignCenter);
  FTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  header->addWidget(FBack);
  header->addWidget(FTitle, 1);
  header->addSpacing(60);  // keeps the title near the centre
  connect(FBack, &QAbstractButton::clicked, this, [this] { BackPressed(); });

  FScroll = new QScrollArea(this);
  FScroll->setWidgetResizable(true);
  FScroll->setFrameShape(QFrame::NoFrame);
  FScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FScroll->setStyleSheet(
      QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                     "{ background: transparent; }"));
  auto* body = new QWidget;
  FScroll->setWidget(body);
  auto* outer = new QHBoxLayout(body);
  outer->setContentsMargins(12, 4, 12, 12);
  auto* column = new QWidget(body);
  // The form column is capped at 560 px and centred between two small stretches.
  column->setMaximumWidth(560);
  auto* col = new QVBoxLayout(column);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  outer->addStretch(1);
  outer->addWidget(column, 100);
  outer->addStretch(1);

  FWelcome = Label(QStringLiteral("Vítej na palubě! Vyber si portrét, jméno a kód, pod kterým "
                                  "tě poznají soupeři."),
                   14, false, kGrey, body);
  FWelcome->setWordWrap(true);
  FWelcome->setAlignment(Qt::AlignCenter);
  col->addWidget(FWelcome);

  // The card: portrait on the left, name and code on the right.
  auto* card = new TBorderBox(body);
  card->SetBorder(0xFF1E3A5F, 1);
  auto* cardRow = new QHBoxLayout(card);
  cardRow->setContentsMargins(12, 12, 12, 12);
  cardRow->setSpacing(12);
  FAvatarBox = new TBorderBox(card);
  FAvatarBox->SetFill(0xFF0F1C2E);
  FAvatarBox->setFixedSize(104, 104);
  auto* avatarGrid = new QGridLayout(FAvatarBox);
  avatarGrid->setContentsMargins(4, 4, 4, 4);
  FAvatarImg = new TPictureBox(FAvatarBox);
  FAvatarHint = Label(QStringLiteral("?"), 44, true, kGold, FAvatarBox);
  FAvatarHint->setAlignment(Qt::AlignCenter);
  // The image, the "?" hint and an invisible button share one grid cell; the button, added last,
  // lies on top and takes the clicks for the whole portrait box.
  auto* avatarHit = new TFlatButton(QString(), FAvatarBox);
  avatarHit->SetColors(0, 0, 0);
  avatarGrid->addWidget(FAvatarImg, 0, 0);
  avatarGrid->addWidget(FAvatarHint, 0, 0);
  avatarGrid->addWidget(avatarHit, 0, 0);
  connect(avatarHit, &QAbstractButton::clicked, this, [this] { AvatarClick(); });
  cardRow->addWidget(FAvatarBox, 0, Qt::AlignTop);

  auto* fields = new QVBoxLayout;
  fields->setSpacing(4);
  fields->addWidget(Label(QStringLiteral("Jméno"), 12, false, kGrey, card));
  FNameBox = new TBorderBox(card);
  FNameBox->SetFill(0xFF0F1C2E);
  FNameBox->SetRadius(8);
  FNameBox->setMinimumHeight(40);
  auto* nameLay = new QHBoxLayout(FNameBox);
  nameLay->setContentsMargins(10, 2, 10, 2);
  FName = Edit(FNameBox);
  FName->setMaxLength(CaptainNameMax);
  FName->setPlaceholderText(QStringLiteral("např. Drake"));
  nameLay->addWidget(FName);
  fields->addWidget(FNameBox);
  fields->addWidget(Label(QStringLiteral("Kód (01–99)"), 12, false, kGrey, card));
  FCodeBox = new TBorderBox(card);
  FCodeBox->SetFill(0xFF0F1C2E);
  FCodeBox->SetRadius(8);
  FCodeBox->setMinimumHeight(40);
  FCodeBox->setMaximumWidth(110);
  auto* codeLay = new QHBoxLayout(FCodeBox);
  codeLay->setContentsMargins(10, 2, 10, 2);
  FCode = Edit(FCodeBox);
  // Three characters allow inputs such as " 07" or "100"; the range check in CheckCaptain decides,
  // not the length.
  FCode->setMaxLength(3);
  codeLay->addWidget(FCode);
  fields->addWidget(FCodeBox);
  FInfo = Label(QString(), 13, true, kGold, card);
  fields->addWidget(FInfo);
  fields->addStretch(1);
  cardRow->addLayout(fields, 1);
  col->addWidget(card);

  // Preferences: language (fixed to Czech) and the ship colour.
  auto* prefs = new TBorderBox(body);
  prefs->SetBorder(0xFF1E3A5F, 1);
  auto* prefCol = new QVBoxLayout(prefs);
  prefCol->setContentsMargins(10, 8, 10, 8);
  prefCol->setSpacing(6);
  // Builds one row: a fixed-width caption, the previous arrow, the middle widget taking the spare
  // width, then the next arrow; the arrows are handed back through the reference arguments.
  auto arrowRow = [&](const QString& ACaption, QWidget* AMiddle, TFlatButton*& APrev,
                      TFlatButton*& ANext) {
    auto* row = new QHBoxLayout;
    auto* cap = Label(ACaption, 14, false, kGrey, prefs);
    cap->setFixedWidth(92);
    cap->setWordWrap(true);
    APrev = Button(QStringLiteral("‹"), prefs);
    ANext = Button(QStringLiteral("›"), prefs);
    APrev->setFixedSize(40, 40);
    ANext->setFixedSize(40, 40);
    row->addWidget(cap);
    row->addWidget(APrev);
    row->addWidget(AMiddle, 1);
    row->addWidget(ANext);
    prefCol->addLayout(row);
  };
  FLangLabel = Label(QStringLiteral("Česky (EN připravujeme)"), 14, true, 0xFFFFFFFF, prefs);
  FLangLabel->setAlignment(Qt::AlignCenter);
  FLangLabel->setWordWrap(true);
  FLangLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  TFlatButton *langPrev, *langNext;
  arrowRow(QStringLiteral("Jazyk"), FLangLabel, langPrev, langNext);
  auto* flagMid = new QWidget(prefs);
  auto* flagLay = new QHBoxLayout(flagMid);
  flagLay->setContentsMargins(0, 0, 0, 0);
  FFlagSwatch = new TBorderBox(flagMid);
  FFlagSwatch->setFixedSize(22, 22);
  FFlagSwatch->SetRadius(11);
  FFlagSwatch->SetBorder(0xFF0B1320, 2);
  FFlagLabel = Label(QString(), 14, true, 0xFFFFFFFF, flagMid);
  flagLay->addStretch(1);
  flagLay->addWidget(FFlagSwatch);
  flagLay->addWidget(FFlagLabel);
  flagLay->addStretch(1);
  TFlatButton *flagPrev, *flagNext;
  arrowRow(QStringLiteral("Barva lodí"), flagMid, flagPrev, flagNext);
  connect(flagPrev, &QAbstractButton::clicked, this, [this] { FlagPrevClick(); });
  connect(flagNext, &QAbstractButton::clicked, this, [this] { FlagNextClick(); });
  col->addWidget(prefs);

  FSetRow = Button(QStringLiteral("⚙ ") + Q(LangText("captain.settings")), body);
  connect(FSetRow, &QAbstractButton::clicked, this, [this] {
    if (OnSettings) OnSettings();
  });
  col->addWidget(FSetRow);
  FOnlineRow = Button(QString(), body);
  FOnlineRow->SetFontSize(14, false);
  connect(FOnlineRow, &QAbstractButton::clicked, this, [this] {
    if (OnOnline) OnOnline();
  });
  col->addWidget(FOnlineRow);

  FStats = new TBorderBox(body);
  FStats->SetBorder(0xFF1E3A5F, 1);
  auto* statsLay = new QVBoxLayout(FStats);
  statsLay->setContentsMargins(12, 8, 12, 8);
  FStatsLabel = Label(QString(), 14, false, kGrey, FStats);
  FStatsLabel->setWordWrap(true);
  statsLay->addWidget(FStatsLabel);
  col->addWidget(FStats);

  FCreate = Button(QStringLiteral("⚓ Založit profil"), body, kGold);
  FCreate->SetColors(0xFF1A2A40, kGold, kGold);
  FCreate->SetBorderWidth(2);
  FCreate->SetFontSize(17, true);
  FCreate->setMinimumHeight(54);
  connect(FCreate, &QAbstractButton::clicked, this, [this] { BtnCreateClick(); });
  // A red box says in words what is wrong with it.
  FProblem = Label(QString(), 14, true, kRed, body);
  FProblem->setWordWrap(true);
  FProblem->hide();
  // Created late but inserted directly under the card, so the problems appear next to the fields
  // they refer to.
  col->insertWidget(col->indexOf(card) + 1, FProblem);
  col->addWidget(FCreate);
  col->addStretch(1);

  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  main->setSpacing(0);
  main->addLayout(header);
  main->addWidget(FScroll, 1);

  // The portrait picker lies over the whole screen while open.
  FPicker = new QWidget(this);
  // Filled with the page colour so nothing beneath shows through; it sits in no layout, so
  // AvatarClick and resizeEvent size it to the whole frame.
  FPicker->setAutoFillBackground(true);
  QPalette pal = FPicker->palette();
  pal.setColor(QPalette::Window, Col(kBack));
  FPicker->setPalette(pal);
  auto* pickCol = new QVBoxLayout(FPicker);
  pickCol->setContentsMargins(12, 10, 12, 12);
  auto* pickHead = new QHBoxLayout;
  auto* pickBack = Button(QStringLiteral("‹ Zpět"), FPicker);
  pickBack->setFixedWidth(104);
  auto* pickTitle = Label(QStringLiteral("Vyber obrázek kapitána"), 18, true, kGold, FPicker);
  pickTitle->setAlignment(Qt::AlignCenter);
  pickTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // On a phone the title wraps between the back button and the spacer instead of being cut.
  pickTitle->setWordWrap(true);
  pickHead->addWidget(pickBack);
  pickHead->addWidget(pickTitle, 1);
  pickHead->addSpacing(60);
  connect(pickBack, &QAbstractButton::clicked, this, [this] { PickerBackClick(); });
  pickCol->addLayout(pickHead);
  // The grid host has no layout; LayPickGridResize places each tile by hand whenever the host is
  // resized.
  auto* grid = new TResizeHost(FPicker);
  grid->OnResize = [this] { LayPickGridResize(); };
  FPickGrid = grid;
  pickCol->addWidget(FPickGrid, 1);
  FPicker->hide();

  SetMode(cmEdit);
}

// Stores the graphics helper, portraits and flag data, and builds one picker tile per portrait;
// old tiles are deleted first, so a second call leaves no stale ones.
void TfrmCaptain::Init(TGfxHelper* AGfx, const QStringList& AAvatarRes,
                       const QStringList& AFlagNames, const std::vector<TColor>& AFlagColors) {
  FGfx = AGfx;
  FAvatarRes = AAvatarRes;
  FFlagNames = AFlagNames;
  FFlagColors = AFlagColors;
  for (TFlatButton* t : FPickTiles) delete t;
  FPickTiles.clear();
  FPickImgs.clear();
  for (int i = 0; i < FAvatarRes.size(); ++i) {
    auto* tile = new TFlatButton(QString(), FPickGrid);
    tile->SetColors(kCard, kBlue, 0xFFFFFFFF);
    tile->SetRadius(10);
    auto* img = new TPictureBox(tile);
    // The picture lets clicks pass to its tile, whose handler gives its own index i to PickAvatar.
    img->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (FGfx) FGfx->LoadImgToImage(FAvatarRes[i], img);
    connect(tile, &QAbstractButton::clicked, this, [this, i] { PickAvatar(i); });
    FPickTiles.push_back(tile);
    FPickImgs.push_back(img);
  }
  FSetRow->setText(QStringLiteral("⚙ ") + Q(LangText("captain.settings")));
  LayPickGridResize();
  ShowFlag();
}

// In edit mode the info, stats, settings and online rows show; in new and first-run modes the
// welcome text and create button show instead, and first run also hides back. Each call clears the
// problem text, closes the picker and resets the field borders to their normal colours.
void TfrmCaptain::SetMode(TCaptainMode AMode) {
  FMode = AMode;
  const bool edit = AMode == cmEdit;
  FTitle->setText(edit ? QStringLiteral("Profil kapitána") : QStringLiteral("Nový kapitán"));
  FBack->setText(edit ? QStringLiteral("‹ Menu") : QStringLiteral("‹ Zpět"));
  FBack->setVisible(AMode != cmFirstRun);
  FWelcome->setVisible(!edit);
  FCreate->setVisible(!edit);
  FInfo->setVisible(edit);
  FStats->setVisible(edit);
  FSetRow->setVisible(edit);
  FOnlineRow->setVisible(edit);
  FProblem->clear();
  FProblem->hide();
  FPicker->hide();
  FNameBox->SetBorder(kBlue, 1);
  FCodeBox->SetBorder(kBlue, 1);
  FAvatarBox->SetBorder(kGold, 1);
}

void TfrmCaptain::ShowEdit(const QString& AName, int ACode, int AAvatar, int ALang, int AFlag,
                           const QString& AInfo, const QString& AStats) {
  SetMode(cmEdit);
  FName->setText(AName);
  // The code shows with two digits, so 7 appears as "07".
  FCode->setText(QString::asprintf("%.2d", ACode));
  // An out-of-range portrait index falls back to the first portrait.
  FAvatar = AAvatar >= 0 && AAvatar < FAvatarRes.size() ? AAvatar : 0;
  (void)ALang;
  FLang = 0;  // the game speaks Czech only
  // n is at least 1, so the clamp bounds stay valid even with no flag colours; ShowFlag then
  // leaves the swatch untouched.
  const int n = std::max<int>(1, static_cast<int>(FFlagColors.size()));
  FFlag = std::clamp(AFlag, 0, n - 1);
  FInfo->setText(AInfo);
  FStatsLabel->setText(AStats);
  ShowAvatar();
  ShowFlag();
}

void TfrmCaptain::ShowNew(bool AFirstRun, int ACode) {
  SetMode(AFirstRun ? cmFirstRun : cmNew);
  FName->clear();
  FCode->setText(QString::asprintf("%.2d", ACode));
  // -1 means no portrait yet: the "?" hint shows and Validate refuses until one is picked.
  FAvatar = -1;
  FLang = 0;
  FFlag = 0;
  ShowAvatar();
  ShowFlag();
}

void TfrmCaptain::SetTitle(const QString& ATitle) {
  FTitle->setText(ATitle);
}

void TfrmCaptain::SetOnlineText(const QString& AText) {
  FOnlineRow->setText(AText);
}

void TfrmCaptain::ShowAvatar() {
  // Without a valid index or a graphics helper the image is cleared; the "?" hint shows whenever
  // the index lies outside the portrait list.
  const bool has = FAvatar >= 0 && FAvatar < FAvatarRes.size();
  if (has && FGfx)
    FGfx->LoadImgToImage(FAvatarRes[FAvatar], FAvatarImg);
  else
    FAvatarImg->ClearPicture();
  FAvatarHint->setVisible(!has);
}

void TfrmCaptain::ShowFlag() {
  if (FFlagColors.empty()) return;
  FFlag = std::clamp(FFlag, 0, static_cast<int>(FFlagColors.size()) - 1);
  FFlagSwatch->SetFill(FFlagColors[static_cast<size_t>(FFlag)]);
  // A flag index past the name list gets an empty label.
  FFlagLabel->setText(FFlag < FFlagNames.size() ? FFlagNames[FFlag] : QString());
}

void TfrmCaptain::FlagPrevClick() {
  const int n = static_cast<int>(FFlagColors.size());
  if (n == 0) return;
  // Adding n - 1 keeps the sum non-negative so the step wraps backwards: with 5 colours, 0 goes to
  // 4.
  FFlag = (FFlag + n - 1) % n;
  ShowFlag();
}

void TfrmCaptain::FlagNextClick() {
  const int n = static_cast<int>(FFlagColors.size());
  if (n == 0) return;
  FFlag = (FFlag + 1) % n;
  ShowFlag();
}

// Runs CheckCaptain on the current fields against FTaken, marks each failing field with a 3 px red
// border and shows the problem text; returns true only when every check passes.
bool TfrmCaptain::Validate() {
  const TCaptainCheck c = CheckCaptain(FName->text(), FCode->text(), FAvatar, FTaken);
  const bool nameOk = c.NameOk && c.NameFree;
  FNameBox->SetBorder(nameOk ? kBlue : kRed, nameOk ? 1 : 3);
  FProblem->setText(c.Problems());
  FProblem->setVisible(!c.Ok());
  FCodeBox->SetBorder(c.CodeOk ? kBlue : kRed, c.CodeOk ? 1 : 3);
  FAvatarBox->SetBorder(c.AvatarOk ? kGold : kRed, c.AvatarOk ? 1 : 3);
  return c.Ok();
}

void TfrmCaptain::BtnCreateClick() {
  if (!Validate()) return;
  if (OnDone) OnDone(true);
}

// An open picker closes first; in new mode back cancels, in edit mode it saves only when valid and
// otherwise stays with the problems shown.
void TfrmCaptain::BackPressed() {
  if (PickerOpen()) {
    PickerBackClick();
    return;
  }
  switch (FMode) {
    case cmNew:
      if (OnDone) OnDone(false);
      break;
    case cmEdit:
      if (Validate() && OnDone) OnDone(true);
      break;
    case cmFirstRun:
      break;  // only "Založit profil" leaves the first run
  }
}

void TfrmCaptain::AvatarClick() {
  // The current portrait's tile is framed gold and the rest blue; the picker then covers the frame
  // and its grid is laid out for that size.
  for (size_t i = 0; i < FPickTiles.size(); ++i)
    FPickTiles[i]->SetColors(kCard, static_cast<int>(i) == FAvatar ? kGold : kBlue, 0xFFFFFFFF);
  FPicker->setGeometry(rect());
  FPicker->show();
  FPicker->raise();
  LayPickGridResize();
}

void TfrmCaptain::PickerBackClick() {
  FPicker->hide();
}

void TfrmCaptain::PickAvatar(int AIndex) {
  if (AIndex < 0 || AIndex >= FAvatarRes.size()) return;
  FAvatar = AIndex;
  // A picked portrait clears any red mark left on the box by Validate.
  FAvatarBox->SetBorder(kGold, 1);
  ShowAvatar();
  FPicker->hide();
}

bool TfrmCaptain::PickerOpen() const {
  // isVisibleTo reports the picker's shown state relative to this frame, so it answers true even
  // while the frame itself is off screen.
  return FPicker->isVisibleTo(this);
}

// Lays the tiles in 4 columns with 6 px gaps, as squares that fit both the width and the height,
// with the block centred. With 16 tiles in a 400x500 area: side = floor(min((400-18)/4,
// (500-18)/4)) = 95, the block is 398x398 and starts at (1, 51). Below 8 px nothing moves.
void TfrmCaptain::LayPickGridResize() {
  const int n = static_cast<int>(FPickTiles.size());
  if (n == 0) return;
  const int cols = 4;
  const int rows = (n + cols - 1) / cols;
  const double w = FPickGrid->width(), h = FPickGrid->height();
  const int side =
      static_cast<int>(std::floor(std::min((w - 18) / cols, (h - 6.0 * (rows - 1)) / rows)));
  if (side < 8) return;
  const int gridW = cols * side + 18, gridH = rows * side + 6 * (rows - 1);
  const int x0 = static_cast<int>((w - gridW) / 2), y0 = static_cast<int>((h - gridH) / 2);
  for (int i = 0; i < n; ++i) {
    const int x = x0 + (i % cols) * (side + 6), y = y0 + (i / cols) * (side + 6);
    FPickTiles[static_cast<size_t>(i)]->setGeometry(x, y, side, side);
    // The picture sits 4 px inside its tile on every side.
    FPickImgs[static_cast<size_t>(i)]->setGeometry(4, 4, side - 8, side - 8);
  }
}

// Returns the trimmed, length-capped name, the same form CheckCaptain compared.
QString TfrmCaptain::CaptainName() const {
  return CaptainNameOf(FName->text());
}

int TfrmCaptain::CaptainCode() const {
  return CaptainCodeOf(FCode->text());
}

QString TfrmCaptain::TitleText() const {
  return FTitle->text();
}

QString TfrmCaptain::BackText() const {
  return FBack->text();
}

// These visibility accessors use isHidden, so they report what SetMode chose even while the frame
// is not on screen.
bool TfrmCaptain::BackVisible() const {
  return !FBack->isHidden();
}

bool TfrmCaptain::CreateVisible() const {
  return !FCreate->isHidden();
}

bool TfrmCaptain::StatsVisible() const {
  return !FStats->isHidden();
}

QString TfrmCaptain::StatsText() const {
  return FStatsLabel->text();
}

QString TfrmCaptain::FlagName() const {
  return FFlagLabel->text();
}

QString TfrmCaptain::ProblemText() const {
  // Empty while the problem box is hidden, even if it still holds text.
  return FProblem->isHidden() ? QString() : FProblem->text();
}

void TfrmCaptain::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Col(kBack));
}

// Keeps the picker covering the whole frame and re-places its tiles after each resize.
void TfrmCaptain::resizeEvent(QResizeEvent* AEvent) {
  QWidget::resizeEvent(AEvent);
  FPicker->setGeometry(rect());
  LayPickGridResize();
}

}  // namespace kel

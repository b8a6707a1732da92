/*
 * Builds the online screen as a stacked widget of three pages, main, options and list, with a
 * floating waiting card drawn over them. Button presses only call the public std::function hooks
 * (OnQuick, OnList, OnJoin and the rest), and each hook is skipped while it is unset. The widget
 * itself keeps the host choices (mission, pace, side, bot flag) and the state of the open list.
 * Callers open a list with OpenList and later hand it results through FillList or ListFailed.
 * Results are dropped once the player has moved to another page or list. While the waiting card is
 * shown, a 500 ms timer re-renders its text with the elapsed time.
 */
#include "app/screens/online_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/screens/online_texts.h"
#include "app/shell/widgets.h"
#include "rules/format.h"
#include "rules/missions.h"

namespace kel {

namespace {

// Converts UTF-8 std::string text from the rules and text helpers into QString for the widgets.
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Standard button of the screen; callers that want a smaller font pass ASize, as the list and
// option rows do with 13 or 14.
TFlatButton* Button(const QString& ACaption, QWidget* AParent, double ASize = 15) {
  auto* b = new TFlatButton(ACaption, AParent);
  b->SetColors(0xFF1E3A5F, 0xFF38BDF8, 0xFFFFFFFF);
  b->SetFontSize(ASize, true);
  b->setMinimumHeight(40);
  return b;
}

// A choice of a group: the selected one has a thicker highlighted border and text.
void MarkChoice(TFlatButton* AButton, bool ASelected) {
  // Both states set all three colours and the border width, so the same button can be switched
  // back and forth on every refresh.
  AButton->SetColors(ASelected ? 0xFF1E3A5F : 0xFF13233A, ASelected ? 0xFFFFD166 : 0xFF38BDF8,
                     ASelected ? 0xFFFFD166 : 0xFFFFFFFF);
  AButton->SetBorderWidth(ASelected ? 3 : 1);
}

// Wraps AContent in a vertical-only scroller. setWidgetResizable lets the content follow the
// viewport width, up to the 760 cap set below, and the AlignHCenter alignment centres the capped
// content.
QScrollArea* Scroller(QWidget* AContent, QWidget* AParent) {
  auto* s = new QScrollArea(AParent);
  s->setWidget(AContent);
  s->setWidgetResizable(true);
  s->setFrameShape(QFrame::NoFrame);
  s->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  s->verticalScrollBar()->setStyleSheet(QStringLiteral(
      "QScrollBar:vertical { background: #0B1320; width: 8px; }"
      "QScrollBar::handle:vertical { background: #334155; border-radius: 4px; min-height: 30px; }"
      "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"));
  s->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  AContent->setStyleSheet(QStringLiteral("background: transparent;"));
  // A wide window keeps the page at reading width.
  AContent->setMaximumWidth(760);
  s->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  return s;
}

// ATitleLabel is an optional out-parameter, so a caller can change the title later; BuildList uses
// it for FListTitle.
QWidget* Header(QWidget* AParent, const QString& ABack, const QString& ATitle,
                const std::function<void()>& AOnBack, QLabel** ATitleLabel = nullptr) {
  auto* header = new QWidget(AParent);
  header->setFixedHeight(56);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(12, 8, 12, 8);
  row->setSpacing(12);
  auto* back = Button(ABack, header);
  back->setFixedWidth(110);
  auto* title = new QLabel(ATitle, header);
  title->setFont(SizedFont(20, true));
  title->setStyleSheet(QStringLiteral("color: #FFD166;"));
  row->addWidget(back);
  row->addWidget(title, 1);
  // AOnBack is copied into the lambda because callers pass temporary lambdas that are gone once
  // Header returns.
  QObject::connect(back, &QAbstractButton::clicked, header, [AOnBack] { AOnBack(); });
  if (ATitleLabel) *ATitleLabel = title;
  return header;
}

}  // namespace

// The page insertion order fixes the indices used elsewhere: 0 is main, 1 is options and 2 is the
// list. ShowMain, ShowOptions, OptionsOpen and ListOpen depend on that order.
TfrmOnline::TfrmOnline(QWidget* AParent) : QWidget(AParent) {
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  FPages = new QStackedWidget(this);
  FPages->addWidget(BuildMain());
  FPages->addWidget(BuildOptions());
  FPages->addWidget(BuildList());
  col->addWidget(FPages);
  // The waiting card is a child of this widget but not part of the layout, so PlaceWaiting sizes
  // and positions it by hand.
  BuildWaiting();
  FCardTimer.setInterval(500);
  connect(&FCardTimer, &QTimer::timeout, this, [this] { TickWaiting(); });
  // Must run after all the Build calls: it writes to FMissionLabel, FPaceButtons, FSideButtons,
  // FBotToggle and FSummary, which BuildOptions and BuildMain create.
  RefreshChoices();
}

QWidget* TfrmOnline::BuildMain() {
  auto* page = new QWidget;
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(Header(page, QStringLiteral("‹ Menu"), QStringLiteral("🌐 Online"), [this] {
    if (OnBack) OnBack();
  }));
  auto* content = new QWidget;
  auto* c = new QVBoxLayout(content);
  c->setContentsMargins(12, 4, 12, 12);
  c->setSpacing(10);

  auto* account = new TCardPanel(content);
  {
    auto* row = new QHBoxLayout(account);
    row->setContentsMargins(14, 10, 14, 10);
    FAccount = WrapLabel(account, 14, false, 0xFFE2E8F0, false);
    FAccount->setObjectName(QStringLiteral("lblOnlineAccount"));
    auto* b = Button(QStringLiteral("Účet"), account);
    b->setObjectName(QStringLiteral("btnOnlineAccount"));
    b->setFixedWidth(96);
    connect(b, &QAbstractButton::clicked, this, [this] {
      if (OnAccount) OnAccount();
    });
    row->addWidget(FAccount, 1);
    row->addWidget(b);
  }
  c->addWidget(account);

  FInvites = Button(QStringLiteral("✉ Pozvánky (0)"), content);
  FInvites->SetColors(0xFF3B2F0B, 0xFFFFD166, 0xFFFFD166);
  // Stays hidden until SetInvites reports a count above zero.
  FInvites->hide();
  connect(FInvites, &QAbstractButton::clicked, this, [this] {
    if (OnList) OnList(olInvites);
  });
  c->addWidget(FInvites);

  // A big tile: a caption and a sub-text under it, the whole card pressable.
  auto tile = [&](const QString& ACaption, const QString& ASub, QLabel** ASubLabel,
                  std::function<void()> AOnPress, const char* AName) {
    // Built with an empty caption; the two labels in its own layout supply the text, so the whole
    // card acts as one button.
    auto* b = new TFlatButton(QString(), content);
    b->setObjectName(QString::fromLatin1(AName));
    b->SetColors(0xFF13233A, 0xFF38BDF8, 0xFFFFFFFF);
    b->setMinimumHeight(70);
    auto* v = new QVBoxLayout(b);
    v->setContentsMargins(16, 8, 16, 8);
    auto* cap = WrapLabel(b, 18, true, 0xFFFFD166);
    cap->setText(ACaption);
    auto* sub = WrapLabel(b, 13, false, 0xFFCBD5E1);
    sub->setText(ASub);
    v->addWidget(cap);
    v->addWidget(sub);
    if (ASubLabel) *ASubLabel = sub;
    // The press handler is moved into the connection, so each tile owns its own copy of the
    // callback.
    connect(b, &QAbstractButton::clicked, this, [f = std::move(AOnPress)] { f(); });
    c->addWidget(b);
  };
  tile(
      QStringLiteral("⚡ Hrát"), QStringLiteral("Soupeř do pár sekund, jinak AI Bot"), &FQuickSub,
      [this] {
        if (OnQuick) OnQuick();
      },
      "btnOnlineQuick");
  tile(
      QStringLiteral("🤝 Hrát s přítelem"), QStringLiteral("Založíš hru a pošleš mu kód"),
      nullptr,
      [this] {
        if (OnCreate) OnCreate();
      },
      "btnOnlineFriendGame");

  auto* grid = new QHBoxLayout;
  grid->setSpacing(10);
  auto addList = [&](QHBoxLayout* ARow, const QString& ACaption, TOnlineListKind AKind,
                     const char* AName) {
    auto* b = Button(ACaption, content, 14);
    b->setObjectName(QString::fromLatin1(AName));
    connect(b, &QAbstractButton::clicked, this, [this, AKind] {
      if (OnList) OnList(AKind);
    });
    ARow->addWidget(b);
  };
  addList(grid, QStringLiteral("📜 Lobby — kdo čeká a kdo hraje"), olLobby, "btnOnlineLobby");
  c->addLayout(grid);
  auto* grid2 = new QHBoxLayout;
  grid2->setSpacing(10);
  addList(grid2, QStringLiteral("👥 Přátelé"), olFriends, "btnOnlineFriends");
  addList(grid2, QStringLiteral("🎮 Moje hry"), olGames, "btnOnlineGames");
  c->addLayout(grid2);
  QLabel* dummy = nullptr;
  // The sub label comes back through dummy and is kept as FLadder, so SetLadderPreview can later
  // replace the default preview text.
  tile(
      QStringLiteral("🏆 Žebříček"), Q(kLadderPreviewDefault), &dummy,
      [this] {
        if (OnList) OnList(olLadder);
      },
      "btnOnlineLadder");
  FLadder = dummy;

  // Shared replays: a code from a friend, or the account's own uploads.
  auto* replays = new TCardPanel(content);
  {
    auto* v = new QVBoxLayout(replays);
    v->setContentsMargins(14, 10, 14, 10);
    auto* head = WrapLabel(replays, 14, true, 0xFFFFD166, false);
    head->setText(QStringLiteral("⬇ Záznam bitvy podle kódu"));
    auto* row = new QHBoxLayout;
    FReplayCode = new QLineEdit(replays);
    FReplayCode->setObjectName(QStringLiteral("edOnlineReplayCode"));
    FReplayCode->setMaxLength(6);
    FReplayCode->setPlaceholderText(QStringLiteral("K7QX2M"));
    FReplayCode->setFont(SizedFont(15, true));
    FReplayCode->setStyleSheet(
        QStringLiteral("color: white; background: #0B1726; border: 1px solid #38BDF8; "
                       "border-radius: 6px; padding: 4px;"));
    // setText moves the cursor to the end, so the position is saved and restored to allow editing
    // in the middle. textEdited fires only on user edits, so this setText does not trigger the
    // handler again.
    connect(FReplayCode, &QLineEdit::textEdited, this, [this](const QString& t) {
      const int pos = FReplayCode->cursorPosition();
      FReplayCode->setText(t.toUpper());
      FReplayCode->setCursorPosition(pos);
    });
    auto* get = Button(QStringLiteral("Stáhnout"), replays, 14);
    get->setObjectName(QStringLiteral("btnOnlineReplayGet"));
    connect(get, &QAbstractButton::clicked, this, [this] {
      if (OnReplayCode) OnReplayCode();
    });
    auto* mine = Button(QStringLiteral("☁ Moje"), replays, 14);
    connect(mine, &QAbstractButton::clicked, this, [this] {
      if (OnList) OnList(olReplays);
    });
    row->addWidget(FReplayCode, 1);
    row->addWidget(get);
    row->addWidget(mine);
    v->addWidget(head);
    v->addLayout(row);
  }
  c->addWidget(replays);

  FSummary = WrapLabel(content, 13, false, 0xFF94A3B8, false);
  c->addWidget(FSummary);
  auto* more = Button(QStringLiteral("⚙ Další volby — veřejná hra, mise, kód, WiFi"), content, 14);
  more->setObjectName(QStringLiteral("btnOnlineOptions"));
  // Opening the options only switches the page; no hook is called.
  connect(more, &QAbstractButton::clicked, this, [this] { ShowOptions(); });
  c->addWidget(more);
  auto* hint = WrapLabel(content, 12, false, 0xFF94A3B8, false);
  hint->setText(
      QStringLiteral("Online je zdarma. Hrát = připojíš se k tomu, kdo čeká; když nikdo, čekáš ty "
                     "(jeho / tvoje nastavení)."));
  c->addWidget(hint);
  c->addStretch(1);
  outer->addWidget(Scroller(content, page), 1);
  return page;
}

QWidget* TfrmOnline::BuildOptions() {
  auto* page = new QWidget;
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(Header(page, QStringLiteral("‹ Zpět"), QStringLiteral("⚙ Další volby"),
                          [this] { ShowMain(); }));
  auto* content = new QWidget;
  auto* c = new QVBoxLayout(content);
  c->setContentsMargins(12, 4, 12, 12);
  c->setSpacing(8);
  auto head = [&](const QString& AText) {
    auto* l = WrapLabel(content, 14, true, 0xFFFFD166, false);
    l->setText(AText);
    c->addWidget(l);
  };

  head(QStringLiteral("Mise (když hru zakládáš ty)"));
  auto* mrow = new QHBoxLayout;
  auto* prev = Button(QStringLiteral("‹"), content);
  prev->setFixedWidth(48);
  auto* next = Button(QStringLiteral("›"), content);
  next->setFixedWidth(48);
  FMissionLabel = WrapLabel(content, 14, false, 0xFFFFFFFF, false);
  FMissionLabel->setAlignment(Qt::AlignCenter);
  connect(prev, &QAbstractButton::clicked, this,
          [this] { SetMissionId((FMission + BuiltInMissionCount - 1) % BuiltInMissionCount); });
  connect(next, &QAbstractButton::clicked, this,
          [this] { SetMissionId((FMission + 1) % BuiltInMissionCount); });
  mrow->addWidget(prev);
  mrow->addWidget(FMissionLabel, 1);
  mrow->addWidget(next);
  c->addLayout(mrow);

  head(QStringLiteral("Čas na tah (podle počtu lodí)"));
  auto* prow = new QHBoxLayout;
  const std::pair<const char*, int> paces[] = {
      {"⚡ Rychle", 30}, {"Normálně", 60}, {"🐢 Pohodově", 120}};
  // Button order here (30, 60, 120) must match the paces array in RefreshChoices, which marks
  // buttons by index.
  for (const auto& [text, pace] : paces) {
    auto* b = Button(QString::fromUtf8(text), content, 14);
    // The binding is copied into a plain local so the lambda can capture it; C++17 does not allow
    // capturing structured bindings directly.
    const int p = pace;
    connect(b, &QAbstractButton::clicked, this, [this, p] { SetPace(p); });
    FPaceButtons.push_back(b);
    prow->addWidget(b);
  }
  c->addLayout(prow);

  head(QStringLiteral("Hraješ za (když hru zakládáš ty)"));
  auto* srow = new QHBoxLayout;
  const std::pair<const char*, Byte> sides[] = {{"⚓ Královští", 1}, {"☠ Piráti", 2}};
  // Owners 1 and 2 are created in that order; RefreshChoices relies on it by comparing button
  // index + 1 with FHostOwner.
  for (const auto& [text, owner] : sides) {
    auto* b = Button(QString::fromUtf8(text), content, 14);
    const Byte o = owner;
    connect(b, &QAbstractButton::clicked, this, [this, o] { SetHostOwner(o); });
    FSideButtons.push_back(b);
    srow->addWidget(b);
  }
  c->addLayout(srow);

  head(QStringLiteral("Veřejná hra — čeká v Lobby, přidá se kdokoli (mise, čas a strana shora)"));
  FBotToggle = Button(QString(), content, 14);
  // Only flips the local flag and refreshes the toggle caption; the flag is read by whoever
  // handles the public game.
  connect(FBotToggle, &QAbstractButton::clicked, this, [this] {
    FBotOk = !FBotOk;
    RefreshChoices();
  });
  c->addWidget(FBotToggle);
  auto* pub = Button(QStringLiteral("🏴 Založit veřejnou hru"), content, 14);
  pub->setObjectName(QStringLiteral("btnOnlinePublic"));
  connect(pub, &QAbstractButton::clicked, this, [this] {
    if (OnPublic) OnPublic();
  });
  c->addWidget(pub);

  head(QStringLiteral("Máš kód od přítele?"));
  auto* crow = new QHBoxLayout;
  FCode = new QLineEdit(content);
  FCode->setObjectName(QStringLiteral("edOnlineCode"));
  FCode->setMaxLength(6);
  FCode->setPlaceholderText(QStringLiteral("KÓD"));
  FCode->setFont(SizedFont(16, true));
  FCode->setStyleSheet(
      QStringLiteral("color: white; background: #0B1726; border: 1px solid "
                     "#38BDF8; border-radius: 6px; padding: 4px;"));
  connect(FCode, &QLineEdit::textEdited, this, [this](const QString& t) {
    const int pos = FCode->cursorPosition();
    FCode->setText(t.toUpper());
    FCode->setCursorPosition(pos);
  });
  auto* paste = Button(QStringLiteral("Vložit"), content, 14);
  connect(paste, &QAbstractButton::clicked, this, [this] {
    if (OnPaste) OnPaste();
  });
  auto* join = Button(QStringLiteral("Připojit"), content, 14);
  join->setObjectName(QStringLiteral("btnOnlineJoin"));
  connect(join, &QAbstractButton::clicked, this, [this] {
    // Passes the code exactly as typed, already in upper case through the textEdited handler
    // below, with no length check; at most 6 characters.
    if (OnJoin) OnJoin(FCode->text());
  });
  crow->addWidget(FCode, 1);
  crow->addWidget(paste);
  crow->addWidget(join);
  c->addLayout(crow);

  auto* wifi = Button(QStringLiteral("📶 WiFi — hra bez internetu"), content, 14);
  connect(wifi, &QAbstractButton::clicked, this, [this] {
    if (OnWifi) OnWifi();
  });
  c->addWidget(wifi);
  auto* hint = WrapLabel(content, 12, false, 0xFF94A3B8, false);
  hint->setText(QStringLiteral(
      "Mise, čas a strana platí, když hru zakládáš ty (Hrát s přítelem, nebo když na Hrát "
      "čekáš). Kdo se připojí, hraje nastavení hostitele."));
  c->addWidget(hint);
  c->addStretch(1);
  outer->addWidget(Scroller(content, page), 1);
  return page;
}

QWidget* TfrmOnline::BuildList() {
  auto* page = new QWidget;
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(Header(
      page, QStringLiteral("‹ Zpět"), QString(), [this] { CloseList(); }, &FListTitle));
  FFriendRow = new QWidget(page);
  {
    auto* row = new QHBoxLayout(FFriendRow);
    row->setContentsMargins(12, 0, 12, 0);
    FFriendEdit = new QLineEdit(FFriendRow);
    FFriendEdit->setObjectName(QStringLiteral("edOnlineFriend"));
    FFriendEdit->setMaxLength(24);
    FFriendEdit->setPlaceholderText(QStringLiteral("Volací znak, např. Tarn#07"));
    FFriendEdit->setStyleSheet(
        QStringLiteral("color: white; background: #0B1726; border: 1px "
                       "solid #38BDF8; border-radius: 6px; padding: 4px;"));
    auto* add = Button(QStringLiteral("Přidat"), FFriendRow, 14);
    add->setObjectName(QStringLiteral("btnOnlineFriendAdd"));
    // Trimmed input that ends up empty is ignored, so no blank name reaches OnFriendAdd.
    connect(add, &QAbstractButton::clicked, this, [this] {
      const QString t = FFriendEdit->text().trimmed();
      if (!t.isEmpty() && OnFriendAdd) OnFriendAdd(t);
    });
    row->addWidget(FFriendEdit, 1);
    row->addWidget(add);
  }
  outer->addWidget(FFriendRow);
  FListInfo = WrapLabel(page, 13, false, 0xFFCBD5E1, false);
  FListInfo->setObjectName(QStringLiteral("lblOnlineListInfo"));
  FListInfo->setContentsMargins(14, 4, 14, 4);
  outer->addWidget(FListInfo);
  FRows = new QWidget;
  FRowsCol = new QVBoxLayout(FRows);
  FRowsCol->setContentsMargins(12, 4, 12, 12);
  FRowsCol->setSpacing(8);
  FListScroll = Scroller(FRows, page);
  outer->addWidget(FListScroll, 1);
  return page;
}

void TfrmOnline::BuildWaiting() {
  // Built hidden; ShowWaiting shows it and starts the timer.
  FCard = new TCardPanel(this, 0xFFFFD166);
  FCard->setObjectName(QStringLiteral("cardOnlineWaiting"));
  auto* v = new QVBoxLayout(FCard);
  v->setContentsMargins(18, 14, 18, 14);
  v->setSpacing(8);
  FCardTitle = WrapLabel(FCard, 18, true, 0xFFFFD166, false);
  FCardCode = WrapLabel(FCard, 34, true, 0xFFFFFFFF, false);
  FCardCode->setAlignment(Qt::AlignCenter);
  // The code can be selected with the mouse so it can be copied by hand as well as through the
  // share button.
  FCardCode->setTextInteractionFlags(Qt::TextSelectableByMouse);
  FCardText = WrapLabel(FCard, 13, false, 0xFFE2E8F0, false);
  auto* row = new QHBoxLayout;
  FCardShare = Button(QStringLiteral("📤 Sdílet kód"), FCard, 14);
  connect(FCardShare, &QAbstractButton::clicked, this, [this] {
    if (OnShare) OnShare();
  });
  auto* cancel = Button(QStringLiteral("Zrušit"), FCard, 14);
  cancel->setObjectName(QStringLiteral("btnOnlineCancel"));
  connect(cancel, &QAbstractButton::clicked, this, [this] {
    if (OnCancel) OnCancel();
  });
  row->addWidget(FCardShare);
  row->addWidget(cancel);
  v->addWidget(FCardTitle);
  v->addWidget(FCardCode);
  v->addWidget(FCardText);
  v->addLayout(row);
  FCard->hide();
}

void TfrmOnline::resizeEvent(QResizeEvent* AEvent) {
  QWidget::resizeEvent(AEvent);
  PlaceWaiting();
}

void TfrmOnline::PlaceWaiting() {
  if (!FCard) return;
  // Width is the window width minus 24, capped at 460 and never below 200. An 800 px window gives
  // 460. A 150 px window gives 126, raised to 200.
  const int w = std::max(std::min(width() - 24, 460), 200);
  FCard->setFixedWidth(w);
  // Wrapped texts: the height follows the width.
  QLayout* l = FCard->layout();
  // The labels wrap, so the needed height depends on the width just set. The size hint is used
  // only when the layout does not report height-for-width.
  FCard->setFixedHeight(l->hasHeightForWidth() ? l->heightForWidth(w) : l->sizeHint().height());
  // Centred horizontally and placed about a third of the way down, but never closer than 12 px to
  // the top.
  FCard->move((width() - FCard->width()) / 2, std::max(12, (height() - FCard->height()) / 3));
  // raise keeps the card above the stacked pages, which are siblings added earlier.
  FCard->raise();
}

void TfrmOnline::ShowMain() {
  // Clearing the list kind makes any list results still in flight fail the guard in FillList and
  // ListFailed.
  FListKind = olNone;
  FPages->setCurrentIndex(0);
}

void TfrmOnline::ShowOptions() {
  FListKind = olNone;
  FPages->setCurrentIndex(1);
}

bool TfrmOnline::OptionsOpen() const {
  return FPages->currentIndex() == 1;
}

bool TfrmOnline::ListOpen() const {
  return FPages->currentIndex() == 2;
}

void TfrmOnline::OpenList(TOnlineListKind AKind) {
  // Reopening the list that is already shown keeps its rows, armed delete and scroll while the new
  // data loads. Any other kind starts from an empty list scrolled to the top.
  const bool same = AKind == FListKind && ListOpen();
  FListKind = AKind;
  FListTitle->setText(Q(OnlineListTitle(AKind)));
  FFriendRow->setVisible(AKind == olFriends);
  if (!same) {
    // The fresh list carries the requested kind, so RebuildRows draws nothing until FillList
    // brings matching data.
    FList = TOnlineList{};
    FList.Kind = AKind;
    FArmed = -1;
    RebuildRows();
    FListScroll->verticalScrollBar()->setValue(0);
  }
  // The info line always shows a loading text until FillList or ListFailed replaces it.
  FListInfo->setText(QStringLiteral("Načítám…"));
  FPages->setCurrentIndex(2);
}

void TfrmOnline::FillList(const TOnlineList& AList) {
  if (AList.Kind != FListKind || !ListOpen()) return;  // the player moved on
  // The scroll position is saved before rebuilding, so a refresh of the same list does not jump
  // back to the top.
  const int scroll = FListScroll->verticalScrollBar()->value();
  FList = AList;
  // New data cancels any armed delete, since the row index may now point at a different entry.
  FArmed = -1;
  FListInfo->setText(Q(AList.InfoLine));
  RebuildRows();
  FListScroll->verticalScrollBar()->setValue(scroll);
}

void TfrmOnline::ListFailed(TOnlineListKind AKind, const std::string& AText) {
  // Failures for a list the player has left are ignored, just like late successes; the current
  // rows stay as they are.
  if (AKind != FListKind || !ListOpen()) return;
  FListInfo->setText(Q(AText));
}

void TfrmOnline::CloseList() {
  ShowMain();
}

void TfrmOnline::RebuildRows() {
  // Empties the column, including the trailing stretch added last time. deleteLater is used
  // because this runs from a row button's own click (through PressRow), and that button must not
  // be destroyed while its signal is still being delivered.
  while (QLayoutItem* it = FRowsCol->takeAt(0)) {
    if (QWidget* w = it->widget()) w->deleteLater();
    delete it;
  }
  for (size_t i = 0; i < FList.Rows.size(); ++i) {
    const TOnlineListItem& r = FList.Rows[i];
    auto* card = new TCardPanel(FRows);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 8, 12, 8);
    auto* texts = new QVBoxLayout;
    auto* title = WrapLabel(card, 14, true, 0xFFFFFFFF, false);
    title->setText(Q(r.Title));
    auto* info = WrapLabel(card, 12, false, 0xFFCBD5E1, false);
    info->setText(Q(r.Info));
    texts->addWidget(title);
    texts->addWidget(info);
    row->addLayout(texts, 1);
    // The row index and button number (1 or 2) are captured per button. PressRow resolves them
    // against FList, so they stay valid only until the next rebuild.
    const int index = static_cast<int>(i);
    for (int n = 1; n <= 2; ++n) {
      const std::string& cap = n == 1 ? r.Btn1 : r.Btn2;
      // An empty caption means the row has no such button, and no slot is left for it.
      if (cap.empty()) continue;
      auto* b = Button(Q(cap), card, 13);
      // The armed delete button is drawn in the selected style, so the player can see that the
      // next press confirms.
      if (n == 2 && cap == "🗑" && index == FArmed) MarkChoice(b, true);
      connect(b, &QAbstractButton::clicked, this, [this, index, n] { PressRow(index, n); });
      row->addWidget(b);
    }
    FRowsCol->addWidget(card);
  }
  FRowsCol->addStretch(1);
}

void TfrmOnline::PressRow(int AIndex, int AButton) {
  // Out-of-range indices and missing buttons are ignored, so a stale press after the list changed
  // does nothing.
  if (AIndex < 0 || AIndex >= static_cast<int>(FList.Rows.size())) return;
  const TOnlineListItem& r = FList.Rows[static_cast<size_t>(AIndex)];
  const std::string& cap = AButton == 1 ? r.Btn1 : r.Btn2;
  if (cap.empty()) return;
  // Deleting takes two presses on the same row.
  if (cap == "🗑" && FArmed != AIndex) {
    FArmed = AIndex;
    RebuildRows();
    return;
  }
  // Every reported press disarms, so a later delete again needs two presses.
  FArmed = -1;
  if (OnListAction) OnListAction(AIndex, AButton);
}

void TfrmOnline::SetAccountText(const QString& AText) {
  FAccount->setText(AText);
}

void TfrmOnline::SetInvites(int ACount) {
  FInvites->setText(QStringLiteral("✉ Pozvánky (%1)").arg(ACount));
  // A zero or negative count hides the invites button instead of showing it with an empty count.
  FInvites->setVisible(ACount > 0);
}

void TfrmOnline::SetLadderPreview(const QString& AText) {
  FLadder->setText(AText);
}

void TfrmOnline::SetBotInfo(const TOnlineBotInfo& ABot) {
  // Keeps the bot info and rewrites the quick-play tile's sub-text from it.
  FBot = ABot;
  FQuickSub->setText(Q(QuickSubText(ABot)));
}

// Read-back of the texts shown on screen, for callers that need the current label or entry
// contents.
QString TfrmOnline::QuickSubLabel() const {
  return FQuickSub->text();
}

void TfrmOnline::SetMissionId(int AId) {
  // Out-of-range ids are clamped to the first or last built-in mission rather than wrapped.
  FMission = std::clamp(AId, 0, BuiltInMissionCount - 1);
  RefreshChoices();
}

void TfrmOnline::SetPace(int APace) {
  // Snaps any value to one of the three offered paces: 30 or less gives 30, 120 or more gives 120,
  // and anything between gives 60, so 45 and 100 both give 60.
  FPace = APace <= 30 ? 30 : (APace >= 120 ? 120 : 60);
  RefreshChoices();
}

void TfrmOnline::SetHostOwner(Byte AOwner) {
  // Any value other than 2 is taken as 1, so the host side is always one of the two buttons.
  FHostOwner = AOwner == 2 ? 2 : 1;
  RefreshChoices();
}

void TfrmOnline::RefreshChoices() {
  // Missions are shown numbered from 1 while FMission counts from 0.
  FMissionLabel->setText(Q(Fmt("Mise %d: %s", FMission + 1, MissionName(GetMission(FMission)))));
  const int paces[] = {30, 60, 120};
  for (size_t i = 0; i < FPaceButtons.size(); ++i) MarkChoice(FPaceButtons[i], paces[i] == FPace);
  for (size_t i = 0; i < FSideButtons.size(); ++i)
    MarkChoice(FSideButtons[i], static_cast<Byte>(i + 1) == FHostOwner);
  FBotToggle->setText(FBotOk ? QStringLiteral("🤖 Může přijít AI Bot: ANO")
                             : QStringLiteral("🤖 Může přijít AI Bot: NE (jen lidé)"));
  // The summary on the main page is rebuilt on every choice change, so it always matches the
  // options page.
  FSummary->setText(Q(OnlineSummary(FMission, FPace, FHostOwner)));
}

QString TfrmOnline::SummaryText() const {
  return FSummary->text();
}

QString TfrmOnline::JoinCodeText() const {
  return FCode->text();
}

void TfrmOnline::SetJoinCodeText(const QString& AText) {
  FCode->setText(AText);
}

QString TfrmOnline::ReplayCodeText() const {
  return FReplayCode->text();
}

void TfrmOnline::ShowWaiting(const TWaitingCard& ACard) {
  // The card counts as fresh only if it was hidden. Repeated calls while it is shown update the
  // texts but keep the elapsed time and the extra line.
  const bool fresh = !FCard->isVisible();
  FCardTitle->setText(Q(ACard.Title));
  FCardCode->setText(Q(ACard.Code));
  FCardCode->setVisible(!ACard.Code.empty());
  FCardShare->setVisible(ACard.Share);
  FCardBase = ACard.Text;
  if (fresh) {
    // A fresh card drops any extra text, including text set through SetWaitingExtra while the card
    // was hidden.
    FCardExtra.clear();
    FCardSince.start();
  }
  FCard->show();
  // Renders the text right away instead of waiting up to 500 ms for the first timer tick;
  // PlaceWaiting then fits the card to the new texts.
  TickWaiting();
  PlaceWaiting();
  if (!FCardTimer.isActive()) FCardTimer.start();
}

void TfrmOnline::HideWaiting() {
  // Stopping the timer ends the ticks, and the next ShowWaiting counts as fresh.
  FCardTimer.stop();
  FCard->hide();
}

bool TfrmOnline::WaitingShown() const {
  return FCard->isVisible();
}

void TfrmOnline::SetWaitingExtra(const std::string& AText) {
  // The extra text is stored in any case but only redrawn while the card is visible.
  FCardExtra = AText;
  if (FCard->isVisible()) TickWaiting();
}

QString TfrmOnline::WaitingText() const {
  return FCardText->text();
}

QString TfrmOnline::WaitingTitle() const {
  return FCardTitle->text();
}

void TfrmOnline::TickWaiting() {
  // Combines the base text, the elapsed milliseconds and the extra line; elapsed is 0 if the clock
  // was never started. Placement follows because the new text may wrap to a different height.
  FCardText->setText(
      Q(WaitingCardText(FCardBase, FCardSince.isValid() ? FCardSince.elapsed() : 0, FCardExtra)));
  PlaceWaiting();
}

}  // namespace kel

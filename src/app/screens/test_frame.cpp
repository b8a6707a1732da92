/*
 * Builds a tab that switches sparring bots on and off in the online lobby, with a grid of bot
 * buttons, a wait-time choice, a result line and a log. The TKelSparring pool is created on the
 * first bot click from the URL, the account file and the chosen wait. From then on a one-second
 * timer ticks it. The pool reports log lines through AddLog and state changes through Redraw,
 * which repaints every button from the pool's status.
 */
#include "app/screens/test_frame.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ai/profiles.h"
#include "app/shell/qt_ui_queue.h"
#include "app/shell/widgets.h"
#include "net/online_client.h"
#include "rules/format.h"

namespace kel {

namespace {

QString Q(const std::string& AText) {
  return QString::fromStdString(AText);
}

// Wait choices in seconds. Values under 60 are listed as seconds and the rest as minutes, so 120
// shows as "2 min".
constexpr int kWaits[] = {10, 20, 30, 120};

}  // namespace

TfrmTest::TfrmTest(QWidget* AParent) : QWidget(AParent), FUrl(OnlineUrlFromEnv()) {
  setObjectName(QStringLiteral("TabTest"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Col(0xFF0B1626));
  setPalette(pal);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(12, 12, 12, 12);
  root->setSpacing(8);

  QLabel* title = WrapLabel(this, 15, true, 0xFFFFFFFF);
  title->setText(
      QStringLiteral("🤖 Sparingoví boti — počítačoví soupeři v online Lobby"));
  root->addWidget(title);

  auto* grid = new QGridLayout();
  grid->setSpacing(6);
  // Bots are numbered from 1 and stored at that index. They fill rows of three, so bot 4 lands in
  // row 1, column 0.
  for (int n = 1; n <= kSparBots; ++n) {
    auto* b = new QPushButton(this);
    b->setObjectName(QStringLiteral("recSpar%1").arg(n));
    b->setMinimumHeight(64);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* l = WrapLabel(b, 11, false, 0xFFFFFFFF);
    l->setObjectName(QStringLiteral("lblSpar%1").arg(n));
    l->setAlignment(Qt::AlignCenter);
    l->setText(QStringLiteral("🤖 %1").arg(n));
    auto* inner = new QVBoxLayout(b);
    inner->setContentsMargins(4, 4, 4, 4);
    inner->addWidget(l);
    connect(b, &QPushButton::clicked, this, [this, n] { SparClick(n); });
    FButtons[static_cast<size_t>(n)] = b;
    FLabels[static_cast<size_t>(n)] = l;
    grid->addWidget(b, (n - 1) / 3, (n - 1) % 3);
  }
  root->addLayout(grid);

  auto* waitRow = new QHBoxLayout();
  QLabel* waitLabel = WrapLabel(this, 11, false, 0xFFCBD5E1);
  waitLabel->setText(QStringLiteral("🤖 AI Bot — lidé mají přednost"));
  FWait = new QComboBox(this);
  FWait->setObjectName(QStringLiteral("cbSparWait"));
  for (int s : kWaits)
    FWait->addItem(s < 60 ? QStringLiteral("%1 s").arg(s) : QStringLiteral("%1 min").arg(s / 60));
  // Index 1 is 20 s, the same value BotWaitS falls back to.
  FWait->setCurrentIndex(1);
  waitRow->addWidget(waitLabel, 1);
  waitRow->addWidget(FWait);
  root->addLayout(waitRow);

  FResult = WrapLabel(this, 11, true, 0xFF86EFAC);
  FResult->setObjectName(QStringLiteral("lblTestResult"));
  root->addWidget(FResult);

  FLog = new QPlainTextEdit(this);
  FLog->setObjectName(QStringLiteral("memoTest"));
  FLog->setReadOnly(true);
  FLog->setMaximumBlockCount(2000);
  root->addWidget(FLog, 1);

  FTick.setInterval(1000);
  connect(&FTick, &QTimer::timeout, this, [this] {
    if (FPool) FPool->Tick();
  });
  Redraw();
}

TfrmTest::~TfrmTest() {
  // The timer stops first so that no tick reaches the pool while it is being destroyed.
  FTick.stop();
  // Leaves every running game and waits a bounded time for the bots' workers.
  FPool.reset();
}

int TfrmTest::BotWaitS() const {
  const int i = FWait->currentIndex();
  // An index of -1, as an empty combo returns, falls back to 20 seconds.
  return i >= 0 && i < static_cast<int>(std::size(kWaits)) ? kWaits[i] : 20;
}

void TfrmTest::SparClick(int AIdx) {
  if (AIdx < 1 || AIdx > kSparBots) return;
  // The pool exists only after the first click. Later clicks pass the current wait through
  // SetWaitS instead.
  if (!FPool) {
    TSparEnv env;
    env.Queue = &AppUiQueue();
    env.BaseUrl = FUrl;
    env.AccountFile = FAccounts;
    env.WaitS = BotWaitS();
    FPool = std::make_unique<TKelSparring>(
        env, [this](const std::string& ALine) { AddLog(ALine); }, [this] { Redraw(); });
    FTick.start();
  }
  FPool->SetWaitS(BotWaitS());
  // Each click flips that bot's enabled state.
  FPool->SetEnabled(AIdx, !FPool->Enabled(AIdx));
  Redraw();
}

void TfrmTest::Redraw() {
  for (int n = 1; n <= kSparBots; ++n) {
    // Before any pool exists, each tile shows its level's short name and an off marker.
    const bool active = FPool && FPool->Active(n);
    FLabels[static_cast<size_t>(n)]->setText(
        FPool ? Q(FPool->StatusText(n))
              : Q(Fmt("🤖 %d %s\n⚪ vypnuto", n, LevelShortName(GetLevelProfile(n), 1))));
    FButtons[static_cast<size_t>(n)]->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; border: none; border-radius: 8px; }")
            .arg(active ? QStringLiteral("#166534") : QStringLiteral("#1E3A5F")));
  }
  // The summary shows only while some bot is active. Otherwise the line is cleared.
  FResult->setText(FPool && FPool->AnyActive() ? Q(FPool->Summary()) : QString());
}

void TfrmTest::AddLog(const std::string& ALine) {
  FLog->appendPlainText(Q("🤖 " + ALine));
}

QString TfrmTest::LogText() const {
  return FLog->toPlainText();
}

}  // namespace kel

/*
 * Builds the main menu page: a title, a continue button, a grid of buttons for the built-in
 * missions, two to a row, and a log button. Presses are not handled here. Each is passed on to the
 * OnMenuTile or OnQuickBattle callback that the window sets, and a callback left empty makes the
 * press do nothing.
 */
#include "app/menu_frame.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/widgets.h"
#include "rules/missions.h"

namespace kel {

TfrmMenu::TfrmMenu(QWidget* AParent) : QWidget(AParent) {
  auto* title = new QLabel(QStringLiteral("⚓ Keelwright"), this);
  title->setFont(SizedFont(30, true));
  title->setStyleSheet(QStringLiteral("color: #FFD166;"));
  title->setAlignment(Qt::AlignCenter);
  auto* sub = new QLabel(QStringLiteral("Královská flotila proti pirátům"), this);
  sub->setFont(SizedFont(15, false));
  sub->setStyleSheet(QStringLiteral("color: #CBD5E1;"));
  sub->setAlignment(Qt::AlignCenter);

  // Sends tile 10. The window turns this button on or off through SetContinueEnabled, and
  // ContinueEnabled reads that state back.
  FContinue = new TFlatButton(QStringLiteral("⚓ Pokračovat v bitvě"), this);
  FContinue->SetColors(0xFF1A2A40, 0xFFFFD166, 0xFFFFD166);
  FContinue->SetBorderWidth(2);
  FContinue->SetFontSize(17, true);
  FContinue->setMinimumHeight(52);
  connect(FContinue, &QAbstractButton::clicked, this, [this] {
    if (OnMenuTile) OnMenuTile(10);
  });

  auto* grid = new QGridLayout;
  grid->setSpacing(8);
  for (int i = 0; i < BuiltInMissionCount; ++i) {
    const TMissionDef m = GetMission(i);
    auto* b = new TFlatButton(
        QStringLiteral("Mise %1\n%2").arg(i + 1).arg(QString::fromStdString(m.NameCZ)), this);
    b->SetFontSize(13, true);
    b->setMinimumHeight(64);
    connect(b, &QAbstractButton::clicked, this, [this, i] {
      if (OnQuickBattle) OnQuickBattle(i);
    });
    // Two columns, filled row by row: mission index 3 goes to row 1, column 1, and index 4 to row
    // 2, column 0.
    grid->addWidget(b, i / 2, i % 2);
  }

  auto* log = new TFlatButton(QStringLiteral("📜 Deník"), this);
  log->SetFontSize(15, true);
  log->setMinimumHeight(46);
  connect(log, &QAbstractButton::clicked, this, [this] {
    if (OnMenuTile) OnMenuTile(13);
  });

  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(16, 24, 16, 16);
  col->setSpacing(12);
  col->addWidget(title);
  col->addWidget(sub);
  col->addSpacing(8);
  col->addWidget(FContinue);
  col->addLayout(grid);
  col->addStretch(1);
  col->addWidget(log);
}

void TfrmMenu::SetContinueEnabled(bool AEnabled) {
  FContinue->setEnabled(AEnabled);
}

bool TfrmMenu::ContinueEnabled() const {
  return FContinue->isEnabled();
}

// The whole page is filled with one dark colour on each paint, behind the labels and buttons.
void TfrmMenu::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Col(0xFF0B1320));
}

}  // namespace kel

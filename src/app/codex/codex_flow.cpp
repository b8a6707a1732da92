// The window's side of the codex: made on first use, opened from menu tile 12 or from the
// ship card's ⓘ, and its way back to the menu or to the battle it was opened from.
#include <QStackedWidget>

#include "app/board/board_view.h"
#include "app/codex/codex_frame.h"
#include "app/shell/main_window.h"
#include "rules/lang.h"

namespace kel {

namespace {

QString L(std::string_view AKey) {
  return QString::fromStdString(LangText(AKey));
}

}  // namespace

void TFormMain::ShowCodex(bool AFromBattle) {
  if (AFromBattle && (FBattle.FAnimating || FComputerTurn)) {
    // A shot in flight or the computer's turn: the battle must be watched to its end.
    SetStatus(QStringLiteral("Kodex počká, až dohraje tah."));
    return;
  }
  if (!FCodex) {
    FCodex = new TfrmCodex(FStack);
    FCodex->Init(FGfx.get(), L("codex.title"), L("common.menu"),
                 {L("codex.tab.ships"), L("codex.tab.terrain"), L("codex.tab.rules"),
                  L("codex.tab.objects")},
                 BuildCodexItems());
    FCodex->OnBack = [this] { CodexClosed(); };
    FStack->addWidget(FCodex);
  }
  FCodexFromBattle = AFromBattle;
  if (AFromBattle) {
    FCodex->SetBackText(L("settings.back.battle"));
  } else {
    SetUIMode(0);
    FMenuBar->hide();
    FCodex->SetBackText(L("common.menu"));
  }
  FCodex->ShowList();
  FStack->setCurrentWidget(FCodex);
  SetStatus(L("codex.title"));
}

void TFormMain::ShowShipCodex(int AUnitIndex) {
  const auto& units = FBattle.FState.Units;
  if (AUnitIndex < 0 || AUnitIndex >= static_cast<int>(units.size())) return;
  ShowCodex(true);
  if (FStack->currentWidget() != FCodex) return;
  const TUnit& u = units[static_cast<size_t>(AUnitIndex)];
  FCodex->ShowDetail(CodexShipItem(FCodex->Items(), u.TypeId), L("settings.back.battle"),
                     QString::fromStdString(CodexUnitText(u)));
}

void TFormMain::CodexClosed() {
  if (FCodexFromBattle) {
    FCodexFromBattle = false;
    FStack->setCurrentWidget(FGamePage);
    UpdateHud();
    if (FBoard) FBoard->update();
    return;
  }
  ShowMenu();
}

bool TFormMain::CodexBack() {
  if (!FCodex || FStack->currentWidget() != FCodex) return false;
  FCodex->GoBack();
  return true;
}

}  // namespace kel

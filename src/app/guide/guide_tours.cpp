// Which of the guide's tours starts when: the welcome at the menu, the questions that chain
// it into the settings tour and the training, and the gate before the first real battle.
#include <QPixmap>

#include "app/board/gfx_helper.h"
#include "app/guide/guide_lesson.h"
#include "app/guide/guide_overlay.h"
#include "app/shell/main_window.h"

namespace kel {

void TFormMain::CreateGuide() {
  FGuide = new TGuideOverlay(this);
  // The parrot's portrait, cropped to the face by the overlay.
  FGuide->SetMedalBitmap(QPixmap::fromImage(FGfx->LoadBmpRes(QStringLiteral("FACE_PIRATE_05"))));
  FGuide->OnResolveAnchor = [this](const std::string& AKey, QRectF& ARect) {
    return GuideAnchorRect(AKey, ARect);
  };
  FGuide->OnFocus = [this](const std::string& AKey) { GuideFocus(AKey); };
  FGuide->OnFinished = [this](bool ACompleted) { GuideFinished(ACompleted); };
}

bool TFormMain::MenuAnchorRect(const std::string&, QRectF&) {
  return false;
}

void TFormMain::WelcomeCheck() {}
void TFormMain::StartWelcome() {}
void TFormMain::GuideFinished(bool) {}
void TFormMain::AskSettingsTour() {}
void TFormMain::OpenWelcomeSettings() {}
void TFormMain::AskTraining() {}
bool TFormMain::TrainingGate(TProc) {
  return false;
}

}  // namespace kel

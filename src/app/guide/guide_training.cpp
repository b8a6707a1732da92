// The two training battles and the battle lesson's hold on the board.
#include "app/guide/guide_lesson.h"
#include "app/guide/guide_overlay.h"
#include "app/shell/main_window.h"

namespace kel {

void TFormMain::PickTraining() {}
void TFormMain::StartTraining() {}
void TFormMain::StartShipTraining() {}
void TFormMain::TrainingReinforceTurn() {}

bool TFormMain::BattleLesson() const {
  return FGuide && FGuide->Active() && FGuide->SetKey() == "battle";
}

bool TFormMain::LessonAllowsHexNow(const THexCoord& AHex) const {
  const bool lesson = BattleLesson();
  return kel::LessonAllowsHex(lesson, lesson && FGuide->Pending(),
                              lesson ? FGuide->StepAllow() : "", FBattle.FState, FBattle.FSelected,
                              FBattle.FPlannedPath, AHex);
}

void TFormMain::GuideNotify(const std::string& AEvent) {
  if (FGuide && FGuide->Active()) FGuide->Notify(AEvent);
}

}  // namespace kel

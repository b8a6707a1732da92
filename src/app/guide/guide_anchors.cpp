// The window's side of the guide's anchors: keys as rectangles over the screens, and the
// camera moved so that a step's target is in view above the guide's panel.
#include <QRectF>

#include "app/guide/guide_keys.h"
#include "app/guide/guide_overlay.h"
#include "app/shell/main_window.h"

namespace kel {

bool TFormMain::GuideAnchorRect(const std::string&, QRectF&) {
  return false;
}

std::vector<THexCoord> TFormMain::GuideHexes(std::string_view AList) const {
  return kel::GuideHexes(FBattle.FState, FBattle.FSelected, FBattle.FPlannedPath, AList);
}

void TFormMain::GuideFocus(const std::string&) {}
void TFormMain::FitHexes(const std::vector<THexCoord>&) {}
void TFormMain::PanToHex(const THexCoord&, double) {}

}  // namespace kel

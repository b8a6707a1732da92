#include "app/guide/guide_overlay.h"

namespace kel {

// Placeholder until the overlay is drawn: keeps the tour's state so the window can be built.
struct TGuideOverlay::TParts {};

TGuideOverlay::TGuideOverlay(QWidget* AParent) : QWidget(AParent), FParts(new TParts) {
  hide();
}
TGuideOverlay::~TGuideOverlay() = default;
void TGuideOverlay::Place(const QRect& AArea) {
  setGeometry(AArea);
}
void TGuideOverlay::Start(const std::string&, std::vector<TGuideStep>, double) {}
void TGuideOverlay::Stop(bool ACompleted) {
  if (!FActive) return;
  FActive = false;
  hide();
  if (OnFinished) OnFinished(ACompleted);
}
void TGuideOverlay::Notify(const std::string&) {}
void TGuideOverlay::SetMedalBitmap(const QPixmap&) {}
double TGuideOverlay::BottomPanelTop() {
  return height() - FInset - (FPanelH > 0 ? FPanelH : 200);
}
std::string TGuideOverlay::StepKey() const {
  return {};
}
std::string TGuideOverlay::StepAllow() const {
  return {};
}
std::string TGuideOverlay::StepFrame() const {
  return {};
}
void TGuideOverlay::ShowCheck(bool, bool AChecked) {
  FChecked = AChecked;
}
void TGuideOverlay::SetQuiet(bool AQuiet) {
  FQuiet = AQuiet;
}
void TGuideOverlay::NextClick() {}
void TGuideOverlay::SkipClick() {}
void TGuideOverlay::CloseClick() {}
void TGuideOverlay::CheckClick() {}
void TGuideOverlay::DimClick() {}
QString TGuideOverlay::TitleText() const {
  return {};
}
QString TGuideOverlay::BodyText() const {
  return {};
}
QRectF TGuideOverlay::PanelRect() const {
  return {};
}

}  // namespace kel

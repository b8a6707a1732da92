// The menu screens for --screenshots: the setup in its three modes, the full-window map
// preview, about and the news list.
#include <functional>

#include "app/screens/about_frame.h"
#include "app/screens/setup_frame.h"
#include "app/shell/main_window.h"

namespace kel {

void RenderMenuScreens(TFormMain& w, const std::function<void(const char*)>& ASave) {
  w.ShowMapsSetup();
  w.Setup()->SelectPick(3);
  ASave("setup_maps");
  w.Setup()->PreviewClick();
  ASave("setup_preview");
  w.Setup()->CloseOverlay();
  w.ShowHotseatSetup();
  ASave("setup_hotseat");
  w.ShowLanSetup();
  ASave("setup_wifi");
  w.ShowAboutScreen();
  ASave("about");
  w.ShowNews();
  ASave("news");
  w.ShowMenu();
}

}  // namespace kel

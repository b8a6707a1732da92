// The window's side of the replay viewer: made on first use, opened with a replay or a
// file, and from the result screen for the battle just finished.
#include "app/replay/replay_viewer.h"
#include "app/shell/main_window.h"

namespace kel {

TReplayViewer* TFormMain::Viewer() {
  if (!FViewer) FViewer = std::make_unique<TReplayViewer>(*this);
  return FViewer.get();
}

bool TFormMain::ReplayWatching() const {
  return FViewer && FViewer->Active();
}

bool TFormMain::OpenReplay(const TReplay& AReplay) {
  return Viewer()->Open(AReplay, false);
}

bool TFormMain::OpenReplayFile(const std::string& APath) {
  return Viewer()->OpenFile(APath, false);
}

void TFormMain::ResultReplay() {
  // A networked battle that ended is left for good before the film starts.
  if (FBattle.FNetGame && FBattle.FGameOver) EndNetGame();
  OpenReplayFile(FLastReplay);
}

}  // namespace kel

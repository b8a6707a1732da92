// Watching a recorded battle: each half-turn starts from its recorded state in the battle
// session and each recorded action lands through the session, only when the rules allow it
// and the battle still matches the record. A screen drives it tick by tick and shows each
// action before it lands; tests drive it the same way without a screen.
#pragma once

#include <string>

#include "battle/battle_session.h"
#include "records/replay.h"

namespace kel {

enum TWatchStepKind {
  wsNone,    // nothing to do now (paused, busy, ended, or actions of sunk ships passed)
  wsFrame,   // a half-turn started: the board shows its recorded state
  wsAction,  // show Action, then call ActionShown
  wsEnd,     // the end card
};

struct TWatchStep {
  TWatchStepKind Kind = wsNone;
  TGameAction Action;
  std::string Caption;
};

class TReplayWatch {
 public:
  explicit TReplayWatch(TBattleSession& ASession) : FSession(ASession) {}

  // Starts at the first half-turn; false, changing nothing, when the replay has none.
  bool Start(const TReplay& AReplay);
  void Stop();
  // Back to the first half-turn (the end card's "↺").
  void Restart();
  // One step of playback.
  TWatchStep Tick();
  // The action of the last wsAction was shown: it lands now.
  void ActionShown();
  // The rest of the half-turn is not played; the next one starts from its own state.
  void Skip();
  void SetPaused(bool APaused);

  bool Active() const { return FActive; }
  bool Paused() const { return FPaused; }
  bool Busy() const { return FBusy; }
  bool Ended() const { return FEnded; }
  int Frame() const { return FFrame; }
  int Act() const { return FAct; }
  const TReplay& Replay() const { return FReplay; }
  // Where and why playback stopped before the end; empty when it ran through.
  const std::string& Halt() const { return FHalt; }
  // Whether the battle ended in the state the record names (true without a final hash).
  bool FinalMatches() const { return FFinalMatches; }

  // "Tah 3 — na tahu Jana (Královští)"
  std::string FrameCaption() const;
  // "Tah 3 · Jana: Fregata pluje", on the battle as it stands before the action.
  std::string ActionText(const TGameAction& AAction) const;
  // "🏁 title — desc" (or the stop), and the end card's text under its title.
  std::string EndCaption() const;
  std::string EndCardText() const;

 private:
  void StartFrame();
  TWatchStep End();

  TBattleSession& FSession;
  TReplay FReplay;
  bool FActive = false;
  bool FPaused = false;
  bool FSkip = false;
  bool FBusy = false;
  bool FEnded = false;
  bool FFinalMatches = true;
  int FFrame = 0;
  int FAct = 0;
  TGameAction FPending;
  std::string FHalt;
};

// The bar's labels: pause "↺" / "▶" / "⏸", speed "∞" / "½×" / "1×" / "2×".
std::string WatchPauseLabel(bool AEnded, bool APaused);
std::string WatchSpeedLabel(int ASpeed);
// The speed button's next speed: 0 → 1 → 2 → 3 → 0.
int WatchNextSpeed(int ASpeed);

}  // namespace kel

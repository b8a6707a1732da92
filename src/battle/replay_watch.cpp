/*
 * Plays a recorded battle back through the battle session, one step per Tick. Start copies the
 * replay and Restart rewinds to the first half-turn, whose recorded state StartFrame loads into
 * the session. Tick either moves to the next half-turn, when skipping or when its actions are used
 * up, or hands out one action and sets FBusy. Further ticks return nothing until ActionShown plays
 * that action. A state hash that differs or a rule refusal writes FHalt and ends playback. End
 * checks the final hash only when nothing halted.
 */
#include "battle/replay_watch.h"

#include "records/state_hash.h"
#include "rules/catalog.h"
#include "rules/format.h"

namespace kel {

namespace {

// Drops carriage returns and turns each line feed into " · ", so "a\r\nb" becomes "a · b".
std::string OneLine(const std::string& AText) {
  std::string out;
  for (size_t i = 0; i < AText.size(); ++i) {
    if (AText[i] == '\r') continue;
    if (AText[i] == '\n')
      out += " · ";
    else
      out += AText[i];
  }
  return out;
}

}  // namespace

bool TReplayWatch::Start(const TReplay& AReplay) {
  // An empty replay is refused before anything changes. Tick and StartFrame index Frames[FFrame]
  // and rely on at least one frame.
  if (AReplay.Frames.empty()) return false;
  FReplay = AReplay;
  FActive = true;
  Restart();
  return true;
}

void TReplayWatch::Stop() {
  FActive = false;
  FBusy = false;
  FPaused = false;
  FSkip = false;
}

// Does nothing when inactive. It clears the halt and resets FFinalMatches to true, so a new run is
// judged afresh.
void TReplayWatch::Restart() {
  if (!FActive) return;
  FPaused = false;
  FSkip = false;
  FBusy = false;
  FEnded = false;
  FFinalMatches = true;
  FHalt.clear();
  FFrame = 0;
  StartFrame();
}

void TReplayWatch::StartFrame() {
  FAct = 0;
  // The session takes the half-turn's recorded state, so whatever the previous half-turn left on
  // the board is replaced.
  FSession.Watch(FReplay.Frames[static_cast<size_t>(FFrame)].St);
}

void TReplayWatch::Skip() {
  if (FActive && !FEnded) FSkip = true;
}

void TReplayWatch::SetPaused(bool APaused) {
  FPaused = APaused;
}

TWatchStep TReplayWatch::End() {
  FEnded = true;
  // The final hash is compared only when nothing halted and the record has a hash, which is
  // nonzero. Otherwise FFinalMatches keeps its value from Restart.
  if (FHalt.empty() && FReplay.FinalHash != 0)
    FFinalMatches = StateHash(FSession.State()) == FReplay.FinalHash;
  return {wsEnd, {}, EndCaption()};
}

TWatchStep TReplayWatch::Tick() {
  if (!FActive || FPaused || FBusy || FEnded) return {};
  const TReplayFrame& frame = FReplay.Frames[static_cast<size_t>(FFrame)];
  // A skip or a fully played half-turn moves on. From the last frame this ends playback instead.
  if (FSkip || FAct >= static_cast<int>(frame.Acts.size())) {
    FSkip = false;
    if (FFrame + 1 >= static_cast<int>(FReplay.Frames.size())) return End();
    ++FFrame;
    StartFrame();
    return {wsFrame, {}, FrameCaption()};
  }
  // Actions of ships that are not there (or sunk) are passed over, as the battle did.
  const TSimState& st = FSession.State();
  // Passes over actions whose ship index is out of range or whose ship has sunk.
  while (FAct < static_cast<int>(frame.Acts.size())) {
    const TReplayAct& ra = frame.Acts[static_cast<size_t>(FAct)];
    const int u = ra.A.UnitIndex;
    if (u >= 0 && u < static_cast<int>(st.Units.size()) && st.Units[static_cast<size_t>(u)].Alive)
      break;
    ++FAct;
  }
  // When every remaining action was passed over, this tick shows nothing. The next tick then takes
  // the frame-advance branch above.
  if (FAct >= static_cast<int>(frame.Acts.size())) return {};
  const TReplayAct& ra = frame.Acts[static_cast<size_t>(FAct)];
  // Half-turn and action are numbered from 1 for the reader.
  const std::string where = Fmt("Záznam se zastavil v půltahu %d, akci %d: ", FFrame + 1, FAct + 1);
  // A record that no longer matches the battle, or an action the rules refuse, is shown
  // only up to that point.
  if (ra.Hash != 0 && StateHash(st) != ra.Hash) {
    FHalt = where + "bitva se od záznamu liší";
    return End();
  }
  const std::string refusal = FSession.WatchRefusal(ra.A);
  if (!refusal.empty()) {
    FHalt = where + refusal;
    return End();
  }
  // FAct moves on before the action lands. This is why ActionShown's message uses FAct itself as
  // the one-based number of the pending action.
  ++FAct;
  FBusy = true;
  FPending = ra.A;
  return {wsAction, ra.A, ActionText(ra.A)};
}

void TReplayWatch::ActionShown() {
  // Only a pending action from the last wsAction is played. Calls while not busy are ignored.
  if (!FActive || !FBusy) return;
  FBusy = false;
  const std::string refusal = FSession.PlayWatched(FPending);
  if (!refusal.empty()) {
    FHalt = Fmt("Záznam se zastavil v půltahu %d, akci %d: ", FFrame + 1, FAct) + refusal;
    End();
  }
}

std::string TReplayWatch::FrameCaption() const {
  const TSimState& st = FSession.State();
  const std::string who =
      st.ActivePlayer == 1 ? FReplay.Royal + " (Královští)" : FReplay.Pirate + " (Piráti)";
  return Fmt("Tah %d — na tahu %s", st.TurnNumber, who);
}

std::string TReplayWatch::ActionText(const TGameAction& AAction) const {
  const TSimState& st = FSession.State();
  const int u = AAction.UnitIndex;
  // An index outside the board gives an empty caption.
  if (u < 0 || u >= static_cast<int>(st.Units.size())) return {};
  const TUnit& ship = st.Units[static_cast<size_t>(u)];
  std::string what = UnitTypeName(GetUnitType(ship.TypeId));
  switch (AAction.Kind) {
    case akMove:
      what += " pluje";
      break;
    case akRotate:
      what += " mění kurz";
      break;
    case akAttack: {
      // The target is looked up on the target hex. When no living ship is there, the text says
      // only "pálí".
      const int t = UnitIndexAt(st, AAction.AttackTarget);
      if (t >= 0 && st.Units[static_cast<size_t>(t)].Alive)
        what += " pálí na " + UnitTypeName(GetUnitType(st.Units[static_cast<size_t>(t)].TypeId));
      else
        what += " pálí";
      break;
    }
    case akAbility:
      what += " odpaluje zápalné sudy 🔥";
      break;
    case akWait:
      what += " drží pozici";
      break;
    default:
      break;
  }
  return Fmt("Tah %d · %s: %s", st.TurnNumber, ship.Owner == 1 ? FReplay.Royal : FReplay.Pirate,
             what);
}

std::string TReplayWatch::EndCaption() const {
  if (!FHalt.empty()) return "⛔ " + FHalt;
  return "🏁 " + FReplay.Title + " — " + OneLine(FReplay.Desc);
}

std::string TReplayWatch::EndCardText() const {
  std::string text =
      FReplay.Desc + "\n" + Fmt("%s × %s · %s", FReplay.Royal, FReplay.Pirate, FReplay.MissionName);
  // A halt and a final state that differs are each appended as their own paragraph.
  if (!FHalt.empty()) text += "\n\n⛔ " + FHalt + ".";
  if (!FFinalMatches) text += "\n\nKonečný stav se od nahraného liší.";
  return text;
}

std::string WatchPauseLabel(bool AEnded, bool APaused) {
  if (AEnded) return "↺";
  return APaused ? "▶" : "⏸";
}

std::string WatchSpeedLabel(int ASpeed) {
  switch (ASpeed) {
    case 0:
      return "∞";
    case 1:
      return "½×";
    case 3:
      return "2×";
    default:
      return "1×";
  }
}

int WatchNextSpeed(int ASpeed) {
  // Cycles 0 → 1 → 2 → 3 → 0. Any value out of range, such as -1 or 7, restarts at 0.
  return ASpeed >= 0 && ASpeed < 3 ? ASpeed + 1 : 0;
}

}  // namespace kel

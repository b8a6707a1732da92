// What the online screens and the online battle say and count, as plain functions without
// Qt: the turn clock, the presence prompt, the opponent's absence, emote pacing, the rating
// line, the service's endings, the waiting card and the wait after a rate limit.
#pragma once

#include <cstdint>
#include <string>

namespace kel {

// Seconds per half-turn for a mission with these fleets and the chosen pace (30 quick,
// 60 normal, 120 relaxed).
int OnlineTurnSeconds(int ARoyalShips, int APirateShips, int APace);

// Seconds left on the service's clock: the deadline less the service's time (both in days)
// in whole seconds, less the seconds the local watch ran since; 3 more off during the own
// half-turn (an action must reach the service in time). Never below 0; -1 without a deadline.
int OnlineSecondsLeft(double ADeadline, double AServerNow, std::int64_t AWatchMs, bool AOwnTurn);
// The same reckoning without the own-turn margin: an action is refused at 3 or less.
bool OnlineTooLate(double ADeadline, double AServerNow, std::int64_t AWatchMs);

// The "Jsi tam?" prompt: once per half-turn, after min(turn seconds / 2, 30) seconds idle.
struct TPresencePrompt {
  bool Asked = false;
  // A new own half-turn.
  void Reset() { Asked = false; }
  // True once when the prompt is due now. While ABusy (another message or page is in front)
  // it waits and stays due, so it never queues up behind a question that may end the battle.
  bool Due(int ATurnSeconds, std::int64_t AIdleMs, int ASecondsLeft, bool AAutopilot,
           bool ABusy = false);
};

// The opponent's absence as the screen counts it: -1 (online) below 30 s.
int OppOfflineSeconds(int ALastSeenS);

// The online screen's version check: the text that sends a game older than the service's
// minimum AMin back to the menu, empty when AOwn may play. AForced: the service has refused
// this version already (then a text even without a minimum).
std::string OnlineVersionText(const std::string& AMin, const std::string& AOwn, bool AForced);

// At most one emote per 3 s.
class TEmoteThrottle {
 public:
  // Whether an emote may go at ANowMs (a monotonic clock); a true answer starts the pause.
  bool TryAt(std::int64_t ANowMs);

 private:
  bool FAny = false;
  std::int64_t FLast = 0;
};

// "🌐 Online ELO %d → %d (%s%d)", empty without a positive rating or any known change.
std::string OnlineRatingLine(int AMyElo, bool AHasDelta, int ADelta, int AEloStart);

// The note of an ending the service decided ("timeout", "resign", …), by whether this
// player won.
std::string ServiceEndNote(const std::string& AEndReason, bool AWon);

// The missed-turn dialogs and the clock part of the status line.
std::string OppMissedText(int AMissed);
std::string OnlineClockStatus(int ASecondsLeft, int AOppOffline, bool AOwnTurn);

// The waiting card's live line: "%s Vyhlížím soupeře%s   ⏱ %d:%.2d" under the base text,
// the extra text after it.
std::string WaitingCardText(const std::string& ABase, std::int64_t AElapsedMs,
                            const std::string& AExtra);

// "Mise %d · %s · %s" of the online screen.
std::string OnlineSummary(int AMissionId, int APace, int AHostOwner);

// Whole minutes to wait after a rate limit, at least 1.
int RetryMinutes(int ARetryAfterS);

}  // namespace kel

/*
 * Turns the service's clock values, fleet sizes, ratings and ending reasons into the numbers and
 * Czech texts that the online screens show. The clock functions share one reckoning in RawLeft. It
 * takes the service deadline less the service time, both in days, as seconds, then subtracts the
 * seconds the local watch has run since that service time was read. On the own half-turn,
 * OnlineSecondsLeft and OnlineTooLate use the same 3-second margin, so the shown clock reads 0
 * exactly when actions start to be refused. TPresencePrompt and TEmoteThrottle keep a little state
 * between calls; every other function here is pure.
 */
#include "app/screens/online_texts.h"

#include <algorithm>
#include <cmath>

#include "app/battle_screen/net_texts.h"
#include "rules/format.h"

namespace kel {

namespace {

// Whole seconds between deadline and service time, halves to even (the default rounding
// mode), less the whole seconds on the local watch.
std::int64_t RawLeft(double ADeadline, double AServerNow, std::int64_t AWatchMs) {
  // Days become seconds here: a deadline 0.001 day after the service time gives 86.4 s, which
  // rounds to 86.
  const double s = (ADeadline - AServerNow) * 86400.0;
  // A NaN or huge difference is clamped to ±1e9 seconds, which keeps the int64 conversion below in
  // range; NaN is not greater than 0, so it gives -1e9.
  if (!std::isfinite(s) || std::fabs(s) > 1e9) return s > 0 ? 1000000000 : -1000000000;
  // Watch milliseconds are cut to whole seconds. With s = 86 and a watch at 1999 ms, the result is
  // 86 − 1 = 85.
  return static_cast<std::int64_t>(std::nearbyint(s)) - AWatchMs / 1000;
}

}  // namespace

// Example: 4 royal and 2 pirate ships give a base of 70, which stays 70 at normal pace, becomes 35
// at quick and 140 at relaxed. With 1 ship the base is 40, and quick pace gives 30, because
// halving applies only when the half is still at least 30.
int OnlineTurnSeconds(int ARoyalShips, int APirateShips, int APace) {
  const int base = 30 + 10 * std::max(ARoyalShips, APirateShips);
  if (APace <= 30) return base >= 60 ? base / 2 : 30;
  if (APace >= 120) return base * 2;
  return base;
}

int OnlineSecondsLeft(double ADeadline, double AServerNow, std::int64_t AWatchMs, bool AOwnTurn) {
  // A deadline of 0 or below means none is set; the -1 makes OnlineClockStatus leave the clock
  // part out.
  if (ADeadline <= 0) return -1;
  std::int64_t left = std::max<std::int64_t>(0, RawLeft(ADeadline, AServerNow, AWatchMs));
  // On the own turn a raw 10 s shows as 7 and a raw 2 s as 0, which is the moment OnlineTooLate
  // starts answering true.
  if (AOwnTurn) left = std::max<std::int64_t>(0, left - 3);
  return static_cast<int>(std::min<std::int64_t>(left, 1000000000));
}

bool OnlineTooLate(double ADeadline, double AServerNow, std::int64_t AWatchMs) {
  return ADeadline > 0 && RawLeft(ADeadline, AServerNow, AWatchMs) <= 3;
}

bool TPresencePrompt::Due(int ATurnSeconds, std::int64_t AIdleMs, int ASecondsLeft, bool AAutopilot,
                          bool ABusy) {
  // A 40 s turn prompts after 20 s idle, and a 120 s turn is capped at 30 s. A turn of 0 or 1 s
  // gives a threshold of 0, so it never prompts.
  const int threshold = std::min(ATurnSeconds / 2, 30);
  // Returning false while busy leaves Asked unset, so a later call can still fire. Once fired,
  // Asked blocks further prompts until Reset. Without a deadline (negative seconds left) it never
  // prompts.
  if (Asked || ABusy || AAutopilot || ASecondsLeft < 0 || threshold <= 0) return false;
  // Idle time is compared in whole seconds: 19999 ms against a threshold of 20 is not yet due.
  if (AIdleMs / 1000 < threshold) return false;
  Asked = true;
  return true;
}

int OppOfflineSeconds(int ALastSeenS) {
  return ALastSeenS < 30 ? -1 : ALastSeenS;
}

bool TEmoteThrottle::TryAt(std::int64_t ANowMs) {
  // The first emote always passes because FAny starts false. A refused try leaves FLast alone, so
  // the 3000 ms count from the last emote that went, not from the last attempt.
  if (FAny && ANowMs - FLast < 3000) return false;
  FAny = true;
  FLast = ANowMs;
  return true;
}

std::string OnlineRatingLine(int AMyElo, bool AHasDelta, int ADelta, int AEloStart) {
  // A delta given by the service takes precedence over one worked out from the starting rating.
  // Example: 1480 with a start of 1460 gives "1460 → 1480 (+20)". A delta of -15 prints as "(-15)"
  // because the sign comes from %d.
  if (AMyElo <= 0) return {};
  int delta = 0;
  if (AHasDelta)
    delta = ADelta;
  else if (AEloStart > 0)
    delta = AMyElo - AEloStart;
  else
    return {};
  return Fmt("🌐 Online ELO %d → %d (%s%d)", AMyElo - delta, AMyElo,
             std::string(delta >= 0 ? "+" : ""), delta);
}

std::string ServiceEndNote(const std::string& AEndReason, bool AWon) {
  // On a win, any reason other than "timeout" reads as the opponent resigning.
  if (AWon)
    return AEndReason == "timeout" ? "Soupeř dvakrát nehrál — tahy mu propadly."
                                   : "Soupeř se vzdal.";
  // On a loss that is not a timeout, the service's reason string is shown as it came.
  return AEndReason == "timeout" ? "Dvakrát jsi nehrál — tahy propadly."
                                 : "Hra skončila (" + AEndReason + ").";
}

std::string OppMissedText(int AMissed) {
  return Fmt("Tah soupeře propadl (%d/2). Ještě jednou a vyhráváš.", AMissed);
}

std::string OnlineClockStatus(int ASecondsLeft, int AOppOffline, bool AOwnTurn) {
  std::string s;
  if (ASecondsLeft >= 0)
    s = Fmt(AOwnTurn ? "⏱ Tvůj tah: %d s" : "⏱ Tah soupeře: %d s", ASecondsLeft);
  // When both parts are present they are joined by " · "; when both are absent the result is an
  // empty string.
  if (AOppOffline >= 0) {
    if (!s.empty()) s += " · ";
    s += Fmt("soupeř offline %d s", AOppOffline);
  }
  return s;
}

std::string WaitingCardText(const std::string& ABase, std::int64_t AElapsedMs,
                            const std::string& AExtra) {
  // The icon cycles once per second and the dots (0 to 3) once per half second. Example: 65300 ms
  // gives secs 65, icon index 1, 130 % 4 = 2 dots, and the clock reads 1:05.
  static const char* const kIcons[] = {"🔭", "🧭", "⚓", "🌊"};
  // A negative elapsed time is shown as 0.
  const std::int64_t ms = std::max<std::int64_t>(0, AElapsedMs);
  const std::int64_t secs = ms / 1000;
  const std::string dots(static_cast<size_t>((ms / 500) % 4), '.');
  std::string s = ABase + "\n\n" +
                  Fmt("%s Vyhlížím soupeře%s   ⏱ %d:%.2d", std::string(kIcons[secs % 4]), dots,
                      secs / 60, secs % 60);
  if (!AExtra.empty()) s += "\n\n" + AExtra;
  return s;
}

std::string OnlineSummary(int AMissionId, int APace, int AHostOwner) {
  // The pace bands match OnlineTurnSeconds. The mission number is shown one-based, and any host
  // owner other than 2 reads as royal.
  const char* pace =
      APace <= 30 ? "rychlé tahy" : (APace >= 120 ? "pohodové tahy" : "normální tahy");
  return Fmt("Mise %d · %s · %s", AMissionId + 1, std::string(pace),
             std::string(AHostOwner == 2 ? "☠ Piráti" : "⚓ Královští"));
}

int RetryMinutes(int ARetryAfterS) {
  // Seconds round up to whole minutes, with negatives counted as 0: 61 s gives 2, 120 s gives 2,
  // and 0 s still gives 1.
  return std::max(1, (std::max(0, ARetryAfterS) + 59) / 60);
}

std::string OnlineVersionText(const std::string& AMin, const std::string& AOwn, bool AForced) {
  // An empty minimum never marks the game as old. When forced without a minimum, the generic
  // refusal text at the end is used.
  const bool old = !AMin.empty() && CompareVersions(AOwn, AMin) < 0;
  if (!AForced && !old) return {};
  if (!AMin.empty())
    return Fmt(
        "Online hraje jen verze v%s a novější, ty máš v%s.\nAktualizuj hru — do té doby "
        "hraj proti AI.",
        AMin, AOwn);
  return Fmt("Server odmítl starou verzi hry (v%s). Aktualizuj hru.", AOwn);
}

}  // namespace kel

// The online screens' counting and texts: turn seconds, the clock and its late-action guard,
// the presence prompt, absence, emote pacing, ratings, endings, the waiting card and the
// wait after a rate limit.
#include <gtest/gtest.h>

#include "app/screens/online_texts.h"

namespace kel {
namespace {

// A larger fleet of 5 gives 80 s at pace 60, and paces 30 and 120 halve or double it to 40 and
// 160. Two ships per side give 50 s at pace 60, but stay at 30 s at pace 30. A fleet of 6 at pace
// 30 gives 45 s.
TEST(OnlineTexts, TurnSecondsFollowTheLargerFleet) {
  struct TCase {
    int Royal, Pirate, Pace, Seconds;
  };
  const TCase cases[] = {
      {3, 5, 60, 80}, {3, 5, 30, 40}, {3, 5, 120, 160},
      {2, 2, 60, 50}, {2, 2, 30, 30},  // base below 60: quick stays at 30
      {3, 0, 30, 30}, {6, 6, 30, 45},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Royal << "/" << c.Pirate << " pace " << c.Pace);
    EXPECT_EQ(OnlineTurnSeconds(c.Royal, c.Pirate, c.Pace), c.Seconds);
  }
}

TEST(OnlineTexts, ClockCountsFromTheServiceDeadline) {
  // Deadlines and now are in days, so one second is 1/86400 of a day.
  constexpr double kSec = 1.0 / 86400.0;
  const double now = 46000.5;
  struct TCase {
    double Deadline;
    std::int64_t WatchMs;
    bool Own;
    int Left;
    bool TooLate;
  };
  // The own half-turn shows 3 s less. Watch milliseconds count only in whole seconds: 60 − 3 − 10
  // = 47 for 10999 ms. The count never drops below zero and rounds to the nearest second: 3.4 s
  // shows 3 and 3.6 s shows 4. TooLate ignores the Own flag and holds once 3 s or less remain.
  const TCase cases[] = {
      {0, 0, false, -1, false},  // no deadline: no clock
      {now + 60 * kSec, 0, false, 60, false},
      {now + 60 * kSec, 0, true, 57, false},      // own half-turn keeps 3 s for the way there
      {now + 60 * kSec, 10999, true, 47, false},  // whole seconds of the watch only
      {now + 4 * kSec, 0, true, 1, false},
      {now + 3 * kSec, 0, true, 0, true},  // 3 s or less: an action stays here
      {now + 10 * kSec, 7000, false, 3, true},
      {now + 5 * kSec, 60000, false, 0, true},  // never below zero
      {now + 3.4 * kSec, 0, false, 3, true},    // to the nearest second
      {now + 3.6 * kSec, 0, false, 4, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.Deadline - now) * 86400 << " s, watch " << c.WatchMs);
    EXPECT_EQ(OnlineSecondsLeft(c.Deadline, now, c.WatchMs, c.Own), c.Left);
    EXPECT_EQ(OnlineTooLate(c.Deadline, now, c.WatchMs), c.TooLate);
  }
}

// The prompt is due after half the turn, at most 30 s idle: 20000 ms for a 40 s turn and 30000 ms
// for 120 s. Autopilot, no clock (Left −1) or a 1 s turn never prompt. A due prompt fires once
// until Reset. Passing busy returns false without using up the prompt, so the next free call still
// fires.
TEST(OnlineTexts, PresencePromptOncePerHalfTurnAfterHalfTheTimeAtMost30s) {
  struct TCase {
    int TurnSeconds;
    std::int64_t IdleMs;
    int Left;
    bool Auto;
    bool Due;
  };
  const TCase cases[] = {
      {40, 19999, 20, false, false},  {40, 20000, 20, false, true},
      {120, 29999, 90, false, false}, {120, 30000, 90, false, true},  // capped at 30 s
      {120, 30000, 90, true, false},                                  // never with the autopilot
      {120, 30000, -1, false, false},                                 // no clock, no prompt
      {1, 50000, 5, false, false},                                    // no threshold
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.TurnSeconds << " s turn, idle " << c.IdleMs);
    TPresencePrompt p;
    EXPECT_EQ(p.Due(c.TurnSeconds, c.IdleMs, c.Left, c.Auto), c.Due);
    if (c.Due) {
      EXPECT_FALSE(p.Due(c.TurnSeconds, c.IdleMs + 5000, c.Left, c.Auto)) << "twice";
    }
    p.Reset();
    EXPECT_EQ(p.Due(c.TurnSeconds, c.IdleMs, c.Left, c.Auto), c.Due) << "after a new half-turn";
    // Behind another message (the resign question, say) it waits instead of queueing up.
    p.Reset();
    EXPECT_FALSE(p.Due(c.TurnSeconds, c.IdleMs, c.Left, c.Auto, true)) << "busy";
    EXPECT_EQ(p.Due(c.TurnSeconds, c.IdleMs, c.Left, c.Auto), c.Due) << "once free";
  }
}

TEST(OnlineTexts, VersionCheckSendsOnlyOlderGamesBack) {
  const std::string below =
      "Online hraje jen verze v0.12.0 a novější, ty máš v0.11.9g.\nAktualizuj hru — do té doby "
      "hraj proti AI.";
  struct TCase {
    const char* Min;
    const char* Own;
    bool Forced;
    std::string Text;
  };
  // Versions compare part by part as numbers, so 0.11.10 is above 0.11.9. A letter suffix ranks
  // above the bare number. Forced with no minimum gives the server-refused text; with a minimum,
  // the same text as when not forced.
  const TCase cases[] = {
      {"", "0.11.9g", false, ""},         // no minimum
      {"0.11.9g", "0.11.9g", false, ""},  // the minimum itself plays
      {"0.11.9", "0.11.9g", false, ""},   // a suffix is newer
      {"0.11.10", "0.11.9g", false,
       std::string("Online hraje jen verze v0.11.10 a novější, ty "
                   "máš v0.11.9g.\nAktualizuj hru — do té doby hraj "
                   "proti AI.")},  // numbers, not letters
      {"0.12.0", "0.11.9g", false, below},
      {"0.12.0", "0.11.9g", true, below},
      {"", "0.11.9g", true, "Server odmítl starou verzi hry (v0.11.9g). Aktualizuj hru."},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(OnlineVersionText(c.Min, c.Own, c.Forced), c.Text) << c.Min << " / " << c.Forced;
}

TEST(OnlineTexts, AbsenceEmotesAndTheRatingLine) {
  // Absence shorter than 30 s, or −1, reports −1 so nothing is shown.
  EXPECT_EQ(OppOfflineSeconds(-1), -1);
  EXPECT_EQ(OppOfflineSeconds(29), -1);
  EXPECT_EQ(OppOfflineSeconds(30), 30);

  // Emotes need 3000 ms between them: 3999 is refused and 4000 goes. A second try at that same
  // moment is refused, and a fresh throttle lets the first emote go even at time 0.
  TEmoteThrottle t;
  EXPECT_TRUE(t.TryAt(1000));
  EXPECT_FALSE(t.TryAt(3999));
  EXPECT_TRUE(t.TryAt(4000));
  EXPECT_FALSE(t.TryAt(4000));
  TEmoteThrottle fresh;
  EXPECT_TRUE(fresh.TryAt(0)) << "the first emote goes even at clock zero";

  struct TCase {
    int Elo;
    bool HasDelta;
    int Delta, Start;
    const char* Line;
  };
  // With a delta, the start is Elo minus delta: 1216 − 16 = 1200. Without one, Start is used, and
  // 1184 reads as −16. No delta with Start 0, or an Elo of 0, gives an empty line.
  const TCase cases[] = {
      {1216, true, 16, 0, "🌐 Online ELO 1200 → 1216 (+16)"},
      {1184, false, 0, 1200, "🌐 Online ELO 1200 → 1184 (-16)"},
      {1200, true, 0, 1200, "🌐 Online ELO 1200 → 1200 (+0)"},
      {1200, false, 0, 0, ""},  // no change known
      {0, true, 12, 1200, ""},  // no rating
  };
  for (const TCase& c : cases)
    EXPECT_EQ(OnlineRatingLine(c.Elo, c.HasDelta, c.Delta, c.Start), c.Line);
}

TEST(OnlineTexts, EndingsTheServiceDecided) {
  // Only the opponent's resign has its own sentence. The player's own resign falls back to the raw
  // reason in brackets. In the clock line, −1 offline seconds drops the offline part, and −1 clock
  // seconds empties the whole line.
  EXPECT_EQ(ServiceEndNote("timeout", true), "Soupeř dvakrát nehrál — tahy mu propadly.");
  EXPECT_EQ(ServiceEndNote("resign", true), "Soupeř se vzdal.");
  EXPECT_EQ(ServiceEndNote("timeout", false), "Dvakrát jsi nehrál — tahy propadly.");
  EXPECT_EQ(ServiceEndNote("resign", false), "Hra skončila (resign).");
  EXPECT_EQ(OppMissedText(1), "Tah soupeře propadl (1/2). Ještě jednou a vyhráváš.");
  EXPECT_EQ(OnlineClockStatus(42, -1, true), "⏱ Tvůj tah: 42 s");
  EXPECT_EQ(OnlineClockStatus(7, 35, false), "⏱ Tah soupeře: 7 s · soupeř offline 35 s");
  EXPECT_EQ(OnlineClockStatus(-1, -1, false), "");
}

TEST(OnlineTexts, WaitingCardAndSummary) {
  // Elapsed ms are shown as m:ss, rounded down: 1500 shows 0:01 and 63000 shows 1:03. The icon and
  // the dots change with elapsed time, and a non-empty extra line follows after a blank line.
  EXPECT_EQ(WaitingCardText("Hledám soupeře…", 0, ""),
            "Hledám soupeře…\n\n🔭 Vyhlížím soupeře   ⏱ 0:00");
  EXPECT_EQ(WaitingCardText("A", 1500, ""), "A\n\n🧭 Vyhlížím soupeře...   ⏱ 0:01");
  EXPECT_EQ(WaitingCardText("A", 63000, "📜 V Lobby teď nikdo jiný nečeká"),
            "A\n\n🌊 Vyhlížím soupeře..   ⏱ 1:03\n\n📜 V Lobby teď nikdo jiný nečeká");
  // The mission index is shown one-based. Pace 60, 30 and 120 give normal, quick and relaxed
  // turns, and side 1 is Královští, side 2 Piráti.
  EXPECT_EQ(OnlineSummary(0, 60, 1), "Mise 1 · normální tahy · ⚓ Královští");
  EXPECT_EQ(OnlineSummary(5, 30, 2), "Mise 6 · rychlé tahy · ☠ Piráti");
  EXPECT_EQ(OnlineSummary(2, 120, 1), "Mise 3 · pohodové tahy · ⚓ Královští");
}

TEST(OnlineTexts, MinutesToWaitAfterARateLimit) {
  // Seconds round up to whole minutes, at least 1: 61 gives 2, and 0 or a negative value gives 1.
  EXPECT_EQ(RetryMinutes(0), 1);
  EXPECT_EQ(RetryMinutes(60), 1);
  EXPECT_EQ(RetryMinutes(61), 2);
  EXPECT_EQ(RetryMinutes(-5), 1);
}

}  // namespace
}  // namespace kel

#include "app/screens/online_texts.h"

#include <algorithm>
#include <cmath>

#include "rules/format.h"

namespace kel {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

// Whole seconds between deadline and service time, halves to even (the default rounding
// mode), less the whole seconds on the local watch.
std::int64_t RawLeft(double ADeadline, double AServerNow, std::int64_t AWatchMs) {
  const double s = (ADeadline - AServerNow) * 86400.0;
  if (!std::isfinite(s) || std::fabs(s) > 1e9) return s > 0 ? 1000000000 : -1000000000;
  return static_cast<std::int64_t>(std::nearbyint(s)) - AWatchMs / 1000;
}

// At most AMax code points of UTF-8 text.
std::string CutChars(const std::string& s, size_t AMax) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    if (n++ == AMax) return s.substr(0, i);
  }
  return s;
}

}  // namespace

int OnlineTurnSeconds(int ARoyalShips, int APirateShips, int APace) {
  const int base = 30 + 10 * std::max(ARoyalShips, APirateShips);
  if (APace <= 30) return base >= 60 ? base / 2 : 30;
  if (APace >= 120) return base * 2;
  return base;
}

int OnlineSecondsLeft(double ADeadline, double AServerNow, std::int64_t AWatchMs, bool AOwnTurn) {
  if (ADeadline <= 0) return -1;
  std::int64_t left = std::max<std::int64_t>(0, RawLeft(ADeadline, AServerNow, AWatchMs));
  if (AOwnTurn) left = std::max<std::int64_t>(0, left - 3);
  return static_cast<int>(std::min<std::int64_t>(left, 1000000000));
}

bool OnlineTooLate(double ADeadline, double AServerNow, std::int64_t AWatchMs) {
  return ADeadline > 0 && RawLeft(ADeadline, AServerNow, AWatchMs) <= 3;
}

bool TPresencePrompt::Due(int ATurnSeconds, std::int64_t AIdleMs, int ASecondsLeft,
                          bool AAutopilot) {
  const int threshold = std::min(ATurnSeconds / 2, 30);
  if (Asked || AAutopilot || ASecondsLeft < 0 || threshold <= 0) return false;
  if (AIdleMs / 1000 < threshold) return false;
  Asked = true;
  return true;
}

int OppOfflineSeconds(int ALastSeenS) {
  return ALastSeenS < 30 ? -1 : ALastSeenS;
}

bool TEmoteThrottle::TryAt(std::int64_t ANowMs) {
  if (FAny && ANowMs - FLast < 3000) return false;
  FAny = true;
  FLast = ANowMs;
  return true;
}

std::string OnlineRatingLine(int AMyElo, bool AHasDelta, int ADelta, int AEloStart) {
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
  if (AWon)
    return AEndReason == "timeout" ? "Soupeř dvakrát nehrál — tahy mu propadly."
                                   : "Soupeř se vzdal.";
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
  if (AOppOffline >= 0) {
    if (!s.empty()) s += " · ";
    s += Fmt("soupeř offline %d s", AOppOffline);
  }
  return s;
}

std::string RecoveryCode(const std::string& ACallSign, const std::string& AToken) {
  std::string cs;
  for (char c : ACallSign)
    if (c != '#') cs += c;
  return cs + ":" + AToken;
}

bool ParseRecoveryCode(std::string_view AText, std::string& ACallSign, std::string& AToken) {
  const std::string_view t = Trim(AText);
  const size_t colon = t.find(':');
  if (colon == std::string_view::npos || colon < 3) return false;
  const std::string_view token = Trim(t.substr(colon + 1));
  if (token.size() != 32) return false;
  ACallSign = std::string(Trim(t.substr(0, colon)));
  AToken = std::string(token);
  return true;
}

std::string RecoveryDefault(std::string_view AClipboard, const std::string& AOwnCode) {
  const std::string_view t = Trim(AClipboard);
  const size_t colon = t.find(':');
  if (colon == std::string_view::npos || colon < 3 || t.size() > 60) return {};
  if (!AOwnCode.empty() && Lower(t) == Lower(AOwnCode)) return {};
  return std::string(t);
}

std::string WaitingCardText(const std::string& ABase, std::int64_t AElapsedMs,
                            const std::string& AExtra) {
  static const char* const kIcons[] = {"🔭", "🧭", "⚓", "🌊"};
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
  const char* pace =
      APace <= 30 ? "rychlé tahy" : (APace >= 120 ? "pohodové tahy" : "normální tahy");
  return Fmt("Mise %d · %s · %s", AMissionId + 1, std::string(pace),
             std::string(AHostOwner == 2 ? "☠ Piráti" : "⚓ Královští"));
}

bool SafeReplayCode(std::string_view ACode) {
  return ACode.size() == 6 && std::all_of(ACode.begin(), ACode.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
         });
}

std::string SharedReplayFileName(const std::string& ACreated, const std::string& ANow,
                                 const std::string& ACode) {
  if (!SafeReplayCode(ACode)) return {};
  auto stamp = [](const std::string& t) {
    std::string d;
    for (char c : t)
      if (c >= '0' && c <= '9') d += c;
    return d.size() == 14 ? d.substr(0, 8) + "_" + d.substr(8) : std::string();
  };
  std::string s = stamp(ACreated);
  if (s.empty()) s = stamp(ANow);
  if (s.empty()) s = "00000000_000000";
  return "bitva_" + s + "_" + ACode + ".json";
}

std::string ReplayUploadTitle(const std::string& AMission, const std::string& ATitle,
                              int ALocalSide, const std::string& ARoyalName,
                              const std::string& APirateName) {
  std::string mission(Trim(AMission));
  if (mission.empty()) mission = "Bitva";
  std::string outcome;
  if (ATitle.find("VÍTĚZ") != std::string::npos)
    outcome = "výhra";
  else if (ATitle.find("PORÁŽ") != std::string::npos)
    outcome = "prohra";
  else
    outcome = std::string(Trim(ATitle));
  const std::string opp(Trim(ALocalSide == 1 ? APirateName : ARoyalName));
  std::string s = mission;
  for (const std::string* part : {static_cast<const std::string*>(&outcome), &opp})
    if (!part->empty()) s += " · " + *part;
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return CutChars(std::string(Trim(s)), 120);
}

int RetryMinutes(int ARetryAfterS) {
  return std::max(1, (std::max(0, ARetryAfterS) + 59) / 60);
}

bool OpenableStoreLink(std::string_view AUrl) {
  const std::string_view t = Trim(AUrl);
  if (t.size() <= 8 || Lower(t.substr(0, 8)) != "https://") return false;
  // One line of printable text: nothing that could smuggle another command or scheme.
  return std::none_of(t.begin(), t.end(),
                      [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7F; });
}

}  // namespace kel

/*
 * Turns the transport enums into fixed lowercase texts and applies the two rules that settle a
 * game's result: one from this end's own report, one from the peer's. Also reads integer and
 * string fields from a peer's JSON with fallbacks, and cleans a peer's name for display. Every
 * function works only on its arguments, and the result rules change nothing in the snapshot but
 * Status, WinnerSide, EndReason and Claim.
 */
#include "net/transport.h"

#include <climits>

#include "rules/utf8.h"

namespace kel {

const char* TransportStateText(TTransportState AState) {
  switch (AState) {
    case tsIdle:
      return "idle";
    case tsWaiting:
      return "waiting";
    case tsConnected:
      return "connected";
    case tsFinished:
      return "finished";
    case tsError:
      return "error";
  }
  // A value outside the enum, such as a byte cast from elsewhere, falls out of the switch and
  // reads as "idle".
  return "idle";
}

const char* GameStatusText(TGameStatus AStatus) {
  switch (AStatus) {
    case gsNone:
      return "none";
    case gsOpen:
      return "open";
    case gsRunning:
      return "running";
    case gsFinished:
      return "finished";
    case gsVoid:
      return "void";
    case gsPaired:
      return "paired";
  }
  return "none";
}

namespace {

// Flags 1 means an illegal opponent action; every other value given here becomes "desync". Both
// callers pass only nonzero flags.
void Void(TTransportInfo& i, int flags) {
  i.Status = gsVoid;
  i.EndReason = flags == 1 ? "illegal" : "desync";
}

}  // namespace

// Nonzero flags void the game whatever the result says. With MySide 1: result 2 finishes the game
// at once with side 2 as winner, result 1 only sets a claim that the peer must confirm, and result
// 0 changes nothing.
void ApplyLocalResult(TTransportInfo& i, int flags, int result) {
  if (flags != 0) {
    Void(i, flags);
  } else if (result != 0 && result != i.MySide) {
    // This end names the other side: it concedes.
    i.Status = gsFinished;
    i.WinnerSide = static_cast<Byte>(result);
    i.EndReason = "win";
  } else if (result != 0) {
    i.Claim = i.MySide;
  }
}

// Mirror of the local rule. A peer naming this side concedes, while a peer naming side 1 or 2
// otherwise only leaves a claim. Results 0 or outside 1..2 are ignored.
void ApplyRemoteReport(TTransportInfo& i, int flags, int result) {
  if (flags != 0) {
    Void(i, flags);
  } else if (result != 0 && result == i.MySide) {
    // The peer concedes.
    i.Status = gsFinished;
    i.WinnerSide = i.MySide;
    i.EndReason = "win";
  } else if (result == 1 || result == 2) {
    i.Claim = static_cast<Byte>(result);
  }
}

std::int64_t JsonIntOr(const Json& o, const char* key, std::int64_t def) {
  if (!o.is_object()) return def;
  auto it = o.find(key);
  if (it == o.end()) return def;
  // Unsigned is tested first because a value above INT64_MAX (e.g. 2^63) cannot be held in int64;
  // it gives the default instead of wrapping negative. Floats such as 3.0 also give the default.
  if (it->is_number_unsigned()) {
    const std::uint64_t u = it->get<std::uint64_t>();
    return u > static_cast<std::uint64_t>(INT64_MAX) ? def : static_cast<std::int64_t>(u);
  }
  if (it->is_number_integer()) return it->get<std::int64_t>();
  return def;
}

std::string JsonStrOr(const Json& o, const char* key, const std::string& def) {
  if (!o.is_object()) return def;
  auto it = o.find(key);
  return it != o.end() && it->is_string() ? it->get<std::string>() : def;
}

// Counts code points, not bytes. The limit covers kept characters and folded spaces; the ellipsis
// itself is not counted.
std::string SafePeerName(const std::string& AName, size_t AMaxChars) {
  std::string out;
  size_t count = 0, pos = 0;
  bool space = false;
  while (pos < AName.size()) {
    const std::uint32_t c = NextCodePoint(AName, pos);
    // Controls, bidirectional overrides and markup brackets never reach a label.
    const bool drop = c < 0x20 || (c >= 0x7F && c < 0xA0) || c == '<' || c == '>' || c == '&' ||
                      (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
                      c == ReplacementChar;
    // A dropped character neither counts nor clears a pending space.
    if (drop) continue;
    if (c == ' ') {
      // Leading spaces are dropped, and a run of spaces becomes one pending space that is written
      // only before the next kept character, so "  a   b " becomes "a b".
      space = !out.empty();
      continue;
    }
    // The ellipsis appears only when one more character would pass the limit, so a name of exactly
    // AMaxChars characters stays whole: "abcd" with limit 3 gives "abc…".
    if (count >= AMaxChars) {
      out += "…";
      return out;
    }
    if (space) {
      out += ' ';
      ++count;
      space = false;
      // A pending space can fill the limit by itself: "ab cd" with limit 3 gives "ab …".
      if (count >= AMaxChars) {
        out += "…";
        return out;
      }
    }
    AppendUtf8(c, out);
    ++count;
  }
  return out;
}

}  // namespace kel

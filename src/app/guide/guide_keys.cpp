/*
 * Reads the guide's anchor key texts into TGuideKey records and turns "|"-separated key lists into
 * board hexes taken from a battle state. ReadGuideKey tries the exact keys first, then the
 * prefixes, and leaves Kind at gkNone with A and B at -1 for text it cannot read. GuideHexes and
 * GuideFrameZoom both split a list with SplitGuideKeys and run ReadGuideKey on each piece, so an
 * unknown or malformed piece adds nothing. No state is kept between calls.
 */
#include "app/guide/guide_keys.h"

#include <charconv>

#include "rules/gunnery.h"

namespace kel {

namespace {

bool Starts(std::string_view s, std::string_view p) {
  return s.substr(0, p.size()) == p;
}

// "q,r" with r read from at most three characters after the comma.
void ReadPair(std::string_view s, TGuideKey& k, bool AShortSecond) {
  // With no comma neither number is read, so A and B stay -1. For "3,7" A is 3 and B is 7.
  const size_t comma = s.find(',');
  if (comma == std::string_view::npos) return;
  k.A = GuideNumber(s.substr(0, comma));
  std::string_view second = s.substr(comma + 1);
  // Only the first three characters after the comma are kept: "5,10" gives 10, and "5,1012" is cut
  // to "101", giving 101.
  if (AShortSecond) second = second.substr(0, 3);
  k.B = GuideNumber(second);
}

bool LiveShip(const TSimState& st, int i) {
  return i >= 0 && static_cast<size_t>(i) < st.Units.size() &&
         st.Units[static_cast<size_t>(i)].Alive;
}

// Board hexes row by row, columns within each row, whose distance from AFrom is in range.
void AddWithin(std::vector<THexCoord>& out, const THexCoord& AFrom, int AMin, int AMax) {
  // Visits every board hex, r in the outer loop, so the output comes row by row. Each call costs
  // BoardSize squared distance checks.
  for (int r = 0; r < BoardSize; ++r)
    for (int q = 0; q < BoardSize; ++q) {
      const THexCoord h{q, r};
      const int d = h.Distance(AFrom);
      if (d >= AMin && d <= AMax) out.push_back(h);
    }
}

}  // namespace

// The whole text must be the number: "12" gives 12, while "12a" and "" give -1. A value too large
// for int makes from_chars report out of range, which also gives -1.
int GuideNumber(std::string_view AText) {
  int v = -1;
  const char* end = AText.data() + AText.size();
  const auto [p, ec] = std::from_chars(AText.data(), end, v);
  if (AText.empty() || ec != std::errc() || p != end) return -1;
  return v;
}

// The two exact keys are tested before any prefix. A prefix with a bad number still sets the kind:
// "ship:2x" gives gkShip with A = -1.
TGuideKey ReadGuideKey(std::string_view AKey) {
  TGuideKey k;
  if (AKey == "ships:all") {
    k.Kind = gkShipsAll;
  } else if (AKey == "plan") {
    k.Kind = gkPlan;
  } else if (Starts(AKey, "ctl:")) {
    k.Kind = gkCtl;
    k.Name = AKey.substr(4);
  } else if (Starts(AKey, "set:")) {
    k.Kind = gkSet;
    k.Name = AKey.substr(4);
  } else if (Starts(AKey, "tile:")) {
    k.Kind = gkTile;
    k.A = GuideNumber(AKey.substr(5));
  } else if (Starts(AKey, "ship:")) {
    k.Kind = gkShip;
    k.A = GuideNumber(AKey.substr(5));
  } else if (Starts(AKey, "unit:")) {
    k.Kind = gkUnit;
    k.A = GuideNumber(AKey.substr(5));
  } else if (Starts(AKey, "hex:")) {
    k.Kind = gkHex;
    ReadPair(AKey.substr(4), k, true);
  } else if (Starts(AKey, "area:")) {
    k.Kind = gkArea;
    ReadPair(AKey.substr(5), k, false);
  } else if (Starts(AKey, "drag:")) {
    k.Kind = gkDrag;
    // The text after ">" is the step's own, not part of the hex.
    const std::string_view rest = AKey.substr(5);
    // For "drag:8,11>more" the pair read is "8,11". Without a ">", find returns npos and the whole
    // rest is read.
    ReadPair(rest.substr(0, rest.find('>')), k, false);
  } else if (Starts(AKey, "zoom:")) {
    k.Kind = gkZoom;
    k.A = GuideNumber(AKey.substr(5));
  }
  return k;
}

// "a||b" gives "a", "", "b", and an empty list gives one empty key. The views point into AList,
// which must outlive the result.
std::vector<std::string_view> SplitGuideKeys(std::string_view AList) {
  std::vector<std::string_view> keys;
  size_t from = 0;
  for (;;) {
    const size_t bar = AList.find('|', from);
    // When no bar is left, npos as the length takes the rest of the text.
    keys.push_back(AList.substr(from, bar == std::string_view::npos ? bar : bar - from));
    if (bar == std::string_view::npos) return keys;
    from = bar + 1;
  }
}

// Each kind appends in its own order: "plan" gives the ship's hex, then the route, then the hexes
// in gun range of the route's end. An "area" includes the ship's own hex because it starts at
// distance 0.
std::vector<THexCoord> GuideHexes(const TSimState& AState, int ASelected,
                                  const std::vector<THexCoord>& ARoute, std::string_view AList) {
  std::vector<THexCoord> out;
  for (const std::string_view text : SplitGuideKeys(AList)) {
    const TGuideKey k = ReadGuideKey(text);
    switch (k.Kind) {
      case gkShipsAll:
        for (const TUnit& u : AState.Units)
          if (u.Alive) out.push_back(u.Pos);
        break;
      case gkPlan: {
        // A selected index outside Units adds nothing. This kind does not check Alive.
        if (ASelected < 0 || static_cast<size_t>(ASelected) >= AState.Units.size()) break;
        const TUnit& ship = AState.Units[static_cast<size_t>(ASelected)];
        out.push_back(ship.Pos);
        out.insert(out.end(), ARoute.begin(), ARoute.end());
        // Distance 0 is skipped because the route's last hex was added just above.
        if (!ARoute.empty()) AddWithin(out, ARoute.back(), 1, EffectiveAttackRange(ship));
        break;
      }
      case gkUnit:
        if (LiveShip(AState, k.A)) out.push_back(AState.Units[static_cast<size_t>(k.A)].Pos);
        break;
      case gkHex:
        if (k.A >= 0 && k.B >= 0) out.push_back({k.A, k.B});
        break;
      case gkArea:
        // A radius of 0 or an unreadable radius adds nothing. A dead or out-of-range ship also
        // adds nothing.
        if (LiveShip(AState, k.A) && k.B > 0)
          AddWithin(out, AState.Units[static_cast<size_t>(k.A)].Pos, 0, k.B);
        break;
      default:
        break;
    }
  }
  return out;
}

int GuideFrameZoom(std::string_view AFrame) {
  for (const std::string_view text : SplitGuideKeys(AFrame)) {
    const TGuideKey k = ReadGuideKey(text);
    // "zoom:0" and unreadable levels are passed over, and the search goes on to the next key.
    if (k.Kind == gkZoom && k.A >= 1) return k.A;
  }
  return 0;
}

}  // namespace kel

/*
 * Builds lookup tables from the board geometry and terrain, and cuts text to whole UTF-8
 * characters.
 */
#include "ai/ai_util.h"

#include <string>

#include "rules/catalog.h"

namespace kel {

const TCellNeighbours& CellNeighbours() {
  // Built once by the static initializer on the first call, then the same table is returned to
  // every caller.
  static const TCellNeighbours t = [] {
    TCellNeighbours n;
    for (int c = 0; c < CellCount; ++c)
      for (int d = 0; d < 6; ++d) {
        const THexCoord h = IndexToHex(c).StepInDir(d);
        n.N[static_cast<size_t>(c)][static_cast<size_t>(d)] =
            h.OnBoard() ? static_cast<std::int16_t>(HexIndex(h)) : std::int16_t{-1};
      }
    return n;
  }();
  return t;
}

TPassableCells PassableCells(const TSimState& st) {
  TPassableCells p;
  for (size_t c = 0; c < static_cast<size_t>(CellCount); ++c)
    p[c] = GetTerrainType(st.Terrain[c]).Passable;
  return p;
}

std::string Utf8Prefix(const std::string& s, int max) {
  size_t i = 0;
  for (int n = 0; n < max && i < s.size(); ++n) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  }
  return s.substr(0, i);
}

}  // namespace kel

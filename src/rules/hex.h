// Hex coordinates on the odd-r offset board and their geometry.
#pragma once

#include <array>
#include <cstdint>

namespace kel {

using Byte = std::uint8_t;

constexpr int BoardSize = 20;
constexpr int CellCount = BoardSize * BoardSize;

struct THexCoord {
  std::int32_t Q = 0;
  std::int32_t R = 0;

  static constexpr THexCoord Create(std::int32_t AQ, std::int32_t AR) { return {AQ, AR}; }
  int Distance(const THexCoord& Other) const;
  THexCoord StepInDir(int ADir) const;
  bool OnBoard() const { return Q >= 0 && Q < BoardSize && R >= 0 && R < BoardSize; }
  friend constexpr bool operator==(const THexCoord&, const THexCoord&) = default;
};

struct THexCenter {
  float X = 0;
  float Y = 0;
};

std::array<THexCoord, 6> HexNeighbours(const THexCoord& ACoord);
Byte HexDirectionTo(const THexCoord& AFrom, const THexCoord& ATo);
inline int HexIndex(const THexCoord& c) {
  return c.OnBoard() ? c.Q + BoardSize * c.R : 0;
}
inline THexCoord IndexToHex(int AIndex) {
  return {AIndex % BoardSize, AIndex / BoardSize};
}
THexCenter HexCenter(const THexCoord& ACoord);

// Direction names as files and the editor write them: "E", "SE", "SW", "W", "NW", "NE".
const char* DirName(int ADir);

}  // namespace kel

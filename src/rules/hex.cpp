#include "rules/hex.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "rules/rounding.h"

namespace kel {

namespace {

// Neighbour offsets by direction, for even and odd rows.
constexpr int kEven[6][2] = {{1, 0}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}};
constexpr int kOdd[6][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 0}, {0, -1}, {1, -1}};

const float kSqrt3 = std::sqrt(3.0f);

}  // namespace

int THexCoord::Distance(const THexCoord& o) const {
  // Odd-r offset to cube; R & 1 treats negative odd rows as odd, and the division is exact.
  // 64-bit, because a hand-made state may hold any coordinate.
  const long long x1 = Q - (static_cast<long long>(R) - (R & 1)) / 2;
  const long long z1 = R;
  const long long y1 = -x1 - z1;
  const long long x2 = o.Q - (static_cast<long long>(o.R) - (o.R & 1)) / 2;
  const long long z2 = o.R;
  const long long y2 = -x2 - z2;
  const long long d = (std::llabs(x1 - x2) + std::llabs(y1 - y2) + std::llabs(z1 - z2)) / 2;
  return d > INT32_MAX ? INT32_MAX : static_cast<int>(d);
}

THexCoord THexCoord::StepInDir(int ADir) const {
  int d = ADir % 6;
  if (d < 0) d += 6;
  const int(*t)[2] = (R & 1) ? kOdd : kEven;
  // Saturate at the integer edge rather than overflow; such coordinates are far off the board.
  auto add = [](std::int32_t v, int dv) {
    const long long r = static_cast<long long>(v) + dv;
    return static_cast<std::int32_t>(r > INT32_MAX ? INT32_MAX : (r < INT32_MIN ? INT32_MIN : r));
  };
  return {add(Q, t[d][0]), add(R, t[d][1])};
}

std::array<THexCoord, 6> HexNeighbours(const THexCoord& c) {
  std::array<THexCoord, 6> n;
  for (int d = 0; d < 6; ++d) n[d] = c.StepInDir(d);
  return n;
}

THexCenter HexCenter(const THexCoord& c) {
  THexCenter p;
  p.X = kSqrt3 * static_cast<float>(c.Q) + ((c.R & 1) ? kSqrt3 / 2.0f : 0.0f);
  p.Y = 1.5f * static_cast<float>(c.R);
  return p;
}

Byte HexDirectionTo(const THexCoord& AFrom, const THexCoord& ATo) {
  for (int d = 0; d < 6; ++d)
    if (AFrom.StepInDir(d) == ATo) return static_cast<Byte>(d);
  const THexCenter a = HexCenter(AFrom);
  const THexCenter b = HexCenter(ATo);
  // Single precision throughout, so bearings at odd multiples of 30 degrees tie exactly.
  float deg = std::atan2(b.Y - a.Y, b.X - a.X) * (180.0f / static_cast<float>(M_PI));
  if (deg < 0) deg += 360.0f;
  const float sector = deg / 60.0f;
  return static_cast<Byte>(RoundHalfEven(static_cast<double>(sector)) % 6);
}

const char* DirName(int ADir) {
  static const char* const kNames[6] = {"E", "SE", "SW", "W", "NW", "NE"};
  int d = ADir % 6;
  if (d < 0) d += 6;
  return kNames[d];
}

}  // namespace kel

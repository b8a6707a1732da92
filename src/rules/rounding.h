// Rounding as the rules require it: to nearest, ties to even. Written out rather than
// left to the floating-point environment, so no caller can change the result.
#pragma once

#include <cmath>

namespace kel {

// Rounds to the nearest integer, ties to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
inline long long RoundHalfEven64(double x) {
  const double f = std::floor(x);
  const double d = x - f;
  long long r = static_cast<long long>(f);
  if (d > 0.5 || (d == 0.5 && (r & 1) != 0)) ++r;
  return r;
}
inline int RoundHalfEven(double x) {
  return static_cast<int>(RoundHalfEven64(x));
}

// Adds without overflowing: a hand-made state may hold any 32-bit value, and the rules
// must stay defined on it.
inline int SatAdd(int a, long long b) {
  const long long r = static_cast<long long>(a) + b;
  if (r > 2147483647LL) return 2147483647;
  if (r < -2147483648LL) return -2147483647 - 1;
  return static_cast<int>(r);
}

}  // namespace kel

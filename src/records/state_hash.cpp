/*
 * Folds selected fields of a battle state into one number by repeating h = (h * 31 + v) %
 * 1000000007 from h = 17; with the first ship alive, the first step gives 17 * 31 + 1 = 528.
 */
#include "records/state_hash.h"

namespace kel {

std::int64_t StateHash(const TSimState& s) {
  constexpr std::int64_t P = 1000000007;
  std::int64_t h = 17;
  auto mix = [&h](std::int64_t v) { h = (h * 31 + v) % P; };
  for (const TUnit& u : s.Units) {
    mix(u.Alive ? 1 : 0);
    mix(static_cast<std::int64_t>(u.Pos.Q) + 100);
    mix(static_cast<std::int64_t>(u.Pos.R) + 100);
    mix(u.Facing);
    mix(static_cast<std::int64_t>(u.HP) + 1000);
    mix(static_cast<std::int64_t>(u.Move) + 100);
  }
  mix(s.TurnNumber);
  mix(s.Width);
  mix(s.Height);
  mix(s.WindDir);
  mix(static_cast<std::int64_t>(s.HoldCounter) + 1000);
  return h;
}

}  // namespace kel

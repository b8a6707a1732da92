// Random legal play, for the terminal battle, property tests and benchmarks.
#pragma once

#include <cstdint>
#include <vector>

#include "rules/types.h"

namespace kel {

// A small seeded generator (splitmix64): the same seed gives the same battle everywhere.
struct TPlayoutRng {
  std::uint64_t State = 0;
  std::uint64_t Next() {
    std::uint64_t z = (State += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in 0..n-1 (n > 0).
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
};

// Picks a random legal action of the side to move into AAction; false when the side
// should end its turn (no ship can act, or the dice say so). AActions is a scratch buffer.
bool PickRandomAction(const TSimState& AState, TPlayoutRng& ARng, TGameAction& AAction,
                      std::vector<TGameAction>& AActions);

}  // namespace kel

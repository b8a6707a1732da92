#include "rules/playout.h"

#include "rules/actions.h"

namespace kel {

bool PickRandomAction(const TSimState& st, TPlayoutRng& rng, TGameAction& act,
                      std::vector<TGameAction>& actions) {
  int ready[64];
  int n = 0;
  for (int i = 0; i < static_cast<int>(st.Units.size()) && n < 64; ++i)
    if (st.Units[static_cast<size_t>(i)].Owner == st.ActivePlayer && st.CanAct(i)) ready[n++] = i;
  // Ending early now and then keeps turns short and covers idle ships.
  if (n == 0 || rng.Below(16) == 0) return false;
  actions = LegalActions(st, ready[rng.Below(n)]);
  if (actions.empty()) return false;
  act = actions[static_cast<size_t>(rng.Below(static_cast<int>(actions.size())))];
  return true;
}

}  // namespace kel

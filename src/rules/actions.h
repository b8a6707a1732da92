// Validating, applying and listing actions: the only way a battle changes.
#pragma once

#include <string>
#include <vector>

#include "rules/types.h"

namespace kel {

// True when legal; otherwise AReason holds the Czech refusal phrase.
bool IsLegalAction(const TSimState& AState, const TGameAction& AAction, std::string& AReason);
// The next state; the input is not changed. Callers validate first.
TSimState ApplyAction(const TSimState& AState, const TGameAction& AAction);
// The same into a state the caller keeps (AOut must not be AState): searches that try
// thousands of actions reuse one buffer instead of allocating a state each time.
void ApplyActionTo(const TSimState& AState, const TGameAction& AAction, TSimState& AOut);
// Candidate actions of one ship.
std::vector<TGameAction> LegalActions(const TSimState& AState, int AUnitIndex);

}  // namespace kel

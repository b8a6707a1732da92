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
// Candidate actions of one ship.
std::vector<TGameAction> LegalActions(const TSimState& AState, int AUnitIndex);

}  // namespace kel

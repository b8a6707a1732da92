// Fleet command: one order for every ship of a side that can still act. The planning is a
// pure function of the battle; the window plays the planned actions one by one through the
// ordinary player path (fleet_command.cpp).
#pragma once

#include <vector>

#include "rules/types.h"

namespace kel {

struct TFleetOrder {
  bool Attack = false;  // the order names an enemy ship (else: sail toward the hex)
  std::vector<TGameAction> Actions;
};

// One action per ship of ASide that can still sail, planned on a scratch copy so later
// ships plan around earlier ones; every action passes the rules on that copy. Ships that
// cannot fire at the target sail toward it; a ship that cannot come closer gets nothing.
TFleetOrder PlanFleetOrder(const TSimState& AState, Byte ASide, const THexCoord& AHex);

}  // namespace kel

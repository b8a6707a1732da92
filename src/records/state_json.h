// The compact JSON form of a battle state.
#pragma once

#include "records/json_writer.h"
#include "rules/types.h"

namespace kel {

Json StateToJson(const TSimState& AState);
// False when the value is not a state; AState then holds what was read before the fault.
bool StateFromJson(const Json& AValue, TSimState& AState);

}  // namespace kel

// The compact JSON form of a battle state.
#pragma once

#include <cstdint>

#include "records/json_writer.h"
#include "rules/types.h"

namespace kel {

Json StateToJson(const TSimState& AState);
// False when the value is not a state (more than two full fleets of ships included); AState
// then holds what was read before the fault.
bool StateFromJson(const Json& AValue, TSimState& AState);

// A JSON number as a 64-bit integer (reals truncated); 0 for anything else or out of range.
std::int64_t JsonInt64Or0(const Json& AValue);

}  // namespace kel

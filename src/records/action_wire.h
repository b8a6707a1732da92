// The wire form of one action, as peers, tools and the service exchange it.
#pragma once

#include "records/json_writer.h"
#include "rules/types.h"

namespace kel {

Json ActionToJson(const TGameAction& AAction);
// False for anything but an object with "kind" (0..5) and "u"; other missing keys leave 0.
bool ActionFromJson(const Json& AValue, TGameAction& AAction);

}  // namespace kel

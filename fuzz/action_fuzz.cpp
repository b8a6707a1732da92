// One action in its wire form, checked and played on a real battle as the command line's
// "apply" does; what is accepted must read back the same after writing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "records/action_wire.h"
#include "rules/actions.h"
#include "rules/missions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kel::TSimState start = kel::CreateBattleState(kel::GetMission(0));
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  kel::TGameAction a;
  if (!kel::ActionFromJson(kel::JsonParse(text), a)) return 0;
  kel::TGameAction again;
  if (!kel::ActionFromJson(kel::ActionToJson(a), again) || !(again == a)) std::abort();
  std::string reason;
  if (kel::IsLegalAction(start, a, reason)) (void)kel::ApplyAction(start, a);
  return 0;
}

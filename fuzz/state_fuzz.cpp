// A battle state as the command line reads it (a bare state or {"state": ...}), then what
// the command line does with it: hash, write back, export as a map, list and play actions,
// end the turn.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "records/state_hash.h"
#include "records/state_json.h"
#include "rules/actions.h"
#include "rules/map_v2.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  kel::Json j = kel::JsonParse(text);
  if (j.is_object() && j.contains("state") && j["state"].is_object()) j = j["state"];
  kel::TSimState st;
  if (!kel::StateFromJson(j, st)) return 0;
  (void)kel::StateHash(st);
  kel::TSimState again;
  // What is accepted must read back the same after writing.
  if (!kel::StateFromJson(kel::StateToJson(st), again) || !(again == st)) std::abort();
  (void)kel::StateToCampaignJson(st, "Mapa");
  for (int u = 0; u < static_cast<int>(st.Units.size()) && u < 4; ++u)
    for (const kel::TGameAction& a : kel::LegalActions(st, u)) {
      (void)kel::ApplyAction(st, a);
      break;
    }
  if (st.CheckVictory(kel::vtEndOfTurn) == 0) st.EndTurn();
  return 0;
}

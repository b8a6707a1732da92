// Campaign and legacy map files as the map screens and the command line read them, with the
// JSON repair they fall back on; whatever is accepted must set up a battle.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rules/map_v2.h"
#include "rules/user_maps.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int fixes = 0;
  (void)kel::RepairJson(text, fixes);
  kel::TCampaignV2 camp;
  std::vector<std::string> messages;
  if (kel::ParseCampaign(text, camp, messages))
    for (const kel::TMapV2& m : camp.Maps) (void)kel::CreateMapBattleState(m.Mission, m.Facings);
  kel::TMissionDef mission;
  std::vector<kel::Byte> facings;
  if (kel::ParseLegacyMap(text, mission, facings, &messages))
    (void)kel::CreateMapBattleState(mission, facings);
  (void)kel::ReadMapText(text);
  // Pasted text: whatever is accepted gets a name that is a safe file name or refused.
  const kel::TMapImport imp = kel::ImportMapText(text);
  if (imp.Read.Ok) (void)kel::MapFileName(imp.Name);
  return 0;
}

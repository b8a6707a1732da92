// libFuzzer target for the readers of outside text in the rules library: campaign and map
// files, the JSON repair, language files and the formatter.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rules/format.h"
#include "rules/lang.h"
#include "rules/map_v2.h"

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
  (void)kel::ParseLanguageText(text);
  if (size < 512) {
    const kel::TFmtArg args[] = {7, -1.5, "text", 255};
    std::string out;
    (void)kel::FormatText(text, args, out);
  }
  return 0;
}

// A replay file as "replay verify" and the replay list read it: parsed, verified by playing
// it again, summarised.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/replay.h"
#include "rules/file_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (text.substr(0, kel::kUtf8Bom.size()) == kel::kUtf8Bom)
    text.remove_prefix(kel::kUtf8Bom.size());
  kel::TReplay r;
  if (!r.FromJson(kel::JsonParse(text))) return 0;
  std::string info;
  (void)r.Verify(info);
  (void)r.Summary();
  (void)kel::ReplayShareTitle(r);
  (void)kel::ReplayFileName(r, r.Title);
  (void)kel::JsonDump(r.ToJson());
  return 0;
}

// The packed replay text players paste or receive: unpacked, then read as a replay.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view packed(reinterpret_cast<const char*>(data), size);
  std::string text;
  if (!kel::UnpackReplayText(packed, text)) return 0;
  kel::TReplay r;
  if (r.FromJson(kel::JsonParse(text))) (void)r.Summary();
  return 0;
}

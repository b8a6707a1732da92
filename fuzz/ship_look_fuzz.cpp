// The ship colour file: read into a look, written back, named.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "records/ship_look.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  kel::TShipLook look = kel::BuiltInShipLook();
  if (!kel::LookFromJson(text, look)) return 0;
  (void)kel::LookToJson(look);
  for (int side = 0; side <= 3; ++side) (void)kel::ColorName(kel::SideLook(look, side).Fill, false);
  return 0;
}

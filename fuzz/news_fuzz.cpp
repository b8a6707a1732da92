// The news text of the about screen.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rules/text_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)kel::ParseNewsText(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}

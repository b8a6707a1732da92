// Language files, and their texts as format strings with the arguments the game passes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rules/format.h"
#include "rules/lang.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const kel::TFmtArg args[] = {7, -1.5, "text", 255};
  std::string out;
  for (const auto& [key, value] : kel::ParseLanguageText(text))
    (void)kel::FormatText(value, args, out);
  return 0;
}

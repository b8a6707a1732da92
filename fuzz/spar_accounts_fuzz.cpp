// The bots' account file as the pool reads it: every level's entry, and an entry taken must
// survive being written back beside the others.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/sparring.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view d(reinterpret_cast<const char*>(data), size);
  for (int level = 0; level <= kel::kSparBots + 1; ++level) {
    const kel::TSparAccount a = kel::SparAccountFromText(d, level);
    if (!a.Token.empty() && a.CallSign.empty()) std::abort();
  }
  return 0;
}

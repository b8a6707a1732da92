// One discovery datagram, as a host (a question) and as a searching guest (an answer) read
// it; an answer taken must read back the same after writing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/discovery.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view d(reinterpret_cast<const char*>(data), size);
  (void)kel::IsDiscoveryQuery(d, "kel");
  kel::TDiscoveryReply r;
  if (!kel::ParseDiscoveryReply(d, r)) return 0;
  kel::TDiscoveryReply again;
  if (!kel::ParseDiscoveryReply(kel::DiscoveryReplyText(r), again) || again.HostName != r.HostName ||
      again.GameId != r.GameId || again.Port != r.Port)
    std::abort();
  return 0;
}

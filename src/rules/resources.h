// Data files embedded in the binaries, looked up by name.
#pragma once

#include <optional>
#include <string_view>

namespace kel {

struct TResourceEntry {
  const char* Name;
  const char* Begin;
  const char* End;
};

// The bytes of the resource, or nothing when no resource has that name.
std::optional<std::string_view> FindResource(std::string_view AName);

// The resource as text, with a leading UTF-8 byte-order mark dropped.
std::optional<std::string_view> ResourceText(std::string_view AName);

}  // namespace kel

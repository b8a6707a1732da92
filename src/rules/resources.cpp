/*
 * Looks up embedded data by exact name with a linear scan of kResourceTable, viewing each entry's
 * bytes from Begin to End; ResourceText trims a leading mark off FindResource's view.
 */
#include "rules/resources.h"

namespace kel {

extern const TResourceEntry kResourceTable[];
extern const int kResourceCount;

std::optional<std::string_view> FindResource(std::string_view AName) {
  for (int i = 0; i < kResourceCount; ++i) {
    const TResourceEntry& e = kResourceTable[i];
    if (AName == e.Name) return std::string_view(e.Begin, static_cast<size_t>(e.End - e.Begin));
  }
  return std::nullopt;
}

std::optional<std::string_view> ResourceText(std::string_view AName) {
  auto r = FindResource(AName);
  // Only the returned view is shortened; the table's bytes are untouched.
  if (r && r->starts_with("\xEF\xBB\xBF")) r->remove_prefix(3);
  return r;
}

}  // namespace kel

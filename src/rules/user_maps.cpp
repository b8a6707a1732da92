/*
 * Turns map names into portable file names, saves map text into the user's maps folder, and reads
 * map files and pasted text into campaigns for the editor. MapFileName feeds SaveMapText.
 * ReadMapText is shared by ImportMapText and ListUserMaps, so a pasted map and a listed file are
 * judged alike. Messages starting with "CHYBA" mark refusals, and kMaxMapFileBytes bounds both
 * pasted text and files read from the folder.
 */
#include "rules/user_maps.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "rules/file_io.h"
#include "rules/format.h"
#include "rules/text_util.h"
#include "rules/utf8.h"

namespace kel {

namespace fs = std::filesystem;

namespace {

// Larger than any map anyone writes; keeps a stray huge file from being read whole.
constexpr std::uintmax_t kMaxMapFileBytes = 16u << 20;

// Drops C0 controls, DEL and C1 controls, the bidirectional marks, and the nine characters that
// some systems refuse in file names.
bool Dropped(std::uint32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;  // control characters
  if (c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069))
    return true;  // direction overrides that make a name read differently from its bytes
  switch (c) {
    case '"':
    case '*':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '\\':
    case '|':
      return true;
    default:
      return false;
  }
}

// Device names that other systems refuse as file names, with or without an extension.
bool ReservedName(std::string_view name) {
  // Only the part before the first dot is compared, upper-cased: "con.backup" and "Lpt3" are
  // reserved, while "COM0" and "COM10" are not.
  const std::string base = AsciiUpper(name.substr(0, name.find('.')));
  static const char* const kNames[] = {"CON", "PRN", "AUX", "NUL"};
  for (const char* n : kNames)
    if (base == n) return true;
  return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
         base[3] >= '1' && base[3] <= '9';
}

}  // namespace

std::string UserMapsFolder(const std::string& docs) {
  const std::string path =
      docs.empty() ? std::string(UserMapsFolderName) : docs + "/" + std::string(UserMapsFolderName);
  std::error_code ec;
  // Errors are caught in ec, so this never throws and returns the path either way; an empty docs
  // gives the bare relative folder name.
  fs::create_directories(path, ec);
  return path;
}

std::optional<std::string> MapFileName(std::string_view name) {
  if (!IsValidUtf8(name)) return std::nullopt;
  std::string kept;
  size_t i = 0;
  while (i < name.size()) {
    const std::uint32_t c = NextCodePoint(name, i);
    // Code points are re-encoded one by one, so only the dropped ones vanish.
    if (!Dropped(c)) AppendUtf8(c, kept);
  }
  // Leading dots would hide the file; trailing dots and blanks vanish on other systems.
  const size_t a = kept.find_first_not_of(" ."), b = kept.find_last_not_of(" .");
  if (a == std::string::npos) return std::nullopt;
  // For example, " ..my map. " becomes "my map".
  kept = kept.substr(a, b - a + 1);
  // The byte limit is checked after dropping and trimming, so a long name can still pass once
  // cleaned.
  if (kept.size() > MaxMapFileNameBytes || ReservedName(kept)) return std::nullopt;
  return kept + ".json";
}

TMapSave SaveMapText(const std::string& folder, std::string_view name, std::string_view text,
                     bool overwrite) {
  TMapSave r;
  const auto file = MapFileName(name);
  if (!file) {
    r.Result = msBadName;
    r.Message = Fmt("Název mapy „%s“ nejde použít jako jméno souboru.", ToValidUtf8(name));
    return r;
  }
  r.Path = folder + "/" + *file;
  std::error_code ec;
  // Said here: otherwise the write below only finds the folder missing.
  if (!fs::create_directories(folder, ec) && ec) {
    r.Result = msFailed;
    r.Message = Fmt("Složku map %s nejde vytvořit: %s.", folder, SystemErrorText(ec.value()));
    return r;
  }
  // symlink_status: a dangling link is an existing entry too.
  if (!overwrite && fs::exists(fs::symlink_status(r.Path, ec))) {
    r.Result = msExists;
    r.Message = Fmt("Soubor %s už existuje.", r.Path);
    return r;
  }
  std::string err;
  if (!WriteFileAtomic(r.Path, text, err)) {
    r.Result = msFailed;
    r.Message = err;
    return r;
  }
  r.Result = msSaved;
  return r;
}

// For campaign text the result is exactly what ParseCampaign reports; nothing is added to it.
TMapFileRead ReadMapText(std::string_view text) {
  TMapFileRead r;
  r.IsCampaign = IsCampaignText(text);
  if (r.IsCampaign) {
    r.Ok = ParseCampaign(text, r.Campaign, r.Messages);
    return r;
  }
  TMapV2 map;
  if (!ParseLegacyMap(text, map.Mission, map.Facings, &r.Messages)) {
    // A refusal with its own reason needs no second one.
    if (std::none_of(r.Messages.begin(), r.Messages.end(),
                     [](const std::string& m) { return m.starts_with("CHYBA"); }))
      r.Messages.emplace_back("CHYBA Soubor mapy je poškozený.");
    return r;
  }
  // A legacy map becomes a one-map campaign: map Id 1, the mission's names, and a size class
  // computed from its terrain. The campaign keeps only the Czech name.
  map.Id = 1;
  map.NameCZ = map.Mission.NameCZ;
  map.NameEN = map.Mission.NameEN;
  map.SizeClass = ComputeSizeClass(map.Mission.TerrainLayout);
  r.Campaign.NameCZ = map.NameCZ;
  r.Campaign.Maps.push_back(std::move(map));
  r.Ok = true;
  return r;
}

TMapImport ImportMapText(std::string_view text) {
  TMapImport r;
  // This is checked before parsing, so an oversized paste is never parsed.
  if (text.size() > kMaxMapFileBytes) {
    r.Read.Messages.push_back(
        Fmt("CHYBA text mapy má %d bajtů, víc než %d", text.size(), kMaxMapFileBytes));
    return r;
  }
  r.Read = ReadMapText(text);
  if (!r.Read.Ok) return r;
  int fixes = 0;
  // Campaign text is stored repaired and the fix count is discarded; legacy text is stored byte
  // for byte.
  r.Text = r.Read.IsCampaign ? RepairJson(text, fixes) : std::string(text);
  const TCampaignV2& c = r.Read.Campaign;
  r.Name = !c.Id.empty() ? c.Id : (!c.NameCZ.empty() ? c.NameCZ : "mapa_v2");
  return r;
}

std::vector<TUserMapFile> ListUserMaps(const std::string& folder) {
  std::vector<TUserMapFile> out;
  std::error_code ec;
  // Iteration stops quietly at the first error and keeps what was already collected, so a folder
  // that cannot be opened gives an empty list.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    // ".JSON" matches too. is_regular_file follows links, so a link to a file is listed.
    if (AsciiLower(p.extension().string()) != ".json" || !it->is_regular_file(ec)) continue;
    TUserMapFile f;
    f.Path = p.string();
    f.Name = p.stem().string();
    out.push_back(std::move(f));
  }
  // Files are sorted by full path in byte order before any is read, so the result does not depend
  // on directory order.
  std::sort(out.begin(), out.end(),
            [](const TUserMapFile& a, const TUserMapFile& b) { return a.Path < b.Path; });
  for (TUserMapFile& f : out) {
    std::string err;
    // Each file is read with the same byte cap as pasted text. A failed read leaves Read.Ok false
    // with the error as a "CHYBA" message.
    const auto bytes = ReadFileBytes(f.Path, err, kMaxMapFileBytes);
    if (!bytes) {
      f.Read.Messages.push_back("CHYBA " + err);
      continue;
    }
    f.Read = ReadMapText(*bytes);
  }
  return out;
}

}  // namespace kel

/*
 * Keeps one process-wide ship colour look and moves it to and from a JSON file. The look starts as
 * BuiltInShipLook inside CurrentShipLook; SideLook reads it, LookFromJson and LoadLook write into
 * it, and LookToJson and SaveLook read it out. Colours are stored as 8 upper-case hex digits by
 * Hex8 and read back by ReadHex, so a saved look loads unchanged. ShipLookPath chooses the file
 * unless SetShipLookPath has stored a path.
 */
#include "records/ship_look.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "records/json_writer.h"
#include "records/user_dirs.h"
#include "rules/file_io.h"
#include "rules/rounding.h"

namespace kel {

namespace {

constexpr const char* kLookFile = "lode_barvy.json";

std::string& LookPathOverride() {
  static std::string path;
  return path;
}

std::string Hex8(TColor c) {
  char buf[16];
  // Always 8 upper-case digits with leading zeros, so 0xFF34E8A8 gives "FF34E8A8", within the 8
  // digits ReadHex accepts.
  std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(c));
  return buf;
}

// 1..8 hexadecimal digits; anything else leaves AOut alone.
bool ReadHex(const Json& v, TColor& AOut) {
  if (!v.is_string()) return false;
  const std::string& s = v.get_ref<const std::string&>();
  if (s.empty() || s.size() > 8) return false;
  TColor r = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else
      return false;
    // At most 8 digits are allowed, so the 4-bit shifts never push a digit out of 32 bits; "1F"
    // gives 0x1F.
    r = (r << 4) | static_cast<TColor>(d);
  }
  AOut = r;
  return true;
}

// An integer JSON value within the range, else nothing.
bool ReadIntIn(const Json& o, const char* k, std::int64_t lo, std::int64_t hi, std::int64_t& AOut) {
  auto it = o.find(k);
  if (it == o.end() || !(it->is_number_integer())) return false;
  // An unsigned value above hi is clamped to hi + 1 before the cast, so a huge number such as 2^64
  // - 1 cannot wrap to a negative that passes the range test; it becomes hi + 1 and is rejected.
  const std::int64_t v = it->is_number_unsigned()
                             ? static_cast<std::int64_t>(std::min<std::uint64_t>(
                                   it->get<std::uint64_t>(), static_cast<std::uint64_t>(hi) + 1))
                             : it->get<std::int64_t>();
  if (v < lo || v > hi) return false;
  AOut = v;
  return true;
}

}  // namespace

TColor DimColor(TColor c) {
  auto ch = [c](int shift) {
    // Each channel is scaled on its own and the input alpha is dropped; for 0xFF34E8A8, red 52
    // gives 18.2 → 18, green 232 gives 81.2 → 81 and blue 168 gives 58.8 → 59, so the result is
    // 0xEE12513B.
    const double v = static_cast<double>((c >> shift) & 0xFF) * 0.35;
    return static_cast<TColor>(RoundHalfEven(v)) << shift;
  };
  return 0xEE000000u | ch(16) | ch(8) | ch(0);
}

TShipLook BuiltInShipLook() {
  TShipLook k;
  // Slots 1 and 2 have Sail 0, so with the default slots the Royal and Pirate ships keep their
  // pictures' own colours.
  k.Sides[0] = {0, 0xFF34E8A8, DimColor(0xFF34E8A8), 0xFF34E8A8};
  k.Sides[1] = {0, 0xFFFF3B3B, DimColor(0xFFFF3B3B), 0xFFFF3B3B};
  k.Sides[2] = {0xFF286EE6, 0xFF38BDF8, DimColor(0xFF286EE6), 0xFF38BDF8};
  k.Sides[3] = {0xFFF5821E, 0xFFFFD166, DimColor(0xFFF5821E), 0xFFFFD166};
  k.CanMove = 0xFFFFFFFF;
  k.Shade = 56;
  k.RoyalSlot = 1;
  k.PirateSlot = 2;
  return k;
}

TShipLook FourPlayerShipLook() {
  TShipLook k = BuiltInShipLook();
  const TColor c[4] = {0xFFFFFFFF, 0xFFF472B6, 0xFFF5C828, 0xFF34E8A8};
  for (size_t i = 0; i < 4; ++i) k.Sides[i] = {c[i], c[i], DimColor(c[i]), c[i]};
  k.CanMove = 0xFF38BDF8;
  return k;
}

const std::array<TPaletteColor, ShipPaletteSize>& ShipPalette() {
  static const std::array<TPaletteColor, ShipPaletteSize> kPalette = {{
      {0x00000000, "původní"},
      {0xFFFFFFFF, "bílá"},
      {0xFFF5C828, "žlutá"},
      {0xFFFFD166, "zlatá"},
      {0xFFF5821E, "oranžová"},
      {0xFFFF3B3B, "červená"},
      {0xFFB91C1C, "tmavě červená"},
      {0xFFF472B6, "růžová"},
      {0xFF9646D2, "fialová"},
      {0xFF286EE6, "modrá"},
      {0xFF38BDF8, "světle modrá"},
      {0xFF14B8A6, "tyrkysová"},
      {0xFF34E8A8, "mátová"},
      {0xFF28AF46, "zelená"},
      {0xFF94A3B8, "šedá"},
      {0xFF1C1C20, "černá"},
  }};
  return kPalette;
}

TShipLook& CurrentShipLook() {
  static TShipLook look = BuiltInShipLook();
  return look;
}

TShipColors SideLook(const TShipLook& k, int side) {
  auto slot = [&k](std::int32_t s) {
    // Slot 1 maps to Sides[0]; a stored slot such as 0 or 5 also falls back to Sides[0] instead of
    // indexing out of range.
    return k.Sides[static_cast<size_t>(s >= 1 && s <= 4 ? s - 1 : 0)];
  };
  if (side == 1) return slot(k.RoyalSlot);
  if (side == 2) return slot(k.PirateSlot);
  return {0, 0xFF94A3B8, 0xEE1E293B, 0xFF94A3B8};
}

TShipColors SideLook(int side) {
  return SideLook(CurrentShipLook(), side);
}

int PaletteIndex(TColor c, bool dimmed) {
  const auto& p = ShipPalette();
  // DimColor(0) is 0xEE000000, so if the dimmed search began at 0 that value would be named as
  // entry 0.
  for (int i = dimmed ? 1 : 0; i < ShipPaletteSize; ++i) {
    const TColor pc = p[static_cast<size_t>(i)].Color;
    if ((dimmed ? DimColor(pc) : pc) == c) return i;
  }
  return -1;
}

std::string ColorName(TColor c, bool dimmed) {
  const int i = PaletteIndex(c, dimmed);
  if (i >= 0) return ShipPalette()[static_cast<size_t>(i)].Name;
  return "vlastní " + Hex8(c);
}

std::string LookToJson(const TShipLook& k) {
  Json j = Json::object();
  j["royal"] = k.RoyalSlot;
  j["pirate"] = k.PirateSlot;
  j["canmove"] = Hex8(k.CanMove);
  j["shade"] = k.Shade;
  Json sides = Json::array();
  for (const TShipColors& s : k.Sides) {
    Json o = Json::object();
    o["sail"] = Hex8(s.Sail);
    o["ring"] = Hex8(s.Ring);
    o["fill"] = Hex8(s.Fill);
    o["done"] = Hex8(s.Done);
    sides.push_back(std::move(o));
  }
  j["sides"] = std::move(sides);
  return JsonDump(j);
}

std::string LookToJson() {
  return LookToJson(CurrentShipLook());
}

bool LookFromJson(std::string_view AText, TShipLook& ALook) {
  // SaveLook writes a byte-order mark before the JSON, so it is removed here for the saved file to
  // parse back.
  if (AText.substr(0, kUtf8Bom.size()) == kUtf8Bom) AText.remove_prefix(kUtf8Bom.size());
  const Json j = JsonParse(AText);
  if (!j.is_object()) return false;
  // Keys that are missing or fail a check leave the copied value, so a partial file changes only
  // what it names.
  TShipLook k = ALook;
  std::int64_t v = 0;
  if (ReadIntIn(j, "royal", 1, 4, v)) k.RoyalSlot = static_cast<std::int32_t>(v);
  if (ReadIntIn(j, "pirate", 1, 4, v)) k.PirateSlot = static_cast<std::int32_t>(v);
  if (ReadIntIn(j, "shade", 0, 255, v)) k.Shade = static_cast<Byte>(v);
  if (auto it = j.find("canmove"); it != j.end()) ReadHex(*it, k.CanMove);
  if (auto it = j.find("sides"); it != j.end() && it->is_array()) {
    // Only the first four entries are read; a shorter array leaves the remaining slots as they
    // were.
    for (size_t i = 0; i < it->size() && i < 4; ++i) {
      const Json& o = (*it)[i];
      if (!o.is_object()) continue;
      TShipColors& s = k.Sides[i];
      if (auto f = o.find("sail"); f != o.end()) ReadHex(*f, s.Sail);
      if (auto f = o.find("ring"); f != o.end()) ReadHex(*f, s.Ring);
      if (auto f = o.find("fill"); f != o.end()) ReadHex(*f, s.Fill);
      if (auto f = o.find("done"); f != o.end()) ReadHex(*f, s.Done);
    }
  }
  ALook = k;
  return true;
}

bool LookFromJson(std::string_view AText) {
  return LookFromJson(AText, CurrentShipLook());
}

std::string ShipLookPath() {
  if (!LookPathOverride().empty()) return LookPathOverride();
  const std::filesystem::path exe = ExeDir();
  const std::filesystem::path tests = exe.parent_path().parent_path() / "Tests";
  std::error_code ec;
  // For an executable folder /x/build/bin this checks /x/Tests; the error code keeps a missing or
  // unreadable folder from throwing.
  if (std::filesystem::is_directory(tests, ec)) return (tests / kLookFile).string();
  return (exe / kLookFile).string();
}

void SetShipLookPath(const std::string& APath) {
  LookPathOverride() = APath;
}

bool SaveLook(std::string& AResult) {
  const std::string path = ShipLookPath();
  std::string text(kUtf8Bom), err;
  text += LookToJson();
  if (!WriteFileAtomic(path, text, err)) {
    AResult = path + " — " + err;
    return false;
  }
  AResult = path;
  return true;
}

bool LoadLook(std::string& AResult) {
  const std::string path = ShipLookPath();
  struct stat sb {};
  // stat comes first so a missing file (ENOENT, or ENOTDIR when part of the path is a file) gets
  // its own message, apart from other errors shown with strerror.
  if (::stat(path.c_str(), &sb) != 0) {
    const int e = errno;
    AResult = path + (e == ENOENT || e == ENOTDIR ? std::string(" — soubor není")
                                                  : " — " + std::string(std::strerror(e)));
    return false;
  }
  std::string err;
  const auto bytes = ReadFileBytes(path, err);
  if (!bytes) {
    AResult = err;
    return false;
  }
  // Fails only when the text does not give a JSON object; invalid values inside are skipped and
  // the rest is still applied to the current look.
  if (!LookFromJson(*bytes)) {
    AResult = path + " — vadný obsah";
    return false;
  }
  AResult = path;
  return true;
}

}  // namespace kel

// Ship colour looks: how the two sides are told apart on the board. One process-wide look
// holds four colour sets ("slots") and which slot each side uses. Colours are 32-bit ARGB.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "rules/hex.h"

namespace kel {

using TColor = std::uint32_t;

struct TShipColors {
  TColor Sail = 0;  // tint of the ship picture; 0 = the picture's own colours
  TColor Ring = 0;  // ring of ships the local player cannot command right now
  TColor Fill = 0;  // disc under the ship
  TColor Done = 0;  // ring of an own ship that has acted or has no AP left

  friend bool operator==(const TShipColors&, const TShipColors&) = default;
};

struct TShipLook {
  std::array<TShipColors, 4> Sides{};
  TColor CanMove = 0;  // ring of an own ship that may still act
  Byte Shade = 0;      // alpha of the black veil over a ship that has acted
  std::int32_t RoyalSlot = 1;
  std::int32_t PirateSlot = 2;

  friend bool operator==(const TShipLook&, const TShipLook&) = default;
};

// 0xEE000000 with each of red, green and blue times 0.35, rounded half to even.
TColor DimColor(TColor AColor);

TShipLook BuiltInShipLook();
// White, pink, yellow and mint for slots 1..4; a light blue CanMove ring.
TShipLook FourPlayerShipLook();

struct TPaletteColor {
  TColor Color;
  const char* Name;
};
inline constexpr int ShipPaletteSize = 16;
const std::array<TPaletteColor, ShipPaletteSize>& ShipPalette();

// The process-wide look; starts as the built-in one.
TShipLook& CurrentShipLook();

// Side 1 and 2 through their slots (a slot outside 1..4 counts as 1); any other side gets
// a neutral grey set.
TShipColors SideLook(const TShipLook& ALook, int ASide);
TShipColors SideLook(int ASide);

// The first palette index with that colour (with ADimmed: the first from 1 whose
// DimColor is it); -1 when none.
int PaletteIndex(TColor AColor, bool ADimmed);
// The palette name, or "vlastní " and the colour as 8 upper-case hex digits.
std::string ColorName(TColor AColor, bool ADimmed);

std::string LookToJson(const TShipLook& ALook);
std::string LookToJson();
// Applies the text to a copy of ALook; ALook changes only when the text is a JSON object.
// Out-of-range values keep the old ones.
bool LookFromJson(std::string_view AText, TShipLook& ALook);
bool LookFromJson(std::string_view AText);

// "lode_barvy.json" in the folder "Tests" two levels above the executable when it exists,
// else beside the executable; a setting tests redirect.
std::string ShipLookPath();
void SetShipLookPath(const std::string& APath);
// Writes the current look. AResult is the path, or the path, " — " and the reason.
bool SaveLook(std::string& AResult);
// Reads into the current look. On failure AResult is the path followed by " — soubor
// není", " — vadný obsah" or " — " and the reason.
bool LoadLook(std::string& AResult);

}  // namespace kel

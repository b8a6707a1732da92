// What the battle screen says in a networked battle, as plain functions without Qt: the
// start card and status, the version advice, why a game was voided and the emotes.
#pragma once

#include <string>
#include <string_view>

#include "rules/types.h"

namespace kel {

// Two version texts compared as a player reads them: digit runs as numbers, other
// characters by code, the first difference decides, a text that ends first is lower.
int CompareVersions(std::string_view A, std::string_view B);

// "starší verze hry — ať si aplikaci aktualizuje" … for the peer's version AOpp against
// the own AOwn (AOpp empty: the peer sent none).
std::string VersionAdvice(std::string_view AOpp, std::string_view AOwn);

// The dialog text of a game voided for AEndReason ("illegal", "desync", …).
std::string NetVoidText(const std::string& AEndReason);

// "Královskou flotilu" / "Piráty" (whom the player commands), "Královská flotila" /
// "Piráti" (who moves first).
std::string FleetAccusative(Byte AOwner);
std::string FleetNominative(Byte AOwner);

// "Mise %d: %s\nBonusy kapitánů: %s\nHraješ za %s — začíná %s." of the start card.
std::string NetStartCardText(int AMissionId, const std::string& AMissionName, bool ABonuses,
                             Byte ALocalOwner, Byte AFirstOwner);
// "Síťová hra s %s — hraješ za %s, jsi na tahu" or "… na tahu je soupeř".
std::string NetStartStatus(const std::string& AOppName, Byte ALocalOwner, bool AMyTurn);

// The emote of codes 1..9 (👍 … ☠), empty for any other code.
std::string EmoteGlyph(int ACode);
inline constexpr int EmoteCount = 9;
// The toast: the emote, two spaces and the sender's name.
std::string EmoteToast(int ACode, const std::string& ASender);

}  // namespace kel

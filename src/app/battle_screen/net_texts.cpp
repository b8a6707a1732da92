/*
 * Builds the Czech texts the battle screen shows in a networked battle. CompareVersions walks two
 * version strings side by side, reading digit runs through DigitRun as numbers and comparing every
 * other character by byte. VersionAdvice uses it to tell which side should update. The fleet-name
 * helpers feed the start card and the start status, and EmoteToast builds on EmoteGlyph.
 */
#include "app/battle_screen/net_texts.h"

#include "rules/format.h"

namespace kel {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The number of a digit run; runs longer than any version's are compared by length first.
std::string_view DigitRun(std::string_view s, size_t& i) {
  const size_t start = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  std::string_view run = s.substr(start, i - start);
  while (run.size() > 1 && run.front() == '0') run.remove_prefix(1);
  return run;
}

}  // namespace

int CompareVersions(std::string_view A, std::string_view B) {
  size_t i = 0, j = 0;
  while (i < A.size() && j < B.size()) {
    if (IsDigit(A[i]) && IsDigit(B[j])) {
      const std::string_view x = DigitRun(A, i), y = DigitRun(B, j);
      // A longer stripped run is the bigger number: "1.10" against "1.9" gives runs "10" and "9",
      // so the length 2 beats 1 and the result is 1.
      if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
      // Runs of equal length compare as text, which for digits matches their numeric order.
      if (x != y) return x < y ? -1 : 1;
      continue;
    }
    const auto x = static_cast<unsigned char>(A[i]), y = static_cast<unsigned char>(B[j]);
    if (x != y) return x < y ? -1 : 1;
    ++i;
    ++j;
  }
  // Every compared position was equal, so the longer text is higher: "1.2.1" beats "1.2".
  if (i < A.size()) return 1;
  if (j < B.size()) return -1;
  return 0;
}

std::string VersionAdvice(std::string_view AOpp, std::string_view AOwn) {
  if (AOpp.empty()) return "starší verze hry — ať si aplikaci aktualizuje";
  if (AOpp == AOwn) return "jiná verze hry";
  // Texts that differ but compare as equal, such as "1.01" and "1.1", also fall here and read as
  // the older version.
  if (CompareVersions(AOpp, AOwn) <= 0)
    return Fmt("starší verze v%s — ať si aplikaci aktualizuje", std::string(AOpp));
  return Fmt("novější verze v%s — aktualizuj si aplikaci", std::string(AOpp));
}

std::string NetVoidText(const std::string& AEndReason) {
  if (AEndReason == "illegal") return "Soupeřův tah neodpovídá pravidlům — hra zrušena, bez ELO.";
  if (AEndReason == "desync")
    return "Stav hry se rozjel (kontrolní součet nesedí) — hra zrušena, bez ELO.";
  if (AEndReason == "dispute")
    return "Výsledek se neshoduje se soupeřem (spor) — hra zrušena, bez ELO.";
  if (AEndReason == "bot_timeout") return "AI bot nestihl tah — hra zrušena, bez ELO.";
  // Any other reason is shown raw inside the parentheses.
  return "Server hru zrušil (" + AEndReason + ") — bez ELO.";
}

std::string FleetAccusative(Byte AOwner) {
  // Owner 1 is the royal fleet, and every other value means the pirates.
  return AOwner == 1 ? "Královskou flotilu" : "Piráty";
}

std::string FleetNominative(Byte AOwner) {
  return AOwner == 1 ? "Královská flotila" : "Piráti";
}

std::string NetStartCardText(int AMissionId, const std::string& AMissionName, bool ABonuses,
                             Byte ALocalOwner, Byte AFirstOwner) {
  // AMissionId counts from zero, so the card shows it plus one.
  return Fmt("Mise %d: %s\nBonusy kapitánů: %s\nHraješ za %s — začíná %s.", AMissionId + 1,
             AMissionName, ABonuses ? "ano" : "ne", FleetAccusative(ALocalOwner),
             FleetNominative(AFirstOwner));
}

std::string NetStartStatus(const std::string& AOppName, Byte ALocalOwner, bool AMyTurn) {
  return Fmt(AMyTurn ? "Síťová hra s %s — hraješ za %s, jsi na tahu"
                     : "Síťová hra s %s — hraješ za %s, na tahu je soupeř",
             AOppName, FleetAccusative(ALocalOwner));
}

std::string EmoteGlyph(int ACode) {
  static const char* const kGlyphs[EmoteCount] = {"👍", "👎", "🙂", "😮", "❓", "⏳", "👋", "😂", "☠"};
  if (ACode < 1 || ACode > EmoteCount) return {};
  // Codes are 1-based, so code 1 maps to index 0.
  return kGlyphs[ACode - 1];
}

std::string EmoteToast(int ACode, const std::string& ASender) {
  // For an unknown code the glyph is empty and the toast is just two spaces and the name.
  return EmoteGlyph(ACode) + "  " + ASender;
}

}  // namespace kel

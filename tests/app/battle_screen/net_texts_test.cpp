// The networked battle's texts: versions compared as players read them, the advice on a
// version mismatch, why a game was voided, the start card and the emotes.
#include <gtest/gtest.h>

#include "app/battle_screen/net_texts.h"

namespace kel {
namespace {

TEST(NetTexts, VersionsCompareByDigitRunsAndTheAdviceFollows) {
  struct TCase {
    const char* Opp;
    const char* Own;
    int Cmp;
    const char* Advice;
  };
  const TCase cases[] = {
      {"0.11.9g", "0.11.9g", 0, "jiná verze hry"},
      {"0.11.10", "0.11.9g", 1, "novější verze v0.11.10 — aktualizuj si aplikaci"},
      {"0.11.9", "0.11.9g", -1, "starší verze v0.11.9 — ať si aplikaci aktualizuje"},
      {"0.11.9h", "0.11.9g", 1, "novější verze v0.11.9h — aktualizuj si aplikaci"},
      {"0.2", "0.11.9g", -1, "starší verze v0.2 — ať si aplikaci aktualizuje"},
      // The same numbers written differently compare equal: the peer is told to update.
      {"0.011.9g", "0.11.9g", 0, "starší verze v0.011.9g — ať si aplikaci aktualizuje"},
      {"", "0.11.9g", -1, "starší verze hry — ať si aplikaci aktualizuje"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Opp);
    const int cmp = CompareVersions(c.Opp, c.Own);
    EXPECT_EQ(cmp < 0 ? -1 : (cmp > 0 ? 1 : 0), c.Cmp);
    EXPECT_EQ(CompareVersions(c.Own, c.Opp), -cmp);
    EXPECT_EQ(VersionAdvice(c.Opp, c.Own), c.Advice);
  }
}

TEST(NetTexts, VoidReasonsAndTheStartCard) {
  EXPECT_EQ(NetVoidText("illegal"), "Soupeřův tah neodpovídá pravidlům — hra zrušena, bez ELO.");
  EXPECT_EQ(NetVoidText("desync"),
            "Stav hry se rozjel (kontrolní součet nesedí) — hra zrušena, bez ELO.");
  EXPECT_EQ(NetVoidText("remote"), "Server hru zrušil (remote) — bez ELO.");

  EXPECT_EQ(NetStartCardText(2, "Mělčiny", false, 2, 1),
            "Mise 3: Mělčiny\nBonusy kapitánů: ne\nHraješ za Piráty — začíná Královská flotila.");
  EXPECT_EQ(NetStartStatus("Jana", 1, true),
            "Síťová hra s Jana — hraješ za Královskou flotilu, jsi na tahu");
  EXPECT_EQ(NetStartStatus("Jana", 2, false),
            "Síťová hra s Jana — hraješ za Piráty, na tahu je soupeř");
}

TEST(NetTexts, EmotesOneToNine) {
  EXPECT_EQ(EmoteGlyph(1), "👍");
  EXPECT_EQ(EmoteGlyph(9), "☠");
  EXPECT_EQ(EmoteGlyph(0), "");
  EXPECT_EQ(EmoteGlyph(10), "");
  EXPECT_EQ(EmoteToast(7, "ty"), "👋  ty");
}

}  // namespace
}  // namespace kel

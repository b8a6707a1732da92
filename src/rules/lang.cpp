/*
 * Serves the game's text in a chosen language from a process-wide language number, two key=text
 * tables and a fixed table of built-in rows. LangText consults the English table only when the
 * language is 1 and otherwise goes straight to Czech, so German and Polish get Czech file texts
 * while BuiltInText has all four. Each table is parsed by ParseLanguageText from the resource that
 * LoadLanguageFile fetches. A change of language is seen by the next lookup, since the number is
 * read on every call.
 */
#include "rules/lang.h"

#include <array>
#include <atomic>
#include <span>

#include "rules/resources.h"
#include "rules/text_util.h"
#include "rules/utf8.h"

namespace kel {

namespace {

// Stored as given; CurrentLanguage clamps it on every read, so SetCurrentLanguage accepts any int.
std::atomic<int> gLanguage{0};

// Each table is read on its first lookup and kept for the run.
const TLangTable& CzechTable() {
  // The language runs this initialiser once, even if several threads make the first call together.
  // A missing resource leaves the table empty for the whole run, and every lookup then falls
  // through.
  static const TLangTable t = LoadLanguageFile("LANG_CZ");
  return t;
}

const TLangTable& EnglishTable() {
  static const TLangTable t = LoadLanguageFile("LANG_EN");
  return t;
}

// Text is indexed by the language number, so each array must stay in the order Czech, English,
// German, Polish.
struct TBuiltInRow {
  int Row;
  std::array<const char*, 4> Text;
};

// Found by a linear scan on Row, so row numbers need not be contiguous or sorted.
const TBuiltInRow kBuiltIn[] = {
    {BuiltInVictory,
     {"VÍTĚZSTVÍ! Cíl mise byl úspěšně splněn!", "VICTORY! The mission objective is achieved!",
      "SIEG! Das Missionsziel wurde erfüllt!", "ZWYCIĘSTWO! Cel misji został osiągnięty!"}},
    {BuiltInDefeat,
     {"PORÁŽKA! Flotila byla potopena.", "DEFEAT! The fleet has been sunk.",
      "NIEDERLAGE! Die Flotte wurde versenkt.", "PORAŻKA! Flota została zatopiona."}},
    {BuiltInRulesTitle,
     {"NÁMOŘNÍ STRATEGIE & PRAVIDLA:", "NAVAL STRATEGY & RULES:", "SEESTRATEGIE & REGELN:",
      "STRATEGIA MORSKA I ZASADY:"}},
    {BuiltInRulesText,
     {"• LODĚ: příď = kurz, děla jsou na bocích (nejsilnější kolmo, zóna Z5). Příďová děla "
      "jen s vylepšením, bombarda střílí kamkoli.\n"
      "• AP: plavba stojí cenu terénu (moře 1, mělčina a přístav 2); kurz během plavby je "
      "zdarma.\n"
      "• Otočení na místě 1 AP (o jakýkoli úhel); změna kurzu v cíli plavby 1 AP.\n"
      "• Salva 1 AP, bez AP salva nejde. Po 1. salvě se zbylé AP půlí; 2. salva jen z místa; "
      "plavba po salvě = ústup a ukončí tah lodi.\n"
      "• OVLÁDÁNÍ: klikni na loď → azurová pole = plavba (2. kliknutí = vyplout); klikni na "
      "nepřítele = zaměřit, znovu = salva.\n"
      "• ⟲ ⟳ otočí loď nebo kurz v cíli plánu; dole Další loď, Loď ukončit, Konec tahu.",
      //
      "• SHIPS: the bow is the heading, the guns are on the broadsides (strongest straight "
      "abeam, zone Z5). Bow guns only with an upgrade; the mortar ketch fires in any "
      "direction.\n"
      "• AP: sailing costs the terrain's price (sea 1, shallows and harbour 2); changing "
      "heading while sailing is free.\n"
      "• Turning in place costs 1 AP (any angle); a new heading at the end of a sail costs "
      "1 AP.\n"
      "• A salvo costs 1 AP; without AP there is no salvo. After the 1st salvo the remaining "
      "AP are halved; the 2nd salvo only from where the ship stands; sailing after a salvo is "
      "a retreat and ends the ship's turn.\n"
      "• CONTROLS: click a ship → azure hexes = where it can sail (click again = set sail); "
      "click an enemy = aim, again = fire.\n"
      "• ⟲ ⟳ turn the ship or the heading at the end of the plan; below: Next ship, End "
      "ship, End turn.",
      //
      "• SCHIFFE: der Bug gibt den Kurs an, die Kanonen stehen an den Breitseiten (am "
      "stärksten quer ab, Zone Z5). Buggeschütze nur mit Verbesserung, die Bombarde feuert in "
      "jede Richtung.\n"
      "• AP: Segeln kostet den Preis des Geländes (Meer 1, Untiefe und Hafen 2); Kurswechsel "
      "während der Fahrt sind kostenlos.\n"
      "• Drehen auf der Stelle 1 AP (um jeden Winkel); neuer Kurs am Ziel der Fahrt 1 AP.\n"
      "• Salve 1 AP, ohne AP keine Salve. Nach der 1. Salve werden die restlichen AP "
      "halbiert; die 2. Salve nur vom Platz aus; Segeln nach einer Salve ist Rückzug und "
      "beendet den Zug des Schiffs.\n"
      "• STEUERUNG: Schiff anklicken → azurblaue Felder = Fahrt (2. Klick = lossegeln); "
      "Gegner anklicken = zielen, nochmals = Salve.\n"
      "• ⟲ ⟳ drehen das Schiff oder den Kurs am Ziel des Plans; unten Nächstes Schiff, "
      "Schiff beenden, Zug beenden.",
      //
      "• OKRĘTY: dziób = kurs, działa są na burtach (najsilniejsze prostopadle, strefa Z5). "
      "Działa dziobowe tylko z ulepszeniem, bombarda strzela w każdą stronę.\n"
      "• AP: żegluga kosztuje cenę terenu (morze 1, płycizna i port 2); zmiana kursu w "
      "trakcie żeglugi jest darmowa.\n"
      "• Obrót w miejscu 1 AP (o dowolny kąt); zmiana kursu u celu żeglugi 1 AP.\n"
      "• Salwa 1 AP, bez AP nie ma salwy. Po 1. salwie pozostałe AP są dzielone na pół; 2. "
      "salwa tylko z miejsca; żegluga po salwie = odwrót i kończy ruch okrętu.\n"
      "• STEROWANIE: kliknij okręt → lazurowe pola = żegluga (2. kliknięcie = wypłyń); "
      "kliknij wroga = wyceluj, ponownie = salwa.\n"
      "• ⟲ ⟳ obracają okręt lub kurs u celu planu; na dole Następny okręt, Zakończ okręt, "
      "Koniec tury."}},
    {BuiltInDraw, {"Remíza.", "Draw.", "Unentschieden.", "Remis."}},
};

}  // namespace

// Keeps the result within 0..3: a stored 7 reads as 3 and -2 as 0. This keeps BuiltInText's array
// index within its four entries.
int CurrentLanguage() {
  const int l = gLanguage.load(std::memory_order_relaxed);
  return l < 0 ? 0 : (l > 3 ? 3 : l);
}

void SetCurrentLanguage(int ALanguage) {
  // Relaxed order is enough because only the number itself is shared; no other data is published
  // with it.
  gLanguage.store(ALanguage, std::memory_order_relaxed);
}

TLangTable ParseLanguageText(std::string_view text) {
  TLangTable t;
  // A leading three-byte marker is dropped so that it does not become part of the first key.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  for (std::string_view line : SplitLines(text)) {
    line = Trim(line);
    // Only a '#' as the first character of the trimmed line marks a comment; a '#' later in the
    // line stays in the text.
    if (line.empty() || line.front() == '#') continue;
    const size_t eq = line.find('=');
    // A line with no '=' is ignored, and so is a line whose trimmed text starts with '=' and so
    // has an empty key. " a = " gives key "a" with an empty value.
    if (eq == std::string_view::npos || eq == 0) continue;
    const std::string_view key = Trim(line.substr(0, eq));
    const std::string_view raw = Trim(line.substr(eq + 1));
    std::string value;
    value.reserve(raw.size());
    // Only backslash followed by n is unescaped. Any other backslash is copied as typed, so
    // backslash-t stays two characters and a lone trailing backslash is kept.
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n') {
        value += '\n';
        ++i;
      } else {
        value += raw[i];
      }
    }
    // insert_or_assign lets a later duplicate key replace the earlier value. The value is passed
    // through ToValidUtf8 after unescaping.
    t.insert_or_assign(std::string(key), ToValidUtf8(value));
  }
  return t;
}

TLangTable LoadLanguageFile(std::string_view AResourceName) {
  const auto text = ResourceText(AResourceName);
  // A missing resource is not an error here; callers just see an empty table.
  if (!text) return {};
  return ParseLanguageText(*text);
}

// Returns a copy. An English hit wins only for language 1, and a miss there still tries Czech. A
// key in neither table comes back unchanged, so LangText("x.y") with no entry returns "x.y".
std::string LangText(std::string_view key) {
  if (CurrentLanguage() == 1) {
    const TLangTable& en = EnglishTable();
    if (auto it = en.find(key); it != en.end()) return it->second;
  }
  const TLangTable& cz = CzechTable();
  if (auto it = cz.find(key); it != cz.end()) return it->second;
  return std::string(key);
}

std::string LangFormat(std::string_view key, std::initializer_list<TFmtArg> args) {
  // The initializer list's backing array lives until the end of the full expression, so the span
  // stays valid for the whole FmtArgs call.
  return FmtArgs(LangText(key), std::span<const TFmtArg>(args.begin(), args.size()));
}

// An unknown row gives an empty string rather than the row number or a fallback language.
std::string BuiltInText(int row) {
  for (const TBuiltInRow& r : kBuiltIn)
    if (r.Row == row) return r.Text[static_cast<size_t>(CurrentLanguage())];
  return {};
}

}  // namespace kel

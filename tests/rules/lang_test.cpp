/*
 * Tests the language layer. ParseLanguageText reads key=value lines, LangText looks a key up,
 * LangFormat fills a looked-up text through the formatter, and BuiltInText returns fixed rows. The
 * current language is global state, so tests switch it only through LanguageScope, which sets it
 * back to 0 on exit. The LangFiles tests read the shipped LANG_CZ and LANG_EN tables. They check
 * that both hold the same keys, that every key listed in the test data exists and is non-empty,
 * and that each text's placeholders match the arguments the screens pass.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "rules/format.h"
#include "rules/lang.h"
#include "rules/text_util.h"

namespace kel {
namespace {

// Switches the language for one test and back.
struct LanguageScope {
  explicit LanguageScope(int l) { SetCurrentLanguage(l); }
  // Restores language 0, not whatever was current before, so every test starts and ends on the
  // default.
  ~LanguageScope() { SetCurrentLanguage(0); }
};

TEST(Lang, FileLines) {
  // The input shows these parse rules. The byte-order mark and CR before LF are skipped, and
  // comment lines are dropped even when indented. Lines with no "=" or a leading "=" are ignored.
  // The key and value are trimmed, and only the first "=" splits, so "x = y" survives. A written
  // \n becomes a newline, a later duplicate wins, and an empty value is kept.
  const TLangTable t = ParseLanguageText(
      "\xEF\xBB\xBF# comment=not a key\r\n"
      "a.b=x = y\r\n"
      "=starts with equals\n"
      "no equals sign\n"
      "  spaced.key  =  trimmed text  \n"
      "\n"
      "two.lines=first\\nsecond\n"
      "dup=old\n"
      "dup=new\n"
      "   # indented comment=x\n"
      "empty=\n");
  const TLangTable want = {{"a.b", "x = y"},
                           {"spaced.key", "trimmed text"},
                           {"two.lines", "first\nsecond"},
                           {"dup", "new"},
                           {"empty", ""}};
  EXPECT_EQ(t, want);
}

TEST(Lang, LookupFallsBackToCzechThenToTheKey) {
  // Lookup goes from the current language, to Czech, to the key itself. Language 2 has no file, so
  // it reads Czech.
  EXPECT_EQ(LangText("settings.title"), "Nastavení");
  EXPECT_EQ(LangText("no.such.key"), "no.such.key");
  {
    LanguageScope en(1);
    EXPECT_EQ(LangText("settings.title"), "Settings");
    EXPECT_EQ(LangText("no.such.key"), "no.such.key");
  }
  {
    LanguageScope de(2);  // no German file: Czech
    EXPECT_EQ(LangText("settings.title"), "Nastavení");
  }
  // A key only the Czech file has is still found in English.
  const TLangTable cz = LoadLanguageFile("LANG_CZ"), en = LoadLanguageFile("LANG_EN");
  // EnglishHasTheCzechKeys expects no Czech-only keys, so this loop normally runs no checks. It
  // only matters while the English file lags behind.
  for (const auto& [key, text] : cz)
    if (!en.contains(key)) {
      LanguageScope l(1);
      EXPECT_EQ(LangText(key), text);
    }
}

TEST(Lang, CurrentLanguageIsClamped) {
  {
    LanguageScope l(9);
    // The setter clamps into 0 to 3: 9 becomes 3 and -1 becomes 0.
    EXPECT_EQ(CurrentLanguage(), 3);
  }
  {
    LanguageScope l(-1);
    EXPECT_EQ(CurrentLanguage(), 0);
  }
  EXPECT_EQ(CurrentLanguage(), 0);
}

TEST(Lang, FormatFillsOrGivesTheTextBack) {
  EXPECT_EQ(LangFormat("settings.hint", {"Jan"}), "Ukládá se do profilu kapitána Jan");
  // When formatting fails (a missing argument, or an int for %s), the text comes back with its
  // placeholder intact. A missing key returns the key.
  EXPECT_EQ(LangFormat("settings.hint", {}), "Ukládá se do profilu kapitána %s");
  EXPECT_EQ(LangFormat("settings.hint", {7}), "Ukládá se do profilu kapitána %s");
  EXPECT_EQ(LangFormat("guide.step", {2, 9}), "2 / 9");
  EXPECT_EQ(LangFormat("missing.key", {1}), "missing.key");
}

TEST(Lang, BuiltInRows) {
  EXPECT_EQ(BuiltInText(BuiltInVictory), "VÍTĚZSTVÍ! Cíl mise byl úspěšně splněn!");
  EXPECT_EQ(BuiltInText(BuiltInDefeat), "PORÁŽKA! Flotila byla potopena.");
  EXPECT_EQ(BuiltInText(BuiltInRulesTitle), "NÁMOŘNÍ STRATEGIE & PRAVIDLA:");
  EXPECT_EQ(BuiltInText(BuiltInDraw), "Remíza.");
  const std::string rules = BuiltInText(BuiltInRulesText);
  const auto lines = SplitLines(rules);
  // The rules text must split into exactly 6 lines in every language, because the checks below
  // index its lines directly.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[2], "• Otočení na místě 1 AP (o jakýkoli úhel); změna kurzu v cíli plavby 1 AP.");
  EXPECT_EQ(lines[5],
            "• ⟲ ⟳ otočí loď nebo kurz v cíli plánu; dole Další loď, Loď ukončit, Konec tahu.");
  // Row numbers with no entry, such as 0 and 1000, give an empty string.
  EXPECT_EQ(BuiltInText(0), "");
  EXPECT_EQ(BuiltInText(1000), "");
  for (int l = 1; l <= 3; ++l) {
    LanguageScope s(l);
    for (int row :
         {BuiltInVictory, BuiltInDefeat, BuiltInRulesTitle, BuiltInRulesText, BuiltInDraw}) {
      EXPECT_FALSE(BuiltInText(row).empty()) << l << " " << row;
      EXPECT_EQ(SplitLines(BuiltInText(row)).size(), row == BuiltInRulesText ? 6u : 1u);
    }
  }
}

TEST(LangFiles, CzechHoldsEveryListedKey) {
  const TLangTable cz = LoadLanguageFile("LANG_CZ");
  // KEL_TEST_DATA names the test data directory.
  std::ifstream f(std::filesystem::path(KEL_TEST_DATA) / "lang_keys_cz.txt");
  ASSERT_TRUE(f) << "tests/data/lang_keys_cz.txt";
  std::string key;
  int listed = 0;
  while (std::getline(f, key)) {
    key = std::string(Trim(key));
    // Blank lines and lines starting with '#' in the key list are skipped after trimming.
    if (key.empty() || key.front() == '#') continue;
    ++listed;
    EXPECT_TRUE(cz.contains(key)) << "LANG_CZ lacks " << key;
    if (cz.contains(key)) {
      EXPECT_FALSE(cz.at(key).empty()) << key;
    }
  }
  // Guards against an empty or all-comment key list passing without checking anything.
  EXPECT_GT(listed, 0);
}

TEST(LangFiles, EnglishHasTheCzechKeys) {
  const TLangTable cz = LoadLanguageFile("LANG_CZ"), en = LoadLanguageFile("LANG_EN");
  ASSERT_FALSE(cz.empty());
  // The check runs both ways, so a key added to only one file fails here.
  for (const auto& [key, text] : cz) EXPECT_TRUE(en.contains(key)) << "LANG_EN lacks " << key;
  for (const auto& [key, text] : en) EXPECT_TRUE(cz.contains(key)) << "only in LANG_EN: " << key;
}

// The conversion letters of a text's placeholders in order ("%%" is no placeholder).
std::string Placeholders(const std::string& text) {
  std::string kinds;
  // The loop stops one short of the end, so a lone trailing '%' records nothing. Digits, '.', '-'
  // and ':' are skipped as flags, width, precision or an argument index. Only the letters d, s, f,
  // x and u are recorded.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (text[i + 1] == '%') {
      ++i;
      continue;
    }
    size_t k = i + 1;
    while (k < text.size() && (std::isdigit(static_cast<unsigned char>(text[k])) ||
                               text[k] == '.' || text[k] == '-' || text[k] == ':'))
      ++k;
    if (k < text.size() && std::string_view("dsfxu").find(text[k]) != std::string_view::npos)
      kinds += text[k];
  }
  return kinds;
}

// Builds one argument per letter: a string for s, 1.5 for f, and 12 for every other letter.
std::vector<TFmtArg> SampleArgs(const std::string& kinds) {
  std::vector<TFmtArg> args;
  for (char k : kinds) {
    if (k == 's')
      args.emplace_back("text");
    else if (k == 'f')
      args.emplace_back(1.5);
    else
      args.emplace_back(12);
  }
  return args;
}

TEST(LangFiles, PlaceholdersFitTheirArguments) {
  // How the screens format these keys: one letter per argument.
  const std::map<std::string, std::string> formatted = {{"settings.hint", "s"},
                                                        {"guide.step", "dd"},
                                                        {"camp.missions", "ddd"},
                                                        {"camp.need", "dd"},
                                                        {"camp.turns", "d"},
                                                        {"camp.hold", "dd"},
                                                        {"camp.survive", "d"},
                                                        {"camp.result", "s"},
                                                        {"codex.ship.stats", "ddsd"},
                                                        {"codex.terr.stats", "dd"},
                                                        {"codex.fact.sail", "s"},
                                                        {"codex.terr.chart", "s"},
                                                        {"codex.fact.repair", "d"},
                                                        {"codex.fact.kegs", "ddd"},
                                                        {"codex.table.ship3", "ddd"},
                                                        {"codex.map.legend", "dddd"},
                                                        {"codex.rule.zones.stats", "dddd"},
                                                        {"codex.rule.salvo.stats", "dsd"},
                                                        {"codex.rule.wind.stats", "ds"},
                                                        {"codex.rule.captain.stats", "dd"},
                                                        {"codex.unit", "dddd"},
                                                        {"codex.unit.type", "ddd"}};
  const TLangTable cz = LoadLanguageFile("LANG_CZ"), en = LoadLanguageFile("LANG_EN");
  for (const TLangTable* table : {&cz, &en}) {
    for (const auto& [key, text] : *table) {
      const std::string kinds = Placeholders(text);
      if (auto it = formatted.find(key); it != formatted.end())
        EXPECT_EQ(kinds, it->second) << key << ": " << text;
      else
        EXPECT_EQ(kinds, "") << key << " has placeholders no code fills: " << text;
      if (kinds.empty()) continue;
      // A formatted text must format cleanly: a stray "%" would make it come back raw.
      const auto args = SampleArgs(kinds);
      std::string out;
      // Letters matching is not enough. The whole text must pass FormatText with sample arguments,
      // because a stray '%' elsewhere would make the formatter give the text back raw.
      EXPECT_TRUE(FormatText(text, args, out)) << key << ": " << text;
    }
  }
  for (const auto& [key, text] : cz) {
    if (en.contains(key)) {
      // Both languages must use the same letters in the same order for every shared key.
      EXPECT_EQ(Placeholders(text), Placeholders(en.at(key))) << "cz and en differ at " << key;
    }
  }
}

}  // namespace
}  // namespace kel

// Language tables: the key=text files LANG_CZ and LANG_EN, and the small built-in table of
// texts in four languages addressed by row number.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

#include "rules/format.h"

namespace kel {

using TLangTable = std::map<std::string, std::string, std::less<>>;

// 0 Czech, 1 English, 2 German, 3 Polish. The game stays in Czech; tools may switch.
int CurrentLanguage();
void SetCurrentLanguage(int ALanguage);

// One entry per "key=text" line: lines are trimmed, "#" starts a comment, only the first
// "=" splits, backslash-n becomes a line break, a later key replaces an earlier one.
TLangTable ParseLanguageText(std::string_view AText);
// The table of a resource; empty when the resource is missing.
TLangTable LoadLanguageFile(std::string_view AResourceName);

// English first when the language is 1, then Czech; the key itself when neither has it.
std::string LangText(std::string_view AKey);
// LangText formatted with the arguments; the unformatted text when they do not fit it.
std::string LangFormat(std::string_view AKey, std::initializer_list<TFmtArg> AArgs);

// The row's text in the current language; empty for a row the table does not have.
std::string BuiltInText(int ARow);

// Built-in rows the system shows.
constexpr int BuiltInVictory = 5;
constexpr int BuiltInDefeat = 6;
constexpr int BuiltInRulesTitle = 17;
constexpr int BuiltInRulesText = 18;
constexpr int BuiltInDraw = 28;

}  // namespace kel

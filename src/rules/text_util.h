// Small text helpers shared by the readers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kel {

std::string_view Trim(std::string_view s);
std::string AsciiLower(std::string_view s);
std::string AsciiUpper(std::string_view s);
// Lines split at CR, LF or CR LF.
std::vector<std::string_view> SplitLines(std::string_view s);
// Fields split at every separator; empty fields count.
std::vector<std::string_view> Split(std::string_view s, char ASep);

// One line of the news text, "version|date|text", fields untrimmed.
struct TNewsEntry {
  std::string Version;
  std::string Date;
  std::string Text;
};
// One entry per line; carriage returns are dropped and lines with fewer than three fields
// skipped. The text field keeps any further "|".
std::vector<TNewsEntry> ParseNewsText(std::string_view AText);

}  // namespace kel

// UTF-8 walking for readers of outside text: invalid bytes never stop a reader, they
// become U+FFFD as a UTF-8 decoder would show them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kel {

constexpr std::uint32_t ReplacementChar = 0xFFFD;

// The code point at AText[APos]; advances APos past it. An invalid or truncated sequence
// gives U+FFFD and advances one byte.
std::uint32_t NextCodePoint(std::string_view AText, size_t& APos);
void AppendUtf8(std::uint32_t ACodePoint, std::string& AOut);
// The text with every invalid sequence replaced by U+FFFD.
std::string ToValidUtf8(std::string_view AText);
bool IsValidUtf8(std::string_view AText);
size_t CodePointCount(std::string_view AText);
// Lower case for ASCII, Latin-1 and Latin Extended-A: enough for Czech and its neighbours.
std::uint32_t FoldCase(std::uint32_t ACodePoint);
// Equal ignoring case in the sense of FoldCase.
bool SameTextFolded(std::string_view A, std::string_view B);
// A letter or digit of any script as call-sign names allow them, by a deliberately simple
// test that the game and the service share.
bool IsNameCodePoint(std::uint32_t ACodePoint);

}  // namespace kel

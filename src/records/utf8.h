// Small UTF-8 helpers for the records: decoding, encoding and the counts other
// platforms use (UTF-16 code units) where our formats were defined by them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kel {

// Decodes one code point at AText[AIndex] and advances AIndex; an invalid or truncated
// sequence gives U+FFFD and advances one byte.
std::uint32_t Utf8Next(std::string_view AText, size_t& AIndex);
void Utf8Append(std::uint32_t ACodePoint, std::string& AOut);
// True when the whole text is well-formed UTF-8 (no surrogates, no overlong forms).
bool Utf8Valid(std::string_view AText);
// Lower case for ASCII, Latin-1 and Latin Extended-A: enough for Czech and its neighbours.
std::uint32_t FoldCase(std::uint32_t ACodePoint);
// Equal ignoring case in the sense of FoldCase.
bool SameTextFolded(std::string_view A, std::string_view B);

}  // namespace kel

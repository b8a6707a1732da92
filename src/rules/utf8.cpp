/*
 * Decodes and encodes UTF-8 one code point at a time, and builds validation, repair, counting and
 * case-insensitive comparison on that. NextCodePoint is the single decoder: a malformed sequence
 * yields ReplacementChar and advances only one byte, so callers resynchronise at the next byte and
 * never stall. AppendUtf8 is the single encoder, and ToValidUtf8 pairs the two to rewrite bad
 * input.
 */
#include "rules/utf8.h"

namespace kel {

// Requires i < s.size(); on success i moves past the whole sequence.
std::uint32_t NextCodePoint(std::string_view s, size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int n = 0;
  std::uint32_t cp = 0, min = 0;
  if ((b0 & 0xE0) == 0xC0)
    n = 1, cp = b0 & 0x1Fu, min = 0x80;
  else if ((b0 & 0xF0) == 0xE0)
    n = 2, cp = b0 & 0x0Fu, min = 0x800;
  else if ((b0 & 0xF8) == 0xF0)
    n = 3, cp = b0 & 0x07u, min = 0x10000;
  else {
    ++i;
    return ReplacementChar;
  }
  for (int k = 1; k <= n; ++k) {
    const size_t at = i + static_cast<size_t>(k);
    // A short or broken sequence consumes only its lead byte, so the following byte is tried as a
    // new start.
    if (at >= s.size() || (static_cast<unsigned char>(s[at]) & 0xC0) != 0x80) {
      ++i;
      return ReplacementChar;
    }
    cp = (cp << 6) | (static_cast<unsigned char>(s[at]) & 0x3Fu);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    // For example, 0xC1 0x81 decodes to 0x41, which is below min 0x80, so it is refused as an
    // overlong form.
    ++i;
    return ReplacementChar;
  }
  i += static_cast<size_t>(n) + 1;
  return cp;
}

void AppendUtf8(std::uint32_t cp, std::string& out) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = ReplacementChar;
  // For example, 0xE9 needs two bytes and becomes 0xC3 0xA9.
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const size_t at = i;
    // A ReplacementChar result fails the text unless the three bytes at that position are the
    // checked sequence; in that case the character was written in the text rather than produced by
    // a decoding failure.
    if (NextCodePoint(s, i) == ReplacementChar && s.substr(at, 3) != "\xEF\xBF\xBD") return false;
  }
  return true;
}

std::string ToValidUtf8(std::string_view s) {
  // Valid text is copied unchanged; otherwise each bad byte becomes one replacement character in
  // the output.
  if (IsValidUtf8(s)) return std::string(s);
  std::string out;
  out.reserve(s.size() + 16);
  size_t i = 0;
  while (i < s.size()) AppendUtf8(NextCodePoint(s, i), out);
  return out;
}

// Each invalid byte counts as one code point.
size_t CodePointCount(std::string_view s) {
  size_t n = 0, i = 0;
  while (i < s.size()) {
    NextCodePoint(s, i);
    ++n;
  }
  return n;
}

// Maps upper case to lower case for ASCII, Latin-1 and Latin Extended-A; every other code point
// comes back unchanged.
std::uint32_t FoldCase(std::uint32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;  // Latin-1: À..Þ except ×
  if (c == 0x178) return 0xFF;                             // Ÿ
  // Latin Extended-A pairs upper/lower as even/odd, except where the odd one is upper.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return (c % 2 == 0) ? c + 1 : c;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 1) ? c + 1 : c;
  return c;
}

// Texts of different byte lengths can still match, since folding works on code points; a text that
// matches only a prefix of the other does not.
bool SameTextFolded(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size())
    if (FoldCase(NextCodePoint(a, i)) != FoldCase(NextCodePoint(b, j))) return false;
  return i == a.size() && j == b.size();
}

// ASCII letters and digits, and every code point from U+00C0 up except the Latin-1 signs,
// general punctuation and symbols, CJK punctuation, variation selectors, specials and emoji.
bool IsNameCodePoint(std::uint32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  if (c < 0xC0 || c == 0xD7 || c == 0xF7) return false;
  if (c >= 0x2000 && c <= 0x2BFF) return false;
  if (c >= 0x3000 && c <= 0x303F) return false;
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  if (c >= 0xFE00 && c <= 0xFE0F) return false;
  if (c >= 0xFFF0 && c <= 0xFFFF) return false;
  if (c >= 0x1F000) return false;
  return true;
}

}  // namespace kel

/*
 * Trims ASCII whitespace, maps ASCII case, and splits text into lines, fields and news rows. Trim,
 * SplitLines and Split return views into their argument, so that text must outlive the result; the
 * case functions and ParseNewsText copy. Bytes outside ASCII pass through unchanged.
 */
#include "rules/text_util.h"

namespace kel {

namespace {
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
}  // namespace

// Both ends are trimmed on the view itself; an all-blank input gives an empty view.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

std::string AsciiLower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

std::string AsciiUpper(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

// A CR LF pair ends one line, not two, and a final break adds no empty line: "a\n" gives one line,
// "" none, and "\n\n" two empty ones.
std::vector<std::string_view> SplitLines(std::string_view s) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' || s[i] == '\n') {
      out.push_back(s.substr(start, i - start));
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < s.size()) out.push_back(s.substr(start));
  return out;
}

// The loop runs to i == size so the last field is pushed too: "" gives one empty field, and "a,"
// gives "a" and "".
std::vector<std::string_view> Split(std::string_view s, char ASep) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == ASep) {
      out.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

std::vector<TNewsEntry> ParseNewsText(std::string_view AText) {
  std::vector<TNewsEntry> rows;
  size_t start = 0;
  // The <= lets a text without a trailing newline still yield its last line; a trailing newline
  // leaves an empty line, which is skipped because it has no "|".
  while (start <= AText.size()) {
    size_t end = AText.find('\n', start);
    if (end == std::string_view::npos) end = AText.size();
    std::string line(AText.substr(start, end - start));
    std::erase(line, '\r');
    start = end + 1;
    const size_t a = line.find('|');
    if (a == std::string::npos) continue;
    const size_t b = line.find('|', a + 1);
    if (b == std::string::npos) continue;
    rows.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
  }
  return rows;
}

}  // namespace kel

/*
 * Reads and writes the stars of each campaign map in a flat text of "Id#map=stars;" entries, and
 * holds the rules for unlocking maps and scoring wins. Searches run on the text with ";" put in
 * front, so the first entry matches the same ";Id#map=" key as every later one.
 */
#include "records/campaign_progress.h"

#include <algorithm>

namespace kel {

namespace {

// The leading ";" and trailing "=" bound the key on both sides, so id "A" map 1 matches neither
// "BA#1=" nor "A#12=".
std::string EntryKey(std::string_view ACampId, int AMap) {
  std::string key = ";";
  key += ACampId;
  key += '#';
  key += std::to_string(AMap);
  key += '=';
  return key;
}

}  // namespace

int CampStarsRead(std::string_view AText, std::string_view ACampId, int AMap) {
  const std::string hay = ";" + std::string(AText);
  const std::string key = EntryKey(ACampId, AMap);
  const size_t at = hay.find(key);
  if (at == std::string::npos) return 0;
  const size_t v = at + key.size();
  // Only the single character after "=" is read; a non-digit or the end of the text gives 0.
  if (v >= hay.size() || hay[v] < '0' || hay[v] > '9') return 0;
  return hay[v] - '0';
}

bool CampStarsWrite(std::string& AText, std::string_view ACampId, int AMap, int AStars) {
  AStars = std::clamp(AStars, 0, 3);
  // Equal or fewer stars leave the text untouched. This includes any input that clamps to 0.
  if (AStars <= CampStarsRead(AText, ACampId, AMap)) return false;
  const std::string key = EntryKey(ACampId, AMap);
  // In ";" + text an entry found at i starts at i in the text itself.
  const size_t at = (";" + AText).find(key);
  if (at != std::string::npos) {
    const size_t end = AText.find(';', at);
    // Removes the old entry together with its ";", or up to the end of the text when it has no
    // terminator.
    AText.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
  }
  AText += key.substr(1) + static_cast<char>('0' + AStars) + ';';
  return true;
}

int CampStarsNeededFor(int AMapCount, int AMap) {
  if (AMap <= 0) return 0;
  // With 5 maps, map 4 needs 2 stars and maps 1..3 need 1. With 2 maps, map 1 needs 1.
  if (AMapCount > 2 && AMap == AMapCount - 1) return 2;
  return 1;
}

int WinStars(int AAlive, int AAll) {
  if (AAll > 0 && AAlive >= AAll) return 3;
  // Integer math gives the 70 % cut: 7 of 10 alive makes 70 ≥ 70, so 2 stars; 6 of 10 gives 1
  // star.
  if (AAll <= 0 || AAlive * 10 < AAll * 7) return 1;
  return 2;
}

std::string StarString(int AStars) {
  AStars = std::clamp(AStars, 0, 3);
  std::string s;
  for (int i = 0; i < 3; ++i) s += i < AStars ? "★" : "☆";
  return s;
}

}  // namespace kel

/*
 * Holds the log as a vector of lines. Add takes the local time from LogTimeStamp and passes it to
 * AddStamped, which joins stamp, blank and text and then tells OnLine. Clear tells OnClear.
 */
#include "app/shell/battle_log.h"

#include <ctime>

namespace kel {

void TBattleLog::Clear() {
  FLines.clear();
  if (OnClear) OnClear();
}

const std::string& TBattleLog::Add(std::string_view AText) {
  return AddStamped(LogTimeStamp(), AText);
}

const std::string& TBattleLog::AddStamped(std::string_view AStamp, std::string_view AText) {
  std::string line;
  // For example, stamp "12:00:00" and text "hi" reserve 8 + 1 + 2 = 11 bytes.
  line.reserve(AStamp.size() + 1 + AText.size());
  line.append(AStamp).append(" ").append(AText);
  FLines.push_back(std::move(line));
  if (OnLine) OnLine(FLines.back());
  return FLines.back();
}

std::string TBattleLog::Text() const {
  std::string s;
  for (const std::string& l : FLines) s.append(l).append("\n");
  return s;
}

std::string LogTimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
  return buf;
}

}  // namespace kel

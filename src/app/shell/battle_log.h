// The battle log ("Deník"), the one log of the application: each line is the local time
// "hh:nn:ss", a blank and the text. Kept here without Qt; the log page shows it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "records/log_export.h"

namespace kel {

class TBattleLog {
 public:
  void Clear();
  // Appends one line stamped with the local time; returns the line.
  const std::string& Add(std::string_view AText);
  // Appends a line with a given stamp (tests, replays of old logs).
  const std::string& AddStamped(std::string_view AStamp, std::string_view AText);
  const std::vector<std::string>& Lines() const { return FLines; }
  // The whole log, one line per entry, each ended by a line break.
  std::string Text() const;

  // Told of every new line and of a clear (the log page).
  std::function<void(const std::string&)> OnLine;
  std::function<void()> OnClear;

 private:
  std::vector<std::string> FLines;
};

// The local time as "hh:nn:ss".
std::string LogTimeStamp();

}  // namespace kel

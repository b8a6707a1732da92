// What the command line's networked peers (LAN and online) print: the battle log as the
// screen writes it, line by line for whoever reads the pipe, and the closing summary line.
#pragma once

#include <string>

#include "battle/battle_session.h"

namespace kel::cli {

// The local time as "hh:nn:ss", the battle log's stamp.
std::string ClockStamp();

class TNetPrinter final : public IBattleObserver {
 public:
  explicit TNetPrinter(bool AQuiet) : FQuiet(AQuiet) {}
  // The local time "hh:nn:ss", a blank and the line.
  void Line(const std::string& ALine) const;
  void ActionAccepted(const TSimState& ABefore, const TGameAction& AAction,
                      const TSimState&) override;
  void LogLine(const std::string& ALine) override { Line(ALine); }

 private:
  bool FQuiet;
};

// The same one-line JSON summary as "battle": the agreed winner, rounds, ships left, hash.
void PrintNetSummary(const TSimState& AState, Byte AAgreedWinner);

}  // namespace kel::cli
